// Steps 2–5 of the scaffold run: directories, vault index, .gitattributes
// and .gitignore.
#include "scaffold/layout.h"

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/readers.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/root.h"
#include "scaffold/steps.h"
#include "scaffold/writes.h"

namespace vorlane::scaffold {

namespace pg = pathguard;

// A function-local static, built once on first call; the returned reference stays valid for the
// rest of the program.
const std::vector<std::string>& scaffoldDirs() {
  static const std::vector<std::string> kDirs = {
      "docs/adr",
      "docs/req",
      "docs/roadmaps/backlog",
      "docs/roadmaps/analyzing",
      "docs/roadmaps/wip",
      "docs/roadmaps/blocked",
      "docs/roadmaps/done",
      "docs/roadmaps/abandoned",
      "vault/notes",
  };
  return kDirs;
}

// Written only when vault/notes/index.md does not exist yet, so a user's index is never
// overwritten.
const std::string_view kVaultIndex =
    "# Vault de Conhecimento\n"
    "\n"
    "> Ponto de entrada de conhecimento do projeto para agentes e pessoas.\n"
    "> Cada nota documenta uma causa-raiz, decisão técnica ou restrição não óbvia.\n"
    "> Crie notas com: vorlane note new \"<título>\"\n"
    "\n"
    "## Índice\n"
    "\n"
    "<!-- As notas serão listadas abaixo. Exemplo:\n"
    "- [nome-da-nota-YYYY-MM-DD](nome-da-nota-YYYY-MM-DD.md)\n"
    "-->\n";

// hasGitAttributesRule stops this block from being added whenever any rule line starts with
// ".vorlane-log", whatever attributes it sets.
const std::string_view kGitAttributesBlock =
    "# vorlane: .vorlane-log is append-only — every write lands on the last line, so\n"
    "# two parallel branches conflict on every merge. merge=union keeps the lines\n"
    "# from both sides (chronological order is not guaranteed). The pattern has no\n"
    "# slash, so it matches the file in any directory — roadmap_dir and req_dir both\n"
    "# carry one, and both are configurable per project.\n"
    ".vorlane-log merge=union\n";

namespace {

// Shared by gitIgnoreBlock and hasGitIgnoreRule, so the rule that is written and the rule that is
// detected name the same file.
constexpr std::string_view kBranchLinksFile = ".vorlane-branch-links.json";

/// The rule lines of an ignore-style file: trimmed, neither blank nor a
/// comment; `fn` returns true to stop.
template <typename Fn>
bool anyRuleLine(std::string_view text, Fn fn) {
  // Splits on "\n" only; each piece is trimmed before it is tested.
  text::SplitIter it{text, "\n"};
  std::string_view line;
  while (it.Next(&line)) {
    std::string_view t = text::TrimSpaceView(line);
    // A commented-out rule does not count, so the block is still added when the only mention of
    // the file is in a comment.
    if (t.empty() || t.front() == '#') continue;
    if (fn(t)) return true;
  }
  return false;
}

/// Creates `rel` beneath `root` holding `data`; never replaces a file that
/// appeared meanwhile.
Status createFile(const std::string& root, const std::string& rel, std::string_view data) {
  // Exclusive creation: if a file appears between the read and this write, the write fails instead
  // of replacing it.
  return pg::WriteInPlace(root, path::Join(root, rel), data, 0644, pg::WriteMode::kExclusive);
}

/// Writes `block` into `rel` unless `has_rule` finds it there already: a new
/// file holds the block alone, an existing one gets it appended.
Status ensureBlock(const std::string& root, const std::string& rel, std::string_view block,
                   bool (*has_rule)(std::string_view), std::ostream& out) {
  const std::string target = path::Join(root, rel);
  // The guard check comes before the read, so a refused target is reported and never opened.
  if (Status s = pg::RejectAndReport(root, target); !s.ok()) return s;
  Result<std::string> existing = fs::ReadRegularFile(target);
  if (!existing.ok()) {
    // Only "not found" leads to creation; any other read failure, such as a directory at the path,
    // returns as "reading <rel>: <cause>".
    if (!existing.error().Is(ErrorKind::kNotExist))
      return Wrap("reading " + rel, std::move(existing).take_error());
    if (Status s = createFile(root, rel, block); !s.ok())
      return wrapWrite("writing " + rel, std::move(s));
  } else {
    // A rule that is already present returns Ok without printing anything.
    if (has_rule(*existing)) return Status::Ok();
    if (Status s = appendToFile(root, rel, *existing, block); !s.ok())
      return wrapWrite("appending to " + rel, std::move(s));
  }
  // Printed only after a create or an append.
  out << "  ✓ " << rel << "\n";
  return Status::Ok();
}

}  // namespace

Error wrapWrite(const std::string& what, Status s) {
  // A guard refusal passes through unwrapped; every other error gets the "<what>: " prefix.
  if (s.error().Is(ErrorKind::kRefused)) return std::move(s).take_error();
  return Wrap(what, std::move(s).take_error());
}

Status appendToFile(const std::string& root, const std::string& rel, std::string_view existing,
                    std::string_view addition) {
  std::string data;
  // Example: if `existing` is "colors: false", the data written is "\n" followed by the addition.
  // An empty `existing` gets the addition alone.
  if (!existing.empty() && existing.back() != '\n') data += '\n';
  data += addition;
  return pg::WriteInPlace(root, path::Join(root, rel), data, 0644, pg::WriteMode::kAppend);
}

Status createLayout(const std::string& root, std::ostream& out) {
  // Stops at the first failure; directories created before it stay in place.
  for (const std::string& dir : scaffoldDirs()) {
    if (Status s = ensureDir(root, dir); !s.ok()) return wrapWrite("creating " + dir, std::move(s));
    out << "  ✓ " << dir << "\n";
  }
  return Status::Ok();
}

Status generateVaultIndex(std::ostream& out) {
  // Unlike createLayout, this finds the root itself instead of taking it from the caller.
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateVaultIndex", std::move(root).take_error());
  // The guard checks the vault/notes directory before anything under it is stat'ed or created.
  if (Status s = pg::RejectAndReport(*root, path::Join(*root, "vault/notes")); !s.ok()) return s;
  const std::string rel = "vault/notes/index.md";
  // Any entry already at the path counts as present, and the function returns Ok silently.
  if (fs::Stat(path::Join(*root, rel)).ok()) return Status::Ok();
  // Exclusive creation, so an index that appears between the stat and the write is not replaced;
  // the write fails instead.
  if (Status s = createFile(*root, rel, kVaultIndex); !s.ok())
    return wrapWrite("writing " + rel, std::move(s));
  out << "  ✓ " << rel << "\n";
  return Status::Ok();
}

bool hasGitAttributesRule(std::string_view text) {
  // Only the first field is compared. For example, ".vorlane-log -diff" counts, but "*.vorlane-log
  // merge=union" and "/.vorlane-log merge=union" do not.
  return anyRuleLine(text, [](std::string_view line) {
    std::vector<std::string_view> fields = text::FieldsView(line);
    return !fields.empty() && fields.front() == ".vorlane-log";
  });
}

Status generateGitAttributes(std::ostream& out) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateGitAttributes", std::move(root).take_error());
  return ensureBlock(*root, ".gitattributes", kGitAttributesBlock, hasGitAttributesRule, out);
}

std::string effectiveRoadmapDir(const std::string& root) {
  // A failed read passes an empty view, so the parser's defaults apply.
  Result<std::string> text = fs::ReadRegularFile(path::Join(root, "vorlane.yaml"));
  return config::ParseDirsFromContent(text.ok() ? std::string_view(*text) : std::string_view())
      .RoadmapDir;
}

std::string gitIgnoreBlock(std::string_view roadmap_dir) {
  // Drops one trailing slash only. For example, "docs/roadmaps/" gives the rule
  // "docs/roadmaps/.vorlane-branch-links.json".
  if (!roadmap_dir.empty() && roadmap_dir.back() == '/') roadmap_dir.remove_suffix(1);
  std::string block =
      "# vorlane: branch<->roadmap link written by `vorlane branch new` — PER-CHECKOUT state,\n"
      "# not versioned. A clone, a fork and CI never have it by design: inference by branch\n"
      "# name is the fallback for that population. Committing it would let the link recorded\n"
      "# on one machine govern another, possibly on a different branch.\n";
  // The directory goes in as configured, with no other normalization.
  block += roadmap_dir;
  block += "/";
  block += kBranchLinksFile;
  block += "\n";
  return block;
}

bool hasGitIgnoreRule(std::string_view text) {
  return anyRuleLine(text, [](std::string_view line) {
    // anyRuleLine never passes an empty line, so front() always has a character to read.
    if (line.front() == '!') line.remove_prefix(1);
    if (!line.empty() && line.back() == '/') line.remove_suffix(1);
    // Keeps only the last path element. Example: "!/docs/roadmaps/.vorlane-branch-links.json/"
    // loses "!", then the trailing "/", and is left as ".vorlane-branch-links.json". A glob such
    // as "*.json" does not match, because the comparison is literal.
    const size_t slash = line.rfind('/');
    if (slash != std::string_view::npos) line.remove_prefix(slash + 1);
    return line == kBranchLinksFile;
  });
}

Status generateGitIgnore(std::ostream& out) {
  Result<std::string> root = project::Root();
  if (!root.ok()) return Wrap("generateGitIgnore", std::move(root).take_error());
  // The block names the file under the configured roadmap directory, but detection matches the
  // file name under any directory, so an existing rule elsewhere also stops the append.
  const std::string block = gitIgnoreBlock(effectiveRoadmapDir(*root));
  return ensureBlock(*root, ".gitignore", block, hasGitIgnoreRule, out);
}

// Step adapters for the scaffold run; only the layout step uses ctx.root, while the others find
// the root through project::Root.
Status stepLayout(Context& ctx) { return createLayout(ctx.root, ctx.out); }
Status stepVaultIndex(Context& ctx) { return generateVaultIndex(ctx.out); }
Status stepGitAttributes(Context& ctx) { return generateGitAttributes(ctx.out); }
Status stepGitIgnore(Context& ctx) { return generateGitIgnore(ctx.out); }

}  // namespace vorlane::scaffold
