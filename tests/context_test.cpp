// `vorlane context` end to end: the exact Markdown and JSON forms, the
// score, roadmap folders per namespace, and the failures it reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "harness.h"

namespace vorlane::testing {
namespace {

// A project with its governance folders in place and nothing in them.
void makeGovernedDirs(const TempProject& p) {
  // Creates the three governance folders empty, so a run has no documents and no findings to
  // score.
  for (const char* d : {"docs/adr", "docs/req", "docs/roadmaps"})
    std::filesystem::create_directories(p.Path(d));
}

// A complete, valid chain: one accepted ADR, one open REQ linking it and
// its backlog roadmap, which links back.
void writeCleanChain(const TempProject& p) {
  makeGovernedDirs(p);
  p.Write("docs/adr/ADR-001-db.md", "---\nstatus: Accepted\ndate: 2026-01-01\n---\n# DB\n");
  // The REQ links both the ADR and the roadmap path, and the roadmap links back to the REQ, which
  // closes the chain.
  p.Write("docs/req/REQ-001-login.md",
          "---\nstatus: Open\ndate: 2026-01-02\nadr: docs/adr/ADR-001-db.md\n"
          "roadmap: docs/roadmaps/backlog/ROADMAP-2026-01-03-login.md\n---\n# Login\n");
  p.Write("docs/roadmaps/backlog/ROADMAP-2026-01-03-login.md",
          "---\nstatus: backlog\ndate: 2026-01-03\nreq: docs/req/REQ-001-login.md\n---\n# Login\n");
}

// The findings of `validate --json` in the same project, as texts.
void validateFindings(const TempProject& p, std::vector<std::string>* violations,
                      std::vector<std::string>* warnings) {
  // Parses stdout as JSON and throws if it is not. Messages keep validate's order, so the
  // expectations built from them require the context to list findings in that same order.
  RunResult v = p.Run({"validate", "--json"});
  nlohmann::json doc = nlohmann::json::parse(v.out);
  for (const auto& item : doc["violations"]) violations->push_back(item["message"]);
  for (const auto& item : doc["warnings"]) warnings->push_back(item["message"]);
}

// The lines of one Markdown section, its heading included, up to the blank
// line that ends it.
std::string section(const std::string& md, const std::string& heading) {
  // Returns "" when the heading is absent. `end + 1` keeps the last line's newline but drops the
  // blank line. For "## A\n- x\n\n## B" with heading "## A", the result is "## A\n- x\n". Without
  // a blank line after it, the section runs to the end.
  size_t start = md.find(heading);
  if (start == std::string::npos) return "";
  size_t end = md.find("\n\n", start);
  return md.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// With no documents and no violations the score is 40. In JSON, empty lists print as null, never
// as [].
TEST(Context, EmptyProjectScoresFortyInEveryForm) {
  TempProject p;
  makeGovernedDirs(p);
  const std::string md =
      "# vorlane governance context\n"
      "\n"
      "**Governance score:** 40/100\n"
      "\n"
      "## ADRs (0)\n"
      "- (none)\n"
      "\n"
      "## REQs (0)\n"
      "- (none)\n"
      "\n"
      "## Roadmaps (0)\n"
      "- (none)\n";
  const std::string json =
      "{\n"
      "  \"score\": 40,\n"
      "  \"violations\": null,\n"
      "  \"warnings\": null,\n"
      "  \"adrs\": null,\n"
      "  \"reqs\": null,\n"
      "  \"roadmaps\": null\n"
      "}\n";
  // Only a format value of exactly "json" switches to JSON. Any other value, including "JSON",
  // prints Markdown, and positional words are ignored.
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"context"}, md},
      {{"context", "--format", "md"}, md},
      {{"context", "--format=yaml", "ignored", "words"}, md},  // unknown formats print Markdown
      {{"context", "--format", "JSON"}, md},                   // only "json" exactly is JSON
      {{"context", "--format=json"}, json},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args.back();
    EXPECT_EQ(r.err, "") << c.args.back();
    EXPECT_EQ(r.out, c.want) << c.args.back();
  }
}

TEST(Context, DocumentsAndFindingsExactBytes) {
  TempProject p;
  writeCleanChain(p);
  // Header-line statuses: after a quote mark, and with a further field.
  p.Write("docs/adr/ADR-002-cache.md", "# Cache\n\n> | Status: Proposed | Date: 2026-01-05 |\n");
  p.Write("docs/adr/ADR-003-queue.md", "# Queue\n\nNo status at all.\n");
  // An empty frontmatter status falls back to the "| Status: Draft |" header line, even with CRLF
  // endings.
  p.Write("docs/req/REQ-002-export.md",
          "---\nstatus: \"\"\ndate: 2026-01-06\n---\n# Export\r\n"
          "| Status: Draft | Blocked by ADRs: ADR-002-cache.md |\r\n");
  // A REQ that cannot be read has no status.
  ASSERT_EQ(symlink("missing.md", p.Path("docs/req/REQ-003-gone.md").c_str()), 0);
  p.Write("docs/roadmaps/done/ROADMAP-2026-01-07-old.md", "---\ndate: 2026-01-07\n---\n# Old\n");
  // The quoted status appears as Shipped in JSON, while Markdown shows the folder state [done].
  // Roadmap brackets in Markdown always show the folder.
  p.Write("docs/roadmaps/done/ROADMAP-2026-01-08-b.md", "---\nstatus: 'Shipped'\n---\n");
  // The text file and the directory named folder.md are not listed, which keeps the roadmap count
  // at 5.
  p.Write("docs/roadmaps/done/notes.txt", "not a roadmap\n");
  std::filesystem::create_directories(p.Path("docs/roadmaps/done/folder.md"));
  // A named pipe is never waited on: it reads as empty.
  std::filesystem::create_directories(p.Path("docs/roadmaps/abandoned"));
  ASSERT_EQ(mkfifo(p.Path("docs/roadmaps/abandoned/ROADMAP-2026-01-09-pipe.md").c_str(), 0644), 0);
  // The analyzing folder is not part of the context.
  p.Write("docs/roadmaps/analyzing/ROADMAP-2026-01-10-idea.md", "---\nstatus: analyzing\n---\n");
  p.Write("docs/roadmaps/wip/ROADMAP-2026-01-11-now.md",
          "---\nstatus: wip\nreq: docs/req/REQ-001-login.md\n---\n# Now\n");

  std::vector<std::string> violations, warnings;
  validateFindings(p, &violations, &warnings);
  // The Violations section below is appended unconditionally, so the run must have at least one
  // violation for the expected text to match.
  ASSERT_FALSE(violations.empty());  // two ADRs without frontmatter at least

  std::string md =
      "# vorlane governance context\n"
      "\n"
      "**Governance score:** 60/100\n"
      "\n"
      "## ADRs (3)\n"
      "- ADR-001-db.md [Accepted]\n"
      "- ADR-002-cache.md [Proposed]\n"
      "- ADR-003-queue.md [unknown]\n"
      "\n"
      "## REQs (3)\n"
      "- REQ-001-login.md [Open]\n"
      "- REQ-002-export.md [Draft]\n"
      "- REQ-003-gone.md [unknown]\n"
      "\n"
      "## Roadmaps (5)\n"
      "- ROADMAP-2026-01-11-now.md [wip]\n"
      "- ROADMAP-2026-01-03-login.md [backlog]\n"
      "- ROADMAP-2026-01-07-old.md [done]\n"
      "- ROADMAP-2026-01-08-b.md [done]\n"
      "- ROADMAP-2026-01-09-pipe.md [abandoned]\n";
  // The findings come from validate's own run, so their texts are not hard-coded here.
  md += "\n## Violations (" + std::to_string(violations.size()) + ")\n";
  for (const std::string& v : violations) md += "- " + v + "\n";
  if (!warnings.empty()) {
    md += "\n## Warnings (" + std::to_string(warnings.size()) + ")\n";
    for (const std::string& w : warnings) md += "- " + w + "\n";
  }
  RunResult r = p.Run({"context"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, md);

  // Builds one JSON object at the command's indentation. An empty `state` omits the key, which is
  // how ADRs and REQs are written.
  auto entry = [](const char* type, const char* file, const char* status,
                  const char* state) -> std::string {
    std::string s = std::string("    {\n      \"type\": \"") + type + "\",\n      \"file\": \"" +
                    file + "\",\n      \"status\": \"" + status + "\"";
    if (*state != '\0') s += std::string(",\n      \"state\": \"") + state + "\"";
    return s + "\n    }";
  };
  auto texts = [](const std::vector<std::string>& items) -> std::string {
    if (items.empty()) return "null";
    std::string s = "[\n";
    for (size_t i = 0; i < items.size(); ++i) {
      std::string quoted = nlohmann::json(items[i]).dump();
      s += "    " + quoted + (i + 1 < items.size() ? ",\n" : "\n");
    }
    return s + "  ]";
  };
  std::string json =
      "{\n"
      "  \"score\": 60,\n"
      "  \"violations\": " + texts(violations) + ",\n"
      "  \"warnings\": " + texts(warnings) + ",\n"
      "  \"adrs\": [\n" +
      entry("ADR", "ADR-001-db.md", "Accepted", "") + ",\n" +
      entry("ADR", "ADR-002-cache.md", "Proposed", "") + ",\n" +
      entry("ADR", "ADR-003-queue.md", "unknown", "") + "\n"
      "  ],\n"
      "  \"reqs\": [\n" +
      entry("REQ", "REQ-001-login.md", "Open", "") + ",\n" +
      entry("REQ", "REQ-002-export.md", "Draft", "") + ",\n" +
      entry("REQ", "REQ-003-gone.md", "unknown", "") + "\n"
      "  ],\n"
      "  \"roadmaps\": [\n" +
      entry("ROADMAP", "ROADMAP-2026-01-11-now.md", "wip", "wip") + ",\n" +
      entry("ROADMAP", "ROADMAP-2026-01-03-login.md", "backlog", "backlog") + ",\n" +
      entry("ROADMAP", "ROADMAP-2026-01-07-old.md", "done", "done") + ",\n" +
      entry("ROADMAP", "ROADMAP-2026-01-08-b.md", "Shipped", "done") + ",\n" +
      entry("ROADMAP", "ROADMAP-2026-01-09-pipe.md", "abandoned", "abandoned") + "\n"
      "  ]\n"
      "}\n";
  r = p.Run({"context", "--format", "json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, json);
}

// Worked values: three document kinds at 20 each plus 40 for a clean run gives 100. The same chain
// with the strict missing-folder violation gives 60, and an empty project with it gives 0.
TEST(Context, ScoreAtItsBoundaries) {
  // Each document kind adds 20, a run without violations 40; a missing ADR
  // folder under strict_ci_paths is a violation that costs those 40.
  const std::string kStrictMissingADRDir =
      "adr_dirs:\n  - docs/adr\n  - docs/gone\nstrict_ci_paths: true\n";
  struct Case {
    const char* name;
    bool chain;
    const char* config;
    int score;
    bool clean;
  } cases[] = {
      {"empty and clean", false, "", 40, true},
      {"empty with a violation", false, kStrictMissingADRDir.c_str(), 0, false},
      {"full chain and clean", true, "", 100, true},
      {"full chain with a violation", true, kStrictMissingADRDir.c_str(), 60, false},
  };
  for (const Case& c : cases) {
    TempProject p;
    if (c.chain)
      writeCleanChain(p);
    else
      makeGovernedDirs(p);
    if (*c.config != '\0') p.Write("vorlane.yaml", c.config);
    RunResult r = p.Run({"context", "--format", "json"});
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    // Parsing without exceptions turns output that is not JSON into a failed assertion instead of
    // an uncaught throw.
    nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << c.name << r.out;
    EXPECT_EQ(doc["score"], c.score) << c.name;
    // A clean run is exactly the case where violations prints as null.
    EXPECT_EQ(doc["violations"].is_null(), c.clean) << c.name;
  }
}

TEST(Context, OneKindAloneAndAnalyzingRoadmaps) {
  // An ADR alone gives 20; a roadmap that is only being analysed gives nothing.
  TempProject p;
  makeGovernedDirs(p);
  p.Write("docs/roadmaps/analyzing/ROADMAP-2026-01-10-idea.md", "---\nstatus: analyzing\n---\n");
  // The analyzing roadmap is neither listed nor scored, so the score stays at 40.
  RunResult r = p.Run({"context"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("**Governance score:** 40/100\n"), std::string::npos) << r.out;
  EXPECT_EQ(section(r.out, "## Roadmaps"), "## Roadmaps (0)\n- (none)\n");

  p.Write("docs/adr/ADR-001-db.md", "---\nstatus: Accepted\ndate: 2026-01-01\n---\n# DB\n");
  r = p.Run({"context"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Adding the ADR brings no violation, so its 20 raises the score to 60.
  EXPECT_EQ(r.out.find("## Violations"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("**Governance score:** 60/100\n"), std::string::npos) << r.out;
}

TEST(Context, FindingsAreEscapedOnlyInJSON) {
  TempProject p;
  makeGovernedDirs(p);
  const std::string finding = "adr_dir \"docs/<old & new>\" does not exist";
  const std::string escaped =
      "adr_dir \\\"docs/\\u003cold \\u0026 new\\u003e\\\" does not exist";
  struct Case {
    const char* config;
    int score;
    const char* heading;
    const char* key;
  } cases[] = {
      {"adr_dirs: [docs/adr, \"docs/<old & new>\"]\n", 40, "Warnings", "warnings"},
      {"adr_dirs: [docs/adr, \"docs/<old & new>\"]\nstrict_ci_paths: true\n", 0, "Violations",
       "violations"},
  };
  for (const Case& c : cases) {
    // The project is reused across cases, and overwriting the config is the only change between
    // them.
    p.Write("vorlane.yaml", c.config);
    RunResult r = p.Run({"context"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "# vorlane governance context\n\n**Governance score:** " + std::to_string(c.score) +
                  "/100\n\n## ADRs (0)\n- (none)\n\n## REQs (0)\n- (none)\n\n"
                  "## Roadmaps (0)\n- (none)\n\n## " + c.heading + " (1)\n- " + finding + "\n");
    r = p.Run({"context", "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The score tells which list holds the escaped finding; the other list prints as null.
    std::string violations = c.score == 0 ? "[\n    \"" + escaped + "\"\n  ]" : "null";
    std::string warnings = c.score == 0 ? "null" : "[\n    \"" + escaped + "\"\n  ]";
    EXPECT_EQ(r.out, "{\n  \"score\": " + std::to_string(c.score) +
                         ",\n  \"violations\": " + violations + ",\n  \"warnings\": " + warnings +
                         ",\n  \"adrs\": null,\n  \"reqs\": null,\n  \"roadmaps\": null\n}\n")
        << c.key;
  }
}

TEST(Context, ByAgentRoadmapsPerNamespaceThenState) {
  TempProject p;
  makeGovernedDirs(p);
  // agents lists beta before alpha, so namespaces follow the declared order rather than
  // alphabetical order.
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [beta, alpha]\n");
  p.Write("docs/roadmaps/alpha/wip/ROADMAP-2026-02-01-a.md", "---\nstatus: wip\n---\n");
  p.Write("docs/roadmaps/beta/done/ROADMAP-2026-02-02-b.md", "# no frontmatter\n");
  p.Write("docs/roadmaps/beta/backlog/ROADMAP-2026-02-03-c.md", "---\nstatus: later\n---\n");
  p.Write("docs/roadmaps/beta/analyzing/ROADMAP-2026-02-04-d.md", "---\nstatus: x\n---\n");
  // A folder on disk that nobody declared is still a namespace; it comes last.
  p.Write("docs/roadmaps/gamma/blocked/ROADMAP-2026-02-05-e.md", "---\nstatus: blocked\n---\n");
  RunResult r = p.Run({"context"});
  EXPECT_EQ(r.status, 0) << r.err;
  // beta's backlog and done come first, then alpha's wip, then gamma's blocked. The analyzing
  // roadmap is omitted, which leaves 4.
  EXPECT_EQ(section(r.out, "## Roadmaps"),
            "## Roadmaps (4)\n"
            "- ROADMAP-2026-02-03-c.md [backlog]\n"
            "- ROADMAP-2026-02-02-b.md [done]\n"
            "- ROADMAP-2026-02-01-a.md [wip]\n"
            "- ROADMAP-2026-02-05-e.md [blocked]\n");
  r = p.Run({"context", "--format=json"});
  nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["roadmaps"].size(), 4u);
  // JSON keeps the frontmatter status "later", while Markdown shows the folder [backlog].
  EXPECT_EQ(doc["roadmaps"][0]["status"], "later");
  EXPECT_EQ(doc["roadmaps"][1]["status"], "done");  // no frontmatter: the folder's name
  EXPECT_EQ(doc["roadmaps"][1]["file"], "ROADMAP-2026-02-02-b.md");
}

TEST(Context, FailuresEndTheCommand) {
  TempProject p;
  makeGovernedDirs(p);
  // A validation run that cannot finish is reported, never scored as clean.
  p.Write(".vorlane-baseline.json", "{");
  // A malformed baseline makes both formats exit 1 with nothing on stdout.
  for (const char* format : {"md", "json"}) {
    RunResult r = p.Run({"context", "--format", format});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.out, "") << format;
    EXPECT_EQ(r.err.rfind("Error: context: validate: erro ao carregar baseline: ", 0), 0u)
        << r.err;
  }
  // The baseline is removed so that the next run fails only on req_dir.
  std::filesystem::remove(p.Path(".vorlane-baseline.json"));

  // A req_dir pointing outside the project ends the command while it resolves REQ files.
  p.Write("vorlane.yaml", "req_dir: ../outside\n");
  RunResult r = p.Run({"context"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // rfind at position 0 checks the prefix only, leaving the rest of the error text unconstrained.
  EXPECT_EQ(r.err.rfind("Error: context: resolve REQ files: req_dir \"../outside\"", 0), 0u)
      << r.err;
}

}  // namespace
}  // namespace vorlane::testing
