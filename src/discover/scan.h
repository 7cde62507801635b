#pragma once
// What governance an existing project already has: where its ADRs, REQs and
// roadmaps live and how many there are, its roadmap layout, its hook
// manager, CI system, forge and test framework, and a score out of 100. The
// scan only reads; GenerateYAML turns its record into a calibrated
// vorlane.yaml that starts the project in lenient mode.
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::discover {

/// What Scan found. Directory texts are relative to the scanned directory
/// unless vorlane.yaml declared an absolute or "~" path.
struct ScanResult {
  std::vector<std::string> ADRDirs;  ///< as declared, or the folders found
  std::string REQDir;                ///< "" when none
  std::string RoadmapDir;            ///< "" when none exists
  std::string RoadmapNamespacing;    ///< "by_agent", "flat", or "" without a roadmap dir
  std::vector<std::string> Agents;   ///< agent folders in name order (by_agent only)
  int ADRCount = 0;
  int REQCount = 0;
  int RoadmapCount = 0;   ///< Markdown files in the five lifecycle folders
  bool HasConfig = false; ///< vorlane.yaml exists
  bool HasLog = false;    ///< <roadmap dir>/.vorlane-log exists
  int Score = 0;          ///< 0 to 100 in steps of 20
  std::string Hooks;      ///< "lefthook", "husky", "pre-commit" or "none"
  std::string CI;         ///< "github-actions", "gitlab-ci" or "none"
  std::string Forge;      ///< "github", "gitlab", "bitbucket", "azure" or ""
  std::string TestFramework;  ///< "jest", "vitest", "pytest", "go test" or ""
};

/// Inspects the project directory `dir` without changing anything; the only
/// child process is `git remote get-url origin`. Missing or unreadable
/// paths count as absent, so the result is always a value.
Result<ScanResult> Scan(const std::string& dir);

/// The calibrated vorlane.yaml for `result`: lenient until 30 local calendar
/// days from now, the found (or default) directories, layout, hook manager,
/// CI system and forge. Texts that YAML would misread are quoted.
std::string GenerateYAML(const ScanResult& result);

// The pieces of the scan, exposed for their tests.

/// The REQ directory, roadmap directory and ADR list `<dir>/vorlane.yaml`
/// declares over the built-in defaults (ADR entries "~"-expanded); all empty
/// when the file cannot be read.
struct DeclaredDirs {
  std::string REQDir, RoadmapDir;
  std::vector<std::string> ADRDirs;
};
DeclaredDirs declaredDirs(const std::string& dir);

/// `path` "~"-expanded; taken as it is when absolute, else joined to `root`.
std::string resolveDeclared(const std::string& root, const std::string& path);

/// True when `path` (links followed) is a directory.
bool dirExists(const std::string& path);

/// The names of the entries of `dir` that are directories (a link to one is
/// not), in name order.
Result<std::vector<std::string>> listSubDirs(const std::string& dir);

/// The entries anywhere below `dir` that are not directories and whose
/// names end in ".md"; no link followed, unreadable parts skipped.
int countMDFilesRecursive(const std::string& dir);

/// "jest", "vitest", "pytest", "go test" or "", by the first marker file
/// found in `dir`.
std::string detectTestFramework(const std::string& dir);

}  // namespace vorlane::discover
