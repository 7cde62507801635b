#pragma once
// Helpers of the document-rule tests: lay out a project from a table of
// files and read the findings of chosen rules from `validate --json`.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace vorlane::testing {

/// Relative path → content.
using Files = std::map<std::string, std::string>;

/// Writes every file of `files` into the project.
inline void WriteFiles(const TempProject& p, const Files& files) {
  for (const auto& [rel, content] : files) p.Write(rel, content);
}

/// Writes every file of `files` into the project, and `yaml` as its
/// vorlane.yaml unless it is empty.
inline void WriteProject(const TempProject& p, const Files& files, const std::string& yaml) {
  WriteFiles(p, files);
  if (!yaml.empty()) p.Write("vorlane.yaml", yaml);
}

/// One row of a rule table: a project's files, its vorlane.yaml (none when
/// empty) and the findings wanted.
struct RuleCase {
  const char* name;
  Files files;
  std::string yaml;
  std::vector<std::string> want;
};

/// The findings of the rules `keep` accepts ("" stands for untagged
/// findings) as "V <rule>: <message>" for violations, then
/// "W <rule>: <message>" for warnings, each list in the order validate
/// reports it.
inline std::vector<std::string> RuleFindings(const RunResult& r,
                                             const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> out;
  nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, /*allow_exceptions=*/false);
  EXPECT_FALSE(doc.is_discarded()) << r.out << r.err;
  if (doc.is_discarded()) return out;
  for (const auto& [list, mark] : {std::pair{"violations", "V "}, std::pair{"warnings", "W "}}) {
    if (!doc.contains(list) || !doc[list].is_array()) continue;
    for (const auto& item : doc[list]) {
      std::string rule = item.value("rule", "");
      if (keep(rule)) out.push_back(mark + rule + ": " + item.value("message", ""));
    }
  }
  return out;
}

/// The findings of `rules`, as above.
inline std::vector<std::string> RuleFindings(const RunResult& r,
                                             const std::set<std::string>& rules) {
  return RuleFindings(r, [&rules](const std::string& rule) { return rules.count(rule) != 0; });
}

/// RuleFindings of one `vorlane validate --json` run in `p`.
inline std::vector<std::string> RuleFindings(const TempProject& p,
                                             const std::set<std::string>& rules) {
  return RuleFindings(p.Run({"validate", "--json"}), rules);
}

}  // namespace vorlane::testing
