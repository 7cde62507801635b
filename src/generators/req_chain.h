#pragma once
// `req new`: the REQ, then its roadmap (created from the REQ, or linked when
// one already names it). Without a terminal nothing is asked; on a terminal
// the REQ wizard, when one is plugged in, takes over.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::generators {

/// One `req new` invocation.
struct ReqNewRequest {
  std::string title;       ///< the single argument
  std::string agent;       ///< --agent
  bool noRoadmap = false;  ///< --no-roadmap
};

/// The roadmap step after a REQ was written at `reqPath` in namespace
/// `agent`: with `noRoadmap` only the hint how to link one later; else the
/// single roadmap that already names the REQ is linked ("roadmap already
/// linked to this REQ: …"), or a roadmap is derived from the REQ. A failed
/// derivation returns "REQ created at <path>, but its roadmap was not: …"
/// with the command that finishes the job; the REQ stays.
Status chainRoadmapForREQ(const std::string& reqPath, std::string_view agent, bool noRoadmap,
                          std::ostream& out, std::ostream& err);

/// `req new` without questions: the REQ with every section at its
/// placeholder, then `chainRoadmapForREQ`.
Status runReqNewPlain(const ReqNewRequest& req, std::ostream& out, std::ostream& err);

/// The terminal path of `req new` (the REQ wizard). Empty until a wizard is
/// plugged in; `runReqNew` then takes the plain path on a terminal too.
extern std::function<Status(const ReqNewRequest&, std::ostream& out, std::ostream& err)>
    reqNewWizard;

/// `req new`: `reqNewWizard` when standard input is a terminal
/// (forms::stdinIsTerminal) and a wizard is set, else `runReqNewPlain`.
Status runReqNew(const ReqNewRequest& req, std::ostream& out, std::ostream& err);

}  // namespace vorlane::generators
