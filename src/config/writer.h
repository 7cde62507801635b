#pragma once
// The sparse vorlane.yaml that `configure` writes: only the answers that
// differ from the built-in defaults (DefaultConfig), each value quoted where
// YAML would read it otherwise.
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace vorlane::config {

/// The five answers of `configure`, as typed (each starts as its default).
/// In the form they are the fields "adr_dirs", "req_dir", "roadmap_dir", "wip_limit" (page 1)
/// and "req_marker" (page 2); the question asked when vorlane.yaml exists is
/// the select "action" with the values "recreate" and "cancel".
struct ConfigureAnswers {
  std::string adrDirs = "docs/adr";
  std::string reqDir = "docs/req";
  std::string roadmapDir = "docs/roadmaps";
  std::string wipLimit = "1";
  std::string reqMarker = "REQ:";
};

/// The text of vorlane.yaml and the number of settings it customises (0-5).
struct ConfigureFile {
  std::string text;
  int customised = 0;
};

/// `text` split at commas, each piece trimmed, empty pieces dropped;
/// ["docs/adr"] when nothing is left.
std::vector<std::string> parseCommaSeparated(std::string_view text);

/// The comment line followed by one group of lines per answer that differs
/// from its default; values are quoted where YAML would read them otherwise.
ConfigureFile buildConfigureFile(const ConfigureAnswers& answers);

}  // namespace vorlane::config
