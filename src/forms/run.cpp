#include "forms/run.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/process.h"
#include "base/text.h"
#include "forms/keys.h"

namespace vorlane::forms {

std::function<Status(Form&)> showForm = [](Form& form) { return Run(form); };

namespace {

constexpr const char* kAbortedText = "user aborted";
// How long an unfinished escape sequence may wait for its rest before it
// counts as the Escape key.
constexpr int kEscapeWaitMs = 50;

constexpr const char* kReset = "\x1b[0m";
constexpr const char* kBold = "\x1b[1m";
constexpr const char* kDim = "\x1b[2m";
constexpr const char* kReverse = "\x1b[7m";
constexpr const char* kRed = "\x1b[31m";
constexpr const char* kCyan = "\x1b[36m";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kShowCursor = "\x1b[?25h";

std::string Styled(const char* style, std::string_view s) {
  return std::string(style) + std::string(s) + kReset;
}

// `s` safe to draw: characters that are not printable (control characters,
// escape sequences typed into an initial value) and invalid bytes become
// U+FFFD, so user text can never steer the terminal.
std::string Printable(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    text::Rune r = text::DecodeRune(s, i);
    bool ok = !(r.value == 0xFFFD && r.size == 1) && text::IsPrint(r.value);
    if (ok)
      out.append(s.substr(i, r.size));
    else
      out += "\xEF\xBF\xBD";
    i += r.size;
  }
  return out;
}

// Columns a drawn line takes: escape sequences take none, wide characters two.
int DisplayWidth(std::string_view s) {
  int width = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E)) ++i;
      ++i;
      continue;
    }
    text::Rune r = text::DecodeRune(s, i);
    width += std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(r.value)));
    i += r.size;
  }
  return width;
}

// Byte offset of the code point before `pos` (0 at the start).
size_t PrevBoundary(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// Byte offset of the code point after `pos` (the size at the end).
size_t NextBoundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  return pos + std::max<size_t>(1, text::DecodeRune(s, pos).size);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Start of the line holding byte offset `pos` in a multi-line text.
size_t LineStart(const std::string& s, size_t pos) {
  size_t nl = pos == 0 ? std::string::npos : s.rfind('\n', pos - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

// End (the line break or the text's end) of the line holding `pos`.
size_t LineEnd(const std::string& s, size_t pos) {
  size_t nl = s.find('\n', pos);
  return nl == std::string::npos ? s.size() : nl;
}

// Code points between `from` and `to`.
size_t CodePoints(const std::string& s, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to; i = NextBoundary(s, i)) ++n;
  return n;
}

// The offset `column` code points into the line [start, end), or its end.
size_t AtColumn(const std::string& s, size_t start, size_t end, size_t column) {
  size_t i = start;
  for (; column > 0 && i < end; --column) i = NextBoundary(s, i);
  return std::min(i, end);
}

bool IsText(const Field& f) { return f.kind == FieldKind::kInput || f.kind == FieldKind::kText; }

// Where the cursor of each field is and what its validation said.
struct FieldState {
  size_t cursor = 0;  ///< select and multi-select: option index; input, text: byte offset
  std::string error;  ///< input: the message of the last failed validation
};

enum class Outcome { kContinue, kDone, kAborted };

// The lines of one drawing and where the focus is in them.
struct Frame {
  std::vector<std::string> lines;
  size_t field_start = 0;  ///< first line of the focused field
  size_t focus = 0;        ///< its line that must stay visible (cursor, option)
};

class Session {
 public:
  Session(Form& form, Terminal& term) : form_(form), term_(term) {
    for (Group& g : form_.groups) {
      states_.emplace_back();
      for (Field& f : g.fields) {
        FieldState st;
        if (f.kind == FieldKind::kSelect && !f.options.empty()) {
          auto it = std::find_if(f.options.begin(), f.options.end(),
                                 [&](const Option& o) { return o.value == f.value; });
          if (it == f.options.end()) it = f.options.begin();
          st.cursor = static_cast<size_t>(it - f.options.begin());
          f.value = it->value;
        } else if (IsText(f)) {
          st.cursor = f.value.size();
        }
        states_.back().push_back(std::move(st));
      }
    }
  }

  // Moves to the first page to show; false when every page is hidden or empty.
  bool Start() {
    return SeekForward(0);
  }

  Outcome Handle(const Key& key);
  void Draw();
  void Clear();

 private:
  Field& Current() { return form_.groups[group_].fields[field_]; }
  FieldState& State() { return states_[group_][field_]; }
  bool Shown(size_t g) const { return !form_.groups[g].fields.empty() && !form_.IsHidden(g); }

  // Sets `group_` to the first shown page at or after `from`.
  bool SeekForward(size_t from) {
    for (size_t g = from; g < form_.groups.size(); ++g) {
      if (Shown(g)) {
        group_ = g;
        return true;
      }
    }
    return false;
  }

  // Sets `group_` to the last shown page before `before`.
  bool SeekBack(size_t before) {
    for (size_t g = before; g-- > 0;) {
      if (Shown(g)) {
        group_ = g;
        return true;
      }
    }
    return false;
  }

  // Runs the field's validation; true when it passed.
  bool Validate(size_t g, size_t i) {
    Field& f = form_.groups[g].fields[i];
    FieldState& st = states_[g][i];
    if (!IsText(f) || !f.validate) return true;
    Status s = f.validate(form_, f.value);
    st.error = s.ok() ? std::string() : s.error().message;
    return s.ok();
  }

  Outcome Forward();
  void Back();
  void Edit(const Key& key);
  void MoveOption(Field& f, FieldState& st, size_t to);
  void Toggle(Field& f, FieldState& st);
  Frame Render();
  void RenderField(size_t i, Frame& frame);

  Form& form_;
  Terminal& term_;
  std::vector<std::vector<FieldState>> states_;
  size_t group_ = 0;
  size_t field_ = 0;
  int drawn_rows_ = 0;
};

Outcome Session::Forward() {
  if (!Validate(group_, field_)) return Outcome::kContinue;
  const size_t count = form_.groups[group_].fields.size();
  if (field_ + 1 < count) {
    ++field_;
    return Outcome::kContinue;
  }
  // Submitting the page: every field on it must pass again, since a later
  // answer may have made an earlier one invalid.
  for (size_t i = 0; i < count; ++i) {
    if (!Validate(group_, i)) {
      field_ = i;
      return Outcome::kContinue;
    }
  }
  if (!SeekForward(group_ + 1)) return Outcome::kDone;
  field_ = 0;
  return Outcome::kContinue;
}

void Session::Back() {
  if (field_ > 0) {
    --field_;
  } else if (SeekBack(group_)) {
    field_ = form_.groups[group_].fields.size() - 1;
  }
}

void Session::MoveOption(Field& f, FieldState& st, size_t to) {
  if (f.options.empty()) return;
  st.cursor = std::min(to, f.options.size() - 1);
  if (f.kind == FieldKind::kSelect) f.value = f.options[st.cursor].value;
}

void Session::Toggle(Field& f, FieldState& st) {
  if (f.options.empty()) return;
  const std::string& toggled = f.options[st.cursor].value;
  auto has = [&](const std::string& v) {
    return std::find(f.chosen.begin(), f.chosen.end(), v) != f.chosen.end();
  };
  std::vector<std::string> next;
  for (const Option& o : f.options) {
    bool on = has(o.value);
    if (o.value == toggled) on = !on;
    if (on && std::find(next.begin(), next.end(), o.value) == next.end()) next.push_back(o.value);
  }
  f.chosen = std::move(next);
}

void Session::Edit(const Key& key) {
  Field& f = Current();
  FieldState& st = State();
  std::string& s = f.value;
  size_t& caret = st.cursor;
  caret = std::min(caret, s.size());
  // The line the line-editing keys work on: the caret's line of a
  // multi-line text, the whole text of a one-line input.
  const bool multi = f.kind == FieldKind::kText;
  const size_t lo = multi ? LineStart(s, caret) : 0;
  const size_t hi = multi ? LineEnd(s, caret) : s.size();
  switch (key.code) {
    case KeyCode::kEnter:
      if (!multi) return;
      s.insert(caret, "\n");
      ++caret;
      break;
    case KeyCode::kUp:
    case KeyCode::kDown: {
      if (!multi) return;
      const size_t column = CodePoints(s, lo, caret);
      if (key.code == KeyCode::kUp && lo > 0) {
        const size_t prev = LineStart(s, lo - 1);
        caret = AtColumn(s, prev, lo - 1, column);
      } else if (key.code == KeyCode::kDown && hi < s.size()) {
        caret = AtColumn(s, hi + 1, LineEnd(s, hi + 1), column);
      }
      return;
    }
    case KeyCode::kRune: {
      std::string r;
      text::AppendRune(r, key.rune);
      s.insert(caret, r);
      caret += r.size();
      break;
    }
    case KeyCode::kBackspace: {
      size_t from = PrevBoundary(s, caret);
      s.erase(from, caret - from);
      caret = from;
      break;
    }
    case KeyCode::kDelete:
    case KeyCode::kCtrlD:
      s.erase(caret, NextBoundary(s, caret) - caret);
      break;
    case KeyCode::kCtrlU:
      s.erase(lo, caret - lo);
      caret = lo;
      break;
    case KeyCode::kCtrlK:
      s.erase(caret, hi - caret);
      break;
    case KeyCode::kCtrlW: {
      size_t from = caret;
      while (from > lo && IsBlank(s[from - 1])) --from;
      while (from > lo && !IsBlank(s[from - 1])) from = PrevBoundary(s, from);
      s.erase(from, caret - from);
      caret = from;
      break;
    }
    case KeyCode::kLeft: caret = PrevBoundary(s, caret); return;
    case KeyCode::kRight: caret = NextBoundary(s, caret); return;
    case KeyCode::kHome:
    case KeyCode::kCtrlA: caret = lo; return;
    case KeyCode::kEnd:
    case KeyCode::kCtrlE: caret = hi; return;
    default: return;
  }
  Validate(group_, field_);
}

Outcome Session::Handle(const Key& key) {
  // In a multi-line text Enter breaks the line, so Ctrl-D (end of input, as
  // on a terminal) leaves it; Tab leaves every field.
  if (Current().kind == FieldKind::kText) {
    if (key.code == KeyCode::kCtrlD) return Forward();
    if (key.code == KeyCode::kEnter) {
      Edit(key);
      return Outcome::kContinue;
    }
  }
  switch (key.code) {
    case KeyCode::kCtrlC: return Outcome::kAborted;
    case KeyCode::kEnter:
    case KeyCode::kTab: return Forward();
    case KeyCode::kShiftTab: Back(); return Outcome::kContinue;
    default: break;
  }
  Field& f = Current();
  FieldState& st = State();
  switch (f.kind) {
    case FieldKind::kInput:
    case FieldKind::kText:
      Edit(key);
      break;
    case FieldKind::kSelect:
    case FieldKind::kMultiSelect:
      if (key.code == KeyCode::kUp && st.cursor > 0) MoveOption(f, st, st.cursor - 1);
      if (key.code == KeyCode::kDown) MoveOption(f, st, st.cursor + 1);
      if (key.code == KeyCode::kHome || key.code == KeyCode::kCtrlA) MoveOption(f, st, 0);
      if (key.code == KeyCode::kEnd || key.code == KeyCode::kCtrlE)
        MoveOption(f, st, f.options.size());
      if (f.kind == FieldKind::kMultiSelect && key.code == KeyCode::kRune && key.rune == U' ')
        Toggle(f, st);
      break;
    case FieldKind::kConfirm:
      if (key.code == KeyCode::kLeft) f.yes = true;
      if (key.code == KeyCode::kRight) f.yes = false;
      if (key.code == KeyCode::kRune) {
        if (key.rune == U' ') f.yes = !f.yes;
        if (key.rune == U'y' || key.rune == U'Y') f.yes = true;
        if (key.rune == U'n' || key.rune == U'N') f.yes = false;
      }
      break;
  }
  return Outcome::kContinue;
}

void Session::RenderField(size_t i, Frame& frame) {
  const Field& f = form_.groups[group_].fields[i];
  const FieldState& st = states_[group_][i];
  const bool focused = i == field_;
  std::vector<std::string>& lines = frame.lines;
  if (focused) frame.field_start = frame.focus = lines.size();
  const std::string bar = focused ? Styled(kCyan, "┃") + " " : "  ";
  lines.push_back(bar + (focused ? Styled(kBold, Printable(f.title)) : Printable(f.title)));
  if (!f.description.empty()) lines.push_back(bar + Styled(kDim, Printable(f.description)));
  switch (f.kind) {
    case FieldKind::kInput: {
      std::string line = bar + "> ";
      if (f.value.empty()) {
        if (focused) line += Styled(kReverse, " ");
        if (!f.placeholder.empty()) line += Styled(kDim, Printable(f.placeholder));
      } else if (!focused) {
        line += Printable(f.value);
      } else {
        size_t caret = std::min(st.cursor, f.value.size());
        size_t next = NextBoundary(f.value, caret);
        line += Printable(f.value.substr(0, caret));
        line += Styled(kReverse, caret < f.value.size()
                                     ? Printable(f.value.substr(caret, next - caret))
                                     : std::string(" "));
        line += Printable(f.value.substr(next));
      }
      if (focused) frame.focus = lines.size();
      lines.push_back(line);
      if (!st.error.empty()) lines.push_back(bar + Styled(kRed, "✗ " + Printable(st.error)));
      break;
    }
    case FieldKind::kText: {
      if (f.value.empty()) {
        std::string line = bar + "> ";
        if (focused) line += Styled(kReverse, " ");
        if (!f.placeholder.empty()) line += Styled(kDim, Printable(f.placeholder));
        if (focused) frame.focus = lines.size();
        lines.push_back(line);
      } else {
        // One row per line of the text, the caret drawn on its own line.
        const size_t caret = std::min(st.cursor, f.value.size());
        for (size_t start = 0;;) {
          const size_t end = LineEnd(f.value, start);
          std::string line = bar + "> ";
          if (focused && caret >= start && caret <= end) {
            size_t next = std::min(NextBoundary(f.value, caret), end);
            line += Printable(f.value.substr(start, caret - start));
            line += Styled(kReverse, caret < end ? Printable(f.value.substr(caret, next - caret))
                                                 : std::string(" "));
            line += Printable(f.value.substr(next, end - next));
            frame.focus = lines.size();
          } else {
            line += Printable(f.value.substr(start, end - start));
          }
          lines.push_back(line);
          if (end >= f.value.size()) break;
          start = end + 1;
        }
      }
      if (!st.error.empty()) lines.push_back(bar + Styled(kRed, "✗ " + Printable(st.error)));
      break;
    }
    case FieldKind::kSelect:
      for (size_t j = 0; j < f.options.size(); ++j) {
        std::string label = Printable(f.options[j].label);
        if (focused && j == st.cursor) frame.focus = lines.size();
        if (j == st.cursor)
          lines.push_back(bar + (focused ? Styled(kCyan, "> " + label) : "> " + label));
        else
          lines.push_back(bar + "  " + label);
      }
      break;
    case FieldKind::kMultiSelect:
      for (size_t j = 0; j < f.options.size(); ++j) {
        const Option& o = f.options[j];
        bool on = std::find(f.chosen.begin(), f.chosen.end(), o.value) != f.chosen.end();
        std::string item = std::string(on ? "[x] " : "[ ] ") + Printable(o.label);
        if (focused && j == st.cursor) frame.focus = lines.size();
        if (focused && j == st.cursor)
          lines.push_back(bar + Styled(kCyan, "> " + item));
        else
          lines.push_back(bar + "  " + item);
      }
      break;
    case FieldKind::kConfirm: {
      std::string yes = " " + Printable(f.affirmative) + " ";
      std::string no = " " + Printable(f.negative) + " ";
      if (focused) frame.focus = lines.size();
      lines.push_back(bar + (f.yes ? Styled(kReverse, yes) : yes) + "  " +
                      (f.yes ? no : Styled(kReverse, no)));
      break;
    }
  }
}

Frame Session::Render() {
  Frame frame;
  const size_t count = form_.groups[group_].fields.size();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) frame.lines.emplace_back();
    RenderField(i, frame);
  }
  return frame;
}

// The lines [begin, end) of `frame` to draw on a screen of `height` rows,
// `rows[i]` being the rows line i takes: all of them when they fit,
// otherwise a window that shows the focus line and as much of the focused
// field above it as fits.
std::pair<size_t, size_t> Window(const Frame& frame, const std::vector<int>& rows, int height) {
  const size_t n = rows.size();
  int total = 0;
  for (int r : rows) total += r;
  if (height <= 0 || total <= height) return {0, n};
  auto span = [&](size_t a, size_t b) {
    int sum = 0;
    for (size_t i = a; i < b; ++i) sum += rows[i];
    return sum;
  };
  size_t begin = std::min(frame.field_start, frame.focus);
  while (begin < frame.focus && span(begin, frame.focus + 1) > height) ++begin;
  size_t end = begin;
  int used = 0;
  while (end < n && used + rows[end] <= height) used += rows[end++];
  if (end == begin) end = begin + 1;  // one line taller than the screen
  while (begin > 0 && used + rows[begin - 1] <= height) used += rows[--begin];
  return {begin, end};
}

// Moves back to the first row of the previous drawing and clears from there.
std::string Rewind(int rows) {
  if (rows <= 0) return {};
  std::string out = "\r";
  if (rows > 1) out += "\x1b[" + std::to_string(rows - 1) + "A";
  return out + "\x1b[J";
}

void Session::Draw() {
  Frame frame = Render();
  const TerminalSize size = term_.size ? term_.size() : TerminalSize{};
  std::vector<int> rows;
  for (const std::string& line : frame.lines) {
    int width = DisplayWidth(line);
    rows.push_back(size.columns > 0 && width > size.columns
                       ? (width + size.columns - 1) / size.columns
                       : 1);
  }
  // One row stays free, so the drawing never pushes its own first row off
  // the screen, from where it could not be redrawn.
  auto [begin, end] = Window(frame, rows, size.rows - 1);
  std::string out = Rewind(drawn_rows_);
  drawn_rows_ = 0;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) out += "\r\n";
    out += frame.lines[i];
    drawn_rows_ += rows[i];
  }
  term_.write(out);
}

void Session::Clear() {
  term_.write(Rewind(drawn_rows_) + kShowCursor);
  drawn_rows_ = 0;
}

}  // namespace

Error AbortedError() { return MakeError(kAbortedText); }

bool IsAborted(const Error& e) {
  for (const Error* p = &e; p != nullptr; p = p->cause.get())
    if (p->message == kAbortedText) return true;
  return false;
}

Status RunOn(Form& form, Terminal& term) {
  Session session(form, term);
  if (!session.Start()) return Status::Ok();
  term.write(kHideCursor);
  session.Draw();
  std::string pending;
  for (;;) {
    Result<std::string> got = term.read(pending.empty() ? -1 : kEscapeWaitMs);
    if (!got.ok()) {
      session.Clear();
      return std::move(got).take_error();
    }
    // Nothing more came: an unfinished sequence is all there is.
    const bool more_may_follow = !got->empty();
    pending += *got;
    size_t pos = 0;
    while (pos < pending.size()) {
      Key key;
      size_t n = DecodeKey(std::string_view(pending).substr(pos), more_may_follow, &key);
      if (n == 0) break;
      pos += n;
      switch (session.Handle(key)) {
        case Outcome::kContinue: break;
        case Outcome::kDone: session.Clear(); return Status::Ok();
        case Outcome::kAborted: session.Clear(); return AbortedError();
      }
    }
    pending.erase(0, pos);
    session.Draw();
  }
}

Status Run(Form& form) {
  if (!stdinIsTerminal()) return MakeError("standard input is not a terminal");
  return WithTerminal([&form](Terminal& term) { return RunOn(form, term); });
}

}  // namespace vorlane::forms
