/*
 * Exercises the third-party reference registry through a temporary project root. Upserts are
 * checked against the exact bytes and permissions of the written file. Applying the marked block
 * is checked to give the same text a second time. Broken registries must fail both the apply and
 * the upsert path, and a write must refuse a linked state directory. Each test builds its own
 * TempDir, so no registry file is shared between tests.
 */
#include "thirdparty/references.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::thirdparty {
namespace {

using testutil::TempDir;

// Four upserts across two keys. The second alpha upsert replaces the first whole instead of
// merging fields. Zeta was recorded first yet sorts after alpha, and the codex key comes after
// claude in byte order.
TEST(ThirdPartyReferences, UpsertKeepsOneReferencePerSlugSortedBySlug) {
  TempDir root;
  ASSERT_TRUE(UpsertThirdPartyReference(root.dir, "claude", "security", "zeta", ".claude/skills/thirdparty/zeta.md",
                                        "https://a.example/z?x=1&y=<2>")
                  .ok());
  ASSERT_TRUE(UpsertThirdPartyReference(root.dir, "claude", "security", "alpha", "old", "old").ok());
  ASSERT_TRUE(UpsertThirdPartyReference(root.dir, "claude", "security", "alpha",
                                        "~/.claude/skills/thirdparty/alpha.md", "https://a.example/a")
                  .ok());
  ASSERT_TRUE(UpsertThirdPartyReference(root.dir, "codex", "backend", "b", "d", "u").ok());
  EXPECT_EQ(root.Read(".vorlane/thirdparty-references.json"), R"({
  "schema_version": 1,
  "entries": {
    "claude/security": [
      {
        "slug": "alpha",
        "destination": "~/.claude/skills/thirdparty/alpha.md",
        "url": "https://a.example/a"
      },
      {
        "slug": "zeta",
        "destination": ".claude/skills/thirdparty/zeta.md",
        "url": "https://a.example/z?x=1\u0026y=\u003c2\u003e"
      }
    ],
    "codex/backend": [
      {
        "slug": "b",
        "destination": "d",
        "url": "u"
      }
    ]
  }
}
)");
  // Masking with 07777 drops the file-type bits, so only permission bits are compared. That is
  // 0600 for the file and 0700 for the directory the write had to create.
  struct stat st {};
  ASSERT_EQ(::stat((root / ".vorlane/thirdparty-references.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat((root / ".vorlane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Every case is applied twice. The second application must find the block it just wrote and
// replace it, never add another.
TEST(ThirdPartyReferences, ApplyPlacesExactlyOneBlock) {
  TempDir root;
  ASSERT_TRUE(UpsertThirdPartyReference(root.dir, "claude", "qa", "lint", ".claude/skills/thirdparty/lint.md",
                                        "https://x.example/lint.md")
                  .ok());
  // The %q quoting puts the slug in double quotes, while destination and source stay unquoted. The
  // end marker carries no line feed; the cases add one.
  const std::string block =
      "<!-- vorlane:thirdparty-skills:start -->\n"
      "- Third-party skill \"lint\": .claude/skills/thirdparty/lint.md (source: "
      "https://x.example/lint.md)\n"
      "<!-- vorlane:thirdparty-skills:end -->";
  const std::string old_block =
      "<!-- vorlane:thirdparty-skills:start -->\n- old\n<!-- vorlane:thirdparty-skills:end -->";
  // Twice stays empty when a second application must equal the first; only the orphan-marker case
  // sets it.
  struct Case {
    std::string content, want;
    std::string twice = "";  // when a second application differs from the first
  } cases[] = {
      {"abc", "abc\n\n" + block + "\n"},
      {"abc\n", "abc\n\n" + block + "\n"},
      {"", "\n\n" + block + "\n"},
      {"abc\n\n" + old_block + "\n\n\n", "abc\n\n" + block + "\n"},
      {"abc\n\n" + old_block + "\ntail\n", "abc\n\n" + block + "\ntail\n"},
      // An orphan start marker stays; the new block follows it, and the
      // next application replaces both.
      {"abc\n<!-- vorlane:thirdparty-skills:start -->\n",
       "abc\n<!-- vorlane:thirdparty-skills:start -->\n\n" + block + "\n", "abc\n" + block + "\n"},
  };
  // "abc" and "abc\n" both become abc, one blank line, the block and a line feed. An empty text
  // still gets the blank line, giving "\n\n" before the block. Extra line feeds after an old block
  // collapse to one, while text after it ("tail") is kept.
  for (const Case& c : cases) {
    Result<std::string> once = ApplyThirdPartyReferences(root.dir, c.content, "claude", "qa");
    ASSERT_TRUE(once.ok()) << once.error().message;
    EXPECT_EQ(*once, c.want) << c.content;
    Result<std::string> twice = ApplyThirdPartyReferences(root.dir, *once, "claude", "qa");
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(*twice, c.twice.empty() ? c.want : c.twice) << "applied twice: " << c.content;
  }

  // No reference for the key, or no project root: the content as it is.
  for (auto [r, target, agent] : {std::tuple{root.dir, "Claude", "qa"},
                                  std::tuple{root.dir, "claude", "backend"},
                                  std::tuple{std::string(), "claude", "qa"}}) {
    // There are three ways to miss. The target id is matched by case, so "Claude" has no entry;
    // claude has no "backend" entry; an empty root skips the registry. Each time the old block is
    // left in place, not removed.
    Result<std::string> same = ApplyThirdPartyReferences(r, "x\n" + old_block, target, agent);
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(*same, "x\n" + old_block);
  }
}

// Each broken file gets a fresh root. Both ApplyThirdPartyReferences and UpsertThirdPartyReference
// must fail, so neither goes on past an unreadable registry.
TEST(ThirdPartyReferences, BrokenRegistriesFailEveryApplication) {
  struct Case {
    std::string content, err;
  } cases[] = {
      {R"({"schema_version": 2, "entries": {}})", "unsupported thirdparty reference registry schema 2"},
      {R"({"entries": {}})", "unsupported thirdparty reference registry schema 0"},
      {"[", "decode thirdparty reference registry: "},
      {R"({"schema_version": 1, "entries": {"claude/qa": {"slug": "x"}}})",
       "decode thirdparty reference registry: "},
  };
  // A missing schema_version reads as 0 and is rejected like any version but 1. An entry holding
  // an object instead of a list is a decode error.
  for (const Case& c : cases) {
    TempDir root;
    root.Write(".vorlane/thirdparty-references.json", c.content);
    Result<std::string> got = ApplyThirdPartyReferences(root.dir, "abc\n", "claude", "qa");
    ASSERT_FALSE(got.ok()) << c.content;
    // Only the prefix is compared, since decode errors carry the parser's message after the colon.
    EXPECT_EQ(got.error().message.substr(0, c.err.size()), c.err);
    EXPECT_FALSE(UpsertThirdPartyReference(root.dir, "claude", "qa", "s", "d", "u").ok());
  }

  // Unknown keys are ignored; null entries are empty.
  TempDir root;
  // A null entries field loads as an empty map, and the unknown "note" key does not make decoding
  // fail.
  root.Write(".vorlane/thirdparty-references.json",
             R"({"schema_version": 1, "entries": null, "note": "x"})");
  Result<ThirdPartyReferenceRegistry> reg = loadThirdPartyReferenceRegistry(root.dir);
  ASSERT_TRUE(reg.ok()) << reg.error().message;
  EXPECT_TRUE(reg->Entries.empty());
}

// The state directory is made a link to another temporary directory. The write must refuse it and
// leave nothing behind at the link's target.
TEST(ThirdPartyReferences, WriteRefusesALinkedStateDirectory) {
  TempDir root, elsewhere;
  std::filesystem::create_symlink(elsewhere.dir, root / ".vorlane");
  Status s = writeThirdPartyReferenceRegistry(root.dir, ThirdPartyReferenceRegistry{});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("write thirdparty reference registry: refusing symlink: ", 0), 0u)
      << s.error().message;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "thirdparty-references.json"));
}

}  // namespace
}  // namespace vorlane::thirdparty
