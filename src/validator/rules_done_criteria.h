#pragma once
// Rule req_done_open_criteria (its check and notice are declared in
// checks.h): a Done REQ must not keep open acceptance criteria. REQs
// created before the cut-off are only counted, and in a fork the notice
// tells how many of those came from the `upstream` remote.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "project/dates.h"

namespace vorlane::validator {

/// The date before which Done REQs with open criteria are exempt
/// (2026-10-04).
project::Date reqDoneCriteriaCutoffDate();

/// The number of open criteria in the REQ's acceptance section: the lines
/// after the first level-two heading outside code fences that reads
/// "Acceptance Criteria" or "Critérios de Aceite" (any letter case),
/// up to the next level-two heading outside fences, evaluated as an ML's
/// acceptance block. Unchecked items without a "Caducou:" line right below
/// and items with an unknown mark are open. Zero without such a section.
int64_t countREQOpenCriteria(std::string_view text);

/// True when the REQ's creation date (frontmatter `date`, else the date
/// after "REQ-" in its file name) is known and before the cut-off.
bool reqDoneOpenCriteriaExempt(std::string_view text, std::string_view path);

/// What the notice says about REQs inherited from the `upstream` remote.
struct UpstreamInfo {
  std::string text;   ///< "(N inherited from …)", the unresolvable note, or ""
  int64_t count = 0;  ///< names of the exempt set found upstream
};

/// Counts the names of `exempt` that the REQ folder of upstream/main,
/// upstream/master or upstream/HEAD holds. Empty when there is no
/// `upstream` remote or it has the same address as `origin`; "(upstream
/// tried main, master: ref unresolvable)" when no such ref resolves. Every
/// git failure is silent.
UpstreamInfo upstreamInheritedInfo(const std::set<std::string>& exempt);

/// The file names of the ".md" files below the REQ folder of `ref` (its
/// vorlane.yaml's `req_dir` at that ref, else "docs/req"); empty on any
/// git failure.
std::set<std::string> upstreamReqBasenames(const std::string& ref);

/// `git config <key>` without trailing line feeds; an error when git fails.
Result<std::string> upstreamGitConfigGet(const std::string& key);

/// True when `<ref>^{commit}` resolves.
bool upstreamRefExistsAsCommit(const std::string& ref);

/// The short name of the symbolic ref `ref` (`git symbolic-ref --short`),
/// or `ref` without its leading "refs/remotes/" when that fails or is empty.
std::string upstreamSymrefShort(const std::string& ref);

/// True for a non-empty name that does not begin with "-" and is made of
/// ASCII letters, digits, ".", "_", "/" and "-" only.
bool shortRefSafe(std::string_view name);

}  // namespace vorlane::validator
