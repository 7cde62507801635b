#pragma once
// Waves: the level-two "## Wave <label> <title>" blocks of a roadmap.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roadmapdoc/lines.h"

namespace vorlane::roadmapdoc {

/// One wave.
struct WaveBlock {
  std::string Label;  ///< the label as written in the heading
  int Start = 0;      ///< 0-based index of the heading line
  int End = 0;        ///< 0-based index of the first line after the wave
  bool operator==(const WaveBlock&) const = default;
};

/// A wave heading whose label is not a valid wave label.
struct MalformedWave {
  int Line = 0;       ///< 1-based line of the heading
  std::string Token;  ///< the label as written
  bool operator==(const MalformedWave&) const = default;
};

/// The waves of a document and its malformed wave headings.
struct ParsedWaves {
  std::vector<WaveBlock> waves;          ///< in document order
  std::vector<MalformedWave> malformed;  ///< in document order
};

/// The wave headings among the lines that `mask` leaves unmasked. A wave
/// runs to the next unmasked line beginning with "## " or to the end of the
/// document; a heading with an invalid label is recorded as malformed and
/// still ends the wave before it.
ParsedWaves ParseWaves(const Lines& lines, const LineMask& mask);

/// True when `text` has a wave labelled exactly "0" and no unterminated
/// code fence.
bool HasWave0(std::string_view text);

/// True when `label` is a valid wave label: decimal digits, optionally
/// followed by an optional "-" and ASCII letters and digits ("2", "02",
/// "2-bis", "2bis").
bool IsWaveLabel(std::string_view label);

/// A wave label split into its number and suffix.
struct WaveLabelParts {
  int64_t number = 0;  ///< value of the leading ASCII digits (0 without; saturates)
  std::string suffix;  ///< the rest, without one leading "-"
  bool operator==(const WaveLabelParts&) const = default;
};

/// "2-b" gives {2, "b"}, "12a3" gives {12, "a3"}, "3" gives {3, ""}.
WaveLabelParts SplitWaveLabel(std::string_view label);

/// The order of two wave labels: by number, then an empty suffix first,
/// then the lower-cased suffixes by bytes. -1, 0 or 1.
int CompareWaveLabels(std::string_view a, std::string_view b);

/// One message per wave label and per ML id that heads two or more unmasked
/// lines of `text` ("duplicate Wave label %q at lines %v", "duplicate ML
/// label %q at lines %v"), sorted by bytes.
std::vector<std::string> DuplicateWaveOrMLLabels(std::string_view text);

}  // namespace vorlane::roadmapdoc
