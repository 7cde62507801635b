/*
 * Tests FrontmatterValue and QuotedScalar against expected literals, then parses each output back
 * as the value of a one-key mapping, which must yield the original text.
 */
#include "config/yaml_scalar.h"

#include <gtest/gtest.h>

#include <string>

#include "base/yaml.h"

namespace vorlane::config {
namespace {

// What a YAML reader gets back for `key: <value>`.
std::string ReadBack(const std::string& value) {
  // A parse failure, a count of documents other than one, or a root that is not a single-pair
  // mapping returns a marker string, so the round-trip comparison fails.
  auto s = yaml::Parse("key: " + value + "\n");
  if (!s.ok() || s->documents.size() != 1) return "<parse error>";
  const yaml::Node& root = *s->documents[0];
  if (root.kind != yaml::Kind::kMapping || root.pairs.size() != 1) return "<not one key>";
  return root.pairs[0].second->text;
}

// Text that YAML would read as a boolean, null, number, date or time, or that starts with or
// contains indicator characters, must come out quoted; ordinary text stays plain.
TEST(FrontmatterValue, QuotesWhatYAMLWouldReadOtherwise) {
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"Use Postgres", "Use Postgres"},
      {"Falha no deploy às 3h", "Falha no deploy às 3h"},
      {"docs/req/REQ-2026-01-05-login.md", "docs/req/REQ-2026-01-05-login.md"},
      {"say \"hi\"", "say \"hi\""},  // a quote inside a plain scalar is fine
      {"", "\"\""},                  // bare empty would be null
      {"yes", "\"yes\""},
      {"No", "\"No\""},
      {"off", "\"off\""},
      {"~", "\"~\""},
      {"null", "\"null\""},
      {"03", "\"03\""},
      {"1.5", "\"1.5\""},
      {"+1", "\"+1\""},
      {".inf", "\".inf\""},
      {"2026-03-04", "\"2026-03-04\""},
      {"12:30", "\"12:30\""},
      {"Decision: Postgres", "\"Decision: Postgres\""},
      {"x:", "\"x:\""},
      {"a #b", "\"a #b\""},
      {"#tag", "\"#tag\""},
      {"- item", "\"- item\""},
      {"[x]", "\"[x]\""},
      {"*ref", "\"*ref\""},
      {"'q'", "\"'q'\""},
      {"\"quoted\"", "\"\\\"quoted\\\"\""},
      {" lead", "\" lead\""},
      {"two\nlines", "\"two\\nlines\""},
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrontmatterValue(c.text), c.value) << c.text;
    // Checks that the chosen form reads back as the same text.
    EXPECT_EQ(ReadBack(FrontmatterValue(c.text)), c.text) << c.text;
  }
}

TEST(QuotedScalar, EscapesWhatBreaksADoubleQuotedScalar) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"Use Postgres", "\"Use Postgres\""},
      {"Use \"X\" now", "\"Use \\\"X\\\" now\""},
      {"C:\\path", "\"C:\\\\path\""},
      {"tab\there", "\"tab\\there\""},
      {"cr\rlf\n", "\"cr\\rlf\\n\""},
      {"bell\x07", "\"bell\\a\""},
      {"ação: 日本", "\"ação: 日本\""},
      {"", "\"\""},
  };
  // Double quotes always wrap the text; quotes, backslashes and control characters are escaped,
  // and non-ASCII text passes through unescaped.
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedScalar(c.text), c.quoted) << c.text;
    EXPECT_EQ(ReadBack(QuotedScalar(c.text)), c.text) << c.text;
  }
}

}  // namespace
}  // namespace vorlane::config
