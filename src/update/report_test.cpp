/*
 * Tests the update report helpers against fixed expectations: choosing targets from the declared
 * ids, the text and JSON forms of a report with the failed count, and the fixed harness target
 * list with the splitting of catalog ids. Each part builds its input by hand, calls the function
 * and compares the whole output, so any change of order, spacing, escaping or error text fails
 * here.
 */
#include "update/report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "update/harness.h"

namespace vorlane::update {
namespace {

// The cases pin the selection rules: an empty request gives every declared id; the result follows
// declared order, not request order ({"c","a"} gives {"a","c"}); a repeated id appears once; and
// the first unknown id in request order is the error, so {"a","x\"y","z"} fails on x"y rather than
// z, with its quote escaped, and {"z","a"} fails on z.
TEST(SelectDeclaredTargets, OrderDuplicatesAndUnknownIds) {
  const std::vector<std::string> declared = {"a", "b", "c"};
  struct Case {
    std::vector<std::string> requested;
    std::vector<std::string> want;
    std::string error;
  } cases[] = {
      {{}, {"a", "b", "c"}, ""},
      {{"c", "a"}, {"a", "c"}, ""},
      {{"b", "b"}, {"b"}, ""},
      {{"a", "x\"y", "z"}, {}, "unknown target \"x\\\"y\""},
      {{"z", "a"}, {}, "unknown target \"z\""},
  };
  for (const Case& c : cases) {
    Result<std::vector<std::string>> got = selectDeclaredTargets(declared, c.requested);
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().message, c.error);
      EXPECT_EQ(got.error().kind, ErrorKind::kUsage);
      // Rebuilding the error from its subject must give the same message, which proves the subject
      // holds the unknown id itself.
      EXPECT_EQ(got.error().message, UnknownHarnessTargetError(got.error().subject).message);
    }
  }
}

// One target in each of the four states plus "odd", a state outside them, so every summary count
// comes out 1 and "odd" is seen to count nowhere; the failed message carries <, > and & to test
// escaping.
UpdateReport Sample(bool dry_run) {
  return {"harness",
          dry_run,
          {{"a", "updated", "~/a", ""},
           {"b", "skipped", "~/b", ""},
           {"c", "missing", "~/c", ""},
           {"d", "failed", "~/d", "x < y & z"},
           {"e", "odd", "~/e", ""}}};
}

TEST(UpdateReportForms, TextAndJSON) {
  std::ostringstream text;
  printUpdateReportText(text, Sample(true));
  // In the text form "odd", skipped and missing all take the bullet, and the failed message
  // appears unescaped and indented on its own line below the target.
  EXPECT_EQ(text.str(),
            "vorlane update harness (dry-run)\n"
            "✓ a: updated (~/a)\n"
            "• b: skipped (~/b)\n"
            "• c: missing (~/c)\n"
            "✗ d: failed (~/d)\n"
            "    - x < y & z\n"
            "• e: odd (~/e)\n"
            "\nupdated=1 skipped=1 missing=1 failed=1\n");
  EXPECT_EQ(toUpdateResultDoc(Sample(false)),
            R"({"scope":"harness","dry_run":false,"targets":[)"
            R"({"id":"a","state":"updated","path":"~/a"},)"
            R"({"id":"b","state":"skipped","path":"~/b"},)"
            R"({"id":"c","state":"missing","path":"~/c"},)"
            R"({"id":"d","state":"failed","path":"~/d","message":"x \u003c y \u0026 z"},)"
            R"({"id":"e","state":"odd","path":"~/e"}],)"
            R"("summary":{"updated":1,"skipped":1,"missing":1,"failed":1}})");
  EXPECT_EQ(countFailed(Sample(false).Targets), 1);

  // With no targets the project-scope header has no dry-run suffix, and the empty line and zero
  // summary still follow it.
  std::ostringstream empty;
  printUpdateReportText(empty, UpdateReport{"project", false, {}});
  EXPECT_EQ(empty.str(), "vorlane update\n\nupdated=0 skipped=0 missing=0 failed=0\n");
  // With no targets, JSON still gives an empty targets array and all four counts at zero.
  EXPECT_EQ(toUpdateResultDoc(UpdateReport{"project", true, {}}),
            R"({"scope":"project","dry_run":true,"targets":[],)"
            R"("summary":{"updated":0,"skipped":0,"missing":0,"failed":0}})");
}

// The harness ids must come back in exactly this order, since the update runs and reports its
// targets in it.
TEST(HarnessTargetIDs, FixedOrderAndCatalogSplit) {
  const std::vector<std::string> want = {"claude-skill",
                                         "git-branch-guard-script",
                                         "credential-guard-script",
                                         "claude-credential-guard",
                                         "claude-git-branch-guard",
                                         "claude-agents",
                                         "claude-skills",
                                         "codex-credential-guard",
                                         "codex-git-branch-guard",
                                         "codex-agents",
                                         "codex-skills",
                                         "gemini-credential-guard",
                                         "gemini-git-branch-guard",
                                         "gemini-agents",
                                         "gemini-skills",
                                         "antigravity-agents",
                                         "antigravity-skills",
                                         "cursor-credential-guard",
                                         "cursor-git-branch-guard",
                                         "cursor-agents",
                                         "cursor-skills",
                                         "copilot-credential-guard",
                                         "copilot-git-branch-guard",
                                         "copilot-agents",
                                         "copilot-skills",
                                         "windsurf-credential-guard",
                                         "windsurf-agents",
                                         "windsurf-skills",
                                         "amazonq-agents",
                                         "amazonq-skills",
                                         "opencode-agents",
                                         "opencode-skills",
                                         "kiro-credential-guard",
                                         "kiro-git-branch-guard",
                                         "kiro-agents",
                                         "kiro-skills"};
  EXPECT_EQ(harnessTargetIDs(), want);

  // The cases show that only ids ending in "-agents" or "-skills" split, with the text before that
  // hyphen as the harness even when it is empty; a bare kind, a singular "skill" or another suffix
  // gives no split.
  struct Case {
    const char* id;
    const char* harness;  // nullptr: no split
    const char* kind;
  } cases[] = {
      {"kiro-agents", "kiro", "agents"},  {"codex-skills", "codex", "skills"},
      {"claude-skill", nullptr, nullptr}, {"-agents", "", "agents"},
      {"agents", nullptr, nullptr},       {"claude-credential-guard", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    auto got = splitHarnessCatalogTargetID(c.id);
    // A null harness in the table means no split is expected, so has_value is compared with that
    // and the field checks are skipped.
    ASSERT_EQ(got.has_value(), c.harness != nullptr) << c.id;
    if (!got) continue;
    EXPECT_EQ(got->harness, c.harness);
    EXPECT_EQ(got->kind, c.kind);
  }
}

}  // namespace
}  // namespace vorlane::update
