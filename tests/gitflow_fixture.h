#pragma once
// Helpers of the governed git tests: a project with a local bare origin,
// and stand-ins for the forge clients gh, glab and az (one script linked
// under the three names, first on PATH) that log their arguments, keep
// what they read on standard input and answer from rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace vorlane::testing {

/// A project with one commit on main, pushed to a bare `origin` beside it.
inline std::string InitWithOrigin(const TempProject& p) {
  p.GitInit();
  p.Write("a.txt", "a\n");
  p.CommitAll("init");
  const std::string bare = p.root() + "/origin.git";
  p.Exec({"git", "init", "-q", "--bare", "-b", "main", bare});
  p.Git({"remote", "add", "origin", bare});
  p.Git({"push", "-q", "-u", "origin", "main"});
  return bare;
}

/// Stand-ins for the forge clients.
class FakeForge {
 public:
  explicit FakeForge(const TempProject& p) : dir_(p.root() + "/fake") {
    std::filesystem::create_directories(dir_ + "/bin");
    const std::string script = dir_ + "/bin/fake-cli";
    std::ofstream(script) << kScript;
    ::chmod(script.c_str(), 0755);
    for (const char* name : {"gh", "glab", "az"})
      std::filesystem::create_symlink("fake-cli", dir_ + "/bin/" + name);
    std::ofstream(dir_ + "/rules");
  }

  /// Answers a call whose words (the client's name, then its arguments,
  /// joined by blanks) match the shell pattern `pattern` with `out` on
  /// standard output, `err` on standard error and exit `status`. The first
  /// matching rule wins; a call that matches none prints nothing and exits 0.
  void Answer(const std::string& pattern, const std::string& out, int status = 0,
              const std::string& err = "") {
    const std::string n = std::to_string(rules_++);
    std::ofstream(dir_ + "/out." + n, std::ios::binary) << out;
    std::ofstream(dir_ + "/err." + n, std::ios::binary) << err;
    std::ofstream(dir_ + "/rules", std::ios::app) << pattern << "\t" << status << "\t" << n << "\n";
  }

  /// Every call so far, one line each: the words joined by blanks.
  std::string Log() const { return Slurp(dir_ + "/log"); }
  /// What call number `n` (from 1) read on standard input, when it was
  /// given "--input -".
  std::string Input(int n) const { return Slurp(dir_ + "/stdin." + std::to_string(n)); }

  /// The environment of a run: the fakes first on PATH.
  std::vector<std::pair<std::string, std::string>> Env() const {
    const char* path = std::getenv("PATH");
    return {{"PATH", dir_ + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin")},
            {"FAKE_CLI_DIR", dir_}};
  }

 private:
  static std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static constexpr const char* kScript = R"SH(#!/bin/sh
dir="$FAKE_CLI_DIR"
name=$(basename "$0")
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
words="$name"
for a in "$@"; do words="$words $a"; done
printf '%s\n' "$words" >> "$dir/log"
prev=""
for a in "$@"; do
  if [ "$prev" = "--input" ] && [ "$a" = "-" ]; then cat > "$dir/stdin.$n"; fi
  prev="$a"
done
tab=$(printf '\t')
while IFS="$tab" read -r pattern status id; do
  case "$words" in
    $pattern) cat "$dir/out.$id"; cat "$dir/err.$id" >&2; exit "$status" ;;
  esac
done < "$dir/rules"
exit 0
)SH";

  std::string dir_;
  int rules_ = 0;
};

/// Variables that make every fetch from a forge URL fail at once: only
/// local repositories may be reached, and ssh is `false`.
inline std::vector<std::pair<std::string, std::string>> Offline() {
  return {{"GIT_ALLOW_PROTOCOL", "file"}, {"GIT_SSH_COMMAND", "false"}};
}

/// Options of a run with the fake clients on PATH and `extra` variables.
inline RunOptions WithFakes(const FakeForge& fakes,
                            std::vector<std::pair<std::string, std::string>> extra = {}) {
  RunOptions o;
  o.env = fakes.Env();
  for (auto& kv : extra) o.env.push_back(std::move(kv));
  return o;
}

}  // namespace vorlane::testing
