#pragma once
// How a governance document gets its file name: the slug of its title and
// the local date of its creation, and a display title back from a slug.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/runenv.h"

namespace vorlane::generators {

/// The slug of `title`: compatibility-decomposed (NFKD), nonspacing marks
/// dropped, lower-cased, every run of characters other than ASCII a-z and
/// 0-9 replaced by one "-", dashes trimmed from both ends. "Autenticação de
/// Usuários" → "autenticacao-de-usuarios"; "!!!" → "". Never fails.
std::string toSlug(std::string_view title);

/// A display title from a slug: split at every "-", the first byte of each
/// non-empty part upper-cased (ASCII), parts joined by one blank.
/// "sso-provider" → "Sso Provider", "a--b" → "A  B".
std::string slugToTitle(std::string_view slug);

/// The clock of the document writers (the run's clock).
inline auto& generatorsNow = runenv::now;

/// Today's local date by `generatorsNow`, as YYYY-MM-DD: the date in the
/// names and texts of new documents.
std::string documentDate();

}  // namespace vorlane::generators
