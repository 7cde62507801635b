// The layout's rule detection and the completion of an existing
// vorlane.yaml, in a temporary project root.
#include "scaffold/scaffold.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/runenv.h"
#include "base/testutil.h"
#include "scaffold/config_writer.h"
#include "scaffold/layout.h"

namespace vorlane::scaffold {
namespace {

// A line holds the rule when its first field is exactly .vorlane-log, with surrounding blanks and
// a carriage return ignored. Comments, paths with a folder in front and longer names do not count.
TEST(ScaffoldRules, GitAttributesRuleIsAnyLineGivingTheLogFileAnAttribute) {
  const struct {
    const char* text;
    bool has;
  } cases[] = {
      {"", false},
      {".vorlane-log merge=union", true},
      {"*.png binary\n  .vorlane-log   -diff\r\n", true},  // any attribute, blanks around
      {".vorlane-log", true},
      {"# .vorlane-log merge=union\n", false},
      {"docs/roadmaps/.vorlane-log merge=union", false},
      {".vorlane-logs merge=union", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasGitAttributesRule(c.text), c.has) << c.text;
}

// Here the file may come after a folder path, a leading slash or "!", and it may have a trailing
// slash. A glob that would match it, a comment or a longer name does not count.
TEST(ScaffoldRules, GitIgnoreRuleIsAnyLineNamingTheBranchLinkFile) {
  const struct {
    const char* text;
    bool has;
  } cases[] = {
      {"", false},
      {"docs/roadmaps/.vorlane-branch-links.json", true},
      {"!.vorlane-branch-links.json", true},  // negated still counts
      {"node_modules/\n/.vorlane-branch-links.json\n", true},
      {"  elsewhere/deep/.vorlane-branch-links.json/  ", true},
      {"# docs/roadmaps/.vorlane-branch-links.json", false},
      {"*.json", false},
      {".vorlane-branch-links.json.bak", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasGitIgnoreRule(c.text), c.has) << c.text;

  // The block's last line joins the directory and the file name with exactly one slash, whether or
  // not the directory already ends with one.
  EXPECT_TRUE(
      gitIgnoreBlock("plans/").ends_with("different branch.\nplans/.vorlane-branch-links.json\n"));
  EXPECT_TRUE(
      gitIgnoreBlock("docs/roadmaps").ends_with("\ndocs/roadmaps/.vorlane-branch-links.json\n"));
}

TEST(ScaffoldTexts, FixedTextsHaveTheirLengths) {
  // The exact sizes pin the fixed texts, so editing either text means updating these numbers.
  EXPECT_EQ(kVaultIndex.size(), 346u);
  EXPECT_EQ(kGitAttributesBlock.size(), 396u);
  // 413 bytes around ten two-byte placeholders; empty texts, "1" and two
  // "false" put in.
  EXPECT_EQ(vorlaneConfigText(harness::ScaffoldConfig{}, "").size(), 413u - 20 + 1 + 5 + 5);
}

TEST(ScaffoldTexts, ConfigTextCarriesTheSettings) {
  harness::ScaffoldConfig cfg;
  // A negative limit comes out as 1, while the 5 below is kept. The multi-line conventions become
  // a YAML literal block indented by two spaces.
  cfg.WipLimit = -4;
  cfg.Forge = "gitlab";
  cfg.AgentConventions = "use tabs\nno emojis";
  std::string text = vorlaneConfigText(cfg, "2025-03-05");
  // The date argument lands on the generated comment line. An empty frontend still gets its key,
  // with nothing after the colon.
  EXPECT_TRUE(text.starts_with("# vorlane configuration\n# generated: 2025-03-05\n\nfrontend: \n"));
  EXPECT_NE(text.find("\nwip_limit: 1\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(
      "roadmap_namespacing: flat\nforge: gitlab\nagent_conventions: |\n  use tabs\n  no emojis\n"));
  cfg.WipLimit = 5;
  EXPECT_NE(vorlaneConfigText(cfg, "x").find("\nwip_limit: 5\n"), std::string::npos);
}

// A project root in a temporary directory, seen as the working directory.
class ScaffoldRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_getwd_ = runenv::getwd;
    saved_now_ = runenv::now;
    // Both hooks are swapped so the writers see the temporary folder as the working directory and
    // read a fixed clock. TearDown puts the originals back for later tests.
    runenv::getwd = [this]() -> Result<std::string> { return t_.dir; };
    runenv::now = [] { return testutil::UTCTime(2025, 3, 5, 12); };
  }
  void TearDown() override {
    runenv::getwd = saved_getwd_;
    runenv::now = saved_now_;
  }
  testutil::TempDir t_;
  // A fixed time zone keeps the formatted lenient deadline the same on every machine.
  testutil::ScopedTZ tz_{"UTC"};
  decltype(runenv::getwd) saved_getwd_;
  decltype(runenv::now) saved_now_;
};

// Every key the generated text sets, with other values.
constexpr const char* kEveryKey =
    "frontend: vue\nbackend: go\nbackend_framework: gin\npkg_manager: pnpm\nhooks: husky\n"
    "ci: none\nwip_limit: 3\nwip_by_squad: true\nrequire_req_in_commit: true\n"
    "rules:\n  other: off\nadr_dirs: [adr]\nreq_dir: reqs\nroadmap_dir: plans\n"
    "roadmap_namespacing: by_agent\n";

std::string without(std::string text, const std::string& line) {
  // Removes the first occurrence of line and records a test failure when it is absent.
  size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << line;
  return text.erase(at, line.size());
}

TEST_F(ScaffoldRoot, AnExistingConfigurationOnlyGainsTheBlocksItLacks) {
  // kAllBlocks is what an empty file gains, in order. A key missing on its own, like frontend,
  // comes after a blank line, while a missing namespacing key follows the rules block without one.
  const std::string kRules =
      "\n# validator rules (off / warning / error)\nrules:\n  branch_has_wip_roadmap: error\n";
  const std::string kAllBlocks =
      "\nfrontend: \nbackend: \nbackend_framework: \npkg_manager: npm\nhooks: none\nci: none\n"
      "wip_limit: 1\nwip_by_squad: false\nrequire_req_in_commit: false\n" +
      kRules +
      "\n# governance paths (edit to match your project structure)\nadr_dirs:\n  - docs/adr\n"
      "req_dir: docs/req\nroadmap_dir: docs/roadmaps\nroadmap_namespacing: flat\n";
  const std::string kEvery = kEveryKey;
  // Each case gives the file's text and the exact text the writer must add. A key counts as
  // present with a blank before the colon, or quoted after a byte-order mark, but not inside a
  // comment or an indented line. Only brownfield mode adds the lenient deadline.
  const struct {
    const char* name;
    std::string existing, appended;
    bool brownfield = false;
  } cases[] = {
      {"complete", kEvery, ""},
      {"rules and namespacing missing",
       without(without(kEvery, "rules:\n  other: off\n"), "roadmap_namespacing: by_agent\n"),
       kRules + "roadmap_namespacing: flat\n"},
      {"only frontend missing", without(kEvery, "frontend: vue\n"), "\nfrontend: \n"},
      {"no final line feed", "hooks: husky", without(kAllBlocks, "hooks: none\n")},
      {"empty file", "", kAllBlocks},
      {"a blank before the colon",
       without(kEvery, "rules:\n  other: off\n") + "rules :\n  x: off\n", ""},
      {"a quoted key after a byte-order mark",
       "\xEF\xBB\xBF\"rules\":\n  x: off\n" + without(kEvery, "rules:\n  other: off\n"), ""},
      {"comments and indented lines are no keys",
       "# frontend: react\n  backend: go\n" +
           without(without(kEvery, "frontend: vue\n"), "backend: go\n"),
       "\nfrontend: \nbackend: \n"},
      {"lenient deadline only", kEvery + "governance_mode: strict\n", "lenient_until: 2025-04-04\n",
       true},
  };
  // The same vorlane.yaml is rewritten for every case, and the settings are fixed so the expected
  // pkg_manager, hooks and ci values are known.
  for (const auto& c : cases) {
    t_.Write("vorlane.yaml", c.existing);
    harness::ScaffoldConfig cfg;
    cfg.PkgManager = "npm";
    cfg.Hooks = "none";
    cfg.CI = "none";
    cfg.BrownfieldMode = c.brownfield;
    cfg.LenientUntil = testutil::UTCTime(2025, 4, 4, 12);
    std::ostringstream out;
    ASSERT_TRUE(writeVorlaneConfig(cfg, out).ok()) << c.name;
    // The expected file is the old text, then a line feed if it lacked a final one, then the added
    // blocks. The check line is printed only when something was added.
    EXPECT_EQ(
        t_.Read("vorlane.yaml"),
        c.existing + (!c.existing.empty() && c.existing.back() != '\n' ? "\n" : "") + c.appended)
        << c.name;
    EXPECT_EQ(out.str(), c.appended.empty() ? "" : "  ✓ vorlane.yaml\n") << c.name;
  }
}

TEST_F(ScaffoldRoot, TheRunStopsAtTheFirstFailingStep) {
  // .gitattributes is a folder: the fourth step cannot read it, so neither
  // .gitignore nor vorlane.yaml is written, and what came before stays.
  t_.Write(".gitattributes/x", "");
  std::ostringstream out, err;
  Status s = Scaffold(harness::ScaffoldConfig{}, out, err);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "reading .gitattributes: not a regular file");
  // Steps 2 and 3 ran before the failure, so their announcements end the output and the vault
  // index holds its fixed text.
  EXPECT_TRUE(out.str().ends_with("  ✓ vault/notes\n  ✓ vault/notes/index.md\n")) << out.str();
  EXPECT_EQ(t_.Read("vault/notes/index.md"), kVaultIndex);
  EXPECT_FALSE(std::filesystem::exists(t_ / ".gitignore"));
  EXPECT_FALSE(std::filesystem::exists(t_ / "vorlane.yaml"));
  EXPECT_EQ(Steps().size(), 17u);
}

}  // namespace
}  // namespace vorlane::scaffold
