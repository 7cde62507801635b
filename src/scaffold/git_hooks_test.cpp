// The git-hook writers: lefthook.yml edits, husky hooks the user already
// has, and the commit-message check.
#include "scaffold/git_hooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "scaffold/test_root.h"

namespace vorlane::scaffold {
namespace {

// Pins the byte counts of the three fixed texts, so any edit to the husky hook or either lefthook
// block shows up here first.
TEST(HookTexts, FixedTextsHaveTheirLengths) {
  EXPECT_EQ(huskyPreCommitText().size(), 70u);
  EXPECT_EQ(lefthookPreCommitBlock().size(), 74u);
  EXPECT_EQ(lefthookCommitMsgBlock().size(), 69u);
}

using HookWriter = ScaffoldWriterTest;

// The exact line warnLefthookNoCommands prints when a pre-commit block has no "commands:" line; in
// every case using it the file must stay byte for byte as it was.
constexpr const char* kWarning =
    "  ⚠ lefthook.yml: pre-commit block has no 'commands:' section — vorlane-validate not added\n";
// The two lines insertLefthookValidate adds with the default `run`, placed right after the block's
// "commands:" line and before any command already listed.
constexpr const char* kValidateLines = "    vorlane-validate:\n      run: vorlane validate\n";

// The expectations show that an absent or empty file gets the pre-commit block alone, while a
// non-empty file without a pre-commit key gets a blank line and then the block. A key that only
// appears in a comment counts as no key. A "vorlane-validate:" entry found at any depth means no
// change and no output. A key line with a trailing comment, or with CRLF ends, leaves the block
// unopened, so only the warning is printed.
TEST_F(HookWriter, LefthookGainsTheValidateCommandOnceAndKeepsEverythingElse) {
  const std::string block(lefthookPreCommitBlock());
  const struct {
    const char* name;
    std::optional<std::string> before;
    std::string after;  // the file afterwards
    std::string out;
  } cases[] = {
      {"no file", std::nullopt, block, "  ✓ lefthook.yml\n"},
      {"empty file", "", block, "  ✓ lefthook.yml\n"},
      {"other hooks", "post-checkout:\n  commands:\n    deps:\n      run: npm ci\n",
       "post-checkout:\n  commands:\n    deps:\n      run: npm ci\n\n" + block,
       "  ✓ lefthook.yml\n"},
      {"no final line feed", "colors: false", "colors: false\n\n" + block, "  ✓ lefthook.yml\n"},
      {"pre-commit only in a comment", "# pre-commit: later\n",
       "# pre-commit: later\n\n" + block, "  ✓ lefthook.yml\n"},
      {"inserted before the first command",
       "pre-commit:\n  parallel: true\n  commands:\n    lint:\n      run: eslint\n",
       "pre-commit:\n  parallel: true\n  commands:\n" + std::string(kValidateLines) +
           "    lint:\n      run: eslint\n",
       "  ✓ lefthook.yml\n"},
      {"the pre-commit block, not another one",
       "commit-msg:\n  commands:\n    x:\n      run: y\npre-commit:\n    commands:\n",
       "commit-msg:\n  commands:\n    x:\n      run: y\npre-commit:\n    commands:\n" +
           std::string(kValidateLines),
       "  ✓ lefthook.yml\n"},
      {"already there, with a comment",
       "pre-commit:\n  commands:\n    vorlane-validate: # ours\n      run: vorlane validate\n",
       "pre-commit:\n  commands:\n    vorlane-validate: # ours\n      run: vorlane validate\n",
       ""},
      {"already there, deeper", "pre-commit:\n  jobs:\n    - group:\n        vorlane-validate:\n",
       "pre-commit:\n  jobs:\n    - group:\n        vorlane-validate:\n", ""},
      {"no commands section", "pre-commit:\n  parallel: true\n", "pre-commit:\n  parallel: true\n",
       kWarning},
      {"a comment on the key line", "pre-commit: # hooks\n  commands:\n",
       "pre-commit: # hooks\n  commands:\n", kWarning},
      {"CRLF line ends", "pre-commit:\r\n  commands:\r\n", "pre-commit:\r\n  commands:\r\n",
       kWarning},
  };
  // Each case starts from a removed file, so no case sees what the previous one wrote.
  for (const auto& c : cases) {
    std::filesystem::remove(t_ / "lefthook.yml");
    // A nullopt `before` means the file is absent, which differs from the "empty file" case.
    if (c.before) t_.Write("lefthook.yml", *c.before);
    std::ostringstream out;
    // Goes through the dispatcher, so this also checks that Hooks = "lefthook" reaches the
    // lefthook writer.
    ASSERT_TRUE(generateGitHooks({.Hooks = "lefthook"}, out).ok()) << c.name;
    EXPECT_EQ(t_.Read("lefthook.yml"), c.after) << c.name;
    // An empty expected output means the entry was found and nothing was printed.
    EXPECT_EQ(out.str(), c.out) << c.name;
  }
}

// Checks how the file is changed on disk, not just its text: append versus whole replacement, and
// what happens when the path is not a readable file.
TEST_F(HookWriter, LefthookIsExtendedInPlaceOrReplacedWithItsModeKept) {
  struct stat before, after;
  // Appending keeps the very file.
  t_.Write("lefthook.yml", "colors: false\n");
  // The inode taken before the call lets the test tell an in-place append from a new file put at
  // the same name.
  ASSERT_EQ(::stat((t_ / "lefthook.yml").c_str(), &before), 0);
  std::ostringstream out;
  ASSERT_TRUE(generateLefthookHook(out).ok());
  ASSERT_EQ(::stat((t_ / "lefthook.yml").c_str(), &after), 0);
  // An equal inode proves the append wrote into the existing file instead of swapping in a new
  // one.
  EXPECT_EQ(before.st_ino, after.st_ino);
  // An insertion replaces it whole, with the mode it had.
  t_.Write("lefthook.yml", "pre-commit:\n  commands:\n");
  // A mode other than the scaffold's 0644 shows that the replacement copies the old file's mode.
  Chmod("lefthook.yml", 0600);
  ASSERT_TRUE(generateLefthookHook(out).ok());
  EXPECT_EQ(t_.Read("lefthook.yml"), "pre-commit:\n  commands:\n" + std::string(kValidateLines));
  EXPECT_EQ(Mode("lefthook.yml"), 0600);
  // A file that exists but cannot be read is not taken for an empty one.
  std::filesystem::remove(t_ / "lefthook.yml");
  // A directory at the path makes the read fail with something other than "not found", which must
  // not be taken for an absent file.
  std::filesystem::create_directory(t_ / "lefthook.yml");
  Status s = generateLefthookHook(out);
  ASSERT_FALSE(s.ok());
  // Only the prefix is fixed; the cause after it depends on the platform.
  EXPECT_TRUE(s.error().message.starts_with("reading lefthook.yml: ")) << s.error().message;
}

// A new hook is written with 0755; a user's hook keeps its 0700 and only gains "vorlane validate"
// when the text does not already mention it anywhere, even in the middle of a line.
TEST_F(HookWriter, HuskyPreCommitIsWrittenOrTheUsersHookMadeToRunTheGate) {
  const struct {
    const char* name;
    std::optional<std::string> before;
    std::string after;
    std::string out;
    int mode;
  } cases[] = {
      {"new", std::nullopt, std::string(huskyPreCommitText()), "  ✓ .husky/pre-commit\n", 0755},
      {"the user's hook", "#!/bin/sh\nnpm test\n", "#!/bin/sh\nnpm test\n\nvorlane validate\n",
       "  ✓ .husky/pre-commit — vorlane validate injetado\n", 0700},
      {"the user's hook, gate present", "#!/bin/sh\nnpm test && vorlane validate\n",
       "#!/bin/sh\nnpm test && vorlane validate\n",
       "  ✓ .husky/pre-commit — vorlane validate já presente\n", 0700},
  };
  for (const auto& c : cases) {
    // remove_all clears the whole .husky directory, so the "new" case really has no hook.
    std::filesystem::remove_all(t_ / ".husky");
    if (c.before) {
      t_.Write(".husky/pre-commit", *c.before);
      // A mode that differs from 0755 shows that appending keeps the user's mode.
      Chmod(".husky/pre-commit", 0700);
    }
    std::ostringstream out;
    ASSERT_TRUE(generateGitHooks({.Hooks = "husky"}, out).ok()) << c.name;
    EXPECT_EQ(t_.Read(".husky/pre-commit"), c.after) << c.name;
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(Mode(".husky/pre-commit"), c.mode) << c.name;
  }
  std::ostringstream out;
  // An unknown Hooks value writes nothing and still succeeds.
  ASSERT_TRUE(generateGitHooks({.Hooks = "none"}, out).ok());
  // RequireReqInCommit is left false here, so no commit-msg hook may appear even though husky is
  // chosen.
  ASSERT_TRUE(generateCommitMsgHook({.Hooks = "husky"}, out).ok());  // not asked for
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(Exists(".husky/commit-msg"));
}

// First run: no hook exists, so the check script is written with 0755. Second run: a different
// hook of the user's is left untouched and a warning is printed instead.
TEST_F(HookWriter, CommitMessageCheckKeepsAHookOfTheUsers) {
  harness::ScaffoldConfig cfg{.Hooks = "husky", .RequireReqInCommit = true};
  std::ostringstream out;
  ASSERT_TRUE(generateCommitMsgHook(cfg, out).ok());
  EXPECT_EQ(out.str(), "  ✓ .husky/commit-msg\n");
  EXPECT_EQ(t_.Read(".husky/commit-msg"), commitMsgScriptText());
  EXPECT_EQ(Mode(".husky/commit-msg"), 0755);

  // Replaces the hook with one whose text differs from commitMsgScriptText.
  t_.Write(".husky/commit-msg", "#!/bin/sh\nnpx commitlint --edit \"$1\"\n");
  // Clears the stream, so only the second run's output is compared.
  out.str("");
  ASSERT_TRUE(generateCommitMsgHook(cfg, out).ok());
  EXPECT_EQ(out.str(), "  ⚠ .husky/commit-msg: existing hook kept — REQ reference check not written\n");
  EXPECT_EQ(t_.Read(".husky/commit-msg"), "#!/bin/sh\nnpx commitlint --edit \"$1\"\n");
}

// Two runs over the same file: each run reports and rewrites the script, but lefthook.yml gains
// the commit-msg block only on the first. The block is joined straight onto text that has no final
// line feed, since the block itself starts with one.
TEST_F(HookWriter, LefthookCommitMessageBlockIsAppendedOnce) {
  harness::ScaffoldConfig cfg{.Hooks = "lefthook", .RequireReqInCommit = true};
  t_.Write("lefthook.yml", "pre-commit:\n  commands: {}");
  for (int run = 0; run < 2; ++run) {
    std::ostringstream out;
    ASSERT_TRUE(generateCommitMsgHook(cfg, out).ok());
    EXPECT_EQ(out.str(), "  ✓ .lefthook/commit-msg/vorlane-req-check.sh\n");
    EXPECT_EQ(t_.Read("lefthook.yml"),
              "pre-commit:\n  commands: {}" + std::string(lefthookCommitMsgBlock()));
    EXPECT_EQ(t_.Read(".lefthook/commit-msg/vorlane-req-check.sh"), commitMsgScriptText());
    EXPECT_EQ(Mode(".lefthook/commit-msg/vorlane-req-check.sh"), 0755);
  }
  // A mention in a comment is enough to leave the file alone.
  t_.Write("lefthook.yml", "# commit-msg: see docs\n");
  std::ostringstream out;
  ASSERT_TRUE(generateCommitMsgHook(cfg, out).ok());
  EXPECT_EQ(t_.Read("lefthook.yml"), "# commit-msg: see docs\n");
}

}  // namespace
}  // namespace vorlane::scaffold
