/*
 * Gives each end-to-end test its own temporary tree with a home directory and a project directory,
 * plus helpers to write, read and probe project files. Every program run goes through Exec, which
 * starts the process in the project via process::Run with a pruned environment, HOME set to the
 * private home and TZ set to UTC. Run prepends the vorlane binary, Git prepends git and expects
 * exit 0, and GitInit and CommitAll are sequences of Git calls. The destructor deletes the whole
 * tree, so paths from Path or dir() are only valid while the object lives.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/process.h"

namespace vorlane::testing {

std::string VorlaneBinary() { return VORLANE_BINARY; }

std::string DateFromToday(int days) {
  // The cast before multiplying keeps large day counts from overflowing int. Since the date is
  // read in UTC, which has no daylight saving, each 86400-second step moves exactly one calendar
  // day, so days = -1 gives yesterday.
  time_t t = time(nullptr) + static_cast<time_t>(days) * 86400;
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[16];
  strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

TempProject::TempProject() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-e2e-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so the writable buffer of tmpl is passed
  // rather than a copy.
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  // Resolve links (a /tmp that is a link would otherwise differ from getcwd).
  root_ = std::filesystem::canonical(made).string();
  home_ = root_ + "/home";
  dir_ = root_ + "/work";
  std::filesystem::create_directories(home_);
  std::filesystem::create_directories(dir_);
}

TempProject::~TempProject() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ec);
}

std::string TempProject::Path(const std::string& rel) const { return dir_ + "/" + rel; }

void TempProject::Write(const std::string& rel, const std::string& content) const {
  std::filesystem::path p = Path(rel);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << content;
}

std::string TempProject::Read(const std::string& rel) const {
  std::ifstream f(Path(rel), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool TempProject::Exists(const std::string& rel) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing; a stat
  // error yields false.
  return std::filesystem::exists(std::filesystem::symlink_status(Path(rel), ec));
}

RunResult TempProject::Exec(const std::vector<std::string>& argv, const RunOptions& opts) const {
  process::Options po;
  po.dir = opts.cwd.empty() ? dir_ : dir_ + "/" + opts.cwd;
  po.remove_env_prefixes = {"LANG", "LC_", "VORLANE_", "GIT_", "GITHUB_", "CI_COMMIT_",
                            "LINEAR_", "JIRA_", "HOME", "TZ", "XDG_CONFIG_HOME"};
  po.set_env = {{"HOME", home_},
                {"TZ", "UTC"},
                {"GIT_CONFIG_NOSYSTEM", "1"}};
  for (const auto& kv : opts.env) po.set_env.push_back(kv);
  po.stdin_data = opts.stdin_data;
  po.timeout_ms = opts.timeout_ms;
  auto r = process::Run(argv, po);
  RunResult res;
  if (!r.ok()) {
    ADD_FAILURE() << "cannot run " << argv[0] << ": " << r.error().message;
    return res;
  }
  res.out = r->out;
  res.err = r->err;
  res.status = r->exit_code;
  return res;
}

RunResult TempProject::Run(const std::vector<std::string>& args, const RunOptions& opts) const {
  std::vector<std::string> argv{VorlaneBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Exec(argv, opts);
}

std::string TempProject::Git(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"git"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = Exec(argv);
  // EXPECT rather than ASSERT, so a failed git command is recorded and the test goes on with its
  // stdout.
  EXPECT_EQ(r.status, 0) << "git failed: " << r.err;
  return r.out;
}

void TempProject::CommitAll(const std::string& message) const {
  Git({"add", "-A"});
  Git({"commit", "-q", "--allow-empty", "-m", message});
}

void TempProject::GitInit() const {
  Git({"init", "-q", "-b", "main"});
  Git({"config", "user.email", "dev@example.com"});
  Git({"config", "user.name", "Dev"});
  Git({"config", "commit.gpgsign", "false"});
}

}  // namespace vorlane::testing
