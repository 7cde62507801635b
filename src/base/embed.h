#pragma once
// Files compiled into the program from assets/, locales/ and static/.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlane::embed {

/// One embedded file: its path relative to the source root ("locales/en-US.json").
struct File {
  std::string_view path;
  std::string_view data;
};

/// Every embedded file, sorted by path. The table is built on first use.
std::span<const File> Files();

/// The contents of the embedded file at `path`, or nothing when there is none.
std::optional<std::string_view> Find(std::string_view path);

}  // namespace vorlane::embed
