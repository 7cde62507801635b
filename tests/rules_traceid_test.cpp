// The trace-id rules end to end: pairs of one REQ and one roadmap sharing
// the value of `trace_id_field`, duplicates, orphans and state mismatches,
// the indexing warnings, the tags of the tagged run, and the trace id as a
// reverse link for req_has_roadmap.
#include <gtest/gtest.h>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

// The empty name collects the untagged indexing warnings, which show as "W : ..."; the two read
// tags are kept so unreadable entries are compared too.
const std::set<std::string> kRules = {"",
                                      "traceid_duplicate_req",
                                      "traceid_duplicate_roadmap",
                                      "traceid_orphan_roadmap",
                                      "traceid_orphan_req",
                                      "traceid_state_mismatch",
                                      "traceid_read",
                                      "traceid_req_link_read"};

// For example, Doc("Backlog", "", "req: x\n") gives "---\nstatus: Backlog\nreq: x\n---\n# Doc\n",
// with extra placed just before the closing line.
std::string Doc(const std::string& status, const std::string& issue,
                const std::string& extra = "") {
  std::string doc = "---\nstatus: " + status + "\n";
  // An empty issue writes no key at all, for documents that carry no trace id.
  if (!issue.empty()) doc += "issue: " + issue + "\n";
  return doc + extra + "---\n# Doc\n";
}

// Names the key Doc writes, so documents get a trace id only when a case's yaml includes this
// line.
const char kField[] = "trace_id_field: issue\n";

// Each row's wanted list is compared against the findings of every rule in kRules.
TEST(TraceIdRules, FindingsPerRule) {
  const std::vector<RuleCase> cases = {
      {"unset: nothing, whatever the documents hold",
       {{"docs/req/done/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/roadmaps/wip/R-a.md", Doc("WIP", "PRJ-1")}},
       "",
       {}},
      {"set but carried by no document",
       {{"docs/req/REQ-a.md", Doc("Done", "")}},
       kField,
       {"W : trace_id_field is set but no REQ/Roadmap entries were indexed — check req_dir, "
        "roadmap_dir and roadmap_namespacing"}},
      {"REQs only",
       {{"docs/req/REQ-a.md", Doc("Open", "PRJ-1")}, {"docs/req/REQ-b.md", Doc("Open", "PRJ-2")}},
       kField,
       {"W : trace_id_field is set but Roadmaps (0) were indexed while REQs (2) were — check "
        "roadmap_dir and roadmap_namespacing"}},
      {"roadmaps only, the second value an orphan",
       {{"docs/roadmaps/R-top.md", Doc("WIP", "PRJ-1")}},
       kField,
       {"V traceid_orphan_roadmap: traceid_orphan_roadmap: roadmap \"R-top.md\" has "
        "issue=\"PRJ-1\" but no REQ with same id",
        "W : trace_id_field is set but REQs (0) were indexed while Roadmaps (1) were — check "
        "req_dir and roadmap_namespacing"}},
      {"states must match; a REQ outside the state folders never mismatches",
       {{"docs/req/done/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/roadmaps/wip/R-a.md", Doc("WIP", "PRJ-1")},
        {"docs/req/REQ-b.md", Doc("Done", "PRJ-2")},
        {"docs/roadmaps/wip/R-b.md", Doc("WIP", "PRJ-2")}},
       kField,
       {"V traceid_state_mismatch: traceid_state_mismatch: issue=\"PRJ-1\" — REQ is in \"done\" "
        "but Roadmap is in \"wip\" (REQ-a.md vs R-a.md)"}},
      {"duplicates hide orphans and mismatches of their value; case matters",
       {{"docs/req/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/roadmaps/wip/R-a.md", Doc("WIP", "PRJ-1")},
        {"docs/roadmaps/done/R-b.md", Doc("Done", "PRJ-1")},
        {"docs/req/REQ-c.md", Doc("Done", "prj-1")},
        {"docs/req/REQ-d.md", Doc("Done", "PRJ-2")},
        {"docs/req/wip/REQ-e.md", Doc("Done", "PRJ-2")}},
       kField,
       {"V traceid_duplicate_req: traceid_duplicate_req: \"PRJ-2\" found in 2 REQs: REQ-d.md, "
        "REQ-e.md",
        "V traceid_duplicate_roadmap: traceid_duplicate_roadmap: \"PRJ-1\" found in 2 Roadmaps: "
        "R-a.md, R-b.md",
        "V traceid_orphan_req: traceid_orphan_req: req \"REQ-c.md\" has issue=\"prj-1\" but no "
        "Roadmap with same id"}},
      {"a REQ is an orphan only when Done and named by no roadmap",
       {{"docs/req/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/req/REQ-b.md", Doc("Open", "PRJ-2")},
        {"docs/req/REQ-c.md", Doc("Done", "PRJ-3")},
        {"docs/roadmaps/backlog/R-c.md", Doc("Backlog", "", "req: docs\\req\\REQ-c.md\n")},
        {"docs/roadmaps/backlog/R-x.md", Doc("Backlog", "PRJ-9")}},
       kField,
       {"V traceid_orphan_roadmap: traceid_orphan_roadmap: roadmap \"R-x.md\" has "
        "issue=\"PRJ-9\" but no REQ with same id",
        "V traceid_orphan_req: traceid_orphan_req: req \"REQ-a.md\" has issue=\"PRJ-1\" but no "
        "Roadmap with same id"}},
      {"severities route each rule apart; off leaves the warnings",
       {{"docs/req/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/req/REQ-b.md", Doc("Done", "PRJ-1")},
        {"docs/req/REQ-c.md", Doc("Done", "PRJ-3")}},
       std::string(kField) +
           "rules:\n  traceid_duplicate_req: warning\n  traceid_orphan_req: off\n",
       {"W : trace_id_field is set but Roadmaps (0) were indexed while REQs (3) were — check "
        "roadmap_dir and roadmap_namespacing",
        "W traceid_duplicate_req: traceid_duplicate_req: \"PRJ-1\" found in 2 REQs: REQ-a.md, "
        "REQ-b.md"}},
      {"by agent: namespaced state folders only",
       {{"docs/req/done/REQ-a.md", Doc("Done", "PRJ-1")},
        {"docs/roadmaps/alice/done/R-a.md", Doc("Done", "PRJ-1")},
        {"docs/roadmaps/alice/R-loose.md", Doc("WIP", "PRJ-2")},
        {"docs/roadmaps/R-top.md", Doc("WIP", "PRJ-3")},
        {"docs/roadmaps/bob/wip/R-b.md", Doc("WIP", "PRJ-4")}},
       std::string(kField) + "roadmap_namespacing: by_agent\nagents: [alice, bob]\n",
       {"V traceid_orphan_roadmap: traceid_orphan_roadmap: roadmap \"R-b.md\" has "
        "issue=\"PRJ-4\" but no REQ with same id"}},
  };
  for (const RuleCase& c : cases) {
    TempProject p;
    // Every project gets the docs/adr folder before the case's own files are written.
    p.Write("docs/adr/.keep", "");
    WriteProject(p, c.files, c.yaml);
    // With kRules, the indexing warnings of the untagged findings are compared along with the
    // tagged rules.
    EXPECT_EQ(RuleFindings(p, kRules), c.want) << c.name;
  }
}

TEST(TraceIdRules, UnreadableRoadmapsAreTaggedWarnings) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("vorlane.yaml", kField);
  p.Write("docs/req/REQ-a.md", Doc("Open", "PRJ-1"));
  p.Write("docs/roadmaps/wip/R-a.md", Doc("WIP", "PRJ-1"));
  // Writing a file inside makes folder.md a directory, an entry in wip that both read passes try
  // and fail to read as a regular file.
  p.Write("docs/roadmaps/wip/folder.md/x", "");
  // Both read tags report the same entry, each as a warning.
  const std::vector<std::string> want = {
      "W traceid_read: traceid_read: could not inspect "
      "\"docs/roadmaps/wip/folder.md\": not a regular file",
      "W traceid_req_link_read: traceid_req_link_read: could not inspect "
      "\"docs/roadmaps/wip/folder.md\": not a regular file"};
  EXPECT_EQ(RuleFindings(p, kRules), want);

  // Reading failures belong to no rule: with all five rules off they stay,
  // while an orphan roadmap and an orphan REQ are no longer reported.
  p.Write("docs/req/REQ-b.md", Doc("Done", "PRJ-3"));
  p.Write("docs/roadmaps/R-top.md", Doc("WIP", "PRJ-2"));
  // Turns off all five finding rules while keeping the trace id field set.
  p.Write("vorlane.yaml", std::string(kField) +
                              "rules:\n  traceid_duplicate_req: off\n"
                              "  traceid_duplicate_roadmap: off\n  traceid_orphan_roadmap: off\n"
                              "  traceid_orphan_req: off\n  traceid_state_mismatch: off\n");
  // Exactly the same two warnings as before: the orphans added above are not reported.
  EXPECT_EQ(RuleFindings(p, kRules), want);
}

TEST(TraceIdRules, TraceIdIsAReverseLinkForReqHasRoadmap) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("vorlane.yaml", kField);
  // REQ-a.md is tied to R-a.md only by the shared PRJ-1, while REQ-b.md has no roadmap and no
  // link.
  p.Write("docs/req/REQ-a.md", Doc("Done", "PRJ-1"));
  p.Write("docs/req/REQ-b.md", Doc("Done", "PRJ-2"));
  p.Write("docs/roadmaps/done/R-a.md", Doc("Done", "PRJ-1"));
  std::vector<std::string> got = RuleFindings(p, {"req_has_roadmap"});
  // Guards got[0] below from an empty result.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0],
            "V req_has_roadmap: req \"REQ-b.md\" has no linked Roadmap (marker must start the "
            "line with a real, non-placeholder value)");
  EXPECT_EQ(got.size(), 2u);  // and the notice
}

}  // namespace
}  // namespace vorlane::testing
