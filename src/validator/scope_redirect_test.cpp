/*
 * Exercises the scope-redirect helpers directly, without git or an anchor. It covers the set
 * comparison of directory lists, the difference that yields lost names and how that list is shown,
 * and the walk over a temporary tree made with mkdtemp.
 */
#include "validator/scope_redirect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vorlane::validator {
namespace {

TEST(ValidatorScopeRedirect, DirectoryListsComparedAsSets) {
  using L = std::vector<std::string>;
  struct Case {
    L committed, working;
    bool same;
  } cases[] = {
      {{"docs/adr"}, {"docs/adr"}, true},
      {{"docs/adr", "docs/adr2"}, {"docs/adr2", "docs/adr"}, true},  // reordered
      {{"docs/adr"}, {"docs/adr/"}, true},                          // trailing separator
      {{"docs/adr"}, {"./docs//adr"}, true},
      {{"docs/adr"}, {"docs/adr", "docs/adr"}, true},  // a repeat adds nothing
      {{"docs/adr", "docs/old"}, {"docs/adr"}, false},
      {{"docs/adr"}, {"docs/adr", "docs/new"}, false},
      // A repeated entry must not stand in for a dropped directory.
      {{"docs/adr", "docs/old"}, {"docs/adr", "docs/adr"}, false},
      {{"docs/adr", "docs/old"}, {"docs/adr", "docs/adr/"}, false},
      {{}, {}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stringSlicesSameSet(c.committed, c.working), c.same)
        << testing::PrintToString(c.committed) << " vs " << testing::PrintToString(c.working);
    // Each case also runs with the arguments swapped, so the comparison must give the same answer
    // both ways.
    EXPECT_EQ(stringSlicesSameSet(c.working, c.committed), c.same);
  }
}

TEST(ValidatorScopeRedirect, LostNamesAndListing) {
  std::set<std::string> committed = {"REQ-b.md", "REQ-a.md", "Z.md", "c.md"};
  std::set<std::string> onDisk = {"REQ-b.md", "other.md"};
  // Byte order puts upper-case letters before lower-case ones, so "Z.md" precedes "c.md".
  EXPECT_EQ(scopeLostArtifacts(committed, onDisk),
            (std::vector<std::string>{"REQ-a.md", "Z.md", "c.md"}));

  std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
  // Seven names over a limit of five: five are listed and the other two counted.
  EXPECT_EQ(formatLostArtifacts(seven, 5), std::make_pair(std::string("a, b, c, d, e"),
                                                          std::string(" (and 2 more)")));
  std::vector<std::string> five(seven.begin(), seven.begin() + 5);
  // At exactly the limit nothing is counted and the suffix is empty.
  EXPECT_EQ(formatLostArtifacts(five, 5),
            std::make_pair(std::string("a, b, c, d, e"), std::string()));
}

TEST(ValidatorScopeRedirect, NamesOnDisk) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vl-scope-XXXXXX").string();
  // mkdtemp replaces the Xs in place, so `tmpl` then holds the created directory's path.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::string root = tmpl;
  auto write = [&](const std::string& rel) {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel) << "x";
  };
  // "UPPER.MD" appears in no result below, so only a lower-case ".md" name counts.
  write("docs/req/REQ-old.md");
  write("docs/requirements/sub/REQ-new.md");
  write("docs/requirements/notes.txt");
  write("docs/requirements/UPPER.MD");
  write("docs/roadmaps/wip/R.md");
  write("docs/..x/hidden.md");
  auto p = [&](const std::string& rel) { return root + "/" + rel; };

  // Walked recursively; only ".md" names count, wherever they lie.
  EXPECT_EQ(mdBasenamesOnDisk({p("docs/requirements"), p("docs/roadmaps"), p("missing")},
                              {p("docs/req")}),
            (std::set<std::string>{"REQ-new.md", "R.md"}));
  // A working directory that contains a committed one is not walked, so the
  // documents left at the old place do not count as visible.
  EXPECT_EQ(mdBasenamesOnDisk({p("docs"), p("docs/roadmaps")}, {p("docs/req")}),
            (std::set<std::string>{"R.md"}));
  // "docs/..x" lies inside "docs" although its name starts with "..", so "docs" is not walked and
  // nothing is found.
  EXPECT_EQ(mdBasenamesOnDisk({p("docs")}, {p("docs/..x")}), (std::set<std::string>{}));
  // Equal or unrelated committed directories do not stop the walk.
  EXPECT_EQ(mdBasenamesOnDisk({p("docs/req")}, {p("docs/req/"), p("docs/roadmaps")}),
            (std::set<std::string>{"REQ-old.md"}));
  // EXPECT failures do not stop the test, so the tree is removed even after a failed check.
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vorlane::validator
