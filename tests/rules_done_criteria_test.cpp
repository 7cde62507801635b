// The REQ done-criteria rule end to end: Done REQs with open acceptance
// criteria, the cut-off, the counting notice, and what it says about REQs
// inherited from an `upstream` remote (a second local repository).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rules_findings.h"

namespace vorlane::testing {
namespace {

const std::string kRule = "req_done_open_criteria";

std::string finding(const std::string& req) {
  return "W req_done_open_criteria: REQ \"" + req +
         "\" has Status: Done but contains open acceptance criteria (- [ ] without Caducou:); "
         "mark as met or add a Caducou: justification (req_done_open_criteria, D4 "
         "ADR-2026-10-04)";
}

std::string notice(int exempt, int enforced, int scanned, const std::string& upstream = "") {
  return "W req_done_open_criteria: req_done_open_criteria: " + std::to_string(exempt) +
         " Done REQ(s) with open criteria exempt as created before cutoff 2026-10-04" +
         (upstream.empty() ? "" : " " + upstream) + ", " + std::to_string(enforced) +
         " enforced, " + std::to_string(scanned) +
         " Done REQ(s) scanned (cutoff declared in "
         "internal/validator/validator_req_done_criteria)";
}

std::string Req(const std::string& status, const std::string& date, const std::string& criteria) {
  std::string doc = "---\nstatus: " + status + "\n";
  if (!date.empty()) doc += "date: " + date + "\n";
  return doc + "---\n# REQ\n\n## Acceptance Criteria\n" + criteria + "\n## Notes\n- [ ] later\n";
}

/// The project's REQs: one exempt, two enforced, one met, one not Done.
void writeREQs(const TempProject& p) {
  p.Write("docs/adr/.keep", "");
  p.Write("docs/req/REQ-2026-10-03-old.md", Req("Done", "", "- [ ] open\n"));
  p.Write("docs/req/REQ-met.md",
          Req("Done", "2026-11-01", "- [x] met\n- [ ] lapsed\n  Caducou: out of scope\n"));
  p.Write("docs/req/REQ-new.md", Req("Done", "2026-10-04", "- [~] odd mark\n"));
  p.Write("docs/req/REQ-open.md", Req("Open", "2026-11-01", "- [ ] open\n"));
  p.Write("docs/req/REQ-undated.md", Req("Done", "", "- [x] met\n- [ ] open\n"));
}

/// A repository beside the project holding `files` in one commit on `branch`.
std::string makeUpstream(const TempProject& p, const std::string& name, const std::string& branch,
                         const Files& files) {
  const std::string dir = p.root() + "/" + name;
  p.Git({"init", "-q", "-b", branch, dir});
  for (const auto& [rel, content] : files) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel) << content;
  }
  p.Git({"-C", dir, "add", "-A"});
  p.Git({"-C", dir, "-c", "user.email=up@example.com", "-c", "user.name=Up", "-c",
         "commit.gpgsign=false", "commit", "-q", "-m", "upstream"});
  return dir;
}

TEST(DoneCriteriaRule, FindingsCutoffAndNotice) {
  TempProject p;
  writeREQs(p);  // no git: no upstream information
  EXPECT_EQ(RuleFindings(p, {kRule}),
            (std::vector<std::string>{finding("REQ-new.md"), finding("REQ-undated.md"),
                                      notice(1, 2, 4)}));

  p.Write("vorlane.yaml", "rules:\n  req_done_open_criteria: error\n");
  EXPECT_EQ(RuleFindings(p, {kRule}),
            (std::vector<std::string>{"V" + finding("REQ-new.md").substr(1),
                                      "V" + finding("REQ-undated.md").substr(1), notice(1, 2, 4)}));

  p.Write("vorlane.yaml", "rules:\n  req_done_open_criteria: off\n");
  EXPECT_EQ(RuleFindings(p, {kRule}), std::vector<std::string>{});
}

TEST(DoneCriteriaRule, NoticeOnlyWithDoneREQs) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/req/REQ-open.md", Req("Open", "", "- [ ] open\n"));
  EXPECT_EQ(RuleFindings(p, {kRule}), std::vector<std::string>{});
  p.Write("docs/req/REQ-done.md", Req("Done", "", "- [x] met\n"));
  EXPECT_EQ(RuleFindings(p, {kRule}), std::vector<std::string>{notice(0, 0, 1)});
}

TEST(DoneCriteriaRule, REQsThatCannotBeLocatedEndTheRun) {
  // Earlier REQ rules make the locator's refusal a finding; this rule ends
  // the run with it, so no finding at all is printed.
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write("docs/roadmaps/blocked/R.md", "# no REQ link\n");
  p.Write("vorlane.yaml", "req_dir: ../outside\n");
  RunResult r = p.Run({"validate"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: req_dir \"../outside\" resolves outside project root — path traversal "
            "refused\n");
  EXPECT_EQ(r.status, 1);
}

TEST(DoneCriteriaRule, UpstreamInformation) {
  TempProject p;
  p.GitInit();
  writeREQs(p);
  auto noticeWith = [&](const std::string& info) {
    return std::vector<std::string>{finding("REQ-new.md"), finding("REQ-undated.md"),
                                    notice(1, 2, 4, info)};
  };
  EXPECT_EQ(RuleFindings(p, {kRule}), noticeWith(""));

  // An upstream whose refs were never fetched.
  const std::string up = makeUpstream(
      p, "up", "main",
      {{"docs/req/REQ-2026-10-03-old.md", "# REQ\n"}, {"docs/req/REQ-other.md", "# REQ\n"}});
  p.Git({"remote", "add", "upstream", up});
  EXPECT_EQ(RuleFindings(p, {kRule}),
            noticeWith("(upstream tried main, master: ref unresolvable)"));

  p.Git({"fetch", "-q", "upstream"});
  EXPECT_EQ(RuleFindings(p, {kRule}), noticeWith("(1 inherited from upstream/main)"));

  // The same address as origin: this is no fork.
  p.Git({"remote", "add", "origin", up});
  EXPECT_EQ(RuleFindings(p, {kRule}), noticeWith(""));
}

TEST(DoneCriteriaRule, UpstreamREQFolderAndDefaultBranch) {
  TempProject p;
  p.GitInit();
  writeREQs(p);
  // The upstream moved its REQs; a copy left in docs/req must not count.
  const std::string up = makeUpstream(p, "up", "trunk",
                                      {{"vorlane.yaml", "req_dir: requirements\n"},
                                       {"requirements/done/REQ-2026-10-03-old.md", "# REQ\n"},
                                       {"requirements/notes.txt", "REQ-2026-10-03-old.md\n"},
                                       {"docs/req/REQ-elsewhere.md", "# REQ\n"}});
  p.Git({"remote", "add", "upstream", up});
  p.Git({"fetch", "-q", "upstream"});
  // Neither main nor master: the symbolic HEAD of the remote names trunk.
  EXPECT_EQ(RuleFindings(p, {kRule}).back(),
            notice(1, 2, 4, "(upstream tried main, master: ref unresolvable)"));
  p.Git({"remote", "set-head", "upstream", "trunk"});
  EXPECT_EQ(RuleFindings(p, {kRule}).back(), notice(1, 2, 4, "(1 inherited from upstream/trunk)"));

  // Without the moved folder the default one is listed, which holds none.
  p.Write("../up/vorlane.yaml", "req_dir: \"\"\n");
  p.Git({"-C", up, "-c", "user.email=up@example.com", "-c", "user.name=Up", "-c",
         "commit.gpgsign=false", "commit", "-q", "-am", "reset"});
  p.Git({"fetch", "-q", "upstream"});
  EXPECT_EQ(RuleFindings(p, {kRule}).back(), notice(1, 2, 4, "(0 inherited from upstream/trunk)"));
}

}  // namespace
}  // namespace vorlane::testing
