/*
 * Table tests for parseFrontmatter and inferStateFromPath, covering unclosed blocks, quoting, CRLF
 * endings and state lookup by folder.
 */
#include "serve/chain.h"

#include <gtest/gtest.h>

namespace vorlane::serve {
namespace {

// The first case shows text before the opening "---", empty keys and lines without a colon all
// being ignored.
TEST(Frontmatter, DashboardReading) {
  using FM = std::map<std::string, std::string>;
  struct Case {
    std::string content;
    FM want;
  } cases[] = {
      {"intro: skipped\n---\nStatus: \"Accepted\"\n Title : 'a: b' \n: empty key\nno colon\n---\n"
       "after: ignored\n",
       {{"status", "Accepted"}, {"title", "a: b"}}},
      {"---\nstatus: one\nstatus: two\n", {{"status", "two"}}},  // never closed: to the end
      {"---\r\nkey: \"'v'\"\r\n---\r\n", {{"key", "v"}}},
      {"no block: here\n", {}},
      {"---\n---\nkey: v\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFrontmatter(c.content), c.want) << c.content;
}

// "analyzing" is not in dashboardFolderStates, so a path holding only it gives "unknown".
TEST(Frontmatter, StateFromPath) {
  struct Case {
    std::string path, want;
  } cases[] = {
      {"docs/req/wip/REQ-1.md", "wip"},
      {"docs/roadmaps/alpha/blocked/R.md", "blocked"},
      {"done/x/analyzing/R.md", "done"},
      {"docs/roadmaps/analyzing/R.md", "unknown"},
      {"docs/wip", "unknown"},  // the last element is the file
      {"R.md", "unknown"},
      {"", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(inferStateFromPath(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace vorlane::serve
