#pragma once
// End-to-end test harness: runs the built `vorlane` in a temporary project
// with a fresh HOME, no locale variables and a fixed time zone.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::testing {

/// What a run printed and how it ended.
struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
};

/// Extra settings of one run.
struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  ///< added or replaced variables
  std::string cwd;                                        ///< relative to the project; "" = project
  std::optional<std::string> stdin_data;
  int timeout_ms = 120000;  ///< kill limit: a run still going then is killed (status -1)
};

/// A temporary directory holding `home/` (the HOME of every run) and
/// `work/` (the project and working directory). Removed when destroyed.
class TempProject {
 public:
  TempProject();
  ~TempProject();
  TempProject(const TempProject&) = delete;
  TempProject& operator=(const TempProject&) = delete;

  const std::string& root() const { return root_; }
  const std::string& home() const { return home_; }
  const std::string& dir() const { return dir_; }
  /// Absolute path of a project-relative name.
  std::string Path(const std::string& rel) const;

  /// Writes a project file, creating its directories.
  void Write(const std::string& rel, const std::string& content) const;
  /// Reads a project file ("" when missing).
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

  /// Runs vorlane with `args` in the project.
  RunResult Run(const std::vector<std::string>& args, const RunOptions& opts = {}) const;
  /// Runs any program in the project with the same environment.
  RunResult Exec(const std::vector<std::string>& argv, const RunOptions& opts = {}) const;
  /// `git init` with a fixed identity; fails the test on error.
  void GitInit() const;
  /// Runs git in the project; fails the test on a non-zero exit.
  std::string Git(const std::vector<std::string>& args) const;
  /// Stages everything and commits it (an empty commit when nothing changed).
  void CommitAll(const std::string& message) const;

 private:
  std::string root_, home_, dir_;
};

/// The path of the built binary under test.
std::string VorlaneBinary();

/// The date `days` from today in UTC (the time zone of every run), as
/// YYYY-MM-DD.
std::string DateFromToday(int days);

/// Today's date in UTC, as the runs see it.
inline std::string Today() { return DateFromToday(0); }

}  // namespace vorlane::testing
