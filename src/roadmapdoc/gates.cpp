/*
 * Reads the bash gate commands that follow a "**Gates da wave:**" header, and judges a roadmap's
 * Wave 0 gate once work has started. ParseGatesLines finds the header and its fence within a line
 * range, and ParseGates keeps only the texts. The diagnosis splits the text, masks fenced lines
 * and parses waves. It then combines AnyNonPendingML with the gate commands of the first wave
 * labelled "0".
 */
#include "roadmapdoc/gates.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/patterns.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"

namespace vorlane::roadmapdoc {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

/// Work started, on a document already split and known to close its fences.
bool AnyNonPendingML(const Lines& lines, const LineMask& mask, const ParsedWaves& parsed) {
  // A malformed wave heading alone counts as started work, before any ML is looked at.
  if (!parsed.malformed.empty()) return true;
  for (const WaveBlock& wave : parsed.waves) {
    for (const MLBlock& ml : ParseMLs(lines, mask, wave.Start, wave.End)) {
      MLStatus status = MLStatusMarker(lines, mask, ml);
      // An ML without a status line counts as started, the same as one that is complete or
      // abandoned.
      if (!status.found || StatusCategory(status.text) != StatusCategoryPending) return true;
    }
  }
  return false;
}

}  // namespace

Result<std::vector<GateCmd>> ParseGatesLines(const Lines& lines, int start, int end) {
  const int n = static_cast<int>(lines.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  LineMask mask = FenceMask(lines);
  int header = -1;
  for (int i = start; i < end; ++i) {
    // A header inside a code fence is skipped, so the search goes on to the next unfenced one.
    if (!mask[i] && SearchLine(gatesHeaderRe(), lines[i])) {
      header = i;
      break;
    }
  }
  if (header < 0) return std::vector<GateCmd>{};

  int open = -1;
  for (int i = header + 1; i < end; ++i) {
    // Only a line that trims to exactly ```bash opens the block, so ```sh or ``` bash does not.
    if (text::TrimSpace(lines[i]) == "```bash") {
      open = i;
      break;
    }
    if (StartsWith(lines[i], "## ") || StartsWith(lines[i], "### ")) break;
  }
  if (open < 0)
    return MakeError(fmt::format(
        "gates block not found: '**Gates da wave:**' at line {} is not followed by a ```bash "
        "fence before the next heading",
        header + 1));

  std::vector<GateCmd> cmds;
  for (int i = open + 1; i < end; ++i) {
    std::string trimmed = text::TrimSpace(lines[i]);
    // Only exactly three backticks close the fence; with ```` the scan runs on to `end`.
    if (trimmed == "```") return cmds;
    if (trimmed.empty() || trimmed[0] == '#') continue;
    cmds.push_back({i + 1, std::move(trimmed)});
  }
  // Reached when no closing line lies inside [start, end), even if one follows `end`.
  return MakeError(fmt::format("unterminated gates fence starting at line {}", open + 1));
}

Result<std::vector<std::string>> ParseGates(const Lines& lines, int start, int end) {
  Result<std::vector<GateCmd>> cmds = ParseGatesLines(lines, start, end);
  if (!cmds.ok()) return std::move(cmds).take_error();
  std::vector<std::string> texts;
  texts.reserve(cmds->size());
  for (GateCmd& cmd : *cmds) texts.push_back(std::move(cmd.Text));
  return texts;
}

bool hasAnyNonPendingML(std::string_view text) {
  Lines lines = SplitRoadmapLines(text);
  FenceScan scan = scanFences(lines);
  // An unclosed fence counts as started work without any wave being parsed.
  if (scan.unterminated > 0) return true;
  return AnyNonPendingML(lines, scan.mask, ParseWaves(lines, scan.mask));
}

Wave0Gate Wave0GateDiagnosis(std::string_view text) {
  Lines lines = SplitRoadmapLines(text);
  FenceScan scan = scanFences(lines);
  if (scan.unterminated > 0) return wave0GateMalformed;
  ParsedWaves parsed = ParseWaves(lines, scan.mask);
  auto wave0 = std::find_if(parsed.waves.begin(), parsed.waves.end(),
                            [](const WaveBlock& w) { return w.Label == "0"; });
  if (wave0 == parsed.waves.end()) return wave0GateOK;
  // Computed first because each non-OK outcome below is reported only when work has started.
  const bool started = AnyNonPendingML(lines, scan.mask, parsed);
  Result<std::vector<std::string>> gates = ParseGates(lines, wave0->Start, wave0->End);
  if (!gates.ok()) return started ? wave0GateMalformed : wave0GateOK;
  if (gates->empty()) return started ? wave0GateMissing : wave0GateOK;
  const bool all_placeholders =
      std::all_of(gates->begin(), gates->end(),
                  [](const std::string& cmd) { return StartsWith(cmd, "exit 1"); });
  if (all_placeholders) return started ? wave0GatePlaceholder : wave0GateOK;
  return wave0GateOK;
}

}  // namespace vorlane::roadmapdoc
