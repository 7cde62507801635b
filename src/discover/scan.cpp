/*
 * Scans a project directory into a ScanResult. Directories declared in vorlane.yaml are used when
 * they exist on disk; otherwise fixed candidate paths are tried in order. The scan also detects
 * the hook manager, the CI system, the test framework and the forge, then scores the project 20
 * points for each of five signs that are present. GenerateYAML renders that result as a starting
 * vorlane.yaml in lenient mode, with a deadline 30 days ahead.
 */
#include "discover/scan.h"

#include <ctime>
#include <functional>
#include <string_view>

#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "config/config.h"
#include "config/expand_path.h"
#include "config/readers.h"
#include "config/yaml_scalar.h"
#include "forge/resolve.h"
#include "project/adrs.h"

namespace vorlane::discover {

namespace {

/// The lifecycle folders a roadmap can sit in; "analyzing" is deliberately
/// not one of them here.
constexpr std::string_view kLifecycle[] = {"backlog", "wip", "blocked", "done", "abandoned"};

/// Visits every entry below `root` (and `root` itself), never following a
/// link, skipping what cannot be listed. `visit` gets the entry's name and
/// whether it is a directory, and returns false to stop the walk.
bool walk(const std::string& root, const std::function<bool(std::string_view, bool)>& visit) {
  // A missing or unreadable root is treated as nothing to visit, and the walk still reports that
  // it went on.
  Result<fs::FileInfo> info = fs::Lstat(root);
  if (!info.ok()) return true;
  // A root that is not a directory is visited once, under its base name.
  if (!info->is_dir()) return visit(path::Base(root), false);
  std::function<bool(const std::string&)> descend = [&](const std::string& dir) {
    Result<std::vector<fs::FileInfo>> entries = fs::ReadDirTypes(dir);
    if (!entries.ok()) return true;
    for (const fs::FileInfo& e : *entries) {
      // Each entry is visited before its contents, and a false result from visit propagates up
      // through every level.
      if (!visit(e.name, e.is_dir())) return false;
      if (e.is_dir() && !descend(path::Join(dir, e.name))) return false;
    }
    return true;
  };
  return descend(root);
}

// A missing file or one that is not regular counts as not containing the needle.
bool hasFileWithSubstring(const std::string& path, std::string_view needle) {
  Result<std::string> content = fs::ReadRegularFile(path);
  return content.ok() && text::Contains(*content, needle);
}

bool hasGoTestFile(const std::string& dir) {
  bool found = false;
  walk(dir, [&](std::string_view name, bool is_dir) {
    // Returning !found stops the walk at the first match.
    if (!is_dir && name.ends_with("_test.go")) found = true;
    return !found;
  });
  return found;
}

std::string hookManager(const std::string& dir) {
  // The first match wins: lefthook, then husky, then pre-commit. .husky counts only as a
  // directory.
  if (fs::Exists(path::Join(dir, "lefthook.yml")) || fs::Exists(path::Join(dir, ".lefthook.yml")))
    return "lefthook";
  if (dirExists(path::Join(dir, ".husky"))) return "husky";
  if (fs::Exists(path::Join(dir, ".pre-commit-config.yaml"))) return "pre-commit";
  return "none";
}

std::string ciSystem(const std::string& dir) {
  // Only a workflows directory counts as GitHub Actions.
  if (dirExists(path::Join(dir, ".github/workflows"))) return "github-actions";
  if (fs::Exists(path::Join(dir, ".gitlab-ci.yml"))) return "gitlab-ci";
  return "none";
}

void scanREQ(const std::string& dir, const DeclaredDirs& declared, ScanResult& r) {
  // A declared REQ directory wins only if it exists. It is stored as written, not in resolved
  // form.
  if (!declared.REQDir.empty()) {
    const std::string resolved = resolveDeclared(dir, declared.REQDir);
    if (dirExists(resolved)) {
      r.REQDir = declared.REQDir;
      r.REQCount = countMDFilesRecursive(resolved);
      return;
    }
  }
  // The first existing candidate wins. With none, REQDir stays empty and REQCount stays 0.
  for (const char* candidate : {"docs/req", "docs/requisições", "docs/requirements", "docs/reqs"}) {
    const std::string resolved = path::Join(dir, candidate);
    if (!dirExists(resolved)) continue;
    r.REQDir = candidate;
    r.REQCount = countMDFilesRecursive(resolved);
    return;
  }
}

void scanADR(const std::string& dir, const DeclaredDirs& declared, ScanResult& r) {
  config::ProjectConfig selected;
  // Existing declared entries go into the result as written and into selected in resolved form,
  // which is the form ResolveADRFiles counts from.
  for (const std::string& entry : declared.ADRDirs) {
    const std::string resolved = resolveDeclared(dir, entry);
    if (!dirExists(resolved)) continue;
    r.ADRDirs.push_back(entry);
    selected.ADRDirs.push_back(resolved);
  }
  // Only when no declared ADR directory exists does the docs/adr fallback apply.
  if (!selected.ADRDirs.empty()) {
    r.ADRCount = static_cast<int>(project::ResolveADRFiles(selected).size());
    return;
  }
  const std::string adr = path::Join(dir, "docs/adr");
  if (!dirExists(adr)) return;
  Result<std::vector<std::string>> subs = listSubDirs(adr);
  if (subs.ok() && !subs->empty()) {
    // Sub-folders (one per team or area) stand for the whole tree; files
    // lying directly in docs/adr are then left out.
    for (const std::string& sub : *subs) {
      r.ADRDirs.push_back("docs/adr/" + sub);
      r.ADRCount += static_cast<int>(project::WalkADRFilePaths(path::Join(adr, sub)).size());
    }
    return;
  }
  // This path is taken when there are no subfolders or listing them failed; docs/adr itself is
  // then the one directory.
  r.ADRDirs.push_back("docs/adr");
  r.ADRCount = static_cast<int>(project::WalkADRFilePaths(adr).size());
}

void scanRoadmaps(const std::string& dir, const DeclaredDirs& declared, ScanResult& r) {
  // docs/roadmaps is the default; a declared directory replaces it only when it exists.
  std::string candidate = "docs/roadmaps";
  if (!declared.RoadmapDir.empty() && dirExists(resolveDeclared(dir, declared.RoadmapDir)))
    candidate = declared.RoadmapDir;
  const std::string root = resolveDeclared(dir, candidate);
  if (!dirExists(root)) return;
  r.RoadmapDir = candidate;
  // A subfolder is an agent if it holds any lifecycle folder. The break keeps each agent to one
  // entry.
  if (Result<std::vector<std::string>> subs = listSubDirs(root); subs.ok()) {
    for (const std::string& sub : *subs) {
      for (std::string_view folder : kLifecycle) {
        if (dirExists(path::Join({root, sub, folder}))) {
          r.Agents.push_back(sub);
          break;
        }
      }
    }
  }
  // Only lifecycle folders are counted, so .md files elsewhere under the roadmap directory, or in
  // analyzing, do not count.
  if (!r.Agents.empty()) {
    r.RoadmapNamespacing = "by_agent";
    for (const std::string& agent : r.Agents)
      for (std::string_view folder : kLifecycle)
        r.RoadmapCount += countMDFilesRecursive(path::Join({root, agent, folder}));
  } else {
    r.RoadmapNamespacing = "flat";
    for (std::string_view folder : kLifecycle)
      r.RoadmapCount += countMDFilesRecursive(path::Join(root, folder));
  }
  // The log is looked for at the roadmap root, the same place BootstrapLog appends to.
  r.HasLog = fs::Exists(path::Join(root, ".vorlane-log"));
}

}  // namespace

DeclaredDirs declaredDirs(const std::string& dir) {
  Result<std::string> content = fs::ReadRegularFile(path::Join(dir, "vorlane.yaml"));
  // Without a readable vorlane.yaml, every declared field is empty.
  if (!content.ok()) return {};
  config::ProjectDirs dirs = config::ParseDirsFromContent(*content);
  return {dirs.REQDir, dirs.RoadmapDir, dirs.ADRDirs};
}

// After expansion, a path starting with "/" is used as it stands; anything else is joined below
// root. For example, "docs/x" becomes root/docs/x.
std::string resolveDeclared(const std::string& root, const std::string& p) {
  std::string expanded = config::ExpandPath(p);
  if (!expanded.empty() && expanded[0] == '/') return expanded;
  return path::Join(root, expanded);
}

bool dirExists(const std::string& p) {
  Result<fs::FileInfo> info = fs::Stat(p);
  // False both when the path is missing and when it is not a directory.
  return info.ok() && info->is_dir();
}

Result<std::vector<std::string>> listSubDirs(const std::string& dir) {
  // A listing error is returned to the caller; only directory entries are kept.
  VORLANE_TRY(entries, fs::ReadDirTypes(dir));
  std::vector<std::string> names;
  for (const fs::FileInfo& e : entries)
    if (e.is_dir()) names.push_back(e.name);
  return names;
}

int countMDFilesRecursive(const std::string& dir) {
  int n = 0;
  // The suffix test is case-sensitive, and a root that is itself a .md file counts as 1.
  walk(dir, [&](std::string_view name, bool is_dir) {
    if (!is_dir && name.ends_with(".md")) ++n;
    return true;
  });
  return n;
}

std::string detectTestFramework(const std::string& dir) {
  auto has = [&](const char* name) { return fs::Exists(path::Join(dir, name)); };
  // The first match wins: jest, vitest, pytest, then go test.
  if (has("jest.config.js") || has("jest.config.ts")) return "jest";
  if (has("vitest.config.js") || has("vitest.config.ts")) return "vitest";
  if (has("pytest.ini") || hasFileWithSubstring(path::Join(dir, "pyproject.toml"), "[tool.pytest") ||
      hasFileWithSubstring(path::Join(dir, "setup.cfg"), "[tool:pytest]"))
    return "pytest";
  // go.mod alone is not enough; there must be a _test.go file somewhere below dir.
  if (has("go.mod") && hasGoTestFile(dir)) return "go test";
  return "";
}

Result<ScanResult> Scan(const std::string& dir) {
  ScanResult r;
  // HasConfig records only that the file exists; declaredDirs reads it separately.
  r.HasConfig = fs::Exists(path::Join(dir, "vorlane.yaml"));
  const DeclaredDirs declared = declaredDirs(dir);
  scanREQ(dir, declared, r);
  scanADR(dir, declared, r);
  scanRoadmaps(dir, declared, r);
  r.Hooks = hookManager(dir);
  r.CI = ciSystem(dir);
  r.TestFramework = detectTestFramework(dir);
  // Only the origin remote's host and the CI files decide here; a project
  // whose forge cannot be told gets no forge key at all.
  if (Result<forge::Resolution> f = forge::ResolveFromRepo("", "", dir);
      f.ok() && f->source != "none")
    r.Forge = f->forge;
  // There are five signs worth 20 each, so Score runs from 0 to 100. For example, ADRs plus a
  // config file give 40.
  for (bool present : {r.ADRCount > 0, r.REQCount > 0, r.RoadmapCount > 0, r.HasConfig, r.HasLog})
    if (present) r.Score += 20;
  return r;
}

std::string GenerateYAML(const ScanResult& r) {
  // 30 calendar days on in local time; mktime carries the day over months.
  const time_t now = std::chrono::system_clock::to_time_t(runenv::now());
  struct tm tm {};
  localtime_r(&now, &tm);
  // For example, the 15th of a 31-day month becomes day 45, which mktime turns into the 14th of
  // the next month.
  tm.tm_mday += 30;
  tm.tm_hour = 12;  // away from midnight, so a DST change cannot move the date
  tm.tm_isdst = -1;
  mktime(&tm);
  // "YYYY-MM-DD" is 10 characters plus the terminator, which fits in 16.
  char until[16];
  strftime(until, sizeof until, "%Y-%m-%d", &tm);

  // Directory and agent names pass through YAMLScalar; hooks, ci and forge are written raw.
  auto scalar = [](const std::string& s) { return config::YAMLScalar(s); };
  std::string y =
      "# vorlane configuration — gerado por vorlane discover\n"
      "# governance_mode: lenient permite validação não-bloqueante durante onboarding\n"
      "# lenient_until: prazo obrigatório; ausência reverte para strict automaticamente\n"
      "\n"
      "governance_mode: lenient\n"
      "lenient_until: " +
      std::string(until) + "\n\nadr_dirs:\n";
  // With no ADR directory found, the default docs/adr is listed instead.
  if (r.ADRDirs.empty()) y += "  - docs/adr\n";
  for (const std::string& d : r.ADRDirs) y += "  - " + scalar(d) + "\n";
  y += "req_dir: " + (r.REQDir.empty() ? std::string("docs/req") : scalar(r.REQDir)) + "\n";
  y += "roadmap_dir: " + (r.RoadmapDir.empty() ? std::string("docs/roadmaps") : scalar(r.RoadmapDir)) +
       "\n";
  y += "roadmap_namespacing: " + scalar(r.RoadmapNamespacing) + "\n";
  // The agents list appears only for by_agent namespacing, the only case that fills it.
  if (!r.Agents.empty()) {
    y += "agents:\n";
    for (const std::string& a : r.Agents) y += "  - " + scalar(a) + "\n";
  }
  y += "hooks: " + r.Hooks + "\n";
  y += "ci: " + r.CI + "\n";
  // The forge key is left out when Scan could not tell the forge.
  if (!r.Forge.empty()) y += "forge: " + r.Forge + "\n";
  return y;
}

}  // namespace vorlane::discover
