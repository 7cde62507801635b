// `vorlane audit-surface` end to end: contributed refs fetched from a local
// bare repository are audited from git objects alone, as text and as JSON,
// and the work tree, the index and HEAD stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "harness.h"

namespace vorlane::testing {
namespace {

// Content committed as scripts/guard.sh in the root-script case; kGuardSum is the digest the
// report must print for that blob, so any change to either string breaks both expected outputs.
const std::string kGuard = "#!/bin/sh\necho guard\n";
const std::string kGuardSum =
    "sha256:8a462e6c8487cecf02dcd424b9697b9c5853e0d996fdb6b580e2d9d8990e8c39";
// Content of scripts/a.sh in the interpreters case, paired with the digest expected for "bash -x
// scripts/a.sh", the one interpreter form that resolves to a script.
const std::string kA = "#!/bin/sh\necho a\n";
const std::string kASum = "sha256:96d68d5048de839b8d6443131b2c6260086c5d3bbbb9095db85fe0d8847773b1";
// The single file behind every link that resolves in the links case: scripts/real.sh, lib/real.sh,
// chain/c9.sh and chain/d10.sh all hold it, so every resolved link reports kRealSum.
const std::string kReal = "echo real\n";
const std::string kRealSum =
    "sha256:42b68f8617f6999408e52df5720a76cee00ae1a9dbad39ff657930b6a9d5c485";

// The seven instruction lines of a ref that has none of these files, in the fixed order the report
// uses; Doc's default list must name the same paths in the same order.
const std::string kAbsentInstructions =
    "instruction [absent] CLAUDE.md\n"
    "instruction [absent] AGENTS.md\n"
    "instruction [absent] GEMINI.md\n"
    "instruction [absent] .windsurfrules\n"
    "instruction [absent] .github/copilot-instructions.md\n"
    "instruction [absent] .amazonq/developer/guidelines.md\n"
    "instruction [absent] .cursor/rules/vorlane.mdc\n";
// The five lifecycle lines of a ref with no package.json, .husky/pre-commit or .vscode/tasks.json;
// the root package.json name is reported when no package.json exists at all.
const std::string kAbsentLifecycle =
    "lifecycle [absent] package.json preinstall\n"
    "lifecycle [absent] package.json postinstall\n"
    "lifecycle [absent] package.json prepare\n"
    "lifecycle [absent] .husky/pre-commit pre-commit\n"
    "lifecycle [absent] .vscode/tasks.json tasks\n";

// --- expected JSON, written compactly and laid out here ---------------------

/// Compact JSON text (no white space outside strings) laid out with two-space
/// indentation, the way the report is written.
std::string Pretty(std::string_view s) {
  // Indentation grows by one level after each non-empty opening bracket and shrinks before each
  // closing one; for example {"a":[1,2]} becomes "{", "  \"a\": [", "    1,", "    2", "  ]", "}"
  // on six lines, with no final newline.
  std::string out;
  int depth = 0;
  // Starts a new line indented two spaces per level, so at depth 2 the next text begins after four
  // spaces.
  auto newline = [&] { out += "\n" + std::string(static_cast<size_t>(depth) * 2, ' '); };
  // The index is advanced inside the string and empty-bracket cases as well, so a range loop would
  // not do.
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      // Copies a string whole so that braces, commas and colons inside it are not laid out; a
      // backslash copies itself and the next character, so an escaped quote such as \" in "a\"b"
      // does not end the string. The input must close every string, or the scan runs past the end.
      case '"':
        out += c;
        for (++i; s[i] != '"'; ++i) {
          if (s[i] == '\\') out += s[i++];
          out += s[i];
        }
        out += '"';
        break;
      case '{':
      case '[':
        out += c;
        // An empty object or array stays on one line as {} or [], as in "tuples": []; the
        // look-ahead assumes an opening bracket is never the last character, which holds for the
        // whole documents built here.
        if (s[i + 1] == (c == '{' ? '}' : ']')) {
          out += s[++i];
        } else {
          ++depth;
          newline();
        }
        break;
      case '}':
      case ']':
        // Depth drops before the line break so the closing bracket lines up with the line that
        // opened it.
        --depth;
        newline();
        out += c;
        break;
      // Each element starts on its own line at the current depth, which is why no comma is ever
      // followed by a space.
      case ',':
        out += c;
        newline();
        break;
      // Keys are followed by ": ", the form BaseShowsOnlyInJSON checks as "\"ref\": \"HEAD\"".
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  // Callers add the final newline themselves; Doc appends it after the closing brace.
  return out;
}

// Runtimes in report order: Doc emits wiring entries in this order, and every expected text report
// lists its absent, no_hooks and hook lines in the same sequence.
const std::vector<std::pair<std::string, std::string>> kRuntimes = {
    {"claude", ".claude/settings.json"},
    {"codex", ".codex/hooks.json"},
    {"gemini", ".gemini/settings.json"},
    {"copilot", ".github/hooks/vorlane-attention.json"},
    {"cursor", ".cursor/hooks.json"},
    {"kiro", ".kiro/hooks/vorlane-attention.json"},
    {"windsurf", ".windsurf/hooks.json"},
    {"amazonq", ".amazonq/cli-agents/q_cli_default.json"},
};

std::string Tuple(const std::string& event, const std::string& matcher, const std::string& cmd,
                  const std::string& path, const std::string& digest) {
  return R"({"event":")" + event + R"(","matcher":")" + matcher + R"(","raw_command":")" + cmd +
         R"(","script_path":")" + path + R"(","script_digest":")" + digest + R"("})";
}

/// The compact document: runtimes absent unless `tuples` gives their tuple
/// list (JSON text, "null" for none), instruction files and lifecycle hooks
/// absent unless given (the elements of their arrays).
std::string Doc(const std::string& ref, const std::map<std::string, std::string>& tuples,
                std::string instructions = "", std::string lifecycle = "") {
  // A comma is written before every entry except the first, so eight runtimes give seven
  // separators.
  std::string wiring;
  // A runtime counts as present exactly when `tuples` has an entry for it; the codex entry "null"
  // in parse-errors is therefore present with a null tuple list, the JSON form of the text line
  // no_hooks.
  for (const auto& [name, file] : kRuntimes) {
    auto it = tuples.find(name);
    if (!wiring.empty()) wiring += ",";
    wiring += R"({"runtime":")" + name + R"(","wiring_file":")" + file + R"(","present":)" +
              (it == tuples.end() ? "false" : "true") +
              R"(,"tuples":)" + (it == tuples.end() ? "[]" : it->second) + "}";
  }
  // The default of seven absent agent-config entries applies only when the caller passes nothing;
  // a caller that passes any entries must spell out all seven plus every slash command, in report
  // order.
  if (instructions.empty()) {
    for (const char* p : {"CLAUDE.md", "AGENTS.md", "GEMINI.md", ".windsurfrules",
                          ".github/copilot-instructions.md", ".amazonq/developer/guidelines.md",
                          ".cursor/rules/vorlane.mdc"}) {
      if (!instructions.empty()) instructions += ",";
      instructions += R"({"path":")" + std::string(p) + R"(","kind":"agent-config","present":false})";
    }
  }
  // Default lifecycle entries carry no "command" key; present ones in the cases add it before
  // "present", matching the report's field order.
  if (lifecycle.empty())
    lifecycle =
        R"({"file":"package.json","key":"preinstall","present":false},)"
        R"({"file":"package.json","key":"postinstall","present":false},)"
        R"({"file":"package.json","key":"prepare","present":false},)"
        R"({"file":".husky/pre-commit","key":"pre-commit","present":false},)"
        R"({"file":".vscode/tasks.json","key":"tasks","present":false})";
  // Fields come in the order ref, hook_wiring, instruction_files, lifecycle_hooks with no "base"
  // key, since none of these runs passes --base; Pretty lays the whole compact text out at once.
  return Pretty(R"({"ref":")" + ref + R"(","hook_wiring":[)" + wiring +
                R"(],"instruction_files":[)" + instructions + R"(],"lifecycle_hooks":[)" +
                lifecycle + "]}") +
         "\n";
}

// --- the contributed refs ------------------------------------------------------

/// A file of a contributed commit; content "->x" makes a symbolic link to x.
using Files = std::vector<std::pair<std::string, std::string>>;

// `name` also forms the ref pr/<name> once fetched; `files` become the only content of that
// branch's commit, and `text` and `json` are the exact stdout expected from the two runs.
struct Case {
  const char* name;  // also the branch name
  Files files;
  std::string text;
  std::string json;
};

/// What of the project must not change: HEAD, the index, the work tree.
std::string Snapshot(const TempProject& p) {
  // Joins HEAD's commit id, every staged entry with its mode and blob id, the porcelain status
  // including untracked files, and the three files the setup writes, so a checkout, reset, stage
  // or write by the audit changes the string.
  return p.Git({"rev-parse", "HEAD"}) + p.Git({"ls-files", "-s"}) +
         p.Git({"status", "--porcelain", "--untracked-files=all"}) +
         p.Read(".claude/settings.json") + p.Read("CLAUDE.md") + p.Read("notes.txt");
}

TEST(AuditSurfaceCommand, ReportsContributedRefsFromGitObjects) {
  // Two PreToolUse entries: a quoted path and an unquoted one, both under $CLAUDE_PROJECT_DIR. The
  // empty matcher shows as "*" in text but stays "" in JSON, and the uncommitted missing.sh
  // reports not-found. The report lists the missing.sh tuple first, although the file lists it
  // second.
  const std::string claudeBlock =
      R"({"hooks": {"PreToolUse": [
          {"matcher": "Bash", "hooks": [{"type": "command",
                                         "command": "\"$CLAUDE_PROJECT_DIR/scripts/guard.sh\""}]},
          {"matcher": "", "hooks": [{"type": "command",
                                     "command": "$CLAUDE_PROJECT_DIR/scripts/missing.sh"}]}]}})";
  // Opened here and completed below with one hook per linked path, all under BeforeTool with the
  // matcher run_shell_command.
  std::string gemini = R"({"hooks": {"BeforeTool": [{"matcher": "run_shell_command", "hooks": [)";
  // Link shapes: a sibling target, a target through "..", an absolute target, a two-link loop and
  // a link to a file never committed.
  Files links = {{"scripts/real.sh", kReal},       {"scripts/link.sh", "->real.sh"},
                 {"lib/real.sh", kReal},           {"scripts/up.sh", "->../lib/real.sh"},
                 {"scripts/abs.sh", "->/usr/bin/x"}, {"scripts/loop-a.sh", "->loop-b.sh"},
                 {"scripts/loop-b.sh", "->loop-a.sh"}, {"scripts/dangling.sh", "->gone.sh"}};
  // c1 … c8 are eight links ending at the file c9; d1 … d9 are nine.
  for (int i = 1; i <= 9; ++i) {
    // Each c link points to the next c file until c9, which holds kReal; each d link points to the
    // next d file, ending at d10, which is written after the loop.
    std::string c = "chain/c" + std::to_string(i) + ".sh";
    links.push_back({c, i < 9 ? "->c" + std::to_string(i + 1) + ".sh" : kReal});
    links.push_back({"chain/d" + std::to_string(i) + ".sh", "->d" + std::to_string(i + 1) + ".sh"});
  }
  // With this file, d1 needs nine hops to reach content while c1 needs eight; the expected digests
  // accept c1 and refuse d1 as chain-not-supported.
  links.push_back({"chain/d10.sh", kReal});
  // Hook order in the gemini settings and in the report, paired index by index with linkDigests.
  const std::vector<std::string> linked = {"scripts/link.sh",     "scripts/up.sh",
                                           "scripts/abs.sh",      "scripts/loop-a.sh",
                                           "scripts/dangling.sh", "chain/c1.sh",
                                           "chain/d1.sh"};
  // The comma rule again: none before the first command, one before every later one.
  for (size_t i = 0; i < linked.size(); ++i)
    gemini += std::string(i ? "," : "") + R"({"type": "command", "command": ")" + linked[i] + "\"}";
  gemini += "]}]}}";
  links.push_back({".gemini/settings.json", gemini});

  // Each outcome names the link's own immediate target, not the final file (c1 shows ->c2.sh),
  // followed by "|" and either the digest of the content finally reached or a status word for the
  // absolute target, the loop, the missing target or the over-long chain.
  const std::string linkDigests[] = {
      "symlink->real.sh|" + kRealSum,         "symlink->../lib/real.sh|" + kRealSum,
      "symlink->/usr/bin/x|not-supported",    "symlink->loop-b.sh|circular-not-supported",
      "symlink->gone.sh|not-found",           "symlink->c2.sh|" + kRealSum,
      "symlink->d2.sh|chain-not-supported"};
  std::string linkText, linkTuples;
  for (size_t i = 0; i < linked.size(); ++i) {
    // The command is the bare link path, so each tuple's script_path equals its raw_command.
    linkText += "hook [gemini] .gemini/settings.json BeforeTool/run_shell_command " + linked[i] +
                " " + linkDigests[i] + "\n";
    linkTuples += (i ? "," : "") + Tuple("BeforeTool", "run_shell_command", linked[i], linked[i],
                                         linkDigests[i]);
  }

  // Column 27 is the "}" that follows "[" in the claude file {"hooks": {"PreToolUse": [}}: the
  // brace opens column 1, "hooks" ends at 8, the inner brace is 11, "[" is 26.
  const std::string kSyntaxError =
      "parse error at line 1, column 27: syntax error while parsing value - unexpected '}'; "
      "expected '[', '{', or a literal";
  // The cursor file gives a number (7) where the command string belongs; like the syntax error, it
  // becomes a single parse-error tuple with matcher "*", no script path and the digest
  // unresolvable.
  const std::string kTypeError = "json: cannot unmarshal number into field command of type string";
  // Cases in the order they are pushed and audited. Expectations include: "bash -x" resolves to
  // its script while "bash -c" and npx do not; a windsurf entry without a matcher shows "*" in
  // text and JSON alike; the root package.json is reported instead of npm/package.json when both
  // exist; a non-string postinstall counts as absent; only .md files under .claude/commands become
  // slash commands, sorted by path; the pre-commit command is the first line that is neither
  // shebang, comment nor blank, trimmed.
  const Case cases[] = {
      {"no-hooks",
       {{"README.md", "nothing runs here\n"}},
       "vorlane audit-surface: 0 hook tuple(s) at pr/no-hooks\n"
       "absent [claude] .claude/settings.json\n"
       "absent [codex] .codex/hooks.json\n"
       "absent [gemini] .gemini/settings.json\n"
       "absent [copilot] .github/hooks/vorlane-attention.json\n"
       "absent [cursor] .cursor/hooks.json\n"
       "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
       "absent [windsurf] .windsurf/hooks.json\n"
       "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions + kAbsentLifecycle,
       Doc("pr/no-hooks", {})},
      {"root-script",
       {{".claude/settings.json", claudeBlock}, {"scripts/guard.sh", kGuard}},
       "vorlane audit-surface: 2 hook tuple(s) at pr/root-script\n"
       "hook [claude] .claude/settings.json PreToolUse/* $CLAUDE_PROJECT_DIR/scripts/missing.sh "
       "not-found\n"
       "hook [claude] .claude/settings.json PreToolUse/Bash \"$CLAUDE_PROJECT_DIR/scripts/guard.sh\" " +
           kGuardSum +
           "\n"
           "absent [codex] .codex/hooks.json\n"
           "absent [gemini] .gemini/settings.json\n"
           "absent [copilot] .github/hooks/vorlane-attention.json\n"
           "absent [cursor] .cursor/hooks.json\n"
           "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
           "absent [windsurf] .windsurf/hooks.json\n"
           "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions + kAbsentLifecycle,
       Doc("pr/root-script",
           {{"claude", "[" +
                           Tuple("PreToolUse", "", "$CLAUDE_PROJECT_DIR/scripts/missing.sh",
                                 "scripts/missing.sh", "not-found") +
                           "," +
                           Tuple("PreToolUse", "Bash",
                                 R"(\"$CLAUDE_PROJECT_DIR/scripts/guard.sh\")",
                                 "scripts/guard.sh", kGuardSum) +
                           "]"}})},
      {"interpreters",
       {{".codex/hooks.json",
         R"({"hooks": {"PostToolUse": [{"matcher": "Edit", "hooks": [
             {"type": "command", "command": "bash -x scripts/a.sh"},
             {"type": "command", "command": "bash -c 'scripts/a.sh'"},
             {"type": "command", "command": "npx lint-staged"},
             {"type": "command", "command": "python3 tools/check.py --fast"}]}]}})"},
        {"scripts/a.sh", kA},
        {"npm/package.json", R"({"scripts": {"preinstall": "node setup.js"}})"}},
       "vorlane audit-surface: 4 hook tuple(s) at pr/interpreters\n"
       "absent [claude] .claude/settings.json\n"
       "hook [codex] .codex/hooks.json PostToolUse/Edit bash -x scripts/a.sh " +
           kASum +
           "\n"
           "hook [codex] .codex/hooks.json PostToolUse/Edit bash -c 'scripts/a.sh' unresolvable\n"
           "hook [codex] .codex/hooks.json PostToolUse/Edit npx lint-staged unresolvable\n"
           "hook [codex] .codex/hooks.json PostToolUse/Edit python3 tools/check.py --fast "
           "not-found\n"
           "absent [gemini] .gemini/settings.json\n"
           "absent [copilot] .github/hooks/vorlane-attention.json\n"
           "absent [cursor] .cursor/hooks.json\n"
           "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
           "absent [windsurf] .windsurf/hooks.json\n"
           "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions +
           "lifecycle [present] npm/package.json preinstall node setup.js\n"
           "lifecycle [absent] npm/package.json postinstall\n"
           "lifecycle [absent] npm/package.json prepare\n"
           "lifecycle [absent] .husky/pre-commit pre-commit\n"
           "lifecycle [absent] .vscode/tasks.json tasks\n",
       Doc("pr/interpreters",
           {{"codex", "[" +
                          Tuple("PostToolUse", "Edit", "bash -x scripts/a.sh", "scripts/a.sh",
                                kASum) +
                          "," +
                          Tuple("PostToolUse", "Edit", "bash -c 'scripts/a.sh'", "",
                                "unresolvable") +
                          "," +
                          Tuple("PostToolUse", "Edit", "npx lint-staged", "", "unresolvable") +
                          "," +
                          Tuple("PostToolUse", "Edit", "python3 tools/check.py --fast",
                                "tools/check.py", "not-found") +
                          "]"}},
           "",
           R"({"file":"npm/package.json","key":"preinstall","command":"node setup.js","present":true},)"
           R"({"file":"npm/package.json","key":"postinstall","present":false},)"
           R"({"file":"npm/package.json","key":"prepare","present":false},)"
           R"({"file":".husky/pre-commit","key":"pre-commit","present":false},)"
           R"({"file":".vscode/tasks.json","key":"tasks","present":false})")},
      {"links", links,
       "vorlane audit-surface: 7 hook tuple(s) at pr/links\n"
       "absent [claude] .claude/settings.json\n"
       "absent [codex] .codex/hooks.json\n" +
           linkText +
           "absent [copilot] .github/hooks/vorlane-attention.json\n"
           "absent [cursor] .cursor/hooks.json\n"
           "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
           "absent [windsurf] .windsurf/hooks.json\n"
           "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions + kAbsentLifecycle,
       Doc("pr/links", {{"gemini", "[" + linkTuples + "]"}})},
      {"parse-errors",
       {{".claude/settings.json", "{\"hooks\": {\"PreToolUse\": [}}"},
        {".codex/hooks.json", R"({"hooks": {}})"},
        {".cursor/hooks.json", R"({"hooks": {"beforeShellExecution": [{"command": 7}]}})"},
        {".windsurf/hooks.json", R"({"hooks": {"pre_run_command": [{"command": "scripts/w.sh"}]}})"}},
       "vorlane audit-surface: 3 hook tuple(s) at pr/parse-errors\n"
       "hook [claude] .claude/settings.json parse-error/* " + kSyntaxError + " unresolvable\n"
       "no_hooks [codex] .codex/hooks.json\n"
       "absent [gemini] .gemini/settings.json\n"
       "absent [copilot] .github/hooks/vorlane-attention.json\n"
       "hook [cursor] .cursor/hooks.json parse-error/* " + kTypeError + " unresolvable\n"
       "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
       "hook [windsurf] .windsurf/hooks.json pre_run_command/* scripts/w.sh not-found\n"
       "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions + kAbsentLifecycle,
       Doc("pr/parse-errors",
           {{"claude", "[" + Tuple("parse-error", "", kSyntaxError, "", "unresolvable") + "]"},
            {"codex", "null"},
            {"cursor", "[" + Tuple("parse-error", "", kTypeError, "", "unresolvable") + "]"},
            {"windsurf", "[" + Tuple("pre_run_command", "*", "scripts/w.sh", "scripts/w.sh",
                                     "not-found") + "]"}})},
      {"instructions-and-lifecycle",
       {{"CLAUDE.md", "# rules\n"},
        {"AGENTS.md", "# agents\n"},
        {".cursor/rules/vorlane.mdc", "rules\n"},
        {".claude/commands/vorlane/adr.md", "new ADR\n"},
        {".claude/commands/notes.txt", "not a command\n"},
        {".claude/commands/b.md", "b\n"},
        {"package.json", R"({"scripts": {"prepare": "husky", "postinstall": 7}})"},
        {"npm/package.json", R"({"scripts": {"preinstall": "ignored"}})"},
        {".husky/pre-commit", "#!/usr/bin/env sh\n# lint first\n\n  npx lint-staged  \nnpm test\n"},
        {".vscode/tasks.json", "{}"}},
       "vorlane audit-surface: 0 hook tuple(s) at pr/instructions-and-lifecycle\n"
       "absent [claude] .claude/settings.json\n"
       "absent [codex] .codex/hooks.json\n"
       "absent [gemini] .gemini/settings.json\n"
       "absent [copilot] .github/hooks/vorlane-attention.json\n"
       "absent [cursor] .cursor/hooks.json\n"
       "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
       "absent [windsurf] .windsurf/hooks.json\n"
       "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n"
       "instruction [present] CLAUDE.md\n"
       "instruction [present] AGENTS.md\n"
       "instruction [absent] GEMINI.md\n"
       "instruction [absent] .windsurfrules\n"
       "instruction [absent] .github/copilot-instructions.md\n"
       "instruction [absent] .amazonq/developer/guidelines.md\n"
       "instruction [present] .cursor/rules/vorlane.mdc\n"
       "slash-command .claude/commands/b.md\n"
       "slash-command .claude/commands/vorlane/adr.md\n"
       "lifecycle [absent] package.json preinstall\n"
       "lifecycle [absent] package.json postinstall\n"
       "lifecycle [present] package.json prepare husky\n"
       "lifecycle [present] .husky/pre-commit pre-commit npx lint-staged\n"
       "lifecycle [present] .vscode/tasks.json tasks\n",
       Doc("pr/instructions-and-lifecycle", {},
           R"({"path":"CLAUDE.md","kind":"agent-config","present":true},)"
           R"({"path":"AGENTS.md","kind":"agent-config","present":true},)"
           R"({"path":"GEMINI.md","kind":"agent-config","present":false},)"
           R"({"path":".windsurfrules","kind":"agent-config","present":false},)"
           R"({"path":".github/copilot-instructions.md","kind":"agent-config","present":false},)"
           R"({"path":".amazonq/developer/guidelines.md","kind":"agent-config","present":false},)"
           R"({"path":".cursor/rules/vorlane.mdc","kind":"agent-config","present":true},)"
           R"({"path":".claude/commands/b.md","kind":"slash-command","present":true},)"
           R"({"path":".claude/commands/vorlane/adr.md","kind":"slash-command","present":true})",
           R"({"file":"package.json","key":"preinstall","present":false},)"
           R"({"file":"package.json","key":"postinstall","present":false},)"
           R"({"file":"package.json","key":"prepare","command":"husky","present":true},)"
           R"({"file":".husky/pre-commit","key":"pre-commit","command":"npx lint-staged","present":true},)"
           R"({"file":".vscode/tasks.json","key":"tasks","present":true})")},
      // A hostile ref tries to forge a report line and to hide text with
      // terminal escapes: the text form shows every such byte escaped.
      {"hostile",
       {{".cursor/hooks.json",
         R"({"hooks": {"beforeShellExecution": [{"matcher": "\u001b[8m", "command":
             "scripts/x.sh\nhook [claude] .claude/settings.json PreToolUse/Bash ok.sh sha256:00\u001b[2K"}]}})"},
        {".claude/commands/x\ny\xff.md", "forged\n"},
        {".husky/pre-commit", "printf '\x1b]0;owned\a' <&-\n"}},
       "vorlane audit-surface: 1 hook tuple(s) at pr/hostile\n"
       "absent [claude] .claude/settings.json\n"
       "absent [codex] .codex/hooks.json\n"
       "absent [gemini] .gemini/settings.json\n"
       "absent [copilot] .github/hooks/vorlane-attention.json\n"
       R"(hook [cursor] .cursor/hooks.json beforeShellExecution/\x1b[8m scripts/x.sh\nhook [claude] .claude/settings.json PreToolUse/Bash ok.sh sha256:00\x1b[2K not-found)"
       "\n"
       "absent [kiro] .kiro/hooks/vorlane-attention.json\n"
       "absent [windsurf] .windsurf/hooks.json\n"
       "absent [amazonq] .amazonq/cli-agents/q_cli_default.json\n" +
           kAbsentInstructions +
           R"(slash-command .claude/commands/x\ny\xff.md)"
           "\n"
           "lifecycle [absent] package.json preinstall\n"
           "lifecycle [absent] package.json postinstall\n"
           "lifecycle [absent] package.json prepare\n" +
           R"(lifecycle [present] .husky/pre-commit pre-commit printf '\x1b]0;owned\a' <&-)"
           "\n"
           "lifecycle [absent] .vscode/tasks.json tasks\n",
       // JSON escapes control characters itself; the invalid byte becomes U+FFFD.
       Doc(
          "pr/hostile",
          {{"cursor",
            "[" +
                Tuple("beforeShellExecution", R"(\u001b[8m)",
                      R"(scripts/x.sh\nhook [claude] .claude/settings.json PreToolUse/Bash ok.sh sha256:00\u001b[2K)",
                      "scripts/x.sh", "not-found") +
                "]"}},
          R"({"path":"CLAUDE.md","kind":"agent-config","present":false},)"
          R"({"path":"AGENTS.md","kind":"agent-config","present":false},)"
          R"({"path":"GEMINI.md","kind":"agent-config","present":false},)"
          R"({"path":".windsurfrules","kind":"agent-config","present":false},)"
          R"({"path":".github/copilot-instructions.md","kind":"agent-config","present":false},)"
          R"({"path":".amazonq/developer/guidelines.md","kind":"agent-config","present":false},)"
          R"({"path":".cursor/rules/vorlane.mdc","kind":"agent-config","present":false},)"
          R"({"path":".claude/commands/x\ny\ufffd.md","kind":"slash-command","present":true})",
          R"({"file":"package.json","key":"preinstall","present":false},)"
          R"({"file":"package.json","key":"postinstall","present":false},)"
          R"({"file":"package.json","key":"prepare","present":false},)"
          R"({"file":".husky/pre-commit","key":"pre-commit","command":"printf '\u001b]0;owned\u0007' <&-","present":true},)"
          R"({"file":".vscode/tasks.json","key":"tasks","present":false})")},
  };

  // The project: a committed hook file, a staged and an untracked file.
  TempProject p;
  // Project state that the audit must leave alone and must not read: each piece, if read, would
  // change an expected report.
  p.GitInit();
  // Committed with an empty hooks object, so reading the work tree or HEAD would print no_hooks
  // for claude where the cases expect absent.
  p.Write(".claude/settings.json", "{\"hooks\": {}}\n");
  p.CommitAll("start");
  // Staged but not committed; reading the index would turn instruction [absent] CLAUDE.md into
  // [present] in every case but instructions-and-lifecycle.
  p.Write("CLAUDE.md", "staged, not committed\n");
  p.Git({"add", "CLAUDE.md"});
  // Untracked, so Snapshot's porcelain status lists it and any cleanup of untracked files by the
  // audit would show.
  p.Write("notes.txt", "untracked\n");

  // The contributor: one branch per case, each a commit of its files alone,
  // pushed to a bare repository the project fetches from.
  TempProject contrib;
  // A separate repository writes the branches, so none of their commits or objects exist in the
  // project until the fetch.
  contrib.GitInit();
  // The bare repository sits inside the contributor's root and receives one pushed branch per
  // case.
  const std::string bare = contrib.root() + "/contrib.git";
  contrib.Exec({"git", "init", "-q", "--bare", bare});
  for (const Case& c : cases) {
    // An orphan branch per case keeps each commit free of the previous case's history.
    contrib.Git({"checkout", "-q", "--orphan", c.name});
    // The orphan checkout keeps the previous case's files tracked in the index and work tree;
    // removing them all leaves the new commit with this case's files only, and --ignore-unmatch
    // lets the first case pass with an empty index.
    contrib.Git({"rm", "-rqf", "--ignore-unmatch", "."});
    for (const auto& [path, content] : c.files) {
      // A leading "->" marks a symbolic link whose remaining text is the target, kept literal so
      // relative targets stay relative; parent folders are made first because create_symlink does
      // not make them.
      if (content.rfind("->", 0) == 0) {
        std::filesystem::create_directories(std::filesystem::path(contrib.Path(path)).parent_path());
        std::filesystem::create_symlink(content.substr(2), contrib.Path(path));
      } else {
        contrib.Write(path, content);
      }
    }
    // Links are committed as link entries holding their target text, so the audit has to follow
    // them through the commit's tree rather than the file system.
    contrib.CommitAll(c.name);
    // Pushes the branch named after the case, as a branch of the same name in the bare repository.
    contrib.Git({"push", "-q", bare, std::string(c.name)});
  }
  // Maps every pushed branch to refs/remotes/pr/<name>, which gives the refs pr/no-hooks and
  // onward; nothing is checked out or merged in the project.
  p.Git({"fetch", "-q", bare, "refs/heads/*:refs/remotes/pr/*"});
  // Taken after the fetch, which adds only remote-tracking refs, so the final comparison isolates
  // the audit runs.
  const std::string before = Snapshot(p);

  for (const Case& c : cases) {
    const std::string ref = std::string("pr/") + c.name;
    // Each ref is audited twice, plain and with --json, against the same case.
    RunResult text = p.Run({"audit-surface", ref});
    RunResult json = p.Run({"audit-surface", "--json", ref});
    EXPECT_EQ(text.status, 0) << c.name << "\n" << text.err;
    EXPECT_EQ(json.status, 0) << c.name << "\n" << json.err;
    // Any output on stderr fails the case, warnings included, even when the exit status is 0.
    EXPECT_EQ(text.err + json.err, "") << c.name;
    EXPECT_EQ(text.out, c.text) << c.name;
    EXPECT_EQ(json.out, c.json) << c.name;
  }
  // Compared once, after all fourteen runs, so a change left by any single run shows here.
  EXPECT_EQ(Snapshot(p), before);
}

// --base adds a "base" field right after "ref" in the JSON report and leaves the text header
// unchanged.
TEST(AuditSurfaceCommand, BaseShowsOnlyInJSON) {
  TempProject p;
  p.GitInit();
  p.CommitAll("start");
  RunResult r = p.Run({"audit-surface", "--base", "main", "--json", "HEAD"});
  ASSERT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can only match at the start, so this is a prefix test on the laid-out
  // JSON.
  EXPECT_EQ(r.out.rfind("{\n  \"ref\": \"HEAD\",\n  \"base\": \"main\",\n  \"hook_wiring\": [\n", 0),
            0u)
      << r.out;
  r = p.Run({"audit-surface", "--base", "main", "HEAD"});
  // Only the first line is compared: the text header names the ref and has no place for the base.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "vorlane audit-surface: 0 hook tuple(s) at HEAD");
}

TEST(AuditSurfaceCommand, Errors) {
  TempProject p;
  p.GitInit();
  p.CommitAll("start");
  // The usage text printed after a wrong argument count, followed by one blank line in the
  // expected stderr.
  const std::string usage =
      "Usage:\n"
      "  vorlane audit-surface <ref> [flags]\n"
      "\n"
      "Flags:\n"
      "      --base string   Base ref for Makefile/CI diff (optional; e.g. HEAD, main)\n"
      "  -h, --help          help for audit-surface\n"
      "      --json          Emit report as JSON instead of text\n";
  // `cwd` is passed to Run as given; the empty string keeps the default working directory.
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::string err;
  } cases[] = {
      {{"audit-surface"}, "", "Error: accepts 1 arg(s), received 0\n" + usage + "\n"},
      {{"audit-surface", "a", "b"}, "", "Error: accepts 1 arg(s), received 2\n" + usage + "\n"},
      {{"audit-surface", "nope"}, "",
       "Error: audit-surface: ref \"nope\" does not resolve: fatal: Needed a single revision\n"},
      {{"audit-surface", "--json", "HEAD^{tree}"}, "",
       "Error: audit-surface: ref \"HEAD^{tree}\" does not resolve: error: HEAD^{tree}^{commit}: "
       "expected commit type, but the object dereferences to tree type\n"
       "fatal: Needed a single revision\n"},
      {{"audit-surface", "HEAD"}, "../home",
       "Error: audit-surface: not inside a git repository: git rev-parse: exit status 128\n"},
  };
  // Every error below exits 1, argument count and ref resolution alike, with git's own stderr
  // lines passed through verbatim after the tool's prefix.
  for (const Case& c : cases) {
    // HEAD^{tree} resolves to a tree, so the ref is rejected because the tool requires a commit;
    // the expected message shows it asking git for HEAD^{tree}^{commit}.
    RunResult r = p.Run(c.args, {.cwd = c.cwd});
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(r.out, "") << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

}  // namespace
}  // namespace vorlane::testing
