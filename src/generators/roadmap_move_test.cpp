/*
 * Tests the done-readiness check and the status rewrite used when a roadmap is moved.
 * pendingMLsForDone lists malformed wave headings and MLs that are neither complete nor abandoned,
 * and it skips headings inside code fences. doneReadiness gathers those entries, plus a
 * missing-Wave-0 blocker when the roadmap's date requires one, into a single error that counts and
 * lists them; when the date exempts the roadmap it writes a note to the stream instead.
 * rewriteRoadmapStatus sets the target status in the frontmatter and in the header cell, and
 * reports whether the text changed.
 */
#include "generators/roadmap_move.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vorlane::generators {
namespace {

// A roadmap without Wave 0: one pending ML (line 7), one without a status
// line (line 10), a complete and an abandoned one, a fenced ML heading and
// a malformed wave heading (line 19).
std::string Roadmap(const std::string& date) {
  // The date is spliced into the frontmatter so each test chooses whether Wave 0 is required. The
  // trailing comments count the text's lines, because the expected blocker messages cite them.
  return "---\ndate: " + date +  // 1-2
         "\n"
         "---\n"                           // 3
         "\n"                              // 4
         "## Wave 1 — core\n"              // 5
         "\n"                              // 6
         "### ML-1A — a\n"                 // 7
         "**Status:** ⬜ Pendente\n"        // 8
         "\n"                              // 9
         "### ML-1B — b\n"                 // 10
         "**Actions:**\n"                  // 11
         "### ML-1C — c\n"                 // 12
         "**Status:** ✅ Concluído\n"       // 13
         "### ML-1D — d\n"                 // 14
         "**Status:** Abandonado\n"        // 15
         "```\n### ML-1E — fenced\n```\n"  // 16-18
         "## Wave B2 — later\n";           // 19
}

// ML-1C and ML-1D are absent from the expectation because a complete or abandoned status is no
// blocker, and the fenced ML-1E heading is not read as an ML. The malformed wave heading comes
// first even though it is last in the text.
TEST(RoadmapDone, PendingEntries) {
  std::vector<pendingMLEntry> want = {
      {"malformed wave heading \"B2\"", 19}, {"ML-1A", 7}, {"ML-1B (no **Status:** line)", 10}};
  // No Wave 0 blocker appears here even though the roadmap lacks Wave 0; only doneReadiness adds
  // that one.
  EXPECT_EQ(pendingMLsForDone(Roadmap("2026-10-01")), want);
  // A bare ✅ with no word after it already counts as complete.
  EXPECT_TRUE(pendingMLsForDone("## Wave 0 — t\n### ML-0A — t\n**Status:** ✅\n").empty());
}

TEST(RoadmapDone, Readiness) {
  std::ostringstream out;
  Status st = doneReadiness(Roadmap("2026-10-01"), "docs/roadmaps/wip/R.md", out);
  ASSERT_FALSE(st.ok());
  // Only the file's base name appears in the message. The count covers every blocker, the Wave 0
  // blocker is listed first, and each pendingMLsForDone entry follows with its line appended.
  EXPECT_EQ(st.error().message,
            "cannot move \"R.md\" to done: 4 blocker(s):\n"
            "  missing ## Wave 0 heading (AC7-bis, ADR-2026-09-18 decision 8)\n"
            "  malformed wave heading \"B2\" (line 19)\n"
            "  ML-1A (line 7)\n"
            "  ML-1B (no **Status:** line) (line 10)");
  // Nothing is written to the stream when Wave 0 is required and missing.
  EXPECT_EQ(out.str(), "");

  // Dated before the cut-off: no Wave 0 needed, and that is said.
  st = doneReadiness(Roadmap("2026-01-15"), "docs/roadmaps/wip/R.md", out);
  // The count drops from four to three because the roadmap is exempt from Wave 0, and the
  // exemption is reported on out instead.
  ASSERT_FALSE(st.ok());
  EXPECT_TRUE(
      st.error().message.starts_with("cannot move \"R.md\" to done: 3 blocker(s):\n"
                                     "  malformed wave heading"))
      << st.error().message;
  EXPECT_EQ(out.str(),
            "Wave 0 not required: roadmap dated 2026-01-15, before 2026-09-18 (ADR-2026-09-18 "
            "decision 8)\n");

  // The file name's date counts when the frontmatter has none.
  out.str("");
  // This text has no frontmatter date, so the date comes from the ROADMAP-<date>- part of the file
  // name. That date falls before the cut-off, so the missing Wave 0 is allowed and the note quotes
  // it.
  EXPECT_TRUE(doneReadiness("## Wave 1 — x\n### ML-1A — a\n**Status:** ✅\n",
                            "docs/roadmaps/wip/ROADMAP-2026-09-17-x.md", out)
                  .ok());
  EXPECT_NE(out.str().find("roadmap dated 2026-09-17"), std::string::npos);

  // An open fence is the only blocker reported.
  st = doneReadiness(Roadmap("2026-10-01") + "```bash\nexit 1\n", "R.md", out);
  // The appended fence opens after the roadmap's last line and never closes. It replaces every
  // other blocker with a single one that names the line where the fence opens.
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message,
            "cannot move \"R.md\" to done: 1 blocker(s):\n"
            "  unterminated code fence starting at line 20");

  out.str("");
  // With Wave 0 present and its only ML complete, readiness passes and writes nothing.
  EXPECT_TRUE(
      doneReadiness("## Wave 0 — t\n### ML-0A — t\n**Status:** ✅ Concluído\n", "R.md", out).ok());
  EXPECT_EQ(out.str(), "");
}

// Only the first lowercase status key in the frontmatter is rewritten. It keeps its indentation,
// spacing and double quotes but drops single quotes. Only the first Status cell after the
// frontmatter is rewritten, and only if it comes before any section heading. A rewritten text has
// LF endings. Nothing changes when the value is already the target or when the frontmatter is
// absent, unclosed or empty.
TEST(RoadmapStatus, Rewrite) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;  // empty: unchanged
  } cases[] = {
      {"generated header", "---\nstatus: backlog\n---\n\n# R\n\n> Created: d | Status: backlog\n",
       "---\nstatus: wip\n---\n\n# R\n\n> Created: d | Status: wip\n"},
      {"double quotes kept, later cells kept",
       "---\nstatus: \"backlog\"\n---\n> Date: d | Status: Open | Blocked by ADRs: 2\n",
       "---\nstatus: \"wip\"\n---\n> Date: d | Status: wip | Blocked by ADRs: 2\n"},
      {"single quotes dropped", "---\n  status : 'x'\nstatus: y\n---\n",
       "---\n  status : wip\nstatus: y\n---\n"},
      {"empty value", "---\nstatus:\n---\n", "---\nstatus: wip\n---\n"},
      {"CR LF becomes LF", "---\r\nstatus: x\r\n---\r\nbody\r\n", "---\nstatus: wip\n---\nbody\n"},
      {"header only", "---\nStatus: x\n---\n| Status: old |\n| Status: second\n",
       "---\nStatus: x\n---\n| Status: wip |\n| Status: second\n"},
      {"header after a section stays", "---\ndate: d\n---\n## Notes\n| Status: old\n", ""},
      {"already there", "---\nstatus: wip\n---\n> x | Status: wip\n", ""},
      {"no frontmatter", "# R\n| Status: backlog\n", ""},
      {"unclosed frontmatter", "---\nstatus: backlog\n", ""},
      {"empty frontmatter", "---\n---\n| Status: x\n", ""},
  };
  for (const Case& c : cases) {
    StatusRewrite rw = rewriteRoadmapStatus(c.in, "wip");
    if (c.out.empty()) {
      EXPECT_FALSE(rw.changed) << c.name;
      EXPECT_EQ(rw.content, c.in) << c.name;
    } else {
      EXPECT_TRUE(rw.changed) << c.name;
      EXPECT_EQ(rw.content, c.out) << c.name;
    }
  }
}

}  // namespace
}  // namespace vorlane::generators
