#pragma once
// ML status tokens and their categories.
#include <string>
#include <string_view>

namespace vorlane::roadmapdoc {

/// What an ML's status says about it.
enum MLStatusCategory : int {
  StatusCategoryPending = 0,
  StatusCategoryComplete = 1,
  StatusCategoryAbandoned = 2,
};

/// `token` decomposed, stripped of nonspacing marks, recomposed and
/// lower-cased ("CONCLUÍDO" gives "concluido"); only lower-cased when it is
/// not valid UTF-8.
std::string normalizeStatusToken(std::string_view token);

/// `token` without any U+FE0F (emoji variation selector 16).
std::string stripVS16(std::string_view token);

/// True when `token` holds a character of category Mn.
bool hasDisallowedCombiningMark(std::string_view token);

/// True when the first word of `status` (U+FE0F removed, no combining mark
/// left) normalises to "✅", "done" or "concluido".
bool StatusIsComplete(std::string_view status);

/// Complete when `StatusIsComplete`; abandoned when the first word
/// normalises to "abandonado" or "🚫", or is "❌" followed by a word that
/// normalises to "cancelado"; pending otherwise.
MLStatusCategory StatusCategory(std::string_view status);

}  // namespace vorlane::roadmapdoc
