/*
 * Unit tests for the roadmap lookup helpers. Name selection and the frontmatter roadmap key run as
 * in-memory tables, and headingText is checked by index. The candidate-file walk runs against real
 * files made by the ProjectDirTest fixture. Each table row is wrapped in SCOPED_TRACE with its
 * name, so a failure shows which row broke.
 */
#include "generators/roadmap_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generators/roadmap_show_json.h"
#include "project/testdir.h"

namespace vorlane::generators {
namespace {

TEST(SelectArtifactByName, Table) {
  // Shared candidates: two roadmaps where one name contains the other, a non-ASCII name, and a
  // file with an upper-case extension.
  const std::vector<std::string> roadmaps = {
      "r/wip/ROADMAP-auth-v2.md",
      "r/backlog/ROADMAP-auth.md",
      "r/done/ROADMAP-Ação.md",
      "r/done/NOTES.MD",
  };
  // This is the message tail after the kind word; each case prefixes the kind, so the same text
  // also checks that the kind is substituted.
  const std::string required =
      " name is required — an empty name matches every roadmap and would act on an arbitrary "
      "one; pass the basename (or a unique fragment) explicitly";
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    std::string want;  // the selected path, or the error text
    bool ok;
  } cases[] = {
      // An exact name beats a longer name that merely contains it.
      {"roadmap-auth", roadmaps, "r/backlog/ROADMAP-auth.md", true},
      {"ROADMAP-auth.md", roadmaps, "r/backlog/ROADMAP-auth.md", true},
      {"Roadmap-AUTH.md", roadmaps, "r/backlog/ROADMAP-auth.md", true},
      {"roadmap-AÇÃO", roadmaps, "r/done/ROADMAP-Ação.md", true},
      // Only a lower-case ".md" is dropped from the name; the rest is a fragment.
      {"ROADMAP-auth.MD", roadmaps, "r/backlog/ROADMAP-auth.md", true},
      {"V2", roadmaps, "r/wip/ROADMAP-auth-v2.md", true},
      // An upper-case extension keeps its ".MD": a fragment, or exact when written out.
      {"notes", roadmaps, "r/done/NOTES.MD", true},
      {"notes.md", roadmaps, "r/done/NOTES.MD", true},
      {"auth", roadmaps,
       "multiple roadmaps match \"auth\" — be more specific:\n"
       "  r/wip/ROADMAP-auth-v2.md\n  r/backlog/ROADMAP-auth.md",
       false},
      // The same file name in two states is ambiguous, not the first one.
      {"ROADMAP-x",
       {"r/wip/ROADMAP-x.md", "r/done/ROADMAP-x-old.md", "r/done/ROADMAP-x.md"},
       "multiple roadmaps match \"ROADMAP-x\" — be more specific:\n"
       "  r/wip/ROADMAP-x.md\n  r/done/ROADMAP-x.md",
       false},
      {"zzz", roadmaps, "not found", false},
      {"anything", {}, "not found", false},
      {" \t ", roadmaps, "roadmap" + required, false},
      {"", roadmaps, "roadmap" + required, false},
  };
  // A miss returns this error unchanged; the check after the loop confirms that its kind survives,
  // not just its message.
  Error notFound = MakeError("not found", ErrorKind::kNotFound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> got =
        selectArtifactByName("roadmap", "roadmaps", c.name, c.candidates, notFound);
    // ASSERT ends the test on an unexpected outcome, so the next line never reads a value from a
    // failed Result or an error from a successful one.
    ASSERT_EQ(got.ok(), c.ok);
    EXPECT_EQ(got.ok() ? *got : got.error().message, c.want);
  }
  // The caller's not-found error comes back as given.
  EXPECT_TRUE(selectArtifactByName("roadmap", "roadmaps", "zzz", roadmaps, notFound)
                  .error()
                  .Is(ErrorKind::kNotFound));
}

// The caller supplies the kind words: "REQ"/"REQs" replace "roadmap"/"roadmaps" in both the
// blank-name and the ambiguity messages.
TEST(SelectArtifactByName, KindNamesTheDocument) {
  std::vector<std::string> reqs = {"q/REQ-001-login.md", "q/done/REQ-002-login-sso.md"};
  Error notFound = MakeError("none");
  EXPECT_EQ(selectArtifactByName("REQ", "REQs", "", reqs, notFound).error().message,
            "REQ name is required — an empty name matches every REQ and would act on an "
            "arbitrary one; pass the basename (or a unique fragment) explicitly");
  // "login" has no exact match, so both files qualify as fragments and are listed in candidate
  // order.
  EXPECT_EQ(selectArtifactByName("REQ", "REQs", "login", reqs, notFound).error().message,
            "multiple REQs match \"login\" — be more specific:\n"
            "  q/REQ-001-login.md\n  q/done/REQ-002-login-sso.md");
}

// These rows pin down the frontmatter reader. The key matches in any case but not as a prefix of a
// longer key, and quotes are stripped. The first occurrence is kept even when it is empty, and
// only a block that starts on the first line is read.
TEST(ExtractFrontmatterRoadmap, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"plain", "---\nstatus: Open\nroadmap: docs/r/wip/R.md\n---\n", "docs/r/wip/R.md"},
      {"key in any case, double quotes", "---\nRoadmap: \"docs/r/R.md\"\n---\n", "docs/r/R.md"},
      {"single quotes, blanks around", "---\n  ROADMAP  :   'R.md'  \n---\n", "R.md"},
      {"every surrounding quote goes", "---\nroadmap: \"'R.md'\"\n---\n", "R.md"},
      {"value keeps its own colons", "---\nroadmap: a:b\n---\n", "a:b"},
      {"first key wins, empty too", "---\nroadmap:\nroadmap: R.md\n---\n", ""},
      {"CRLF", "---\r\nroadmap: R.md\r\n---\r\n", "R.md"},
      {"first line not a delimiter", "# REQ\n---\nroadmap: R.md\n---\n", ""},
      {"key after the block", "---\nstatus: x\n---\nroadmap: R.md\n", ""},
      {"similar keys", "---\nroadmaps: a\nroadmap_id: b\n---\n", ""},
      {"unterminated block still read", "---\nroadmap: R.md\n", "R.md"},
      {"empty text", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extractFrontmatterRoadmap(c.text), c.want);
  }
}

// Hashes and the blank after them are removed and trailing blanks trimmed. A bare "#" or an empty
// line gives "", and an indented "##" line comes back as written. Indexes below zero or past the
// end give "" instead of failing.
TEST(HeadingText, Table) {
  roadmapdoc::Lines lines = {"### ML-1A — Login  ", "#", "##\tWave 2 x", "  ## indented", ""};
  EXPECT_EQ(headingText(lines, 0), "ML-1A — Login");
  EXPECT_EQ(headingText(lines, 1), "");
  EXPECT_EQ(headingText(lines, 2), "Wave 2 x");
  EXPECT_EQ(headingText(lines, 3), "## indented");
  EXPECT_EQ(headingText(lines, 4), "");
  EXPECT_EQ(headingText(lines, -1), "");
  EXPECT_EQ(headingText(lines, 5), "");
}

using RoadmapCandidateFiles = project::ProjectDirTest;

// The root has a "./" prefix and a trailing slash, yet results come out cleaned. They are ordered
// by state, then by name within a folder, where "W1.MD" sorts before "w2.md" by byte value.
TEST_F(RoadmapCandidateFiles, FlatStateFoldersInLookupOrder) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.RoadmapDir = "./docs/roadmaps/";
  Write("docs/roadmaps/backlog/b.md");
  Write("docs/roadmaps/wip/w2.md");
  Write("docs/roadmaps/wip/W1.MD");  // any letter case of the extension
  Write("docs/roadmaps/wip/notes.txt");
  Write("docs/roadmaps/analyzing/a.md");
  Write("docs/roadmaps/abandoned/x.md");
  Mkdir("docs/roadmaps/done/folder.md");     // a folder is no candidate
  Write("docs/roadmaps/done/sub/deep.md");   // nor what lies below it
  Write("docs/roadmaps/extra/e.md");         // nor a folder that is no state
  Write("docs/roadmaps/alice/wip/agent.md"); // nor namespaces in flat mode
  Mkdir("docs/roadmaps/blocked");
  Symlink("../backlog/b.md", "docs/roadmaps/blocked/link.md");  // a link is an entry
  // blocked/ appears only because of its link; done/ contributes nothing, since both of its
  // entries are folders.
  EXPECT_EQ(roadmapCandidateFiles(cfg),
            (std::vector<std::string>{
                "docs/roadmaps/analyzing/a.md", "docs/roadmaps/wip/W1.MD",
                "docs/roadmaps/wip/w2.md", "docs/roadmaps/backlog/b.md",
                "docs/roadmaps/blocked/link.md", "docs/roadmaps/abandoned/x.md"}));
}

// The namespaces are walked in the order the expected list shows: declared agents first, as
// declared, then a namespace found only on disk. The flat wip/ folder and a non-state folder
// inside a namespace are left out.
TEST_F(RoadmapCandidateFiles, ByAgentNamespacesOnly) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.RoadmapDir = "docs/roadmaps";
  cfg.RoadmapNamespacing = "by_agent";
  cfg.Agents = {"zed", "amy"};
  Write("docs/roadmaps/amy/done/a.md");
  Write("docs/roadmaps/zed/backlog/z.md");
  Write("docs/roadmaps/bob/wip/b.md");  // on disk, not declared: still a namespace
  Write("docs/roadmaps/wip/flat.md");   // flat state folders are not looked at
  Write("docs/roadmaps/amy/extra/x.md");
  // The first declared namespace's backlog file precedes the second one's done file, because
  // namespaces, not states, form the outer loop.
  EXPECT_EQ(roadmapCandidateFiles(cfg),
            (std::vector<std::string>{"docs/roadmaps/zed/backlog/z.md",
                                      "docs/roadmaps/amy/done/a.md",
                                      "docs/roadmaps/bob/wip/b.md"}));
}

}  // namespace
}  // namespace vorlane::generators
