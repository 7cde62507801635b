// The identity wizard on a real terminal: a preset, a nickname, a "no" that
// starts over and a "yes" that writes the identity the agents are named by.
#include <gtest/gtest.h>

#include <string>

#include "base/process.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

TEST(IdentityWizard, OnARealTerminal) {
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  TempProject p;
  TmuxSession t(p, VorlaneOnTerminal({"agents", "install", "--targets", "claude", "--items", "qa",
                                      "--scope", "project"}));
  ASSERT_TRUE(t.WaitFor("How would you like to name your agents?"));
  ASSERT_TRUE(t.WaitFor("Nomes neutros (padrão)"));
  t.Keys({"Enter"});  // the first entry, the Greek pantheon
  ASSERT_TRUE(t.WaitFor("What should we call you? (optional)"));
  t.Type("Bia");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Confirm?"));
  t.Keys({"Enter"});  // "no" is where it starts
  ASSERT_TRUE(t.WaitFor("How would you like to name your agents?"));
  t.Keys({"Down", "Enter"});  // Norse
  ASSERT_TRUE(t.WaitFor("What should we call you? (optional)"));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Confirm?"));
  t.Keys({"y", "Enter"});
  ASSERT_TRUE(t.WaitFor("[exit 0]"));

  const std::string out = p.Read("out.txt");
  const size_t first = out.find("── Confirmation");
  const size_t second = out.find("── Confirmation", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find("Automated testing and acceptance coverage", first), std::string::npos);
  EXPECT_NE(out.substr(first, second - first).find("   →  Zeus\n"), std::string::npos) << out;
  EXPECT_NE(out.substr(first, second - first).find("What we'll call you:"), std::string::npos);
  EXPECT_NE(out.find("   →  Odin\n", second), std::string::npos) << out;
  EXPECT_EQ(out.find("What we'll call you:", second), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("install complete: 1 agents artifact(s)\n")) << out;
  const std::string identity = p.Read("../home/.vorlane/identity.json");
  EXPECT_NE(identity.find("\"display_name\": \"Odin\""), std::string::npos) << identity;
  EXPECT_EQ(identity.find("user_nickname"), std::string::npos) << identity;
  EXPECT_NE(p.Read(".claude/agents/vorlane-qa.md").find("name: heimdall-vl\n"), std::string::npos);
}

}  // namespace
}  // namespace vorlane::testing
