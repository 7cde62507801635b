#pragma once
// How vorlane.yaml text becomes a ProjectConfig. Used by Load, the light
// readers and tests; commands use Load or the readers instead.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/yaml.h"
#include "config/config.h"

namespace vorlane::config {

/// A YAML node turned into plain data: a text, a list or a map; kNone for
/// anything else, which no file-format rule accepts.
struct Value {
  enum class Kind { kNone, kText, kList, kMap };
  Kind kind = Kind::kNone;
  std::string text;
  std::vector<Value> list;
  std::map<std::string, Value> map;
};

/// The most YAML nodes that normalising one file may visit and the most
/// scalar bytes it may copy (aliases counted each time they are followed), so
/// that nested aliases cannot make it hang or exhaust memory. The size of the
/// file is added to both, so a file without aliases always fits. `parse`
/// weighs the whole expansion before copying anything, so a file far over
/// budget is refused at once.
inline constexpr int64_t kNormalizeNodeBudget = 1000000;
inline constexpr int64_t kNormalizeByteBudget = int64_t{16} << 20;

/// The budget of one normalisation: nodes still to visit and bytes of scalar
/// text still to copy.
struct Budget {
  int64_t nodes = 0;
  int64_t bytes = 0;
};

/// The budget for normalising a file of `text_size` bytes.
Budget BudgetFor(size_t text_size);

/// `node` as plain data: a scalar's text, a sequence's normalised items, a
/// mapping via `normalizeMapping`. Fails when `budget` runs out.
Result<Value> normalizeNode(const yaml::Node& node, Budget& budget);

/// A mapping as a map from each key's text to its normalised value, pairs in
/// document order so that a later duplicate replaces an earlier one. A key
/// that is not a scalar counts as the empty text. Fails when `budget` runs out.
Result<std::map<std::string, Value>> normalizeMapping(const yaml::Node& node, Budget& budget);

/// Gives each absent map field of `cfg` an empty map. ProjectConfig's maps
/// are values and never absent, so there is nothing to do; `parse` and the
/// readers still call it where a record starts out.
void initConfigMaps(ProjectConfig& cfg);

/// Applies the file-format rules of `text` to `cfg` in place, over whatever
/// it holds. Only the first document is read; text that is not valid YAML,
/// holds no document, or whose root is not a mapping leaves `cfg` unchanged
/// and succeeds. Fails only when the first document exceeds the
/// normalisation budget, also leaving `cfg` unchanged.
Status parse(std::string_view text, ProjectConfig& cfg);

/// True when `text` is valid YAML holding a second document after the first.
bool hasMultipleDocuments(std::string_view text);

/// The record that Load would build for a vorlane.yaml holding `text`
/// (defaults, then the file), without the process-wide record, the message
/// or the exit; fails when Load would call the file malformed.
Result<ProjectConfig> ParseConfig(std::string_view text);

}  // namespace vorlane::config
