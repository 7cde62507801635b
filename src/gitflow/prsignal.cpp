#include "gitflow/prsignal.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "base/json.h"
#include "base/text.h"
#include "forge/resolve.h"
#include "gitflow/heuristic.h"

namespace vorlane::gitflow {

namespace {

constexpr const char* kSkipped = "; forge PR lookup skipped (D2, ADR-2026-10-03)";

BranchDecision Decided(const std::string& ref, std::string code, std::string reason) {
  BranchDecision d;
  d.branch = ref;
  d.code = std::move(code);
  d.reason = std::move(reason);
  return d;
}

// A member of `o` of the wanted type, or a decoding error naming it.
template <typename T>
Status Member(const nlohmann::json& o, const char* key, T* out) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return Status::Ok();
  try {
    *out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
    return MakeError(std::string("cannot decode member \"") + key + "\" of a pull request");
  }
  return Status::Ok();
}

Result<PRSnapshot> DecodeSnapshot(std::string_view text) {
  Result<nlohmann::json> doc = json::Decode(text);
  if (!doc.ok()) return std::move(doc).take_error();
  if (!doc->is_array()) return MakeError("pull request list is not a JSON array");
  PRSnapshot prs;
  for (const nlohmann::json& item : *doc) {
    if (item.is_null()) {
      prs.emplace_back();
      continue;
    }
    if (!item.is_object()) return MakeError("pull request entry is not a JSON object");
    ForgePR pr;
    if (auto it = item.find("number"); it != item.end() && !it->is_null()) {
      if (!it->is_number_integer())
        return MakeError("cannot decode member \"number\" of a pull request");
      pr.number = it->get<int64_t>();
    }
    for (Status s :
         {Member(item, "state", &pr.state), Member(item, "headRefName", &pr.headRefName),
          Member(item, "headRefOid", &pr.headRefOid), Member(item, "baseRefName", &pr.baseRefName),
          Member(item, "isCrossRepository", &pr.isCrossRepository)})
      if (!s.ok()) return std::move(s).take_error();
    if (auto it = item.find("headRepositoryOwner"); it != item.end() && !it->is_null()) {
      if (!it->is_object())
        return MakeError("cannot decode member \"headRepositoryOwner\" of a pull request");
      Status s = Member(*it, "login", &pr.headRepositoryOwner);
      if (!s.ok()) return std::move(s).take_error();
    }
    prs.push_back(std::move(pr));
  }
  return prs;
}

}  // namespace

HostOwnerRepo parseHostOwnerRepo(std::string_view raw) {
  std::optional<forge::RemoteParts> remote = forge::splitRemoteURL(raw);
  if (!remote) return {};
  std::string host = text::ToLower(remote->host), rest = remote->path;
  if (size_t colon = host.find(':'); colon != std::string::npos) host = host.substr(0, colon);
  rest = text::TrimSuffix(rest, ".git");
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 2) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) {
      parts.push_back(rest.substr(start));
      break;
    }
    parts.push_back(rest.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return {};
  return {host, parts[0] + "/" + parts[1]};
}

PRQuery queryForgePRs(const forge::GitExec& git, const forge::GhExec* gh) {
  PRQuery q;
  if (gh == nullptr || !*gh) {
    q.cause = "gh is not available";
    return q;
  }
  forge::ExecResult url = git({"remote", "get-url", "origin"});
  if (!url.ok()) {
    q.cause = "could not read git remote get-url origin: " + url.errorText();
    return q;
  }
  std::string trimmed = text::TrimSpace(url.out);
  HostOwnerRepo where = parseHostOwnerRepo(trimmed);
  if (where.host.empty()) {
    q.cause = "could not parse origin remote URL " + text::Quote(trimmed) + kSkipped;
    return q;
  }
  if (where.host != forge::kGitHubHost) {
    q.cause = "forge host " + text::Quote(where.host) + " is not " +
              std::string(forge::kGitHubHost) + kSkipped;
    return q;
  }
  forge::ExecResult list = (*gh)({"pr", "list", "--repo", where.ownerRepo, "--state", "all",
                                  "--limit", std::to_string(kPRLimit), "--json",
                                  "number,state,headRefName,headRefOid,baseRefName,"
                                  "isCrossRepository,headRepositoryOwner"});
  if (!list.ok()) {
    q.cause = "gh pr list --repo " + where.ownerRepo + " failed: " + list.errorText();
    return q;
  }
  Result<PRSnapshot> prs = DecodeSnapshot(list.out);
  if (!prs.ok()) {
    q.cause = "could not parse gh pr list output: " + prs.error().message;
    return q;
  }
  if (prs->size() == static_cast<size_t>(kPRLimit)) {
    q.cause = "gh pr list returned " + std::to_string(kPRLimit) + " items (= limit " +
              std::to_string(kPRLimit) +
              "); response may be truncated — forge PR signal disabled for this run (A7, "
              "ADR-2026-10-03); all branches fall back to content heuristic";
    return q;
  }
  q.snapshot = std::move(*prs);
  return q;
}

bool isNotAncestorError(const forge::ExecResult& result) {
  return !result.ok() && result.errorText().ends_with("exited with 1");
}

std::string upstreamFor(const std::string& branch, const forge::GitExec& git) {
  forge::ExecResult r = git({"for-each-ref", "--format=%(upstream:short)", "refs/heads/" + branch});
  if (!r.ok()) return "";
  return text::TrimSpace(r.out);
}

BranchDecision evaluateBranchWithForge(const std::string& ref, const std::string& head,
                                       const std::string& upstream,
                                       const std::optional<PRSnapshot>& snapshot,
                                       const forge::GitExec& git) {
  if (!snapshot) return evaluateBranchIntegration(ref, git);
  std::vector<const ForgePR*> open, closed, merged;
  for (const ForgePR& pr : *snapshot) {
    if (pr.headRefName != head || pr.isCrossRepository) continue;
    if (pr.state == "OPEN")
      open.push_back(&pr);
    else if (pr.state == "CLOSED")
      closed.push_back(&pr);
    else if (pr.state == "MERGED" && pr.baseRefName == "main")
      merged.push_back(&pr);
  }
  auto num = [](const ForgePR* pr) { return "#" + std::to_string(pr->number); };
  if (!open.empty()) return Decided(ref, "open_pr", "open PR " + num(open.front()));
  if (!merged.empty()) {
    forge::ExecResult tip_run = git({"rev-parse", ref});
    if (tip_run.ok()) {
      const std::string tip = text::TrimSpace(tip_run.out);
      int best = 0;
      const ForgePR* best_pr = nullptr;
      for (const ForgePR* pr : merged) {
        int strength = 1;
        if (!git({"cat-file", "-e", pr->headRefOid + "^{commit}"}).ok()) {
          strength = 1;
        } else {
          forge::ExecResult contained = git({"merge-base", "--is-ancestor", tip, pr->headRefOid});
          if (contained.ok())
            return Decided(ref, "merged_pr", "merged PR " + num(pr) + " contains this branch");
          if (isNotAncestorError(contained)) {
            forge::ExecResult after = git({"merge-base", "--is-ancestor", pr->headRefOid, tip});
            if (after.ok())
              strength = 3;
            else if (isNotAncestorError(after))
              strength = 2;
          }
        }
        if (strength > best) {
          best = strength;
          best_pr = pr;
        }
      }
      if (best == 3)
        return Decided(ref, "commits_after_merged_pr",
                       "commits after the merged PR " + num(best_pr));
      if (best == 2)
        return Decided(ref, "diverged_from_merged_pr",
                       "diverged from the merged PR " + num(best_pr));
      return Decided(ref, "merged_head_absent",
                     "merged PR " + num(best_pr) +
                         ": head commit not available locally — review before deleting");
    }
  }
  if (!closed.empty())
    return Decided(ref, "closed_pr", "PR closed without merge " + num(closed.front()));
  if (!upstream.empty()) return evaluateBranchIntegration(ref, git);
  return Decided(ref, "no_pr_never_pushed", "never pushed, no PR");
}

}  // namespace vorlane::gitflow
