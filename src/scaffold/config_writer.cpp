// Step 6 of the scaffold run: vorlane.yaml.
#include "scaffold/config_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "scaffold/layout.h"
#include "scaffold/steps.h"

namespace vorlane::scaffold {

namespace pg = pathguard;

// Builds the full default configuration. Each boolean indexes no_yes, so false gives 0 → "false".
// wip_limit is raised to at least 1, so 0 or −3 becomes 1. Optional keys are added only when set,
// and agent conventions become a block scalar in which each newline is followed by two spaces,
// keeping continuation lines indented under the key.
std::string vorlaneConfigText(const harness::ScaffoldConfig& cfg, std::string_view today) {
  const char* no_yes[] = {"false", "true"};
  std::string s = fmt::format(
      "# vorlane configuration\n"
      "# generated: {}\n"
      "\n"
      "frontend: {}\n"
      "backend: {}\n"
      "backend_framework: {}\n"
      "pkg_manager: {}\n"
      "hooks: {}\n"
      "ci: {}\n"
      "wip_limit: {}\n"
      "wip_by_squad: {}\n"
      "require_req_in_commit: {}\n"
      "\n"
      "# validator rules (off / warning / error)\n"
      "rules:\n"
      "  branch_has_wip_roadmap: error\n"
      "\n"
      "# governance paths (edit to match your project structure)\n"
      "adr_dirs:\n"
      "  - docs/adr\n"
      "req_dir: docs/req\n"
      "roadmap_dir: docs/roadmaps\n"
      "roadmap_namespacing: flat\n",
      today, cfg.Frontend, cfg.Backend, cfg.BackendFramework, cfg.PkgManager, cfg.Hooks, cfg.CI,
      std::max<int64_t>(cfg.WipLimit, 1), no_yes[cfg.WipBySquad], no_yes[cfg.RequireReqInCommit]);
  if (!cfg.Forge.empty()) s += "forge: " + cfg.Forge + "\n";
  if (!cfg.AgentConventions.empty())
    s += "agent_conventions: |\n  " + text::ReplaceAll(cfg.AgentConventions, "\n", "\n  ") + "\n";
  if (cfg.BrownfieldMode)
    s += "governance_mode: lenient\nlenient_until: " + timefmt::LocalDate(cfg.LenientUntil) + "\n";
  return s;
}

// Collects the keys of unindented, non-comment lines, after skipping a byte-order mark. Blanks
// before the colon are trimmed and one layer of matching quotes is removed, so "'ci' : x" yields
// ci.
std::set<std::string> presentTopLevelKeys(std::string_view text) {
  std::set<std::string> keys;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  text::SplitIter it{text, "\n"};
  std::string_view line;
  while (it.Next(&line)) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
    if (text::TrimSpaceView(line).front() == '#') continue;
    const size_t colon = line.find(':');
    // A line with no colon, or one whose colon is the first character, has no key.
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    // A quoted key names the same setting for the loader.
    if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
      key = key.substr(1, key.size() - 2);
    keys.emplace(key);
  }
  return keys;
}

namespace {

// Looser than presentTopLevelKeys: it only requires a colon. It is applied only to the generated
// text.
bool isKeyLine(std::string_view line) {
  return !line.empty() && line.front() != ' ' && line.front() != '\t' && line.front() != '#' &&
         line.find(':') != std::string_view::npos;
}

}  // namespace

// Splits the generated text into one block per key line, so missing keys can be appended with
// their comments. Each block starts at the key line, moved up over the comment lines directly
// above it and then over at most one blank line. For example, rules: takes its "# validator rules"
// comment and the blank above it. The header comments above frontend: are separated from it by the
// blank line, so they belong to no block.
std::vector<configBlock> parseConfigBlocks(std::string_view text) {
  const std::vector<std::string> lines = text::Split(text, "\n");
  struct KeyAt {
    size_t line, start;
  };
  std::vector<KeyAt> keys;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isKeyLine(lines[i])) continue;
    size_t start = i;
    while (start > 0 && text::TrimSpaceView(lines[start - 1]).starts_with("#")) --start;
    if (start > 0 && text::TrimSpaceView(lines[start - 1]).empty()) --start;
    keys.push_back({i, start});
  }
  std::vector<configBlock> blocks;
  for (size_t k = 0; k < keys.size(); ++k) {
    // A block runs to the start of the next block, so indented lines such as "  - docs/adr" stay
    // with their key.
    const size_t end = k + 1 < keys.size() ? keys[k + 1].start : lines.size();
    std::string body;
    for (size_t i = keys[k].start; i < end; ++i) {
      if (i > keys[k].start) body += '\n';
      body += lines[i];
    }
    // Appended blocks are concatenated, so each must end with a newline. The last block already
    // gets one from the empty final line left by the trailing newline.
    if (body.empty() || body.back() != '\n') body += '\n';
    const std::string& key_line = lines[keys[k].line];
    // The key is everything before the first colon, untrimmed, matching the unquoted keys of the
    // generated text.
    blocks.push_back({key_line.substr(0, key_line.find(':')), std::move(body)});
  }
  return blocks;
}

Status writeVorlaneConfig(const harness::ScaffoldConfig& cfg, std::ostream& out) {
  // The generated text uses today's local date and is built before any file is inspected.
  const std::string generated = vorlaneConfigText(cfg, timefmt::LocalDate(runenv::now()));
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("writeVorlaneConfig", std::move(root).take_error());
  const std::string rel = "vorlane.yaml";
  const std::string target = path::Join(*root, rel);
  if (Status s = pg::RejectAndReport(*root, target); !s.ok()) return s;

  Result<std::string> existing = fs::ReadRegularFile(target);
  if (!existing.ok()) {
    // Only a missing file leads to creating one. Any other read error is returned, so the write
    // never runs over a file that could not be read.
    if (!existing.error().Is(ErrorKind::kNotExist))
      return Wrap("reading vorlane.yaml", std::move(existing).take_error());
    if (Status s = pg::WriteInPlace(*root, target, generated, 0644, pg::WriteMode::kExclusive);
        !s.ok())
      return wrapWrite("writing vorlane.yaml", std::move(s));
  } else {
    // Existing values are never changed: only blocks whose key is absent from the file are
    // appended.
    const std::set<std::string> present = presentTopLevelKeys(*existing);
    std::string missing;
    for (const configBlock& b : parseConfigBlocks(generated))
      if (!present.count(b.key)) missing += b.text;
    // When nothing is missing, the file is left alone and the "✓" line is not printed.
    if (missing.empty()) return Status::Ok();
    if (Status s = appendToFile(*root, rel, *existing, missing); !s.ok())
      return wrapWrite("writing vorlane.yaml", std::move(s));
  }
  out << "  ✓ vorlane.yaml\n";
  return Status::Ok();
}

Status stepVorlaneConfig(Context& ctx) { return writeVorlaneConfig(ctx.settings, ctx.out); }

}  // namespace vorlane::scaffold
