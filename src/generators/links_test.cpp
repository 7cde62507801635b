/*
 * Table-driven checks of the string-level helpers: the fillability predicates, refBase,
 * checkedPath, extraction of the frontmatter `req`, line rewriting with its quoting, CR LF and
 * fence rules, the move rewrites, and reqAgentOf. Each test feeds text to the functions and
 * compares the returned values; the escaping case also reads the result back with
 * FrontmatterValueOf.
 */
#include "generators/links.h"

#include <gtest/gtest.h>

#include <string>

#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

TEST(LinkValues, FillableAndBases) {
  // "TBD" and "see below" are fillable only in frontmatter, where anything not ending in ".md" is.
  // "R.MD" shows that the suffix test is case-sensitive, and "R.md  " that it applies after
  // trimming.
  struct Case {
    const char* value;
    bool fm;
    bool body;
  } cases[] = {
      {"", true, true},
      {"  ", true, true},
      {"TBD", true, false},
      {"-", true, true},
      {"–", true, true},
      {"—", true, true},
      {"`—`", true, true},
      {"\"\"", true, true},
      {"<!-- fill in -->", true, true},
      {"<!-- open", true, false},
      {"see below", true, false},
      {"docs/roadmaps/wip/R.md", false, false},
      {"R.md  ", false, false},
      {"R.MD", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reqRoadmapFMIsFillable(c.value), c.fm) << c.value;
    EXPECT_EQ(reqRoadmapBodyIsFillable(c.value), c.body) << c.value;
  }
  // Backslashes count as separators, and a trailing slash leaves an empty base.
  EXPECT_EQ(refBase("docs\\req\\REQ-1.md"), "REQ-1.md");
  EXPECT_EQ(refBase("a/b/"), "");
  EXPECT_EQ(refBase("R.md"), "R.md");
  EXPECT_EQ(checkedPath("/r", "docs/x"), "/r/docs/x");
  EXPECT_EQ(checkedPath("/r", "/elsewhere/./x"), "/elsewhere/x");
}

// Leading spaces before the fence, CR LF and an uppercase key are accepted. A `req` after the
// closing fence, a block that opens after a title line, and a later duplicate key all give "",
// since the first empty `req` line decides.
TEST(LinkValues, FrontmatterReq) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"---\nreq: \"docs/req/a.md\"\n---\n", "docs/req/a.md"},
      {"  ---\r\nREQ: 'b.md'\r\n---\r\n", "b.md"},
      {"---\nstatus: x\n---\nreq: late.md\n", ""},
      {"# title\n---\nreq: a.md\n---\n", ""},
      {"---\nreq:\nreq: second.md\n---\n", ""},
      {"---\nrequirement: a.md\n---\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(extractFrontmatterReq(c.text), c.want) << c.text;
}

TEST(LinkRewrite, LinkingAREQKeepsQuotingAndEscapesYAML) {
  const std::string path = "docs/roadmaps/backlog/ROADMAP-2026-05-02-login.md";
  // These predicates match the ones linkREQToRoadmap builds: fillable, or naming the same file
  // name as `path`.
  auto fillOrSame = [&](std::string_view v) {
    return reqRoadmapFMIsFillable(v) || refBase(v) == refBase(path);
  };
  auto bodyFillOrSame = [&](std::string_view v) {
    return reqRoadmapBodyIsFillable(v) || refBase(v) == refBase(path);
  };
  struct Case {
    const char* name;
    std::string in;
    std::string out;  // empty: unchanged
  } cases[] = {
      {"fresh REQ", "---\nroadmap: \"\"\n---\nRoadmap: \n",
       "---\nroadmap: \"" + path + "\"\n---\nRoadmap: " + path + "\n"},
      {"bare TBD, single quotes, backticks",
       "---\nroadmap: TBD\nRoadmap: ''\n---\nRoadmap: `–`\nroadmap: <!-- later -->\n",
       "---\nroadmap: " + path + "\nRoadmap: '" + path + "'\n---\nRoadmap: `" + path +
           "`\nroadmap: " + path + "\n"},
      {"CR LF comes back as LF", "---\r\nroadmap: \"\"\r\n---\r\nRoadmap:\r\n",
       "---\nroadmap: \"" + path + "\"\n---\nRoadmap: " + path + "\n"},
      {"other roadmap and words kept", "---\nroadmap: other.md\n---\nRoadmap: see the board\n", ""},
      {"already linked", "---\nroadmap: \"" + path + "\"\n---\nRoadmap: " + path + "\n", ""},
      {"same file elsewhere is updated",
       "---\nroadmap: \"docs/roadmaps/wip/ROADMAP-2026-05-02-login.md\"\n---\n",
       "---\nroadmap: \"" + path + "\"\n---\n"},
      {"no frontmatter", "Roadmap: \n", ""},
      {"unclosed frontmatter: all lines are frontmatter", "---\nroadmap: \"\"\nRoadmap: \n",
       "---\nroadmap: \"" + path + "\"\nRoadmap: " + path + "\n"},
      {"lines before the block stay", "Roadmap: \n---\nroadmap:\n---\n",
       "Roadmap: \n---\nroadmap: " + path + "\n---\n"},
  };
  // The unclosed-frontmatter case shows that a "Roadmap:" line there is rewritten with frontmatter
  // quoting, because the key match ignores case. Lines before the first fence are never touched.
  for (const Case& c : cases) {
    RefRewrite rw = rewriteREQRoadmapRefWith(c.in, fillOrSame, bodyFillOrSame, "roadmap", "Roadmap",
                                             false, path);
    // Unchanged cases also require the original text back byte for byte, CR LF included.
    if (c.out.empty()) {
      EXPECT_FALSE(rw.changed) << c.name;
      EXPECT_EQ(rw.text, c.in) << c.name;
    } else {
      EXPECT_TRUE(rw.changed) << c.name;
      EXPECT_EQ(rw.text, c.out) << c.name;
    }
  }

  // Values that YAML would misread are escaped in every quoting style.
  const std::string odd = "docs/it's \"x\"/a: b #c.md";
  for (std::string line : {"roadmap: \"\"", "roadmap: ''", "roadmap: TBD"}) {
    const std::string doc = "---\n" + line + "\n---\n";
    RefRewrite rw =
        rewriteREQRoadmapRefWith(doc, fillOrSame, bodyFillOrSame, "roadmap", "Roadmap", false, odd);
    ASSERT_TRUE(rw.changed) << line;
    EXPECT_EQ(FrontmatterValueOf(rw.text, "roadmap"), odd) << rw.text;
  }
}

// The backticked "R.md" body line is accepted on its base alone and keeps its backticks, while
// "other/S.md" has a different base and stays.
TEST(LinkRewrite, MovedDocumentsFollow) {
  // A REQ: every accepted body line follows the roadmap.
  RefRewrite req = rewriteREQRoadmapRef(
      "---\nRoadmap: 'docs/roadmaps/backlog/R.md'\n---\nRoadmap: docs/roadmaps/backlog/R.md\n"
      "Roadmap: `R.md`\nRoadmap: other/S.md\n",
      "R.md", "docs/roadmaps/wip/R.md");
  EXPECT_TRUE(req.changed);
  EXPECT_EQ(req.text,
            "---\nRoadmap: 'docs/roadmaps/wip/R.md'\n---\nRoadmap: docs/roadmaps/wip/R.md\n"
            "Roadmap: `docs/roadmaps/wip/R.md`\nRoadmap: other/S.md\n");

  // A roadmap: only its first accepted "REQ:" line follows the REQ.
  RefRewrite roadmap = rewriteRoadmapREQRef(
      "---\nreq: \"docs/req/backlog/Q.md\"\n---\nREQ: none\nREQ: docs/req/backlog/Q.md\n"
      "REQ: docs/req/backlog/Q.md\n",
      "Q.md", "docs/req/wip/Q.md");
  // "REQ: none" is rejected, so the first "REQ:" line naming "Q.md" is the one rewritten and the
  // third is left as it was.
  EXPECT_TRUE(roadmap.changed);
  EXPECT_EQ(roadmap.text,
            "---\nreq: \"docs/req/wip/Q.md\"\n---\nREQ: none\nREQ: docs/req/wip/Q.md\n"
            "REQ: docs/req/backlog/Q.md\n");

  // Nothing designates the old name: nothing changes.
  EXPECT_FALSE(
      rewriteRoadmapREQRef("---\nreq: \"a/P.md\"\n---\nREQ: a/P.md\n", "Q.md", "x/Q.md").changed);
}

TEST(LinkRewrite, REQAgentOf) {
  const std::vector<std::string> agents = {"alice", "bob"};
  struct Case {
    const char* path;
    const char* reqDir;
    std::vector<std::string> agents;
    const char* want;
  } cases[] = {
      {"docs/req/alice/REQ-1.md", "docs/req", agents, "alice"},
      {"docs/req/bob/wip/REQ-1.md", "docs/req/", agents, "bob"},
      {"docs/req/REQ-1.md", "docs/req", agents, ""},
      {"docs/req/carol/REQ-1.md", "docs/req", agents, ""},
      {"req/alice/x/req/bob/REQ-1.md", "docs/req", agents, "bob"},
      {"docs/req", "docs/req", agents, ""},
      {"docs/req/alice/REQ-1.md", "docs/req", {}, ""},
      {"docs/req/alice/REQ-1.md", "docs/req", {""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(reqAgentOf(c.path, c.reqDir, c.agents), c.want) << c.path;
}

}  // namespace
}  // namespace vorlane::generators
