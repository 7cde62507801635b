/*
 * Tests for the integrations manifest. The sha256 helper is checked against fixed digests. A round
 * trip checks the exact file bytes, file and directory modes, and equality after reloading. A
 * table covers read outcomes and errors. Two write tests check that a linked state directory and a
 * blocked replacement both fail without leaving files behind.
 */
#include "integrations/manifest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"
#include "integrations/sha256.h"

namespace vorlane::integrations {
namespace {

using testutil::TempDir;

// Fixed digests of the empty text and "abc" check the hex form, including lower case.
TEST(Sha256Hex, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The artifacts are inserted out of key order and one key holds <, & and >. This checks sorting,
// HTML escaping, the fixed member order, the omission of an empty origin and the forced schema 1
// in one expected text.
TEST(IntegrationsManifest, WritesTheFixedLayoutAndReadsItBack) {
  TempDir t;
  Manifest m;
  m.SchemaVersion = 7;  // always written as 1
  // Fields follow declaration order: Destination, SHA256, CatalogVersion, then claims of target,
  // surface, scope, kind, item, origin.
  m.Artifacts["/p/b<&>.md"] = {"/p/b<&>.md",
                               "ab",
                               "thirdparty:0123456789ab",
                               {{"claude", "agents", "project", "skills", "x", "thirdparty"}}};
  m.Artifacts["/p/a.md"] = {
      "/p/a.md", "cd", "1.2.0", {{"claude", "agents", "project", "agents", "y", ""}}};
  const std::string path = ManifestPath(t.dir);
  ASSERT_TRUE(writeManifest(path, m).ok());
  EXPECT_EQ(t.Read(".vorlane/integrations-manifest.json"),
            R"({
  "schema_version": 1,
  "artifacts": {
    "/p/a.md": {
      "destination": "/p/a.md",
      "sha256": "cd",
      "catalog_version": "1.2.0",
      "claims": [
        {
          "target": "claude",
          "surface": "agents",
          "scope": "project",
          "kind": "agents",
          "item": "y"
        }
      ]
    },
    "/p/b\u003c\u0026\u003e.md": {
      "destination": "/p/b\u003c\u0026\u003e.md",
      "sha256": "ab",
      "catalog_version": "thirdparty:0123456789ab",
      "claims": [
        {
          "target": "claude",
          "surface": "agents",
          "scope": "project",
          "kind": "skills",
          "item": "x",
          "origin": "thirdparty"
        }
      ]
    }
  }
}
)");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 07777 compares the permission and special bits exactly: 0600 for the file and
  // 0700 for the .vorlane directory that writeManifest created.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(::stat((t.dir + "/.vorlane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  Result<Manifest> back = LoadManifest(t.dir);
  ASSERT_TRUE(back.ok()) << back.error().message;
  // The encoder wrote 1, so the expected value must match before comparing with the reloaded
  // manifest.
  m.SchemaVersion = 1;
  EXPECT_EQ(*back, m);
  // The third-party answer comes from the claim origin, even though both artifacts differ in
  // catalog version too.
  EXPECT_TRUE(IsThirdParty(back->Artifacts["/p/b<&>.md"]));
  EXPECT_FALSE(IsThirdParty(back->Artifacts["/p/a.md"]));
  // Nothing but the manifest is left in its directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir + "/.vorlane"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IntegrationsManifest, ReadErrors) {
  struct Row {
    const char* content;  // nullptr: no file
    std::string want;     // "" = loads
  };
  // Each row uses its own TempDir. For example, "[]" fails ExpectObject, a string "1" fails
  // GetInt, and "null" decodes but reports schema 0.
  const std::vector<Row> rows = {
      {nullptr, ""},
      {R"({"schema_version": 1})", ""},
      {R"({"schema_version": 1, "artifacts": null})", ""},
      {R"({"schema_version": 2, "artifacts": {}})", "unsupported integration manifest schema 2"},
      {R"({"artifacts": {}})", "unsupported integration manifest schema 0"},
      {"null", "unsupported integration manifest schema 0"},
      {"{", "decode integration manifest: "},
      {R"({"schema_version": "1"})", "decode integration manifest: "},
      {R"({"schema_version": 1, "artifacts": {"/a": {"claims": {}}}})",
       "decode integration manifest: "},
      {"[]", "decode integration manifest: "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.content ? r.content : "(none)");
    TempDir t;
    if (r.content) t.Write(".vorlane/integrations-manifest.json", r.content);
    Result<Manifest> m = LoadManifest(t.dir);
    if (r.want.empty()) {
      ASSERT_TRUE(m.ok()) << m.error().message;
      EXPECT_EQ(*m, emptyManifest());
    } else {
      ASSERT_FALSE(m.ok());
      // Only the prefix is compared because the wrapped detail after it comes from the JSON and
      // file layers.
      EXPECT_EQ(m.error().message.substr(0, r.want.size()), r.want) << m.error().message;
    }
  }
  TempDir t;
  // A directory in the file's place gives a read error other than not-exist, so LoadManifest fails
  // instead of returning an empty manifest.
  std::filesystem::create_directories(t.dir + "/.vorlane/integrations-manifest.json");
  Result<Manifest> m = LoadManifest(t.dir);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error().message.rfind("read integration manifest: ", 0), 0u) << m.error().message;
}

TEST(IntegrationsManifest, RefusesALinkedStateDirectoryAndKeepsTheOldFile) {
  TempDir t;
  t.Write("elsewhere/integrations-manifest.json", "old");
  // .vorlane is made a symlink to a sibling directory that already holds an old manifest.
  ASSERT_EQ(::symlink((t.dir + "/elsewhere").c_str(), (t.dir + "/.vorlane").c_str()), 0);
  Status s = writeManifest(ManifestPath(t.dir), emptyManifest());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("write integration manifest: refusing symlink: ", 0), 0u)
      << s.error().message;
  // The containment check refused before writing, so the file reached through the link keeps its
  // old bytes.
  EXPECT_EQ(t.Read("elsewhere/integrations-manifest.json"), "old");
}

TEST(IntegrationsManifest, AFailedReplaceLeavesNoTemporaryFile) {
  TempDir t;
  // A directory where the file should be: the replacement is refused after
  // the temporary file was written.
  std::filesystem::create_directories(t.dir + "/.vorlane/integrations-manifest.json");
  Status s = writeManifest(ManifestPath(t.dir), emptyManifest());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("write integration manifest: ", 0), 0u);
  // The single entry is the blocking directory itself, so no temporary file survived the failed
  // replace.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir + "/.vorlane"),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace vorlane::integrations
