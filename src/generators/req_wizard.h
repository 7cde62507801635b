#pragma once
// The REQ wizard of `req new` on a terminal: asks for the requirement, its
// motivation, the scope of its Draft ADRs, its acceptance criteria and one
// question per open architectural decision of the domains it touches; then
// writes the Draft ADRs, the REQ blocked by them, and chains the roadmap.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "forms/form.h"
#include "generators/probes.h"
#include "generators/req_chain.h"

namespace vorlane::generators {

/// The first form: one page with the inputs "Project requirement" (key
/// "requirement", starting with `title`) and "Motivation" (key
/// "motivation", starting empty).
forms::Form reqDescriptionForm(std::string_view title);

/// The second form: one page with the select "Escopo dos ADRs desta REQ"
/// (key "scope") between "local" (preselected) and "global".
forms::Form adrScopeForm();

/// The key of the answer to question `question` of the probe `probe`.
std::string probeQuestionKey(const Probe& probe, size_t question);

/// The third form: the multi-line "Acceptance Criteria" (key "criteria",
/// starting empty), then one page per question of `probes`, in order: a
/// select titled with the question whose options stand for their Draft ADR
/// slugs, starting on the first option.
forms::Form reqDetailsForm(const std::vector<Probe>& probes);

/// The "## Acceptance Criteria" text for the criteria typed one per line:
/// blank lines dropped, each other line trimmed and written as an open
/// checkbox "- [ ] <criterion>" (a leading "- " or "* " bullet replaced by
/// it; a line that already is a checkbox kept), so that every criterion
/// yields a work item in the derived roadmap. "" when nothing was typed.
std::string criteriaChecklist(std::string_view answer);

/// `req new` on a terminal: the three forms through forms::showForm (any
/// failure "wizard: <cause>", nothing written), the ADR directory of the
/// chosen scope, one Draft ADR per open decision ("warning: could not create
/// ADR draft for <slug>: <cause>" on `out` when one fails), the REQ listing
/// them as blocking, the summary of those Drafts, then `chainRoadmapForREQ`.
Status runReqWizard(const ReqNewRequest& req, std::ostream& out, std::ostream& err);

}  // namespace vorlane::generators
