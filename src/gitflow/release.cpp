#include "gitflow/release.h"

#include <re2/re2.h>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/process.h"
#include "base/runenv.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "changelog/sections.h"
#include "forge/adapter.h"
#include "forge/runners.h"
#include "forge/resolve.h"
#include "gitflow/request.h"

namespace vorlane::gitflow {

namespace {

constexpr const char* kRefuse = "vorlane release tag refuses to run: ";

// The text member `key` of the JSON object `reply`: "" when absent or null;
// an error when the reply is not an object or the member not a text.
Result<std::string> stringMember(std::string_view reply, const char* key) {
  Result<nlohmann::json> doc = json::Decode(reply);
  if (!doc.ok()) return std::move(doc).take_error();
  if (doc->is_null()) return std::string();
  if (!doc->is_object()) return MakeError("reply is not a JSON object");
  auto it = doc->find(key);
  if (it == doc->end() || it->is_null()) return std::string();
  if (!it->is_string()) return MakeError(std::string("member \"") + key + "\" is not a text");
  return it->get<std::string>();
}

// A full object id as git and the forge write it.
bool isObjectID(std::string_view s) {
  if (s.size() != 40 && s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

using Extractor = Result<std::string> (*)(std::string_view);

struct VersionFile {
  std::string_view path;
  Extractor extract;
};

}  // namespace

Result<std::string> extractVersionConstant(std::string_view content) {
  static const RE2 kPattern(R"re(Version\s*=\s*"([^"]+)")re");
  std::string version;
  if (!RE2::PartialMatch(content, kPattern, &version))
    return MakeError("could not find Version = \"...\" in " + std::string(kVersionSourcePath));
  return version;
}

Result<std::string> extractNpmVersion(std::string_view content) {
  auto unreadable = [](Error cause) {
    std::string text = "could not parse npm/package.json: " + cause.message;
    return WrapError(std::move(text), std::move(cause));
  };
  Result<nlohmann::json> doc = json::Decode(content);
  if (!doc.ok()) return unreadable(std::move(doc).take_error());
  std::string version;
  if (doc->is_object()) {
    auto it = doc->find("version");
    if (it != doc->end() && !it->is_null()) {
      if (!it->is_string()) return unreadable(MakeError("\"version\" is not a text"));
      version = it->get<std::string>();
    }
  } else if (!doc->is_null()) {
    return unreadable(MakeError("not a JSON object"));
  }
  if (version.empty()) return MakeError("npm/package.json has no \"version\" field");
  return version;
}

Result<std::string> extractPyprojectVersion(std::string_view content) {
  static const RE2 kPattern(R"re((?m)^version\s*=\s*"([^"]+)")re");
  std::string version;
  if (!RE2::PartialMatch(content, kPattern, &version))
    return MakeError("could not find version = \"...\" in pypi/pyproject.toml");
  return version;
}

Status runReleaseTag(std::string_view arg, const ReleaseTagDeps& deps) {
  const forge::GitExec& git = deps.git;
  std::ostream& out = *deps.out;
  auto gh = [&deps](const std::vector<std::string>& args, const std::string& input = "") {
    return deps.forgeAPI("gh", args, input);
  };

  // 1. The version and its tag.
  std::string bare = text::TrimSpace(arg);
  if (!bare.empty() && (bare[0] == 'v' || bare[0] == 'V')) bare.erase(0, 1);
  const std::string tag = "v" + bare;

  // 2. A clean tree.
  forge::ExecResult status = git({"status", "--porcelain"});
  if (!status.ok()) return Wrap("could not determine working tree status", *status.error);
  if (!status.out.empty())
    return MakeError(std::string(kRefuse) + "working tree is not clean.\n" + status.out +
                     "\nCommit your changes (vorlane commit) before tagging a release.");

  // 3. Fresh remote refs.
  forge::ExecResult fetched = git({"fetch", "origin", "--prune"});
  if (!fetched.ok())
    return MakeError(std::string(kRefuse) + "could not fetch origin (" + fetched.errorText() +
                     "). Check your network/credentials and retry.");

  // 4. The local default branch, when there is one, level with origin.
  const std::string base = defaultBaseBranch(git);
  std::string remoteCommit;
  if (forge::ExecResult remote = git({"rev-parse", "origin/" + base}); remote.ok()) {
    remoteCommit = remote.out;
    if (git({"rev-parse", "-q", "--verify", "refs/heads/" + base}).ok()) {
      forge::ExecResult local = git({"rev-parse", "refs/heads/" + base});
      if (local.ok() && local.out != remoteCommit)
        return MakeError(std::string(kRefuse) + "local " + text::Quote(base) +
                         " is not up to date with origin/" + base + " (local " + local.out +
                         ", remote " + remoteCommit + "). Run: git pull");
    }
  }

  // 5 and 6. The tag exists nowhere yet.
  if (git({"rev-parse", "-q", "--verify", "refs/tags/" + tag}).ok())
    return MakeError(std::string(kRefuse) + "tag " + text::Quote(tag) +
                     " already exists locally. Delete it first (git tag -d " + tag +
                     ") or choose a different version.");
  if (!git({"ls-remote", "--tags", "origin", "refs/tags/" + tag}).out.empty())
    return MakeError(std::string(kRefuse) + "tag " + text::Quote(tag) +
                     " already exists on origin. Choose a different version.");

  // 7 and 8. GitHub, with its client.
  const std::string origin = forge::originURL(git);
  VORLANE_TRY(res, forge::Resolve("", deps.configuredForge, origin, deps.repoDir));
  if (res.forge != "github")
    return MakeError("vorlane release tag currently only supports GitHub (resolved forge: " +
                     text::Quote(res.forge) + "). Publishing tag " + tag +
                     " on this forge is not implemented yet — commit to tag: " + remoteCommit +
                     ". Create " + tag +
                     " through your forge's web UI, or open an issue requesting support for this "
                     "forge.");
  if (!forge::NewAdapter("github", deps.avail).CLIAvailable)
    return MakeError(
        "vorlane release tag requires the GitHub CLI (gh) to publish the tag. No forge CLI is "
        "available for this repository — install and authenticate gh, or push the tag manually: "
        "git tag -a " +
        tag + " -m \"<CHANGELOG.md section>\" " + remoteCommit + " && git push origin " + tag);

  // 9. The forge's default branch.
  forge::ExecResult repo = gh({"api", "repos/{owner}/{repo}"});
  if (!repo.ok())
    return Wrap(
        "vorlane release tag: gh api failed resolving the repository's default branch "
        "from the forge",
        *repo.error);
  Result<std::string> defaultBranch = stringMember(repo.out, "default_branch");
  if (!defaultBranch.ok() || defaultBranch->empty())
    return MakeError(
        "vorlane release tag: could not parse default_branch from the forge's repository "
        "response: " +
        repo.out);
  const std::string& db = *defaultBranch;

  // 10. The commit to tag: the forge's tip, which the local view must not
  // contradict.
  forge::ExecResult localTip = git({"rev-parse", "origin/" + db});
  const std::string local = localTip.ok() ? localTip.out : "";
  forge::ExecResult tip = gh({"api", "repos/{owner}/{repo}/commits/" + db});
  if (!tip.ok())
    return Wrap("vorlane release tag: gh api failed resolving the forge's tip commit for " + db,
                *tip.error);
  Result<std::string> sha = stringMember(tip.out, "sha");
  // The id goes into git's arguments: anything but an object id is refused
  // as an answer that cannot be read.
  if (!sha.ok() || sha->empty() || !isObjectID(*sha))
    return MakeError("vorlane release tag: could not parse the forge's commit response for " + db +
                     ": " + tip.out);
  const std::string commit = *sha;
  if (!local.empty() && local != commit)
    return MakeError(std::string(kRefuse) + "local origin/" + db + " (" + local +
                     ") diverges from the forge's " + db + " tip (" + commit +
                     "). A local ref can be stale or forged — investigate before retrying: git "
                     "fetch origin --prune");

  // 11. The version files at that commit.
  static constexpr VersionFile kVersionFiles[] = {
      {kVersionSourcePath, extractVersionConstant},
      {"npm/package.json", extractNpmVersion},
      {"pypi/pyproject.toml", extractPyprojectVersion},
  };
  for (const VersionFile& vf : kVersionFiles) {
    const std::string path(vf.path);
    Result<std::string> content = deps.readCommittedFile(commit, path);
    if (!content.ok())
      return MakeError(std::string(kRefuse) + "could not read " + path + " at commit " + commit +
                       ": " + content.error().message);
    Result<std::string> version = vf.extract(*content);
    if (!version.ok())
      return Wrap("vorlane release tag refuses to run", std::move(version).take_error());
    if (*version != bare)
      return MakeError(std::string(kRefuse) + path + " has version " + text::Quote(*version) +
                       ", expected " + text::Quote(bare) + ". Update it to match before tagging.");
  }

  // 12. The changelog section, which becomes the tag's message.
  Result<std::string> changes = deps.readCommittedFile(commit, "CHANGELOG.md");
  if (!changes.ok())
    return MakeError(std::string(kRefuse) + "could not read CHANGELOG.md at commit " + commit +
                     ": " + changes.error().message);
  Result<changelog::Section> section =
      changelog::FindVersion(changelog::ParseSections(*changes), bare);
  if (!section.ok())
    return MakeError(std::string(kRefuse) + section.error().message + ". Add a \"## [" + bare +
                     "] - YYYY-MM-DD\" section to CHANGELOG.md before tagging.");
  const std::string message =
      changelog::FormatSection(section->Version, section->Date, section->Body);

  // 13. The tagger.
  forge::ExecResult name = git({"config", "user.name"});
  forge::ExecResult email = git({"config", "user.email"});
  const std::string tagger = name.ok() ? text::TrimSpace(name.out) : "";
  const std::string mail = email.ok() ? text::TrimSpace(email.out) : "";
  if (tagger.empty() || mail.empty())
    return MakeError(std::string(kRefuse) +
                     "git config user.name and user.email must be set to create an annotated "
                     "tag (git config user.name \"Your Name\" && git config user.email "
                     "you@example.com).");

  // 14. The tag object.
  nlohmann::ordered_json object;
  object["tag"] = tag;
  object["message"] = message;
  object["object"] = commit;
  object["type"] = "commit";
  object["tagger"] = nlohmann::ordered_json::object();
  object["tagger"]["name"] = tagger;
  object["tagger"]["email"] = mail;
  object["tagger"]["date"] = timefmt::UTC(runenv::now());
  forge::ExecResult created =
      gh({"api", "repos/{owner}/{repo}/git/tags", "--method", "POST", "--input", "-"},
         json::Write(object));
  if (!created.ok())
    return Wrap("vorlane release tag: gh api failed creating the tag object", *created.error);
  Result<std::string> tagSha = stringMember(created.out, "sha");
  if (!tagSha.ok() || tagSha->empty())
    return MakeError("vorlane release tag: could not parse the tag object response from gh api: " +
                     created.out);

  // 15. The ref that publishes it.
  nlohmann::ordered_json ref;
  ref["ref"] = "refs/tags/" + tag;
  ref["sha"] = *tagSha;
  forge::ExecResult published =
      gh({"api", "repos/{owner}/{repo}/git/refs", "--method", "POST", "--input", "-"},
         json::Write(ref));
  if (!published.ok())
    return Wrap("vorlane release tag: gh api failed creating the tag ref", *published.error);

  // 16.
  out << "Tag published: " << tag << "\n";
  out << "  tag object: " << *tagSha << "\n";
  out << "  commit:     " << commit << "\n";
  out << "\nrelease tag complete.\n";
  return Status::Ok();
}

Result<std::string> defaultReleaseReadCommittedFile(const std::string& commit,
                                                    const std::string& path) {
  const std::vector<std::string> argv = {"git", "--no-replace-objects", "show",
                                         commit + ":" + path};
  Result<process::Output> run = process::Run(argv);
  if (!run.ok()) return std::move(run).take_error();
  if (run->exit_code != 0 || run->signaled)
    return forge::ExitFailure(*run, "git show " + commit + ":" + path);
  return std::move(run->out);
}

ReleaseTagDeps defaultReleaseTagDeps(const config::ProjectConfig& cfg, std::ostream& out) {
  ReleaseTagDeps d;
  d.git = forge::defaultGitExec;
  d.readCommittedFile = defaultReleaseReadCommittedFile;
  d.out = &out;
  d.configuredForge = cfg.Forge;
  d.forgeAPI = forge::defaultExecForgeAPI;
  return d;
}

}  // namespace vorlane::gitflow
