#pragma once
// The CI gate the scaffold writes: a GitHub Actions workflow in a consumer
// form (installs a released vorlane) or, in vorlane's own repository, a
// producer form (builds it from the checked-out source), and a GitLab CI
// file. The texts live here alone; the scaffold doctor compares with them.
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"
#include "harness/scaffold_config.h"

namespace vorlane::scaffold {

inline constexpr std::string_view kGateWorkflowPath = ".github/workflows/vorlane-gate.yml";
inline constexpr std::string_view kDiscoverWorkflowPath = ".github/workflows/vorlane-validate.yml";
inline constexpr std::string_view kGitLabCIPath = ".gitlab-ci-vorlane.yml";

/// True when `dir` is vorlane's own source tree: its CMakeLists.txt can be
/// read and one of its lines, trimmed, is the project declaration
/// `project(vorlane` (followed by a blank, ")" or nothing). A CMakeLists.txt
/// that merely mentions vorlane elsewhere does not count.
bool IsProducerModule(const std::string& dir);

/// True when `dir`/.github/workflows/vorlane-validate.yml exists and is not
/// itself a symbolic link.
bool discoverWorkflowPresent(const std::string& dir);

/// True when `dir`/.github/workflows/vorlane-gate.yml exists and is not
/// itself a symbolic link.
bool gateWorkflowPresent(const std::string& dir);

/// The steps that install the build toolchain and build and install vorlane
/// from the checked-out source: the producer forms of both GitHub workflows.
std::string_view buildFromSourceSteps();

/// .github/workflows/vorlane-gate.yml: the producer form, or the consumer
/// form pinned to `version`.
std::string gateWorkflowText(bool producer, std::string_view version);

/// .gitlab-ci-vorlane.yml pinned to `version`.
std::string gitlabCIText(std::string_view version);

/// By `cfg.CI`: "github-actions" → generateGitHubActionsWorkflow,
/// "gitlab-ci" → generateGitLabCIWorkflow, anything else → nothing. When
/// `wrote` is given it tells whether a workflow file was written (a deferred
/// gate or an unknown value writes none).
Status generateCIWorkflow(const harness::ScaffoldConfig& cfg, std::ostream& out,
                          bool* wrote = nullptr);

/// Writes the gate workflow (form by IsProducerModule of the project root,
/// this build's version) unless the discovery workflow is present, in which
/// case it prints the notice "  ℹ … já existe — … não será escrito" and
/// writes nothing.
Status generateGitHubActionsWorkflow(const harness::ScaffoldConfig& cfg, std::ostream& out,
                                     bool* wrote = nullptr);

/// Writes .gitlab-ci-vorlane.yml for this build's version.
Status generateGitLabCIWorkflow(const harness::ScaffoldConfig& cfg, std::ostream& out,
                                 bool* wrote = nullptr);

}  // namespace vorlane::scaffold
