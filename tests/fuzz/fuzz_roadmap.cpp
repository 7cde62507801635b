// Fuzzes the roadmap grammar over a whole document: fences, waves, work
// items with their status and acceptance blocks, gates, labels.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "roadmapdoc/acceptance.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/gates.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/status.h"
#include "roadmapdoc/waves.h"

namespace rd = vorlane::roadmapdoc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rd::Lines lines = rd::SplitRoadmapLines(text);
  rd::LineMask mask = rd::FenceMask(lines);
  (void)rd::FenceMaskCheck(lines);
  rd::ParsedWaves waves = rd::ParseWaves(lines, mask);
  for (const rd::WaveBlock& w : waves.waves) {
    (void)rd::SplitWaveLabel(w.Label);
    (void)rd::CompareWaveLabels(w.Label, "0");
    (void)rd::ParseGatesLines(lines, w.Start, w.End);
    for (const rd::MLBlock& ml : rd::ParseMLs(lines, mask, w.Start, w.End)) {
      rd::MLStatus st = rd::MLStatusMarker(lines, mask, ml);
      (void)rd::StatusIsComplete(st.text);
      (void)rd::AcceptanceEvaluateFull(lines, mask, ml);
    }
  }
  (void)rd::HasWave0(text);
  (void)rd::DuplicateWaveOrMLLabels(text);
  (void)rd::Wave0GateDiagnosis(text);
  (void)rd::hasAnyNonPendingML(text);
  return 0;
}
