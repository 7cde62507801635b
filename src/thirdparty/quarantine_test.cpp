#include "thirdparty/quarantine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/runenv.h"
#include "base/testutil.h"
#include "thirdparty/encoding.h"

namespace vorlane::thirdparty {
namespace {

using testutil::TempDir;

class QuarantineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = runenv::now;
    runenv::now = [] { return std::chrono::system_clock::from_time_t(1767225600); };  // 2026-01-01
  }
  void TearDown() override { runenv::now = saved_; }
  TempDir root_;
  std::function<std::chrono::system_clock::time_point()> saved_;
};

TEST_F(QuarantineTest, TheEntryFileByteForByte) {
  const std::string content = "# A <b> & c\n";
  QuarantineEntry e = NewQuarantineEntry("https://me:pw@example.com/s/x.md?token=abc#part",
                                         content, {"mode lock", "git authority"}, "skill", {});
  ASSERT_TRUE(WriteQuarantine(root_.dir, e).ok());
  const std::string sum = Checksum(content);
  const std::string file = ".vorlane/thirdparty-quarantine/" + sum + ".json";
  EXPECT_EQ(root_.Read(file), R"({
  "schema_version": 1,
  "url": "https://example.com/s/x.md?[redacted]#part",
  "checksum_sha256": ")" + sum + R"(",
  "fetched_at": "2026-01-01T00:00:00Z",
  "content_base64": "IyBBIDxiPiAmIGMK",
  "marker_check": {
    "result": "fail",
    "matched_markers": [
      "mode lock",
      "git authority"
    ]
  },
  "kind": "skill",
  "requested_targets": null
}
)");
  struct stat st {};
  ASSERT_EQ(::stat((root_ / file).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root_ / ".vorlane/thirdparty-quarantine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  Result<QuarantineEntry> back = ReadQuarantine(root_.dir, sum);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back, e);
  EXPECT_EQ(*back->DecodeContent(), content);

  // The same bytes fetched again replace the entry whole.
  QuarantineEntry again = NewQuarantineEntry("https://other.example/y.md", content, {}, "agent",
                                             {"claude", "<codex>"});
  ASSERT_TRUE(WriteQuarantine(root_.dir, again).ok());
  const std::string text = root_.Read(file);
  EXPECT_NE(text.find(R"("url": "https://other.example/y.md")"), std::string::npos);
  EXPECT_NE(text.find("\"result\": \"pass\",\n    \"matched_markers\": null"), std::string::npos);
  EXPECT_NE(text.find("\"requested_targets\": [\n    \"claude\",\n    \"\\u003ccodex\\u003e\"\n  ]"),
            std::string::npos);
}

TEST_F(QuarantineTest, EntriesThatCannotBeUsedAreRefused) {
  const std::string sum(64, 'a');
  const std::string file = ".vorlane/thirdparty-quarantine/" + sum + ".json";
  Result<QuarantineEntry> r = ReadQuarantine(root_.dir, sum);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("read quarantine entry \"" + sum + "\": open ", 0), 0u)
      << r.error().message;
  EXPECT_TRUE(r.error().Is(ErrorKind::kNotExist));

  const std::pair<const char*, std::string> cases[] = {
      {R"({"schema_version": 2})", "unsupported quarantine schema 2 for \"" + sum + "\""},
      {R"({"url": 3, "schema_version": 1})",
       "decode quarantine entry \"" + sum +
           "\": json: cannot unmarshal number into field url of type string"},
      {"[1]", "decode quarantine entry \"" + sum + "\": json: cannot unmarshal array into "
              "field QuarantineEntry of type object"},
  };
  for (const auto& [body, want] : cases) {
    root_.Write(file, body);
    r = ReadQuarantine(root_.dir, sum);
    ASSERT_FALSE(r.ok()) << body;
    EXPECT_EQ(r.error().message, want);
  }
  root_.Write(file, R"({"schema_version": 1, "content_base64": "not base64!", "extra": true})");
  r = ReadQuarantine(root_.dir, sum);
  ASSERT_TRUE(r.ok()) << r.error().message;
  Result<std::string> content = r->DecodeContent();
  ASSERT_FALSE(content.ok());
  EXPECT_EQ(content.error().message,
            "decode quarantine content: illegal base64 data at input byte 3");
}

}  // namespace
}  // namespace vorlane::thirdparty
