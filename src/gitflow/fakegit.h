#pragma once
// A git runner for unit tests: answers from a table keyed on the arguments
// joined by blanks, records every call, and fails calls it has no answer
// for as git would fail an unknown question.
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "forge/runners.h"

namespace vorlane::gitflow::testing {

struct FakeGit {
  std::map<std::string, forge::ExecResult> answers;
  std::vector<std::string> calls;

  /// Answers `args` with `out` and success.
  void Ok(const std::string& args, const std::string& out = "") { answers[args] = {out, {}}; }
  /// Answers `args` with a failure whose text is `error`.
  void Fail(const std::string& args, const std::string& error) {
    answers[args] = {"", MakeError(error)};
  }

  forge::GitExec Exec() {
    return [this](const std::vector<std::string>& args) {
      std::string key = text::Join(args, " ");
      calls.push_back(key);
      auto it = answers.find(key);
      if (it != answers.end()) return it->second;
      return forge::ExecResult{"", MakeError("git " + key + " exited with 128")};
    };
  }
};

}  // namespace vorlane::gitflow::testing
