#pragma once
// The governance rules block that the system keeps in each harness's
// instruction file: one marker-delimited block, created with the file or
// appended to it, and afterwards replaced in place so that every line the
// user wrote around it survives.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::harness {

/// The markers that delimit the block.
inline constexpr std::string_view kRulesStartMarker = "<!-- vorlane:rules:start -->";
inline constexpr std::string_view kRulesEndMarker = "<!-- vorlane:rules:end -->";

/// One harness's instruction file.
struct RulesFile {
  std::string_view tool;    ///< harness id
  std::string_view file;    ///< relative to the project root, "/" separators
  std::string_view header;  ///< written above the block when the file is created
};

/// The seven harnesses that read an instruction file, in a fixed order.
const std::vector<RulesFile>& rulesFiles();

/// The row of `tool`; null for an id without an instruction file.
const RulesFile* rulesFileByTool(std::string_view tool);

/// The agents that REQs are created for when the project keeps them per
/// agent: the non-empty names of `agents` when `namespacing` is "by_agent"
/// and at least two remain; empty otherwise.
std::vector<std::string> reqAgents(std::string_view namespacing,
                                   const std::vector<std::string>& agents);

/// The block, from the start marker to the end marker (no final newline).
/// `conventions` is the project's agent conventions text; `namespacing` and
/// `agents` decide whether REQs are created per agent.
std::string vorlaneRulesBlock(std::string_view conventions, std::string_view namespacing,
                              const std::vector<std::string>& agents);

/// The bold rule that binds agents to the global ADRs (item 6 of the
/// block's protocol, rule 7 of the generated CLAUDE.md).
std::string_view globalADRRule();

/// The block built from `<root>/vorlane.yaml` as it is now (the plain block
/// when the file cannot be read).
std::string rulesBlockForRoot(const std::string& root);

/// The new text of an instruction file holding `text` (`exists` false: no
/// file yet) once `block` is in it. A new file is the header, an empty line
/// and the block; a file without a block gets it appended after an empty
/// line; an existing block (the last start marker before the first end
/// marker that follows a start marker) is replaced, and every byte outside
/// it is kept. A start marker without an end marker after it stays where it
/// is, with the text after it, and the block is appended.
std::string placeRulesBlock(bool exists, std::string_view text, std::string_view header,
                            std::string_view block);

/// Creates or updates the instruction file `path`, checked against `root`
/// (whose vorlane.yaml feeds the block). Directories are created 0755; the
/// file is replaced through a temporary file and a rename, new files 0644,
/// existing ones keeping their mode. Refusals of the path guard come back
/// unchanged.
Status injectOrUpdateRules(const std::string& path, std::string_view header,
                           const std::string& root);

/// Writes the block into the instruction file of `tool` under the project
/// directory `dir`; success without touching anything for an id without an
/// instruction file.
Status InjectRulesForTool(std::string_view tool, const std::string& dir);

/// Refreshes the block of every harness in use under `dir`: its instruction
/// file exists (for Cursor: `.cursor` exists). Failures are gathered into
/// "partial: <tool>: <error>; …" and the other harnesses still run.
Status InjectRulesDetected(const std::string& dir);

}  // namespace vorlane::harness
