/*
 * Runs the executable-surface audit of one ref by asking git for blobs and listings only.
 * RunAuditSurface walks the runtime table from wiring.h, reads each wiring file with gitShow,
 * turns it into tuples with extractTuples and gives each tuple a digest through
 * resolveScriptDigest, which follows symbolic links with ls-tree and hashes the final blob. It
 * then adds the fixed instruction files, the slash-command files and the lifecycle hooks. Each git
 * failure becomes absence rather than an error, so the report always comes back whole.
 */
#include "auditsurface/audit.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "auditsurface/wiring.h"
#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "git/git.h"
#include "integrations/sha256.h"

namespace vorlane::auditsurface {

namespace {

// Listed recursively; only entries ending in .md become slash-command items.
constexpr const char* kSlashCommandDir = ".claude/commands";
constexpr int kMaxLinks = 8;

/// The target of `path` in `ref` when it is a symbolic link (trimmed).
std::optional<std::string> getSymlinkTarget(const std::string& root, const std::string& ref,
                                            const std::string& path) {
  // ls-tree prints "<mode> <type> <hash>\t<path>"; a path not in the ref gives empty output, which
  // is handled like any failure.
  Result<process::Output> run = git::Run(root, {"ls-tree", ref, "--", path});
  if (!run.ok() || run->exit_code != 0 || run->out.empty()) return std::nullopt;
  std::string_view head = run->out;
  // Only the part before the tab is split, so blanks inside the path cannot shift the fields.
  head = head.substr(0, head.find('\t'));
  std::vector<std::string_view> fields = text::FieldsView(head);
  // Mode 120000 is the mode git uses for symbolic links; any other mode means the path is read as
  // it is.
  if (fields.empty() || fields[0] != "120000") return std::nullopt;
  // The blob of a link holds its target text, which is trimmed before use.
  std::optional<std::string> target = gitShow(root, ref, path);
  if (!target) return std::nullopt;
  return text::TrimSpace(*target);
}

std::string sha256Digest(const std::optional<std::string>& content) {
  if (!content) return "not-found";
  return "sha256:" + integrations::sha256Hex(*content);
}

// Builds the list in a fixed order: the three script keys of the package file, then the pre-commit
// hook file, then the editor tasks file.
std::vector<LifecycleHook> auditLifecycleHooks(const std::string& root, const std::string& ref) {
  static constexpr const char* kLifecycleScriptKeys[] = {"preinstall", "postinstall", "prepare"};
  std::vector<LifecycleHook> hooks;
  std::string file = "package.json";
  std::optional<std::string> pkg = gitShow(root, ref, file);
  // The root package file wins; the one under npm/ is tried only when the root has none, and File
  // names whichever was read.
  if (!pkg) {
    file = "npm/package.json";
    pkg = gitShow(root, ref, file);
  }
  if (!pkg) {
    for (const char* key : kLifecycleScriptKeys) hooks.push_back({"package.json", key, "", false});
  } else if (Result<nlohmann::json> doc = json::Decode(*pkg); doc.ok() && doc->is_object()) {
    auto scripts = doc->find("scripts");
    for (const char* key : kLifecycleScriptKeys) {
      LifecycleHook h{file, key, "", false};
      // A scripts member that is missing or not an object, or a key whose value is not a string,
      // leaves that key absent.
      if (scripts != doc->end() && scripts->is_object()) {
        auto s = scripts->find(key);
        if (s != scripts->end() && s->is_string()) {
          h.Command = s->get<std::string>();
          h.Present = true;
        }
      }
      hooks.push_back(std::move(h));
    }
  }
  std::optional<std::string> husky = gitShow(root, ref, ".husky/pre-commit");
  // Present whenever the file exists, even when it holds no command line and Command stays empty.
  hooks.push_back({".husky/pre-commit", "pre-commit", husky ? extractHuskyCommand(*husky) : "",
                   husky.has_value()});
  hooks.push_back(
      {".vscode/tasks.json", "tasks", "", gitShow(root, ref, ".vscode/tasks.json").has_value()});
  return hooks;
}

}  // namespace

const std::vector<std::string>& instructionFilePaths() {
  static const std::vector<std::string> paths = {"CLAUDE.md",
                                                 "AGENTS.md",
                                                 "GEMINI.md",
                                                 ".windsurfrules",
                                                 ".github/copilot-instructions.md",
                                                 ".amazonq/developer/guidelines.md",
                                                 ".cursor/rules/vorlane.mdc"};
  return paths;
}

std::optional<std::string> gitShow(const std::string& root, const std::string& ref,
                                   const std::string& path) {
  Result<process::Output> run = git::Run(root, {"show", ref + ":" + path});
  if (!run.ok() || run->exit_code != 0) return std::nullopt;
  return std::move(run->out);
}

std::vector<std::string> gitLsTree(const std::string& root, const std::string& ref,
                                   const std::string& path) {
  Result<process::Output> run = git::Run(
      root, {"--literal-pathspecs", "ls-tree", "-r", "-z", "--name-only", ref, "--", path});
  std::vector<std::string> names;
  if (!run.ok() || run->exit_code != 0) return names;
  text::SplitIter it{run->out, std::string_view("\0", 1)};
  std::string_view name;
  while (it.Next(&name))
    if (!name.empty()) names.emplace_back(name);
  return names;
}

std::string resolveScriptDigest(const std::string& root, const std::string& ref,
                                const std::string& scriptPath) {
  std::string current = scriptPath;
  std::set<std::string> visited = {current};
  std::optional<std::string> first;
  // The prefix keeps the first link's target text, not the final path: a.sh linking to b.sh, a
  // regular file, gives "symlink->b.sh|sha256:<hex of b.sh>".
  auto behindLinks = [&](const std::string& end) { return "symlink->" + *first + "|" + end; };
  // Up to eight links are followed; the path they lead to is then read, so
  // a chain of exactly eight links still resolves.
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::optional<std::string> target = getSymlinkTarget(root, ref, current);
    if (!target) {
      std::string digest = sha256Digest(gitShow(root, ref, current));
      return first ? behindLinks(digest) : digest;
    }
    if (!first) first = *target;
    // A ninth link ends the loop before the absolute-target test, so that chain reports
    // chain-not-supported even when the link is absolute.
    if (links == kMaxLinks) break;
    if (!target->empty() && (*target)[0] == '/') return behindLinks("not-supported");
    std::string next = path::Join(path::Dir(current), *target);
    // A link to itself is caught on its first step, since its own path is already in the set.
    if (!visited.insert(next).second) return behindLinks("circular-not-supported");
    current = std::move(next);
  }
  return behindLinks("chain-not-supported");
}

std::string extractHuskyCommand(std::string_view content) {
  // Example: "#!/bin/sh\n\n  make check\n" skips the shebang and the blank line and returns "make
  // check".
  text::SplitIter it{content, "\n"};
  std::string_view line;
  while (it.Next(&line)) {
    std::string_view t = text::TrimSpaceView(line);
    if (!t.empty() && t[0] != '#') return std::string(t);
  }
  return "";
}

Report RunAuditSurface(const std::string& ref, const std::string& base, const std::string& root) {
  Report report;
  report.Ref = ref;
  report.Base = base;
  // Many hooks may run one script: it is looked up once.
  std::map<std::string, std::string> digests;
  for (const AuditRuntime& rt : auditRuntimeOrder()) {
    RuntimeResult res{rt.name, rt.wiringFile, false, std::vector<HookTuple>{}};
    std::optional<std::string> content = gitShow(root, ref, rt.wiringFile);
    if (content) {
      res.Present = true;
      Result<std::vector<HookTuple>> tuples = extractTuples(rt.name, *content);
      // A parse failure becomes one tuple whose raw command is the decoder's message, so it is
      // still counted and printed.
      if (!tuples.ok()) {
        res.Tuples =
            std::vector<HookTuple>{{"parse-error", "", tuples.error().message, "", "unresolvable"}};
      } else if (tuples->empty()) {
        // nullopt, not an empty list, marks a file that exists but wires no hook; FormatJSON
        // writes it as null.
        res.Tuples = std::nullopt;
      } else {
        for (HookTuple& t : *tuples) {
          if (t.ScriptPath.empty()) {
            t.Digest = "unresolvable";
            continue;
          }
          // try_emplace adds an empty slot only on the first sight of a path; the digest is
          // computed then and copied into every later tuple naming it.
          auto [it, added] = digests.try_emplace(t.ScriptPath);
          if (added) it->second = resolveScriptDigest(root, ref, t.ScriptPath);
          t.Digest = it->second;
        }
        res.Tuples = std::move(*tuples);
      }
    }
    report.HookWiring.push_back(std::move(res));
  }
  for (const std::string& p : instructionFilePaths())
    report.InstructionFiles.push_back({p, "agent-config", gitShow(root, ref, p).has_value()});
  std::vector<std::string> commands = gitLsTree(root, ref, kSlashCommandDir);
  std::sort(commands.begin(), commands.end());
  // Names come as full repository paths; non-.md files are dropped, and each kept item is present
  // by construction.
  for (std::string& name : commands)
    if (name.ends_with(".md"))
      report.InstructionFiles.push_back({std::move(name), "slash-command", true});
  report.LifecycleHooks = auditLifecycleHooks(root, ref);
  return report;
}

}  // namespace vorlane::auditsurface
