// `vorlane update harness`: the 36 home-directory targets run from a fresh
// HOME, the guard hook entries merged into the harnesses' user-level hook
// files (older forms rewritten, the user's settings kept, files that cannot
// be merged left untouched), the guard scripts and the compatibility skill,
// the catalog's user-scope agents and skills, links on the way refused, and
// the call errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "hookspec/forms.h"
#include "hookspec/scripts.h"
#include "integrations/sha256.h"
#include "update/harness_targets.h"

namespace vorlane::testing {
namespace {

namespace fsys = std::filesystem;
using nlohmann::json;

// This is the exact command the current shell form writes for the global credential guard.
// Fixtures spell it "@CREDG@" and Expand substitutes it.
const std::string kCredG =
    hookspec::guardExpectedLine("credential --global", hookspec::kShellFormTwoShell);
const std::string kGit = hookspec::guardExpectedLine("git-branch", hookspec::kShellFormTwoShell);

// The catalog targets print this notice to stderr when the home configuration names no models. The
// fresh-home test expects it once per catalog target.
const std::string kNotice =
    "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — usando "
    "tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.\n";

// These are the 13 hook targets: two each for six harnesses and a credential guard alone for
// windsurf. A windsurf git-branch id is rejected as unknown.
const std::vector<std::string> kHookIDs = {
    "claude-credential-guard",  "claude-git-branch-guard",   "codex-credential-guard",
    "codex-git-branch-guard",   "gemini-credential-guard",   "gemini-git-branch-guard",
    "cursor-credential-guard",  "cursor-git-branch-guard",   "copilot-credential-guard",
    "copilot-git-branch-guard", "windsurf-credential-guard", "kiro-credential-guard",
    "kiro-git-branch-guard"};

// Builds the comma-separated value --targets expects. An empty list gives "".
std::string Join(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

// `text` with the placeholders of the fixtures replaced.
std::string Expand(std::string text, const std::string& home = "") {
  // The three legacy lines are the older inline and fail-closed forms that the merge should
  // recognize and rewrite. @HOME@ becomes `home`, or vanishes when no home is given.
  const std::pair<std::string, std::string> subs[] = {
      {"@CREDG@", kCredG},
      {"@GIT@", kGit},
      {"@CREDG_INLINE@", hookspec::guardD2LegacyLine("credential --global", 0)},
      {"@GIT_INLINE@", hookspec::guardD2LegacyLine("git-branch", 0)},
      {"@CREDG_FC@", hookspec::guardD11LegacyLine("credential --global", 0)},
      {"@HOME@", home}};
  // The search resumes after the inserted text, so a replacement is never scanned again for
  // placeholders. With an empty replacement it resumes at the same offset, which still moves
  // forward because the placeholder is gone.
  for (const auto& [from, to] : subs)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// lstat reports a link's own mode rather than its target's. A missing path yields 0, and masking
// keeps only the permission bits, so a regular file with 0100755 gives 0755.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// File helpers rooted at the project's home directory. Write creates parent directories and
// truncates, Read returns "" for a missing file, and Exists counts a dangling link because it does
// not follow links.
struct Home {
  const TempProject& p;
  std::string Path(const std::string& rel) const { return p.home() + "/" + rel; }
  void Write(const std::string& rel, const std::string& content) const {
    fsys::create_directories(fsys::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary | std::ios::trunc) << content;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream f(Path(rel), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& rel) const {
    std::error_code ec;
    return fsys::exists(fsys::symlink_status(Path(rel), ec));
  }
  bool Empty() const { return fsys::is_empty(p.home()); }
};

// `message` stays "" when the target's JSON object has no message member.
struct Outcome {
  std::string state, message;
};

// Runs `update harness --json` with `flags`; the outcome of each target by id.
std::map<std::string, Outcome> RunJSON(const TempProject& p, std::vector<std::string> flags,
                                       RunResult* raw = nullptr) {
  std::vector<std::string> args = {"update", "harness", "--json"};
  args.insert(args.end(), flags.begin(), flags.end());
  // The report is parsed from stdout whatever the exit status, since failed targets still produce
  // a result document.
  RunResult r = p.Run(args);
  if (raw != nullptr) *raw = r;
  std::map<std::string, Outcome> out;
  // Parsing without exceptions yields a non-object on bad output, which becomes a test failure and
  // an empty map instead of a thrown error.
  json doc = json::parse(r.out, nullptr, false);
  if (!doc.is_object()) {
    ADD_FAILURE() << "not a result document: " << r.out << r.err;
    return out;
  }
  for (const json& t : doc["targets"])
    out[t["id"]] = {t["state"], t.contains("message") ? t["message"].get<std::string>() : ""};
  return out;
}

// The file two matcher-entry members write from nothing: both guards under
// `matcher` in both events (`e1` sorts first).
std::string MatcherFile(const std::string& e1, const std::string& e2, const std::string& m) {
  // Keys appear in alphabetical order, with command before type and hooks before matcher, because
  // the written files are compared byte for byte after Expand.
  const std::string entry = R"(      {
        "hooks": [
          {
            "command": "@CREDG@",
            "type": "command"
          },
          {
            "command": "@GIT@",
            "type": "command"
          }
        ],
        "matcher": ")" + m + R"("
      }
)";
  // The same group is repeated under both events, with two-space indentation and a trailing
  // newline, as the tool writes a file it creates.
  return "{\n  \"hooks\": {\n    \"" + e1 + "\": [\n" + entry + "    ],\n    \"" + e2 + "\": [\n" +
         entry + "    ]\n  }\n}\n";
}

// The cursor form has bare command entries under both shell events, plus a top-level "version": 1
// when the file is created from nothing.
const std::string kCursorFile = R"({
  "hooks": {
    "afterShellExecution": [
      {
        "command": "@CREDG@"
      },
      {
        "command": "@GIT@"
      }
    ],
    "beforeShellExecution": [
      {
        "command": "@CREDG@"
      },
      {
        "command": "@GIT@"
      }
    ]
  },
  "version": 1
}
)";

// Each copilot entry carries the command under "bash", with cwd ".", matcher "bash" and a
// 10-second timeout. The copilot case below shows that these defaults apply only to entries the
// tool adds.
const std::string kCopilotFile = R"({
  "hooks": {
    "postToolUse": [
      {
        "bash": "@CREDG@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "bash": "@GIT@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      }
    ],
    "preToolUse": [
      {
        "bash": "@CREDG@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      },
      {
        "bash": "@GIT@",
        "cwd": ".",
        "matcher": "bash",
        "timeoutSec": 10,
        "type": "command"
      }
    ]
  }
}
)";

// Windsurf gets only the credential guard, with show_output enabled, under the command and
// code-write events.
const std::string kWindsurfFile = R"({
  "hooks": {
    "pre_run_command": [
      {
        "command": "@CREDG@",
        "show_output": true
      }
    ],
    "pre_write_code": [
      {
        "command": "@CREDG@",
        "show_output": true
      }
    ]
  }
}
)";

// The kiro files are whole documents owned by the tool, so the expected text is literal, with no
// placeholders. The test at 1061 shows that any other content is replaced rather than merged.
const std::string kKiroCredentialFile = R"J({
  "hooks": [
    {
      "action": {
        "command": "vorlane guard credential --global || exit 2",
        "type": "command"
      },
      "description": "Blocks/warns on possible plaintext credential materialization before a shell command executes (global, all projects)",
      "matcher": "shell",
      "name": "vorlane-credential-guard-global-pre",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "vorlane guard credential --global || exit 2",
        "type": "command"
      },
      "description": "Warns on possible plaintext credential materialization after a shell command executes (global, all projects)",
      "matcher": "shell",
      "name": "vorlane-credential-guard-global-post",
      "trigger": "PostToolUse"
    }
  ],
  "version": "v1"
}
)J";

const std::string kKiroGitBranchFile = R"J({
  "hooks": [
    {
      "action": {
        "command": "vorlane guard git-branch || exit 2",
        "type": "command"
      },
      "description": "Blocks branch-creation git subcommands issued outside vorlane branch new (global, all vorlane projects)",
      "matcher": "shell",
      "name": "vorlane-git-branch-guard-global-pre",
      "trigger": "PreToolUse"
    },
    {
      "action": {
        "command": "vorlane guard git-branch || exit 2",
        "type": "command"
      },
      "description": "Warns on branch-creation git subcommands issued outside vorlane branch new (global, all vorlane projects)",
      "matcher": "shell",
      "name": "vorlane-git-branch-guard-global-post",
      "trigger": "PostToolUse"
    }
  ],
  "version": "v1"
}
)J";

TEST(UpdateHarness, FreshHomeReportsEveryTargetAndWritesOnlyTheScripts) {
  TempProject p;
  Home h{p};
  p.GitInit();
  p.Write("README.md", "x\n");
  p.CommitAll("start");

  // Without --install-missing, only the two guard scripts are written. Every other target reports
  // missing because nothing exists under the fresh home.
  RunResult r = p.Run({"update", "harness"});
  // The targets are listed in the order the report prints them, which the exact comparison at 721
  // checks.
  const std::vector<std::pair<std::string, std::string>> targets = {
      {"claude-skill", "~/.claude/skills/vorlane/SKILL.md"},
      {"git-branch-guard-script", "~/.vorlane/scripts/vorlane-git-branch-guard.sh"},
      {"credential-guard-script", "~/.vorlane/scripts/vorlane-credential-guard.sh"},
      {"claude-credential-guard", "~/.claude/settings.json"},
      {"claude-git-branch-guard", "~/.claude/settings.json"},
      {"claude-agents", "~/.claude/agents"},
      {"claude-skills", "~/.claude/skills"},
      {"codex-credential-guard", "~/.codex/hooks.json"},
      {"codex-git-branch-guard", "~/.codex/hooks.json"},
      {"codex-agents", "~/.codex/agents"},
      {"codex-skills", "~/.agents/skills"},
      {"gemini-credential-guard", "~/.gemini/settings.json"},
      {"gemini-git-branch-guard", "~/.gemini/settings.json"},
      {"gemini-agents", "~/.gemini/agents"},
      {"gemini-skills", "~/.gemini/skills"},
      {"antigravity-agents", "~/.gemini/config/agents"},
      {"antigravity-skills", "~/.gemini/config/skills"},
      {"cursor-credential-guard", "~/.cursor/hooks.json"},
      {"cursor-git-branch-guard", "~/.cursor/hooks.json"},
      {"cursor-agents", "~/.cursor/agents"},
      {"cursor-skills", "~/.cursor/skills"},
      {"copilot-credential-guard", "~/.copilot/settings.json"},
      {"copilot-git-branch-guard", "~/.copilot/settings.json"},
      {"copilot-agents", "~/.copilot/agents"},
      {"copilot-skills", "~/.copilot/skills"},
      {"windsurf-credential-guard", "~/.codeium/windsurf/hooks.json"},
      {"windsurf-agents", "~/.codeium/windsurf/skills"},
      {"windsurf-skills", "~/.codeium/windsurf/skills"},
      {"amazonq-agents", "~/.aws/amazonq/cli-agents"},
      {"amazonq-skills", "~/.aws/amazonq/rules"},
      {"opencode-agents", "~/.config/opencode/agents"},
      {"opencode-skills", "~/.config/opencode/skills"},
      {"kiro-credential-guard", "~/.kiro/hooks/vorlane-credential-guard.json"},
      {"kiro-git-branch-guard", "~/.kiro/hooks/vorlane-git-branch-guard.json"},
      {"kiro-agents", "~/.kiro/agents"},
      {"kiro-skills", "~/.kiro/skills"}};
  std::string want = "vorlane update harness\n";
  for (const auto& [id, path] : targets) {
    const bool script = id.find("-script") != std::string::npos;
    want +=
        (script ? "✓ " : "• ") + id + ": " + (script ? "updated" : "missing") + " (" + path + ")\n";
  }
  // Two scripts updated plus 34 targets missing accounts for all 36 targets.
  want += "\nupdated=2 skipped=0 missing=34 failed=0\n";
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
  // Each of the twenty catalog targets says where the models come from.
  std::string notices;
  for (int i = 0; i < 20; ++i) notices += kNotice;
  EXPECT_EQ(r.err, notices);

  // The scripts are written verbatim from their templates, and both they and the directories
  // created for them are made 0755.
  for (const auto& [rel, text] : {std::pair{".vorlane/scripts/vorlane-git-branch-guard.sh",
                                            hookspec::gitBranchGuardScriptTemplate()},
                                  std::pair{".vorlane/scripts/vorlane-credential-guard.sh",
                                            hookspec::globalCredentialGuardScriptTemplate()}}) {
    EXPECT_EQ(h.Read(rel), text) << rel;
    EXPECT_EQ(Mode(h.Path(rel)), 0755u) << rel;
  }
  EXPECT_EQ(Mode(h.Path(".vorlane/scripts")), 0755u);
  EXPECT_EQ(Mode(h.Path(".vorlane")), 0755u);
  EXPECT_EQ(p.Git({"status", "--porcelain", "--ignored"}), "");

  RunResult again;
  // On the second run the scripts already match in content and mode, so they report skipped and
  // the counts shift from updated to skipped.
  std::map<std::string, Outcome> second = RunJSON(p, {}, &again);
  EXPECT_EQ(second["git-branch-guard-script"].state, "skipped");
  EXPECT_EQ(second["credential-guard-script"].state, "skipped");
  EXPECT_EQ(second.size(), 36u);
  EXPECT_NE(again.out.find(R"("summary":{"updated":0,"skipped":2,"missing":34,"failed":0}})"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(again.status, 0);
}

TEST(UpdateHarness, CallErrorsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    // Matched as a prefix with rfind(..., 0) == 0, so a usage text after the first line does not
    // need to be spelled out.
    std::string err_prefix;
  } cases[] = {
      {{"update", "harness", "extra"},
       "Error: unknown command \"extra\" for \"vorlane update harness\"\nUsage:"},
      {{"update", "harness", "--targets", "windsurf-git-branch-guard"},
       "Error: unknown target \"windsurf-git-branch-guard\"\n"},
      {{"update", "harness", "--targets", "antigravity-credential-guard"},
       "Error: unknown target \"antigravity-credential-guard\"\n"},
      // The first undeclared id stops the run before the declared one runs.
      {{"update", "harness", "--install-missing", "--targets", "claude-skill,claude-agent,x"},
       "Error: unknown target \"claude-agent\"\n"},
      // The project update needs a project, with or without words, and never
      // reaches into the home directory.
      {{"update"}, "Error: vorlane.yaml não encontrado — execute vorlane init primeiro\n"},
      {{"update", "extra", "--dry-run"},
       "Error: vorlane.yaml não encontrado — execute vorlane init primeiro\n"},
  };
  // Each case gets a fresh project, so an empty home afterwards shows that the failing call
  // created nothing there.
  for (const Case& c : cases) {
    TempProject p;
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(r.out, "") << c.args.back();
    EXPECT_EQ(r.err.rfind(c.err_prefix, 0), 0u) << r.err;
    EXPECT_TRUE(Home{p}.Empty()) << c.args.back();
  }
}

TEST(UpdateHarness, SelectionRunsInDeclaredOrderUnderACleanedHome) {
  TempProject p;
  Home h{p};
  RunResult r = p.Run({"update", "harness", "--install-missing", "--targets",
                       "kiro-skills,claude-skill", "--targets", "claude-skill"},
                      {.env = {{"HOME", p.home() + "//"}}});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string head =
      "vorlane update harness\n"
      "✓ claude-skill: updated (~/.claude/skills/vorlane/SKILL.md)\n"
      "✓ kiro-skills: updated (~/.kiro/skills)\n";
  // Only the first two report lines are compared: claude-skill comes before kiro-skills although
  // it was named second.
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(h.Read(".claude/skills/vorlane/SKILL.md"), update::claudeSkillTemplate());
  // A newly written skill file is 0644 and its new directory 0755.
  EXPECT_EQ(Mode(h.Path(".claude/skills/vorlane/SKILL.md")), 0644u);
  EXPECT_EQ(Mode(h.Path(".claude/skills/vorlane")), 0755u);
  // The manifest names destinations under the cleaned home directory.
  const std::string manifest = h.Read(".vorlane/integrations-manifest.json");
  // Manifest keys are absolute paths under the cleaned home, so the doubled slash must not appear
  // in any of them.
  EXPECT_NE(manifest.find("\"" + p.home() + "/.kiro/skills/"), std::string::npos);
  EXPECT_EQ(manifest.find(p.home() + "//"), std::string::npos);
}

TEST(UpdateHarness, InstallMissingWritesEachHookFileInTheSystemsForm) {
  TempProject p;
  Home h{p};
  // Selecting every hook target at once makes several targets share the claude, codex, gemini,
  // cursor and copilot files.
  const std::string all = Join(kHookIDs);

  // A dry run creates nothing.
  for (const auto& [id, o] : RunJSON(p, {"--install-missing", "--dry-run", "--targets", all}))
    EXPECT_EQ(o.state, "updated") << id;
  // A dry run reports what it would write as updated but leaves the home directory without a
  // single entry.
  EXPECT_TRUE(h.Empty());

  for (const auto& [id, o] : RunJSON(p, {"--install-missing", "--targets", all}))
    EXPECT_EQ(o.state, "updated") << id << ": " << o.message;
  // The matcher differs by harness: "Bash|PowerShell" for claude, "Bash" for codex and
  // "run_shell_command" for gemini. Events sort alphabetically, so Post comes before Pre and After
  // before Before.
  const std::vector<std::pair<std::string, std::string>> files = {
      {".claude/settings.json", MatcherFile("PostToolUse", "PreToolUse", "Bash|PowerShell")},
      {".codex/hooks.json", MatcherFile("PostToolUse", "PreToolUse", "Bash")},
      {".gemini/settings.json", MatcherFile("AfterTool", "BeforeTool", "run_shell_command")},
      {".cursor/hooks.json", kCursorFile},
      {".copilot/settings.json", kCopilotFile},
      {".codeium/windsurf/hooks.json", kWindsurfFile},
      {".kiro/hooks/vorlane-credential-guard.json", kKiroCredentialFile},
      {".kiro/hooks/vorlane-git-branch-guard.json", kKiroGitBranchFile}};
  for (const auto& [rel, text] : files) {
    EXPECT_EQ(h.Read(rel), Expand(text)) << rel;
    EXPECT_EQ(Mode(h.Path(rel)), 0644u) << rel;
    EXPECT_EQ(Mode(fsys::path(h.Path(rel)).parent_path()), 0755u) << rel;
  }

  // Without --install-missing, files that already hold the current entries report skipped rather
  // than missing.
  std::map<std::string, Outcome> again = RunJSON(p, {"--targets", all});
  EXPECT_EQ(again.size(), kHookIDs.size());
  for (const auto& [id, o] : again) EXPECT_EQ(o.state, "skipped") << id;

  // The same entries written by hand in another form are rewritten.
  std::string hand_made = Expand(
      "{\"hooks\":{\n\t\"PreToolUse\":[{\"matcher\":\"Bash|PowerShell\",\"hooks\":["
      "{\"type\":\"command\",\"command\":\"@CREDG@\"},{\"type\":\"command\",\"command\":"
      "\"@GIT@\"}]}],\n\t\"PostToolUse\":[{\"matcher\":\"Bash|PowerShell\",\"hooks\":["
      "{\"type\":\"command\",\"command\":\"@CREDG@\"},{\"type\":\"command\",\"command\":"
      "\"@GIT@\"}]}]}}");
  // An escaped character that decodes to the same command.
  hand_made.replace(hand_made.rfind("/dev/null"), 9, "\\/dev\\/null");
  h.Write(".claude/settings.json", hand_made);
  // The entries are recognized as current, yet the file is rewritten into the tool's own layout
  // and reported updated.
  std::map<std::string, Outcome> hand =
      RunJSON(p, {"--targets", "claude-credential-guard,claude-git-branch-guard"});
  EXPECT_EQ(hand["claude-credential-guard"].state, "updated");
  EXPECT_EQ(h.Read(".claude/settings.json"),
            Expand(MatcherFile("PostToolUse", "PreToolUse", "Bash|PowerShell")));
}

TEST(UpdateHarness, SharedHookFilesAsFound) {
  struct Case {
    const char* name;
    std::string rel;
    std::string before;
    std::vector<std::string> targets;
    std::string state;  // of every target
    std::string after;  // the document afterwards; "" = the file is unchanged
    // An empty prefix matches any message, so cases that succeed need not name one.
    std::string message_prefix = "";
    bool dry_run = false;
  };
  const std::string claude = ".claude/settings.json";
  // This is what the credential target alone writes into an empty claude file: one guard under the
  // current matcher in both events.
  const std::string cred_only =
      R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}],
          "PostToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}]}})";
  // Cases fall into three groups. Empty or "null" files count as empty documents, while a
  // top-level array, malformed JSON or a wrongly typed hooks or event member fails and is left
  // untouched. Older forms are rewritten; a near miss, such as a trailing space or a "~/" script
  // path, is kept and the current entry appended. Settings and matchers outside the guard entries
  // survive, including copilot's "view" matcher and 5-second timeout, cursor's string or numeric
  // version, and windsurf's older inline entry.
  const Case cases[] = {
      {"zero bytes", claude, "", {"claude-credential-guard"}, "updated", cred_only},
      {"null", claude, "null\n", {"claude-credential-guard"}, "updated", cred_only},
      {"array",
       claude,
       "[1]\n",
       {"claude-credential-guard"},
       "failed",
       "",
       "parsing @HOME@/.claude/settings.json: "},
      {"malformed",
       claude,
       "{\"hooks\": {",
       {"claude-credential-guard"},
       "failed",
       "",
       "parsing @HOME@/.claude/settings.json: "},
      {"hooks an array",
       claude,
       R"({"hooks": [{"matcher": "Bash"}]})",
       {"claude-credential-guard"},
       "failed",
       "",
       "cannot merge into @HOME@/.claude/settings.json: hooks is an array, not an object"},
      {"event an object",
       ".cursor/hooks.json",
       R"({"hooks": {"afterShellExecution": {}}})",
       {"cursor-credential-guard"},
       "failed",
       "",
       "cannot merge into @HOME@/.cursor/hooks.json: hooks.afterShellExecution is an object, "
       "not an array"},
      {"the user's settings and numbers survive",
       claude,
       R"({"model": "opus", "n": 12345678901234567890, "neg": -9223372036854775807, "f": 0.1,
           "hooks": {"PreToolUse": [{"matcher": "Bash|PowerShell",
             "hooks": [{"type": "command", "command": "@CREDG@", "timeout": 30}]}],
             "Stop": [{"hooks": [{"type": "command", "command": "say done"}]}]}})",
       {"claude-credential-guard"},
       "updated",
       R"({"model": "opus", "n": 12345678901234567890, "neg": -9223372036854775807, "f": 0.1,
           "hooks": {"PreToolUse": [{"matcher": "Bash|PowerShell",
             "hooks": [{"type": "command", "command": "@CREDG@", "timeout": 30}]}],
             "PostToolUse": [{"matcher": "Bash|PowerShell",
             "hooks": [{"type": "command", "command": "@CREDG@"}]}],
             "Stop": [{"hooks": [{"type": "command", "command": "say done"}]}]}})"},
      {"claude: inline form under Bash moves to the current form and matcher",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"@CREDG_INLINE@"}]}]}})",
       {"claude-credential-guard"},
       "updated",
       cred_only},
      {"dry run changes nothing",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"@CREDG_INLINE@"}]}]}})",
       {"claude-credential-guard", "claude-git-branch-guard"},
       "updated",
       "",
       "",
       true},
      {"claude: script path beside a hook of the user's",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[
           {"type":"command","command":"@HOME@/.vorlane/scripts/vorlane-credential-guard.sh"},
           {"type":"command","command":"mine"}]}]}})",
       {"claude-credential-guard"},
       "updated",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"mine"}]},
           {"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}],
           "PostToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}]}})"},
      {"claude: both current commands under Bash",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[
           {"type":"command","command":"@CREDG@"},{"type":"command","command":"@GIT@"}]}]}})",
       {"claude-credential-guard", "claude-git-branch-guard"},
       "updated",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@GIT@"}]},
           {"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}],
           "PostToolUse":[{"matcher":"Bash|PowerShell","hooks":[
           {"type":"command","command":"@CREDG@"},{"type":"command","command":"@GIT@"}]}]}})"},
      {"claude: script path under the new matcher stays",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[
           {"type":"command","command":"@HOME@/.vorlane/scripts/vorlane-credential-guard.sh"}]}]}})",
       {"claude-credential-guard"},
       "updated",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[
           {"type":"command","command":"@HOME@/.vorlane/scripts/vorlane-credential-guard.sh"},
           {"type":"command","command":"@CREDG@"}]}],
           "PostToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}]}})"},
      {"claude: a near miss is not an older form",
       claude,
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[
           {"type":"command","command":"@CREDG_INLINE@ "},
           {"type":"command","command":"~/.vorlane/scripts/vorlane-credential-guard.sh"}]}]}})",
       {"claude-credential-guard"},
       "updated",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash|PowerShell","hooks":[
           {"type":"command","command":"@CREDG_INLINE@ "},
           {"type":"command","command":"~/.vorlane/scripts/vorlane-credential-guard.sh"},
           {"type":"command","command":"@CREDG@"}]}],
           "PostToolUse":[{"matcher":"Bash|PowerShell","hooks":[{"type":"command","command":"@CREDG@"}]}]}})"},
      {"codex: fail-closed form keeps its matcher",
       ".codex/hooks.json",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"@CREDG_FC@"}]}]}})",
       {"codex-credential-guard"},
       "updated",
       R"({"hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"@CREDG@"}]}],
           "PostToolUse":[{"matcher":"Bash","hooks":[{"type":"command","command":"@CREDG@"}]}]}})"},
      {"gemini: inline git-branch form after the tool",
       ".gemini/settings.json",
       R"({"hooks":{"AfterTool":[{"matcher":"run_shell_command","hooks":[{"type":"command","command":"@GIT_INLINE@"}]}]}})",
       {"gemini-git-branch-guard"},
       "updated",
       R"({"hooks":{"AfterTool":[{"matcher":"run_shell_command","hooks":[{"type":"command","command":"@GIT@"}]}],
           "BeforeTool":[{"matcher":"run_shell_command","hooks":[{"type":"command","command":"@GIT@"}]}]}})"},
      {"cursor: inline form rewritten, a version of the user's kept",
       ".cursor/hooks.json",
       R"({"version":"1.0","hooks":{"afterShellExecution":[{"command":"@CREDG_INLINE@"}]}})",
       {"cursor-credential-guard"},
       "updated",
       R"({"version":"1.0","hooks":{"afterShellExecution":[{"command":"@CREDG@"}],
           "beforeShellExecution":[{"command":"@CREDG@"}]}})"},
      {"cursor: script path of the git-branch guard",
       ".cursor/hooks.json",
       R"({"version":2,"hooks":{"beforeShellExecution":[{"command":"@HOME@/.vorlane/scripts/vorlane-git-branch-guard.sh"}]}})",
       {"cursor-git-branch-guard"},
       "updated",
       R"({"version":2,"hooks":{"beforeShellExecution":[{"command":"@GIT@"}],
           "afterShellExecution":[{"command":"@GIT@"}]}})"},
      {"copilot: fail-closed form rewritten whatever its matcher",
       ".copilot/settings.json",
       R"({"hooks":{"preToolUse":[{"type":"command","matcher":"view","bash":"@CREDG_FC@","timeoutSec":5}]}})",
       {"copilot-credential-guard"},
       "updated",
       R"({"hooks":{"preToolUse":[{"type":"command","matcher":"view","bash":"@CREDG@","timeoutSec":5}],
           "postToolUse":[{"type":"command","matcher":"bash","bash":"@CREDG@","cwd":".","timeoutSec":10}]}})"},
      {"windsurf: older forms stay beside the current one",
       ".codeium/windsurf/hooks.json",
       R"({"hooks":{"pre_run_command":[{"command":"@CREDG_INLINE@"}]}})",
       {"windsurf-credential-guard"},
       "updated",
       R"({"hooks":{"pre_run_command":[{"command":"@CREDG_INLINE@"},{"command":"@CREDG@","show_output":true}],
           "pre_write_code":[{"command":"@CREDG@","show_output":true}]}})"},
  };
  // Each case runs in a fresh project, and SCOPED_TRACE puts the case name on any failure inside
  // the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProject p;
    Home h{p};
    // @HOME@ is expanded with the real home so that absolute script-path commands match the ones
    // the tool recognizes.
    const std::string before = Expand(c.before, p.home());
    h.Write(c.rel, before);
    std::vector<std::string> flags = {"--targets", Join(c.targets)};
    if (c.dry_run) flags.push_back("--dry-run");
    RunResult raw;
    std::map<std::string, Outcome> got = RunJSON(p, flags, &raw);
    for (const std::string& id : c.targets) {
      EXPECT_EQ(got[id].state, c.state) << id;
      EXPECT_EQ(got[id].message.rfind(Expand(c.message_prefix, p.home()), 0), 0u)
          << got[id].message;
    }
    // The exit status is 1 exactly when the targets failed, and 0 for both updated and dry-run
    // outcomes.
    EXPECT_EQ(raw.status, c.state == "failed" ? 1 : 0);
    if (c.after.empty()) {
      // An empty `after` demands a byte-identical file, which covers both the failure cases and
      // the dry run.
      EXPECT_EQ(h.Read(c.rel), before);
    } else {
      // Comparing parsed documents ignores whitespace and key order, so `after` fixtures can be
      // written compactly.
      EXPECT_EQ(json::parse(h.Read(c.rel)), json::parse(Expand(c.after, p.home())));
      // Integers keep every digit.
      if (c.before.find("12345678901234567890") != std::string::npos) {
        // 12345678901234567890 is above the signed 64-bit maximum of 9223372036854775807, so the
        // raw text is searched to show the digits were written back exactly, not just equal after
        // parsing.
        EXPECT_NE(h.Read(c.rel).find("\"n\": 12345678901234567890,"), std::string::npos);
      }
    }
  }
}

TEST(UpdateHarness, ARewriteThatCannotFinishLeavesTheFileAsItWas) {
  TempProject p;
  Home h{p};
  // More than the file-size limit below, as on a full disk.
  const std::string text = "{\"notes\": \"" + std::string(1500, 'n') + "\"}\n";
  h.Write(".claude/settings.json", text);
  fsys::permissions(h.Path(".claude/settings.json"), fsys::perms(0600));
  // sh passes VorlaneBinary() as $0, and exec replaces the shell so the file-size limit applies to
  // the tool. Ignoring SIGXFSZ turns the oversized write into a "file too large" error instead of
  // killing the process.
  RunResult r = p.Exec({"sh", "-c",
                        "trap '' XFSZ; ulimit -f 2; exec \"$0\" update harness --targets "
                        "claude-credential-guard",
                        VorlaneBinary()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("✗ claude-credential-guard: failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": file too large\n"), std::string::npos) << r.out;
  // The failed rewrite must leave the original bytes in place.
  EXPECT_EQ(h.Read(".claude/settings.json"), text);
  // The first entry listed in .claude must still be settings.json, so no partly written file is
  // left there under another name.
  EXPECT_EQ(fsys::directory_iterator(h.Path(".claude"))->path().filename(), "settings.json");

  // Without the limit the file is replaced and keeps its mode.
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-credential-guard"})["claude-credential-guard"].state,
            "updated");
  // After the merge, the user's unrelated "notes" member is carried over intact.
  EXPECT_EQ(json::parse(h.Read(".claude/settings.json"))["notes"], std::string(1500, 'n'));
  EXPECT_EQ(Mode(h.Path(".claude/settings.json")), 0600u);
}

TEST(UpdateHarness, KiroFilesAreTheSystemsAlone) {
  TempProject p;
  Home h{p};
  const std::string cred = ".kiro/hooks/vorlane-credential-guard.json";
  const std::string git = ".kiro/hooks/vorlane-git-branch-guard.json";
  h.Write(git, "{not json");
  std::map<std::string, Outcome> got =
      RunJSON(p, {"--targets", "kiro-credential-guard,kiro-git-branch-guard"});
  // Without --install-missing, an absent kiro file stays absent.
  EXPECT_EQ(got["kiro-credential-guard"].state, "missing");
  // An unparseable kiro file is not a failure: the tool owns the whole file and replaces it with
  // its document.
  EXPECT_EQ(got["kiro-git-branch-guard"].state, "updated");
  EXPECT_FALSE(h.Exists(cred));
  EXPECT_EQ(h.Read(git), kKiroGitBranchFile);

  // The right document in another form is written again.
  h.Write(cred, json::parse(kKiroCredentialFile).dump());
  got = RunJSON(p, {"--targets", "kiro-credential-guard,kiro-git-branch-guard"});
  EXPECT_EQ(got["kiro-credential-guard"].state, "updated");
  // The git-branch file written in the first run already matches byte for byte.
  EXPECT_EQ(got["kiro-git-branch-guard"].state, "skipped");
  EXPECT_EQ(h.Read(cred), kKiroCredentialFile);
}

TEST(UpdateHarness, LinksOnTheWayAreRefused) {
  struct Case {
    const char* name;
    // A non-empty link is made a directory link to `elsewhere`. An empty one makes HOME itself a
    // link to the real home directory.
    std::string link;  // made a link to <root>/elsewhere; "" = HOME itself
    std::vector<std::string> targets;
  } cases[] = {
      {"~/.claude", ".claude", {"claude-credential-guard", "claude-skill"}},
      {"~/.vorlane/scripts",
       ".vorlane/scripts",
       {"git-branch-guard-script", "credential-guard-script"}},
      {"HOME", "", {"credential-guard-script", "kiro-git-branch-guard"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProject p;
    Home h{p};
    const std::string elsewhere = p.root() + "/elsewhere";
    fsys::create_directories(elsewhere);
    // A file in `elsewhere` makes any write through the link visible as a changed first byte or an
    // extra entry.
    std::ofstream(elsewhere + "/settings.json") << "{}";
    std::string home = p.home();
    if (c.link.empty()) {
      home = p.root() + "/homelink";
      // HOME is pointed at the link, so every destination path passes through it.
      fsys::create_directory_symlink(p.home(), home);
    } else {
      fsys::create_directories(fsys::path(h.Path(c.link)).parent_path());
      fsys::create_directory_symlink(elsewhere, h.Path(c.link));
    }
    RunResult r = p.Run({"update", "harness", "--install-missing", "--targets", Join(c.targets)},
                        {.env = {{"HOME", home}}});
    EXPECT_EQ(r.status, 1);
    // The refusal names the first path component that is a link: HOME itself, or HOME plus the
    // linked subdirectory.
    const std::string linked = c.link.empty() ? home : home + "/" + c.link;
    for (const std::string& id : c.targets) {
      // Every selected target must fail, and each must leave its own refusal on stderr.
      EXPECT_NE(r.out.find("✗ " + id + ": failed ("), std::string::npos) << r.out;
      EXPECT_NE(r.err.find("vorlane: refusing write to " + home + "/"), std::string::npos);
    }
    EXPECT_NE(r.out.find("    - refusing write to " + home + "/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("refusing reparse-point path \"" + linked + "\""), std::string::npos)
        << r.out;
    // Every case selects two targets, and the closing error line is exactly 50 characters, so its
    // tail alone is compared.
    EXPECT_EQ(r.err.substr(r.err.size() - 50),
              "Error: vorlane update harness: 2 target(s) failed\n");
    EXPECT_EQ(fsys::directory_iterator(elsewhere)->path().filename(), "settings.json");
    // The file behind the link still holds "{}", so nothing was merged into it through the link.
    EXPECT_EQ(std::ifstream(elsewhere + "/settings.json").get(), '{');
    // In the HOME case, the kiro target is refused before it can create its directory.
    EXPECT_FALSE(h.Exists(".kiro"));
  }
}

TEST(UpdateHarness, GuardScriptsAndTheCompatibilitySkill) {
  TempProject p;
  Home h{p};
  const std::string git = ".vorlane/scripts/vorlane-git-branch-guard.sh";
  const std::string cred = ".vorlane/scripts/vorlane-credential-guard.sh";
  const std::string skill = ".claude/skills/vorlane/SKILL.md";
  // The script content matches the template but its mode is 0644, so only the mode is wrong.
  h.Write(git, std::string(hookspec::gitBranchGuardScriptTemplate()));
  fsys::permissions(h.Path(git), fsys::perms(0644));

  // A dry run repairs the mode of a matching script and writes nothing else.
  std::map<std::string, Outcome> dry =
      RunJSON(p, {"--dry-run", "--install-missing", "--targets",
                  "git-branch-guard-script,credential-guard-script,claude-skill"});
  // A script whose content matches reports skipped even though its mode was repaired, and the
  // repair happens even in a dry run.
  EXPECT_EQ(dry["git-branch-guard-script"].state, "skipped");
  EXPECT_EQ(dry["credential-guard-script"].state, "updated");
  EXPECT_EQ(dry["claude-skill"].state, "updated");
  EXPECT_EQ(Mode(h.Path(git)), 0755u);
  // The missing script and skill report updated under --install-missing, but the dry run creates
  // neither.
  EXPECT_FALSE(h.Exists(cred));
  EXPECT_FALSE(h.Exists(".claude"));

  // One extra newline makes the content differ. Combined with mode 0600, this shows that both are
  // restored.
  h.Write(git, std::string(hookspec::gitBranchGuardScriptTemplate()) + "\n");
  fsys::permissions(h.Path(git), fsys::perms(0600));
  std::map<std::string, Outcome> got =
      RunJSON(p, {"--targets", "git-branch-guard-script,claude-skill"});
  EXPECT_EQ(got["git-branch-guard-script"].state, "updated");
  // Without --install-missing the absent skill stays missing, even in the same run that rewrites
  // the script.
  EXPECT_EQ(got["claude-skill"].state, "missing");
  EXPECT_EQ(h.Read(git), hookspec::gitBranchGuardScriptTemplate());
  // Scripts are always set back to 0755, while the skill at 1164 keeps the mode it had.
  EXPECT_EQ(Mode(h.Path(git)), 0755u);
  EXPECT_FALSE(h.Exists(".claude"));

  // A SKILL.md that differs is replaced whole, keeping the mode it had.
  h.Write(skill, "old text\n");
  fsys::permissions(h.Path(skill), fsys::perms(0600));
  got = RunJSON(p, {"--targets", "claude-skill"});
  EXPECT_EQ(got["claude-skill"].state, "updated");
  EXPECT_EQ(h.Read(skill), update::claudeSkillTemplate());
  // A replaced SKILL.md keeps its 0600 mode instead of taking the 0644 a new file gets.
  EXPECT_EQ(Mode(h.Path(skill)), 0600u);
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-skill"})["claude-skill"].state, "skipped");
}

TEST(UpdateHarness, CatalogTargetsUpdateWhatIsInstalled) {
  TempProject p;
  Home h{p};
  // Catalog targets report missing until --install-missing installs them.
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-skills"})["claude-skills"].state, "missing");
  EXPECT_EQ(RunJSON(p, {"--install-missing", "--targets", "claude-skills"})["claude-skills"].state,
            "updated");
  json manifest = json::parse(h.Read(".vorlane/integrations-manifest.json"));
  ASSERT_GE(manifest["artifacts"].size(), 2u);
  // The first two manifest keys are taken in the parsed object's sorted order. One will be edited
  // by hand, and the other will be made to look as if an older release wrote it.
  auto it = manifest["artifacts"].begin();
  const std::string modified = it.key();
  const std::string outdated = (++it).key();
  // Artifact keys are absolute paths under the home directory's .claude/skills.
  EXPECT_EQ(modified.rfind(p.home() + "/.claude/skills/", 0), 0u) << modified;
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-skills"})["claude-skills"].state, "skipped");

  // A file changed by hand is the user's; one that the manifest vouches for
  // but an older release wrote is brought up to date.
  auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  std::ifstream in(outdated, std::ios::binary);
  const std::string current((std::istreambuf_iterator<char>(in)), {});
  // The manifest still holds the old digest for `modified`, so the file no longer matches what the
  // manifest vouches for and counts as the user's.
  write(modified, "mine\n");
  write(outdated, "older\n");
  // The manifest digest now matches "older\n", so the manifest vouches for that content and the
  // target treats the file as outdated.
  manifest["artifacts"][outdated]["sha256"] = integrations::sha256Hex("older\n");
  write(h.Path(".vorlane/integrations-manifest.json"), manifest.dump(2) + "\n");
  const std::string manifest_before = h.Read(".vorlane/integrations-manifest.json");

  // The dry run reports updated while the manifest and the outdated file stay as they were.
  EXPECT_EQ(RunJSON(p, {"--dry-run", "--targets", "claude-skills"})["claude-skills"].state,
            "updated");
  EXPECT_EQ(h.Read(".vorlane/integrations-manifest.json"), manifest_before);
  std::ifstream dry(outdated);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(dry)), {}), "older\n");

  // The real run restores `outdated` to the current text and leaves the hand-edited `modified`
  // alone.
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-skills"})["claude-skills"].state, "updated");
  std::ifstream o(outdated), m(modified);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(o)), {}), current);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(m)), {}), "mine\n");
  // The kept hand edit does not make the target report updated again.
  EXPECT_EQ(RunJSON(p, {"--targets", "claude-skills"})["claude-skills"].state, "skipped");
}

TEST(UpdateHarness, FailedTargetInBothForms) {
  TempProject p;
  Home h{p};
  // A top-level array cannot be merged into, so the codex hook targets fail.
  h.Write(".codex/hooks.json", "[]");
  RunResult r = p.Run({"update", "harness", "--targets", "codex-credential-guard"});
  const std::string message =
      "parsing " + p.home() + "/.codex/hooks.json: the top level is an array, not an object";
  // In text form, a failed target gets a ✗ line with its path, an indented message line, and the
  // summary counts.
  EXPECT_EQ(r.out,
            "vorlane update harness\n✗ codex-credential-guard: failed (~/.codex/hooks.json)\n"
            "    - " +
                message + "\n\nupdated=0 skipped=0 missing=0 failed=1\n");
  EXPECT_EQ(r.err, "Error: vorlane update harness: 1 target(s) failed\n");
  EXPECT_EQ(r.status, 1);

  // Both codex targets share the file, so each fails with the same message, in declared order. The
  // dry run makes no difference to a failure.
  r = p.Run({"update", "harness", "--json", "--dry-run", "--targets",
             "codex-credential-guard,codex-git-branch-guard"});
  EXPECT_EQ(
      r.out,
      R"({"scope":"harness","dry_run":true,"targets":[)"
      R"({"id":"codex-credential-guard","state":"failed","path":"~/.codex/hooks.json","message":")" +
          message +
          R"("},)"
          R"({"id":"codex-git-branch-guard","state":"failed","path":"~/.codex/hooks.json","message":")" +
          message +
          R"("}],)"
          R"("summary":{"updated":0,"skipped":0,"missing":0,"failed":2}})"
          "\n");
  EXPECT_EQ(r.err, "Error: vorlane update harness: 2 target(s) failed\n");
  EXPECT_EQ(r.status, 1);
  // The failing file is left exactly as it was.
  EXPECT_EQ(h.Read(".codex/hooks.json"), "[]");
}

TEST(UpdateHarness, InstalledScriptRunsTheGuard) {
  TempProject p;
  Home h{p};
  // Only the git-branch script is installed, into the temporary home.
  ASSERT_EQ(p.Run({"update", "harness", "--targets", "git-branch-guard-script"}).status, 0);
  p.Write("vorlane.yaml", "");
  const std::string bin_dir = fsys::path(VorlaneBinary()).parent_path().string();
  // The binary's directory is put first on PATH so that a bare vorlane in the script finds the
  // binary under test. /usr/bin:/bin is used if PATH is unset.
  const std::string path = bin_dir + ":" + (::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin");
  // The script runs directly with the hook's JSON on stdin, just as a harness would call it.
  RunResult r = p.Exec({h.Path(".vorlane/scripts/vorlane-git-branch-guard.sh")},
                       {.env = {{"PATH", path}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                        .stdin_data = R"({"tool_input":{"command":"git checkout -b feature"}})"});
  // A branch-creating git command is denied, with exit status 2 and a deny permission decision in
  // the JSON on stdout.
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("\"permissionDecision\":\"deny\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vorlane::testing
