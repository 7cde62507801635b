#pragma once
// Registering the user's global ADR directory (~/.vorlane/adr) in a
// project's `adr_dirs`, by a line edit that leaves every other byte of
// vorlane.yaml as it was.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::update {

/// The entry written into `adr_dirs`.
inline constexpr std::string_view kGlobalADREntry = "~/.vorlane/adr";

/// True when the first run of item lines ("-" after leading blanks) under
/// an "adr_dirs:" line holds `~/.vorlane/adr` or `abs_global` exactly
/// (quotes are part of the value). Lines before the key are skipped; the
/// first line that is not an item ends the list.
bool adrDirsEntryPresent(std::string_view text, std::string_view abs_global);

/// The value written on the first "adr_dirs:" line itself (a flow list, a
/// single path), without a trailing comment; nothing when the key is absent
/// or its line holds no value, so its items follow as a block list.
std::optional<std::string> adrDirsInlineValue(std::string_view text);

/// `text` with the entry added: after the last item of the block list
/// under the key, indented like that item (two blanks when the key has no
/// items); or, without the key, a new block "adr_dirs:" with docs/adr and
/// the entry at the end, after an empty line. Every other byte is kept.
std::string insertGlobalADRDirEntry(std::string_view text);

/// When <home>/.vorlane/adr holds an ADR document and the project's
/// vorlane.yaml (under `dir`) does not list it yet, adds the entry and prints
/// "  ✓ adr_dirs: ~/.vorlane/adr registrado". A new key is appended to the
/// file; an item in the middle is written through a temporary file that
/// keeps the file's mode. A value standing on the key's own line is not a
/// block list: nothing is written, and the error says what to add.
Status ensureGlobalADRDirRegistered(const std::string& dir, std::ostream& out);

}  // namespace vorlane::update
