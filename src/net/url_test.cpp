/*
 * Checks the parts ParseURL gives for well-formed inputs, its exact error texts for malformed
 * ones, and JoinPath and StripPassword through their written-out strings.
 */
#include "net/url.h"

#include <gtest/gtest.h>

namespace vorlane::net {
namespace {

TEST(URL, PartsOfWellFormedURLs) {
  struct Case {
    const char* raw;
    const char* scheme;
    const char* host;
    const char* hostname;
    const char* port;
    const char* path;
    const char* query;
  };
  // The scheme is lowered while the host keeps its case and the path is decoded. A bracketed IPv6
  // host yields a Hostname without brackets, and text with neither scheme nor "//" is all path.
  const Case cases[] = {
      {"HTTPS://Example.com/a%20b/c.md?x=1#frag", "https", "Example.com", "Example.com", "",
       "/a b/c.md", "x=1"},
      {"https://u:p@h:8443", "https", "h:8443", "h", "8443", "", ""},
      {"https://[::1]:443/x", "https", "[::1]:443", "::1", "443", "/x", ""},
      {"example.com/path", "", "", "", "", "example.com/path", ""},
      {"https://h/", "https", "h", "h", "", "/", ""},
  };
  for (const Case& c : cases) {
    Result<URL> u = ParseURL(c.raw);
    ASSERT_TRUE(u.ok()) << c.raw << ": " << u.error().message;
    EXPECT_EQ(u->Scheme, c.scheme) << c.raw;
    EXPECT_EQ(u->Host, c.host) << c.raw;
    EXPECT_EQ(u->Hostname(), c.hostname) << c.raw;
    EXPECT_EQ(u->Port(), c.port) << c.raw;
    EXPECT_EQ(u->Path, c.path) << c.raw;
    EXPECT_EQ(u->RawQuery, c.query) << c.raw;
  }
}

TEST(URL, MalformedURLsAreRefusedAsGoWordsIt) {
  // A null expectation means the input must parse. "1a:b" has no scheme because it starts with a
  // digit, so its colon lands in the first path segment. The control byte appears escaped inside
  // the quoted input.
  const std::pair<const char*, const char*> cases[] = {
      {"://x", "parse \"://x\": missing protocol scheme"},
      {"https://h:80x/", "parse \"https://h:80x/\": invalid port \":80x\" after host"},
      {"https://h/%zz", "parse \"https://h/%zz\": invalid URL escape \"%zz\""},
      {"https://a b/", "parse \"https://a b/\": invalid character \" \" in host name"},
      {"https://h/\x01", "parse \"https://h/\\x01\": net/url: invalid control character in URL"},
      {"a:b/c", nullptr},  // an opaque URL is fine
      {"1a:b", "parse \"1a:b\": first path segment in URL cannot contain colon"},
  };
  for (const auto& [raw, want] : cases) {
    Result<URL> u = ParseURL(raw);
    if (want == nullptr) {
      EXPECT_TRUE(u.ok()) << raw;
      continue;
    }
    ASSERT_FALSE(u.ok()) << raw;
    EXPECT_EQ(u.error().message, want);
  }
}

TEST(URL, JoinPathAndPasswordStripping) {
  // Bases with and without a trailing '/' give the same result, and a query on the base survives
  // the join.
  const std::pair<const char*, const char*> joins[] = {
      {"https://x.atlassian.net", "https://x.atlassian.net/rest/api/3/issue"},
      {"https://x.atlassian.net/", "https://x.atlassian.net/rest/api/3/issue"},
      {"https://h/jira", "https://h/jira/rest/api/3/issue"},
      {"https://h/jira/?a=1", "https://h/jira/rest/api/3/issue?a=1"},
  };
  for (const auto& [base, want] : joins)
    EXPECT_EQ(JoinPath(*ParseURL(base), "rest/api/3/issue").String(), want) << base;
  EXPECT_EQ(StripPassword(*ParseURL("https://me:pw@h/x")), "https://me:***@h/x");
  EXPECT_EQ(StripPassword(*ParseURL("https://me@h/x")), "https://me@h/x");
}

}  // namespace
}  // namespace vorlane::net
