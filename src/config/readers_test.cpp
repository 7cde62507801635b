/*
 * Checks the tolerant readers against texts and temporary project roots. Valid settings are read,
 * while malformed YAML, a top-level sequence and an alias bomb give the starting record instead of
 * an error. ExpandPath's tilde rules are tested here as well, with HOME set.
 */
#include "config/readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/testutil.h"
#include "config/expand_path.h"

namespace vorlane::config {
namespace {

using testutil::ScopedEnv;
using testutil::TempDir;

// An alias bomb followed by settings a tolerant reader must not take from it.
std::string AliasBomb() {
  return testutil::AliasBomb("l") +
         "roadmap_namespacing: per-agent\nreq_dir: bombed\nrules: {stale_wip: off}\n";
}

TEST(ConfigReaders, ParseDirsFromContent) {
  ScopedEnv home("HOME", "/home/tester");
  struct Case {
    std::string text;
    std::string req, roadmap, adr;
  };
  // A second document does not make this reader fail: the first document's req_dir is used,
  // whereas ParseConfig rejects two documents. The adr column is comma-joined, and "" stands for
  // an empty list.
  const Case cases[] = {
      {"req_dir: reqs\nadr_dirs: [~/adr, d]\n", "reqs", "docs/roadmaps", "/home/tester/adr,d"},
      {"roadmap_dir: plans\nadr_dirs: []\n", "docs/req", "plans", ""},
      {"req_dir: [not, valid\n", "docs/req", "docs/roadmaps", "docs/adr"},
      {"- req_dir: x\n", "docs/req", "docs/roadmaps", "docs/adr"},
      {"req_dir: first\n---\nreq_dir: second\n", "first", "docs/roadmaps", "docs/adr"},
      {AliasBomb(), "docs/req", "docs/roadmaps", "docs/adr"},
  };
  for (const Case& c : cases) {
    ProjectDirs d = ParseDirsFromContent(c.text);
    std::string adr;
    for (const std::string& a : d.ADRDirs) adr += (adr.empty() ? "" : ",") + a;
    EXPECT_EQ(d.REQDir, c.req) << c.text;
    EXPECT_EQ(d.RoadmapDir, c.roadmap) << c.text;
    EXPECT_EQ(adr, c.adr) << c.text;
  }
}

TEST(ConfigReaders, ParseRulesFromContentHasOnlyDeclaredRules) {
  using Rules = std::map<std::string, std::string>;
  // Only the rules written in the text come back, with no defaults, and the entry holding a list
  // is dropped.
  EXPECT_EQ(ParseRulesFromContent("rules: {stale_wip: error, adr_orphan: [x], mine: off}\n"),
            (Rules{{"stale_wip", "error"}, {"mine", "off"}}));
  EXPECT_EQ(ParseRulesFromContent("req_dir: x\n"), Rules{});
  EXPECT_EQ(ParseRulesFromContent("rules: [\n"), Rules{});
  EXPECT_EQ(ParseRulesFromContent(AliasBomb()), Rules{});
}

TEST(ConfigReaders, ReadNamespacingConfig) {
  // A fresh TempDir without vorlane.yaml gives the values used when the file cannot be read.
  TempDir missing;
  NamespacingConfig none = ReadNamespacingConfig(missing.dir);
  EXPECT_EQ(none.Namespacing, "flat");
  EXPECT_TRUE(none.Agents.empty());

  struct Case {
    std::string text;
    std::string namespacing;
    size_t agents;
  };
  // The file is readable here and parsed over an empty record, so a missing key or invalid text
  // gives an empty namespacing, not "flat".
  const Case cases[] = {
      {"req_dir: x\n", "", 0},
      {"roadmap_namespacing: per-agent\nagents: [claude, codex]\n", "per-agent", 2},
      {"roadmap_namespacing: [\n", "", 0},
      {AliasBomb(), "", 0},
  };
  for (const Case& c : cases) {
    TempDir root;
    root.Write("vorlane.yaml", c.text);
    NamespacingConfig n = ReadNamespacingConfig(root.dir);
    EXPECT_EQ(n.Namespacing, c.namespacing) << c.text;
    EXPECT_EQ(n.Agents.size(), c.agents) << c.text;
  }

  // A directory in place of the file cannot be read.
  TempDir dir;
  // A directory named vorlane.yaml makes the read fail, which leads to the same "flat" result as a
  // missing file.
  std::filesystem::create_directory(dir.dir + "/vorlane.yaml");
  EXPECT_EQ(ReadNamespacingConfig(dir.dir).Namespacing, "flat");
}

TEST(ConfigReaders, ReadAgentConventions) {
  TempDir root;
  // A missing file and a file without the key both give the empty text.
  EXPECT_EQ(ReadAgentConventions(root.dir), "");
  root.Write("vorlane.yaml", "roadmap_namespacing: flat\n");
  EXPECT_EQ(ReadAgentConventions(root.dir), "");
  root.Write("vorlane.yaml", "agent_conventions: AGENTS.md\n");
  EXPECT_EQ(ReadAgentConventions(root.dir), "AGENTS.md");
}

TEST(ConfigExpandPath, TildeForms) {
  ScopedEnv home("HOME", "/home/tester");
  struct Case {
    const char* in;
    const char* out;
  };
  // Only "~" on its own, or followed by a slash or backslash, is expanded. The result is cleaned
  // of ".", ".." and repeated or trailing slashes. "~user", "~~", a tilde later in the path and a
  // relative ".." are left as written.
  const Case cases[] = {
      {"~", "/home/tester"},
      {"~/", "/home/tester"},
      {"~/adr", "/home/tester/adr"},
      {"~/a/../b", "/home/tester/b"},
      {"~//x/./y/", "/home/tester/x/y"},
      {"~\\docs", "/home/tester/docs"},
      {"~user/adr", "~user/adr"},
      {"~~", "~~"},
      {"docs/~/adr", "docs/~/adr"},
      {"docs/../adr", "docs/../adr"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vorlane::config
