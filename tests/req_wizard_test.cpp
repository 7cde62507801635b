// `vorlane req new` on a real terminal: the REQ wizard in tmux.
#include <gtest/gtest.h>

#include <string>

#include "base/process.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

// Drives the `req new` wizard inside a tmux session, skipped when tmux is not found: it waits for
// each page's prompt, types answers and keys, then checks what the run printed to out.txt and
// wrote to the project. The first run answers every page but leaves one design question undecided,
// which must create an ADR draft, mark the REQ as blocked by it and turn each acceptance criterion
// into a roadmap stub. The second quits with Ctrl-C on a question page and must leave no files and
// no output.
TEST(ReqWizard, OnARealTerminal) {
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  const std::string date = Today();
  {
    TempProject p;
    TmuxSession t(p, VorlaneOnTerminal({"req", "new", "Login"}));
    ASSERT_TRUE(t.WaitFor("Describe what you want to build or change"));
    // The title Login is already filled in; the typed text extends it to Login social, which gives
    // the slug in the file names.
    t.Type(" social");
    t.Keys({"Enter"});
    t.Type("Users need SSO");
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Escopo dos ADRs desta REQ"));
    t.Keys({"Enter"});  // local, preselected
    ASSERT_TRUE(t.WaitFor("Ctrl-D finishes"));
    // Several criteria, one per line; the second typed as a bullet.
    t.Type("Users log in");
    t.Keys({"Enter"});
    t.Type("* Logout works");
    // Waiting for the echoed line shows the text arrived before Ctrl-D ends the criteria page.
    ASSERT_TRUE(t.WaitFor("> * Logout works"));
    t.Keys({"C-d"});
    ASSERT_TRUE(t.WaitFor("How will users authenticate?"));
    t.Keys({"Down", "Down", "Down", "Enter"});  // Not decided yet
    ASSERT_TRUE(t.WaitFor("How will sessions be managed?"));
    t.Keys({"Enter"});  // JWT (stateless): decided
    // The exit marker appears once the command has finished, so the files can be read.
    ASSERT_TRUE(t.WaitFor("[exit 0]"));

    const std::string req = "docs/req/REQ-" + date + "-login-social.md";
    const std::string roadmap = "docs/roadmaps/backlog/ROADMAP-" + date + "-login-social.md";
    const std::string draft = "ADR-" + date + "-authentication-strategy.md";
    EXPECT_EQ(p.Read("out.txt"),
              "created " + draft + "\ncreated " + req + "\n\nADR drafts created:\n  -> " + draft +
                  "\n\nResolve these ADRs (set Status: Accepted) before moving the roadmap to "
                  "wip.\n✓ created " + roadmap + "\n✓ linked REQ-" + date +
                  "-login-social.md → " + roadmap + "\n");
    const std::string text = p.Read(req);
    EXPECT_NE(text.find("# REQ: Login social\n\n> Date: " + date +
                        " | Status: Open | Blocked by ADRs: 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("## Motivation\nUsers need SSO\n\n## Acceptance Criteria\n"
                        "- [ ] Users log in\n- [ ] Logout works\n\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("- " + draft + " (Draft)\n"), std::string::npos) << text;
    EXPECT_TRUE(p.Exists("docs/adr/" + draft));
    const std::string rm = p.Read(roadmap);
    // Each criterion becomes its own stub, in order, with the typed bullet removed.
    EXPECT_NE(rm.find("### ML-1A — Users log in\n"), std::string::npos) << rm;
    EXPECT_NE(rm.find("### ML-1B — Logout works\n"), std::string::npos) << rm;
  }
  {  // Aborted on a question page: nothing written.
    TempProject p;
    TmuxSession t(p, VorlaneOnTerminal({"req", "new", "Orders database"}));
    ASSERT_TRUE(t.WaitFor("Describe what you want to build or change"));
    // Keeps the title and leaves the motivation empty.
    t.Keys({"Enter", "Enter"});
    ASSERT_TRUE(t.WaitFor("Escopo dos ADRs desta REQ"));
    t.Keys({"Enter"});
    ASSERT_TRUE(t.WaitFor("Ctrl-D finishes"));
    // Tab leaves the criteria page without Ctrl-D and moves on to the questions.
    t.Keys({"Tab"});
    ASSERT_TRUE(t.WaitFor("Which database engine will be used?"));
    t.Keys({"C-c"});
    ASSERT_TRUE(t.WaitFor("wizard: user aborted"));
    ASSERT_TRUE(t.WaitFor("[exit 1]"));
    EXPECT_EQ(p.Read("out.txt"), "");
    EXPECT_FALSE(p.Exists("docs"));
  }
}

}  // namespace
}  // namespace vorlane::testing
