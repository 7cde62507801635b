/*
 * Round-trips texts through the writer functions and ParseConfig. Each text is written into
 * several fields of one vorlane.yaml with YAMLScalar and YAMLDoubleQuoted, parsed back, and must
 * return byte for byte. A second table fixes the exact output of both functions.
 */
#include "config/yaml_scalar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/parse.h"

namespace vorlane::config {
namespace {

TEST(YAMLScalar, EveryTextReadsBackUnchanged) {
  const std::vector<std::string> texts = {
      "docs/adr", "REQ:", "req_id:", "a: b", "a:b", "a #b", "a#b", "#x", "[x]", "{x}", "a,b",
      "\"q\"", "'s'", "x\"y", "back\\slash", "\\", "- x", "-x", "? x", ": x", "&a", "*a", "!t",
      "|", ">", "%x", "@x", "`x", "~", "null", "yes", "03", "0x1F", " lead", "trail ", "tab\there",
      "line\nbreak", "cr\rlf", "\x01\x1b\x7f", "ação/日本", "a\u2028b", "\xc2\x85", "\xc2\x9f",
      "\xef\xbb\xbf" "bom", "x:", "---", "...", "key:value", "😀", "a  b"};
  for (const std::string& t : texts) {
    // The same text goes into block mapping values and a nested sequence item, so both contexts in
    // which scalars are written are checked.
    std::string doc = "req_dir: " + YAMLScalar(t) + "\nroadmap_dir: " + YAMLDoubleQuoted(t) +
                      "\nlink_fields:\n  req:\n    - " + YAMLScalar(t) + "\n";
    if (t[0] != '~') doc += "adr_dirs:\n  - " + YAMLScalar(t) + "\n";  // "~" would be expanded
    auto cfg = ParseConfig(doc);
    // A written text that cannot be loaded fails here, with the generated document and the
    // parser's message.
    ASSERT_TRUE(cfg.ok()) << doc << cfg.error().message;
    EXPECT_EQ(cfg->REQDir, t) << doc;
    EXPECT_EQ(cfg->RoadmapDir, t) << doc;
    EXPECT_EQ(cfg->LinkFieldsReq, std::vector<std::string>{t}) << doc;
    if (t[0] != '~') {
      EXPECT_EQ(cfg->ADRDirs, std::vector<std::string>{t}) << doc;
    }
  }
}

// Plain text, the empty text and text with inner quotes or backslashes stay bare. Control
// characters and line separators become escapes in both forms.
TEST(YAMLScalar, BareWhereYAMLAllowsIt) {
  struct Case {
    const char* in;
    const char* scalar;
    const char* quoted;
  } cases[] = {
      {"docs/adr", "docs/adr", "\"docs/adr\""},
      {"", "", "\"\""},
      {"REQ:", "\"REQ:\"", "\"REQ:\""},
      {"ação", "ação", "\"ação\""},
      {"a: b", "\"a: b\"", "\"a: b\""},
      {"x\"y\\", "x\"y\\", "\"x\\\"y\\\\\""},
      {"\"x", "\"\\\"x\"", "\"\\\"x\""},
      {"t\tn\n\x01", "\"t\\tn\\n\\x01\"", "\"t\\tn\\n\\x01\""},
      {"a\u2028", "\"a\\u2028\"", "\"a\\u2028\""},
      {"\xff", "\"\xEF\xBF\xBD\"", "\"\xEF\xBF\xBD\""},  // invalid bytes cannot be kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YAMLScalar(c.in), c.scalar) << c.in;
    EXPECT_EQ(YAMLDoubleQuoted(c.in), c.quoted) << c.in;
  }
}

}  // namespace
}  // namespace vorlane::config
