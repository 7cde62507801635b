/*
 * Runs `req new` end to end: NewREQWithResult writes the REQ, then chainRoadmapForREQ takes its
 * path and namespace and either prints a hint, relinks a roadmap that already names the REQ, or
 * derives a new roadmap from it. runReqNew uses the wizard only when one has been assigned to
 * reqNewWizard and stdin is a terminal; runReqWizard ends with the same chain step.
 */
#include "generators/req_chain.h"

#include <ostream>

#include "base/path.h"
#include "config/config.h"
#include "forms/run.h"
#include "generators/links.h"
#include "generators/req.h"
#include "generators/roadmap_new.h"

namespace vorlane::generators {

// Left empty here, so runReqNew takes the plain path until something assigns a wizard.
std::function<Status(const ReqNewRequest&, std::ostream&, std::ostream&)> reqNewWizard;

Status chainRoadmapForREQ(const std::string& reqPath, std::string_view agent, bool noRoadmap,
                          std::ostream& out, std::ostream& err) {
  if (noRoadmap) {
    out << "\n--no-roadmap: " << path::Base(reqPath)
        << " has no roadmap yet. Link one with:\n  vorlane roadmap new --from-req " << reqPath
        << "\n";
    return Status::Ok();
  }
  VORLANE_TRY(cfg, config::Load());
  const std::string linked = FindRoadmapLinkingREQ(reqPath, cfg);
  if (!linked.empty()) {
    out << "roadmap already linked to this REQ: " << linked << " (not recreated)\n";
    RelinkREQToRoadmap(reqPath, linked, out, err);
    return Status::Ok();
  }
  // Reached only when no roadmap names the REQ yet. The REQ file stays on failure, so the error
  // below carries the command that finishes the job.
  Status created = NewRoadmapFromREQ(reqPath, agent, false, out, err);
  if (created.ok()) return created;
  Error cause = std::move(created).take_error();
  std::string msg = "REQ created at " + reqPath + ", but its roadmap was not: " + cause.message +
                    "\nfinish with: vorlane roadmap new --from-req " + reqPath +
                    " (or accept the gap with --no-roadmap)";
  return WrapError(std::move(msg), std::move(cause));
}

Status runReqNewPlain(const ReqNewRequest& req, std::ostream& out, std::ostream& err) {
  REQContent content;
  content.Title = req.title;
  content.Agent = req.agent;
  Result<NewREQResult> written = NewREQWithResult(content, out);
  if (!written.ok()) return std::move(written).take_error();
  return chainRoadmapForREQ(written->path, written->agent, req.noRoadmap, out, err);
}

Status runReqNew(const ReqNewRequest& req, std::ostream& out, std::ostream& err) {
  // The emptiness check comes first, so an unset wizard never queries the terminal.
  if (reqNewWizard && forms::stdinIsTerminal()) return reqNewWizard(req, out, err);
  return runReqNewPlain(req, out, err);
}

}  // namespace vorlane::generators
