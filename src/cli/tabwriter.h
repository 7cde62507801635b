#pragma once
// Aligned columns: cells separated by tabs, each column padded to its widest
// cell (in code points) plus a padding, aligned over each run of consecutive
// lines that have a cell in that column. The last cell of a line is not padded.
#include <string>
#include <vector>

namespace vorlane::cli {

/// Formats `text` (lines ending in "\n", cells ending in "\t") into aligned columns.
std::string AlignColumns(const std::string& text, size_t padding = 2);

}  // namespace vorlane::cli
