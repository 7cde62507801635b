#include "config/agents_register.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testutil.h"
#include "config/parse.h"

namespace vorlane::config {
namespace {

// A project directory (links resolved: the guard wants a real root) and its
// vorlane.yaml.
struct TempDir : testutil::TempDir {
  std::string file() const { return *this / "vorlane.yaml"; }
  void Write(const std::string& text) const { testutil::TempDir::Write("vorlane.yaml", text); }
  std::string Read() const { return testutil::TempDir::Read("vorlane.yaml"); }
};

using Strings = std::vector<std::string>;

TEST(AppendAgentToConfig, EditsTheAgentsListInPlace) {
  const std::string ns = "roadmap_namespacing: by_agent\n";
  struct Case {
    const char* name;
    std::string before;
    std::string after;  // "" = unchanged
    Strings agents;     // what the reader then sees
  } cases[] = {
      {"no agents key: trailing blank lines go, the block is appended", ns + "wip_limit: 2\n\n\n",
       ns + "wip_limit: 2\nagents:\n  - hermes\n", {"hermes"}},
      {"no final line feed", ns + "wip_limit: 2", ns + "wip_limit: 2\nagents:\n  - hermes\n",
       {"hermes"}},
      {"after the last item, past a comment and a blank line",
       ns + "agents:\n# who\n  - apolo\n\n  - atena\nwip_limit: 2\n",
       ns + "agents:\n# who\n  - apolo\n\n  - atena\n  - hermes\nwip_limit: 2\n",
       {"apolo", "atena", "hermes"}},
      {"an empty block gets its first item", ns + "agents:\nwip_limit: 2\n",
       ns + "agents:\n  - hermes\nwip_limit: 2\n", {"hermes"}},
      // `agents:` followed by a comment is still the block: a second key
      // would hide apolo.
      {"agents: with a comment", ns + "agents:   # registered by vorlane\n  - apolo\n",
       ns + "agents:   # registered by vorlane\n  - apolo\n  - hermes\n", {"apolo", "hermes"}},
      // Items flush left or indented by four: the new one lines up with them
      // instead of breaking the list.
      {"items flush left", ns + "agents:\n- apolo\nwip_limit: 2\n",
       ns + "agents:\n- apolo\n- hermes\nwip_limit: 2\n", {"apolo", "hermes"}},
      {"items indented by four", ns + "agents:\n    - apolo\n",
       ns + "agents:\n    - apolo\n    - hermes\n", {"apolo", "hermes"}},
      {"already listed", ns + "agents:\n  - hermes\n", "", {"hermes"}},
      {"namespacing flat", "agents:\n  - apolo\n", "", {"apolo"}},
      {"namespacing By_agent", "roadmap_namespacing: By_agent\n", "", {}},
      {"malformed file", ns + "agents: [\n", "", {}},
  };
  for (const Case& c : cases) {
    TempDir d;
    d.Write(c.before);
    Status s = AppendAgentToConfig(d.dir, d.file(), "hermes");
    ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().message;
    const std::string want = c.after.empty() ? c.before : c.after;
    EXPECT_EQ(d.Read(), want) << c.name;
    if (c.name != std::string("malformed file")) {
      auto cfg = ParseConfig(d.Read());
      ASSERT_TRUE(cfg.ok()) << c.name;
      EXPECT_EQ(cfg->Agents, c.agents) << c.name;
    }
  }
}

TEST(AppendAgentToConfig, RefusalsAndMissingFile) {
  TempDir d;
  // No file: nothing to register in, nothing created.
  EXPECT_TRUE(AppendAgentToConfig(d.dir, d.file(), "hermes").ok());
  EXPECT_FALSE(std::filesystem::exists(d.file()));

  // Flow form: refused, untouched.
  const std::string flow = "roadmap_namespacing: by_agent\nagents: [apolo]\n";
  d.Write(flow);
  Status s = AppendAgentToConfig(d.dir, d.file(), "her\"mes");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "vorlane.yaml has agents: in inline-flow format; edit " + d.file() +
                                   " manually to add \"her\\\"mes\"");
  EXPECT_EQ(d.Read(), flow);

  // No root to check against.
  const std::string plain = "roadmap_namespacing: by_agent\n";
  d.Write(plain);
  s = AppendAgentToConfig("", d.file(), "hermes");
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(s.error().message, "refusing write to " + d.file() +
                                   ": cannot verify containment: project root unknown");
  EXPECT_EQ(d.Read(), plain);

  // A vorlane.yaml that is a link is read through but never written through.
  TempDir elsewhere;
  elsewhere.Write(plain);
  std::filesystem::remove(d.file());
  std::filesystem::create_symlink(elsewhere.file(), d.file());
  s = AppendAgentToConfig(d.dir, d.file(), "hermes");
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().Is(ErrorKind::kRefused));
  EXPECT_EQ(elsewhere.Read(), plain);
}

TEST(AppendAgentToConfig, TextualEditKeepsModeAndQuotesOddNames) {
  TempDir d;
  // Tab-indented items (not valid YAML, so only the line edit sees them): the
  // new item is indented by two blanks.
  d.Write("agents:\n\t- apolo\n");
  ::chmod(d.file().c_str(), 0600);
  ASSERT_TRUE(appendAgentTextual(d.dir, d.file(), "agents:\n\t- apolo\n", "hermes").ok());
  EXPECT_EQ(d.Read(), "agents:\n\t- apolo\n  - hermes\n");
  struct stat st;
  ASSERT_EQ(::stat(d.file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string before = "roadmap_namespacing: by_agent\nagents:\n  - apolo\n";
  d.Write(before);
  ASSERT_TRUE(AppendAgentToConfig(d.dir, d.file(), "odd: name #1").ok());
  EXPECT_EQ(d.Read(), before + "  - \"odd: name #1\"\n");
  auto cfg = ParseConfig(d.Read());
  ASSERT_TRUE(cfg.ok());
  EXPECT_EQ(cfg->Agents, (Strings{"apolo", "odd: name #1"}));
  // Listed now, so a second registration changes nothing.
  ASSERT_TRUE(AppendAgentToConfig(d.dir, d.file(), "odd: name #1").ok());
  EXPECT_EQ(d.Read(), before + "  - \"odd: name #1\"\n");
}

}  // namespace
}  // namespace vorlane::config
