#pragma once
// Credential detection: whether a hook payload carries a JSON Web Token or
// an AWS access key id, in the payload itself or in a file that the call's
// shell command writes to or reads. Detection never fails: what cannot be
// decoded or read simply contributes nothing.
#include <string>
#include <string_view>
#include <vector>

#include "guard/jsonview.h"

namespace vorlane::guard {

/// The labels of a finding.
inline constexpr std::string_view kLabelJWT = "JWT";
inline constexpr std::string_view kLabelAWS = "AWS access key";

/// The files a scan reads are regular and smaller than this.
inline constexpr size_t kScanFileLimit = 1 << 20;

/// The whole detection on a payload: "JWT", "AWS access key", or "" for no
/// finding or for the exempted harmless case (a plain echo or printf of the
/// secret whose every output goes to /dev/null).
std::string credDetect(std::string_view payload);

/// What a payload says about the tool call.
struct CredExtraction {
  std::string command;    ///< the shell command ("" when none qualifies)
  std::string cwd;        ///< tool_info.cwd
  std::string tool_name;  ///< tool_name
  bool is_json = false;   ///< the payload is one JSON object
};

/// The command, working directory and tool name of a payload.
CredExtraction credExtractCmdAndCwd(std::string_view payload);

/// tool_info.cwd when it is a string (as a Windows path on a Windows host).
std::string credExtractToolInfoCwd(const std::vector<jsonview::Member>& members,
                                   const std::string& tool_name);

/// Scans the files that `command` writes to (each redirection target in
/// `redirects` that is not ephemeral) and, when its first word after
/// expansion is jq, cat, grep, head or tail, the files it names.
std::string credSecondLayer(std::string_view command, const std::string& cwd,
                            std::string_view scan_text, const std::string& tool_name,
                            const std::vector<std::string_view>& redirects);

/// credSecondLayer's reader-command step for each command member found by
/// text in a payload that is not JSON.
std::string credNonJSONLayerTwoB(std::string_view scan_text, const std::string& cwd);

/// The label of the token in the file `path` (quotation marks and trailing
/// "}" and "," removed; symbolic links followed), which must be a regular
/// file smaller than kScanFileLimit; "" otherwise.
std::string credScanFile(const std::string& path);

/// A command word as a path to scan: cleaned as credScanFile does and
/// joined to `cwd` when relative.
std::string credResolveArg(const std::string& word, const std::string& cwd,
                           const std::string& tool_name);

/// A word with *, ? or [ expanded against the file system (relative to the
/// process's working directory), in name order; the word alone when nothing
/// matches.
std::vector<std::string> credGlobToken(const std::string& word, const std::string& tool_name);

/// Whether a redirection target throws its output away or into a
/// temporary file (/dev/null, mktemp, or a variable set from mktemp).
bool credIsEphemeralTarget(std::string_view scan_text, std::string_view target);
/// At least one non-empty redirection, and every one ephemeral.
bool credIsAllEphemeral(std::string_view scan_text, const std::vector<std::string_view>& redirects);
/// Every redirection goes to /dev/null (true for none).
bool credAllTargetsAreDevNull(const std::vector<std::string_view>& redirects);

/// A shell metacharacter: newline, ;, `, |, $( <( >(, or an & that is not a
/// descriptor duplication (>&1, 2>&-).
bool credHasShellMeta(std::string_view command);
/// A plain echo or printf without shell metacharacters.
bool credIsSimpleCmd(std::string_view command);

/// PowerShell, powershell.exe, pwsh or pwsh.exe, ignoring case.
bool credIsPowerShellTool(std::string_view tool_name);
/// /c/x or /cygdrive/c/x as C:/x when `host_os` is "windows" and the tool
/// is not PowerShell; otherwise `p` unchanged.
std::string credNormalizeWindowsPath(const std::string& p, std::string_view host_os,
                                     std::string_view tool_name);

}  // namespace vorlane::guard
