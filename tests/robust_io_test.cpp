// What commands do with files that git can commit or a user can leave behind:
// a link to a device, a named pipe or a folder where a document should be, a
// configuration holding bytes YAML does not allow, rewrites that fail midway,
// agent names that are no folder names, and control characters in document
// text shown on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vorlane::testing {
namespace {

namespace fs = std::filesystem;

// A run that hangs is killed after this long; nothing here is timed.
constexpr int kKillLimitMs = 20000;

RunResult RunLimited(const TempProject& p, const std::vector<std::string>& args) {
  RunOptions o;
  o.timeout_ms = kKillLimitMs;
  return p.Run(args, o);
}

enum class Odd { kDevZero, kFifo, kFolder };

const char* Name(Odd o) {
  switch (o) {
    case Odd::kDevZero: return "link to /dev/zero";
    case Odd::kFifo: return "named pipe";
    default: return "folder";
  }
}

// Puts something that is not a regular file at `rel`.
void Place(const TempProject& p, const std::string& rel, Odd odd) {
  const std::string path = p.Path(rel);
  fs::create_directories(fs::path(path).parent_path());
  switch (odd) {
    case Odd::kDevZero: fs::create_symlink("/dev/zero", path); break;
    case Odd::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case Odd::kFolder: fs::create_directories(path); break;
  }
}

// A vorlane.yaml that cannot be read leaves the defaults: every command that
// needs the configuration behaves as without the file.
TEST(RobustReading, UnreadableConfigurationLeavesTheDefaults) {
  for (Odd odd : {Odd::kDevZero, Odd::kFifo, Odd::kFolder}) {
    SCOPED_TRACE(Name(odd));
    TempProject plain, odd_project;
    Place(odd_project, "vorlane.yaml", odd);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"validate"}, {"status"}, {"roadmap", "list"}}) {
      RunResult want = plain.Run(args);
      RunResult got = RunLimited(odd_project, args);
      EXPECT_EQ(got.status, want.status) << args[0] << ": " << got.err;
      EXPECT_EQ(got.out, want.out) << args[0];
      EXPECT_EQ(got.err, want.err) << args[0];
    }
  }
}

// Each document command, with each kind of odd file where it reads one.
TEST(RobustReading, DocumentsThatAreNoRegularFiles) {
  const std::string req = "docs/req/REQ-2026-01-01-x.md";
  const std::string roadmap = "docs/roadmaps/wip/ROADMAP-2026-01-01-x.md";
  struct Case {
    std::string file;
    std::vector<std::string> args;
    Odd odd;
    int status;
    std::string out, err;  // "<root>" stands for the project directory
  } cases[] = {
      {req, {"req", "list"}, Odd::kDevZero, 0,
       "REQ-2026-01-01-x.md                                          unknown\n", ""},
      {req, {"req", "list"}, Odd::kFifo, 0,
       "REQ-2026-01-01-x.md                                          unknown\n", ""},
      {req, {"req", "move", "REQ-2026-01-01-x", "done"}, Odd::kFifo, 1, "",
       "Error: reading REQ: not a regular file\n"},
      {req, {"req", "move", "REQ-2026-01-01-x", "done"}, Odd::kDevZero, 1, "",
       "vorlane: refusing write to <root>/" + req + ": refusing reparse-point path \"<root>/" + req +
           "\" (mode Lrwxrwxrwx)\nError: refusing write to <root>/" + req +
           ": refusing reparse-point path \"<root>/" + req + "\" (mode Lrwxrwxrwx)\n"},
      {roadmap, {"roadmap", "show", "x"}, Odd::kDevZero, 1, "",
       "Error: read " + roadmap + ": not a regular file\n"},
      {roadmap, {"roadmap", "show", "x", "--json"}, Odd::kFifo, 1, "",
       "Error: read " + roadmap + ": not a regular file\n"},
      {roadmap, {"roadmap", "move", "x", "done"}, Odd::kFifo, 1, "",
       "Error: cannot verify readiness for done transition: not a regular file\n"},
      {"CHANGELOG.md", {"changelog"}, Odd::kDevZero, 1, "",
       "Error: read <root>/CHANGELOG.md: not a regular file\n"},
      {"CHANGELOG.md", {"changelog"}, Odd::kFolder, 1, "",
       "Error: read <root>/CHANGELOG.md: not a regular file\n"},
      {"vault/notes/index.md", {"note", "new", "Hello"}, Odd::kFifo, 1, "",
       "Error: atualizando index.md: lendo index.md: not a regular file\n"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += a + " ";
    SCOPED_TRACE(words + "with a " + Name(c.odd));
    TempProject p;
    Place(p, c.file, c.odd);
    RunResult r = RunLimited(p, c.args);
    auto rooted = [&](std::string s) {
      for (size_t at; (at = s.find("<root>")) != std::string::npos;) s.replace(at, 6, p.dir());
      return s;
    };
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.args[0] != "note") EXPECT_EQ(r.out, rooted(c.out));
    EXPECT_EQ(r.err, rooted(c.err));
  }
}

// YAML allows neither a raw NUL nor invalid UTF-8: such a file is malformed,
// not cut short or read as something else.
TEST(RobustReading, NulAndInvalidUTF8ConfigurationsAreMalformed) {
  for (const std::string& text : {std::string("req_dir: docs/req\0roadmap_dir: x\n", 34),
                                  std::string("req_dir: docs/\xff\xfe\n")}) {
    TempProject p;
    p.Write("vorlane.yaml", text);
    RunResult r = RunLimited(p, {"validate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do "
              "arquivo antes de continuar.\n");
  }
}

// A rewrite that cannot be completed leaves the document as it was, with no
// temporary file behind: here the write fails because the file-size limit
// is below the document's size, as on a full disk.
TEST(RobustWriting, FailedRewriteLeavesTheDocumentIntact) {
  TempProject p;
  const std::string req = "docs/req/REQ-2026-01-01-big.md";
  const std::string text = "---\nstatus: Open\n---\n\n# REQ: big\n\n" + std::string(4096, 'x') + "\n";
  p.Write(req, text);
  ASSERT_EQ(::chmod(p.Path(req).c_str(), 0640), 0);
  RunOptions o;
  o.timeout_ms = kKillLimitMs;
  RunResult r = p.Exec({"sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" req move big done",
                        VorlaneBinary()},
                       o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("Error: writing REQ: write " + p.Path("docs/req/.vorlane-tmp-")))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(": file too large\n")) << r.err;
  EXPECT_EQ(p.Read(req), text);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(p.Path("docs/req")))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"REQ-2026-01-01-big.md"});

  // Without the limit the same move rewrites the whole file and keeps its mode.
  r = RunLimited(p, {"req", "move", "big", "done"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(p.Read(req).starts_with("---\nstatus: done\n---\n"));
  EXPECT_EQ(fs::status(p.Path(req)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// An agent namespace is one visible folder name.
TEST(AgentNames, OnlyPlainFolderNames) {
  for (const std::string& agent : {".", "..", "a/b", "a\\b", "a\nb", "a\tb", "a\x1b[2Jb"}) {
    SCOPED_TRACE(agent);
    TempProject p;
    p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents: [alice, bob]\n");
    RunResult r = RunLimited(p, {"req", "new", "--agent", agent, "T"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Error: invalid agent namespace ")) << r.err;
    EXPECT_FALSE(p.Exists("docs/req/" + agent));
    EXPECT_FALSE(p.Exists("docs/roadmaps/" + agent));
  }
}

// Text read from documents reaches a terminal with its control characters
// escaped; machine-readable output is escaped by its own format already.
TEST(TerminalOutput, ControlCharactersInDocumentsAreEscaped) {
  TempProject p;
  p.Write("docs/adr/ADR-2026-01-01-x.md",
          "---\nstatus: Acc\x1b[2Jepted\n---\n# ADR\n\n> Date: 2026-01-01 | Status: Acc\x1b[2Jepted\n");
  p.Write("docs/req/REQ-2026-01-01-y.md", "---\nstatus: Op\ren\x07\n---\n# REQ\n");
  p.Write("docs/roadmaps/wip/ROADMAP-\x1b]0;t\x07.md", "# R\n");

  RunResult adrs = RunLimited(p, {"adr", "list"});
  EXPECT_NE(adrs.out.find("Acc\\x1b[2Jepted"), std::string::npos) << adrs.out;
  RunResult reqs = RunLimited(p, {"req", "list"});
  EXPECT_NE(reqs.out.find("Op\\ren\\a"), std::string::npos) << reqs.out;
  RunResult status = RunLimited(p, {"status"});
  EXPECT_NE(status.out.find("ROADMAP-\\x1b]0;t\\a.md"), std::string::npos) << status.out;
  RunResult context = RunLimited(p, {"context"});
  EXPECT_NE(context.out.find("Acc\\x1b[2Jepted"), std::string::npos) << context.out;
  for (const RunResult* r : {&adrs, &reqs, &status, &context})
    EXPECT_EQ(r->out.find_first_of("\x1b\r\x07"), std::string::npos) << r->out;

  RunResult json = RunLimited(p, {"context", "--format", "json"});
  EXPECT_NE(json.out.find("Acc\\u001b[2Jepted"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace vorlane::testing
