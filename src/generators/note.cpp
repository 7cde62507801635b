/*
 * Creates a dated knowledge note under the project root and links it from the vault index. NewNote
 * resolves the root, guards and creates the notes directory, builds the file name from the title
 * slug and today's date, and writes NoteText exclusively. It then hands the name to
 * appendNoteToIndex, which resolves the root again, guards the index, creates it from
 * NoteIndexFallback when nothing is there, reads it back, and appends a list line only when
 * noteIsIndexed finds no link yet. NewNote returns refusals from the directory and note steps
 * unwrapped, but wraps every index failure, refusals included, and the note stays written.
 */
#include "generators/note.h"

#include <ostream>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "generators/names.h"
#include "generators/project_root.h"
#include "config/yaml_scalar.h"
#include "pathguard/guard.h"
#include "pathguard/write.h"
#include "project/layout.h"

namespace vorlane::generators {

namespace {

// Both paths are relative to the project root and are joined onto it before use.
constexpr std::string_view kNotesDir = project::kNotesDir;
constexpr std::string_view kIndexPath = project::kNotesIndex;

}  // namespace

// Only the frontmatter title goes through QuotedScalar, so a title such as "yes" or "a: b # c"
// still reads back as the same string; the date is inserted bare, and the heading repeats the
// title raw.
std::string NoteText(std::string_view title, std::string_view date) {
  std::string t = "---\ntitle: " + config::QuotedScalar(title) + "\ntags: []\ndate: ";
  t += date;
  t += "\nrelated: []\n---\n\n# ";
  t += title;
  t +=
      "\n\n## Problem\n\n<!-- Descreva o problema ou situação que motivou esta nota. -->\n\n"
      "## Root cause\n\n<!-- Qual foi a causa raiz identificada? -->\n\n"
      "## Solution\n\n<!-- Como foi resolvido ou mitigado? O que deve ser feito? -->\n";
  return t;
}

// A view of a string literal, so the text stays valid for the whole program.
std::string_view NoteIndexFallback() {
  return "# Vault de Conhecimento\n\n"
         "> Ponto de entrada de conhecimento do projeto para agentes e pessoas.\n\n"
         "## Índice\n\n";
}

// For "a-2026-06-01.md" the three needles are "(a-2026-06-01.md)", "[[a-2026-06-01]]" and
// "[[a-2026-06-01.md]]". The search is plain substring search, so link text alone or a bare file
// name without parentheses does not count.
bool noteIsIndexed(std::string_view index, std::string_view name) {
  const std::string stem = text::TrimSuffix(name, ".md");
  const std::string n(name);
  return text::Contains(index, "(" + n + ")") || text::Contains(index, "[[" + stem + "]]") ||
         text::Contains(index, "[[" + n + "]]");
}

Status NewNote(std::string_view title, std::ostream& out) {
  Result<std::string> root = projectRoot();
  if (!root.ok()) return Wrap("NewNote", std::move(root).take_error());
  // Every path below is taken under the resolved root: the same place as
  // the working directory, and the place the guard checks.
  const std::string dir = path::Join(*root, kNotesDir);
  // The notes directory is both the guarded path and the one created.
  Status prepared = PrepareDocumentDir(*root, dir, dir);
  if (!prepared.ok()) {
    Error e = std::move(prepared).take_error();
    if (e.kind == ErrorKind::kRefused) return e;
    return Wrap("criando vault/notes", std::move(e));
  }

  const std::string date = documentDate();
  // "Falha no deploy" on 2026-06-01 gives "falha-no-deploy-2026-06-01.md"; a title with no slug
  // characters gives "-2026-06-01.md".
  const std::string name = toSlug(title) + "-" + date + ".md";
  // Used only in the printed line; the file itself is written through its absolute path.
  const std::string rel = std::string(kNotesDir) + "/" + name;
  // One error serves both the stat pre-check and an exclusive-create collision, so the caller sees
  // the same kExist message either way.
  auto exists = [&] {
    return MakeError("nota " + text::Quote(name) + " já existe — não sobrescrita",
                     ErrorKind::kExist);
  };
  const std::string file = path::Join(dir, name);
  // Any successful stat counts as taken, whatever kind of entry sits at that name.
  if (fs::Stat(file).ok()) return exists();
  // Exclusive creation also covers a note made between the test above and
  // the write.
  Status written = WriteNewDocument(*root, file, NoteText(title, date));
  if (!written.ok()) {
    Error e = std::move(written).take_error();
    if (e.kind == ErrorKind::kRefused) return e;
    if (e.kind == ErrorKind::kExist) return exists();
    return Wrap("escrevendo nota", std::move(e));
  }
  // Runs only after the note is written, so a failed index step leaves the note in place.
  Status indexed = appendNoteToIndex(name);
  if (!indexed.ok()) return Wrap("atualizando index.md", std::move(indexed).take_error());
  out << "created " << rel << "\n";
  return Status::Ok();
}

// Resolves the root on its own, so it can be called without NewNote; a root that cannot be
// resolved becomes the guard's unverifiable-root refusal rather than a wrapped error.
Status appendNoteToIndex(std::string_view name) {
  Result<std::string> root = projectRoot();
  if (!root.ok())
    return pathguard::RefuseUnverifiableRoot(std::string(kIndexPath), root.error());
  const std::string index = path::Join(*root, kIndexPath);
  Status guarded = pathguard::RejectAndReport(*root, index);
  if (!guarded.ok()) return guarded;

  // Lstat, not Stat, so a link at the index path counts as present and is not replaced by the
  // fallback.
  if (!fs::Lstat(index).ok()) {
    // Exclusive, so an index created meanwhile by someone else is kept.
    Status created = WriteNewDocument(*root, index, NoteIndexFallback());
    if (!created.ok()) {
      Error e = std::move(created).take_error();
      if (e.kind == ErrorKind::kRefused) return e;
      // kExist means another writer created the index between the check and the write; that text
      // is then read and used.
      if (e.kind != ErrorKind::kExist) return Wrap("criando index.md", std::move(e));
    }
  }
  // Holds either the fallback just written or whatever index already stood there.
  Result<std::string> current = fs::ReadRegularFile(index);
  if (!current.ok()) return Wrap("lendo index.md", std::move(current).take_error());
  // A repeated call for the same name leaves the file unchanged.
  if (noteIsIndexed(*current, name)) return Status::Ok();

  // For "c-2026-06-01.md" the line is "- [c-2026-06-01](c-2026-06-01.md)\n".
  std::string line = "- [" + text::TrimSuffix(name, ".md") + "](" + std::string(name) + ")\n";
  // Without this the new line would be glued onto the last one.
  if (!current->empty() && current->back() != '\n') line.insert(0, "\n");
  // Appends without rewriting the existing text; an empty index gets no leading line end, because
  // the last-byte check needs a byte.
  Status appended =
      pathguard::WriteInPlace(*root, index, line, 0644, pathguard::WriteMode::kAppend);
  if (!appended.ok()) {
    Error e = std::move(appended).take_error();
    // Only the opening is named; a refusal or a failed write is returned
    // as it is.
    if (e.kind != ErrorKind::kRefused && e.message.rfind("open ", 0) == 0)
      return Wrap("abrindo index.md para append", std::move(e));
    return e;
  }
  return Status::Ok();
}

}  // namespace vorlane::generators
