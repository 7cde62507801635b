#include "guard/credential_detect.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "base/runenv.h"

namespace vorlane::guard {
namespace {

const std::string kJWT = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
const std::string kAWS = "AKIAIOSFODNN7EXAMPLE";

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// A JSON payload of a shell tool call run in `cwd`.
std::string Call(const std::string& command, const std::string& cwd = "") {
  std::string p = R"({"tool_name":"Bash","tool_input":{"command":)" + Quoted(command) + "}";
  if (!cwd.empty()) p += R"(,"tool_info":{"cwd":)" + Quoted(cwd) + "}";
  return p + "}";
}

struct CredentialDetect : ::testing::Test {
  testutil::TempDir t;
  void SetUp() override {
    t.Write(".env", "TOKEN=" + kJWT + "\n");
    t.Write("notes.txt", "key " + kAWS + "\n");
    t.Write("a.env", "nothing here\n");
    t.Write(".hidden.env", kAWS);
    t.Write("$TMP", kJWT);  // a file named like the variable: read only when not ephemeral
  }
};

TEST_F(CredentialDetect, Layers) {
  const std::string d = t.dir;
  std::string nested25 = R"({"command":"cat )" + d + R"(/.env"})";
  std::string nested3 = nested25;
  for (int i = 0; i < 25; ++i) nested25 = R"({"a":)" + nested25 + "}";
  for (int i = 0; i < 3; ++i) nested3 = R"({"a":[)" + nested3 + "]}";
  struct Case {
    std::string payload;
    std::string want;
  } cases[] = {
      // Anywhere in the payload, whatever the tool.
      {R"({"tool_response":"got )" + kJWT + R"("})", "JWT"},
      {"plain " + kAWS, "AWS access key"},
      {kAWS + " and " + kJWT, "JWT"},
      {"AKIAIOSFODNN7EXAMPL", ""},
      {"AKIAiosfodnn7example", ""},
      {"eyJhbGci.eyJzdWIi.", ""},
      // Files the command reads or writes.
      {Call("cat .env", d), "JWT"},
      {Call("head -n1 " + d + "/.env"), "JWT"},
      {Call("echo x >> notes.txt", d), "AWS access key"},
      {Call("echo x >\"notes.txt\"", d), "AWS access key"},
      {Call("echo x > $TMP", d), "JWT"},
      {Call("TMP=$(mktemp); echo x > $TMP", d), ""},
      {Call("ls .env", d), ""},  // not a reader command
      {Call("grep -r key " + d + "/*.env"), ""},  // dot files left out
      {Call("cat " + d + "/.*env"), "JWT"},
      {Call("grep key " + d + "/[!a]otes.txt"), "AWS access key"},
      // A plain echo into /dev/null is exempt; anything more is not.
      {Call("echo " + kJWT + " > /dev/null"), ""},
      {Call("echo " + kJWT + " 2>&1 > /dev/null"), ""},
      {Call("/bin/echo " + kJWT + " >/dev/null"), ""},
      {Call("echo " + kJWT + " > out.txt"), "JWT"},
      {Call("echo " + kJWT + " > /dev/null | tee x"), "JWT"},
      {Call("echo " + kJWT + " > /dev/null && true"), "JWT"},
      {Call("echo " + kJWT), "JWT"},
      {Call("cat " + kJWT + " > /dev/null"), "JWT"},
      // File writes: the content counts, a command inside them does not.
      {R"({"tool_name":"fs_write","tool_input":{"content":")" + kJWT + R"("}})", "JWT"},
      {R"({"tool_name":"fs_write","tool_input":{"command":"cat )" + d + R"(/.env"}})", ""},
      // The deep scan stops at depth 20.
      {nested3, "JWT"},
      {nested25, ""},
      // A payload that is not JSON: command members found by text.
      {R"(x {\"command\": \"cat )" + d + R"(/.env\"})", "JWT"},
      {"x \"command\":\"echo " + kJWT + " > /dev/null\"", ""},
      {"echo y > " + d + "/notes.txt", "AWS access key"},
      {"cat " + d + "/.env", ""},  // a bare command is not read as a reader command
  };
  for (const Case& c : cases) EXPECT_EQ(credDetect(c.payload), c.want) << c.payload;
}

TEST_F(CredentialDetect, OnlySmallRegularFilesAreRead) {
  std::string big(kScanFileLimit - kJWT.size(), 'x');
  t.Write("under", big.substr(1) + kJWT);
  t.Write("limit", big + kJWT);
  EXPECT_EQ(credScanFile(t / "under"), "JWT");
  EXPECT_EQ(credScanFile(t / "limit"), "");
  EXPECT_EQ(credScanFile("\"" + t / ".env" + "\"},"), "JWT");
  EXPECT_EQ(credScanFile(t / "missing"), "");
  EXPECT_EQ(credScanFile(t.dir), "");
  EXPECT_EQ(credScanFile("/dev/zero"), "");
}

TEST(CredentialCommands, SimpleCommandsAndShellMetacharacters) {
  struct Case {
    std::string command;
    bool simple;
  } cases[] = {
      {"echo a", true},        {"printf.exe a", true},   {"/usr/bin/echo a >&2", true},
      {"echo a 2>&-", true},   {"echo a; b", false},     {"echo a\nb", false},
      {"echo `a`", false},     {"echo $(a)", false},     {"echo <(a)", false},
      {"echo a & b", false},   {"&echo", false},         {"12&echo", false},
      {"echo a >&x", false},   {"ls a", false},          {"", false},
      {"echo a > x", true},    {"echo $HOME", true},
  };
  for (const Case& c : cases) EXPECT_EQ(credIsSimpleCmd(c.command), c.simple) << c.command;
}

TEST(CredentialPaths, WindowsDrivePathsOnWindowsHostsOnly) {
  std::string saved = runenv::hostOS;
  runenv::hostOS = "windows";
  CredExtraction ex =
      credExtractCmdAndCwd(R"({"tool_name":"Bash","tool_info":{"cwd":"/c/work"},"command":"ls"})");
  EXPECT_EQ(ex.cwd, "C:/work");
  EXPECT_EQ(ex.command, "ls");
  EXPECT_EQ(credNormalizeWindowsPath("/cygdrive/d", "windows", "Bash"), "D:/");
  EXPECT_EQ(credNormalizeWindowsPath("/c/x", "windows", "PWSH.EXE"), "/c/x");
  EXPECT_EQ(credNormalizeWindowsPath("/cd/x", "windows", "Bash"), "/cd/x");
  runenv::hostOS = "linux";
  EXPECT_EQ(credExtractCmdAndCwd(R"({"tool_info":{"cwd":"/c/work"}})").cwd, "/c/work");
  runenv::hostOS = saved;
}

TEST(CredentialExtraction, CommandPlaces) {
  struct Case {
    std::string payload;
    std::string command;
    bool is_json;
  } cases[] = {
      {R"({"tool_input":{"command":""},"command":"a"})", "a", true},  // empty nested: next place
      {R"({"command":"","tool_info":{"command_line":"b"}})", "", true},  // empty top level counts
      {R"({"tool_input":{"command":"x\u0000"},"hook_input":{"command":"c"}})", "c", true},
      {R"({"tool_name":"fs_write","command":"a"})", "", true},
      {"{broken", "", false},
      {"ls", "", false},
  };
  for (const Case& c : cases) {
    CredExtraction ex = credExtractCmdAndCwd(c.payload);
    EXPECT_EQ(ex.command, c.command) << c.payload;
    EXPECT_EQ(ex.is_json, c.is_json) << c.payload;
  }
}

}  // namespace
}  // namespace vorlane::guard
