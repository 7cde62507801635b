#pragma once
// The remote doctor: whether the local git configuration switches every
// hook off, and whether the default branch on GitHub is protected by
// required status checks that also bind administrators. It never fails and
// changes nothing: a problem, or the impossibility of checking, becomes a
// finding, and a check that cannot be made is reported as not evaluated,
// never as a pass.
#include <string>
#include <vector>

#include "forge/runners.h"
#include "integrations/doctor.h"

namespace vorlane::forge {

/// The findings, in order: the hooks-path finding when it applies, then one
/// not-evaluated finding or up to two protection findings. `avail` may be
/// empty (the adapter's default probe); gh runs through `api` with no input.
std::vector<integrations::DoctorFinding> runDoctorRemote(const GitExec& git,
                                                         const ForgeAPIExec& api,
                                                         const AvailFn& avail,
                                                         const std::string& configuredForge,
                                                         const std::string& repoDir);

}  // namespace vorlane::forge
