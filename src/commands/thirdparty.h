#pragma once
// `agents|skills third-party fetch|install`: third-party skill text enters
// a project in two runs, a fetch into quarantine and, once a reviewer has
// recorded an approval bound to its digest, an install.
#include <functional>
#include <string>

#include "base/error.h"

namespace vorlane::commands {

/// Downloads third-party text; thirdparty::Fetch unless replaced.
extern std::function<Result<std::string>(const std::string& url)> fetchThirdParty;

/// Fails unless VORLANE_ORCHESTRATOR_SESSION is set (to anything).
Status checkOrchestratorGuardrail();

/// The destination slug for a quarantined URL: the last element of its
/// path without extension, lower-cased, other characters as "-", trimmed.
/// Errors: "cannot derive slug from URL %q: %w", "cannot derive a safe slug
/// from URL %q; pass --slug explicitly".
Result<std::string> deriveSlug(const std::string& url);

/// The text that is written: `content` without surrounding white space,
/// then one line feed.
std::string NormalizeThirdPartyContent(const std::string& content);

}  // namespace vorlane::commands
