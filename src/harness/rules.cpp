/*
 * Builds the governance rules block and keeps it in each harness's instruction file.
 * vorlaneRulesBlock assembles the fixed sections between the markers; its only variable parts are
 * the REQ command, the per-agent warning and the conventions section. rulesBlockForRoot fills
 * those from the project's config, placeRulesBlock merges the block into the file's current text,
 * and writeRulesBlock reads, places and replaces the file. injectOrUpdateRules and
 * InjectRulesForTool reach writeRulesBlock only after the path is guarded and its directory made.
 * InjectRulesDetected runs InjectRulesForTool for each harness whose file is present.
 */
#include "harness/rules.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/readers.h"
#include "harness/files.h"
#include "harness/hookjson.h"
#include "pathguard/guard.h"

namespace vorlane::harness {

namespace {

// The sentence that binds agents to the global ADRs; the generated CLAUDE.md
// repeats it as one of its rules.
constexpr std::string_view kGlobalADRRule =
    "**Antes de propor mudanças de arquitetura, é obrigatório inspecionar e respeitar todas as "
    "ADRs globais dos diretórios listados em `adr_dirs` (inclusive caminhos `~/...`).**";

}  // namespace

// Example: "by_agent" with {"alice", "", "bob"} gives {"alice", "bob"}. {"alice", ""} leaves one
// name and gives empty, as does any other namespacing; empty means the block keeps the plain REQ
// command.
std::vector<std::string> reqAgents(std::string_view namespacing,
                                   const std::vector<std::string>& agents) {
  if (namespacing != "by_agent") return {};
  std::vector<std::string> names;
  for (const std::string& n : agents)
    if (!n.empty()) names.push_back(n);
  if (names.size() < 2) return {};
  return names;
}

std::string_view globalADRRule() { return kGlobalADRRule; }

// The table is built once on first call. Its string_views point at literals, so the reference and
// fields stay valid for the program's life. Cursor's header is front matter between `---` lines
// rather than a Markdown heading.
const std::vector<RulesFile>& rulesFiles() {
  static const std::vector<RulesFile> files = {
      {"claude", "CLAUDE.md", "# Project Instructions\n"},
      {"codex", "AGENTS.md", "# Project Instructions\n"},
      {"gemini", "GEMINI.md", "# Project Instructions\n"},
      {"copilot", ".github/copilot-instructions.md", "# GitHub Copilot Instructions\n"},
      {"windsurf", ".windsurfrules", "# Windsurf Rules\n"},
      {"amazonq", ".amazonq/developer/guidelines.md", "# Amazon Q Developer Guidelines\n"},
      {"cursor", ".cursor/rules/vorlane.mdc",
       "---\ndescription: vorlane governance rules\nglob: \"**/*\"\nalwaysApply: true\n---\n"},
  };
  return files;
}

// Searches the fixed order, and the first row whose tool matches wins.
const RulesFile* rulesFileByTool(std::string_view tool) {
  for (const RulesFile& f : rulesFiles())
    if (f.tool == tool) return &f;
  return nullptr;
}

std::string vorlaneRulesBlock(std::string_view conventions, std::string_view namespacing,
                              const std::vector<std::string>& agents) {
  std::string req_command = "`vorlane req new \"title\"`";
  std::string agent_warning;
  // The names are computed once and used both to choose the command and to build the warning.
  if (const std::vector<std::string> names = reqAgents(namespacing, agents); !names.empty()) {
    req_command = "`vorlane req new --agent <agent> \"title\"`";
    // The warning starts with a newline and three spaces, so it becomes its own indented line
    // under the command line; names are joined as "alice, bob".
    agent_warning = "\n   \u26A0\uFE0F `--agent` is required for this project (agents: " +
                    text::Join(names, ", ") + ")";
  }

  std::string b;
  // This only sizes the buffer up front; appending past it still works.
  b.reserve(4096);
  // The start marker is the first line, and the end marker the last, because placeRulesBlock finds
  // the block by these markers.
  b.append(kRulesStartMarker).append("\n");
  b += "## vorlane — Governance Rules\n"
       "\n"
       "This project uses **vorlane** for AI-native delivery governance.\n"
       "Chain: `ADR → REQ → ROADMAP` · States: `backlog / analyzing / wip / blocked / done / "
       "abandoned`\n"
       "\n"
       "### Agent Protocol\n"
       "1. **Before any implementation (mandatory):** create the governance artifacts first, "
       "then the branch:\n"
       "   ";
  // Item 1's command line is split around req_command and agent_warning so only these two parts
  // vary.
  b += req_command;
  b += " → `vorlane roadmap move <name> wip` → `vorlane branch new <type>/<slug>`";
  b += agent_warning;
  b += "\n"
       "   ❌ Never create a branch before REQ + ROADMAP are in wip/\n"
       "   ❌ Never defer REQ/ROADMAP creation to a future task — they are prerequisites, not "
       "deliverables\n"
       "   ✓ `vorlane validate` enforces this through the `branch_has_wip_roadmap` rule "
       "(v2.7.0+)\n"
       "2. **Before starting:** run `vorlane context` · read `docs/agents-working-context.md`\n"
       "3. **After finishing:** update `docs/agents-working-context.md` with what changed\n"
       "4. **Before PR:** `vorlane validate` must pass\n"
       "5. **ML lifecycle — mandatory:**\n"
       "   - Starting a ML: edit the roadmap from `**Status:** ⬜ Pendente` → "
       "`**Status:** 🔄 Em andamento` and commit\n"
       "   - Completing a ML: edit the roadmap to `**Status:** ✅ Concluído` and include it in "
       "the ML commit\n"
       "   - Analyzing a roadmap: move it from `backlog/` to `analyzing/`, and to `wip/` only "
       "when coding starts\n"
       "6. ";
  // Item 6 is the same constant that globalADRRule returns, so the block and its other users
  // cannot drift apart.
  b += kGlobalADRRule;
  b += "\n"
       "\n"
       "### Attention Signal (when you need user input during a task)\n"
       "Write `docs/roadmaps/.vorlane-attention.json`:\n"
       "```json\n"
       "{\"roadmap\":\"file.md\",\"ml\":\"ML-1A\",\"message\":\"what you need\","
       "\"level\":\"action_required\",\"timestamp\":\"ISO8601Z\"}\n"
       "```\n"
       "Delete the file once resolved; it shows as a live banner in `vorlane serve`.\n"
       "\n"
       "> **Windsurf users:** before asking the user a question or requesting approval,\n"
       "> write `<roadmap_dir>/.vorlane-attention.json` by hand — there is no automatic hook for "
       "this.\n"
       "> Delete the file after the user responds.\n"
       "\n"
       "### Architecture Directives (mandatory)\n"
       "- **3-layer separation:** frontend / backend / database — never mix concerns\n"
       "- **No in-memory data:** always a database + ORM — never arrays or globals for "
       "persistence\n"
       "- **Auth from day 1:** never defer authentication\n"
       "- **Docker + .env from day 1:** containerise early; all configuration through "
       "environment variables\n"
       "- **2-layer validation:** frontend for UX + backend for security — never only one\n"
       "- **API-first:** an OpenAPI contract before the frontend/backend integration is coded\n"
       "- **Threat model waves:** every feature roadmap opens with a Wave 0 threat model before "
       "implementation and closes with a red-team review wave before release\n"
       "- **Test coverage:** TDD for critical logic; minimum 60% for a prototype, 80% in "
       "production\n"
       "- Use `/vorlane:architect` to define the stack before the first REQ";
  // Only surrounding white space is trimmed; inner blank lines and indentation are kept.
  // Conventions of white space alone give no section. Both branches end with a newline, so the
  // "\n" below always leaves one blank line before Key Commands.
  const std::string trimmed = text::TrimSpace(conventions);
  if (!trimmed.empty()) {
    b += "\n\n### Project Conventions\n"
         "> These conventions are declared in the `agent_conventions` field of `vorlane.yaml`;\n"
         "> they are not inferred automatically. vorlane imposes no architectural standard:\n"
         "> it only propagates what the project has already decided.\n"
         "\n";
    b += trimmed;
    b += "\n";
  } else {
    b += "\n";
  }
  b += "\n"
       "### Key Commands\n"
       "- `vorlane context` — current governance state (always run first)\n"
       "- `vorlane status` — all artifacts and their states\n"
       "- `vorlane validate` — governance consistency check\n"
       "- `vorlane roadmap move <name> <state>` — transition a roadmap's state\n"
       "- `vorlane serve` — live Kanban board at http://localhost:4080\n";
  // The end marker follows the last command line with no newline after it; callers add their own.
  b.append(kRulesEndMarker);
  return b;
}

std::string rulesBlockForRoot(const std::string& root) {
  config::NamespacingConfig ns = config::ReadNamespacingConfig(root);
  // Config is read from `root` on every call, so the block reflects vorlane.yaml as it is at that
  // moment.
  return vorlaneRulesBlock(config::ReadAgentConventions(root), ns.Namespacing, ns.Agents);
}

std::string placeRulesBlock(bool exists, std::string_view text, std::string_view header,
                            std::string_view block) {
  std::string out;
  // The extra 4 covers the few separator newlines added below.
  out.reserve(text.size() + header.size() + block.size() + 4);
  // New file: "# X\n" becomes "# X\n\n<block>\n". A header without a final newline gets one, and
  // an empty header leaves the file starting with a blank line.
  if (!exists) {
    out.append(header);
    if (!header.empty() && header.back() != '\n') out += '\n';
    out.append("\n").append(block).append("\n");
    return out;
  }
  const size_t first_start = text.find(kRulesStartMarker);
  // No start marker: the text gets a newline if it lacks one, then a blank line and the block. For
  // example, "abc" gives "abc\n\n<block>\n" and "" gives "\n\n<block>\n".
  if (first_start == std::string_view::npos) {
    out.append(text);
    if (text.empty() || text.back() != '\n') out += '\n';
    out.append("\n").append(block).append("\n");
    return out;
  }
  // The search starts after the first start marker, so an end marker above every start marker is
  // ignored.
  const size_t end = text.find(kRulesEndMarker, first_start + kRulesStartMarker.size());
  if (end == std::string_view::npos) {
    // A start marker the user left without its end: keep it and what
    // follows it, and add a whole block after them.
    out.append(text).append("\n").append(block).append("\n");
    return out;
  }
  // The block is what the end marker closes: from the nearest start marker
  // before it, so that an orphan start marker further up and the user's
  // text after it stay where they are.
  const size_t start = text.substr(0, end).rfind(kRulesStartMarker);
  out.append(text.substr(0, start));
  out.append(block);
  out.append(text.substr(end + kRulesEndMarker.size()));
  return out;
}

namespace {

// The block placed into the instruction file `path`, whose directory exists
// and which the path guard has let through beneath `root`.
Status writeRulesBlock(const std::string& path, std::string_view header, const std::string& root) {
  // The block is built before the file is read. A missing file gives `exists` false and an empty
  // text view.
  const std::string block = rulesBlockForRoot(root);
  VORLANE_TRY(old, readIfExists(path));
  const std::string updated =
      placeRulesBlock(old.has_value(), old.has_value() ? std::string_view(*old) : "", header,
                      block);
  // `root` is passed on, so the write is checked against the same root that fed the block.
  return replaceFile(root, path, updated);
}

}  // namespace

Status injectOrUpdateRules(const std::string& path, std::string_view header,
                           const std::string& root) {
  // The guard runs before MkdirAll, so a refused path creates no directories.
  if (Status s = pathguard::RejectAndReport(root, path); !s.ok()) return s;
  if (Status s = fs::MkdirAll(path::Dir(path), 0755); !s.ok()) return s;
  return writeRulesBlock(path, header, root);
}

Status InjectRulesForTool(std::string_view tool, const std::string& dir) {
  const RulesFile* row = rulesFileByTool(tool);
  // Ids with no row, such as kiro, return success without touching anything.
  if (row == nullptr) return Status::Ok();
  // An instruction file is prepared as a hook file is: root resolved, path
  // guarded, directory made.
  VORLANE_TRY(target, prepareHookFile(dir, row->file));
  // `target.root` is the resolved root, so vorlane.yaml is read and the file written under it
  // rather than under `dir` as given.
  return writeRulesBlock(target.path, row->header, target.root);
}

Status InjectRulesDetected(const std::string& dir) {
  std::vector<std::string> failures;
  for (const RulesFile& row : rulesFiles()) {
    // Cursor's file sits under .cursor/rules, which may not exist yet, so the .cursor directory
    // marks Cursor's use. Other harnesses are detected by their instruction file, and any Stat
    // failure skips the harness.
    const std::string marker = row.tool == "cursor" ? ".cursor" : std::string(row.file);
    if (!fs::Stat(path::Join(dir, marker)).ok()) continue;
    // A failure is recorded with its tool id, e.g. "gemini: <message>", and the loop goes on to
    // the next harness.
    if (Status s = InjectRulesForTool(row.tool, dir); !s.ok())
      failures.push_back(std::string(row.tool) + ": " + s.error().message);
  }
  return partialFailure(failures);
}

}  // namespace vorlane::harness
