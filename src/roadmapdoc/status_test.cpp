/*
 * Tests the status normalisation helpers, then checks both StatusIsComplete and StatusCategory on
 * each status text.
 */
#include "roadmapdoc/status.h"

#include <gtest/gtest.h>

namespace vorlane::roadmapdoc {
namespace {

// A precomposed and a decomposed accent normalise alike, yet only the decomposed one is flagged as
// a combining mark. U+FE0F is flagged too, which is why stripVS16 runs before the check.
TEST(RoadmapStatus, NormaliseAndHelpers) {
  EXPECT_EQ(normalizeStatusToken("Concluído"), "concluido");
  EXPECT_EQ(normalizeStatusToken("CONCLUÍDO"), "concluido");
  EXPECT_EQ(normalizeStatusToken("Conclui\u0301do"), "concluido");
  EXPECT_EQ(normalizeStatusToken("DONE\xff"), "done\xff");  // invalid UTF-8: only lowered
  EXPECT_EQ(stripVS16("\u2705\uFE0F\uFE0F"), "\u2705");
  EXPECT_TRUE(hasDisallowedCombiningMark("Conclui\u0301do"));
  EXPECT_TRUE(hasDisallowedCombiningMark("\uFE0F"));  // VS16 is itself a mark
  EXPECT_FALSE(hasDisallowedCombiningMark("Concluído"));
}

// Cases cover empty text as pending and Unicode white space as a separator. Trailing punctuation
// stops "Done." from matching, and a separate accent is refused for completion but accepted for
// abandonment. ❌ counts only when followed by a separate word that normalises to "cancelado".
TEST(RoadmapStatus, CategoryTable) {
  struct Case {
    std::string status;
    bool complete;
    MLStatusCategory category;
  } cases[] = {
      {"", false, StatusCategoryPending},
      {"   ", false, StatusCategoryPending},
      {"✅", true, StatusCategoryComplete},
      {"✅\uFE0F Entregue", true, StatusCategoryComplete},
      {"✅ ❌ cancelado", true, StatusCategoryComplete},  // only the first word
      {"Done", true, StatusCategoryComplete},
      {"DONE 2026-10-01", true, StatusCategoryComplete},
      {"Done.", false, StatusCategoryPending},
      {"Concluído", true, StatusCategoryComplete},
      {"CONCLUIDO", true, StatusCategoryComplete},
      {"Conclui\u0301do", false, StatusCategoryPending},  // separate combining accent
      {"\u00a0done\u2003now", true, StatusCategoryComplete},  // Unicode white space splits
      {"⬜ Pendente", false, StatusCategoryPending},
      {"🚫", false, StatusCategoryAbandoned},
      {"🚫\uFE0F fora de escopo", false, StatusCategoryAbandoned},
      {"Abandonado", false, StatusCategoryAbandoned},
      {"ABANDONADO", false, StatusCategoryAbandoned},
      {"Abando\u0301nado", false, StatusCategoryAbandoned},  // marks removed here, not refused
      {"❌ cancelado", false, StatusCategoryAbandoned},
      {"❌ Cancelado", false, StatusCategoryAbandoned},
      {"❌\uFE0F CANCELADO hoje", false, StatusCategoryAbandoned},
      {"❌", false, StatusCategoryPending},
      {"❌ falhou", false, StatusCategoryPending},
      {"❌cancelado", false, StatusCategoryPending},
      {"x ❌ cancelado", false, StatusCategoryPending},
      {"✓", false, StatusCategoryPending},
      {"done\xff", false, StatusCategoryPending},
  };
  // Every row checks both functions, so complete must be true exactly where the category is
  // complete.
  for (const Case& c : cases) {
    EXPECT_EQ(StatusIsComplete(c.status), c.complete) << c.status;
    EXPECT_EQ(StatusCategory(c.status), c.category) << c.status;
  }
}

}  // namespace
}  // namespace vorlane::roadmapdoc
