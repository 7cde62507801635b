/*
 * Checks each scanner from credential_patterns.h against RE2 running the expression it stands for,
 * on thousands of pseudo-random texts built from small pieces chosen to produce near-misses. Texts
 * makes the inputs, FindAll gathers RE2's matches or captures in order, and Strings turns the
 * scanners' views into strings so the two lists compare directly. A difference prints the input
 * text that caused it.
 */
#include "guard/credential_patterns.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>

namespace vorlane::guard {
namespace {

// Random texts made of `pieces`, the same every run: the scanners must find
// exactly what the expressions they stand for find.
std::vector<std::string> Texts(std::vector<std::string> pieces, int count, int max_pieces) {
  // A fixed seed makes every run see the same texts, so any failure can be reproduced.
  std::mt19937 rng(20260);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string s;
    // Each text has between 0 and max_pieces pieces, so the empty text is among the inputs.
    int n = static_cast<int>(rng() % static_cast<unsigned>(max_pieces + 1));
    for (int k = 0; k < n; ++k) s += pieces[rng() % pieces.size()];
    out.push_back(s);
  }
  return out;
}

// Every match of `re` (its first group when it has one), left to right.
std::vector<std::string> FindAll(const RE2& re, const std::string& s) {
  std::vector<std::string> out;
  re2::StringPiece input(s);
  std::string got;
  // FindAndConsume moves `input` past each match, which gives leftmost, non-overlapping matches in
  // order, the order the scanners report; with a group, `got` receives the group's text.
  while (re.NumberOfCapturingGroups() > 0 ? RE2::FindAndConsume(&input, re, &got)
                                          : RE2::FindAndConsume(&input, re)) {
    out.push_back(got);
  }
  return out;
}

std::vector<std::string> Strings(const std::vector<std::string_view>& v) {
  return {v.begin(), v.end()};
}

TEST(CredentialPatterns, TokensMatchTheirExpressions) {
  const RE2 jwt(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)");
  // "é" brings multi-byte UTF-8 bytes, which are outside the base64url alphabet and must end a run
  // just as they do for RE2.
  for (const std::string& s : Texts({"eyJ", "e", "y", "J", ".", "a", "_", "-", " ", "\n", "é"},
                                    20000, 14))
    EXPECT_EQ(hasJWT(s), RE2::PartialMatch(s, jwt)) << s;

  const RE2 aws("AKIA[0-9A-Z]{16}");
  // "AKIA" is listed twice so that overlapping and cut-off key prefixes come up often.
  for (const std::string& s :
       Texts({"AKIA", "AKIA", "A", "K", "0", "9", "ZZZZ", "a", " "}, 20000, 12))
    EXPECT_EQ(hasAWSAccessKey(s), RE2::PartialMatch(s, aws)) << s;
}

TEST(CredentialPatterns, RedirectionsMatchTheirExpressions) {
  const RE2 target("([0-9]?>>?[ \t]*[^ \t\r\n|&;,]+)");
  const RE2 prefix("^[0-9]?>>?[ \t]*");
  for (const std::string& s :
       Texts({">", ">", "2", "1", " ", "\t", "|", "&", ";", ",", "x", "\n", "/dev/null", "}"},
             20000, 10)) {
    std::vector<std::string> want = FindAll(target, s);
    // ASSERT stops the test on a mismatch, because the stripping check below runs over RE2's
    // matches and is only meaningful once both lists agree.
    ASSERT_EQ(Strings(redirectMatches(s)), want) << s;
    for (std::string m : want) {
      std::string stripped(stripRedirectPrefix(m));
      // Replace removes only the first, anchored prefix, which is what stripRedirectPrefix drops.
      RE2::Replace(&m, prefix, "");
      EXPECT_EQ(stripped, m);
    }
  }
}

TEST(CredentialPatterns, VariablesCommandsAndDrivesMatchTheirExpressions) {
  const RE2 var(R"(^\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?$)");
  for (const std::string& s : Texts({"$", "{", "}", "A", "_", "1", "x", "-"}, 20000, 6)) {
    std::string want;
    std::string_view got;
    // The expression is anchored at both ends, so PartialMatch here is a whole-string match.
    bool matched = RE2::PartialMatch(s, var, &want);
    EXPECT_EQ(shellVariableName(s, &got), matched) << s;
    if (matched) {
      EXPECT_EQ(got, want) << s;
    }
  }

  const RE2 nested(R"re("command"[ \t]*:[ \t]*"([^"]*)")re");
  for (const std::string& s :
       Texts({"\"command\"", "\"command\"", "\"", ":", " ", "\t", "x", "\n", "cat f"}, 20000, 9))
    EXPECT_EQ(Strings(nestedCommandValues(s)), FindAll(nested, s)) << s;

  // RE2's `.` does not match a newline by default, so a rest holding '\n' must not match; the "\n"
  // piece exercises that.
  const RE2 cyg("^/cygdrive/([a-zA-Z])(/.*)?$");
  const RE2 drive("^/([a-zA-Z])(/.*)?$");
  for (const std::string& s :
       Texts({"/", "/cygdrive/", "c", "Z", "1", "\n", "x", ":"}, 20000, 5)) {
    std::string letter, rest;
    // The cygdrive form is tried first, in the same order posixDrivePath uses.
    bool matched = RE2::PartialMatch(s, cyg, &letter, &rest) ||
                   RE2::PartialMatch(s, drive, &letter, &rest);
    char got_letter = 0;
    std::string_view got_rest;
    ASSERT_EQ(posixDrivePath(s, &got_letter, &got_rest), matched) << s;
    if (matched) {
      EXPECT_EQ(std::string(1, got_letter), letter) << s;
      EXPECT_EQ(got_rest, rest) << s;
    }
  }
}

}  // namespace
}  // namespace vorlane::guard
