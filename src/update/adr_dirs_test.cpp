/*
 * Checks the line-based handling of adr_dirs in vorlane.yaml against literal texts. It covers when
 * the global entry counts as present, the exact bytes an insertion produces, and which key lines
 * carry an inline value.
 */
#include "update/adr_dirs.h"

#include <gtest/gtest.h>

namespace vorlane::update {
namespace {

// An absolute form of the global directory, accepted by adrDirsEntryPresent alongside the ~ form.
constexpr std::string_view kAbs = "/home/ana/.vorlane/adr";

// A comment line or an empty line ends the first item run, so an entry after either is not seen.
// Items before the key and a flow list on the key's line do not count.
TEST(ADRDirs, EntryPresentLooksAtTheFirstItemRunUnderTheKey) {
  struct Case {
    std::string text;
    bool present;
  } cases[] = {
      {"adr_dirs:\n  - docs/adr\n  - ~/.vorlane/adr\n", true},
      {"adr_dirs:\n  - /home/ana/.vorlane/adr\n", true},
      {"adr_dirs:\n- ~/.vorlane/adr \t\nreq_dir: x\n", true},
      {"adr_dirs:\n  - \"~/.vorlane/adr\"\n", false},  // quotes are part of the value
      {"adr_dirs:\n  - docs/adr\n  # global\n  - ~/.vorlane/adr\n", false},
      {"adr_dirs:\n  - docs/adr\n\n  - ~/.vorlane/adr\n", false},
      {"- ~/.vorlane/adr\nadr_dirs:\n  - docs/adr\n", false},
      {"adr_dirs: [~/.vorlane/adr]\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(adrDirsEntryPresent(c.text, kAbs), c.present) << c.text;
}

// Without the key, the new block follows one empty line. A text with no final line feed gets two,
// one ending in a single line feed gets one more, one already ending in an empty line gets none,
// and an empty text gets just "\n".
TEST(ADRDirs, InsertionKeepsEveryOtherByte) {
  const std::string block = "adr_dirs:\n  - docs/adr\n  - ~/.vorlane/adr\n";
  struct Case {
    std::string text, want;
  } cases[] = {
      {"adr_dirs:\n  - docs/adr\n", "adr_dirs:\n  - docs/adr\n  - ~/.vorlane/adr\n"},
      {"adr_dirs:\n    - a\n    - b\nreq_dir: r\n",
       "adr_dirs:\n    - a\n    - b\n    - ~/.vorlane/adr\nreq_dir: r\n"},
      {"adr_dirs:\n- a\n", "adr_dirs:\n- a\n- ~/.vorlane/adr\n"},
      {"adr_dirs:\nreq_dir: r\n", "adr_dirs:\n  - ~/.vorlane/adr\nreq_dir: r\n"},
      {"adr_dirs:\n  - a", "adr_dirs:\n  - a\n  - ~/.vorlane/adr"},
      {"req_dir: r\n", "req_dir: r\n\n" + block},
      {"req_dir: r", "req_dir: r\n\n" + block},
      {"req_dir: r\n\n", "req_dir: r\n\n" + block},
      {"", "\n" + block},
  };
  for (const Case& c : cases) EXPECT_EQ(insertGlobalADRDirEntry(c.text), c.want) << c.text;
}

// A '#' after a blank starts a comment. A key line holding only a comment therefore has no value,
// and its items stay a block list.
TEST(ADRDirs, AValueOnTheKeysLineIsNoBlockList) {
  struct Case {
    std::string text;
    std::optional<std::string> value;
  } cases[] = {
      {"adr_dirs: [docs/adr, ~/x]\n", "[docs/adr, ~/x]"},
      {"adr_dirs: docs/adr # the main one\n", "docs/adr"},
      {"adr_dirs:   # listed below\n  - docs/adr\n", std::nullopt},
      {"adr_dirs:\n  - docs/adr\n", std::nullopt},
      {"req_dir: r\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(adrDirsInlineValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vorlane::update
