#include "update/adr_dirs.h"

#include <vector>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"
#include "config/readers.h"
#include "pathguard/guard.h"
#include "pathguard/home.h"
#include "pathguard/write.h"
#include "project/adrs.h"

namespace vorlane::update {

namespace {

constexpr std::string_view kKey = "adr_dirs:";

/// The line without blanks and tabs at its end and without blanks (not
/// tabs) at its start: the form the key and its items are recognised in.
std::string_view trimmedLine(std::string_view line) {
  size_t end = line.find_last_not_of(" \t");
  line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  size_t start = line.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

/// The blanks `trimmedLine` removed at the start of `line`.
std::string indentOf(std::string_view line) {
  std::string_view t = trimmedLine(line);
  size_t end = line.find_last_not_of(" \t");
  std::string_view right =
      end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  return std::string(right.substr(0, right.size() - t.size()));
}

bool isKeyLine(std::string_view line) { return trimmedLine(line).starts_with(kKey); }

bool isItemLine(std::string_view line) { return trimmedLine(line).starts_with("-"); }

}  // namespace

bool adrDirsEntryPresent(std::string_view text, std::string_view abs_global) {
  bool inList = false;
  for (std::string_view line : text::Split(text, "\n")) {
    std::string_view t = trimmedLine(line);
    if (t.starts_with(kKey)) {
      inList = true;
      continue;
    }
    if (!inList) continue;
    if (!t.starts_with("-")) return false;
    std::string_view v = text::TrimSpaceView(t.substr(1));
    if (v == kGlobalADREntry || v == abs_global) return true;
  }
  return false;
}

std::optional<std::string> adrDirsInlineValue(std::string_view text) {
  for (std::string_view line : text::Split(text, "\n")) {
    std::string_view t = trimmedLine(line);
    if (!t.starts_with(kKey)) continue;
    std::string_view rest = t.substr(kKey.size());
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '#' && (i == 0 || rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
        rest = rest.substr(0, i);
        break;
      }
    }
    rest = text::TrimSpaceView(rest);
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
  }
  return std::nullopt;
}

std::string insertGlobalADRDirEntry(std::string_view text) {
  std::vector<std::string> lines = text::Split(text, "\n");
  size_t key = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isKeyLine(lines[i])) {
      key = i;
      break;
    }
  }
  if (key == lines.size()) {
    std::string s(text);
    if (s.empty() || s.back() != '\n') s += "\n";
    if (!s.ends_with("\n\n") && s != "\n") s += "\n";
    return s + "adr_dirs:\n  - docs/adr\n  - " + std::string(kGlobalADREntry) + "\n";
  }
  size_t last = key;
  std::string indent = "  ";
  for (size_t i = key + 1; i < lines.size() && isItemLine(lines[i]); ++i) {
    last = i;
    indent = indentOf(lines[i]);
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1,
               indent + "- " + std::string(kGlobalADREntry));
  return text::Join(lines, "\n");
}

Status ensureGlobalADRDirRegistered(const std::string& dir, std::ostream& out) {
  Result<std::string> home = pathguard::Dir();
  if (!home.ok()) return Wrap("resolving home directory", std::move(home).take_error());
  const std::string global = path::Join({*home, ".vorlane", "adr"});
  if (!fs::Stat(global).ok() || project::WalkADRFilePaths(global).empty()) return Status::Ok();

  Result<std::string> root = pathguard::ResolveRoot(dir);
  if (!root.ok())
    return pathguard::RefuseUnverifiableRoot(path::Join(dir, "vorlane.yaml"), root.error());
  const std::string file = path::Join(*root, "vorlane.yaml");
  Result<std::string> read = fs::ReadRegularFileNamed(file);
  if (!read.ok()) return Wrap("reading " + file, std::move(read).take_error());
  const std::string& text = *read;
  if (adrDirsEntryPresent(text, global)) return Status::Ok();

  if (std::optional<std::string> value = adrDirsInlineValue(text)) {
    // A flow list or a single path on the key's line: an item line below it
    // would break the file. A flow list that already names the directory is
    // fine as it is.
    for (const std::string& d : config::ParseDirsFromContent(text).ADRDirs)
      if (path::Clean(d) == path::Clean(global)) return Status::Ok();
    return MakeError("o valor de adr_dirs está na linha da chave (" + *value +
                     ") — vorlane.yaml não foi alterado; acrescente " +
                     std::string(kGlobalADREntry) + " à lista");
  }

  const std::string next = insertGlobalADRDirEntry(text);
  if (Status s = pathguard::RejectAndReport(*root, file); !s.ok()) return s;
  // A new key only adds bytes at the end: an append write. An item in the
  // middle replaces the file through a temporary file, keeping its mode.
  Status written =
      next.starts_with(text)
          ? pathguard::WriteInPlace(*root, file, std::string_view(next).substr(text.size()), 0644,
                                    pathguard::WriteMode::kAppend)
          : pathguard::WriteInPlace(*root, file, next, 0644, pathguard::WriteMode::kTruncate);
  if (!written.ok()) return Wrap("writing " + file, std::move(written).take_error());
  out << "  ✓ adr_dirs: " << kGlobalADREntry << " registrado\n";
  return Status::Ok();
}

}  // namespace vorlane::update
