// The traceability rules end to end through `vorlane validate`: links from
// roadmaps to REQs and from REQs to ADRs and roadmaps, their targets on
// disk, the lifecycle states at both ends, the roadmap cut-off, and the
// status report's list of REQs blocked by ADRs that are not accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

// Suffix that ends each expected missing-link message below; the wanted strings join it in, so
// each expectation spells out the full text validate emits.
const std::string kHint = "(marker must start the line with a real, non-placeholder value)";

/// A REQ with a frontmatter status (and date when given) and a body.
std::string Req(const std::string& status, const std::string& body, const std::string& date = "") {
  // The status key is the first frontmatter line. For example, Req("Done", "x", "2026-11-01")
  // yields "---\nstatus: Done\ndate: 2026-11-01\n---\n# REQ\n\nx".
  std::string doc = "---\nstatus: " + status + "\n";
  // The date line is written only when given. Without it the cut-off cases rely on a date in the
  // file name (REQ-2026-09-02-old.md is exempt) or have none at all (REQ-undated.md is enforced).
  if (!date.empty()) doc += "date: " + date + "\n";
  return doc + "---\n# REQ\n\n" + body;
}

// Same shape as RuleCase plus a per-case rule set, because each trace case compares a different
// group of rules.
struct Case {
  const char* name;
  Files files;
  std::string yaml;             ///< vorlane.yaml, none when empty
  // Findings of any rule outside this set are dropped before the comparison, so a case need not
  // list what other rules report about the same files.
  std::set<std::string> rules;  ///< the rules whose findings are compared
  std::vector<std::string> want;
};

// Each wanted list holds violations first and warnings after, the order RuleFindings builds. In
// the cut-off case the notice counts 6 scanned REQ files: REQ-2026-09-02-old.md is exempt before
// 2026-09-03 (1). REQ-2026-09-03-new.md and REQ-undated.md are enforced (2). REQ-linked.md,
// REQ-reverse.md and the Open REQ are not reported.
TEST(TraceRules, FindingsPerRule) {
  const std::vector<Case> cases = {
      {"every non-directory entry of wip and blocked needs a real REQ link",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/wip/notes.txt", "just text\n"},
        {"docs/roadmaps/wip/ROADMAP-a.md", "REQ: docs/req/REQ-a.md\n"},
        // A placeholder on the first line keyed REQ ends the search...
        {"docs/roadmaps/wip/ROADMAP-b.md", "REQ: —\nREQ: docs/req/REQ-a.md\n"},
        // ...a value that is no .md path lets it go on.
        {"docs/roadmaps/wip/ROADMAP-c.md", "REQ: see below\nREQ: docs/req/REQ-a.md\n"},
        {"docs/roadmaps/wip/sub/ROADMAP-inner.md", "# folders are not entries\n"},
        {"docs/roadmaps/blocked/ROADMAP-d.md", "# no link\n"}},
       "",
       {"wip_has_req", "blocked_has_req"},
       {"V wip_has_req: roadmap \"ROADMAP-b.md\" is in wip but has no linked REQ " + kHint,
        "V wip_has_req: roadmap \"notes.txt\" is in wip but has no linked REQ " + kHint,
        "V blocked_has_req: roadmap \"ROADMAP-d.md\" is in blocked but has no linked REQ " +
            kHint}},
      {"the configured link key replaces REQ:",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/wip/ROADMAP-e.md", "Requirement: docs/req/x.md\n"},
        {"docs/roadmaps/wip/ROADMAP-f.md", "REQ: docs/req/x.md\n"}},
       "link_fields:\n  req:\n    - \"Requirement:\"\n",
       {"wip_has_req"},
       {"V wip_has_req: roadmap \"ROADMAP-f.md\" is in wip but has no linked REQ " + kHint}},
      {"ADR links and the roadmap cut-off of Done REQs",
       {{"docs/adr/ADR-1.md", "---\nstatus: Accepted\n---\n"},
        {"docs/req/REQ-2026-09-02-old.md", Req("Done", "ADR: docs/adr/ADR-1.md\n")},
        {"docs/req/REQ-2026-09-03-new.md", Req("Done", "No links.\n")},
        {"docs/req/REQ-undated.md", Req("Done", "ADR: docs/adr/ADR-1.md\n")},
        {"docs/req/REQ-linked.md",
         Req("Done", "ADR: docs/adr/ADR-1.md\nRoadmap: docs/roadmaps/done/ROADMAP-r.md\n")},
        // Named by a roadmap's `req` key only.
        {"docs/req/REQ-reverse.md", Req("Done", "ADR: docs/adr/ADR-1.md\n", "2026-11-01")},
        {"docs/req/REQ-open.md", Req("Open", "ADR: docs/adr/ADR-1.md\n")},
        {"docs/roadmaps/done/ROADMAP-r.md",
         "---\nstatus: Done\nreq: docs/req/REQ-reverse.md\n---\nREQ: docs/req/REQ-linked.md\n"}},
       "",
       {"req_has_adr", "req_has_roadmap"},
       {"V req_has_adr: req \"REQ-2026-09-03-new.md\" has no linked ADR " + kHint,
        "V req_has_roadmap: req \"REQ-2026-09-03-new.md\" has no linked Roadmap " + kHint,
        "V req_has_roadmap: req \"REQ-undated.md\" has no linked Roadmap " + kHint,
        "W req_has_roadmap: req \"REQ-2026-09-02-old.md\" has no linked Roadmap " + kHint +
            " — exempt as pre-cutoff (2026-09-03)",
        "W req_has_roadmap: req_has_roadmap grandfathering: 1 REQ(s) without a linked Roadmap "
        "exempt as created before the cutoff 2026-09-03, 2 enforced as created on/after it, 6 "
        "REQ(s) scanned (cutoff declared in internal/validator/validator_req_roadmap_cutoff)"}},
      {"the cut-off notice also comes alone, with exempt REQs only",
       {{"docs/adr/.keep", ""},
        {"docs/req/REQ-a.md", Req("Done", "ADR: x.md\n", "2026-09-02")},
        {"docs/req/REQ-b.md", Req("Open", "ADR: x.md\n")}},
       "",
       {"req_has_roadmap"},
       {"W req_has_roadmap: req \"REQ-a.md\" has no linked Roadmap " + kHint +
            " — exempt as pre-cutoff (2026-09-03)",
        "W req_has_roadmap: req_has_roadmap grandfathering: 1 REQ(s) without a linked Roadmap "
        "exempt as created before the cutoff 2026-09-03, 0 enforced as created on/after it, 2 "
        "REQ(s) scanned (cutoff declared in internal/validator/validator_req_roadmap_cutoff)"}},
      {"off silences findings, exempt messages and the notice",
       {{"docs/adr/.keep", ""},
        {"docs/req/REQ-a.md", Req("Done", "", "2026-09-02")},
        {"docs/req/REQ-b.md", Req("Done", "")}},
       "rules:\n  req_has_roadmap: off\n",
       {"req_has_roadmap"},
       {}},
      {"no notice when every Done REQ has a roadmap link",
       {{"docs/adr/.keep", ""},
        {"docs/req/REQ-a.md", Req("Done", "Roadmap: docs/roadmaps/done/R.md\n", "2026-09-02")},
        {"docs/req/REQ-b.md", Req("Open", "", "2026-11-01")}},
       "",
       {"req_has_roadmap"},
       {}},
      {"frontmatter and body roadmap links must name the same file",
       {{"docs/adr/.keep", ""},
        {"docs/req/REQ-s1.md",
         "---\nstatus: Open\nroadmap: docs/roadmaps/wip/ROADMAP-x.md\n---\n"
         "Roadmap: docs/roadmaps/done/ROADMAP-x.md\n"},
        {"docs/req/REQ-s2.md",
         "---\nstatus: Open\nroadmap: \"docs/roadmaps/wip/ROADMAP-x.md\"\n---\n"
         "Roadmap: docs/roadmaps/wip/ROADMAP-y.md\n"},
        // One "---" line: no body, never divergent.
        {"docs/req/REQ-s3.md", "---\nroadmap: a/ROADMAP-x.md\nRoadmap: b/ROADMAP-y.md\n"}},
       "",
       {"req_roadmap_sync"},
       {"W req_roadmap_sync: req \"REQ-s2.md\" has divergent roadmap links: "
        "frontmatter=\"docs/roadmaps/wip/ROADMAP-x.md\" body=\"docs/roadmaps/wip/ROADMAP-y.md\""}},
      {"ADRs must be named with .md by some REQ; ADRs outside the project never count",
       {{"docs/adr/ADR-001-a.md", "---\nstatus: Accepted\n---\n"},
        {"docs/adr/ADR-002-b.md", "---\nstatus: Accepted\n---\n"},
        {"docs/adr/ADR-003-c.md", "---\nstatus: Accepted\n---\n"},
        {"docs/req/REQ-1.md", Req("Open", "ADR: docs/adr/ADR-001-a.md\nSee ADR-002-b too.\n")},
        {"docs/req/REQ-2.md", Req("Open", "Also ADR-003-c.md.\n")}},
       "adr_dirs:\n  - docs/adr\n  - ~/shared-adr\n",
       {"adr_orphan"},
       {"W adr_orphan: adr \"ADR-002-b.md\" is not referenced by any REQ"}},
      {"with no REQ files every ADR inside the project is an orphan",
       {{"docs/adr/ADR-001-a.md", "---\nstatus: Accepted\n---\n"},
        {"docs/adr/sub/ADR-002-b.md", "---\nstatus: Accepted\n---\n"}},
       "adr_dirs:\n  - docs/adr\n  - ~/shared-adr\n",
       {"adr_orphan"},
       {"W adr_orphan: adr \"ADR-001-a.md\" is not referenced by any REQ",
        "W adr_orphan: adr \"ADR-002-b.md\" is not referenced by any REQ"}},
      {"link targets: missing, stale, ambiguous",
       {{"docs/adr/.keep", ""},
        {"docs/req/REQ-x.md",
         Req("Open", "ADR: docs/adr/ADR-404.md\nRoadmap: docs/roadmaps/wip/ROADMAP-moved.md\n")},
        {"docs/req/REQ-y.md", Req("Open", "Roadmap: docs/roadmaps/wip/ROADMAP-missing.md\n")},
        {"docs/req/REQ-z.md", Req("Open", "Roadmap: docs/roadmaps/wip/ROADMAP-dup.md\n")},
        {"docs/req/done/REQ-z.md", Req("Done", "")},
        // No folder part: looked up as written only.
        {"docs/roadmaps/wip/ROADMAP-1.md", "REQ: REQ-x.md\n"},
        {"docs/roadmaps/wip/ROADMAP-2.md", "REQ: docs/req/old/REQ-y.md\n"},
        {"docs/roadmaps/backlog/ROADMAP-3.md", "REQ: docs/req/gone/REQ-z.md\n"},
        {"docs/roadmaps/backlog/ROADMAP-dup.md", "# twice\n"},
        {"docs/roadmaps/done/ROADMAP-dup.md", "# twice\n"},
        {"docs/roadmaps/done/ROADMAP-moved.md", "REQ: docs/req/REQ-x.md\n"},
        {"docs/roadmaps/done/ROADMAP-4.md", "REQ: nowhere.md\n"}},
       "",
       {"ref_targets_exist"},
       {"V ref_targets_exist: roadmap \"ROADMAP-1.md\" links to REQ \"REQ-x.md\" which does not "
        "exist",
        "V ref_targets_exist: roadmap \"ROADMAP-2.md\" links to REQ \"docs/req/old/REQ-y.md\" but "
        "the file was found at docs/req/REQ-y.md (stale path)",
        "V ref_targets_exist: roadmap \"ROADMAP-3.md\" links to REQ \"docs/req/gone/REQ-z.md\" is "
        "ambiguous: found at multiple paths: docs/req/REQ-z.md, docs/req/done/REQ-z.md",
        "V ref_targets_exist: req \"REQ-x.md\" links to ADR \"docs/adr/ADR-404.md\" which does not "
        "exist",
        "V ref_targets_exist: req \"REQ-x.md\" links to Roadmap "
        "\"docs/roadmaps/wip/ROADMAP-moved.md\" but the file is now in done/ (stale state path)",
        "V ref_targets_exist: req \"REQ-y.md\" links to Roadmap "
        "\"docs/roadmaps/wip/ROADMAP-missing.md\" which does not exist",
        "V ref_targets_exist: req \"REQ-z.md\" links to Roadmap "
        "\"docs/roadmaps/wip/ROADMAP-dup.md\" is ambiguous: found in multiple states: "
        "docs/roadmaps/backlog/ROADMAP-dup.md, docs/roadmaps/done/ROADMAP-dup.md"}},
      {"an Open REQ must not point into done",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/done/ROADMAP-fin.md", "# finished\n"},
        {"docs/req/REQ-o.md", Req("Open", "Roadmap: docs/roadmaps/done/ROADMAP-fin.md\n")},
        // Found again in done by its name: still the done roadmap.
        {"docs/req/REQ-w.md", Req("open", "Roadmap: docs/roadmaps/wip/ROADMAP-fin.md\n")},
        // An empty status line decides before the header cell.
        {"docs/req/REQ-e.md",
         "---\nstatus:\n---\n| Status: Open |\nRoadmap: docs/roadmaps/done/ROADMAP-fin.md\n"},
        {"docs/req/REQ-d.md", Req("Done", "Roadmap: docs/roadmaps/done/ROADMAP-fin.md\n")}},
       "",
       {"req_roadmap_lifecycle"},
       {"V req_roadmap_lifecycle: req \"REQ-o.md\" is Open but linked Roadmap "
        "\"docs/roadmaps/done/ROADMAP-fin.md\" is in done/",
        "V req_roadmap_lifecycle: req \"REQ-w.md\" is Open but linked Roadmap "
        "\"docs/roadmaps/wip/ROADMAP-fin.md\" is in done/"}},
      {"ADRs that are not accepted: Done REQs and blocking lists",
       {{"docs/adr/ADR-p.md", "---\nstatus: proposed\n---\n"},
        {"docs/adr/ADR-d.md", "---\nstatus: Draft\n---\n"},
        {"docs/adr/ADR-ok.md", "---\nstatus: Accepted\n---\n"},
        {"docs/req/REQ-done1.md", Req("Done", "ADR: docs/adr/ADR-missing.md\n")},
        {"docs/req/REQ-done2.md", Req("Done", "ADR: docs/adr/ADR-p.md\n")},
        {"docs/req/REQ-open1.md",
         "# REQ\n\nStatus: Open\n\n## Blocked by ADRs\n- ADR-d.md (pending)\n- docs/adr/ADR-d.md\n"
         "- ADR-ok.md\n- ADR-p.md\n\n## Next\n- ADR-d.md\n"},
        // Open only in a lower-case frontmatter key: not examined.
        {"docs/req/REQ-open2.md", "---\nstatus: Open\n---\n## Blocked by ADRs\n- ADR-d.md\n"}},
       "",
       {"blocked_by_draft_adr", "adr_accepted_when_req_done"},
       {"V blocked_by_draft_adr: REQ REQ-open1.md is blocked by not-accepted ADR: ADR-d.md",
        "V blocked_by_draft_adr: REQ REQ-open1.md is blocked by not-accepted ADR: ADR-p.md",
        "V adr_accepted_when_req_done: REQ \"REQ-done2.md\" is Done but linked ADR \"ADR-p.md\" "
        "is not accepted (status: proposed)"}},
  };
  // Every case gets its own TempProject, so files and vorlane.yaml from one case never reach the
  // next.
  for (const Case& c : cases) {
    TempProject p;
    // An empty yaml leaves vorlane.yaml unwritten, so those cases run on the default
    // configuration.
    WriteProject(p, c.files, c.yaml);
    // An ADR folder outside the project, read only where adr_dirs names it.
    std::filesystem::create_directories(p.home() + "/shared-adr");
    // The temporary stream writes the file and closes it at the end of this statement, before
    // validate runs.
    std::ofstream(p.home() + "/shared-adr/ADR-900-far.md") << "---\nstatus: Accepted\n---\n";
    // Streaming the case name makes a failing row identifiable among the table's results.
    EXPECT_EQ(RuleFindings(p, c.rules), c.want) << c.name;
  }
}

// A roadmap entry that cannot be read is reported by the rule that tried to read it, as one of its
// own findings.
TEST(TraceRules, UnreadableEntriesAreFindingsOfTheRule) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/roadmaps/wip/ROADMAP-a.md", "REQ: docs/req/REQ-a.md\n");
  // The relative target is resolved against the link's folder and does not exist, so the entry is
  // a dangling link that still shows up in wip.
  std::filesystem::create_symlink("nowhere.md", p.Path("docs/roadmaps/wip/ROADMAP-gone.md"));
  // The message carries the path twice: once quoted as the entry, once inside the open error text.
  const std::string inspect =
      "wip_has_req: could not inspect \"docs/roadmaps/wip/ROADMAP-gone.md\": open "
      "docs/roadmaps/wip/ROADMAP-gone.md: no such file or directory";
  // ROADMAP-a.md has a real link, so the unreadable entry is the only finding.
  EXPECT_EQ(RuleFindings(p, {"wip_has_req"}),
            std::vector<std::string>{"V wip_has_req: " + inspect});
  // The rule's severity routes it like any of its findings.
  p.Write("vorlane.yaml", "rules:\n  wip_has_req: warning\n");
  // Same project, run again after the severity change: the identical message now comes back as a
  // warning instead of a violation.
  EXPECT_EQ(RuleFindings(p, {"wip_has_req"}),
            std::vector<std::string>{"W wip_has_req: " + inspect});
}

// The human-readable output of validate, without --json.
TEST(TraceRules, ExactTextOutput) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  // A frontmatter status of Blocked is not a REQ link, so the roadmap still lacks one.
  p.Write("docs/roadmaps/blocked/ROADMAP-d.md", "---\nstatus: Blocked\n---\n# Waiting\n");
  RunResult r = p.Run({"validate"});
  // Each violation is one stdout line starting with "✗ ".
  EXPECT_EQ(r.out,
            "✗ roadmap \"ROADMAP-d.md\" is in blocked but has no linked REQ " + kHint + "\n");
  // The summary goes to stderr, apart from the findings.
  EXPECT_EQ(r.err, "Error: 1 violation(s) found\n");
  // Any violation makes validate exit with status 1.
  EXPECT_EQ(r.status, 1);
}

// The status command lists Open REQs whose "Blocked by ADRs" entries name ADRs that are not
// accepted, with each ADR's status.
TEST(TraceRules, StatusListsREQsBlockedByUnacceptedADRs) {
  TempProject p;
  p.Write("docs/adr/ADR-d.md", "---\nstatus: Draft\n---\n");
  // No frontmatter here: the status comes from the header table cell and is listed as Proposed.
  p.Write("docs/adr/ADR-p.md", "# ADR\n\n| Status: Proposed | Date: 2026 |\n");
  p.Write("docs/adr/ADR-ok.md", "---\nstatus: Accepted\n---\n");
  // REQ-a.md lists one accepted ADR between two that are not, and only the latter two appear under
  // it.
  p.Write("docs/req/REQ-a.md",
          "Status: Open\n\n## Blocked by ADRs\n- ADR-d.md\n- ADR-ok.md\n- ADR-p.md\n");
  // Same file name, other folder: listed as a second REQ-a.md, since its body status is still
  // Open.
  p.Write("docs/req/done/REQ-a.md", "Status: Open\n\n## Blocked by ADRs\n- ADR-d.md\n");
  // Blocked only by an accepted ADR, so REQ-b.md is left out of the list.
  p.Write("docs/req/REQ-b.md", "Status: Open\n\n## Blocked by ADRs\n- ADR-ok.md\n");
  // A Done REQ is left out even though it names a Draft ADR.
  p.Write("docs/req/REQ-c.md", "Status: Done\n\n## Blocked by ADRs\n- ADR-d.md\n");
  // Blocked REQs are only reported, so status still exits 0.
  RunResult r = p.Run({"status"});
  EXPECT_EQ(r.status, 0);
  // Two REQs of one file name in different folders are listed apart.
  EXPECT_NE(r.out.find("\n⏳ REQs blocked by not-accepted ADRs (2)\n"
                       "   REQ-a.md\n     → ADR-d.md (Draft)\n     → ADR-p.md (Proposed)\n"
                       "   REQ-a.md\n     → ADR-d.md (Draft)\n\n✅ Done (last 5)\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace vorlane::testing
