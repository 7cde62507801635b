#pragma once
// How a pull or merge request is opened on a forge: the noun, the forge's
// command-line client and the arguments that create a request, whether
// that client can run here, the browser address that opens a request by
// hand, and the query whether a branch already has an open request.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "forge/runners.h"

namespace vorlane::forge {

/// The request side of one forge.
struct Adapter {
  std::string Name;                     ///< the name given to NewAdapter, unchanged
  std::string RequestNoun;              ///< "Merge Request" on gitlab, "Pull Request" elsewhere
  std::string CLI;                      ///< gh, glab, az; "" for bitbucket and any other name
  std::vector<std::string> CreateArgs;  ///< client arguments that create a request
  bool CLIAvailable = false;            ///< the probe's answer for CLI; false without a CLI

  /// The browser address that opens a new request for `branch` (inserted
  /// unescaped) on the repository of `originURL`; "" for other forges or
  /// an address that gives no base.
  std::string FallbackURL(std::string_view originURL, std::string_view branch) const;
};

/// The adapter of `name`; `avail` probes the client (defaultAvailFn when
/// empty) once, and only for forges that have one.
Adapter NewAdapter(const std::string& name, const AvailFn& avail = {});

/// False for an empty name or when VORLANE_DISABLE_EXTERNAL_COMMANDS is
/// exactly "1"; otherwise whether the executable is on the search path.
bool defaultAvailFn(const std::string& exe);

/// The https:// base address of the repository of a remote URL ("" when
/// none can be made): ".git" and surrounding "/" dropped from the path, and
/// for azure the SSH host and its v3/<org>/<project>/<repo> path rewritten
/// to the web form.
std::string remoteHTTPSBase(std::string_view url, std::string_view forge);

/// Whether `branch` has an open request, asked of the adapter's client
/// (github, gitlab and azure only): an answer that is a non-empty JSON list.
Result<bool> defaultCheckPROpen(const std::string& branch, const Adapter& adapter);

}  // namespace vorlane::forge
