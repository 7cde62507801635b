#include "forms/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::forms {
namespace {

// A terminal that hands out the scripted reads in order and records what is
// drawn. An empty chunk is a read whose time ran out; after the script the
// input ends.
struct ScriptedTerminal {
  std::vector<std::string> reads;
  size_t next = 0;
  std::string drawn;
  std::vector<std::string> writes;  ///< one entry per drawing
  Terminal term;

  explicit ScriptedTerminal(std::vector<std::string> script) : reads(std::move(script)) {
    term.read = [this](int) -> Result<std::string> {
      if (next >= reads.size()) return MakeError("terminal input ended");
      return reads[next++];
    };
    term.write = [this](std::string_view b) {
      drawn.append(b);
      writes.emplace_back(b);
    };
    term.size = [] { return TerminalSize{80, 24}; };
  }
};

Status RunScript(Form& form, std::vector<std::string> script, std::string* drawn = nullptr) {
  ScriptedTerminal t(std::move(script));
  Status s = RunOn(form, t.term);
  if (drawn != nullptr) *drawn = t.drawn;
  return s;
}

const std::vector<Option> kABC = {{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "c"}};

TEST(FormsRunOn, TextInputEditsUtf8AndSplitSequences) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<std::string> script;
    std::string want;
  } cases[] = {
      {"keeps the initial value", "docs/req", {"\r"}, "docs/req"},
      {"appends to it", "docs/", {"adr\r"}, "docs/adr"},
      {"clears and types UTF-8", "x", {"\x15", "ação 日本\r"}, "ação 日本"},
      {"backspace removes a whole character", "", {"añ\x7f\x7f", "b\r"}, "b"},
      {"a character split over reads", "", {"\xc3", "\xa7", "\r"}, "ç"},
      {"left arrow split over reads", "ab", {"\x1b", "[D", "X\r"}, "aXb"},
      {"left, home, end, delete", "abc", {"\x1b[D\x1b[D\x1b[3~", "\x1b[HZ\x1b[F!\r"}, "Zac!"},
      {"escape alone is ignored", "ab", {"\x1b", "", "[D\r"}, "ab[D"},
      {"ctrl-w drops the last word", "one two  ", {"\x17\r"}, "one "},
      {"ctrl-k drops the rest", "abcdef", {"\x01\x1b[C\x1b[C\x0b\r"}, "ab"},
      {"unknown sequences never reach the text", "", {"a\x1b[15~\x1b[200~b\x02\r"}, "ab"},
  };
  for (const Case& c : cases) {
    Form form;
    form.groups.push_back({{Input("k", "Title", c.initial)}, nullptr});
    ASSERT_TRUE(RunScript(form, c.script).ok()) << c.name;
    EXPECT_EQ(form.Value("k"), c.want) << c.name;
  }
}

TEST(FormsRunOn, MultiLineTextBreaksLinesAndLeavesOnCtrlDOrTab) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<std::string> script;
    std::string want;
  } cases[] = {
      {"enter breaks the line, ctrl-d leaves", "", {"one\rtwo\x04"}, "one\ntwo"},
      {"a pasted block keeps its lines", "", {"a\nb\r\nc", "\t"}, "a\nb\n\nc"},
      {"nothing typed", "", {"\x04"}, ""},
      {"home, ctrl-u and ctrl-k stay on their line", "ab\ncd\nef",
       {"\x1b[A\x01X\x0b", "\x1b[A\x15\x04"}, "b\nX\nef"},
      {"up and down keep the column in characters, clamped to short lines", "çã\nabcdef",
       {"\x1b[A1\x1b[B2", "\x04"}, "çã1\nabc2def"},
      {"up on the first line and down on the last stay", "ab",
       {"\x1b[A\x1b[B!\x04"}, "ab!"},
      {"backspace at a line start joins the lines", "ab\n", {"\x7f" "c\x04"}, "abc"},
      {"ctrl-w stops at the line start", "one\ntwo", {"\x17\x17\x04"}, "one\n"},
  };
  for (const Case& c : cases) {
    Form form;
    form.groups.push_back({{Text("k", "Title", c.initial), Input("next", "Next")}, nullptr});
    // Leaving the text moves on to the next field, where Enter submits.
    std::vector<std::string> script = c.script;
    script.push_back("\r");
    ASSERT_TRUE(RunScript(form, script).ok()) << c.name;
    EXPECT_EQ(form.Value("k"), c.want) << c.name;
  }

  // Enter never leaves the text, so this script ends inside it; in a one-line
  // input Ctrl-D still deletes and Enter still submits.
  Form stays;
  stays.groups.push_back({{Text("k", "Title")}, nullptr});
  Status s = RunScript(stays, {"a\r\r\r"});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(stays.Value("k"), "a\n\n\n");
  Form input;
  input.groups.push_back({{Input("k", "Title", "abc")}, nullptr});
  ASSERT_TRUE(RunScript(input, {"\x01\x04\r"}).ok());
  EXPECT_EQ(input.Value("k"), "bc");

  // Every line is drawn on its own row, control characters made harmless.
  Form drawn_form;
  drawn_form.groups.push_back({{Text("k", "Title", "first\nsec\x1b[2Jond")}, nullptr});
  std::string drawn;
  ASSERT_TRUE(RunScript(drawn_form, {"\x04"}, &drawn).ok());
  EXPECT_NE(drawn.find("> first\r\n"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("> sec\xEF\xBF\xBD[2Jond"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("\x1b[2J"), std::string::npos);
}

TEST(FormsRunOn, SelectMultiSelectAndConfirm) {
  Form form;
  form.groups.push_back({{Select("sel", "Pick", kABC, "b"),
                          MultiSelect("multi", "Several", kABC, {"c"}),
                          Confirm("ok", "Sure?", false)},
                         nullptr});
  // select: from b down twice (stops at the end), up once → b;
  // multi: toggle a, c off, and b (chosen kept in option order);
  // confirm: y, then right arrow (no), then space (yes).
  Status s = RunScript(form, {"\x1b[B\x1b[B\x1b[A\r", " \x1b[B \x1b[B \r", "y\x1b[C \r"});
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_EQ(form.Value("sel"), "b");
  EXPECT_EQ(form.Chosen("multi"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(form.Confirmed("ok"));

  // An initial value naming no option starts on the first one.
  Form other;
  other.groups.push_back({{Select("sel", "Pick", kABC, "zzz")}, nullptr});
  ASSERT_TRUE(RunScript(other, {"\r"}).ok());
  EXPECT_EQ(other.Value("sel"), "a");
}

// Page 2 is shown only when page 1 chose "b"; page 3 always.
Form BranchingForm() {
  Form form;
  form.groups.push_back({{Select("kind", "Kind", kABC)}, nullptr});
  form.groups.push_back(
      {{Input("extra", "Extra", "untouched")},
       [](const Form& f) { return f.Value("kind") != "b"; }});
  form.groups.push_back({{Input("last", "Last")}, nullptr});
  return form;
}

TEST(FormsRunOn, PagesHiddenByAnEarlierAnswerAreSkipped) {
  Form skipped = BranchingForm();
  ASSERT_TRUE(RunScript(skipped, {"\r", "z\r"}).ok());
  EXPECT_EQ(skipped.Value("extra"), "untouched");
  EXPECT_EQ(skipped.Value("last"), "z");

  Form shown = BranchingForm();
  ASSERT_TRUE(RunScript(shown, {"\x1b[B\r", "!\r", "z\r"}).ok());
  EXPECT_EQ(shown.Value("extra"), "untouched!");
  EXPECT_EQ(shown.Value("last"), "z");

  // Shift-Tab goes back a page; changing the answer there hides page 2 again.
  Form back = BranchingForm();
  ASSERT_TRUE(RunScript(back, {"\x1b[B\r", "\x1b[Z", "\x1b[A\r", "z\r"}).ok());
  EXPECT_EQ(back.Value("kind"), "a");
  EXPECT_EQ(back.Value("extra"), "untouched");
}

TEST(FormsRunOn, ValidationAsTypedKeepsTheFormFromAdvancing) {
  Form form;
  Field name = Input("name", "Name");
  name.validate = [](const Form&, const std::string& v) -> Status {
    if (v.empty()) return MakeError("must not be empty");
    return Status::Ok();
  };
  Field again = Input("again", "Again");
  // The check may read other answers.
  again.validate = [](const Form& f, const std::string& v) -> Status {
    if (v == f.Value("name")) return MakeError("same as name");
    return Status::Ok();
  };
  form.groups.push_back({{name, again}, nullptr});
  std::string drawn;
  // Enter on the empty name stays; "x" then Enter moves on; "x" is refused
  // for the second field, so its Enter stays too; "y" passes.
  ASSERT_TRUE(RunScript(form, {"\r", "x\r", "x\r", "\x7fy\r"}, &drawn).ok());
  EXPECT_EQ(form.Value("name"), "x");
  EXPECT_EQ(form.Value("again"), "y");
  EXPECT_NE(drawn.find("must not be empty"), std::string::npos);
  EXPECT_NE(drawn.find("same as name"), std::string::npos);

  // Submitting a page checks every field again: an answer given later can
  // make an earlier one invalid, and the focus then goes back to it.
  Form pair;
  Field first = Input("first", "First");
  first.validate = [](const Form& f, const std::string& v) -> Status {
    if (v == f.Value("second")) return MakeError("differ from second");
    return Status::Ok();
  };
  pair.groups.push_back({{first, Input("second", "Second")}, nullptr});
  // first "x", second "x": the page is refused and the focus is on first,
  // where "y" is added; then Tab moves on and Enter submits.
  ASSERT_TRUE(RunScript(pair, {"x\t", "x\r", "y\t", "\r"}, &drawn).ok());
  EXPECT_EQ(pair.Value("first"), "xy");
  EXPECT_EQ(pair.Value("second"), "x");
  EXPECT_NE(drawn.find("differ from second"), std::string::npos);

  // Shift-Tab leaves an invalid field without a word.
  Form back;
  back.groups.push_back({{Input("a", "A"), name}, nullptr});
  ASSERT_TRUE(RunScript(back, {"\t", "\x1b[Z", "1\t", "n\r"}).ok());
  EXPECT_EQ(back.Value("a"), "1");
  EXPECT_EQ(back.Value("name"), "n");
}

TEST(FormsRunOn, AbortEndOfInputAndEmptyForms) {
  Form form;
  form.groups.push_back({{Input("k", "Title", "v")}, nullptr});
  std::string drawn;
  Status s = RunScript(form, {"ab", "\x03", "never read"}, &drawn);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "user aborted");
  EXPECT_TRUE(IsAborted(s.error()));
  EXPECT_TRUE(IsAborted(Wrap("erro no wizard", s.error())));
  // The drawing is taken away and the cursor shown again.
  EXPECT_EQ(drawn.substr(drawn.size() - 6), "\x1b[?25h");

  Status ended = RunScript(form, {"abc"});
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error().message, "terminal input ended");
  EXPECT_FALSE(IsAborted(ended.error()));

  // Nothing to show: no read, no drawing.
  Form none;
  none.groups.push_back({{Input("k", "T")}, [](const Form&) { return true; }});
  none.groups.push_back({{}, nullptr});
  ScriptedTerminal t({});
  EXPECT_TRUE(RunOn(none, t.term).ok());
  EXPECT_EQ(t.drawn, "");
}

TEST(FormsRunOn, DrawsUserTextHarmlessly) {
  Form form;
  form.groups.push_back({{Input("k", "Title \x1b]0;x\x07", "a\x1b[2Jb")}, nullptr});
  std::string drawn;
  ASSERT_TRUE(RunScript(form, {"\r"}, &drawn).ok());
  EXPECT_EQ(drawn.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(drawn.find("\x1b]"), std::string::npos);
  EXPECT_NE(drawn.find("a\xEF\xBF\xBD[2Jb"), std::string::npos);
}

TEST(FormsRunOn, RedrawReturnsOverWrappedLines) {
  Form form;
  form.groups.push_back({{Input("k", "T", std::string(100, 'x'))}, nullptr});
  ScriptedTerminal t({"y", "\r"});
  t.term.size = [] { return TerminalSize{40, 24}; };
  ASSERT_TRUE(RunOn(form, t.term).ok());
  // Title (1 row) and the 104-column input line (3 rows at 40 columns): the
  // redraw after "y" climbs 3 rows to the title row.
  EXPECT_NE(t.drawn.find("\r\x1b[3A\x1b[J"), std::string::npos) << t.drawn;
}

TEST(FormsRunOn, TallPagesShowAWindowAroundTheFocus) {
  Form form;
  Group page;
  for (int i = 0; i < 12; ++i) {
    Field f = Input("f" + std::to_string(i), "Field " + std::to_string(i) + ":");
    f.description = "help";
    page.fields.push_back(f);
  }
  form.groups.push_back(page);
  form.groups.push_back({{Select("long", "Many", std::vector<Option>(30, {"opt", "o"}))}, nullptr});
  form.Find("long")->options[29] = {"the last one", "z"};
  // Tab through the twelve fields (each its own read, so each gets drawn),
  // then to the end of the long select.
  std::vector<std::string> script(11, "\t");
  script.push_back("\r");
  script.push_back("\x1b[F");
  script.push_back("\r");
  ScriptedTerminal t(script);
  t.term.size = [] { return TerminalSize{80, 10}; };
  ASSERT_TRUE(RunOn(form, t.term).ok());
  EXPECT_EQ(form.Value("long"), "z");
  // Frames: hide-cursor, first drawing, one per read, the final clear.
  ASSERT_EQ(t.writes.size(), 1 + 1 + script.size() + 1 - 1);
  const std::string& first = t.writes[1];
  EXPECT_NE(first.find("Field 0:"), std::string::npos);
  EXPECT_EQ(first.find("Field 3:"), std::string::npos);  // 4 lines per field, 9 rows
  const std::string& last_field = t.writes[12];
  EXPECT_NE(last_field.find("Field 11:"), std::string::npos);
  EXPECT_EQ(last_field.find("Field 9:"), std::string::npos);
  const std::string& end_of_list = t.writes[14];
  EXPECT_NE(end_of_list.find("the last one"), std::string::npos);
  EXPECT_EQ(end_of_list.find("Many"), std::string::npos);
  for (const std::string& w : t.writes) {
    size_t newlines = 0;
    for (size_t at = w.find("\r\n"); at != std::string::npos; at = w.find("\r\n", at + 1))
      ++newlines;
    EXPECT_LE(newlines, 8u) << w;  // at most 9 rows drawn
  }
}

TEST(FormsRun, RefusesWithoutATerminal) {
  auto saved = stdinIsTerminal;
  stdinIsTerminal = [] { return false; };
  Form form;
  form.groups.push_back({{Input("k", "T", "v")}, nullptr});
  Status s = forms::Run(form);
  stdinIsTerminal = saved;
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "standard input is not a terminal");
  EXPECT_EQ(form.Value("k"), "v");
}

}  // namespace
}  // namespace vorlane::forms
