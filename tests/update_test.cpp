// `vorlane update` in a project: the step report without flags (the global
// ADR directory registered first, each step's line, the CI lines only for a
// file written, the surgical git-hook entry, the Codex step), and the
// target report with flags (selection, install-missing, JSON, a dry run that
// changes nothing, a failed target), with the errors that come before any
// report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness.h"
#include "scaffold/validate_workflow.h"

namespace vorlane::testing {
namespace {

namespace fsys = std::filesystem;

// Returns the permission bits, including setuid, setgid and sticky, of the path itself, because
// lstat does not follow a symlink. A path that cannot be stat'ed yields 0, so a missing file
// compares as mode 0 rather than failing here.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// ASSERT_EQ inside a void helper only returns from the helper, so a failed init is recorded but
// the calling test keeps running.
void Init(const TempProject& p) {
  RunResult r = p.Run({"init"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The home-level ADR directory with one ADR file in it is what the tests use to make update
// register ~/.vorlane/adr. Where a case wants no registration, only the empty directory is
// created.
void GlobalADR(const TempProject& p) {
  fsys::create_directories(p.home() + "/.vorlane/adr");
  std::ofstream(p.home() + "/.vorlane/adr/ADR-2026-01-05-shared.md") << "# ADR: shared\n";
}

// The heading printed before the steps. When registration happens, kRegistered comes before it, as
// the first test checks with kRegistered + steps.
const std::string kHeader = "vorlane update — re-aplicando templates atuais...\n\n";
const std::string kRegistered = "  ✓ adr_dirs: ~/.vorlane/adr registrado\n";
// The five script lines, in the order the step report prints them.
const std::string kScripts =
    "  ✓ scripts/vorlane-validate.sh\n"
    "  ✓ scripts/vorlane-attention-signal.sh\n"
    "  ✓ scripts/vorlane-attention-cleanup.sh\n"
    "  ✓ scripts/vorlane-credential-guard.sh\n"
    "  ✓ scripts/vorlane-git-branch-guard.sh\n";
// The closing of the step report, from the slash-command lines to the next-step hint. The trailing
// blank line is part of the expected output.
const std::string kEnd =
    "  ✓ .claude/commands/vorlane (9 slash commands)\n"
    "  ✓ .claude/commands/vorlane/ atualizado\n"
    "\n"
    "✓ vorlane update concluído\n"
    "\n"
    "Próximo passo — inicie com o guia de arquitetura:\n"
    "\n"
    "  claude\n"
    "\n"
    "  Execute /vorlane:architect no chat do seu assistente de IA.\n"
    "\n";

// Init, then three kinds of drift, then a first update that must repair each one and register the
// global directory, then a second update that must produce the same steps without registering
// again.
TEST(UpdateSteps, AfterInitReappliesEveryTemplateAndRegistersTheGlobalADRsFirst) {
  TempProject p;
  Init(p);
  GlobalADR(p);
  // Drift the update repairs: a lost execute bit, a deleted prompt, an
  // edited script.
  ASSERT_EQ(::chmod(p.Path("scripts/vorlane-git-branch-guard.sh").c_str(), 0644), 0);
  fsys::remove(p.Path(".claude/commands/vorlane/adr.md"));
  p.Write("scripts/vorlane-validate.sh", "#!/bin/sh\nexit 0\n");
  // The config is captured before the update so the expected file can be derived by inserting a
  // single line into it.
  const std::string config = p.Read("vorlane.yaml");

  RunResult r = p.Run({"update"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string steps = kHeader +
                            "  ✓ agent rules atualizadas\n"
                            "  ✓ agent hooks atualizados\n" +
                            kScripts + kEnd;
  EXPECT_EQ(r.out, kRegistered + steps);
  std::string registered = config;
  // "  - docs/adr\n" is 13 characters (two spaces, "- ", eight letters, line feed), so the global
  // item lands right after it and every other byte stays the same. If init's config lacked that
  // item, find would return npos and replace would throw std::out_of_range, ending the test.
  registered.replace(registered.find("  - docs/adr\n"), 13, "  - docs/adr\n  - ~/.vorlane/adr\n");
  EXPECT_EQ(p.Read("vorlane.yaml"), registered);
  EXPECT_EQ(Mode(p.Path("scripts/vorlane-git-branch-guard.sh")), 0755u);
  EXPECT_TRUE(p.Exists(".claude/commands/vorlane/adr.md"));
  // This only checks that the edited script was overwritten, not that it matches a particular
  // template.
  EXPECT_NE(p.Read("scripts/vorlane-validate.sh"), "#!/bin/sh\nexit 0\n");

  // Found the second time: nothing registered again.
  r = p.Run({"update"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, steps);
  EXPECT_EQ(p.Read("vorlane.yaml"), registered);
}

// Each case writes a config with mode 0600, optionally adds the global ADR, and runs update. It
// then checks the line printed before the header, the resulting file, and that the rewrite kept
// mode 0600.
TEST(UpdateSteps, GlobalADRRegistrationKeepsTheFileValidAndWhole) {
  const std::string kBlock = "adr_dirs:\n  - docs/adr\n  - ~/.vorlane/adr\n";
  struct Case {
    std::string name, config;
    bool global_adr;
    // An empty `line` means nothing is printed before the header, because the check becomes
    // starts_with(kHeader).
    std::string line, after;  // `after` empty: unchanged
  } cases[] = {
      {"block list", "adr_dirs:\n    - docs/adr\nreq_dir: docs/req\n", true, kRegistered,
       "adr_dirs:\n    - docs/adr\n    - ~/.vorlane/adr\nreq_dir: docs/req\n"},
      {"key absent", "req_dir: docs/req\n", true, kRegistered, "req_dir: docs/req\n\n" + kBlock},
      {"key absent, no final line feed", "req_dir: docs/req", true, kRegistered,
       "req_dir: docs/req\n\n" + kBlock},
      {"already an absolute item", "adr_dirs:\n  - @HOME@/.vorlane/adr\n", true, "", ""},
      {"flow list without it", "adr_dirs: [docs/adr]  # ours\n", true,
       "  ⚠ adr_dirs: o valor de adr_dirs está na linha da chave ([docs/adr]) — vorlane.yaml não "
       "foi alterado; acrescente ~/.vorlane/adr à lista\n",
       ""},
      {"flow list with it", "adr_dirs: [docs/adr, ~/.vorlane/adr]\n", true, "", ""},
      {"single path on the key's line", "adr_dirs: docs/adr\n", true,
       "  ⚠ adr_dirs: o valor de adr_dirs está na linha da chave (docs/adr) — vorlane.yaml não "
       "foi alterado; acrescente ~/.vorlane/adr à lista\n",
       ""},
      {"no global ADR", "adr_dirs:\n  - docs/adr\n", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProject p;
    std::string config = c.config;
    // "@HOME@" is 6 characters, so its first occurrence is replaced by the temp home. This makes
    // the item an absolute path to the same directory that update would register as
    // ~/.vorlane/adr.
    if (size_t at = config.find("@HOME@"); at != std::string::npos) config.replace(at, 6, p.home());
    p.Write("vorlane.yaml", config);
    ASSERT_EQ(::chmod(p.Path("vorlane.yaml").c_str(), 0600), 0);
    // Without the ADR file only the empty directory exists, and the "no global ADR" case expects
    // neither a line nor a change.
    if (c.global_adr)
      GlobalADR(p);
    else
      fsys::create_directories(p.home() + "/.vorlane/adr");
    RunResult r = p.Run({"update"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.line + kHeader)) << r.out;
    // An empty `after` means the file must stay exactly as written, with @HOME@ already
    // substituted.
    EXPECT_EQ(p.Read("vorlane.yaml"), c.after.empty() ? config : c.after);
    EXPECT_EQ(Mode(p.Path("vorlane.yaml")), 0600u);
  }
}

// The lines of `out` about CI files, in order.
std::vector<std::string> CILines(const std::string& out) {
  // Only complete lines are scanned, because the loop stops when no further '\n' is found, so a
  // trailing fragment is ignored. A line is kept if it contains "CI workflow" or ".yml"; for
  // example "  ✓ .gitlab-ci-vorlane.yml" matches through ".yml".
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = out.substr(start, nl - start);
    if (line.find("CI workflow") != std::string::npos || line.find(".yml") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

// For each ci value, with and without a pre-existing discovery workflow, the CI lines must appear
// only when a file is actually written. With the discovery file present, the gate file is not
// created and the discovery file is rewritten instead.
TEST(UpdateSteps, TheCILineFollowsAWrittenFileOnly) {
  const std::string kValidatePath = ".github/workflows/vorlane-validate.yml";
  struct Case {
    std::string ci;
    bool discovery_workflow;
    std::vector<std::string> lines;
  } cases[] = {
      {"github-actions",
       false,
       {"  ✓ .github/workflows/vorlane-gate.yml", "  ✓ CI workflow atualizado"}},
      {"gitlab-ci", false, {"  ✓ .gitlab-ci-vorlane.yml", "  ✓ CI workflow atualizado"}},
      {"none", false, {}},
      {"jenkins", false, {}},
      // The gate defers to the discovery workflow, which is refreshed.
      {"github-actions",
       true,
       {"  ℹ .github/workflows/vorlane-validate.yml já existe — "
        ".github/workflows/vorlane-gate.yml não será escrito (ADR-2026-09-29 D2)",
        "  ✓ CI workflow (discover) atualizado"}},
      {"none", true, {"  ✓ CI workflow (discover) atualizado"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ci + (c.discovery_workflow ? " with the discovery workflow" : ""));
    TempProject p;
    // "hooks: none" keeps git-hook output out of the report so that only CI lines vary.
    p.Write("vorlane.yaml", "ci: " + c.ci + "\nhooks: none\n");
    // Stale content makes the rewrite observable in the check against
    // scaffold::ValidateWorkflowYAML(false).
    if (c.discovery_workflow) p.Write(kValidatePath, "name: stale\n");
    RunResult r = p.Run({"update"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CILines(r.out), c.lines) << r.out;
    if (c.discovery_workflow) {
      EXPECT_EQ(p.Read(kValidatePath), scaffold::ValidateWorkflowYAML(false));
      EXPECT_FALSE(p.Exists(".github/workflows/vorlane-gate.yml"));
    }
  }
}

// Only the git-hooks target runs, with --install-missing, so the output is the hook step line
// followed by a one-target report. An absent `before` skips the write and chmod, and `mode` is
// unused in that case. New files get mode 0755 for husky and 0644 for lefthook; existing files
// keep their mode. Husky appends after the user's lines. Lefthook adds a missing final line feed
// before the block, and puts the entry first under an existing pre-commit's commands while keeping
// other keys.
TEST(UpdateSteps, TheGitHookGainsTheGateWithoutLosingWhatTheUserWrote) {
  const std::string kLefthookBlock =
      "pre-commit:\n  commands:\n    vorlane-validate:\n      run: vorlane validate\n";
  struct Case {
    std::string name, hooks, file;
    std::optional<std::string> before;  // nothing: absent
    mode_t mode;
    std::string line, state, after;
    mode_t mode_after;
  } cases[] = {
      {"husky, no hook yet", "husky", ".husky/pre-commit", std::nullopt, 0,
       "  ✓ .husky/pre-commit — vorlane validate injetado", "updated", "\nvorlane validate\n",
       0755},
      {"husky, the user's hook", "husky", ".husky/pre-commit", "#!/bin/sh\nnpm test\n", 0700,
       "  ✓ .husky/pre-commit — vorlane validate injetado", "updated",
       "#!/bin/sh\nnpm test\n\nvorlane validate\n", 0700},
      {"husky, gate present", "husky", ".husky/pre-commit", "npm test && vorlane validate\n", 0755,
       "  ✓ .husky/pre-commit — vorlane validate já presente", "skipped",
       "npm test && vorlane validate\n", 0755},
      {"lefthook, no file yet", "lefthook", "lefthook.yml", std::nullopt, 0,
       "  ✓ lefthook.yml — vorlane-validate injetado", "updated", "\n" + kLefthookBlock, 0644},
      {"lefthook, other hooks", "lefthook", "lefthook.yml", "pre-push:\n  commands: {}", 0640,
       "  ✓ lefthook.yml — vorlane-validate injetado", "updated",
       "pre-push:\n  commands: {}\n" + kLefthookBlock, 0640},
      {"lefthook, a pre-commit block", "lefthook", "lefthook.yml",
       "pre-commit:\n  parallel: true\n  commands:\n    lint:\n      run: npm run lint\n", 0600,
       "  ✓ lefthook.yml — vorlane-validate injetado", "updated",
       "pre-commit:\n  parallel: true\n  commands:\n    vorlane-validate:\n      run: vorlane "
       "validate\n    lint:\n      run: npm run lint\n",
       0600},
      {"lefthook, mentioned anywhere", "lefthook", "lefthook.yml",
       "# vorlane-validate: runs in CI\n", 0644, "  ✓ lefthook.yml — vorlane já presente",
       "skipped", "# vorlane-validate: runs in CI\n", 0644},
      {"lefthook, a block without commands", "lefthook", "lefthook.yml",
       "pre-commit:\n  scripts:\n    x.sh:\n      runner: sh\n", 0644,
       "  ⚠ lefthook.yml: pre-commit block has no 'commands:' section — vorlane-validate not added",
       "skipped", "pre-commit:\n  scripts:\n    x.sh:\n      runner: sh\n", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProject p;
    p.Write("vorlane.yaml", "hooks: " + c.hooks + "\n");
    if (c.before) {
      p.Write(c.file, *c.before);
      ASSERT_EQ(::chmod(p.Path(c.file).c_str(), c.mode), 0);
    }
    RunResult r = p.Run({"update", "--targets", "git-hooks", "--install-missing"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Updated targets are marked ✓ and skipped ones •. Exactly one of the updated and skipped
    // counts is 1, since each case has a single target.
    const std::string mark = c.state == "updated" ? "✓" : "•";
    EXPECT_EQ(r.out, c.line + "\nvorlane update\n" + mark + " git-hooks: " + c.state + " (" +
                         c.file + ")\n\nupdated=" + (c.state == "updated" ? "1" : "0") +
                         " skipped=" + (c.state == "skipped" ? "1" : "0") +
                         " missing=0 failed=0\n");
    EXPECT_EQ(p.Read(c.file), c.after);
    // This checks both the preserved user mode and the default mode for a newly created file.
    EXPECT_EQ(Mode(p.Path(c.file)), c.mode_after);
  }
}

// Two Codex agents are installed in project scope and one is edited. Update must warn about the
// edited one, leave it unchanged, and report one artifact migrated or updated. The single find
// checks that the four lines are contiguous, placing the Codex step between agent hooks and the
// validate script.
TEST(UpdateSteps, CodexArtifactsAreRefreshedAndHandEditsKept) {
  TempProject p;
  Init(p);
  RunResult r =
      p.Run({"agents", "install", "--targets", "codex", "--items", "qa,dba", "--scope", "project"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string qa = ".codex/agents/vorlane-qa.toml";
  // Appending leaves the generated body intact, so the file differs from the installed one only by
  // its trailing comment.
  const std::string edited = p.Read(qa) + "# mine\n";
  p.Write(qa, edited);

  r = p.Run({"update"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  ✓ agent hooks atualizados\n"
                       "  ⚠ Codex agents/qa preservado: artifact \"" +
                       p.Path(qa) +
                       "\" is modified; use force to update it\n"
                       "  ✓ 1 Codex agent/skill artifact(s) migrated or updated\n"
                       "  ✓ scripts/vorlane-validate.sh\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(p.Read(qa), edited);

  // An identity file that cannot be read ends the run at the Codex step.
  fsys::create_directories(p.home() + "/.vorlane");
  // A lone "{" is JSON that cannot be decoded. The steps before Codex still print and later steps
  // do not. The error is matched by prefix, so the decoder's own message after the path is not
  // pinned.
  std::ofstream(p.home() + "/.vorlane/identity.json") << "{";
  r = p.Run({"update"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kHeader + "  ✓ agent rules atualizadas\n  ✓ agent hooks atualizados\n");
  EXPECT_TRUE(
      r.err.starts_with("Error: codex integration update: codex integration identity: "
                        "identity: falha ao decodificar " +
                        p.home() + "/.vorlane/identity.json: "))
      << r.err;
}

// The ids and states of a JSON report.
std::vector<std::pair<std::string, std::string>> States(const std::string& doc) {
  // Passing false as the third argument makes parse return a discarded value instead of throwing.
  // A text report or truncated output therefore records a failure and yields an empty list, and
  // the caller's comparison fails as well.
  std::vector<std::pair<std::string, std::string>> out;
  nlohmann::json j = nlohmann::json::parse(doc, nullptr, false);
  if (!j.is_object()) {
    ADD_FAILURE() << "not a result document: " << doc;
    return out;
  }
  for (const auto& t : j["targets"]) out.emplace_back(t["id"], t["state"]);
  return out;
}

// With ci and hooks set, all seven targets are declared in a fixed order. Setting both to none
// removes ci-workflow and git-hooks, so selecting either becomes an unknown target. Selection
// follows the declared order, whatever the order given in --targets, and duplicates collapse.
TEST(UpdateTargets, DeclaredTargetsAndSelection) {
  TempProject p;
  p.Write("vorlane.yaml", "ci: github-actions\nhooks: lefthook\n");
  RunResult r = p.Run({"update", "--json", "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> ids;
  for (const auto& [id, state] : States(r.out)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"agent-rules", "agent-hooks", "codex-project-agents",
                                           "validate-script", "ci-workflow", "git-hooks",
                                           "claude-commands"}));

  // The same project is reused for every case, so only this config rewrite changes which targets
  // are declared.
  p.Write("vorlane.yaml", "ci: none\nhooks: none\n");
  struct Case {
    std::string targets;
    std::vector<std::string> ids;
    std::string error;
  } cases[] = {
      {"",
       {"agent-rules", "agent-hooks", "codex-project-agents", "validate-script", "claude-commands"},
       ""},
      {"claude-commands,agent-rules", {"agent-rules", "claude-commands"}, ""},
      {"agent-rules,agent-rules", {"agent-rules"}, ""},
      {"git-hooks", {}, "unknown target \"git-hooks\""},
      {"claude-skill", {}, "unknown target \"claude-skill\""},
      {"agent-rules,no\tpe", {}, "unknown target \"no\\tpe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targets);
    r = p.Run({"update", "--json", "--dry-run", "--targets", c.targets});
    // One bad id fails the whole command even when listed next to a valid one. Nothing goes to
    // stdout, and the control character is escaped as \t in the message.
    if (!c.error.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "Error: " + c.error + "\n");
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    ids.clear();
    for (const auto& [id, state] : States(r.out)) ids.push_back(id);
    EXPECT_EQ(ids, c.ids);
  }
}

// Without --install-missing, absent files are only reported as missing, and not even the scripts
// directory is created. With it, the validate script is written with mode 0755, but agent-rules
// stays missing and no CLAUDE.md appears. agent-rules is listed first even though it was requested
// second.
TEST(UpdateTargets, InstallMissingWritesWhatIsAbsentButNeverAnInstructionFile) {
  TempProject p;
  p.Write("vorlane.yaml", "hooks: none\n");
  RunResult r = p.Run({"update", "--targets", "validate-script,agent-rules"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "vorlane update\n"
            "• agent-rules: missing (CLAUDE.md, AGENTS.md, GEMINI.md, "
            ".github/copilot-instructions.md, .windsurfrules, .amazonq/developer/guidelines.md, "
            ".cursor/rules/vorlane.mdc)\n"
            "• validate-script: missing (scripts/vorlane-validate.sh)\n"
            "\n"
            "updated=0 skipped=0 missing=2 failed=0\n");
  EXPECT_FALSE(p.Exists("scripts"));

  r = p.Run({"update", "--json", "--install-missing", "--targets", "validate-script,agent-rules"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(States(r.out), (std::vector<std::pair<std::string, std::string>>{
                               {"agent-rules", "missing"}, {"validate-script", "updated"}}));
  EXPECT_EQ(Mode(p.Path("scripts/vorlane-validate.sh")), 0755u);
  EXPECT_FALSE(p.Exists("CLAUDE.md"));
}

// After init and one update, a JSON update is one compact line ending in a line feed, with keys in
// the order scope, dry_run, targets, summary. The Codex target is missing after init alone, giving
// 4 skipped and 1 missing.
TEST(UpdateTargets, JSONRightAfterAnUpdateIsOneLineOfSkippedTargets) {
  TempProject p;
  Init(p);
  ASSERT_EQ(p.Run({"update"}).status, 0);
  RunResult r = p.Run({"update", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      R"({"scope":"project","dry_run":false,"targets":[)"
      R"({"id":"agent-rules","state":"skipped","path":"CLAUDE.md, AGENTS.md, GEMINI.md, .github/copilot-instructions.md, .windsurfrules, .amazonq/developer/guidelines.md, .cursor/rules/vorlane.mdc"},)"
      R"({"id":"agent-hooks","state":"skipped","path":".claude/settings.json, .codex/hooks.json, .gemini/settings.json, .kiro/hooks/vorlane-attention.json, .github/hooks/vorlane-attention.json, .cursor/hooks.json, scripts/vorlane-attention-*.sh, scripts/vorlane-credential-guard.sh, scripts/vorlane-git-branch-guard.sh, .windsurf/hooks.json, .amazonq/cli-agents/q_cli_default.json"},)"
      R"({"id":"codex-project-agents","state":"missing","path":".codex/agents, .agents/skills"},)"
      R"({"id":"validate-script","state":"skipped","path":"scripts/vorlane-validate.sh"},)"
      R"({"id":"claude-commands","state":"skipped","path":".claude/commands/vorlane"}],)"
      R"("summary":{"updated":0,"skipped":4,"missing":1,"failed":0}})"
      "\n");
}

// Every entry below the project: its kind, mode and content.
std::map<std::string, std::string> Tree(const TempProject& p) {
  // Each relative path maps to its decimal mode, followed by the link target or the file content;
  // directories carry only their mode. Mode uses lstat, so a symlink's own mode is recorded. Equal
  // trees before and after mean no content, mode, link or entry changed.
  std::map<std::string, std::string> out;
  for (const auto& e : fsys::recursive_directory_iterator(p.dir())) {
    const std::string rel = fsys::relative(e.path(), p.dir()).string();
    std::string what = std::to_string(Mode(e.path().string()));
    if (e.is_symlink())
      what += " -> " + fsys::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      what += " " + p.Read(rel);
    out[rel] = what;
  }
  return out;
}

// Four kinds of drift, including a credential-guard script set to mode 0600, make every declared
// target report "updated" in the dry run, while the tree must stay identical.
TEST(UpdateTargets, ADryRunReportsTheDriftAndChangesNothing) {
  TempProject p;
  Init(p);
  p.Write("AGENTS.md", "# agents\n");
  p.Write("scripts/vorlane-validate.sh", "#!/bin/sh\nexit 0\n");
  fsys::remove(p.Path(".claude/commands/vorlane/adr.md"));
  ASSERT_EQ(::chmod(p.Path("scripts/vorlane-credential-guard.sh").c_str(), 0600), 0);
  const std::string tmp = p.root() + "/tmp";
  fsys::create_directories(tmp);
  const auto before = Tree(p);

  // TMPDIR points at tmp so that the test can check the dry run's copies are gone afterwards.
  RunResult r = p.Run({"update", "--dry-run", "--json"}, {.env = {{"TMPDIR", tmp}}});
  ASSERT_EQ(r.status, 0) << r.err;
  // AGENTS.md was copied to show Codex in use; its rules block would be
  // added. The sandbox holds copies: modes and links are not compared.
  EXPECT_EQ(States(r.out),
            (std::vector<std::pair<std::string, std::string>>{{"agent-rules", "updated"},
                                                              {"agent-hooks", "updated"},
                                                              {"codex-project-agents", "updated"},
                                                              {"validate-script", "updated"},
                                                              {"claude-commands", "updated"}}));
  EXPECT_TRUE(r.out.starts_with(R"({"scope":"project","dry_run":true,)")) << r.out;
  EXPECT_EQ(Tree(p), before);
  // An empty tmp after the run shows that the copies made for the dry run were removed.
  EXPECT_TRUE(fsys::is_empty(tmp));

  // Selected alone, the Codex target finds no AGENTS.md in its copy.
  r = p.Run({"update", "--dry-run", "--targets", "codex-project-agents"},
            {.env = {{"TMPDIR", tmp}}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The text form marks a dry run in its heading, and reports the Codex target as missing when it
  // is selected alone.
  EXPECT_EQ(r.out,
            "vorlane update (dry-run)\n"
            "• codex-project-agents: missing (.codex/agents, .agents/skills)\n"
            "\n"
            "updated=0 skipped=0 missing=1 failed=0\n");
  EXPECT_EQ(Tree(p), before);
  EXPECT_TRUE(fsys::is_empty(tmp));
}

// The validate script is replaced by a symlink to a file outside the project. The write through it
// is refused and reported as failed, the other selected target is still processed, and the command
// exits 1. The slash-command step line is printed before the report heading.
TEST(UpdateTargets, AFailedTargetIsReportedAndFailsTheCommand) {
  TempProject p;
  Init(p);
  const std::string outside = p.root() + "/outside.sh";
  std::ofstream(outside) << "#!/bin/sh\necho outside\n";
  const std::string link = p.Path("scripts/vorlane-validate.sh");
  fsys::remove(link);
  fsys::create_symlink(outside, link);

  RunResult r = p.Run({"update", "--targets", "validate-script,claude-commands"});
  EXPECT_EQ(r.status, 1);
  const std::string refusal = "refusing write to " + link + ": refusing reparse-point path \"" +
                              link + "\" (mode Lrwxrwxrwx)";
  EXPECT_EQ(r.out,
            "  ✓ .claude/commands/vorlane (9 slash commands)\n"
            "vorlane update\n"
            "✗ validate-script: failed (scripts/vorlane-validate.sh)\n"
            "    - " +
                refusal +
                "\n"
                "• claude-commands: skipped (.claude/commands/vorlane)\n"
                "\n"
                "updated=0 skipped=1 missing=0 failed=1\n");
  // The refusal also appears on stderr with a "vorlane: " prefix, followed by the failure count.
  EXPECT_EQ(r.err, "vorlane: " + refusal + "\nError: vorlane update: 1 target(s) failed\n");
  // The symlink's target keeps its content, so nothing was written through the link.
  EXPECT_EQ(p.Read("../outside.sh"), "#!/bin/sh\necho outside\n");

  // The JSON document is printed whole before the command fails.
  r = p.Run({"update", "--json", "--targets", "validate-script"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      R"({"scope":"project","dry_run":false,"targets":[{"id":"validate-script","state":"failed","path":"scripts/vorlane-validate.sh","message":)" +
          nlohmann::json(refusal).dump() +
          R"(}],"summary":{"updated":0,"skipped":0,"missing":0,"failed":1}})"
          "\n");
}

// None of the four argument lists has a vorlane.yaml, and each gets the same error with nothing on
// stdout. Even the extra positional argument does not change the message, and the project
// directory stays empty. The argument count in the failure message identifies the case.
TEST(Update, RefusesAProjectWithoutConfiguration) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"update"}, {"update", "extra"}, {"update", "--json"}, {"update", "--dry-run"}}) {
    TempProject p;
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 1) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: vorlane.yaml não encontrado — execute vorlane init primeiro\n");
    EXPECT_TRUE(fsys::is_empty(p.dir()));
  }
}

}  // namespace
}  // namespace vorlane::testing
