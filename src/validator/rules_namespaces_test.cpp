/*
 * Builds a real folder tree and checks both namespace rules against it as the agents list and the
 * namespacing mode change.
 */
#include "validator/rules_namespaces.h"

#include <gtest/gtest.h>

#include "project/testdir.h"

namespace vorlane::validator {
namespace {

using Strings = std::vector<std::string>;

config::ProjectConfig byAgent(Strings agents) {
  return project::project("by_agent", std::move(agents));
}

class NamespaceRulesTest : public project::ProjectDirTest {};

TEST_F(NamespaceRulesTest, UndeclaredAndHiddenFolders) {
  const std::string undeclared_carol_both =
      "agent namespace \"carol\" exists in roadmap_dir, req_dir but is not declared in agents: — "
      "add it to vorlane.yaml";
  const std::string hidden_git =
      "dot-prefixed directory \".git\" found in roadmap_dir is treated as an agent namespace (fully "
      "enumerated, not declared in agents:) — declare it in vorlane.yaml if intentional, or "
      "remove it if it is leftover tooling";
  for (const char* d : {"docs/roadmaps/carol", "docs/req/carol", "docs/req/dave", "docs/roadmaps/alice",
                        "docs/roadmaps/wip", "docs/roadmaps/.git", "docs/req/done"})
    Mkdir(d);
  Mkdir("docs/elsewhere");
  Symlink("../elsewhere", "docs/roadmaps/linked");

  // Expected: carol in both folders, dave in req_dir only, and ".git" only among hidden folders.
  // alice is declared, and the state folders wip and done and the symlink "linked" appear in
  // neither list.
  config::ProjectConfig cfg = byAgent({"alice"});
  EXPECT_EQ(validateAgentNamespaceUndeclared(cfg),
            (Strings{undeclared_carol_both,
                     "agent namespace \"dave\" exists in req_dir but is not declared in agents: — "
                     "add it to vorlane.yaml"}));
  EXPECT_EQ(hiddenNamespaceWarnings(cfg), Strings{hidden_git});

  // Declaring the folders silences both rules.
  cfg = byAgent({"alice", "carol", "dave", ".git"});
  EXPECT_EQ(validateAgentNamespaceUndeclared(cfg), Strings{});
  EXPECT_EQ(hiddenNamespaceWarnings(cfg), Strings{});

  // An empty req_dir contributes nothing.
  cfg = byAgent({"alice"});
  cfg.REQDir = "";
  // With req_dir not searched, only carol in roadmap_dir remains.
  EXPECT_EQ(validateAgentNamespaceUndeclared(cfg).size(), 1u);

  // Flat projects, "flat" or any other text, are never reported.
  for (const char* mode : {"flat", "", "By_Agent"}) {
    // The mode is compared exactly, so "By_Agent" does not count as by_agent.
    cfg.RoadmapNamespacing = mode;
    EXPECT_EQ(validateAgentNamespaceUndeclared(cfg), Strings{}) << mode;
    EXPECT_EQ(hiddenNamespaceWarnings(cfg), Strings{}) << mode;
  }
}

}  // namespace
}  // namespace vorlane::validator
