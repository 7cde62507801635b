/*
 * Builds four of the barrier checks: three from roadmap data already parsed by the caller, and one
 * from the governance validator. Each function fills a fresh BarrierCheck under a fixed name. It
 * adds evidence or failure lines per item and derives the status from whether any failure was
 * recorded, or, in the acceptance check, from a separate flag.
 */
#include "barrier/checks.h"

#include <fmt/format.h>

#include "base/text.h"
#include "roadmapdoc/acceptance.h"
#include "roadmapdoc/status.h"
#include "validator/validator.h"

namespace vorlane::barrier {

BarrierCheck CheckWaveHeadings(const std::vector<roadmapdoc::MalformedWave>& malformed) {
  BarrierCheck check{.name = "wave_headings", .status = kPassed};
  for (const roadmapdoc::MalformedWave& m : malformed)
    check.failures.push_back(
        fmt::format("line {}: {} is not a valid wave label", m.Line, text::Quote(m.Token)));
  // One bad heading anywhere in the document is enough; for example, two bad headings give two
  // failure lines and kBlocked.
  if (!check.failures.empty()) check.status = kBlocked;
  return check;
}

BarrierCheck CheckMLsComplete(const roadmapdoc::Lines& lines, const roadmapdoc::LineMask& mask,
                              const std::vector<roadmapdoc::MLBlock>& mls,
                              std::string_view requested_wave) {
  BarrierCheck check{.name = "mls_complete"};
  // Without this early return, an empty list would leave failures empty and report kPassed.
  if (mls.empty()) {
    check.status = kBlocked;
    check.failures.push_back(fmt::format("wave {}: no ML found", requested_wave));
    return check;
  }
  for (const roadmapdoc::MLBlock& ml : mls) {
    roadmapdoc::MLStatus status = roadmapdoc::MLStatusMarker(lines, mask, ml);
    // A missing status line and one that is not complete both fail; the message shows "missing"
    // for the first case and the found text for the second.
    if (status.found && roadmapdoc::StatusIsComplete(status.text))
      check.evidence.push_back(ml.ID + ": ✅");
    else
      check.failures.push_back(fmt::format("{}: not complete (status: {})", ml.ID,
                                           status.found ? status.text : "missing"));
  }
  check.status = check.failures.empty() ? kPassed : kBlocked;
  return check;
}

BarrierCheck CheckAcceptanceEvidence(const roadmapdoc::Lines& lines,
                                     const roadmapdoc::LineMask& mask,
                                     const std::vector<roadmapdoc::MLBlock>& mls) {
  BarrierCheck check{.name = "acceptance_evidence"};
  // This starts false for a wave without MLs, so the check blocks even though the loop records no
  // failure.
  bool passed = !mls.empty();
  for (const roadmapdoc::MLBlock& ml : mls) {
    roadmapdoc::AcceptanceEval eval = roadmapdoc::AcceptanceEvaluateFull(lines, mask, ml);
    // The lambda captures eval by reference, so it reports the current ML; every branch except the
    // missing-block one calls it.
    auto reportLapsed = [&] {
      if (eval.Lapsed == 0) return;
      check.lapsed.push_back(fmt::format("{}: {} lapsed acceptance criteria", ml.ID, eval.Lapsed));
      for (const roadmapdoc::LapsedReason& r : eval.LapsedReasons)
        check.lapsed_details.push_back({r.Line, r.Text});
    };
    if (!eval.HasBlock) {
      check.failures.push_back(ml.ID + ": no acceptance block");
      passed = false;
    } else if (eval.Unmet > 0) {
      check.failures.push_back(fmt::format("{}: {} unmet acceptance criteria", ml.ID, eval.Unmet));
      for (int line : eval.UnrecognizedLines)
        check.failures.push_back(fmt::format("{}: unrecognized checkbox at line {}", ml.ID, line));
      reportLapsed();
      passed = false;
    } else if (eval.Met == 0 && eval.Lapsed >= 1) {
      check.failures.push_back(ml.ID + ": all acceptance criteria lapsed");
      reportLapsed();
      passed = false;
    } else {
      check.evidence.push_back(fmt::format("{}: {} criteria met", ml.ID, eval.Met));
      reportLapsed();
    }
  }
  check.status = passed ? kPassed : kBlocked;
  return check;
}

BarrierCheck CheckValidate() {
  BarrierCheck check{.name = "validate"};
  Result<validator::TaggedLists> run = validator::ValidateTagged();
  // A validator run that cannot complete blocks the check with its own error text.
  if (!run.ok()) {
    check.status = kBlocked;
    check.failures.push_back(run.error().message);
    return check;
  }
  std::string counts =
      fmt::format("{} violations, {} warnings", run->violations.size(), run->warnings.size());
  // The warning count appears only in the text line and never affects the status.
  if (run->violations.empty()) {
    check.status = kPassed;
    check.evidence.push_back(std::move(counts));
  } else {
    check.status = kBlocked;
    check.failures.push_back(std::move(counts));
  }
  return check;
}

}  // namespace vorlane::barrier
