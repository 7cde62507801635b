/*
 * Builds per-forge adapters for opening a pull or merge request. NewAdapter picks the client and
 * its create arguments by forge name and probes the client once. FallbackURL turns the origin
 * remote into a browser address through remoteHTTPSBase. defaultCheckPROpen runs the client's list
 * command and reads its JSON reply.
 */
#include "forge/adapter.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/process.h"
#include "base/text.h"
#include "forge/resolve.h"
#include "forge/runners.h"

namespace vorlane::forge {

bool defaultAvailFn(const std::string& exe) {
  if (exe.empty()) return false;
  const char* off = std::getenv("VORLANE_DISABLE_EXTERNAL_COMMANDS");
  // Setting the variable to exactly "1" reports every client as missing without searching the
  // path; any other value is ignored.
  if (off != nullptr && std::string_view(off) == "1") return false;
  return process::LookPath(exe).ok();
}

Adapter NewAdapter(const std::string& name, const AvailFn& avail) {
  Adapter a;
  a.Name = name;
  a.RequestNoun = name == "gitlab" ? "Merge Request" : "Pull Request";
  if (name == "github") {
    a.CLI = "gh";
    a.CreateArgs = {"pr", "create"};
  } else if (name == "gitlab") {
    a.CLI = "glab";
    a.CreateArgs = {"mr", "create"};
  } else if (name == "azure") {
    a.CLI = "az";
    a.CreateArgs = {"repos", "pr", "create"};
  }
  // Forges without a client, such as bitbucket, never reach the probe and keep CLIAvailable false.
  if (!a.CLI.empty()) a.CLIAvailable = avail ? avail(a.CLI) : defaultAvailFn(a.CLI);
  return a;
}

std::string remoteHTTPSBase(std::string_view raw, std::string_view forge) {
  std::optional<RemoteParts> parts = splitRemoteURL(raw);
  if (!parts) return "";
  std::string host = text::ToLower(parts->host);
  std::string path = std::move(parts->path);
  path = text::TrimSuffix(path, ".git");
  path = text::Trim(path, "/");
  // Azure SSH paths carry a v3/ prefix and lack the _git segment of the web form, so
  // "v3/org/proj/repo" becomes "org/proj/_git/repo". With fewer than two slashes after v3/, the
  // path is kept and only the host changes.
  if (forge == "azure" && host == kAzureSSHHost) {
    path = text::TrimPrefix(path, "v3/");
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 2) {
      size_t slash = path.find('/', start);
      if (slash == std::string::npos) break;
      parts.push_back(path.substr(start, slash - start));
      start = slash + 1;
    }
    if (parts.size() == 2) path = parts[0] + "/" + parts[1] + "/_git/" + path.substr(start);
    host = kAzureHost;
  }
  // An empty path after trimming yields the bare host with no trailing slash.
  return path.empty() ? "https://" + host : "https://" + host + "/" + path;
}

std::string Adapter::FallbackURL(std::string_view originURL, std::string_view branch) const {
  const std::string base = remoteHTTPSBase(originURL, Name);
  if (base.empty()) return "";
  const std::string b(branch);
  // For github and branch feat this gives <base>/compare/feat?expand=1.
  if (Name == "github") return base + "/compare/" + b + "?expand=1";
  if (Name == "gitlab") return base + "/-/merge_requests/new?merge_request[source_branch]=" + b;
  if (Name == "bitbucket") return base + "/pull-requests/new?source=" + b;
  if (Name == "azure") return base + "/pullrequestcreate?sourceRef=" + b;
  return "";
}

Result<bool> defaultCheckPROpen(const std::string& branch, const Adapter& adapter) {
  std::vector<std::string> args;
  if (adapter.Name == "github")
    args = {"pr", "list", "--head", branch, "--state", "open", "--json", "number"};
  else if (adapter.Name == "gitlab")
    args = {"mr", "list", "--source-branch", branch, "--state", "opened", "-F", "json"};
  else if (adapter.Name == "azure")
    args = {"repos",  "pr",       "list", "--source-branch", branch, "--status",
            "active", "--output", "json"};
  else
    return MakeError("no PR/MR query defined for forge " + text::Quote(adapter.Name));
  std::vector<std::string> argv = {adapter.CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  Result<process::Output> run = process::Run(argv);
  if (!run.ok()) return std::move(run).take_error();
  // A client that fails or is killed is reported through ExitFailure rather than as a false
  // answer.
  if (run->exit_code != 0 || run->signaled) return ExitFailure(*run, adapter.CLI);
  Result<nlohmann::json> doc = json::Decode(run->out);
  if (doc.ok() && doc->is_null()) return false;  // an empty list, as JSON's null reads
  if (!doc.ok() || !doc->is_array()) {
    Error cause = doc.ok() ? MakeError("not a JSON array") : std::move(doc).take_error();
    std::string text = "could not parse " + adapter.CLI + " output: " + cause.message;
    return WrapError(std::move(text), std::move(cause));
  }
  // Only a non-empty array means an open request exists; an empty array answers false.
  return !doc->empty();
}

}  // namespace vorlane::forge
