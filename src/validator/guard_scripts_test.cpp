/*
 * Table test of extractCredentialGuardMode: each row pairs a vorlane.yaml text with the mode
 * expected, or nothing, covering quotes, trailing comments, CR line ends, a key out of the first
 * column, the five-line window after the key, an inline map and a commented mode line.
 */
#include "validator/guard_scripts.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::validator {
namespace {

TEST(GuardModeScan, FindsTheModeLineLikeTheDowngradeRuleNeeds) {
  struct Row {
    const char* yaml;
    std::optional<std::string> want;
  };
  const std::vector<Row> rows = {
      {"credential_guard:\n  mode: \"block\"  # keep it\n", "block"},
      {"credential_guard:\n  mode: 'warn'\n", "warn"},
      {"credential_guard:\r\n  mode: block\r\n", "block"},  // CR is white space here
      {"credential_guard:\n  mode:block#x\n", "block"},
      {"credential_guard:\n  mode: \"'Block'\"\n", "Block"},
      {"credential_guard: {mode: block}\n", "credential_guard: {mode: block}"},
      {" credential_guard:\n  mode: block\n", std::nullopt},  // key not in the first column
      {"credential_guard:\n a:\n b:\n c:\n d:\n  mode: block\n", "block"},  // fifth line after
      {"credential_guard:\n a:\n b:\n c:\n d:\n e:\n  mode: block\n", std::nullopt},  // sixth
      {"credential_guard:\n  enabled: true\n", std::nullopt},
      {"rules:\n  mode: block\n", std::nullopt},
      {"credential_guard:\n  # mode: block\n  mode: warn\n", ""},  // the comment line wins
      {"", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.yaml);
    EXPECT_EQ(extractCredentialGuardMode(r.yaml), r.want);
  }
}

}  // namespace
}  // namespace vorlane::validator
