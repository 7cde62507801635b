/*
 * Keeps the baseline file of accepted findings and decides the lenient governance mode.
 * SaveBaseline stamps the findings with validatorNow, formats them with formatBaseline and writes
 * them in place under the verified project root. LoadBaseline reads the file and decodes it with
 * decodeBaseline, and filterBaselineTagged drops the findings whose exact text it records. For
 * leniency, governanceModeFrom reads the mode and deadline from the config, isLenientFor and
 * LenientUntilDate accept a deadline only below lenientHorizon, and demoteLenient moves most
 * violations to warnings.
 */
#include "validator/baseline.h"

#include <ctime>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/readcache.h"
#include "validator/validator.h"
#include "project/root.h"
#include "project/dates.h"
#include "project/layout.h"

namespace vorlane::validator {

namespace {

constexpr std::string_view kBaselineName = project::kBaselineFile;
using Clock = std::chrono::system_clock;

// An empty list is written as null, which decodeList reads back as an empty list.
nlohmann::ordered_json listOrNull(const std::vector<std::string>& items) {
  if (items.empty()) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& s : items) list.push_back(s);
  return list;
}

// Every numeric JSON type is reported as "number".
const char* jsonTypeName(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: return "object";
    case nlohmann::json::value_t::array: return "array";
    case nlohmann::json::value_t::string: return "string";
    case nlohmann::json::value_t::boolean: return "bool";
    case nlohmann::json::value_t::null: return "null";
    default: return "number";
  }
}

// A list member: null leaves it empty; otherwise every entry must be a text
// (a null entry reads as the empty text).
Status decodeList(const std::string& key, const nlohmann::json& v,
                  std::vector<std::string>& out) {
  out.clear();
  if (v.is_null()) return Status::Ok();
  if (!v.is_array())
    return MakeError(fmt::format("cannot decode {} into field {} of type list of texts",
                                 jsonTypeName(v), key));
  for (const auto& item : v) {
    if (item.is_null()) {
      out.emplace_back();
    } else if (item.is_string()) {
      out.push_back(item.get<std::string>());
    } else {
      return MakeError(fmt::format("cannot decode {} into an entry of field {} of type text",
                                   jsonTypeName(item), key));
    }
  }
  return Status::Ok();
}

// A null document gives an empty baseline. Keys are matched without regard to case and unknown
// keys are ignored; if two keys match the same field, the one processed later overwrites the
// earlier.
Result<BaselineFile> decodeBaseline(const std::string& data) {
  auto decoded = json::Decode(data);
  if (!decoded.ok()) return std::move(decoded).take_error();
  const nlohmann::json& doc = *decoded;
  BaselineFile file;
  if (doc.is_null()) return file;
  if (!doc.is_object())
    return MakeError(fmt::format("cannot decode {} into the baseline record", jsonTypeName(doc)));
  for (const auto& [key, value] : doc.items()) {
    if (text::EqualFold(key, "created")) {
      if (value.is_null()) continue;
      if (!value.is_string())
        return MakeError(fmt::format("cannot decode {} into field created of type text",
                                     jsonTypeName(value)));
      file.created = value.get<std::string>();
    } else if (text::EqualFold(key, "violations")) {
      Status s = decodeList("violations", value, file.violations);
      if (!s.ok()) return std::move(s).take_error();
    } else if (text::EqualFold(key, "warnings")) {
      Status s = decodeList("warnings", value, file.warnings);
      if (!s.ok()) return std::move(s).take_error();
    }
  }
  return file;
}

// `now` plus 730 calendar days in local time, keeping the time of day.
Clock::time_point lenientHorizon(Clock::time_point now) {
  // For a time before the epoch, the cast can round up past now; stepping back one second keeps
  // whole at or below now, so the sub-second remainder added at the end is never negative.
  auto whole = std::chrono::time_point_cast<std::chrono::seconds>(now);
  if (whole > now) whole -= std::chrono::seconds(1);
  std::time_t secs = Clock::to_time_t(whole);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // mktime normalises the day overflow into later months and years, and tm_isdst -1 lets it choose
  // daylight saving for the later date, so the local time of day is kept.
  tm.tm_mday += 730;
  tm.tm_isdst = -1;
  std::time_t later = mktime(&tm);
  return Clock::from_time_t(later) + (now - whole);
}

}  // namespace

std::string formatBaseline(const BaselineFile& file) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["created"] = file.created;
  doc["violations"] = listOrNull(file.violations);
  doc["warnings"] = listOrNull(file.warnings);
  // The file is indented, and <, > and & are escaped as in the JSON report.
  return json::Write(doc, json::Style{/*indent=*/true, /*escape_html=*/true});
}

Status SaveBaseline(const std::vector<std::string>& violations,
                    const std::vector<std::string>& warnings) {
  BaselineFile file{timefmt::UTC(validatorNow()), violations, warnings};
  std::string data = formatBaseline(file);
  auto root = project::Root();
  // If the project root cannot be verified, the write is refused rather than done at an unchecked
  // path.
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(std::string(kBaselineName), root.error());
  return pathguard::WriteInPlace(*root, path::Join(*root, kBaselineName), data, 0644,
                                 pathguard::WriteMode::kTruncate);
}

Result<std::optional<BaselineFile>> LoadBaseline() {
  auto data = project::readRegularFile(std::string(kBaselineName));
  if (!data.ok()) {
    // A missing baseline file is an empty optional, not an error; callers then filter nothing.
    if (data.error().Is(ErrorKind::kNotExist)) return std::optional<BaselineFile>();
    return std::move(data).take_error();
  }
  auto file = decodeBaseline(*data);
  if (!file.ok()) return Wrap("erro ao ler baseline", std::move(file).take_error());
  return std::optional<BaselineFile>(std::move(*file));
}

// Findings of these three rules are never hidden by the baseline, even when their text is
// recorded.
bool isUnbaselinableRule(std::string_view rule) {
  return rule == "credential_guard_hook_resolvable" ||
         rule == "credential_guard_script_integrity" ||
         rule == "credential_guard_mode_downgrade";
}

Result<TaggedLists> filterBaselineTagged(TaggedLists lists) {
  auto loaded = LoadBaseline();
  if (!loaded.ok()) return Wrap("erro ao carregar baseline", std::move(loaded).take_error());
  if (!loaded->has_value()) return lists;
  const BaselineFile& base = **loaded;
  // The views point into base, which lives until this function returns. A recorded text hides
  // every finding with exactly that text, including repeats.
  std::set<std::string_view> violations(base.violations.begin(), base.violations.end());
  std::set<std::string_view> warnings(base.warnings.begin(), base.warnings.end());
  auto keep = [](std::vector<TaggedMsg>& msgs, const std::set<std::string_view>& recorded) {
    std::vector<TaggedMsg> kept;
    kept.reserve(msgs.size());
    for (TaggedMsg& m : msgs)
      if (!recorded.count(m.Msg) || isUnbaselinableRule(m.Rule)) kept.push_back(std::move(m));
    msgs = std::move(kept);
  };
  keep(lists.violations, violations);
  keep(lists.warnings, warnings);
  return lists;
}

// A date is taken as midnight UTC of that day; a text that parseDate rejects gives no deadline.
std::optional<Clock::time_point> parseLenientDate(const std::string& s) {
  const std::optional<project::Date> d = project::parseDate(s);
  if (!d) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{d->year},
                                         std::chrono::month{static_cast<unsigned>(d->month)},
                                         std::chrono::day{static_cast<unsigned>(d->day)}};
  return Clock::time_point(std::chrono::sys_seconds(std::chrono::sys_days(date)));
}

GovernanceMode governanceModeFrom(const config::ProjectConfig& cfg) {
  GovernanceMode m;
  // An empty mode counts as strict.
  m.mode = cfg.GovernanceMode.empty() ? "strict" : cfg.GovernanceMode;
  m.deadline = parseLenientDate(cfg.LenientUntil);
  return m;
}

bool isLenientFor(const std::string& mode, const std::optional<Clock::time_point>& deadline,
                  Clock::time_point now) {
  // The deadline must lie in the future and below the horizon. For example, a deadline 10 days
  // ahead is lenient, one 800 days ahead is past the 730-day horizon and so strict, and one
  // already past is strict.
  if (mode != "lenient" || !deadline) return false;
  return *deadline < lenientHorizon(now) && now < *deadline;
}

bool IsLenient(const config::ProjectConfig& cfg) {
  GovernanceMode m = governanceModeFrom(cfg);
  return isLenientFor(m.mode, m.deadline, validatorNow());
}

std::string LenientUntilDate(const config::ProjectConfig& cfg) {
  GovernanceMode m = governanceModeFrom(cfg);
  if (m.mode != "lenient" || !m.deadline) return "";
  // Only a deadline past the horizon is hidden here; unlike isLenientFor, a deadline already past
  // still gives its date.
  if (!(*m.deadline < lenientHorizon(validatorNow()))) return "";
  // The first ten characters of the UTC text of the deadline.
  return timefmt::UTC(*m.deadline).substr(0, 10);
}

// Only req_roadmap_lifecycle and ref_targets_exist stay violations; every other violation is
// appended after the existing warnings, in its original order.
TaggedLists demoteLenient(TaggedLists lists) {
  std::vector<TaggedMsg> kept;
  for (TaggedMsg& m : lists.violations) {
    if (m.Rule == "req_roadmap_lifecycle" || m.Rule == "ref_targets_exist")
      kept.push_back(std::move(m));
    else
      lists.warnings.push_back(std::move(m));
  }
  lists.violations = std::move(kept);
  return lists;
}

}  // namespace vorlane::validator
