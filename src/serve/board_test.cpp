#include "serve/board.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::serve {
namespace {

// One wave whose MLs carry `statuses` ("" = no status line).
std::string roadmap(const std::vector<std::string>& statuses) {
  std::string text = "# R\n## Wave 1 \u2014 W\n";
  for (size_t i = 0; i < statuses.size(); ++i) {
    text += "### ML-" + std::to_string(i + 1) + "\n";
    if (!statuses[i].empty()) text += "**Status:** " + statuses[i] + "\n";
  }
  return text;
}

TEST(MLProgress, StatusMarks) {
  const std::string w = "Wave 1 \u2014 W \u00b7 ";
  struct Case {
    std::vector<std::string> statuses;
    MLProgress want;
  } cases[] = {
      {{"\u2705 Conclu\u00eddo", "\U0001F504 Em andamento", "\u2B1C Pendente"},
       {3, 1, 0, 0, w + "ML-2", w + "ML-3"}},
      // Abandoned marks count as done; a pending mark other than ⬜ counts
      // toward the total only; the emoji variation selector does not matter.
      {{"\U0001F6AB", "abandonado", "\u274C cancelado", "\u23F3 espera", "\u2705\uFE0F", "done"},
       {6, 5, 0, 0, "", ""}},
      // The first of each kind wins; no status line is next too.
      {{"", "\U0001F504", "\U0001F504", "\u2B1C"}, {4, 0, 0, 0, w + "ML-2", w + "ML-1"}},
      {{"\U0001F504x", "\u2B1Cx", ""}, {3, 0, 0, 0, "", w + "ML-3"}},
      {{}, {0, 0, 0, 0, "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(mlProgressOfText(roadmap(c.statuses)), c.want);

  // MLs outside a wave and under a malformed heading are not counted; a
  // fenced heading is no heading.
  EXPECT_EQ(mlProgressOfText("### ML-0\n## Wave A! x\n### ML-1\n## Wave 2 y\n```\n### ML-2\n```\n"
                             "### ML-3\n**Status:** \u2705\n"),
            (MLProgress{1, 1, 1, 0, "", ""}));
  EXPECT_EQ(mlProgressOfText("## Wave 1 x\n### ML-1\n~~~\n"),
            (MLProgress{1, 0, 0, 3, "", "Wave 1 x \u00b7 ML-1"}));
}

TEST(Title, FirstHashBlankLine) {
  struct Case {
    std::string content, want;
  } cases[] = {
      {"#   Plan\n", "  Plan"},
      {"intro\n  # Indented  \r\n# Second\n", "Indented"},
      {"## Sub\n#Word\n#\n", "R"},
      {"", "R"},
      {"# \n", "R"},
  };
  for (const Case& c : cases) EXPECT_EQ(extractTitleFromContent(c.content, "R.md"), c.want) << c.content;
  EXPECT_EQ(extractTitleFromContent("x", "notes.md.md"), "notes.md");
  // A card whose file cannot be read takes the file-name title.
  testutil::TempDir t;
  std::filesystem::create_symlink("/nonexistent/R.md", t / "R.md");
  const std::vector<BoardItem> items = readStateDir(t.dir, "wip", "", "docs/roadmaps");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Title, "R");
}

}  // namespace
}  // namespace vorlane::serve
