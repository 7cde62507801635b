// `vorlane validate` and `vorlane baseline` end to end: the origin anchor
// against a real bare repository, weakened rules, scope redirects, the
// baseline file, lenient mode and the exact output of both forms.
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace vorlane::testing {
namespace {

// End-to-end tests that run the built command in temporary projects and compare its exact stdout,
// stderr and exit status. The string constants and weakening() give the expected message texts.
// makeGovernedDirs, addBareOrigin and setUpLenientProject prepare projects, and itemsStartingWith
// pulls selected violations out of JSON output. Many Validate tests add a bare repository as
// origin, so the severity anchor is either unavailable (nothing fetched) or fed by branches that
// were pushed and fetched. Baseline tests write .vorlane-baseline.json in one run and check which
// findings a later validate run hides. Expected strings must match byte for byte, including the
// glyph prefixes and trailing newlines.
const std::string kUnavailable =
    "severity anchor unavailable: no refs found under refs/remotes/origin/ — ensure the workflow "
    "runs a git fetch for the default branch (e.g. git fetch --depth=1 --no-tags origin "
    "+refs/heads/main:refs/remotes/origin/main) before vorlane validate; rule severities that are "
    "lower in vorlane.yaml than their built-in defaults are overridden to prevent bypass";
// Warning for an anchor whose chosen default branch has no vorlane.yaml at its tip.
// AnchorReadsTheDefaultBranch shows it counts as one warning and causes no violation.
const std::string kConfigMissing =
    "origin/main:./vorlane.yaml not found — rule severities resolved from disk only (expected for "
    "a PR that adds vorlane.yaml for the first time; not a failure)";
// Printed alone on stderr, with empty stdout and status 1, by validate, validate --json and
// baseline alike. It carries its own "vorlane:" prefix and newline, unlike the "Error: " lines of
// later tests.
const std::string kMalformed =
    "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do arquivo "
    "antes de continuar.\n";
// The whole stdout of a run with nothing left to report. A run with only warnings ends instead
// with an "N warning(s)" line.
const std::string kOk = "✓ No violations found.\n";

// Violation text for a rule whose configured severity ranks below its built-in one while the
// anchor is unavailable. For example, ("stale_wip", "error", "warning") gives "... weakens rule
// stale_wip below built-in default (error → warning): ...". The rule id is pasted in as given, so
// the baseline test passes the escaped form it expects in the file.
std::string weakening(const std::string& rule, const std::string& builtin,
                      const std::string& value) {
  return "severity anchor unavailable and vorlane.yaml weakens rule " + rule +
         " below built-in default (" + builtin + " → " + value +
         "): commit the fetch step (vorlane-gate.yml / vorlane-validate.yml) to activate the "
         "anchor, or remove the rules: override to restore default severity";
}

// A project with its governance folders in place and nothing in them.
void makeGovernedDirs(const TempProject& p) {
  // The folders stay empty, so no artifact findings arise and only configuration, anchor and
  // guard-script findings remain to be checked.
  for (const char* d : {"docs/adr", "docs/req", "docs/roadmaps"})
    std::filesystem::create_directories(p.Path(d));
}

// A git project whose `origin` is a real bare repository next to it.
std::string addBareOrigin(const TempProject& p) {
  // root() is the parent of the project directory dir(), as the link test shows by writing
  // ../outside.json there. The bare repository therefore sits outside the tree being validated.
  std::string bare = p.root() + "/origin.git";
  p.Git({"init", "-q", "--bare", bare});
  // Adding the remote without fetching leaves refs/remotes/origin/ empty. That is the
  // unavailable-anchor state the callers rely on unless they push and fetch themselves.
  p.Git({"remote", "add", "origin", bare});
  return bare;
}

// A governed project with a bare origin and no anchor, in lenient mode for
// thirty more days with one rule turned off; returns the last lenient day.
std::string setUpLenientProject(const TempProject& p) {
  p.GitInit();
  makeGovernedDirs(p);
  addBareOrigin(p);
  // Thirty days ahead lies inside the accepted window. LenientModeDemotesViolations shows that
  // yesterday and 800 days ahead both fall back to strict.
  const std::string until = DateFromToday(30);
  // Turning wip_has_req off ranks below its built-in error, so a weakening violation exists for
  // lenient mode to demote.
  p.Write("vorlane.yaml", "governance_mode: lenient\nlenient_until: " + until +
                              "\nrules:\n  wip_has_req: off\n");
  return until;
}

// Strips trailing newlines and spaces, so rev-parse output can be glued into a push refspec.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST(Validate, WithoutAnAnchorTheWorkingFileDecides) {
  // Outside a work tree and without an origin remote, turning a rule off
  // needs no warning and produces no violation.
  for (bool git : {false, true}) {
    // The false pass runs outside any work tree; the true pass runs in a git repository that has
    // no origin remote. Both must print kOk with empty stderr.
    TempProject p;
    if (git) p.GitInit();
    makeGovernedDirs(p);
    p.Write("vorlane.yaml", "rules:\n  wip_has_req: off\n");
    RunResult r = p.Run({"validate"});
    EXPECT_EQ(r.out, kOk) << git;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Extra words are accepted and ignored.
    RunResult extra = p.Run({"validate", "extra", "words"});
    EXPECT_EQ(extra.out, r.out);
    EXPECT_EQ(extra.status, 0);
  }
}

TEST(Validate, UnfetchedOriginKeepsBuiltinFloorsAndReportsWeakening) {
  TempProject p;
  p.GitInit();
  makeGovernedDirs(p);
  addBareOrigin(p);  // nothing fetched: no refs under refs/remotes/origin/
  p.Write("vorlane.yaml", "rules:\n  wip_has_req: off\n");

  RunResult text = p.Run({"validate"});
  // Text form: warnings use "⚠  " with two spaces, violations use "✗ ". When there are violations,
  // no count line goes to stdout; the count goes to stderr after "Error: ".
  EXPECT_EQ(text.out, "⚠  " + kUnavailable + "\n✗ " + weakening("wip_has_req", "error", "off") +
                          "\n");
  EXPECT_EQ(text.err, "Error: 1 violation(s) found\n");
  EXPECT_EQ(text.status, 1);

  // JSON form: a summary with counts, mode and exit_code, then the violations and warnings arrays
  // of {rule, file, message}. Both anchor findings carry rule origin_main_anchor and an empty
  // file.
  RunResult json = p.Run({"validate", "--json"});
  EXPECT_EQ(json.out,
            "{\"summary\":{\"violations\":1,\"warnings\":1,\"mode\":\"strict\",\"exit_code\":1},"
            "\"violations\":[{\"rule\":\"origin_main_anchor\",\"file\":\"\",\"message\":\"" +
                weakening("wip_has_req", "error", "off") +
                "\"}],\"warnings\":[{\"rule\":\"origin_main_anchor\",\"file\":\"\",\"message\":\"" +
                kUnavailable + "\"}]}\n");
  EXPECT_EQ(json.err, "1 violation(s) found\n");  // bare, no usage
  EXPECT_EQ(json.status, 1);

  // GIT_ variables of a hook or CI job never reach the anchor's git.
  RunResult redirected =
      p.Run({"validate"}, {.env = {{"GIT_DIR", p.root() + "/nowhere"},
                                   {"GIT_WORK_TREE", p.root()},
                                   {"GIT_CEILING_DIRECTORIES", p.root()}}});
  // Identical output to the plain run proves that the bogus GIT_DIR and the ceiling did not reach
  // the git calls made for the anchor.
  EXPECT_EQ(redirected.out, text.out);
  EXPECT_EQ(redirected.status, 1);
}

TEST(Validate, WeakeningComparesWithTheBuiltinSeverity) {
  // note_orphan's built-in severity is warning, so warning and error are allowed and only off
  // weakens it. stale_wip's built-in is error, so warning already counts. In the last case "Error"
  // is not matched as error, but an unknown text ranks at the top, so wip_limit gives no
  // violation.
  struct Case {
    std::string rules;
    std::vector<std::string> violations;
  } cases[] = {
      {"  note_orphan: warning\n", {}},
      {"  note_orphan: error\n", {}},
      {"  note_orphan: off\n", {weakening("note_orphan", "warning", "off")}},
      {"  stale_wip: warning\n", {weakening("stale_wip", "error", "warning")}},
      // any id is examined; an unknown severity text ranks as error
      {"  made_up_rule: off\n  wip_limit: Error\n  req_has_adr: warning\n",
       {weakening("made_up_rule", "error", "off"), weakening("req_has_adr", "error", "warning")}},
  };
  TempProject p;
  p.GitInit();
  makeGovernedDirs(p);
  addBareOrigin(p);
  for (const Case& c : cases) {
    p.Write("vorlane.yaml", "rules:\n" + c.rules);
    RunResult r = p.Run({"validate"});
    std::string want = "⚠  " + kUnavailable + "\n";
    for (const std::string& v : c.violations) want += "✗ " + v + "\n";
    // With no violations, the single anchor warning is counted on stdout and the status is 0.
    if (c.violations.empty()) want += "1 warning(s)\n";
    EXPECT_EQ(r.out, want) << c.rules;
    EXPECT_EQ(r.status, c.violations.empty() ? 0 : 1) << c.rules;
  }
}

TEST(Validate, AnchorReadsTheDefaultBranch) {
  // Each case pushes chosen commits to named origin branches and then fetches. The cases show main
  // preferred over master and other names. With neither present, only an origin/HEAD pointer
  // selects a branch; develop and release alone leave the anchor unavailable.
  struct Case {
    std::vector<std::string> withConfig;     // branches whose tip has vorlane.yaml
    std::vector<std::string> withoutConfig;  // branches whose tip has none
    bool originHead;
    std::string warning;  // "" = the anchor loaded
  } cases[] = {
      {{"main"}, {}, false, ""},
      {{"master"}, {}, false, ""},
      {{"develop"}, {"main"}, false, kConfigMissing},   // main wins over develop
      {{"main"}, {"master"}, false, ""},                // main wins over master
      {{"develop", "release"}, {}, false, kUnavailable},  // no default branch
      {{}, {"trunk"}, true, kConfigMissing},            // the only one, origin/HEAD aside
  };
  for (const Case& c : cases) {
    TempProject p;
    p.GitInit();
    makeGovernedDirs(p);
    addBareOrigin(p);
    p.Write("README.md", "x\n");
    p.CommitAll("without config");
    // Two commits, the first without the config file and the second with it. Pushing one of these
    // hashes to a branch sets whether that branch's tip carries vorlane.yaml.
    std::string without = trimmed(p.Git({"rev-parse", "HEAD"}));
    p.Write("vorlane.yaml", "rules:\n  wip_has_req: off\n");
    p.CommitAll("with config");
    std::string with = trimmed(p.Git({"rev-parse", "HEAD"}));
    for (const std::string& b : c.withConfig) p.Git({"push", "-q", "origin", with + ":refs/heads/" + b});
    for (const std::string& b : c.withoutConfig)
      p.Git({"push", "-q", "origin", without + ":refs/heads/" + b});
    p.Git({"fetch", "-q", "origin"});
    if (c.originHead)
      p.Git({"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/trunk"});

    RunResult r = p.Run({"validate"});
    std::string want;
    if (c.warning.empty()) {
      want = kOk;  // the committed file turns wip_has_req off: any value is allowed
    } else {
      want = "⚠  " + c.warning + "\n";
      // When the anchor is unavailable, the disk file's off setting is a weakening violation. When
      // only the config is missing from the branch, the disk file decides and just the warning
      // remains.
      if (c.warning == kUnavailable)
        want += "✗ " + weakening("wip_has_req", "error", "off") + "\n";
      else
        want += "1 warning(s)\n";
    }
    EXPECT_EQ(r.out, want) << ::testing::PrintToString(c.withConfig)
                           << ::testing::PrintToString(c.withoutConfig);
  }
}

// The violations of `validate --json` whose message starts with `prefix`.
std::vector<nlohmann::json> itemsStartingWith(const RunResult& r, const std::string& prefix) {
  std::vector<nlohmann::json> out;
  // With exceptions disabled, bad input yields a discarded value instead of throwing. The test
  // records a non-fatal failure and returns nothing, so the caller's size assertion stops the
  // test.
  nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
  if (doc.is_discarded()) {
    ADD_FAILURE() << "not JSON: " << r.out << r.err;
    return out;
  }
  for (const auto& item : doc["violations"])
    if (item["message"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(item);
  return out;
}

TEST(Validate, ScopeRedirects) {
  TempProject p;
  p.GitInit();
  makeGovernedDirs(p);
  addBareOrigin(p);
  // Only adr_dirs is set, so the committed req_dir is the default docs/req, as the later message
  // "from \"docs/req\"" confirms.
  p.Write("vorlane.yaml", "adr_dirs:\n  - docs/adr\n  - docs/adr-old\n");
  for (int i = 1; i <= 7; ++i) p.Write("docs/req/REQ-2026-01-0" + std::to_string(i) + "-x.md", "");
  p.Write("docs/adr-old/ADR-0001-old.md", "");
  p.CommitAll("governed");
  // A push also updates refs/remotes/origin/main, so the anchor finds this commit without a fetch.
  // The deletions that follow make the disk differ from origin/main.
  p.Git({"push", "-q", "origin", "main"});
  std::filesystem::remove_all(p.Path("docs/req"));
  std::filesystem::remove_all(p.Path("docs/adr-old"));
  std::filesystem::create_directories(p.Path("docs/requirements"));

  // Same directories written differently: nothing is compared.
  p.Write("vorlane.yaml", "req_dir: ./docs/req/\nadr_dirs:\n  - docs/adr-old/\n  - docs/adr\n");
  EXPECT_TRUE(itemsStartingWith(p.Run({"validate", "--json"}), "scope redirect").empty());

  // req_dir moved without its documents: seven lost, five listed.
  p.Write("vorlane.yaml",
          "req_dir: docs/requirements\nadr_dirs:\n  - docs/adr\n  - docs/adr-old\n");
  auto items = itemsStartingWith(p.Run({"validate", "--json"}), "scope redirect");
  ASSERT_EQ(items.size(), 1u);
  // Only the first five names are listed, followed by "(and 2 more)". For req_dir the item's file
  // is the old path and its rule is empty.
  EXPECT_EQ(items[0]["message"],
            "scope redirect: req_dir changed from \"docs/req\" (origin/main) to "
            "\"docs/requirements\" (disk) — 7 artifact(s) committed in origin/main under the "
            "original path are no longer visible in any governance directory on disk: "
            "REQ-2026-01-01-x.md, REQ-2026-01-02-x.md, REQ-2026-01-03-x.md, REQ-2026-01-04-x.md, "
            "REQ-2026-01-05-x.md (and 2 more). Move the artifacts to the new path before changing "
            "req_dir, or revert the path change.");
  EXPECT_EQ(items[0]["rule"], "");
  EXPECT_EQ(items[0]["file"], "docs/req");

  // Five of them moved along, one now visible under the roadmaps: one left.
  for (int i = 1; i <= 5; ++i)
    p.Write("docs/requirements/REQ-2026-01-0" + std::to_string(i) + "-x.md", "");
  // A REQ under docs/roadmaps/done counts as visible, because any governance directory on disk is
  // searched, not only the new req_dir.
  p.Write("docs/roadmaps/done/REQ-2026-01-06-x.md", "");
  items = itemsStartingWith(p.Run({"validate", "--json"}), "scope redirect");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0]["message"].get<std::string>().find(
                "— 1 artifact(s) committed in origin/main under the original path are no longer "
                "visible in any governance directory on disk: REQ-2026-01-07-x.md. Move"),
            std::string::npos);

  // A repeated ADR directory must not hide the one that was dropped.
  p.Write("docs/requirements/REQ-2026-01-06-x.md", "");
  p.Write("docs/requirements/REQ-2026-01-07-x.md", "");
  // docs/adr-old is dropped while docs/adr appears twice. The count of entries is unchanged, but
  // the missing directory must still be reported, and an adr_dirs item has an empty file.
  p.Write("vorlane.yaml",
          "req_dir: docs/requirements\nadr_dirs:\n  - docs/adr\n  - docs/adr\n");
  items = itemsStartingWith(p.Run({"validate", "--json"}), "scope redirect");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["message"],
            "scope redirect: adr_dirs changed from [docs/adr docs/adr-old] (origin/main) to "
            "[docs/adr docs/adr] (disk) — 1 artifact(s) committed in origin/main under the "
            "original paths are no longer visible in any governance directory on disk: "
            "ADR-0001-old.md. Move the artifacts to the new paths before changing adr_dirs, or "
            "revert the path change.");
  EXPECT_EQ(items[0]["file"], "");

  // A new req_dir that contains the old one does not make the documents
  // still lying there count as visible.
  std::filesystem::remove_all(p.Path("docs/requirements"));
  std::filesystem::remove_all(p.Path("docs/roadmaps/done"));
  for (int i = 1; i <= 7; ++i) p.Write("docs/req/REQ-2026-01-0" + std::to_string(i) + "-x.md", "");
  // docs is an ancestor of docs/req, where all seven files lie again. ADR-0001-old.md is restored
  // so that only the req_dir finding remains.
  p.Write("vorlane.yaml", "req_dir: docs\nadr_dirs:\n  - docs/adr\n  - docs/adr-old\n");
  p.Write("docs/adr-old/ADR-0001-old.md", "");
  items = itemsStartingWith(p.Run({"validate", "--json"}), "scope redirect");
  ASSERT_EQ(items.size(), 1u);
  // The count stays seven, so none of the files still under docs/req counted as visible.
  EXPECT_NE(items[0]["message"].get<std::string>().find("7 artifact(s)"), std::string::npos)
      << items[0]["message"];
}

TEST(Validate, MalformedConfigurationEndsTheCommand) {
  // Two malformed inputs: an unclosed flow sequence, and two YAML documents in one file. The
  // second shows that a multi-document file is rejected as malformed.
  for (const char* content : {"rules: [\n", "a: 1\n---\nb: 2\n"}) {
    TempProject p;
    p.Write("vorlane.yaml", content);
    for (auto args : {std::vector<std::string>{"validate"}, {"validate", "--json"}, {"baseline"}}) {
      RunResult r = p.Run(args);
      EXPECT_EQ(r.out, "") << content << args.back();
      EXPECT_EQ(r.err, kMalformed) << content << args.back();
      EXPECT_EQ(r.status, 1);
    }
    // The baseline command failed before writing, so no file is left behind.
    EXPECT_FALSE(p.Exists(".vorlane-baseline.json"));
  }
}

TEST(Baseline, RoundTripAndFileFormat) {
  TempProject p;
  p.GitInit();
  makeGovernedDirs(p);
  addBareOrigin(p);
  p.Write("vorlane.yaml", "rules:\n  wip_has_req: off\n  \"x<y>&z\": off\n");

  // The two off rules give two weakening violations, plus the anchor warning. The extra argument
  // is ignored.
  RunResult b = p.Run({"baseline", "ignored"});
  EXPECT_EQ(b.out, "Baseline gravado: 2 violations, 1 warnings\n");
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(b.status, 0);
  std::string file = p.Read(".vorlane-baseline.json");
  re2::StringPiece rest(file);
  // Consume advances rest past the matched "created" line, which needs a UTC timestamp in Z form.
  // The remainder is then compared exactly: two-space indentation and no trailing newline.
  ASSERT_TRUE(re2::RE2::Consume(
      &rest, R"(\{\n  "created": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ",\n)"))
      << file;
  EXPECT_EQ(std::string(rest.data(), rest.size()),
            "  \"violations\": [\n    \"" + weakening("wip_has_req", "error", "off") +
                "\",\n    \"" +
                weakening("x\\u003cy\\u003e\\u0026z", "error", "off") + "\"\n  ],\n  \"warnings\": [\n    \"" + kUnavailable + "\"\n  ]\n}");
  struct stat st;
  ASSERT_EQ(::stat(p.Path(".vorlane-baseline.json").c_str(), &st), 0);
  // The mask keeps the permission and special bits, which must be exactly rw-r--r--.
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // Everything recorded is hidden now.
  RunResult v = p.Run({"validate"});
  // Every recorded text is hidden, the warning included, so the output is kOk rather than a count
  // line.
  EXPECT_EQ(v.out, kOk);
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(p.Run({"validate", "--json"}).out,
            "{\"summary\":{\"violations\":0,\"warnings\":0,\"mode\":\"strict\",\"exit_code\":0},"
            "\"violations\":[],\"warnings\":[]}\n");

  // A changed text is a new finding.
  p.Write("vorlane.yaml", "rules:\n  wip_has_req: warning\n");
  v = p.Run({"validate"});
  EXPECT_EQ(v.out, "✗ " + weakening("wip_has_req", "error", "warning") + "\n");
  EXPECT_EQ(v.status, 1);

  // A text recorded as a warning does not hide the same text as a violation.
  p.Write(".vorlane-baseline.json",
          "{\"warnings\": [\"" + weakening("wip_has_req", "error", "warning") + "\"]}");
  v = p.Run({"validate"});
  EXPECT_EQ(v.out, "⚠  " + kUnavailable + "\n✗ " + weakening("wip_has_req", "error", "warning") +
                       "\n");
}

TEST(Baseline, EmptyRunWritesNullLists) {
  TempProject p;
  makeGovernedDirs(p);
  // Without git there is no anchor warning, so nothing is found at all.
  RunResult b = p.Run({"baseline"});
  EXPECT_EQ(b.out, "Baseline gravado: 0 violations, 0 warnings\n");
  std::string file = p.Read(".vorlane-baseline.json");
  // With no findings, both lists are written as null rather than [].
  const std::string tail = "Z\",\n  \"violations\": null,\n  \"warnings\": null\n}";
  ASSERT_GT(file.size(), tail.size());
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

TEST(Baseline, UnreadableBaselineFailsValidateButNotBaseline) {
  TempProject p;
  makeGovernedDirs(p);
  std::filesystem::create_directories(p.Path(".vorlane-baseline.json"));
  // A directory in place of the baseline file makes validate fail before printing any findings.
  // The text form prefixes "Error: ", and the JSON form prints the message bare.
  RunResult text = p.Run({"validate"});
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "Error: erro ao carregar baseline: not a regular file\n");
  EXPECT_EQ(text.status, 1);
  RunResult json = p.Run({"validate", "--json"});
  EXPECT_EQ(json.out, "");
  EXPECT_EQ(json.err, "erro ao carregar baseline: not a regular file\n");
  EXPECT_EQ(json.status, 1);

  std::filesystem::remove(p.Path(".vorlane-baseline.json"));
  p.Write(".vorlane-baseline.json", "{not json");
  text = p.Run({"validate"});
  // Unparsable content gets a nested "erro ao ler baseline: " prefix; only this prefix is checked.
  EXPECT_EQ(text.err.rfind("Error: erro ao carregar baseline: erro ao ler baseline: ", 0), 0u)
      << text.err;
  EXPECT_EQ(text.status, 1);
  // The baseline command never reads the old file, so it can repair it.
  EXPECT_EQ(p.Run({"baseline"}).status, 0);
  EXPECT_EQ(p.Run({"validate"}).out, kOk);
}

TEST(Baseline, WriteThroughALinkIsRefused) {
  TempProject p;
  makeGovernedDirs(p);
  p.Write("../outside.json", "keep");
  // The baseline path is a symbolic link to a file outside the project directory.
  ASSERT_EQ(::symlink((p.root() + "/outside.json").c_str(),
                      p.Path(".vorlane-baseline.json").c_str()),
            0);
  RunResult r = p.Run({"baseline"});
  EXPECT_EQ(r.out, "");
  const std::string target = p.dir() + "/.vorlane-baseline.json";
  // Two stderr lines are expected: first a "vorlane: refusing write to" line, then the same reason
  // after "Error: erro ao salvar baseline: ".
  EXPECT_EQ(r.err.rfind("vorlane: refusing write to " + target + ": ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nError: erro ao salvar baseline: refusing write to " + target + ": "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.status, 1);
  std::ifstream f(p.root() + "/outside.json");
  std::string kept((std::istreambuf_iterator<char>(f)), {});
  // The link target must keep its content untouched.
  EXPECT_EQ(kept, "keep");
}

TEST(Baseline, CredentialGuardFindingsAreNeverHidden) {
  // Both guard scripts diverge from their templates: two integrity warnings
  // of two rules. The baseline records both but hides only the git-branch
  // one; the credential-guard rules are always reported again.
  TempProject p;
  makeGovernedDirs(p);
  p.Write("scripts/vorlane-credential-guard.sh", "edited\n");
  p.Write("scripts/vorlane-git-branch-guard.sh", "edited\n");
  const std::string diverges =
      " content diverges from the template this version of vorlane generates — if you did not "
      "edit this file by hand, run `vorlane update` to regenerate it";
  const std::string cred = "scripts/vorlane-credential-guard.sh" + diverges;
  const std::string git = "scripts/vorlane-git-branch-guard.sh" + diverges;
  // ASSERT stops the test if the premise fails: both scripts warn, credential guard first.
  ASSERT_EQ(p.Run({"validate"}).out, "⚠  " + cred + "\n⚠  " + git + "\n2 warning(s)\n");

  EXPECT_EQ(p.Run({"baseline"}).out, "Baseline gravado: 0 violations, 2 warnings\n");
  RunResult r = p.Run({"validate"});
  // After the baseline only the credential-guard warning remains, and the status stays 0.
  EXPECT_EQ(r.out, "⚠  " + cred + "\n1 warning(s)\n");
  EXPECT_EQ(r.status, 0);
  // The remaining item names rule credential_guard_script_integrity.
  EXPECT_EQ(p.Run({"validate", "--json"}).out,
            "{\"summary\":{\"violations\":0,\"warnings\":1,\"mode\":\"strict\",\"exit_code\":0},"
            "\"violations\":[],\"warnings\":[{\"rule\":\"credential_guard_script_integrity\","
            "\"file\":\"\",\"message\":\"" + cred + "\"}]}\n");
}

TEST(Validate, LenientModeDemotesViolations) {
  TempProject p;
  const std::string until = setUpLenientProject(p);
  RunResult text = p.Run({"validate"});
  // Lenient output starts with a banner naming the last day. Both findings are then printed as
  // warnings and counted, and the exit status is 0.
  EXPECT_EQ(text.out, "[LENIENT MODE] Governance violations treated as warnings until " + until +
                          "\n⚠  " + kUnavailable + "\n⚠  " +
                          weakening("wip_has_req", "error", "off") + "\n2 warning(s)\n");
  EXPECT_EQ(text.status, 0);
  RunResult json = p.Run({"validate", "--json"});
  // In JSON the mode reads lenient and the violations array is empty. The demoted weakening item
  // is the last warning.
  EXPECT_NE(json.out.find("\"mode\":\"lenient\",\"exit_code\":0},\"violations\":[],"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"rule\":\"origin_main_anchor\",\"file\":\"\",\"message\":\"" +
                          weakening("wip_has_req", "error", "off") + "\"}]}\n"),
            std::string::npos);
  EXPECT_EQ(json.status, 0);

  // Past, too far ahead, or not exactly "lenient": strict, without a word.
  for (std::string config :
       {"governance_mode: lenient\nlenient_until: " + DateFromToday(-1) + "\n",
        "governance_mode: lenient\nlenient_until: " + DateFromToday(800) + "\n",
        "governance_mode: Lenient\nlenient_until: " + until + "\n",
        "governance_mode: lenient\nlenient_until: \"" + until + " \"\n"}) {
    // The variants are yesterday, 800 days ahead, a capital L, and a quoted date with a trailing
    // space. Each gives strict output with no banner and status 1.
    p.Write("vorlane.yaml", config + "rules:\n  wip_has_req: off\n");
    RunResult r = p.Run({"validate"});
    EXPECT_EQ(r.out, "⚠  " + kUnavailable + "\n✗ " + weakening("wip_has_req", "error", "off") +
                         "\n")
        << config;
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Validate, LenientKeepsTwoRulesAndComesAfterTheBaseline) {
  TempProject p;
  const std::string until = setUpLenientProject(p);
  // A backlog roadmap that links to a missing REQ: a ref_targets_exist finding.
  p.Write("docs/roadmaps/backlog/ROADMAP-2026-12-01-x.md",
          "---\nstatus: backlog\nreq: docs/req/REQ-2026-12-01-gone.md\n---\n"
          "REQ: docs/req/REQ-2026-12-01-gone.md\n");
  const std::string missing =
      "roadmap \"ROADMAP-2026-12-01-x.md\" links to REQ \"docs/req/REQ-2026-12-01-gone.md\" which "
      "does not exist";
  const std::string banner =
      "[LENIENT MODE] Governance violations treated as warnings until " + until + "\n";

  // The weakening violation is demoted; the kept rule still fails the gate.
  RunResult text = p.Run({"validate"});
  // The weakening violation is demoted, but the missing-REQ finding stays a violation. It sets the
  // status to 1 and puts the count on stderr.
  EXPECT_EQ(text.out, banner + "⚠  " + kUnavailable + "\n⚠  " +
                          weakening("wip_has_req", "error", "off") + "\n✗ " + missing + "\n");
  EXPECT_EQ(text.err, "Error: 1 violation(s) found\n");
  EXPECT_EQ(text.status, 1);
  RunResult json = p.Run({"validate", "--json"});
  EXPECT_NE(json.out.find("{\"summary\":{\"violations\":1,\"warnings\":2,\"mode\":\"lenient\","
                          "\"exit_code\":1},\"violations\":[{\"rule\":\"ref_targets_exist\","
                          "\"file\":\"ROADMAP-2026-12-01-x.md\","),
            std::string::npos)
      << json.out;
  EXPECT_EQ(json.err, "1 violation(s) found\n");
  EXPECT_EQ(json.status, 1);

  // The baseline records the run before any demotion, and the filter runs
  // before the demotion: the recorded violations are hidden, not demoted.
  EXPECT_EQ(p.Run({"baseline"}).out, "Baseline gravado: 2 violations, 1 warnings\n");
  RunResult after = p.Run({"validate"});
  // The banner is still printed even though every finding is hidden.
  EXPECT_EQ(after.out, banner + kOk);
  EXPECT_EQ(after.status, 0);
}

}  // namespace
}  // namespace vorlane::testing
