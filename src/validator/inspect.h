#pragma once
// How a rule inspects what it reads: a file or folder that cannot be read
// becomes one finding of the rule that wanted it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "project/readcache.h"

namespace vorlane::validator {

/// The text of `doc` (it lives as long as `doc`), or null after appending
/// the could-not-inspect finding of `rule` to `findings` (as
/// readSharedForRule).
const std::string* docTextForRule(std::string_view rule, const project::Doc& doc,
                                  std::vector<std::string>& findings);

/// The text of `entry` (it lives as long as `entry`), or null after
/// appending the could-not-inspect finding of `rule` to `findings`.
const std::string* entryTextForRule(std::string_view rule, const project::FolderEntry& entry,
                                    std::vector<std::string>& findings);

/// The finding "<rule>: could not inspect <%q path>: <error>".
std::string couldNotInspect(std::string_view rule, std::string_view path, const Error& error);

/// listDir(dir). A folder that does not exist gives no names and no finding;
/// any other failure appends the could-not-inspect finding to `findings` and
/// gives no names.
std::vector<std::string> listDirForRule(std::string_view rule, const std::string& dir,
                                        std::vector<std::string>& findings);

/// readRegularFileShared(path): the shared text, or null after appending
/// the could-not-inspect finding to `findings` (a missing file included).
project::SharedText readSharedForRule(std::string_view rule, const std::string& path,
                             std::vector<std::string>& findings);

/// True when some marker m, taken in order, occurs in `text` and occurs
/// followed neither by " \n" nor by " \r\n" anywhere (a marker with an empty
/// value somewhere does not count).
bool contentHasMarker(std::string_view text, const std::vector<std::string>& markers);

}  // namespace vorlane::validator
