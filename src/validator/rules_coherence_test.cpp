/*
 * Table test of statusFitsFolder: each row pairs a lifecycle folder with a frontmatter status and
 * says whether that status is accepted in that folder.
 */
#include "validator/rules_coherence.h"

#include <gtest/gtest.h>

namespace vorlane::validator {
namespace {

// Letter case is ignored but spacing is not, so "InProgress" fails. Another state's word does not
// fit, and an unknown folder such as "archive" or an empty status fits nothing.
TEST(FolderStatusWords, AnyLetterCaseOfTheStatesWords) {
  struct Case {
    const char* state;
    const char* status;
    bool fits;
  };
  const Case cases[] = {
      {"wip", "WIP", true},
      {"wip", "In Progress", true},
      {"wip", "in PROGRESS", true},
      {"wip", "InProgress", false},
      {"wip", "Active", false},
      {"backlog", "BACKLOG", true},
      {"analyzing", "analyzing", true},
      {"blocked", "Blocked", true},
      {"done", "dOnE", true},
      {"done", "Closed", false},
      {"abandoned", "Abandoned", true},
      {"backlog", "done", false},
      {"archive", "archive", false},
      {"wip", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statusFitsFolder(c.state, c.status), c.fits) << c.state << " " << c.status;
}

}  // namespace
}  // namespace vorlane::validator
