#pragma once
// The checks the barrier reads from the roadmap itself, and the governance
// validation of the repository.
#include <string_view>
#include <vector>

#include "barrier/result.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/waves.h"

namespace vorlane::barrier {

/// `wave_headings`: blocked by every malformed wave heading of the document,
/// whichever wave is evaluated.
BarrierCheck CheckWaveHeadings(const std::vector<roadmapdoc::MalformedWave>& malformed);

/// `mls_complete`: every ML of the wave has a status line whose first word
/// marks it complete; a wave without MLs is blocked ("wave <requested>: no
/// ML found").
BarrierCheck CheckMLsComplete(const roadmapdoc::Lines& lines, const roadmapdoc::LineMask& mask,
                              const std::vector<roadmapdoc::MLBlock>& mls,
                              std::string_view requested_wave);

/// `acceptance_evidence`: every ML has an acceptance block with at least one
/// met criterion and none unmet; lapsed criteria are reported, and block
/// only when every criterion of an ML lapsed. A wave without MLs is blocked
/// without a failure line.
BarrierCheck CheckAcceptanceEvidence(const roadmapdoc::Lines& lines,
                                     const roadmapdoc::LineMask& mask,
                                     const std::vector<roadmapdoc::MLBlock>& mls);

/// `validate`: the governance validation of the working directory (baseline
/// and lenient mode applied) reports no violation; warnings never block, an
/// error of the run blocks with its text.
BarrierCheck CheckValidate();

}  // namespace vorlane::barrier
