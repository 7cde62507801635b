// `vorlane roadmap list` and `vorlane roadmap show` end to end: the listing by
// state, the framed text, the JSON document, and the lookup failures.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace vorlane::testing {
namespace {

// The whole stdout of an empty listing in the flat layout, trailing newline included; the by_agent
// layout prints a variant that names `--agent <agent>`.
const std::string kHint =
    "Nenhum roadmap encontrado. Crie um com 'vorlane roadmap new \"title\"'.\n";

// Files are written out of name order and across every state folder, so the expected text proves
// three things: groups follow a fixed state order that is not alphabetical, entries inside a group
// are sorted by name, and a state with no `.md` file prints no header.
TEST(RoadmapList, FlatGroupsInStateOrder) {
  TempProject p;
  // A project with no roadmaps is not an error: exit 0, nothing on stderr, and only the hint on
  // stdout.
  RunResult empty = p.Run({"roadmap", "list"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "");
  EXPECT_EQ(empty.out, kHint);

  // w2 is written before w1, so only a sort by name can put ROADMAP-w1.md first in the wip group.
  p.Write("docs/roadmaps/backlog/ROADMAP-b.md", "");
  p.Write("docs/roadmaps/wip/ROADMAP-w2.md", "");
  p.Write("docs/roadmaps/wip/ROADMAP-w1.md", "");
  p.Write("docs/roadmaps/wip/ROADMAP-upper.MD", "");  // only ".md" exactly is listed
  p.Write("docs/roadmaps/analyzing/ROADMAP-a.md", "");
  p.Write("docs/roadmaps/done/readme.txt", "");       // no Markdown: no group
  p.Write("docs/roadmaps/done/old.md/inner.md", "");  // a folder is no roadmap
  p.Write("docs/roadmaps/abandoned/ROADMAP-x.md", "");
  p.Write("docs/roadmaps/drafts/ROADMAP-d.md", "");   // not a state folder
  // Extra words after `list` are accepted and ignored: the run still exits 0 with no stderr.
  RunResult r = p.Run({"roadmap", "list", "ignored", "words"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The order analyzing, wip, backlog, abandoned is not alphabetical. "done" is missing because it
  // holds only a .txt file and a folder, and "drafts" is missing because it is not a state folder.
  EXPECT_EQ(r.out,
            "[analyzing]\n  ROADMAP-a.md\n"
            "[wip]\n  ROADMAP-w1.md\n  ROADMAP-w2.md\n"
            "[backlog]\n  ROADMAP-b.md\n"
            "[abandoned]\n  ROADMAP-x.md\n");
}

// In the by_agent layout, declared agents come first in config order (zed before amy). Undeclared
// namespaces found on disk, such as bob, come after them, and each namespace keeps the fixed state
// order (amy's wip before done).
TEST(RoadmapList, ByAgentGroupsPerNamespace) {
  TempProject p;
  // The agents are declared as zed then amy, against name order, so the listing order can only
  // come from the declaration.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [zed, amy]\n");
  RunResult empty = p.Run({"roadmap", "list"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out,
            "Nenhum roadmap encontrado. Crie um com 'vorlane roadmap new --agent <agent> "
            "\"title\"'.\n");

  p.Write("docs/roadmaps/amy/done/ROADMAP-a1.md", "");
  p.Write("docs/roadmaps/amy/wip/ROADMAP-a2.md", "");
  p.Write("docs/roadmaps/zed/blocked/ROADMAP-z1.md", "");
  p.Write("docs/roadmaps/bob/analyzing/ROADMAP-b1.md", "");  // undeclared, found on disk
  // Once namespacing is by agent, the flat docs/roadmaps/backlog folder is neither listed nor
  // searched.
  p.Write("docs/roadmaps/backlog/ROADMAP-flat.md", "");      // flat folders are not read
  RunResult r = p.Run({"roadmap", "list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "[zed/blocked]\n  ROADMAP-z1.md\n"
            "[amy/wip]\n  ROADMAP-a2.md\n"
            "[amy/done]\n  ROADMAP-a1.md\n"
            "[bob/analyzing]\n  ROADMAP-b1.md\n");

  // show looks one level deeper in this layout.
  RunResult show = p.Run({"roadmap", "show", "a2"});
  // The roadmap is an empty file, so the body adds nothing. The frame's blank line and the newline
  // before "Location:" therefore run together into three newlines.
  EXPECT_EQ(show.status, 0);
  EXPECT_EQ(show.out,
            "── ROADMAP-a2.md ── [WIP] ──────────────────────\n\n\n"
            "Location: docs/roadmaps/amy/wip/ROADMAP-a2.md\n");
}

// The framed text is built as: a header naming the file and its folder in upper case, a blank
// line, the file text verbatim with its frontmatter, a newline, then "Location:" and the path
// relative to the project.
TEST(RoadmapShow, FramedTextAndLookup) {
  TempProject p;
  const std::string text = "---\nstatus: blocked\n---\n# Roadmap: API\n\n## Wave 1 — x\n";
  p.Write("docs/roadmaps/blocked/ROADMAP-2026-01-05-api.md", text);
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-06-api-v2.md", "v2");
  p.Write("docs/roadmaps/archive/ROADMAP-2026-01-07-ünïcode.md", "old\n");

  // The fragment is matched inside the file name: "05-api" occurs only in the blocked roadmap, so
  // exactly one file is found.
  RunResult r = p.Run({"roadmap", "show", "05-api"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "── ROADMAP-2026-01-05-api.md ── [BLOCKED] ──────────────────────\n\n" + text +
                       "\nLocation: docs/roadmaps/blocked/ROADMAP-2026-01-05-api.md\n");

  // Any sub-folder of the roadmap root is searched, not only the states.
  r = p.Run({"roadmap", "show", "ünïcode"});
  // "archive" is not a state, yet its roadmap is found and framed as [ARCHIVE]; the non-ASCII
  // fragment matches byte for byte.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "── ROADMAP-2026-01-07-ünïcode.md ── [ARCHIVE] ──────────────────────\n\nold\n\n"
            "Location: docs/roadmaps/archive/ROADMAP-2026-01-07-ünïcode.md\n");

  // Several matches are listed, then refused.
  r = p.Run({"roadmap", "show", "api"});
  // "api" occurs in the blocked and wip names but not in the archive one. In text mode the two
  // candidates go to stdout in path order, the error goes to stderr, and the exit status is 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Multiple roadmaps found — be more specific:\n"
            "  docs/roadmaps/blocked/ROADMAP-2026-01-05-api.md\n"
            "  docs/roadmaps/wip/ROADMAP-2026-01-06-api-v2.md\n");
  EXPECT_EQ(r.err, "Error: ambiguous match for \"api\"\n");
  // With --json, stdout stays empty and the candidates are joined with ", " into the single stderr
  // line, so stdout only ever carries a JSON document.
  r = p.Run({"roadmap", "show", "--json", "api"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: ambiguous match for \"api\" — candidates: "
            "docs/roadmaps/blocked/ROADMAP-2026-01-05-api.md, "
            "docs/roadmaps/wip/ROADMAP-2026-01-06-api-v2.md\n");

  // Pattern characters act as such.
  r = p.Run({"roadmap", "show", "0[5]-api"});
  // Read literally, no file name contains "0[5]". Success therefore shows that the brackets form a
  // character class matching "05".
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");

  // Each case expects exit 1, empty stdout and this exact stderr. "API" fails because matching is
  // case-sensitive. A whitespace-only name counts as empty and is refused. The unclosed "a[" is a
  // pattern syntax error, and "not found" reads the same with and without --json.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } failures[] = {
      // The match is case-sensitive.
      {{"roadmap", "show", "API"}, "Error: no roadmap found matching \"API\"\n"},
      {{"roadmap", "show", "--json", "nope"}, "Error: no roadmap found matching \"nope\"\n"},
      {{"roadmap", "show", " \t"},
       "Error: roadmap name is required — an empty name matches every roadmap; pass the "
       "basename (or a unique fragment) explicitly\n"},
      {{"roadmap", "show", "a["}, "Error: syntax error in pattern\n"},
  };
  for (const Case& c : failures) {
    // The trace carries the name argument, so a failing assertion shows which case broke.
    SCOPED_TRACE(c.args.back());
    RunResult f = p.Run(c.args);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.err, c.err);
  }

  // With no name the argument-count error comes first and usage follows; only this prefix is
  // checked, so the rest of the usage text may change.
  r = p.Run({"roadmap", "show"});
  EXPECT_EQ(r.status, 1);
  const std::string usage =
      "Error: accepts 1 arg(s), received 0\nUsage:\n  vorlane roadmap show <name> [flags]\n";
  // rfind with position 0 returns 0 only when err begins with the usage prefix.
  EXPECT_EQ(r.err.rfind(usage, 0), 0u) << r.err;
}

TEST(RoadmapShow, UnterminatedFenceExitsWithStatusTwo) {
  TempProject p;
  p.Write("docs/roadmaps/wip/ROADMAP-open.md", "# R\n\n## Wave 1 — x\n~~~~\n```\n~~~\n");
  // Text and JSON mode must both fail with status 2, which is distinct from the lookup failures'
  // 1, before anything reaches stdout.
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> args = {"roadmap", "show", "open"};
    if (json) args.push_back("--json");
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "vorlane roadmap: ROADMAP-open.md: unterminated code fence starting at line 4\n");
  }
}

TEST(RoadmapShow, JSONDocument) {
  TempProject p;
  p.Write("docs/roadmaps/wip/ROADMAP-2026-02-01-login.md", R"(---
status: wip
req: "docs/req/REQ-1.md"
---
# Roadmap: Login

## Wave 0 — Threat Model

### ML-0A — Threat model <auth> & co
**Status:** ✅ Concluído
**Acceptance criteria:**
- [x] answered
- [✓] evidence

## Wave 1 — Build

### ML-1A — Login "form"  
**Status:** ✓ feito
**Acceptance criteria:**
- [ ] form
- [ ] old
  Caducou: superseded by ML-1B

### ML-1B — Cancelled
**Status:** ❌ Cancelado
**Acceptance criteria:**
- [X] done

### ML-1C — No status line
Just notes.

```text
### ML-9Z — fenced, not an ML
## Wave 9 — fenced, not a wave
```

## Wave 2 — Nothing planned yet

## Wave two — malformed
### ML-2A — under a malformed heading
**Status:** ⬜ Pendente

## Wave 3-b — Last
### ML-3A — Dropped
**Status:** Abandonado
)");
  // "✓ feito" is not recognised, so ML-1A stays pending with its marker kept. ML-1C has no status
  // line, so its marker is empty, status_found is false and has_block is false. "Abandonado"
  // without an emoji still maps to terminated.
  RunResult r = p.Run({"roadmap", "show", "--json", "login"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, R"({
  "roadmap": "ROADMAP-2026-02-01-login.md",
  "path": "docs/roadmaps/wip/ROADMAP-2026-02-01-login.md",
  "state": "wip",
  "malformed_waves": [
    {
      "line": 39,
      "token": "two"
    }
  ],
  "waves": [
    {
      "label": "0",
      "line": 7,
      "mls": [
        {
          "id": "ML-0A",
          "heading": "ML-0A — Threat model <auth> & co",
          "line": 9,
          "status_marker": "✅ Concluído",
          "status_found": true,
          "status": "complete",
          "acceptance": {
            "met": 1,
            "unmet": 1,
            "lapsed": 0,
            "has_block": true
          }
        }
      ]
    },
    {
      "label": "1",
      "line": 15,
      "mls": [
        {
          "id": "ML-1A",
          "heading": "ML-1A — Login \"form\"",
          "line": 17,
          "status_marker": "✓ feito",
          "status_found": true,
          "status": "pending",
          "acceptance": {
            "met": 0,
            "unmet": 1,
            "lapsed": 1,
            "has_block": true
          }
        },
        {
          "id": "ML-1B",
          "heading": "ML-1B — Cancelled",
          "line": 24,
          "status_marker": "❌ Cancelado",
          "status_found": true,
          "status": "terminated",
          "acceptance": {
            "met": 1,
            "unmet": 0,
            "lapsed": 0,
            "has_block": true
          }
        },
        {
          "id": "ML-1C",
          "heading": "ML-1C — No status line",
          "line": 29,
          "status_marker": "",
          "status_found": false,
          "status": "pending",
          "acceptance": {
            "met": 0,
            "unmet": 0,
            "lapsed": 0,
            "has_block": false
          }
        }
      ]
    },
    {
      "label": "2",
      "line": 37,
      "mls": []
    },
    {
      "label": "3-b",
      "line": 43,
      "mls": [
        {
          "id": "ML-3A",
          "heading": "ML-3A — Dropped",
          "line": 44,
          "status_marker": "Abandonado",
          "status_found": true,
          "status": "terminated",
          "acceptance": {
            "met": 0,
            "unmet": 0,
            "lapsed": 0,
            "has_block": false
          }
        }
      ]
    }
  ]
}
)");

  // Without waves both lists are written empty, never as null.
  p.Write("docs/roadmaps/backlog/ROADMAP-bare.md", "# nothing yet\n");
  // --json is also accepted after the name.
  r = p.Run({"roadmap", "show", "bare", "--json"});
  EXPECT_EQ(r.status, 0);
  // A file with no wave headings still has both arrays, each written as [] on its key's line.
  EXPECT_EQ(r.out,
            "{\n"
            "  \"roadmap\": \"ROADMAP-bare.md\",\n"
            "  \"path\": \"docs/roadmaps/backlog/ROADMAP-bare.md\",\n"
            "  \"state\": \"backlog\",\n"
            "  \"malformed_waves\": [],\n"
            "  \"waves\": []\n"
            "}\n");
}

}  // namespace
}  // namespace vorlane::testing
