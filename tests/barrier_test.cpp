// `vorlane barrier` end to end: the exact text and JSON reports, usage
// exits, roadmap lookup, the origin trust check against a real bare origin,
// gate vetting and running through the real sh, and the re-entrancy stack
// seen by a gate that runs the built barrier again.
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "harness.h"

namespace vorlane::testing {
namespace {

namespace fs = std::filesystem;

// Appended to every reason that concerns origin trust; the missing-shell reason carries its own
// advice instead.
const std::string kTrustHint = " — pass --trust-local-gates to evaluate local gates";
// The reason reported when --trust-local-gates is given but no sh is found on PATH.
const std::string kShellMissing =
    "gates not evaluated: sh not found in PATH — install a POSIX shell (e.g. Git Bash, WSL) to "
    "evaluate gates";

// The report of a wave whose checks all pass, or whose gates check reads
// `gates` instead (its status line and failure lines).
std::string report(const std::string& roadmap, const std::string& wave,
                   const std::string& gates = "✓ gates: passed\n") {
  // Builds the whole text report for a wave whose checks other than gates all pass; the result
  // line reads "passed" only when `gates` is exactly the default line, so any other gates text
  // yields "blocked".
  return "vorlane barrier — " + roadmap + " — wave " + wave +
         "\n✓ wave_headings: passed\n✓ mls_complete: passed\n✓ acceptance_evidence: passed\n" +
         gates + "✓ validate: passed\n\nresult: " +
         (gates == "✓ gates: passed\n" ? "passed" : "blocked") + "\n";
}

std::string notEvaluated(const std::string& reason) {
  // The not-evaluated status line plus one reason line, indented four spaces behind "- ".
  return "✗ gates: not_evaluated\n    - " + reason + "\n";
}

// The lines of one check in a text report: its status line and what follows
// up to the next check or the blank line.
std::string section(const std::string& out, const std::string& check) {
  // The leading space anchors the match on a status line ("✓ gates: ") rather than on text that
  // merely ends in the check name.
  size_t at = out.find(" " + check + ": ");
  if (at == std::string::npos) return "";
  // Backs up to the start of the status line; rfind finds the header line's newline in any report
  // with a header.
  at = out.rfind('\n', at) + 1;
  size_t end = at;
  // Detail lines start with four spaces (lapsed detail lines with six), so the loop stops at the
  // next check's status line or the blank line before "result:".
  do {
    end = out.find('\n', end) + 1;
  } while (end < out.size() && out.compare(end, 4, "    ") == 0);
  return out.substr(at, end - at);
}

// `text` with every UTC time stamp replaced by "<time>".
std::string withoutTimes(std::string text) {
  // Matches instants written as four-digit year, month, day, "T", hours, minutes, seconds and "Z";
  // both started_at and finished_at are replaced, so reports from separate runs compare equal.
  RE2::GlobalReplace(&text, R"j(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)j", "<time>");
  return text;
}

// A gates block of `gates`, one per line.
std::string gatesBlock(const std::vector<std::string>& gates) {
  // The heading the barrier looks for, then a ```bash fence holding one gate per line; an empty
  // list gives a fence with no lines.
  std::string block = "**Gates da wave:**\n```bash\n";
  for (const std::string& g : gates) block += g + "\n";
  return block + "```\n";
}

// A roadmap of one complete wave labelled `label` with `gates`.
std::string oneWave(const std::string& label, const std::vector<std::string>& gates) {
  return "# Roadmap\n\n## Wave " + label +
         " — work\n\n### ML-1 build\n**Status:** ✅\n\n**Acceptance criteria:**\n- [x] built\n\n" +
         gatesBlock(gates);
}

// Commits everything, pushes main to a bare `origin` beside the project
// and fetches it back, so refs/remotes/origin/main holds the commit.
void publish(const TempProject& p) {
  // The bare origin lives in the temporary root beside the project, and is created only if it does
  // not exist yet.
  const std::string bare = p.root() + "/origin.git";
  if (!fs::exists(bare)) {
    // Created with main as its branch so the push below fills the ref the trust check reads.
    p.Git({"init", "-q", "--bare", "-b", "main", bare});
    p.Git({"remote", "add", "origin", bare});
  }
  p.CommitAll("publish");
  p.Git({"push", "-q", "origin", "main"});
  // The fetch sets refs/remotes/origin/main; the barrier compares against that local ref without
  // fetching, which OriginTrust relies on when it moves the ref back.
  p.Git({"fetch", "-q", "origin"});
}

TEST(Barrier, UsageExits) {
  TempProject p;
  p.Write("docs/roadmaps/done/ROADMAP-a.md",
          "## Wave 1 — a\n### ML-1 x\n**Status:** ✅\n\n## Wave 2 — b\n**Gates da wave:**\n\n"
          "### ML-2 y\n");
  p.Write("docs/roadmaps/done/ROADMAP-fence.md", "## Wave 1 — a\n\n~~~\n");
  p.Write("docs/roadmaps/done/ROADMAP-bad.md", "## Wave 1.5 — odd\n## Wave 1 — a\n");
  // A run of four backticks closes the code fence but not the gates block.
  p.Write("docs/roadmaps/done/ROADMAP-open-gates.md",
          "## Wave 1 — a\n**Gates da wave:**\n```bash\ntrue\n````\n");
  // The folder named like a roadmap makes lookup report "not found", not a read error.
  p.Write("docs/roadmaps/wip/ROADMAP-dir.md/.keep", "");  // a folder is not the roadmap
  // A named pipe named like a roadmap: lookup finds it, and the read must refuse it as not a
  // regular file, since opening a FIFO for reading waits for a writer.
  ASSERT_EQ(::mkfifo(p.Path("docs/roadmaps/done/ROADMAP-fifo.md").c_str(), 0644), 0);
  // An absolute path to another roadmap, so the four identical entries below are not this
  // evaluation; only the stack's depth refuses the run.
  const std::string other = p.Path("docs/roadmaps/done/ROADMAP-fence.md");
  const std::string entry = R"j({"roadmap":")j" + other + R"j(","wave":"1"})j";

  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    // Every error here is one line on stderr prefixed "vorlane barrier: ".
    std::string err;  // after "vorlane barrier: "; a trailing "*" matches any rest
  } cases[] = {
      {{"barrier", "ROADMAP-a"}, {}, "--wave is required"},
      {{"barrier", "ROADMAP-a", "--wave", " \t"}, {}, "--wave is required"},
      {{"barrier", "ROADMAP-a", "--wave", " 2.1"}, {}, "invalid --wave \" 2.1\" — not a valid wave label"},
      {{"barrier", "ROADMAP-a", "--wave", "-2"}, {}, "invalid --wave \"-2\" — not a valid wave label"},
      {{"barrier", "docs/ROADMAP-none.md", "--wave", "1"},
       {},
       "roadmap \"ROADMAP-none\" not found in wip/ nor done/ under docs/roadmaps"},
      {{"barrier", "ROADMAP-dir", "--wave", "1"},
       {},
       "roadmap \"ROADMAP-dir\" not found in wip/ nor done/ under docs/roadmaps"},
      {{"barrier", "ROADMAP-fifo", "--wave", "1"},
       {},
       "could not read roadmap \"docs/roadmaps/done/ROADMAP-fifo.md\": not a regular file"},
      {{"barrier", "ROADMAP-fence", "--wave", "1"}, {}, "unterminated code fence starting at line 3"},
      {{"barrier", "ROADMAP-a", "--wave", "3"}, {}, "wave 3 not found in roadmap \"ROADMAP-a.md\""},
      {{"barrier", "ROADMAP-a", "--wave", "2"},
       {},
       "gates block not found: '**Gates da wave:**' at line 6 is not followed by a ```bash fence "
       "before the next heading"},
      {{"barrier", "ROADMAP-open-gates", "--wave", "1"}, {}, "unterminated gates fence starting at line 3"},
      {{"barrier", "ROADMAP-a", "--wave", "1"},
       {{"VORLANE_BARRIER_STACK", "{\"roadmap\":1}"}},
       "VORLANE_BARRIER_STACK is malformed: *"},
      {{"barrier", "ROADMAP-a", "--wave", "1"},
       {{"VORLANE_BARRIER_STACK", "[" + entry + "," + entry + "," + entry + "," + entry + "]"}},
       "evaluation depth limit exceeded (4 nested barriers) — possible reentrant call via "
       "indirection"},
  };
  // Each case exits 2 with nothing on stdout; the whitespace-only --wave counts as missing, while
  // " 2.1" keeps its leading space in the message.
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args, {.env = c.env});
    const std::string want = "vorlane barrier: " + c.err;
    // A trailing "*" compares only the prefix, because the malformed-stack message ends with the
    // decoder's own error text.
    if (want.back() == '*')
      EXPECT_EQ(r.err.substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << r.err;
    else
      EXPECT_EQ(r.err, want + "\n") << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.status, 2) << c.args[1] << r.err;
  }

  // A malformed heading is noted first, even when the wave is then missing.
  RunResult noted = p.Run({"barrier", "ROADMAP-bad", "--wave", "7", "--json"});
  EXPECT_EQ(noted.err,
            "vorlane barrier: malformed wave heading at line 1: \"1.5\" is not a valid wave label\n"
            "vorlane barrier: wave 7 not found in roadmap \"ROADMAP-bad.md\"\n");
  EXPECT_EQ(noted.out, "");
  EXPECT_EQ(noted.status, 2);

  // The argument count is the parser's error.
  RunResult none = p.Run({"barrier", "--wave", "1"});
  // The argument count is enforced before the command runs: "Error:" instead of "vorlane barrier:"
  // and exit 1 instead of 2. The 44 characters cover the error line (36 with its newline),
  // "Usage:", a newline and one space.
  EXPECT_EQ(none.err.substr(0, 44), "Error: accepts 1 arg(s), received 0\nUsage:\n ");
  EXPECT_EQ(none.status, 1);
}

// Every outcome of the three roadmap checks, one wave of each kind, in the
// exact text and JSON forms.
TEST(Barrier, ExactReports) {
  TempProject p;
  // Written in every test below whose validate check is expected to pass.
  p.Write("docs/adr/.keep", "");
  // 130 characters, so the report cuts the lapsed reason to 120 and appends "…".
  const std::string long_reason(130, 'r');
  // Wave 2-bis mixes every outcome. ML-1 has one met and two lapsed criteria; ML-2 has a status
  // holding an escape byte, one unmet box and an unknown "[~]"; ML-3 has no status and an empty
  // acceptance block; ML-4 uses the Portuguese headings and only lapsed criteria. Of its gates one
  // passes and one exits 4.
  p.Write("docs/roadmaps/done/ROADMAP-report.md",
          "# Roadmap: report\n"                                   // 1
          "\n"                                                    // 2
          "## Wave 1.5 — not a label\n"                           // 3
          "\n"                                                    // 4
          "## Wave 2-bis — the work\n"                            // 5
          "\n"                                                    // 6
          "### ML-1 lapsed but met\n"                             // 7
          "**Status:** ✅ done\n"                                 // 8
          "**Acceptance criteria:**\n"                            // 9
          "- [x] works\n"                                         // 10
          "- [ ] old\n"                                           // 11
          "  Caducou: superseded by ML-9\n"                       // 12
          "- [ ] older\n"                                         // 13
          "  Caducou: " + long_reason + "\n"                      // 14
          "\n"                                                    // 15
          "### ML-2 unmet\n"                                      // 16
          "**Status:** 🚧 in\x1b[2J progress\n"                   // 17
          "**Acceptance criteria:**\n"                            // 18
          "- [x] a\n"                                             // 19
          "- [ ] b\n"                                             // 20
          "- [~] c\n"                                             // 21
          "\n"                                                    // 22
          "### ML-3 nothing\n"                                    // 23
          "**Acceptance criteria:**\n"                            // 24
          "\n"                                                    // 25
          "### ML-4 all lapsed\n"                                 // 26
          "**Status:** Concluído\n"                               // 27
          "**Critérios de aceite:**\n"                            // 28
          "- [ ] gone\n"                                          // 29
          "  Caducou: <moved> & dropped\n"                        // 30
          "\n" +
          gatesBlock({"test -n \"a\" && true", "exit 4"}) +
          "\n"
          "## Wave 2 — empty\n"
          "Nothing yet.\n");

  // "2-BIS" selects the heading "2-bis", and the report echoes the label as typed.
  RunResult text = p.Run({"barrier", "ROADMAP-report", "--wave", "2-BIS", "--trust-local-gates"});
  // The escape byte appears as \x1b in text; lapsed summaries use "~" after the failures, followed
  // by every lapsed line across MLs in line order, indented six spaces.
  EXPECT_EQ(text.out,
            "vorlane barrier — ROADMAP-report.md — wave 2-BIS\n"
            "✗ wave_headings: blocked\n"
            "    - line 3: \"1.5\" is not a valid wave label\n"
            "✗ mls_complete: blocked\n"
            "    - ML-2: not complete (status: 🚧 in\\x1b[2J progress)\n"
            "    - ML-3: not complete (status: missing)\n"
            "✗ acceptance_evidence: blocked\n"
            "    - ML-2: 2 unmet acceptance criteria\n"
            "    - ML-2: unrecognized checkbox at line 21\n"
            "    - ML-3: no acceptance block\n"
            "    - ML-4: all acceptance criteria lapsed\n"
            "    ~ ML-1: 2 lapsed acceptance criteria\n"
            "    ~ ML-4: 1 lapsed acceptance criteria\n"
            "      line 12: Caducou: superseded by ML-9\n"
            "      line 14: Caducou: " + std::string(120, 'r') + "…\n"
            "      line 30: Caducou: <moved> & dropped\n"
            "✗ gates: blocked\n"
            "    - exit 4: exit 4\n"
            "✓ validate: passed\n"
            "\n"
            "result: blocked\n");
  // Only the malformed heading goes to stderr; the blocked result gives exit 1, not the usage exit
  // 2.
  EXPECT_EQ(text.err,
            "vorlane barrier: malformed wave heading at line 3: \"1.5\" is not a valid wave label\n");
  EXPECT_EQ(text.status, 1);

  RunResult json = p.Run({"barrier", "ROADMAP-report", "--wave", "2-BIS", "--json",
                          "--trust-local-gates"});
  EXPECT_EQ(json.err, text.err);
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(withoutTimes(json.out),
            R"j({"roadmap":"ROADMAP-report.md","wave":"2-BIS","status":"blocked",)j"
            R"j("started_at":"<time>","finished_at":"<time>","checks":[)j"
            R"j({"name":"wave_headings","status":"blocked","evidence":[],)j"
            R"j("failures":["line 3: \"1.5\" is not a valid wave label"]},)j"
            R"j({"name":"mls_complete","status":"blocked","evidence":["ML-1: ✅","ML-4: ✅"],)j"
            R"j("failures":["ML-2: not complete (status: 🚧 in\u001b[2J progress)",)j"
            R"j("ML-3: not complete (status: missing)"]},)j"
            R"j({"name":"acceptance_evidence","status":"blocked","evidence":["ML-1: 1 criteria met"],)j"
            R"j("failures":["ML-2: 2 unmet acceptance criteria","ML-2: unrecognized checkbox at line 21",)j"
            R"j("ML-3: no acceptance block","ML-4: all acceptance criteria lapsed"],)j"
            R"j("lapsed":["ML-1: 2 lapsed acceptance criteria","ML-4: 1 lapsed acceptance criteria"],)j"
            R"j("lapsed_details":[{"line":12,"text":"superseded by ML-9"},)j"
            R"j({"line":14,"text":")j" + std::string(120, 'r') + R"j(…"},)j"
            R"j({"line":30,"text":"\u003cmoved\u003e \u0026 dropped"}]},)j"
            R"j({"name":"gates","status":"blocked","commands":["test -n \"a\" \u0026\u0026 true","exit 4"],)j"
            R"j("evidence":["test -n \"a\" \u0026\u0026 true: exit 0"],"failures":["exit 4: exit 4"]},)j"
            R"j({"name":"validate","status":"passed","evidence":["0 violations, 0 warnings"],"failures":[]}],)j"
            R"j("failures":["wave_headings: line 3: \"1.5\" is not a valid wave label",)j"
            R"j("mls_complete: ML-2: not complete (status: 🚧 in\u001b[2J progress)",)j"
            R"j("mls_complete: ML-3: not complete (status: missing)",)j"
            R"j("acceptance_evidence: ML-2: 2 unmet acceptance criteria",)j"
            R"j("acceptance_evidence: ML-2: unrecognized checkbox at line 21",)j"
            R"j("acceptance_evidence: ML-3: no acceptance block",)j"
            R"j("acceptance_evidence: ML-4: all acceptance criteria lapsed",)j"
            R"j("gates: exit 4: exit 4"]})j"
            "\n");
  // Both times are real UTC instants.
  EXPECT_EQ(RE2::PartialMatch(json.out, R"j("started_at":"20\d\d-[01]\d-[0-3]\dT[0-2]\d:[0-5]\d:[0-5]\dZ")j"), true);

  // "02" names the wave labelled 2 and is reported as typed; a wave without
  // MLs blocks both ML checks, and its gates check lists no command.
  RunResult empty = p.Run({"barrier", "ROADMAP-report", "--wave", "02", "--json",
                           "--trust-local-gates"});
  // Wave "02" has no MLs: mls_complete fails with "no ML found", and acceptance_evidence is
  // blocked with an empty failures list, while gates pass with no commands.
  EXPECT_EQ(withoutTimes(empty.out),
            R"j({"roadmap":"ROADMAP-report.md","wave":"02","status":"blocked",)j"
            R"j("started_at":"<time>","finished_at":"<time>","checks":[)j"
            R"j({"name":"wave_headings","status":"blocked","evidence":[],)j"
            R"j("failures":["line 3: \"1.5\" is not a valid wave label"]},)j"
            R"j({"name":"mls_complete","status":"blocked","evidence":[],"failures":["wave 02: no ML found"]},)j"
            R"j({"name":"acceptance_evidence","status":"blocked","evidence":[],"failures":[]},)j"
            R"j({"name":"gates","status":"passed","commands":[],"evidence":[],"failures":[]},)j"
            R"j({"name":"validate","status":"passed","evidence":["0 violations, 0 warnings"],"failures":[]}],)j"
            R"j("failures":["wave_headings: line 3: \"1.5\" is not a valid wave label",)j"
            R"j("mls_complete: wave 02: no ML found"]})j"
            "\n");
  EXPECT_EQ(empty.status, 1);
}

// A passing wave exits 0; governance violations of the repository block it.
TEST(Barrier, PassedAndValidationViolations) {
  TempProject p;
  p.Write("docs/adr/.keep", "");
  // The same oneWave content in done passes, so the violations below come from the wip location
  // alone.
  p.Write("docs/roadmaps/done/ROADMAP-ok.md", oneWave("3", {"true"}));
  // The argument may carry the .md suffix or not; both name the same roadmap.
  RunResult text = p.Run({"barrier", "ROADMAP-ok.md", "--wave", "3", "--trust-local-gates"});
  EXPECT_EQ(text.out, report("ROADMAP-ok.md", "3"));
  EXPECT_EQ(text.err, "");
  EXPECT_EQ(text.status, 0);
  RunResult json = p.Run({"barrier", "ROADMAP-ok", "--wave", "3", "--json", "--trust-local-gates"});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find(R"j("status":"passed","started_at")j"), std::string::npos);
  // The last 15 characters are "failures":[]} (14) plus the newline: a passing run's top-level
  // failure list is empty.
  EXPECT_EQ(json.out.substr(json.out.size() - 15), R"j("failures":[]})j" "\n");

  // A roadmap in wip without a REQ, Wave 0 or acceptance block breaks the
  // governance rules.
  p.Write("docs/roadmaps/wip/ROADMAP-wip.md", oneWave("3", {"true"}));
  RunResult blocked = p.Run({"barrier", "ROADMAP-wip", "--wave", "3", "--trust-local-gates"});
  // Only the validate section is compared; it counts three violations, matching the three missing
  // parts of a wip roadmap.
  EXPECT_EQ(section(blocked.out, "validate"), "✗ validate: blocked\n    - 3 violations, 0 warnings\n");
  EXPECT_EQ(blocked.status, 1);
}

// The roadmap is found by its base name in every wip folder before any done
// folder, per agent namespace in configured order.
TEST(Barrier, RoadmapLookup) {
  TempProject p;
  // Roadmaps are looked up per agent folder, amy before bob.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [amy, bob]\n");
  // amy has a complete copy only in done, while bob's wip copy is pending, so a pending result
  // proves bob's wip outranks amy's done although amy comes first.
  p.Write("docs/roadmaps/amy/done/ROADMAP-r.md", oneWave("1", {}));
  std::string pending = oneWave("1", {});
  // Replaces the status mark only, leaving the rest of the roadmap identical.
  pending.replace(pending.find("✅"), std::string("✅").size(), "pending");
  p.Write("docs/roadmaps/bob/wip/ROADMAP-r.md", pending);
  p.Write("docs/roadmaps/bob/done/ROADMAP-only-done.md", oneWave("1", {}));
  // The mls_complete section produced when bob's wip copy is the one read.
  const std::string wip_copy = "✗ mls_complete: blocked\n    - ML-1: not complete (status: pending)\n";
  struct Case {
    std::string arg;
    std::string want;
  } cases[] = {
      {"ROADMAP-r", wip_copy},
      {"ROADMAP-r.md", wip_copy},
      {"docs/roadmaps/amy/done/ROADMAP-r.md", wip_copy},  // the folder is not looked at
      {"elsewhere/ROADMAP-only-done", "✓ mls_complete: passed\n"},
  };
  // The last case has no wip copy, so lookup falls back to bob's done folder.
  for (const Case& c : cases) {
    RunResult r = p.Run({"barrier", c.arg, "--wave", "1", "--trust-local-gates"});
    EXPECT_EQ(section(r.out, "mls_complete"), c.want) << c.arg << r.err;
  }
  // roadmap_dir replaces docs/roadmaps and drops the namespacing, so nothing named ROADMAP-r
  // exists under plans.
  p.Write("vorlane.yaml", "roadmap_dir: plans\n");
  RunResult missing = p.Run({"barrier", "ROADMAP-r", "--wave", "1"});
  EXPECT_EQ(missing.err,
            "vorlane barrier: roadmap \"ROADMAP-r\" not found in wip/ nor done/ under plans\n");
  EXPECT_EQ(missing.status, 2);
}

// Gates run only from a roadmap that origin/main holds byte for byte,
// compared against the local remote-tracking ref without a fetch.
TEST(Barrier, OriginTrust) {
  // Each case writes the roadmap here before its setup, so every setup begins with the file
  // present.
  const std::string roadmap = "docs/roadmaps/done/ROADMAP-ship.md";
  // Wave 1's gate leaves gate-ran behind as proof it ran; wave 2 has no gates block at all.
  const std::string text = oneWave("1", {"touch gate-ran"}) +
                           "\n## Wave 2 — no gates\n\n### ML-2 docs\n**Status:** done\n\n"
                           "**Acceptance criteria:**\n- [x] written\n";
  struct Case {
    std::string name;
    std::function<void(const TempProject&)> setup;
    std::vector<std::string> flags;
    std::string gates;  // the gates check in the report; "" = passed
    RunOptions opts = {};
  };
  // Cases that expect passing also expect gate-ran; the others expect it missing.
  const std::vector<Case> cases = {
      {"no repository", [](const TempProject&) {}, {},
       notEvaluated("gates not evaluated: not a git repository" + kTrustHint)},
      {"no origin/main",
       [](const TempProject& p) {
         p.GitInit();
         p.CommitAll("local only");
       },
       {},
       notEvaluated("gates not evaluated: origin/main ref not available" + kTrustHint)},
      {"a wave without gates needs trust as well",
       [](const TempProject& p) {
         // Same setup as the case above: wave 2 is still not evaluated, so the trust check runs
         // even when there is no gate.
         p.GitInit();
         p.CommitAll("local only");
       },
       {"--wave", "2"},
       notEvaluated("gates not evaluated: origin/main ref not available" + kTrustHint)},
      {"not committed",
       [&](const TempProject& p) {
         // The roadmap is moved aside while publishing, so origin/main lacks it, then restored in
         // the work tree.
         p.GitInit();
         fs::rename(p.Path(roadmap), p.root() + "/aside.md");
         publish(p);
         fs::rename(p.root() + "/aside.md", p.Path(roadmap));
       },
       {},
       notEvaluated("gates not evaluated: roadmap is not committed in origin/main" + kTrustHint)},
      {"edited after the push",
       [&](const TempProject& p) {
         p.GitInit();
         publish(p);
         // A single extra newline makes the bytes differ from the committed copy.
         p.Write(roadmap, text + "\n");
       },
       {},
       notEvaluated("gates not evaluated: roadmap content differs from origin/main" + kTrustHint)},
      {"pushed, but the remote-tracking ref is older",
       [&](const TempProject& p) {
         // The bare origin holds the edit, but update-ref moves the tracking ref back one commit,
         // so the comparison sees the older content and refuses.
         p.GitInit();
         publish(p);
         p.Write(roadmap, text + "\n");
         p.CommitAll("edit");
         p.Git({"push", "-q", "origin", "main"});
         p.Git({"update-ref", "refs/remotes/origin/main", "HEAD~1"});
       },
       {},
       notEvaluated("gates not evaluated: roadmap content differs from origin/main" + kTrustHint)},
      {"edited, trusted locally",
       [&](const TempProject& p) {
         p.GitInit();
         publish(p);
         // The same edit as above, but --trust-local-gates skips the origin comparison and the
         // gate runs.
         p.Write(roadmap, text + "\n");
       },
       {"--trust-local-gates"},
       ""},
      {"trusted", [](const TempProject& p) {
         p.GitInit();
         publish(p);
       },
       {}, ""},
      {"trusted under a linked roadmap folder",
       [&](const TempProject& p) {
         p.GitInit();
         // plans links to docs/roadmaps, and the roadmap found through it is still matched against
         // origin/main.
         p.Write("vorlane.yaml", "roadmap_dir: plans\n");
         fs::create_directory_symlink("docs/roadmaps", p.Path("plans"));
         publish(p);
       },
       {}, ""},
      {"trusted from a working directory reached through a link",
       [&](const TempProject& p) {
         p.GitInit();
         publish(p);
         // The link points at the project directory and the run starts inside it.
         fs::create_directory_symlink(p.dir(), p.root() + "/link");
       },
       {}, "", {.env = {}, .cwd = "../link"}},
  };
  // A fresh project per case, so one case's origin or files cannot leak into the next.
  for (const Case& c : cases) {
    TempProject p;
    p.Write(roadmap, text);
    p.Write("docs/adr/.keep", "");
    c.setup(p);
    RunOptions opts = c.opts;
    // Sets PWD to the path through the link as a shell would, so the run sees a logical working
    // directory different from the physical one.
    if (!opts.cwd.empty()) opts.env.push_back({"PWD", p.root() + "/link"});
    std::vector<std::string> args = {"barrier", "ROADMAP-ship"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // Adds wave 1 unless the case chose a wave itself.
    if (c.flags.empty() || c.flags[0] != "--wave") {
      args.push_back("--wave");
      args.push_back("1");
    }
    RunResult r = p.Run(args, opts);
    // The wave label is always the last argument, whether added here or given by the case.
    const std::string wave = args.back();
    if (c.gates.empty()) {
      EXPECT_EQ(r.out, report("ROADMAP-ship.md", wave)) << c.name << r.err;
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_TRUE(p.Exists("gate-ran")) << c.name;
    } else {
      EXPECT_EQ(r.out, report("ROADMAP-ship.md", wave, c.gates)) << c.name << r.err;
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_FALSE(p.Exists("gate-ran")) << c.name;
    }
    // None of the trust outcomes writes to stderr; every reason appears in the report only.
    EXPECT_EQ(r.err, "") << c.name;
  }
}

// Every gate text is vetted before any gate runs; then every gate runs,
// whatever the ones before it did.
TEST(Barrier, GateVettingAndExits) {
  // The gates of oneWave start on line 13.
  auto incomplete = [](int line, const std::string& gate) {
    // Builds the detail line for a gate refused before anything runs, numbered by its line in the
    // roadmap.
    return "    - line " + std::to_string(line) +
           ": incomplete command — each line of the gates block runs as a separate sh -c "
           "(rule 5): " + gate + "\n";
  };
  struct Case {
    std::string name;
    std::vector<std::string> gates;
    std::string want;  // the gates check
    bool ran;          // the last gate, "touch ran", ran
  } cases[] = {
      {"a trailing backslash is cut short",
       {"echo a \\", "echo b \\\\\\", "touch ran"},
       "✗ gates: blocked\n" + incomplete(13, "echo a \\") + incomplete(14, "echo b \\\\\\"),
       false},
      {"an escaped backslash is sh's to judge", {"echo a \\\\", "touch ran"}, "✓ gates: passed\n",
       true},
      {"sh -n refuses an unfinished if", {"true", "if true; then", "touch ran"},
       "✗ gates: blocked\n" + incomplete(14, "if true; then"), false},
      {"failing and killed gates do not stop the others",
       {"exit 1", "exit 3", "kill -9 $$", "sleep 150 & echo $! >bg.pid", "touch ran"},
       "✗ gates: blocked\n    - exit 1: exit 1\n    - exit 3: exit 3\n    - kill -9 $$: exit -1\n",
       true},
  };
  // A refused gate blocks the run before any gate executes, so "touch ran" never runs in those
  // cases; otherwise every gate runs and each non-zero exit is listed, with a kill showing as exit
  // -1.
  for (const Case& c : cases) {
    TempProject p;
    p.Write("docs/adr/.keep", "");
    p.Write("docs/roadmaps/done/ROADMAP-g.md", oneWave("1", c.gates));
    RunResult r = p.Run({"barrier", "ROADMAP-g", "--wave", "1", "--trust-local-gates"});
    EXPECT_EQ(section(r.out, "gates"), c.want) << c.name << r.out;
    // A prefix test: a section starting with ✓ expects exit 0, any other expects 1.
    EXPECT_EQ(r.status, c.want.rfind("✓", 0) == 0 ? 0 : 1) << c.name;
    EXPECT_EQ(p.Exists("ran"), c.ran) << c.name;
    // A gate's background process may hold on to the gate's output; the
    // barrier waits for the gate alone (the run would hit the harness's
    // time limit otherwise).
    if (p.Exists("bg.pid")) ::kill(std::stoi(p.Read("bg.pid")), SIGKILL);
  }
}

// Without sh the gates cannot be vetted or run; without git the roadmap
// cannot be trusted. A gate cut short by its backslash needs no shell to be
// refused.
TEST(Barrier, NoShellOrGitOnPath) {
  // PATH points at an empty folder, so neither sh nor git can be found.
  TempProject p;
  p.Write("docs/adr/.keep", "");
  fs::create_directories(p.root() + "/empty-bin");
  const RunOptions no_tools = {.env = {{"PATH", p.root() + "/empty-bin"}}};
  p.Write("docs/roadmaps/done/ROADMAP-a.md", oneWave("1", {"true", "touch ran"}));
  // The gate ends in one backslash, so it is refused by the text check that needs no shell.
  p.Write("docs/roadmaps/done/ROADMAP-b.md", oneWave("1", {"echo \\"}));
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"barrier", "ROADMAP-a", "--wave", "1", "--trust-local-gates"}, notEvaluated(kShellMissing)},
      {{"barrier", "ROADMAP-a", "--wave", "1"},
       notEvaluated("gates not evaluated: git not found in PATH — install git to evaluate local "
                    "gates")},
      {{"barrier", "ROADMAP-b", "--wave", "1", "--trust-local-gates"},
       "✗ gates: blocked\n    - line 13: incomplete command — each line of the gates block runs "
       "as a separate sh -c (rule 5): echo \\\n"},
  };
  // With the trust flag the missing shell is reported; without it the missing git is reported
  // instead, and the ROADMAP-b case shows that the backslash check runs without sh. Every case
  // exits 1.
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args, no_tools);
    EXPECT_EQ(section(r.out, "gates"), c.want) << c.args[1] << r.out << r.err;
    EXPECT_EQ(r.status, 1);
  }
  // No case ran a gate, since ROADMAP-a is never evaluated without sh.
  EXPECT_FALSE(p.Exists("ran"));
}

// A gate that runs the barrier again: the inner barrier sees the stack of
// the evaluations around it and refuses to evaluate one of them again.
TEST(Barrier, ReentrancyThroughGates) {
  // The gate runs the built binary on the same roadmap, quoting its path for sh.
  const std::string bin = "\"" + VorlaneBinary() + "\" barrier ROADMAP-nest --trust-local-gates";
  const std::string roadmap = "docs/roadmaps/done/ROADMAP-nest.md";
  // Wave 1 runs the given gate; wave 2's gate saves the stack it sees to stack.json and every
  // case-variant of the variable's name to env.txt.
  auto nest = [&](const std::string& gate) {
    return oneWave("1", {gate}) +
           "\n## Wave 2 — inner\n\n### ML-2 x\n**Status:** ✅\n\n**Acceptance criteria:**\n"
           "- [x] ok\n\n" +
           gatesBlock({"printf '%s' \"$VORLANE_BARRIER_STACK\" > stack.json; env | grep -i "
                       "'^vorlane_barrier_stack=' > env.txt"});
  };
  // The message names wave 01 as typed by the inner call, although the enclosing run asked for
  // wave 1; both labels name the same wave.
  const std::string reentrant =
      "vorlane barrier: reentrant call — ROADMAP-nest.md wave 01 is already being evaluated by "
      "an enclosing barrier\n";
  struct Case {
    std::string name;
    std::string gate;
    std::string sibling;  // "link" or "hard": a folder beside the project reaching the roadmap
    int inner;            // the inner barrier's status
  } cases[] = {
      {"the same wave", bin + " --wave 01 2>inner.err", "", 2},
      {"the same file through a link", "cd ../link && " + bin + " --wave 01 2>../work/inner.err",
       "link", 2},
      {"the same file through a hard link",
       "cd ../hard && " + bin + " --wave 01 2>../work/inner.err", "hard", 2},
      {"another wave", bin + " --wave 2 >/dev/null", "", 0},
  };
  // The inner call's stderr is sent to inner.err in the project, through ../work when the gate
  // first changes into a sibling folder.
  for (const Case& c : cases) {
    TempProject p;
    p.Write("docs/adr/.keep", "");
    p.Write(roadmap, nest(c.gate));
    // A sibling tree mirrors the layout and reaches the roadmap by a symbolic or hard link; the
    // hard link shares no path with the original, so the inner barrier must recognise the file
    // itself.
    if (!c.sibling.empty()) {
      const std::string target = p.root() + "/" + c.sibling + "/" + roadmap;
      fs::create_directories(fs::path(target).parent_path());
      fs::create_directories(p.root() + "/" + c.sibling + "/docs/adr");
      if (c.sibling == "link")
        fs::create_symlink(p.Path(roadmap), target);
      else
        fs::create_hard_link(p.Path(roadmap), target);
    }
    // The outer run evaluates wave 1, so the gate's nested call is always enclosed by this
    // evaluation.
    RunResult r = p.Run({"barrier", "ROADMAP-nest", "--wave", "1", "--trust-local-gates"});
    if (c.inner == 0) {
      EXPECT_EQ(r.out, report("ROADMAP-nest.md", "1")) << c.name << r.err;
      EXPECT_EQ(r.status, 0) << c.name;
      // The stack lists the outer evaluation first and the inner one last, each with the roadmap's
      // full path.
      EXPECT_EQ(p.Read("stack.json"), R"j([{"roadmap":")j" + p.Path(roadmap) +
                                          R"j(","wave":"1"},{"roadmap":")j" + p.Path(roadmap) +
                                          R"j(","wave":"2"}])j")
          << c.name;
    } else {
      // The nested refusal exits 2, which the outer gate reports as its exit status.
      EXPECT_EQ(section(r.out, "gates"),
                "✗ gates: blocked\n    - " + c.gate + ": exit " + std::to_string(c.inner) + "\n")
          << c.name << r.err;
      EXPECT_EQ(r.status, 1) << c.name;
      EXPECT_EQ(p.Read("inner.err"), reentrant) << c.name;
    }
  }

  // An enclosing stack of three other evaluations still leaves room for
  // this one; the variable in any other case never reaches the gates.
  TempProject p;
  p.Write("docs/adr/.keep", "");
  p.Write(roadmap, nest("true"));
  const std::string other = R"j({"roadmap":"/elsewhere/r.md","wave":"2"})j";
  // Three enclosing entries plus this evaluation make four, one fewer than the depth refused in
  // UsageExits.
  RunResult r = p.Run({"barrier", "ROADMAP-nest", "--wave", "2", "--trust-local-gates"},
                      {.env = {{"VORLANE_BARRIER_STACK", "[" + other + "," + other + "," + other + "]"},
                               {"vorlane_barrier_stack", "lower"},
                               {"Vorlane_Barrier_Stack", "mixed"}}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string stack = "[" + other + "," + other + "," + other + R"j(,{"roadmap":")j" +
                            p.Path(roadmap) + R"j(","wave":"2"}])j";
  // The gate sees the inherited stack with this evaluation appended.
  EXPECT_EQ(p.Read("stack.json"), stack);
  // The grep matches the name in any case, so a single line shows that the lowercase and
  // mixed-case variables did not reach the gate.
  EXPECT_EQ(p.Read("env.txt"), "VORLANE_BARRIER_STACK=" + stack + "\n");
}

}  // namespace
}  // namespace vorlane::testing
