#include "thirdparty/provenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"
#include "thirdparty/redact_url.h"

namespace vorlane::thirdparty {
namespace {

using testutil::TempDir;

TEST(RedactURL, RemovesCredentialsAndQueries) {
  struct Row {
    const char* in;
    const char* want;
  };
  for (const Row& r : {
           Row{"https://alice:s3cret@example.com/skills/x.md?token=abc&v=1#frag",
               "https://example.com/skills/x.md?[redacted]#frag"},
           Row{"https://alice@example.com:8443/x.md", "https://example.com:8443/x.md"},
           Row{"https://example.com/x.md", "https://example.com/x.md"},
           Row{"HTTPS://Example.com/A%20b.md", "https://Example.com/A%20b.md"},
           Row{"https://example.com/x.md?", "https://example.com/x.md?"},
           Row{"//u:p@host/x?q", "//host/x?[redacted]"},
           Row{"relative/path.md?x=1", "relative/path.md?[redacted]"},
           Row{"https://[::1]:8080/x", "https://[::1]:8080/x"},
           Row{"", ""},
           // Texts that do not parse may hide a credential anywhere.
           Row{"https://alice:pa ss@example.com/x", "[redacted]"},
           Row{"https://alice:s3cret@example.com/x\n", "[redacted]"},
           Row{"https://alice:s3cret@exa mple.com/x", "[redacted]"},
           Row{"https://alice:%zz@example.com/", "[redacted]"},
           Row{"https://example.com:port/x", "[redacted]"},
           Row{"https://example.com/%zz?token=1", "[redacted]"},
           Row{"://alice:s3cret@example.com", "[redacted]"},
           Row{"1http://alice:s3cret@example.com", "[redacted]"},
       }) {
    EXPECT_EQ(RedactURL(r.in), r.want) << r.in;
  }
}

TEST(Provenance, UpsertWritesTheFixedLayoutWithRedactedURLs) {
  TempDir t;
  ASSERT_TRUE(UpsertProvenanceEntry(t.dir, ".claude/skills/b/SKILL.md",
                                    "https://u:p@h.example/b?sig=1", "c1", "i1",
                                    "2026-01-02T03:04:05Z", "rev <ann>", "PR#7", "project", true)
                  .ok());
  ASSERT_TRUE(UpsertProvenanceEntry(t.dir, ".claude/skills/a/SKILL.md", "https://h.example/a", "c0",
                                    "", "", "", "", "project", false)
                  .ok());
  // Replacing an entry replaces it whole.
  ASSERT_TRUE(UpsertProvenanceEntry(t.dir, ".claude/skills/a/SKILL.md", "https://h.example/a2",
                                    "c2", "i2", "t", "bob", "r", "global", false)
                  .ok());
  EXPECT_EQ(t.Read(".vorlane/thirdparty-provenance.json"), R"({
  "schema_version": 2,
  "entries": {
    ".claude/skills/a/SKILL.md": {
      "url": "https://h.example/a2",
      "checksum_sha256": "c2",
      "installed_sha256": "i2",
      "installed_at": "t",
      "approved_by": "bob",
      "review_reference": "r",
      "scope": "global",
      "marker_override": false
    },
    ".claude/skills/b/SKILL.md": {
      "url": "https://h.example/b?[redacted]",
      "checksum_sha256": "c1",
      "installed_sha256": "i1",
      "installed_at": "2026-01-02T03:04:05Z",
      "approved_by": "rev \u003cann\u003e",
      "review_reference": "PR#7",
      "scope": "project",
      "marker_override": true
    }
  }
}
)");
  struct stat st;
  ASSERT_EQ(::stat(ProvenancePath(t.dir).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(Provenance, ApprovalChecksInOrder) {
  TempDir t;
  t.Write(".vorlane/thirdparty-provenance.json", R"({"schema_version": 2, "entries": {
    "a.md": {"checksum_sha256": "c1", "approved_by": "alice"},
    "b.md": {"checksum_sha256": "c2", "approved_by": ""}}})");
  struct Row {
    const char* checksum;
    const char* dest;
    const char* want;  // "" = approved
  };
  for (const Row& r : {
           Row{"c1", "a.md", ""},
           Row{"c9", "a.md", "provenance checksum mismatch for \"a.md\": approved c1, got c9"},
           Row{"c2", "b.md", "provenance entry for \"b.md\" has no approved_by"},
           Row{"c9", "b.md", "provenance checksum mismatch for \"b.md\": approved c2, got c9"},
           Row{"c1", "z.md", "no provenance entry for destination \"z.md\": not approved"},
       }) {
    SCOPED_TRACE(r.dest);
    Status s = VerifyApproval(t.dir, r.checksum, r.dest);
    if (*r.want == '\0') {
      EXPECT_TRUE(s.ok()) << s.error().message;
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error().message, r.want);
    }
  }
}

TEST(Provenance, ReadErrorsAreReturnedUnchanged) {
  TempDir t;
  EXPECT_EQ(LoadProvenance(t.dir).value(), emptyProvenance());
  t.Write(".vorlane/thirdparty-provenance.json", R"({"schema_version": 1, "entries": {}})");
  Status s = VerifyApproval(t.dir, "c", "a.md");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "unsupported thirdparty provenance schema 1");
  s = UpsertProvenanceEntry(t.dir, "a.md", "", "", "", "", "", "", "", false);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "unsupported thirdparty provenance schema 1");
  EXPECT_EQ(t.Read(".vorlane/thirdparty-provenance.json"),
            R"({"schema_version": 1, "entries": {}})");
  t.Write(".vorlane/thirdparty-provenance.json",
          R"({"schema_version": 2, "entries": {"a": {"marker_override": "yes"}}})");
  Result<Provenance> p = LoadProvenance(t.dir);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().message.rfind("decode thirdparty provenance: ", 0), 0u);
}

TEST(Provenance, WriteRefusesALinkedStateDirectory) {
  TempDir t;
  std::filesystem::create_directories(t.dir + "/elsewhere");
  ASSERT_EQ(::symlink((t.dir + "/elsewhere").c_str(), (t.dir + "/.vorlane").c_str()), 0);
  Status s = WriteProvenance(t.dir, emptyProvenance());
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message.rfind("write thirdparty provenance: refusing write to ", 0), 0u)
      << s.error().message;
  EXPECT_FALSE(std::filesystem::exists(t.dir + "/elsewhere/thirdparty-provenance.json"));
}

}  // namespace
}  // namespace vorlane::thirdparty
