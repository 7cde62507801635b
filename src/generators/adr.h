#pragma once
// Architecture decision records: the texts of new and Draft ADRs, their
// writers, the status shown for an ADR file, and the ADR listing.
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::generators {

/// What `adr new` fills in; an empty section gets its placeholder.
struct ADRContent {
  std::string Title;
  std::string Context;
  std::string Decision;
  std::string Consequences;
  std::string Alternatives;
};

/// The whole text of a new ADR (status Proposed) created on `date`; the
/// title and the section texts are inserted verbatim.
std::string ADRText(const ADRContent& content, std::string_view date);

/// The whole text of a Draft ADR titled `title`, created on `date`, with
/// every section at its placeholder.
std::string ADRDraftText(std::string_view title, std::string_view date);

/// The ADR directory for a --scope value: "" and "project" give the first
/// configured `adr_dirs` entry (an error when the list is empty), "global"
/// gives ~/.vorlane/adr ("localizando home dir: <cause>" without a home);
/// anything else "--scope inválido: <%q scope> (use \"project\" ou \"global\")".
Result<std::string> resolveADRDir(std::string_view scope);

/// Writes a new ADR "<adrDir>/ADR-<date>-<slug>.md" and prints "created
/// <path>" on `out`. An existing file of that name (same slug, same day) is
/// never replaced: the error "ADR <%q name> já existe — não sobrescrito"
/// (kExist). Guard refusals are returned unchanged; a directory that cannot
/// be made gives its own error; a failed write "writing ADR: <cause>".
Status NewADR(const std::string& adrDir, const ADRContent& content, std::ostream& out);

/// The base name of the Draft ADR for `slug` in `adrDir`. When any ADR
/// under `adrDir` is named "ADR-*-<slug>.md" the first of them (by path) is
/// reused and "skipped <name> (already exists)" printed on `out`; otherwise
/// "ADR-<date>-<slug>.md" is written and "created <name>" printed.
Result<std::string> NewADRDraft(std::string_view slug, const std::string& adrDir,
                                std::ostream& out);

/// The status of the ADR file at `path`: the text after "| Status: " on the
/// last line holding it, trailing blanks, ">" and "|" removed, then
/// surrounding white space; "unknown" when the file cannot be read or no
/// line has it. Reading stops at a line of 64 KiB or more.
std::string parseADRMeta(const std::string& path);

/// Prints every ADR under `adrDir` (sorted by path) as its base name padded
/// to 60 characters, a blank and its status; "No ADRs found in <adrDir>"
/// when there is none.
void ListADRs(const std::string& adrDir, std::ostream& out);

}  // namespace vorlane::generators
