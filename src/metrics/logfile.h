#pragma once
// Reading the roadmap transition log `<roadmap_dir>/.vorlane-log`.
#include <cstddef>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/fs.h"
#include "config/config.h"
#include "metrics/transition.h"

namespace vorlane::metrics {

/// The longest line the log may hold, in bytes before its LF (a CR
/// included); a longer line ends every reading of the log with an error.
inline constexpr size_t kMaxLogLineBytes = 65535;

/// `roadmap_dir` of `cfg`, "/" and ".vorlane-log": relative to the working
/// directory unless `roadmap_dir` is absolute.
std::string LogPath(const config::ProjectConfig& cfg);

/// A log file opened for reading; closed when the value is destroyed.
class LogFile {
 public:
  /// Opens `path` read-only without blocking (a named pipe is never waited
  /// on) and checks that it is a regular file. Fails with "open <path>:
  /// <reason>" (kNotExist when it does not exist), or "open <path>: not a
  /// regular file" (kNotRegular).
  static Result<LogFile> Open(const std::string& path);

  /// The next line without its LF and without a CR right before it (the
  /// last line may lack its LF). False at the end, at a read error and at
  /// a line longer than kMaxLogLineBytes; `error()` then tells which.
  bool NextLine(std::string* line);

  /// The read error or the over-long line that stopped NextLine, if any:
  /// "read <path>: <reason>" or "line longer than 65535 bytes".
  const Error* error() const { return failed_ ? &error_ : nullptr; }

 private:
  bool Fill();
  void Fail(Error e);

  fs::OpenFile file_;
  std::string path_;
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  Error error_;
};

/// The transitions of the log at `path` in file order, times read as local
/// time. Blank lines, lines that do not match and lines with an impossible
/// date or time are skipped. A missing file gives an empty list. Fails with
/// "metrics: abrir log: <cause>" when the file cannot be opened and with
/// "metrics: ler log: <cause>" (and no list) on a read error or an
/// over-long line.
Result<std::vector<Transition>> ParseLog(const std::string& path);

}  // namespace vorlane::metrics
