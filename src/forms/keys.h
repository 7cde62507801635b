#pragma once
// Turning the bytes a terminal sends into key presses.
#include <cstddef>
#include <string_view>

namespace vorlane::forms {

/// The keys a form reacts to.
enum class KeyCode {
  kNone,  ///< bytes that mean nothing to a form (unknown sequences, stray controls)
  kRune,  ///< a printable character, in `Key::rune`
  kEnter,
  kTab,
  kShiftTab,
  kBackspace,
  kDelete,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kEscape,
  kCtrlC,
  kCtrlA,
  kCtrlD,
  kCtrlE,
  kCtrlK,
  kCtrlU,
  kCtrlW,
};

/// One key press.
struct Key {
  KeyCode code = KeyCode::kNone;
  char32_t rune = 0;  ///< the character of kRune
};

/// Decodes the first key of `input` into `*key` and returns how many bytes
/// it took. When `input` ends inside an escape sequence or a UTF-8 character
/// and `more_may_follow` is set, returns 0 and leaves the bytes for the next
/// call (a sequence may arrive split over several reads); otherwise the
/// unfinished bytes are consumed (a lone ESC as kEscape, anything else as
/// kNone). Invalid UTF-8 bytes and unknown escape sequences are consumed as
/// kNone. Returns 0 for empty input.
size_t DecodeKey(std::string_view input, bool more_may_follow, Key* key);

}  // namespace vorlane::forms
