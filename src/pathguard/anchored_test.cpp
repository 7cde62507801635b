/*
 * A table of anchored and unanchored paths in POSIX, UNC and drive-letter forms.
 */
#include "pathguard/anchored.h"

#include <gtest/gtest.h>

namespace vorlane::pathguard {
namespace {

TEST(PathguardIsAnchored, Table) {
  // UNC forms fail for "." or ".." as the server, for a missing or empty share, and for a doubled
  // separator before the share. Drive forms need a letter, a ':' and a separator.
  const std::pair<const char*, bool> cases[] = {
      {"", false},          {"/etc/x", true},        {"/", true},
      {"\\\\server\\share\\x", true}, {"\\\\server\\share", true},
      {"\\\\.\\pipe", false}, {"\\\\..\\share", false}, {"\\\\server", false},
      {"\\\\server\\", false}, {"\\\\server\\\\share", false}, {"\\\\\\share", false},
      {"C:\\x", true},      {"c:/x", true},          {"z:\\", true},
      {"C:", false},        {"C:x", false},          {"1:\\x", false},
      {"./x", false},       {"~/x", false},          {"$HOME/x", false},
      {"x/y", false},       {"\\x", false},          {"..\\x", false},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(IsAnchored(p), want) << p;
}

}  // namespace
}  // namespace vorlane::pathguard
