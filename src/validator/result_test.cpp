/*
 * Checks how the file of a finding is picked from its message, and the exact compact JSON of an
 * empty result and a mixed result.
 */
#include "validator/result.h"

#include <gtest/gtest.h>

namespace vorlane::validator {
namespace {

TEST(ValidatorResult, FileOfAFinding) {
  // Each case pairs a message with the file expected. The backslash case shows that the quoted
  // text is copied byte for byte, with no unescaping. `""` gives nothing because its only pair is
  // empty.
  struct Case {
    const char* message;
    const char* file;
  } cases[] = {
      {"wip_has_req: \"docs/roadmaps/wip/a.md\" has no REQ", "docs/roadmaps/wip/a.md"},
      {"no quotes at all", ""},
      {"one \" quote only", ""},
      {"\"\"x\"y\"", "x"},  // the first two quotes side by side
      {"a \"first\" and \"second\"", "first"},
      {"path \"C:\\\\dir\\\\a.md\" escaped", "C:\\\\dir\\\\a.md"},
      {"\"\"", ""},
  };
  // Rule and message must pass through unchanged whatever file is found.
  for (const Case& c : cases) {
    RuleItem it = taggedMsgToRuleItem("r", c.message);
    EXPECT_EQ(it.file, c.file) << c.message;
    EXPECT_EQ(it.message, c.message);
    EXPECT_EQ(it.rule, "r");
  }
}

TEST(ValidatorResult, CompactJSON) {
  // No findings in strict mode: both lists still appear, as [].
  ValidateResult empty = BuildResultTagged({}, {}, false);
  EXPECT_EQ(formatResultJSON(empty),
            "{\"summary\":{\"violations\":0,\"warnings\":0,\"mode\":\"strict\",\"exit_code\":0},"
            "\"violations\":[],\"warnings\":[]}");
  // One untagged violation holds HTML-special characters and a quoted path, and two tagged
  // warnings come in lenient mode. So exit_code is 1, and both escaping and file extraction show
  // in one output.
  ValidateResult r = BuildResultTagged({{"", "scope <x> & \"d/a.md\""}},
                                       {{"origin_main_anchor", "w"}, {"stale_wip", "s"}}, true);
  EXPECT_EQ(formatResultJSON(r),
            "{\"summary\":{\"violations\":1,\"warnings\":2,\"mode\":\"lenient\",\"exit_code\":1},"
            "\"violations\":[{\"rule\":\"\",\"file\":\"d/a.md\",\"message\":\"scope \\u003cx\\u003e "
            "\\u0026 \\\"d/a.md\\\"\"}],\"warnings\":[{\"rule\":\"origin_main_anchor\",\"file\":\"\","
            "\"message\":\"w\"},{\"rule\":\"stale_wip\",\"file\":\"\",\"message\":\"s\"}]}");
}

}  // namespace
}  // namespace vorlane::validator
