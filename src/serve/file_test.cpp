/*
 * Table tests for query decoding, escape decoding and the allowed-directory rules of the file
 * route.
 */
#include "serve/file.h"

#include <gtest/gtest.h>

namespace vorlane::serve {
namespace {

// Covers first match winning, skipped malformed or ';' pairs, decoded keys and a key with no '='.
TEST(FileRoute, QueryValue) {
  struct Case {
    std::string query;
    std::optional<std::string> want;
  } cases[] = {
      {"path=docs/a.md", "docs/a.md"},
      {"x=1&path=a%2Fb+c.md&path=second", "a/b c.md"},
      {"path", ""},
      {"path=", ""},
      {"path=%zz&path=ok", "ok"},        // a malformed pair is skipped
      {"path=a;b&path=ok", "ok"},       // so is one holding ";"
      {"p%61th=decoded-key", "decoded-key"},
      {"paths=x", std::nullopt},
      {"", std::nullopt},
      {"path=%4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(queryValue(c.query, "path"), c.want) << c.query;
}

// Each input is decoded twice, as a request path and as a query component, showing that only '+'
// differs.
TEST(FileRoute, Unescape) {
  struct Case {
    std::string in;
    std::optional<std::string> path, query;  // plus_is_blank false, true
  } cases[] = {
      {"a+b%20c", "a+b c", "a b c"},
      {"%2f%2F%41%7e", "//A~", "//A~"},
      {"%2B+", "++", "+ "},
      {"", "", ""},
      {"%", std::nullopt, std::nullopt},
      {"x%4", std::nullopt, std::nullopt},
      {"%g1", std::nullopt, std::nullopt},
      {"%00", std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unescape(c.in, false), c.path) << c.in;
    EXPECT_EQ(unescape(c.in, true), c.query) << c.in;
  }
}

// The ADR list mixes a climbing entry, an uncleaned one, an absolute one, "." and "" to show which
// survive; the climbing, "." and "" entries are dropped.
TEST(FileRoute, AllowedDirectoriesLieBeneathTheWorkingDirectory) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.ADRDirs = {"docs/adr", "../..", "./docs//adr/../notes", "/abs/adr", ".", ""};
  cfg.REQDir = "docs/req/";
  EXPECT_EQ(buildAllowedDirs("/w/p", cfg),
            (std::vector<std::string>{"/w/p/docs/adr", "/w/p/docs/notes", "/w/p/abs/adr",
                                      "/w/p/docs/req", "/w/p/docs/roadmaps"}));
  const std::vector<std::string> dirs = {"/w/p/docs/req"};
  EXPECT_TRUE(withinDirs("/w/p/docs/req", dirs));
  EXPECT_TRUE(withinDirs("/w/p/docs/req/a.md", dirs));
  // A shared name prefix without a "/" boundary is not inside.
  EXPECT_FALSE(withinDirs("/w/p/docs/requests/a.md", dirs));
  // The parent of an allowed directory is not inside it.
  EXPECT_FALSE(withinDirs("/w/p/docs", dirs));
}

}  // namespace
}  // namespace vorlane::serve
