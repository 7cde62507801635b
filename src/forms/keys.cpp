#include "forms/keys.h"

#include "base/text.h"

namespace vorlane::forms {

namespace {

// Longest escape sequence we wait for; anything longer is junk and dropped.
constexpr size_t kMaxSequence = 32;

Key Code(KeyCode c) { return Key{c, 0}; }

// The key of a complete CSI sequence: its parameter bytes and final byte.
Key CsiKey(std::string_view params, char final) {
  // Modifier parameters ("1;5A" for Ctrl-Up) do not change what a form does.
  std::string_view first = params.substr(0, params.find(';'));
  switch (final) {
    case 'A': return Code(KeyCode::kUp);
    case 'B': return Code(KeyCode::kDown);
    case 'C': return Code(KeyCode::kRight);
    case 'D': return Code(KeyCode::kLeft);
    case 'H': return Code(KeyCode::kHome);
    case 'F': return Code(KeyCode::kEnd);
    case 'Z': return Code(KeyCode::kShiftTab);
    case '~':
      if (first == "1" || first == "7") return Code(KeyCode::kHome);
      if (first == "4" || first == "8") return Code(KeyCode::kEnd);
      if (first == "3") return Code(KeyCode::kDelete);
      return Code(KeyCode::kNone);
    default:
      return Code(KeyCode::kNone);
  }
}

size_t DecodeEscape(std::string_view in, bool more, Key* key) {
  if (in.size() == 1) {
    if (more) return 0;
    *key = Code(KeyCode::kEscape);
    return 1;
  }
  if (in[1] == '[') {
    // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one
    // final byte 0x40-0x7E.
    size_t i = 2;
    while (i < in.size() && i < kMaxSequence) {
      unsigned char c = static_cast<unsigned char>(in[i]);
      if (c >= 0x40 && c <= 0x7E) {
        *key = CsiKey(in.substr(2, i - 2), static_cast<char>(c));
        return i + 1;
      }
      if (c < 0x20 || c > 0x3F) {  // broken sequence: drop what came so far
        *key = Code(KeyCode::kNone);
        return i;
      }
      ++i;
    }
    if (i < kMaxSequence && more) return 0;
    *key = Code(KeyCode::kNone);
    return i;
  }
  if (in[1] == 'O') {  // SS3: the arrow keys in application cursor mode
    if (in.size() < 3) {
      if (more) return 0;
      *key = Code(KeyCode::kEscape);
      return 1;
    }
    switch (in[2]) {
      case 'A': *key = Code(KeyCode::kUp); break;
      case 'B': *key = Code(KeyCode::kDown); break;
      case 'C': *key = Code(KeyCode::kRight); break;
      case 'D': *key = Code(KeyCode::kLeft); break;
      case 'H': *key = Code(KeyCode::kHome); break;
      case 'F': *key = Code(KeyCode::kEnd); break;
      default: *key = Code(KeyCode::kNone); break;
    }
    return 3;
  }
  // ESC before another key (Alt+key): the escape alone; the key follows.
  *key = Code(KeyCode::kEscape);
  return 1;
}

// Expected length of a UTF-8 sequence from its lead byte; 0 when the byte
// cannot start one.
size_t Utf8Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

size_t DecodeUtf8(std::string_view in, bool more, Key* key) {
  size_t n = Utf8Length(static_cast<unsigned char>(in[0]));
  if (n == 0) {
    *key = Code(KeyCode::kNone);
    return 1;
  }
  if (in.size() < n) {
    for (size_t i = 1; i < in.size(); ++i) {
      if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
        *key = Code(KeyCode::kNone);
        return 1;
      }
    }
    if (more) return 0;
    *key = Code(KeyCode::kNone);
    return in.size();
  }
  text::Rune r = text::DecodeRune(in, 0);
  if (r.size != n) {  // overlong, surrogate or broken: drop the lead byte
    *key = Code(KeyCode::kNone);
    return 1;
  }
  *key = Key{text::IsPrint(r.value) ? KeyCode::kRune : KeyCode::kNone, r.value};
  return n;
}

}  // namespace

size_t DecodeKey(std::string_view in, bool more_may_follow, Key* key) {
  if (in.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(in[0]);
  switch (c) {
    case 0x1B: return DecodeEscape(in, more_may_follow, key);
    case '\r':
    case '\n': *key = Code(KeyCode::kEnter); return 1;
    case '\t': *key = Code(KeyCode::kTab); return 1;
    case 0x7F:
    case 0x08: *key = Code(KeyCode::kBackspace); return 1;
    case 0x03: *key = Code(KeyCode::kCtrlC); return 1;
    case 0x01: *key = Code(KeyCode::kCtrlA); return 1;
    case 0x04: *key = Code(KeyCode::kCtrlD); return 1;
    case 0x05: *key = Code(KeyCode::kCtrlE); return 1;
    case 0x0B: *key = Code(KeyCode::kCtrlK); return 1;
    case 0x15: *key = Code(KeyCode::kCtrlU); return 1;
    case 0x17: *key = Code(KeyCode::kCtrlW); return 1;
    default: break;
  }
  if (c < 0x20) {
    *key = Code(KeyCode::kNone);
    return 1;
  }
  if (c < 0x80) {
    *key = Key{KeyCode::kRune, static_cast<char32_t>(c)};
    return 1;
  }
  return DecodeUtf8(in, more_may_follow, key);
}

}  // namespace vorlane::forms
