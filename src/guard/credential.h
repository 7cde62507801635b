#pragma once
// The credential guard: on a finding of credDetect it either blocks the
// tool call (status 2, a message on standard error) or lets it pass with a
// warning and a signal file in the project's roadmap directory. The mode and
// the roadmap directory come from line scans of vorlane.yaml, never from the
// configuration loader, so a malformed file cannot stop the guard.
#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vorlane::guard {

/// The signal file, in the roadmap directory.
inline constexpr std::string_view kCredentialAttentionFile = ".vorlane-credential-guard.json";

/// Project scope: only inside a project (vorlane.yaml in the working
/// directory itself); mode "warn" unless the file says "block". Drains
/// `in_fd` (2-second idle windows; on a timeout what arrived is scanned).
/// Returns 2 on a block, else 0.
int RunCredential(int in_fd, std::chrono::milliseconds idle, std::ostream& out, std::ostream& err);

/// Global scope: everywhere; mode "block" unless vorlane.yaml in the working
/// directory says "warn"; the signal goes to docs/roadmaps only when that
/// directory exists.
int RunCredentialGlobal(int in_fd, std::chrono::milliseconds idle, std::ostream& out,
                        std::ostream& err);

/// "warn" or "block" from the first line containing "mode:" among the five
/// lines after each line starting with "credential_guard:"; `def` when the
/// file cannot be read, no such line exists or its value is neither.
std::string credReadModeWithDefault(const std::string& yaml_path, const std::string& def);

/// The value of the first line starting with "roadmap_dir:"; "docs/roadmaps"
/// when the file cannot be read, there is no such line, or the value is
/// empty, absolute or climbs out of the project.
std::string credReadRoadmapDir(const std::string& yaml_path);

/// Writes the one-line signal for `label` to <root>/<roadmap_dir>/
/// .vorlane-credential-guard.json, root being `wd` with its links resolved:
/// through the path guard (a refusal is reported on standard error and
/// nothing is written), directories 0755, file 0644. Failures are ignored.
void credWriteAttention(const std::string& wd, const std::string& roadmap_dir,
                        std::string_view label);

}  // namespace vorlane::guard
