/*
 * Checks the home lookup with HOME set, set empty and unset, and restores the caller's HOME
 * afterwards.
 */
#include "pathguard/home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace vorlane::pathguard {
namespace {

TEST(PathguardDir, HomeOrAccountLookup) {
  const char* old = std::getenv("HOME");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("HOME", "/some/home", 1);
  // Empty and unset HOME both fall back to the account lookup, so their results must match each
  // other and differ from the value set first.
  Result<std::string> set = Dir();
  ::setenv("HOME", "", 1);
  Result<std::string> empty = Dir();
  ::unsetenv("HOME");
  Result<std::string> unset = Dir();
  if (saved) ::setenv("HOME", saved->c_str(), 1);

  EXPECT_EQ(set.value_or("?"), "/some/home");
  ASSERT_TRUE(empty.ok()) << empty.error().message;
  EXPECT_FALSE(empty->empty());
  EXPECT_NE(*empty, "/some/home");
  EXPECT_EQ(unset.value_or("?"), *empty);
}

}  // namespace
}  // namespace vorlane::pathguard
