/*
 * Wraps the project read calls for rules: each helper returns what was read, or null or no names,
 * and on failure appends one finding built by couldNotInspect to the caller's list, so a rule can
 * go on with the rest of its inputs. A folder that does not exist is the one failure that adds
 * nothing, and only in listDirForRule.
 */
#include "validator/inspect.h"

#include "base/text.h"

namespace vorlane::validator {

const std::string* entryTextForRule(std::string_view rule, const project::FolderEntry& entry,
                                    std::vector<std::string>& findings) {
  const Result<project::SharedText>& text = project::entryText(entry);
  if (text.ok()) return text->get();
  findings.push_back(couldNotInspect(rule, entry.path, text.error()));
  return nullptr;
}

std::string couldNotInspect(std::string_view rule, std::string_view path, const Error& error) {
  std::string out(rule);
  out += ": could not inspect ";
  out += text::Quote(path);
  out += ": ";
  out += error.message;
  return out;
}

std::vector<std::string> listDirForRule(std::string_view rule, const std::string& dir,
                                        std::vector<std::string>& findings) {
  auto names = project::listDir(dir);
  if (names.ok()) return std::move(*names);
  // kNotExist is the only error kind dropped, so a path that is a file, or a folder without
  // permission, still becomes a finding.
  if (!names.error().Is(ErrorKind::kNotExist))
    findings.push_back(couldNotInspect(rule, dir, names.error()));
  return {};
}

project::SharedText readSharedForRule(std::string_view rule, const std::string& path,
                             std::vector<std::string>& findings) {
  auto data = project::readRegularFileShared(path);
  if (data.ok()) return std::move(*data);
  findings.push_back(couldNotInspect(rule, path, data.error()));
  return nullptr;
}

const std::string* docTextForRule(std::string_view rule, const project::Doc& doc,
                                  std::vector<std::string>& findings) {
  if (doc.text.ok()) return doc.text->get();
  findings.push_back(couldNotInspect(rule, doc.path, doc.text.error()));
  return nullptr;
}

// A marker counts only if no occurrence of it is followed by a space and a line end; e.g. with "##
// AC" and text "## AC x\n## AC \n", the second find sees "## AC \n" and the marker is skipped.
bool contentHasMarker(std::string_view text, const std::vector<std::string>& markers) {
  for (const std::string& m : markers) {
    if (text.find(m) == std::string_view::npos) continue;
    if (text.find(m + " \n") != std::string_view::npos) continue;
    if (text.find(m + " \r\n") != std::string_view::npos) continue;
    return true;
  }
  return false;
}

}  // namespace vorlane::validator
