/*
 * Finds the "## Wave" blocks of a roadmap among lines not masked as fenced code, splits wave
 * labels into number and suffix to order them, and reports labels that head more than one wave or
 * ML heading. ParseWaves does the core scan over pre-split lines and a mask. HasWave0 splits and
 * fence-scans the text itself, refuses text with an unterminated fence, and then calls ParseWaves.
 * DuplicateWaveOrMLLabels does its own pass with FenceMask and the heading patterns, without the
 * label check, so malformed wave labels are counted there too.
 */
#include "roadmapdoc/waves.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "base/text.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/patterns.h"

namespace vorlane::roadmapdoc {

namespace {

// substr clamps its length to the size of s, so a shorter s compares unequal instead of throwing.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

ParsedWaves ParseWaves(const Lines& lines, const LineMask& mask) {
  ParsedWaves out;
  const int n = static_cast<int>(lines.size());
  // An index past the end of the mask counts as unmasked, so a short mask never reads out of
  // range.
  auto masked = [&](int i) { return static_cast<size_t>(i) < mask.size() && mask[i]; };
  for (int i = 0; i < n; ++i) {
    // The heading pattern begins with this text: other lines need no search.
    if (masked(i) || !StartsWith(lines[i], "## Wave ")) continue;
    std::string_view label;
    // A line with the prefix that fails the full heading pattern, such as "## Wave 1" with no
    // blank after the label, is skipped silently: it is neither a wave nor malformed.
    if (!SearchLine(waveHeadingRe(), lines[i], &label)) continue;
    // The heading pattern captured a label that the label pattern rejects, for example "1:" from
    // "## Wave 1: Setup"; it is stored with its 1-based line number.
    if (!SearchLine(waveLabelRe(), label)) {
      out.malformed.push_back({i + 1, std::string(label)});
      continue;
    }
    // With no later level-two heading, the wave runs to the last line: End equals the line count.
    int end = n;
    for (int j = i + 1; j < n; ++j) {
      // Any unmasked "## " line ends the wave, including a malformed wave heading. For example,
      // "## Wave X b" after wave 1 at index 0 gives {"1", 0, 1}. Lines starting "# " or "### " do
      // not end it.
      if (!masked(j) && StartsWith(lines[j], "## ")) {
        end = j;
        break;
      }
    }
    out.waves.push_back({std::string(label), i, end});
  }
  return out;
}

bool HasWave0(std::string_view text) {
  Lines lines = SplitRoadmapLines(text);
  FenceScan scan = scanFences(lines);
  // An unterminated fence would mask everything after it, so the answer is false even if a wave 0
  // is visible above it.
  if (scan.unterminated > 0) return false;
  ParsedWaves parsed = ParseWaves(lines, scan.mask);
  // Only the exact label "0" counts: "00" and "0a" also split to number 0 but are rejected here.
  return std::any_of(parsed.waves.begin(), parsed.waves.end(),
                     [](const WaveBlock& w) { return w.Label == "0"; });
}

bool IsWaveLabel(std::string_view label) { return SearchLine(waveLabelRe(), label); }

WaveLabelParts SplitWaveLabel(std::string_view label) {
  WaveLabelParts parts;
  size_t i = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < label.size() && label[i] >= '0' && label[i] <= '9'; ++i) {
    const int digit = label[i] - '0';
    // A label with more digits than fit is taken as the largest number, so
    // it still sorts after every smaller one.
    parts.number = parts.number > (kMax - digit) / 10 ? kMax : parts.number * 10 + digit;
  }
  std::string_view rest = label.substr(i);
  // Only one dash is removed: "--a" keeps the suffix "-a".
  if (!rest.empty() && rest[0] == '-') rest.remove_prefix(1);
  parts.suffix = std::string(rest);
  return parts;
}

int CompareWaveLabels(std::string_view a, std::string_view b) {
  WaveLabelParts pa = SplitWaveLabel(a);
  WaveLabelParts pb = SplitWaveLabel(b);
  // Numbers compare first, so "2b" < "10", and leading zeros disappear: "01" equals "1".
  if (pa.number != pb.number) return pa.number < pb.number ? -1 : 1;
  // Lower-casing makes "2A" equal "2a". Because the dash is already gone, "2-B" equals "2b" too.
  std::string sa = text::ToLower(pa.suffix);
  std::string sb = text::ToLower(pb.suffix);
  if (sa == sb) return 0;
  // An empty suffix sorts before any suffix, so "2" < "2a".
  if (sa.empty()) return -1;
  if (sb.empty()) return 1;
  return sa < sb ? -1 : 1;
}

std::vector<std::string> DuplicateWaveOrMLLabels(std::string_view text) {
  Lines lines = SplitRoadmapLines(text);
  LineMask mask = FenceMask(lines);
  // Ordered maps only to keep the work deterministic; the messages are
  // sorted at the end anyway.
  std::map<std::string, std::vector<std::string>> waves;
  std::map<std::string, std::vector<std::string>> mls;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (mask[i]) continue;
    // Each heading pattern begins with its text: other lines need no search.
    std::string_view label;
    // The heading pattern alone supplies the label, so labels the label pattern rejects, such as
    // "\"q\"", still count as duplicates. Line numbers are stored 1-based.
    if (StartsWith(lines[i], "## Wave ") && SearchLine(waveHeadingRe(), lines[i], &label))
      waves[std::string(label)].push_back(std::to_string(i + 1));
    if (StartsWith(lines[i], "### ML-") && SearchLine(mlHeadingRe(), lines[i], &label))
      mls[std::string(label)].push_back(std::to_string(i + 1));
  }
  std::vector<std::string> messages;
  // Map keys are exact bytes, so "2a" and "2A" are different labels. A message is produced only
  // when a label has at least two lines.
  for (const auto& [label, at] : waves)
    if (at.size() > 1)
      messages.push_back(fmt::format("duplicate Wave label {} at lines {}", text::Quote(label),
                                     text::FormatList(at)));
  for (const auto& [label, at] : mls)
    if (at.size() > 1)
      messages.push_back(fmt::format("duplicate ML label {} at lines {}", text::Quote(label),
                                     text::FormatList(at)));
  // Byte order puts every "duplicate ML" message before every "duplicate Wave" message, because
  // 'M' < 'W'.
  std::sort(messages.begin(), messages.end());
  return messages;
}

}  // namespace vorlane::roadmapdoc
