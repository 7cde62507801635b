#include "guard/payload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace vorlane::guard {
namespace {

using std::chrono::milliseconds;

// A pipe standing in for standard input; the test writes and closes it.
struct Pipe {
  int fds[2] = {-1, -1};
  bool reader_left_behind = false;
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    CloseWrite();
    // A reader left behind by a timed-out drain may still read this end:
    // it stays open (the close above ends that reader), so its number is
    // never reused under it.
    if (!reader_left_behind) ::close(fds[0]);
  }
  void Write(const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      ssize_t n = ::write(fds[1], s.data() + off, s.size() - off);
      ASSERT_GT(n, 0);
      off += static_cast<size_t>(n);
    }
  }
  void CloseWrite() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};

// The idle limit of these tests: short, since only the outcome is checked.
constexpr milliseconds kIdle{50};

TEST(DrainStdin, EndOfInputIsNotATimeout) {
  Pipe closed;
  closed.CloseWrite();
  Drained d = DrainStdin(closed.fds[0], kIdle);
  EXPECT_EQ(d.payload, "");
  EXPECT_FALSE(d.timed_out);

  // More than the 64 chunks of 32 KiB the queue holds, written while the
  // drain runs: everything arrives, in order.
  Pipe big;
  std::string data;
  for (int i = 0; data.size() < 3 * 1024 * 1024; ++i) data += std::to_string(i) + ",";
  std::thread writer([&] {
    big.Write(data);
    big.CloseWrite();
  });
  Drained all = DrainStdin(big.fds[0], milliseconds(5000));
  writer.join();
  EXPECT_FALSE(all.timed_out);
  EXPECT_EQ(all.payload, data);
}

TEST(DrainStdin, InputHeldOpenEndsAsTimedOutWithWhatArrived) {
  Pipe silent;  // never written, never closed
  silent.reader_left_behind = true;
  Drained none = DrainStdin(silent.fds[0], kIdle);
  EXPECT_TRUE(none.timed_out);
  EXPECT_EQ(none.payload, "");

  Pipe partial;
  partial.reader_left_behind = true;
  partial.Write("{\"tool_input\":");
  Drained some = DrainStdin(partial.fds[0], kIdle);
  EXPECT_TRUE(some.timed_out);
  EXPECT_EQ(some.payload, "{\"tool_input\":");
}

TEST(ExtractCommand, BareCommandsAndChosenMembers) {
  struct Case {
    std::string payload;
    std::string want;
  } cases[] = {
      {"", ""},
      {"  git status\n", "  git status\n"},  // a bare command is not trimmed
      {std::string("git\0push", 8), std::string("git\0push", 8)},
      {"\xEF\xBB\xBFgit push", "git push"},
      {"\xEF\xBB\xBF {\"command\":\"git push\"}", "git push"},
      {R"({"tool_input":{"command":""},"command":"git push"})", ""},
      {R"({"tool_input":{"command":5},"command":"ls"})", "ls"},
      {R"({"tool_input":"x","command":"ls"})", "ls"},
      {R"({"tool_input":null,"command":"ls"})", "ls"},
      {R"({"command":7,"tool_info":{"command_line":"git push"}})", "git push"},
      {R"({"hook_input":{"command":"git push"}})", "git push"},
      {R"({"cmd":"git push"})", ""},
      {R"({"command":"a","command":"b"})", "b"},  // a repeated member: the later one
      {R"({"command":"\ud83d\ude00 \ud800 \u00e9\n"})", "\xF0\x9F\x98\x80 \xEF\xBF\xBD \xC3\xA9\n"},
      {"{\"command\":\"a\xFF\"}", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = ExtractCommand(c.payload);
    ASSERT_TRUE(got.ok()) << c.payload << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.payload;
  }
}

TEST(ExtractCommand, Refusals) {
  for (std::string bad : {"{", "{\"command\":\"git push\"} trailing", "{\"command\":\"a\nb\"}",
                          "{\"command\":\"\\x\"}", "{} {}", "{\"a\":01}"}) {
    Result<std::string> got = ExtractCommand(bad);
    ASSERT_FALSE(got.ok()) << bad;
    EXPECT_EQ(got.error().message.rfind("payload JSON inválido: ", 0), 0u) << got.error().message;
    EXPECT_FALSE(isCommandContainsNUL(got.error()));
  }
  for (std::string nul : {R"({"command":"git\u0000push"})",
                          R"({"tool_input":{"command":"\u0000"}})"}) {
    Result<std::string> got = ExtractCommand(nul);
    ASSERT_FALSE(got.ok()) << nul;
    EXPECT_TRUE(isCommandContainsNUL(got.error()));
    EXPECT_EQ(got.error().message, "command contains NUL (\\u0000)");
  }
}

TEST(ExtractNested, FoundOnlyForStringMembersOfObjects) {
  Result<std::vector<jsonview::Member>> m = jsonview::Object(
      R"({"a":{"s":"x","e":"","n":null,"i":3},"b":[1],"c":"{\"s\":\"y\"}","d":null})");
  ASSERT_TRUE(m.ok());
  struct Case {
    const char* outer;
    const char* inner;
    bool found;
    const char* value;
  } cases[] = {
      {"a", "s", true, "x"},  {"a", "e", true, ""},   {"a", "n", false, ""},
      {"a", "i", false, ""},  {"a", "z", false, ""},  {"b", "s", false, ""},
      {"c", "s", false, ""},  {"d", "s", false, ""},  {"z", "s", false, ""},
  };
  for (const Case& c : cases) {
    Result<Nested> got = extractNested(*m, c.outer, c.inner);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->found, c.found) << c.outer << "." << c.inner;
    EXPECT_EQ(got->value, c.value) << c.outer << "." << c.inner;
  }
}

}  // namespace
}  // namespace vorlane::guard
