/*
 * Tests the barrier re-entry stack: decoding and encoding its JSON text, rebuilding a child's
 * environment, normalising wave labels, comparing roadmap files, and refusing nested evaluations.
 * EnterEvaluation is checked for re-entry first, then for depth, then for success, where the
 * environment it returns carries the stack with the new key last.
 */
#include "barrier/reentry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/testutil.h"

namespace vorlane::barrier {
namespace {

using Entries = std::vector<StackEntry>;

// Empty text, a JSON null and an empty array all decode to an empty stack, and a null element
// becomes an entry with both fields empty.
TEST(BarrierStack, DecodeAcceptsEntriesAsTheJSONReaderMatchesThem) {
  struct Case {
    const char* text;
    Entries want;
  } cases[] = {
      {"", {}},
      {"null", {}},
      {"[]", {}},
      {"[null]", {{"", ""}}},
      {R"([{"roadmap":"/a.md","wave":"2bis"},{"roadmap":"/b.md","wave":"1"}])",
       {{"/a.md", "2bis"}, {"/b.md", "1"}}},
      // keys without regard to case, other keys and null members ignored
      {R"([{"ROADMAP":"/a.md","Wave":"1","extra":[1]},{"roadmap":null}])",
       {{"/a.md", "1"}, {"", ""}}},
      // the exact spelling wins over a case variant
      {R"([{"Roadmap":"/no.md","roadmap":"/yes.md"}])", {{"/yes.md", ""}}},
  };
  for (const Case& c : cases) {
    Result<Entries> got = DecodeStack(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

// Each refusal names the JSON type it found; for a bad member it also gives the entry's index and
// the key, so "entry 1" means the second element.
TEST(BarrierStack, DecodeRefusesAnythingElse) {
  struct Case {
    const char* text;
    const char* want;  // "" = the parser's own description
  } cases[] = {
      {"not json", ""},
      {"[", ""},
      {R"({"roadmap":"/a.md"})", "an object is not an array of entries"},
      {R"("[]")", "a string is not an array of entries"},
      {"[1]", "entry 0 is a number, not an object"},
      {R"([{}, {"wave": 2}])", "entry 1: \"wave\" is a number, not a string"},
      {R"([{"roadmap": ["x"]}])", "entry 0: \"roadmap\" is an array, not a string"},
  };
  for (const Case& c : cases) {
    Result<Entries> got = DecodeStack(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    // An empty expectation pins no wording and only asks for some message, which the check after
    // this block covers.
    if (*c.want != '\0') {
      EXPECT_EQ(got.error().message, c.want) << c.text;
    }
    EXPECT_FALSE(got.error().message.empty()) << c.text;
  }
}

TEST(BarrierStack, EncodeIsCompactEscapedAndReadsBack) {
  Entries stack = {{"/p/<a&b>.md", "2bis"}, {"/q/ü.md", "10"}};
  const std::string text = EncodeStack(stack);
  EXPECT_EQ(text,
            R"([{"roadmap":"/p/\u003ca\u0026b\u003e.md","wave":"2bis"},)"
            R"({"roadmap":"/q/ü.md","wave":"10"}])");
  EXPECT_EQ(*DecodeStack(text), stack);
  EXPECT_EQ(EncodeStack({}), "[]");
}

// Any entry whose name matches the variable in any letter case is dropped, even one with no '='. A
// longer name that shares the prefix is kept, and the other entries keep their order.
TEST(BarrierStack, ChildEnvironmentDropsEveryCaseOfTheVariableAndAppendsItLast) {
  const std::vector<std::string> env = {
      "A=1",  "VORLANE_BARRIER_STACK=[old]", "vorlane_barrier_stack=x", "B==2",
      "Vorlane_Barrier_Stack", "VORLANE_BARRIER_STACKS=kept", "C="};
  EXPECT_EQ(buildChildEnv({{"/r.md", "1"}}, env),
            (std::vector<std::string>{"A=1", "B==2", "VORLANE_BARRIER_STACKS=kept", "C=",
                                      R"(VORLANE_BARRIER_STACK=[{"roadmap":"/r.md","wave":"1"}])"}));
}

// Leading zeros go and the hyphen is dropped, so 010-a1 gives 10a1, while the suffix keeps its
// letter case.
TEST(BarrierStack, WaveKeyIsNumberAndSuffixAsWritten) {
  struct Case {
    const char* label;
    const char* want;
  } cases[] = {{"2", "2"}, {"02", "2"}, {"2-bis", "2bis"}, {"2-BIS", "2BIS"}, {"2bis", "2bis"},
               {"010-a1", "10a1"}};
  for (const Case& c : cases) EXPECT_EQ(WaveKey(c.label), c.want) << c.label;
}

TEST(BarrierStack, SameFileByPathOrByDeviceAndInode) {
  testutil::TempDir t;
  t.Write("wip/r.md", "x");
  t.Write("other.md", "x");
  std::filesystem::create_symlink(t / "wip", t / "link");
  ASSERT_EQ(::link((t / "wip/r.md").c_str(), (t / "hard.md").c_str()), 0);
  EXPECT_TRUE(sameRoadmapFile(t / "wip/r.md", t / "link/r.md"));
  EXPECT_TRUE(sameRoadmapFile(t / "wip/r.md", t / "hard.md"));
  EXPECT_FALSE(sameRoadmapFile(t / "wip/r.md", t / "other.md"));
  // With no file to stat, identical path texts still count as the same, but a missing path does
  // not match an existing file.
  EXPECT_TRUE(sameRoadmapFile(t / "gone.md", t / "gone.md"));  // same text
  EXPECT_FALSE(sameRoadmapFile(t / "gone.md", t / "wip/r.md"));

  // The key resolves links: a path through the linked folder names the file.
  EXPECT_EQ(barrierReentryKey(t / "link/r.md", "02"), (StackEntry{t / "wip/r.md", "2"}));
  // A path that does not exist is kept as given rather than resolved.
  EXPECT_EQ(barrierReentryKey(t / "link/gone.md", "1").roadmap, t / "link/gone.md");
}

TEST(BarrierStack, EnterRefusesTheSameEvaluationThenDepth) {
  testutil::TempDir t;
  t.Write("r.md", "x");
  const StackEntry key{t / "r.md", "1"};
  const StackEntry other{t / "o.md", "1"};

  // The stack holds r.md wave 1 under another entry, and the message echoes the label as passed
  // (01), not the normalised wave.
  Result<std::vector<std::string>> same =
      EnterEvaluation(EncodeStack({other, {t / "r.md", "1"}}), key, "r.md", "01");
  ASSERT_FALSE(same.ok());
  EXPECT_EQ(same.error().kind, ErrorKind::kUsage);
  EXPECT_EQ(same.error().message,
            "reentrant call — r.md wave 01 is already being evaluated by an enclosing barrier");

  // Re-entry is judged before depth.
  Entries four = {other, other, other, {t / "r.md", "1"}};
  EXPECT_EQ(EnterEvaluation(EncodeStack(four), key, "r.md", "1").error().message.substr(0, 15),
            "reentrant call ");
  // With no match, the same four entries exceed the depth limit, so four enclosing barriers are
  // already too many.
  four.back() = {t / "r.md", "2"};
  EXPECT_EQ(EnterEvaluation(EncodeStack(four), key, "r.md", "1").error().message,
            "evaluation depth limit exceeded (4 nested barriers) — possible reentrant call via "
            "indirection");

  Result<std::vector<std::string>> bad = EnterEvaluation("{", key, "r.md", "1");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message.rfind("VORLANE_BARRIER_STACK is malformed: ", 0), 0u);

  // Three entries pass, and the returned environment ends with the given stack plus the key
  // appended.
  four.pop_back();
  Result<std::vector<std::string>> three = EnterEvaluation(EncodeStack(four), key, "r.md", "1");
  ASSERT_TRUE(three.ok());
  four.push_back(key);
  EXPECT_EQ(three->back(), "VORLANE_BARRIER_STACK=" + EncodeStack(four));
}

}  // namespace
}  // namespace vorlane::barrier
