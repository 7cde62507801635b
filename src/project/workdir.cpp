/*
 * Decides whether configured paths fall inside the working directory. checkREQDirContained
 * compares physical paths: it resolves the working directory's symbolic links and resolves the
 * target through resolvePhysical, so a link inside the project that leads elsewhere counts as
 * outside. absoluteCWD and isOutsideDir are a lexical pair that never touches links: the caller
 * looks the directory up once and tests many paths against it. Both checks read the relative path
 * through leavesWorkingDir.
 */
#include "project/workdir.h"

#include <vector>

#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "config/expand_path.h"

namespace vorlane::project {

namespace {

/// True when a relative path from the working directory leaves it: it
/// starts with ".." (a first component "..x" included) or is absolute.
bool leavesWorkingDir(const std::string& rel) {
  return rel.compare(0, 2, "..") == 0 || path::IsAbs(rel);
}

}  // namespace

std::string resolvePhysical(const std::string& p) {
  std::vector<std::string> missing;  // innermost last
  std::string cur = p;
  for (;;) {
    auto resolved = path::EvalSymlinks(cur);
    if (resolved.ok()) {
      std::string out = *resolved;
      // Missing names were pushed innermost first, so walking them in reverse rebuilds them
      // outermost first: for /a/b/c with only /a existing, missing is [c, b] and out becomes
      // resolved(/a)/b/c.
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) out = path::Join(out, *it);
      return out;
    }
    std::string parent = path::Dir(cur);
    // Dir of the root is the root itself, which ends the climb instead of looping.
    if (parent == cur) return p;
    missing.push_back(path::Base(cur));
    cur = parent;
  }
}

Status checkREQDirContained(const std::string& req_dir) {
  const std::string kSuffix = " — contenção de req_dir não pode ser verificada: ";
  auto cwd = runenv::getwd();
  if (!cwd.ok()) {
    Error cause = std::move(cwd).take_error();
    std::string msg = "não foi possível resolver o diretório de trabalho" + kSuffix + cause.message;
    return WrapError(std::move(msg), std::move(cause));
  }
  auto physical_cwd = path::EvalSymlinks(*cwd);
  if (!physical_cwd.ok()) {
    Error cause = std::move(physical_cwd).take_error();
    std::string msg = "não foi possível resolver o diretório de trabalho fisicamente (EvalSymlinks "
                      "falhou)" + kSuffix + cause.message;
    return WrapError(std::move(msg), std::move(cause));
  }
  std::string expanded = config::ExpandPath(req_dir);
  std::string target = path::IsAbs(expanded) ? path::Clean(expanded)
                                             : path::Join(*physical_cwd, expanded);
  // Resolving the target as well puts both sides of Rel in physical form, so a symlink under the
  // project is judged by where it leads.
  target = resolvePhysical(target);
  auto rel = path::Rel(*physical_cwd, target);
  // A failed Rel counts as outside, so the check refuses whenever containment cannot be shown.
  if (rel.ok() && !leavesWorkingDir(*rel)) return Status::Ok();
  return MakeError("req_dir " + text::Quote(req_dir) +
                   " resolves outside project root — path traversal refused");
}

std::optional<std::string> absoluteCWD() {
  auto cwd = runenv::getwd();
  if (!cwd.ok()) return std::nullopt;
  auto abs_cwd = path::Abs(*cwd);
  if (!abs_cwd.ok()) return std::nullopt;
  return *abs_cwd;
}

bool isOutsideDir(const std::optional<std::string>& abs_cwd, const std::string& p) {
  if (!abs_cwd) return false;
  // Relative paths are taken against the looked-up directory, so a replaced
  // lookup stays consistent with itself.
  std::string expanded = config::ExpandPath(p);
  std::string abs_p = path::IsAbs(expanded) ? path::Clean(expanded) : path::Join(*abs_cwd, expanded);
  auto rel = path::Rel(*abs_cwd, abs_p);
  return !rel.ok() || leavesWorkingDir(*rel);
}

}  // namespace vorlane::project
