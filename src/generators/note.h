#pragma once
// Knowledge notes in vault/notes and the vault index that links them.
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::generators {

/// The whole text of a new note titled `title`, created on `date`. The
/// frontmatter title is a double-quoted YAML scalar (quotes, backslashes and
/// control characters escaped); the heading holds the title unchanged.
std::string NoteText(std::string_view title, std::string_view date);

/// The text of vault/notes/index.md written when a note is added and the
/// index does not exist yet.
std::string_view NoteIndexFallback();

/// True when `index` already links the note file `name`: "(<name>)",
/// "[[<stem>]]" or "[[<name>]]" anywhere, the stem being `name` without a
/// final ".md".
bool noteIsIndexed(std::string_view index, std::string_view name);

/// Writes vault/notes/<slug>-<date>.md, adds it to the index and prints
/// "created vault/notes/<name>" on `out`. A note of that name is never
/// replaced: "nota <%q name> já existe — não sobrescrita". Other failures:
/// "NewNote: <cause>" (no working directory), guard refusals unchanged,
/// "criando vault/notes: <cause>", "escrevendo nota: <cause>",
/// "atualizando index.md: <cause>" (the note stays written).
Status NewNote(std::string_view title, std::ostream& out);

/// Appends "- [<stem>](<name>)" as a line of vault/notes/index.md unless
/// the note is indexed already, creating the index with
/// `NoteIndexFallback` when it does not exist. An index whose last line has
/// no line end gets one first. Failures: the unverifiable-root refusal,
/// guard refusals, "criando index.md: <cause>", "lendo index.md: <cause>",
/// "abrindo index.md para append: <cause>", or the write error.
Status appendNoteToIndex(std::string_view name);

}  // namespace vorlane::generators
