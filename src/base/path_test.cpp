/*
 * Table-driven checks of the lexical path functions against expected strings, plus checks of Abs,
 * EvalSymlinks and Glob against real trees built under a TempDir. The lexical tests need no files.
 * The filesystem tests create files with TempDir::Write and links with ::symlink. Tests that
 * depend on the working directory change into the temporary directory and change back before
 * asserting.
 */
#include "base/path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::path {
namespace {

using testutil::TempDir;

TEST(PathClean, Table) {
  // Each pair is an input and its expected cleaned form. ".." elements that climb above a relative
  // start survive ("abc/def/../../.." gives ".."), while above the root they vanish
  // ("/abc/def/../../.." gives "/"). Names that only contain dots, such as "..." or "..a", are
  // ordinary elements.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "abc"}, {"abc/def", "abc/def"}, {".", "."}, {"..", ".."}, {"../..", "../.."},
      {"../../abc", "../../abc"}, {"/abc", "/abc"}, {"/", "/"}, {"", "."},
      {"abc/", "abc"}, {"./", "."}, {"../", ".."}, {"/abc/", "/abc"},
      {"abc//def//ghi", "abc/def/ghi"}, {"//abc", "/abc"}, {"///", "/"}, {"abc//", "abc"},
      {"abc/./def", "abc/def"}, {"/./abc/def", "/abc/def"}, {"abc/.", "abc"},
      {"abc/def/ghi/../jkl", "abc/def/jkl"}, {"abc/def/../ghi/../jkl", "abc/jkl"},
      {"abc/def/..", "abc"}, {"abc/def/../..", "."}, {"/abc/def/../..", "/"},
      {"abc/def/../../..", ".."}, {"/abc/def/../../..", "/"},
      {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"}, {"/../abc", "/abc"},
      {"/..", "/"}, {"a/../b:/../../c", "../c"}, {"abc/./../def", "def"},
      {"abc//./../def", "def"}, {"abc/../../././../def", "../../def"}, {".../a", ".../a"},
      {"..a/b", "..a/b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Clean(in), want) << "Clean(" << in << ")";
}

// Empty parts are dropped before the join, so only the all-empty cases give "" rather than Clean's
// ".". The result is cleaned after joining, which is why "/r" plus "../x" climbs to "/x" and
// "c/.." cancels out.
TEST(PathJoin, IgnoresEmptyPartsAndCleans) {
  EXPECT_EQ(Join("", ""), "");
  EXPECT_EQ(Join("a", ""), "a");
  EXPECT_EQ(Join("", "b"), "b");
  EXPECT_EQ(Join("/", "a"), "/a");
  EXPECT_EQ(Join("a/", "/b/"), "a/b");
  EXPECT_EQ(Join("/r", "../x"), "/x");
  EXPECT_EQ(Join({"", "", ""}), "");
  EXPECT_EQ(Join({"a", "", "b", "c/.."}), "a/b");
  EXPECT_EQ(Join({"", "/x"}), "/x");
}

TEST(PathSplit, DirBaseExt) {
  // Dir and Base agree on separator-only input ("////" gives "/" for both). Ext looks only at the
  // last dot of the last element, so "b.tar.gz" yields ".gz" and the dot in a directory name like
  // "a.dir/b" yields nothing. A leading dot counts, so ".hidden" is its own extension.
  const struct { const char* in; const char* dir; const char* base; const char* ext; } cases[] = {
      {"", ".", ".", ""},
      {".", ".", ".", "."},
      {".", ".", ".", "."},
      {"////", "/", "/", ""},
      {".", ".", ".", "."},
      {"/a", "/", "a", ""},
      {"a/b/", "a/b", "b", ""},
      {"/a/b.tar.gz", "/a", "b.tar.gz", ".gz"},
      {"a.dir/b", "a.dir", "b", ""},
      {"x/.hidden", "x", ".hidden", ".hidden"},
      {"a//b//c.md", "a/b", "c.md", ".md"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dir(c.in), c.dir) << c.in;
    EXPECT_EQ(Base(c.in), c.base) << c.in;
    EXPECT_EQ(Ext(c.in), c.ext) << c.in;
  }
  EXPECT_TRUE(IsAbs("/x"));
  EXPECT_FALSE(IsAbs("x/"));
  EXPECT_FALSE(IsAbs(""));
}

TEST(PathRel, Table) {
  // Both sides are cleaned before comparing, so "a/b/." and "./a/b" equal "a/b". Elements are
  // compared whole, which is why "ab/cd" to "ab/cde" climbs out with "../cde" instead of sharing
  // the "cd" prefix. Leading ".." elements are accepted when both sides share them.
  const struct { const char* base; const char* targ; const char* want; } cases[] = {
      {"a/b", "a/b", "."}, {"a/b/.", "a/b", "."}, {"./a/b", "a/b", "."},
      {"ab/cd", "ab/cde", "../cde"}, {"ab/cd", "ab/c", "../c"}, {"a/b", "a/b/c/d", "c/d"},
      {"a/b", "a/b/../c", "../c"}, {"a/b/../c", "a/b", "../b"}, {"a/b/c", "a/c/d", "../../c/d"},
      {"a/b", "c/d", "../../c/d"}, {"a/b/c/d", "a/b/", "../.."},
      {"../../a/b", "../../a/b/c/d", "c/d"}, {"/a/b", "/a/b", "."},
      {"/ab/cd", "/ab/cde", "../cde"}, {"/a/b", "/c/d", "../../c/d"}, {"/", "/a", "a"},
      {"/a", "/", ".."}, {"/../../a/b", "/../../a/b/c/d", "c/d"}, {".", "a/b", "a/b"},
      {".", "..", ".."},
  };
  for (const auto& c : cases) {
    Result<std::string> r = Rel(c.base, c.targ);
    ASSERT_TRUE(r.ok()) << c.base << " " << c.targ << ": " << r.error().message;
    EXPECT_EQ(*r, c.want) << "Rel(" << c.base << ", " << c.targ << ")";
  }
  // Each pair must fail with this exact message. A base with more ".." than the target would need
  // the name of the directory above, which a lexical function cannot know. Mixing absolute and
  // relative paths has no answer.
  const std::pair<const char*, const char*> errors[] = {
      {"..", "."}, {"..", "a"}, {"../..", ".."}, {"a", "/a"}, {"/a", "a"}};
  for (const auto& [base, targ] : errors) {
    Result<std::string> r = Rel(base, targ);
    ASSERT_FALSE(r.ok()) << base << " " << targ;
    EXPECT_EQ(r.error().message,
              std::string("Rel: can't make ") + targ + " relative to " + base);
  }
}

TEST(PathAbs, JoinsTheWorkingDirectory) {
  TempDir t;
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The chdir back happens before any assertion on the results, so a failing ASSERT, which returns
  // from the test, cannot leave the process in the temporary directory. "x/../y/" cleans to "y",
  // hence the expected t.dir + "/y".
  ASSERT_EQ(::chdir(t.dir.c_str()), 0);
  ::unsetenv("PWD");
  Result<std::string> a = Abs("x/../y/");
  Result<std::string> b = Abs("/q/./r");
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, t.dir + "/y");
  EXPECT_EQ(*b, "/q/r");
}

TEST(PathEvalSymlinks, ResolvesEveryLink) {
  TempDir t;
  t.Write("real/sub/file", "x");
  // The links cover a relative target read against the link's own directory, an absolute target, a
  // target that climbs through ".." into another link, and a two-link cycle.
  ASSERT_EQ(::symlink("real", (t / "rel").c_str()), 0);             // relative
  ASSERT_EQ(::symlink((t / "real/sub").c_str(), (t / "abs").c_str()), 0);  // absolute
  ASSERT_EQ(::symlink("../rel/sub", (t / "real/up").c_str()), 0);   // chain through ..
  ASSERT_EQ(::symlink("loop2", (t / "loop1").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", (t / "loop2").c_str()), 0);

  EXPECT_EQ(EvalSymlinks(t / "rel/sub/file").value_or("?"), t / "real/sub/file");
  EXPECT_EQ(EvalSymlinks(t / "abs/file").value_or("?"), t / "real/sub/file");
  // real/up points to ../rel/sub. That is read relative to real, so it lands on rel/sub, which
  // leads through the rel link to real/sub.
  EXPECT_EQ(EvalSymlinks(t / "real/up/file").value_or("?"), t / "real/sub/file");
  // The trailing separator and the "." disappear, and every link is resolved, so the result names
  // real/sub and no link.
  EXPECT_EQ(EvalSymlinks(t / "rel/../rel/./sub/").value_or("?"), t / "real/sub");

  Result<std::string> missing = EvalSymlinks(t / "rel/nope");
  ASSERT_FALSE(missing.ok());
  // The error names the path with links already resolved (real/nope, not rel/nope) and is tagged
  // kNotExist.
  EXPECT_EQ(missing.error().message, "lstat " + t / "real/nope" + ": no such file or directory");
  EXPECT_TRUE(missing.error().Is(ErrorKind::kNotExist));
  // A cycle and a regular file used as a directory must both fail rather than loop or succeed.
  EXPECT_FALSE(EvalSymlinks(t / "loop1").ok());
  EXPECT_FALSE(EvalSymlinks(t / "real/sub/file/x").ok());
}

TEST(PathMatch, Table) {
  // Rows with bad set must return false and report a malformed pattern even where the literal
  // prefix already rules out the name ("a[" against "x"), so the whole pattern is checked. A
  // multi-byte UTF-8 sequence counts as one character for '?' and '[^a]', so three '?' do not
  // match it. '*' also matches a leading dot.
  const struct { const char* pattern; const char* name; bool match; bool bad; } cases[] = {
      {"abc", "abc", true, false}, {"*", "abc", true, false}, {"*c", "abc", true, false},
      {"a*", "a", true, false}, {"a*", "ab/c", false, false}, {"a*/b", "abc/b", true, false},
      {"a*/b", "a/c/b", false, false}, {"a*b*c*d*e*/f", "axbxcxdxexxx/f", true, false},
      {"a*b*c*d*e*/f", "axbxcxdxe/xxx/f", false, false},
      {"a*b?c*x", "abxbbxdbxebxczzx", true, false}, {"a*b?c*x", "abxbbxdbxebxczzy", false, false},
      {"ab[c]", "abc", true, false}, {"ab[b-d]", "abc", true, false},
      {"ab[e-g]", "abc", false, false}, {"ab[^c]", "abc", false, false},
      {"ab[^e-g]", "abc", true, false}, {"a\\*b", "a*b", true, false},
      {"a\\*b", "ab", false, false}, {"a?b", "a\xe2\x98\xba" "b", true, false},
      {"a[^a]b", "a\xe2\x98\xba" "b", true, false}, {"a???b", "a\xe2\x98\xba" "b", false, false},
      {"[a-\xce\xb6]*", "\xce\xb1", true, false}, {"a?b", "a/b", false, false},
      {"a*b", "a/b", false, false}, {"[\\]a]", "]", true, false}, {"[\\-]", "-", true, false},
      {"[x\\-]", "-", true, false}, {"[x\\-]", "z", false, false}, {"*x", "xxx", true, false},
      {".*", ".git", true, false}, {"*", ".hidden", true, false},
      {"[]a]", "]", false, true}, {"[-]", "-", false, true}, {"[x-]", "x", false, true},
      {"[-x]", "x", false, true}, {"\\", "a", false, true}, {"[a-b-c]", "a", false, true},
      {"[", "a", false, true}, {"[^", "a", false, true}, {"[^bc", "a", false, true},
      {"a[", "a", false, true}, {"a[", "ab", false, true}, {"a[", "x", false, true},
      {"a/b[", "x", false, true}, {"*x[", "yyy", false, true},
  };
  for (const auto& c : cases) {
    // Starting bad at the opposite of the expected value proves that Match writes the
    // out-parameter in both directions instead of leaving it untouched.
    bool bad = !c.bad;
    EXPECT_EQ(Match(c.pattern, c.name, &bad), c.match) << c.pattern << " ~ " << c.name;
    EXPECT_EQ(bad, c.bad) << c.pattern << " ~ " << c.name;
  }
  EXPECT_FALSE(Match("[", "a"));  // no out-parameter needed
}

TEST(PathGlob, SortedPerDirectoryAndLiteralBrackets) {
  // Byte order puts '[' before the lower-case letters, so "[x]/q.md" comes first. ".h.md" shows
  // that '*' matches a leading dot, and x.txt is excluded by the suffix.
  TempDir t;
  for (const char* f : {"b/y.md", "a/z.md", "a/x.md", "a/.h.md", "a/x.txt", "[x]/q.md", "x/q.md"})
    t.Write(f, "x");
  Result<std::vector<std::string>> g = Glob(t / "*/*.md");
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(*g, (std::vector<std::string>{t / "[x]/q.md", t / "a/.h.md", t / "a/x.md",
                                          t / "a/z.md", t / "b/y.md", t / "x/q.md"}));

  // Unquoted, "[x]" is a class matching the directory "x"; quoted it is literal.
  EXPECT_EQ(Glob(t / "[x]/*.md").value_or({}), std::vector<std::string>{t / "x/q.md"});
  // QuoteMeta also escapes any metacharacters in the temporary path, so the quoted prefix matches
  // only the literal directory.
  EXPECT_EQ(Glob(QuoteMeta(t / "[x]") + "/*.md").value_or({}),
            std::vector<std::string>{t / "[x]/q.md"});

  // A pattern without metacharacters names an existing path or nothing.
  EXPECT_EQ(Glob(t / "a/x.md").value_or({}), std::vector<std::string>{t / "a/x.md"});
  // value_or with a non-empty fallback makes the check fail if Glob errors. These lines therefore
  // prove a successful empty result for a missing file and for a missing directory.
  EXPECT_TRUE(Glob(t / "a/none.md").value_or({"?"}).empty());
  EXPECT_TRUE(Glob(t / "nodir/*").value_or({"?"}).empty());

  Result<std::vector<std::string>> bad = Glob(t / "a/[");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "syntax error in pattern");
}

TEST(PathGlob, RelativePatternGivesRelativeNames) {
  TempDir t;
  t.Write("d/one", "x");
  t.Write("d/two", "x");
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The relative patterns are globbed from inside the temporary directory, and the results keep
  // the pattern's relative form instead of gaining the current directory.
  ASSERT_EQ(::chdir(t.dir.c_str()), 0);
  Result<std::vector<std::string>> g = Glob("d/*");
  Result<std::vector<std::string>> top = Glob("*");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(g.value_or({}), (std::vector<std::string>{"d/one", "d/two"}));
  EXPECT_EQ(top.value_or({}), std::vector<std::string>{"d"});
}

TEST(PathQuoteMeta, EscapesOnlyMetacharacters) {
  // Only * ? [ and backslash gain a backslash; ']' and '-' are left alone. Each quoted literal
  // then matches itself exactly.
  EXPECT_EQ(QuoteMeta("a*b?c[d]e\\f-g"), "a\\*b\\?c\\[d]e\\\\f-g");
  for (const char* literal : {"a*b", "x[1]", "q?", "back\\slash", "[^!]"})
    EXPECT_TRUE(Match(QuoteMeta(literal), literal)) << literal;
  EXPECT_FALSE(Match(QuoteMeta("a*"), "ab"));
}

}  // namespace
}  // namespace vorlane::path
