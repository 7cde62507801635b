// The folder and file coherence checks end to end: frontmatter presence of
// ADRs and REQs, roadmap status against its folder, one file name in two
// state folders, and knowledge notes missing from the vault index.
#include <gtest/gtest.h>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

// The empty name selects findings that carry no rule name, such as the frontmatter check, which
// prints "V :" with nothing before the colon.
const std::set<std::string> kRules = {"", "folder_status", "filename_uniqueness", "note_orphan"};

TEST(CoherenceRules, FindingsPerCheck) {
  // Frontmatter is recognised only when "---" opens byte zero, so "----" and "---x" pass, while a
  // leading blank line, "--" or a BOM before "---" is reported. The check stays a violation even
  // when other rules are off. folder_status ignores a capitalised "Status:" key, .txt files and
  // files without frontmatter, and accepts 'DONE' in done. Duplicate names are reported for any
  // file, with states sorted. In by_agent, uniqueness is per namespace, so alice/R.md and bob/R.md
  // do not clash.
  const std::vector<RuleCase> cases = {
      {"ADRs and REQs open with ---, whatever the rule severities",
       {{"docs/adr/ADR-1.md", "---\nstatus: Accepted\n---\n"},
        {"docs/adr/ADR-2.md", "\n---\nstatus: Accepted\n---\n"},
        {"docs/adr/ADR-3.md", "----\n"},
        {"docs/adr/ADR-4.md", "--"},
        {"docs/adr/ADR-5.md", "\xEF\xBB\xBF---\nstatus: Accepted\n---\n"},
        {"docs/req/REQ-a.md", "# REQ\n"},
        {"docs/req/REQ-b.md", "---x"}},
       "rules:\n  req_has_adr: off\n  folder_status: off\n",
       {"V : adr \"ADR-2.md\" has no frontmatter block",
        "V : adr \"ADR-4.md\" has no frontmatter block",
        "V : adr \"ADR-5.md\" has no frontmatter block",
        "V : req \"REQ-a.md\" has no frontmatter block"}},
      {"the status of a roadmap fits its folder",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/wip/R-a.md", "---\nstatus: in progress\n---\n"},
        {"docs/roadmaps/wip/R-b.md", "---\nstatus: Active\n---\n"},
        {"docs/roadmaps/wip/R-c.md", "---\nStatus: Active\n---\n"},
        {"docs/roadmaps/wip/R-d.txt", "---\nstatus: Active\n---\n"},
        {"docs/roadmaps/wip/R-g.md", "# no frontmatter\nstatus: Active\n"},
        {"docs/roadmaps/done/R-e.md", "---\nstatus: 'DONE'\n---\n"},
        {"docs/roadmaps/backlog/R-f.md", "---\nstatus: Done\n---\n"}},
       "",
       {"W folder_status: roadmap \"R-b.md\": folder is \"wip\" but status declares \"Active\"",
        "W folder_status: roadmap \"R-f.md\": folder is \"backlog\" but status declares \"Done\""}},
      {"one file name in two state folders",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/wip/R-x.md", "---\nstatus: WIP\n---\n"},
        {"docs/roadmaps/done/R-x.md", "---\nstatus: Done\n---\n"},
        {"docs/roadmaps/backlog/notes.txt", ""},
        {"docs/roadmaps/abandoned/notes.txt", ""},
        {"docs/roadmaps/blocked/R-y.md", "---\nstatus: Blocked\n---\n"}},
       "",
       {"V filename_uniqueness: roadmap \"R-x.md\" appears in multiple states: [done wip]",
        "V filename_uniqueness: roadmap \"notes.txt\" appears in multiple states: [abandoned "
        "backlog]"}},
      {"by agent the namespace is part of the name",
       {{"docs/adr/.keep", ""},
        {"docs/roadmaps/alice/wip/R.md", "---\nstatus: WIP\n---\n"},
        {"docs/roadmaps/bob/done/R.md", "---\nstatus: Done\n---\n"},
        {"docs/roadmaps/alice/wip/S.md", "---\nstatus: WIP\n---\n"},
        {"docs/roadmaps/alice/done/S.md", "---\nstatus: wip\n---\n"}},
       "roadmap_namespacing: by_agent\nagents: [alice, bob]\n",
       {"V filename_uniqueness: roadmap \"alice/S.md\" appears in multiple states: [done wip]",
        "W folder_status: roadmap \"S.md\": folder is \"done\" but status declares \"wip\""}},
      {"notes are referenced by link, wiki link or wiki link with .md",
       {{"docs/adr/.keep", ""},
        {"vault/notes/a.md", "# a\n"},
        {"vault/notes/b.md", "# b\n"},
        {"vault/notes/c.md", "# c\n"},
        {"vault/notes/d.md", "# d\n"},
        {"vault/notes/e.txt", "# e\n"},
        {"vault/notes/index.md", "- [[a]]\n- [B](b.md)\n- [[c.md]]\n- d.md\n"}},
       "",
       {"W note_orphan: note \"d.md\" is not referenced in vault/notes/index.md"}},
      {"without an index every note is an orphan",
       {{"docs/adr/.keep", ""}, {"vault/notes/a.md", "# a\n"}, {"vault/notes/.b.md", "# b\n"}},
       "",
       {"W note_orphan: note \".b.md\" is not referenced in vault/notes/index.md",
        "W note_orphan: note \"a.md\" is not referenced in vault/notes/index.md"}},
      {"an unreadable index is the rule's only finding",
       {{"docs/adr/.keep", ""}, {"vault/notes/a.md", "# a\n"}, {"vault/notes/index.md/x", ""}},
       "",
       {"W note_orphan: note_orphan: could not inspect \"vault/notes/index.md\": not a regular "
        "file"}},
  };
  // Each case gets a fresh project, so no file leaks from one case into the next.
  for (const RuleCase& c : cases) {
    TempProject p;
    WriteProject(p, c.files, c.yaml);
    EXPECT_EQ(RuleFindings(p, kRules), c.want) << c.name;
  }
}

// A file stands where the blocked folder should be. Both rules that list state folders report the
// same error at their own severity, while missing state folders raise nothing.
TEST(CoherenceRules, StateFolderThatCannotBeListed) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/roadmaps/blocked", "not a folder\n");
  EXPECT_EQ(RuleFindings(p, kRules),
            (std::vector<std::string>{
                "V filename_uniqueness: filename_uniqueness: could not read directory "
                "\"docs/roadmaps/blocked\": open docs/roadmaps/blocked: not a directory",
                "W folder_status: folder_status: could not read directory "
                "\"docs/roadmaps/blocked\": open docs/roadmaps/blocked: not a directory"}));
}

// A warning prints as "⚠" and two spaces, a violation as "✗" and one space. The warning comes
// first, yet only the two violations are counted in the error and they alone give exit 1.
TEST(CoherenceRules, ExactTextOutput) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/roadmaps/backlog/R-f.md", "---\nstatus: Done\n---\n");
  p.Write("docs/req/REQ-a.md", "# REQ\nADR: docs/adr/ADR-1.md\n");
  RunResult r = p.Run({"validate"});
  EXPECT_EQ(r.out,
            "⚠  roadmap \"R-f.md\": folder is \"backlog\" but status declares \"Done\"\n"
            "✗ req \"REQ-a.md\" has no frontmatter block\n"
            "✗ req \"REQ-a.md\" links to ADR \"docs/adr/ADR-1.md\" which does not exist\n");
  EXPECT_EQ(r.err, "Error: 2 violation(s) found\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vorlane::testing
