/*
 * Produces the update's outcome: selectDeclaredTargets checks and orders the requested ids, and
 * CountStates tallies the four states. That tally is shared by countFailed, the JSON document and
 * the text report.
 */
#include "update/report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>

#include "base/json.h"
#include "base/text.h"

namespace vorlane::update {

namespace {

constexpr std::string_view kUnknownTargetPrefix = "unknown target ";

struct Counts {
  int updated = 0, skipped = 0, missing = 0, failed = 0;
};

// A state other than the four constants is counted nowhere, so the summary can total fewer than
// the targets.
Counts CountStates(const std::vector<TargetResult>& results) {
  Counts c;
  for (const TargetResult& r : results) {
    if (r.State == kUpdated)
      ++c.updated;
    else if (r.State == kSkipped)
      ++c.skipped;
    else if (r.State == kMissing)
      ++c.missing;
    else if (r.State == kFailed)
      ++c.failed;
  }
  return c;
}

}  // namespace

Error UnknownHarnessTargetError(std::string_view id) {
  // A usage error whose subject holds the raw id. Example: "nope" gives "unknown target " followed
  // by the quoted id.
  Error e = MakeError(std::string(kUnknownTargetPrefix) + text::Quote(id), ErrorKind::kUsage);
  e.subject = std::string(id);
  return e;
}

Result<std::vector<std::string>> selectDeclaredTargets(const std::vector<std::string>& declared,
                                                       const std::vector<std::string>& requested) {
  // An empty request selects every declared target.
  if (requested.empty()) return declared;
  // Every requested id is checked first, so one unknown id selects nothing; the first unknown one
  // is reported.
  for (const std::string& id : requested)
    if (std::find(declared.begin(), declared.end(), id) == declared.end())
      return UnknownHarnessTargetError(id);
  std::vector<std::string> selected;
  // Walking declared keeps declared order and collapses repeated requests. Example:
  // {claude-commands, agent-rules, agent-rules} gives {agent-rules, claude-commands}.
  for (const std::string& id : declared)
    if (std::find(requested.begin(), requested.end(), id) != requested.end())
      selected.push_back(id);
  return selected;
}

int countFailed(const std::vector<TargetResult>& results) { return CountStates(results).failed; }

std::string toUpdateResultDoc(const UpdateReport& report) {
  using nlohmann::ordered_json;
  ordered_json targets = ordered_json::array();
  for (const TargetResult& r : report.Targets) {
    // ordered_json keeps the keys as id, state, path, then message; message is left out when
    // empty.
    ordered_json t = {{"id", r.ID}, {"state", r.State}, {"path", r.Path}};
    if (!r.Message.empty()) t["message"] = r.Message;
    targets.push_back(std::move(t));
  }
  const Counts c = CountStates(report.Targets);
  ordered_json doc = {{"scope", report.Scope},
                      {"dry_run", report.DryRun},
                      {"targets", std::move(targets)},
                      {"summary",
                       {{"updated", c.updated},
                        {"skipped", c.skipped},
                        {"missing", c.missing},
                        {"failed", c.failed}}}};
  // Written on one line with HTML characters escaped.
  return json::Write(doc, {.indent = false, .escape_html = true});
}

void printUpdateReportText(std::ostream& out, const UpdateReport& report) {
  // Only scope "harness" changes the header; every other scope prints "vorlane update".
  out << (report.Scope == "harness" ? "vorlane update harness" : "vorlane update");
  if (report.DryRun) out << " (dry-run)";
  out << "\n";
  for (const TargetResult& r : report.Targets) {
    // skipped and missing keep the bullet; only updated and failed get their own marks.
    const char* mark = "•";
    if (r.State == kUpdated)
      mark = "✓";
    else if (r.State == kFailed)
      mark = "✗";
    out << mark << " " << r.ID << ": " << r.State << " (" << r.Path << ")\n";
    if (!r.Message.empty()) out << "    - " << r.Message << "\n";
  }
  const Counts c = CountStates(report.Targets);
  out << "\nupdated=" << c.updated << " skipped=" << c.skipped << " missing=" << c.missing
      << " failed=" << c.failed << "\n";
}

}  // namespace vorlane::update
