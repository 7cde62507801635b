/*
 * Checks a repository's remote safety settings and returns doctor findings. It first checks
 * core.hooksPath locally. Then, only when the forge resolves to GitHub, it walks a chain of
 * preconditions: gh on the path, a credential, a readable repository reply and admin rights. It
 * stops at the first that fails with one not-evaluated finding naming the fix. When all hold, it
 * reads the default branch's protection and reports missing required status checks and disabled
 * admin enforcement.
 */
#include "forge/doctor_remote.h"

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/text.h"
#include "forge/adapter.h"
#include "forge/resolve.h"

namespace vorlane::forge {

namespace {

// The destination every protection finding is filed under; branch-specific ones append
// ":<branch>".
constexpr std::string_view kProtection = "branch-protection";

integrations::DoctorFinding Finding(std::string_view kind, std::string destination,
                                    std::string remedy) {
  integrations::DoctorFinding f;
  f.FindingKind = std::string(kind);
  f.Destination = std::move(destination);
  f.Remedy = std::move(remedy);
  return f;
}

integrations::DoctorFinding NotEvaluated(std::string destination, std::string remedy) {
  return Finding(integrations::kFindingNotEvaluated, std::move(destination), std::move(remedy));
}

// The Unix and Windows names of the null device; a hooks path set to either silences every hook.
bool isNullDevice(std::string_view value) { return value == "/dev/null" || value == "NUL"; }

// Decodes the repository reply: its default branch and whether the
// credential has admin rights.
struct RepoInfo {
  std::string defaultBranch;
  bool admin = false;
};

Result<RepoInfo> decodeRepo(std::string_view reply) {
  Result<nlohmann::json> doc = json::Decode(reply);
  if (!doc.ok()) return std::move(doc).take_error();
  RepoInfo info;
  // A JSON null reply yields an empty branch, which the caller reports as an unparseable reply.
  if (doc->is_null()) return info;
  if (!doc->is_object()) return MakeError("not a JSON object");
  // Absent or null fields leave the defaults; only a present value of the wrong type fails the
  // decode.
  if (auto it = doc->find("default_branch"); it != doc->end() && !it->is_null()) {
    if (!it->is_string()) return MakeError("default_branch is not a text");
    info.defaultBranch = it->get<std::string>();
  }
  if (auto it = doc->find("permissions"); it != doc->end() && !it->is_null()) {
    if (!it->is_object()) return MakeError("permissions is not an object");
    if (auto a = it->find("admin"); a != it->end() && !a->is_null()) {
      if (!a->is_boolean()) return MakeError("permissions.admin is not a bool");
      info.admin = a->get<bool>();
    }
  }
  return info;
}

// What the protection reply says is missing.
struct Protection {
  bool statusChecks = false;
  bool enforceAdmins = false;
};

Result<Protection> decodeProtection(std::string_view reply) {
  Result<nlohmann::json> doc = json::Decode(reply);
  if (!doc.ok()) return std::move(doc).take_error();
  Protection p;
  if (doc->is_null()) return p;
  if (!doc->is_object()) return MakeError("not a JSON object");
  if (auto rsc = doc->find("required_status_checks"); rsc != doc->end() && !rsc->is_null()) {
    if (!rsc->is_object()) return MakeError("required_status_checks is not an object");
    // The contexts list and the checks list both count. Null items are allowed and still counted,
    // so a reply listing only nulls reads as having checks.
    size_t listed = 0;
    if (auto c = rsc->find("contexts"); c != rsc->end() && !c->is_null()) {
      if (!c->is_array()) return MakeError("contexts is not a list");
      for (const auto& item : *c)
        if (!item.is_string() && !item.is_null()) return MakeError("contexts holds a non-text");
      listed += c->size();
    }
    if (auto c = rsc->find("checks"); c != rsc->end() && !c->is_null()) {
      if (!c->is_array()) return MakeError("checks is not a list");
      for (const auto& item : *c)
        if (!item.is_object() && !item.is_null()) return MakeError("checks holds a non-object");
      listed += c->size();
    }
    // For example, two contexts and one check give 3, so statusChecks is true; with both lists
    // empty or absent it stays false.
    p.statusChecks = listed > 0;
  }
  if (auto ea = doc->find("enforce_admins"); ea != doc->end() && !ea->is_null()) {
    if (!ea->is_object()) return MakeError("enforce_admins is not an object");
    if (auto en = ea->find("enabled"); en != ea->end() && !en->is_null()) {
      if (!en->is_boolean()) return MakeError("enforce_admins.enabled is not a bool");
      p.enforceAdmins = en->get<bool>();
    }
  }
  return p;
}

}  // namespace

std::vector<integrations::DoctorFinding> runDoctorRemote(const GitExec& git,
                                                         const ForgeAPIExec& api,
                                                         const AvailFn& avail,
                                                         const std::string& configuredForge,
                                                         const std::string& repoDir) {
  std::vector<integrations::DoctorFinding> findings;
  const std::string where(kProtection);

  // 1. Hooks sent to the null device.
  if (ExecResult hooks = git({"config", "--get", "core.hooksPath"}); hooks.ok()) {
    // Trims the trailing newline of git's output before the comparison.
    const std::string value = text::TrimSpace(hooks.out);
    if (isNullDevice(value))
      findings.push_back(Finding(
          integrations::kFindingHooksPathNeutralized, "git:core.hooksPath",
          "git config --unset core.hooksPath   # currently " + text::Quote(value) +
              " discards every hook invocation; unset to restore .git/hooks, or point it at your "
              "real hooks directory"));
  }

  // 2 and 3. Only GitHub is asked.
  const std::string origin = originURL(git);
  Result<Resolution> res = Resolve("", configuredForge, origin, repoDir);
  // A failed resolution counts as not GitHub and is reported with the forge "unknown".
  if (!res.ok() || res->forge != "github") {
    findings.push_back(NotEvaluated(
        where,
        "not applicable: branch protection is checked only on GitHub, and this "
        "repository's forge resolved to " +
            text::Quote(res.ok() ? res->forge : "unknown") +
            ". Not a failure — no action needed unless this repository is actually hosted "
            "on GitHub, in which case set forge: github in vorlane.yaml or add a " +
            std::string(kGitHubHost) + " origin remote."));
    return findings;
  }

  // 4. The client.
  if (!NewAdapter("github", avail).CLIAvailable) {
    findings.push_back(
        NotEvaluated(where,
                     "install the GitHub CLI (gh) to evaluate branch protection remotely: "
                     "https://cli.github.com, then retry with --remote"));
    return findings;
  }

  // 5. A credential.
  if (!api("gh", {"auth", "status"}, "").ok()) {
    findings.push_back(
        NotEvaluated(where,
                     "GitHub CLI has no credential — authenticate first: gh auth login (or set "
                     "GITHUB_TOKEN/GH_TOKEN), then retry with --remote"));
    return findings;
  }

  // 6. The repository.
  ExecResult repo = api("gh", {"api", "repos/{owner}/{repo}"}, "");
  if (!repo.ok()) {
    findings.push_back(NotEvaluated(
        where, "could not reach the GitHub API to resolve this repository: " + repo.errorText() +
                   ". Check network connectivity and retry with --remote"));
    return findings;
  }
  Result<RepoInfo> info = decodeRepo(repo.out);
  // A reply without a default branch is reported the same as one that failed to decode, with the
  // raw reply included.
  if (!info.ok() || info->defaultBranch.empty()) {
    findings.push_back(NotEvaluated(
        where, "could not parse the repository response from the GitHub API: " + repo.out +
                   ". Retry with --remote"));
    return findings;
  }

  // 7. Reading protection needs admin rights.
  if (!info->admin) {
    findings.push_back(NotEvaluated(
        where,
        "the authenticated GitHub credential lacks admin access to this repository — "
        "reading branch protection requires it. Ask a repository admin to grant access, or "
        "authenticate as an account that has it, then retry with --remote"));
    return findings;
  }

  // 8. The protection of the default branch.
  const std::string& b = info->defaultBranch;
  const std::string branchWhere = where + ":" + b;
  // The branch name goes into the request path as it is.
  ExecResult prot = api("gh", {"api", "repos/{owner}/{repo}/branches/" + b + "/protection"}, "");
  bool missingChecks = false, missingAdmins = false;
  if (!prot.ok()) {
    // GitHub answers 404 when the branch has no protection rule, which is read as both settings
    // missing. Any other failure is reported as not evaluated for this branch.
    if (!text::Contains(prot.errorText(), "(HTTP 404)")) {
      findings.push_back(NotEvaluated(
          branchWhere, "could not read branch protection from the GitHub API: " + prot.errorText() +
                           ". This may be transient (rate limit, network) — retry with --remote"));
      return findings;
    }
    missingChecks = missingAdmins = true;
  } else {
    Result<Protection> p = decodeProtection(prot.out);
    if (!p.ok()) {
      findings.push_back(NotEvaluated(
          branchWhere, "could not parse the branch protection response from the GitHub API: " +
                           prot.out + ". Retry with --remote"));
      return findings;
    }
    missingChecks = !p->statusChecks;
    missingAdmins = !p->enforceAdmins;
  }
  // Each missing setting yields its own finding, with a destination such as
  // "branch-protection:main:required_status_checks".
  if (missingChecks)
    findings.push_back(Finding(
        integrations::kFindingRequiredStatusChecksMissing, branchWhere + ":required_status_checks",
        "configure required status checks: GitHub repo Settings > Branches > Branch protection "
        "rules > " +
            b + " > Require status checks to pass before merging"));
  if (missingAdmins)
    findings.push_back(Finding(
        integrations::kFindingEnforceAdminsDisabled, branchWhere + ":enforce_admins",
        "gh api repos/{owner}/{repo}/branches/" + b + "/protection/enforce_admins --method POST"));
  return findings;
}

}  // namespace vorlane::forge
