/*
 * Evaluates one roadmap wave end to end. It finds the roadmap file, reads and splits it, masks
 * fenced code, parses the waves and selects the requested one. Then the re-entry guard runs, which
 * also builds the environment that gate commands receive. After that the five checks append to the
 * result in a fixed order, and Conclude settles the outcome before the start and finish times are
 * stamped. Any setup failure returns early as an error.
 */
#include "barrier/barrier.h"

#include <cstdlib>
#include <ostream>

#include <fmt/format.h>

#include "barrier/checks.h"
#include "barrier/gates.h"
#include "barrier/reentry.h"
#include "base/fs.h"
#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "project/locators.h"
#include "roadmapdoc/fences.h"
#include "roadmapdoc/lines.h"
#include "roadmapdoc/mls.h"
#include "roadmapdoc/waves.h"

namespace vorlane::barrier {

namespace {

Error usage(std::string message) { return MakeError(std::move(message), ErrorKind::kUsage); }

}  // namespace

Result<std::string> resolveBarrierRoadmap(std::string_view arg, const config::ProjectConfig& cfg) {
  // Only the base name is kept, so "docs/plan.md", "plan.md" and "plan" all look for plan.md
  // directly inside each searched folder.
  const std::string name = text::TrimSuffix(path::Base(arg), ".md");
  const std::string file = name + ".md";
  std::vector<std::string> dirs = project::ResolveWIPDirs(cfg);
  // The wip folders are searched first, so a roadmap present in both a wip and a done folder
  // resolves to the wip copy.
  for (std::string& d : project::ResolveDoneDirs(cfg)) dirs.push_back(std::move(d));
  for (const std::string& dir : dirs) {
    std::string candidate = path::Join(dir, file);
    Result<fs::FileInfo> info = fs::Stat(candidate);
    // A failed stat and a directory of that name both move the search on; only the final not-found
    // error reports anything.
    if (info.ok() && !info->is_dir()) return candidate;
  }
  return usage(fmt::format("roadmap {} not found in wip/ nor done/ under {}", text::Quote(name),
                           cfg.RoadmapDir));
}

Result<BarrierResult> Evaluate(const Request& request, std::ostream& notices) {
  BarrierResult result;
  // This is taken before configuration loading, so the recorded start covers setup too.
  const auto started = runenv::now();
  result.wave = request.wave;

  VORLANE_TRY(cfg, config::Load());
  VORLANE_TRY(roadmap_path, resolveBarrierRoadmap(request.roadmap, cfg));
  result.roadmap = path::Base(roadmap_path);
  // The raw content is kept because the gates check compares it byte for byte with the committed
  // copy.
  Result<std::string> content = fs::ReadRegularFile(roadmap_path);
  if (!content.ok())
    return usage(fmt::format("could not read roadmap {}: {}", text::Quote(roadmap_path),
                             content.error().message));

  const roadmapdoc::Lines lines = roadmapdoc::SplitRoadmapLines(*content);
  roadmapdoc::FenceCheck fences = roadmapdoc::FenceMaskCheck(lines);
  // An unterminated fence leaves the mask undefined, so evaluation stops before any parsing.
  if (!fences.status.ok()) return usage(fences.status.error().message);
  const roadmapdoc::LineMask mask = roadmapdoc::FenceMask(lines);
  const roadmapdoc::ParsedWaves parsed = roadmapdoc::ParseWaves(lines, mask);
  // Malformed headings are printed before the wave lookup can fail; CheckWaveHeadings later
  // repeats them as failures.
  for (const roadmapdoc::MalformedWave& m : parsed.malformed)
    notices << fmt::format(
        "vorlane barrier: malformed wave heading at line {}: \"{}\" is not a valid wave label\n",
        m.Line, text::EscapeControls(m.Token));
  notices.flush();

  const roadmapdoc::WaveBlock* wave = nullptr;
  for (const roadmapdoc::WaveBlock& w : parsed.waves) {
    // Labels are compared with CompareWaveLabels, not as raw text; when several headings compare
    // equal, the first one wins.
    if (roadmapdoc::CompareWaveLabels(w.Label, request.wave) == 0) {
      wave = &w;
      break;
    }
  }
  if (wave == nullptr)
    return usage(fmt::format("wave {} not found in roadmap {}", request.wave,
                             text::Quote(result.roadmap)));

  // At top level the variable is absent, and the empty text then decodes to an empty stack.
  const char* incoming = std::getenv(std::string(kStackVariable).c_str());
  // A reentrant or too-deep call fails here, before any check runs; child_env is the full
  // environment for the gates.
  VORLANE_TRY(child_env,
              EnterEvaluation(incoming != nullptr ? incoming : "",
                              barrierReentryKey(roadmap_path, wave->Label), result.roadmap,
                              request.wave));

  const std::vector<roadmapdoc::MLBlock> mls =
      roadmapdoc::ParseMLs(lines, mask, wave->Start, wave->End);
  result.checks.push_back(CheckWaveHeadings(parsed.malformed));
  result.checks.push_back(CheckMLsComplete(lines, mask, mls, request.wave));
  result.checks.push_back(CheckAcceptanceEvidence(lines, mask, mls));
  // A malformed gates block aborts the evaluation, and the three checks already recorded are
  // dropped with the result.
  VORLANE_TRY(gates, parseGatesWithLines(lines, wave->Start, wave->End));
  result.checks.push_back(
      CheckGates(gates, roadmap_path, *content, request.trust_local_gates, child_env));
  result.checks.push_back(CheckValidate());

  Conclude(result);
  result.started_at = timefmt::UTC(started);
  result.finished_at = timefmt::UTC(runenv::now());
  return result;
}

}  // namespace vorlane::barrier
