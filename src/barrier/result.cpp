/*
 * Turns a finished barrier evaluation into its verdict and its two printed forms. Conclude must
 * run after the checks are filled in, because both formatters print result.status and
 * result.failures exactly as they stand.
 */
#include "barrier/result.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/json.h"

namespace vorlane::barrier {

// Clearing first lets the call repeat without doubling the failures, and a check named gates with
// failure x yields "gates: x". Any status other than passed, not_evaluated included, blocks the
// result, while a result with no checks passes.
void Conclude(BarrierResult& result) {
  bool all_passed = true;
  result.failures.clear();
  for (const BarrierCheck& check : result.checks) {
    if (!check.passed()) all_passed = false;
    for (const std::string& f : check.failures) result.failures.push_back(check.name + ": " + f);
  }
  result.status = all_passed ? kPassed : kBlocked;
}

std::string FormatJSON(const BarrierResult& result) {
  using nlohmann::ordered_json;
  auto list = [](const std::vector<std::string>& items) {
    ordered_json a = ordered_json::array();
    for (const std::string& s : items) a.push_back(s);
    return a;
  };
  ordered_json checks = ordered_json::array();
  for (const BarrierCheck& c : result.checks) {
    // ordered_json keeps keys in the order they are inserted, which fixes the key order of the
    // output.
    ordered_json o = ordered_json::object();
    o["name"] = c.name;
    o["status"] = c.status;
    // Written whenever the optional holds a list, even an empty one; evidence and failures always
    // appear.
    if (c.commands) o["commands"] = list(*c.commands);
    o["evidence"] = list(c.evidence);
    o["failures"] = list(c.failures);
    if (!c.lapsed.empty()) o["lapsed"] = list(c.lapsed);
    if (!c.lapsed_details.empty()) {
      ordered_json details = ordered_json::array();
      for (const BarrierLapsedDetail& d : c.lapsed_details) {
        ordered_json e = ordered_json::object();
        e["line"] = d.line;
        e["text"] = d.text;
        details.push_back(std::move(e));
      }
      o["lapsed_details"] = std::move(details);
    }
    checks.push_back(std::move(o));
  }
  ordered_json doc = ordered_json::object();
  doc["roadmap"] = result.roadmap;
  doc["wave"] = result.wave;
  doc["status"] = result.status;
  doc["started_at"] = result.started_at;
  doc["finished_at"] = result.finished_at;
  doc["checks"] = std::move(checks);
  doc["failures"] = list(result.failures);
  return json::Write(doc, json::Style{.indent = false, .escape_html = true});
}

std::string FormatText(const BarrierResult& result) {
  std::string out = fmt::format("vorlane barrier — {} — wave {}\n", result.roadmap, result.wave);
  for (const BarrierCheck& c : result.checks) {
    // Every status other than passed, not_evaluated included, gets the cross.
    out += fmt::format("{} {}: {}\n", c.passed() ? "✓" : "✗", c.name, c.status);
    for (const std::string& f : c.failures) out += "    - " + f + "\n";
    for (const std::string& l : c.lapsed) out += "    ~ " + l + "\n";
    for (const BarrierLapsedDetail& d : c.lapsed_details)
      out += fmt::format("      line {}: Caducou: {}\n", d.line, d.text);
  }
  // A blank line separates the checks from the final status.
  out += "\nresult: " + result.status + "\n";
  return out;
}

}  // namespace vorlane::barrier
