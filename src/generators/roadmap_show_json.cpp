/*
 * Resolves a roadmap name to one file and either prints its text under a header or renders it as
 * JSON. Both entry points resolve the matches first, then call readShownRoadmap, which refuses a
 * file with an open code fence before anything is written. For JSON, buildRoadmapShowDoc masks
 * fenced lines and parses the waves, then the MLs inside each wave's line range, into plain
 * structs. formatRoadmapShowDoc then turns those structs into JSON with a fixed key order.
 */
#include "generators/roadmap_show_json.h"

#include <ostream>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "generators/roadmap_lookup.h"
#include "roadmapdoc/acceptance.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"

namespace vorlane::generators {

namespace {

// A missing status line and any category other than complete or abandoned both give "pending";
// abandoned is reported as "terminated".
std::string statusWord(const roadmapdoc::MLStatus& status) {
  if (!status.found) return "pending";
  switch (roadmapdoc::StatusCategory(status.text)) {
    case roadmapdoc::StatusCategoryComplete:
      return "complete";
    case roadmapdoc::StatusCategoryAbandoned:
      return "terminated";
    default:
      return "pending";
  }
}

/// The one roadmap `name` selects, read and checked for an open code fence.
struct ShownRoadmap {
  std::string path;
  std::string text;
};

// A fence error becomes a UsageError prefixed with the base name, so an open fence in
// "roadmaps/wip/a.md" fails as "a.md: <message>".
Result<ShownRoadmap> readShownRoadmap(const std::string& path) {
  auto text = fs::ReadRegularFileNamed(path);
  if (!text.ok()) return std::move(text).take_error();
  roadmapdoc::FenceCheck check = roadmapdoc::FenceMaskCheck(roadmapdoc::SplitRoadmapLines(*text));
  if (!check.status.ok())
    return UsageError(path::Base(path) + ": " + check.status.error().message);
  return ShownRoadmap{path, std::move(*text)};
}

}  // namespace

// A line made only of '#' has no other character, so npos removes the whole line and the result is
// empty; "## ML-3 Login " gives "ML-3 Login".
std::string headingText(const roadmapdoc::Lines& lines, int index) {
  if (index < 0 || static_cast<size_t>(index) >= lines.size()) return "";
  std::string_view line = lines[static_cast<size_t>(index)];
  size_t hashes = line.find_first_not_of('#');
  line.remove_prefix(hashes == std::string_view::npos ? line.size() : hashes);
  return text::TrimSpace(line);
}

// For "roadmaps/wip/x.md", roadmap is "x.md" and state is "wip".
roadmapShowDoc buildRoadmapShowDoc(std::string_view path, std::string_view text) {
  roadmapShowDoc doc;
  doc.roadmap = path::Base(path);
  doc.path = std::string(path);
  doc.state = path::Base(path::Dir(path));
  roadmapdoc::Lines lines = roadmapdoc::SplitRoadmapLines(text);
  // One fence mask feeds wave, ML, status and acceptance parsing, so each of them ignores fenced
  // lines.
  roadmapdoc::LineMask mask = roadmapdoc::FenceMask(lines);
  roadmapdoc::ParsedWaves parsed = roadmapdoc::ParseWaves(lines, mask);
  for (const roadmapdoc::MalformedWave& m : parsed.malformed)
    doc.malformed_waves.push_back({m.Line, m.Token});
  for (const roadmapdoc::WaveBlock& wave : parsed.waves) {
    waveJSON w{wave.Label, wave.Start + 1, {}};
    // MLs are searched only between this wave's Start and End.
    for (const roadmapdoc::MLBlock& ml : roadmapdoc::ParseMLs(lines, mask, wave.Start, wave.End)) {
      roadmapdoc::MLStatus status = roadmapdoc::MLStatusMarker(lines, mask, ml);
      roadmapdoc::AcceptanceEval acc = roadmapdoc::AcceptanceEvaluateFull(lines, mask, ml);
      // status.text is kept raw next to the derived word, so a reader sees both the marker and its
      // category.
      w.mls.push_back({ml.ID, headingText(lines, ml.Start), ml.Start + 1, status.text,
                       status.found, statusWord(status),
                       {acc.Met, acc.Unmet, acc.Lapsed, acc.HasBlock}});
    }
    doc.waves.push_back(std::move(w));
  }
  return doc;
}

std::string formatRoadmapShowDoc(const roadmapShowDoc& doc) {
  using nlohmann::ordered_json;
  // Arrays are created explicitly so that an empty list is written as [] and not null;
  // ordered_json keeps keys in insertion order.
  ordered_json malformed = ordered_json::array();
  for (const malformedWaveJSON& m : doc.malformed_waves) {
    ordered_json o;
    o["line"] = m.line;
    o["token"] = m.token;
    malformed.push_back(std::move(o));
  }
  ordered_json waves = ordered_json::array();
  for (const waveJSON& w : doc.waves) {
    ordered_json mls = ordered_json::array();
    for (const mlJSON& ml : w.mls) {
      ordered_json acc;
      acc["met"] = ml.acceptance.met;
      acc["unmet"] = ml.acceptance.unmet;
      acc["lapsed"] = ml.acceptance.lapsed;
      acc["has_block"] = ml.acceptance.has_block;
      ordered_json o;
      o["id"] = ml.id;
      o["heading"] = ml.heading;
      o["line"] = ml.line;
      o["status_marker"] = ml.status_marker;
      o["status_found"] = ml.status_found;
      o["status"] = ml.status;
      o["acceptance"] = std::move(acc);
      mls.push_back(std::move(o));
    }
    ordered_json o;
    o["label"] = w.label;
    o["line"] = w.line;
    o["mls"] = std::move(mls);
    waves.push_back(std::move(o));
  }
  ordered_json root;
  root["roadmap"] = doc.roadmap;
  root["path"] = doc.path;
  root["state"] = doc.state;
  root["malformed_waves"] = std::move(malformed);
  root["waves"] = std::move(waves);
  return json::Write(root, json::Style{.indent = true, .escape_html = false});
}

Error UsageError(std::string msg) { return MakeError(std::move(msg), ErrorKind::kUsage); }

const Error* AsUsageError(const Error& e) { return e.Find(ErrorKind::kUsage); }

// With several matches the candidates are printed and no file is read.
Status ShowRoadmap(std::string_view name, std::ostream& out) {
  auto matches = resolveRoadmapMatches(name);
  if (!matches.ok()) return std::move(matches).take_error();
  if (matches->size() > 1) {
    out << "Multiple roadmaps found — be more specific:\n";
    for (const std::string& m : *matches) out << "  " << m << "\n";
    return MakeError("ambiguous match for " + text::Quote(name));
  }
  auto shown = readShownRoadmap(matches->front());
  if (!shown.ok()) return std::move(shown).take_error();
  // The parent folder name is shown in upper case, so "wip" becomes "[WIP]".
  std::string state = text::ToUpper(path::Base(path::Dir(shown->path)));
  out << "── " << path::Base(shown->path) << " ── [" << state
      << "] ──────────────────────\n\n"
      << shown->text << "\n"
      << "Location: " << shown->path << "\n";
  return Status::Ok();
}

Status ShowRoadmapJSON(std::string_view name, std::ostream& out) {
  auto matches = resolveRoadmapMatches(name);
  if (!matches.ok()) return std::move(matches).take_error();
  if (matches->size() > 1)
    return MakeError("ambiguous match for " + text::Quote(name) +
                     " — candidates: " + text::Join(*matches, ", "));
  auto shown = readShownRoadmap(matches->front());
  if (!shown.ok()) return std::move(shown).take_error();
  out << formatRoadmapShowDoc(buildRoadmapShowDoc(shown->path, shown->text)) << "\n";
  return Status::Ok();
}

}  // namespace vorlane::generators
