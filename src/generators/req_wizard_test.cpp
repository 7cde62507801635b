/*
 * Drives runReqWizard with a replacement forms::showForm that plays the user. Each call records a
 * text rendering of the form, then either fills answers by key from answers_ in call order or
 * aborts at abort_at_. The tests check the questions asked, the exact output, the REQ body and
 * blocked section, the Draft ADRs on disk (project or HOME), and the roadmap work items. SetUp and
 * TearDown restore showForm and HOME so the global hook does not leak into other tests. A final
 * table tests criteriaChecklist alone.
 */
#include "generators/req_wizard.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "forms/run.h"
#include "generators/generators_testdir.h"

namespace vorlane::generators {
namespace {

// Stands in for the user: answers the wizard's forms one after the other
// with the given values (by field key), records what each form asked, and
// can fail one form as an abort would.
class ReqWizardTest : public DocumentDirTest {
 protected:
  void SetUp() override {
    DocumentDirTest::SetUp();
    // The hook is global, so the original is kept and restored in TearDown.
    saved_ = forms::showForm;
    // HOME may be unset; the optional distinguishes that from an empty value, so TearDown can
    // unset it again.
    if (const char* home = std::getenv("HOME")) old_home_ = home;
    forms::showForm = [this](forms::Form& form) -> Status {
      // The index is taken before pushing, so it counts the forms shown so far from zero, matching
      // abort_at_ and the positions in answers_.
      const size_t index = asked_.size();
      asked_.push_back(Describe(form));
      if (index == abort_at_) {
        // Writes into the first field before aborting, so the tests show that a partly filled form
        // still leaves nothing behind.
        if (!form.groups.empty()) form.groups[0].fields[0].value = "typed before Ctrl-C";
        return forms::AbortedError();
      }
      // Forms past the end of answers_ keep their initial values.
      if (index < answers_.size())
        for (const auto& [key, value] : answers_[index]) {
          forms::Field* f = form.Find(key);
          // An answer for a key the form lacks fails the test, which catches a probe question key
          // that was never asked.
          EXPECT_NE(f, nullptr) << key;
          if (f != nullptr) f->value = value;
        }
      return Status::Ok();
    };
  }
  void TearDown() override {
    forms::showForm = saved_;
    if (old_home_)
      setenv("HOME", old_home_->c_str(), 1);
    else
      unsetenv("HOME");
    DocumentDirTest::TearDown();
  }

  // One line per page: each field as kind, key, title, description, the
  // initial answer and the options (label=value).
  static std::string Describe(const forms::Form& form) {
    std::string s;
    for (const forms::Group& g : form.groups) {
      s += "page:";
      for (const forms::Field& f : g.fields) {
        // The kind is printed as its integer, so the expected strings read 0, 1 and 2 for the
        // input, text and select fields the wizard uses.
        s += " [" + std::to_string(static_cast<int>(f.kind)) + " " + f.key + " | " + f.title +
             " | " + f.description + " | " + f.value;
        for (const forms::Option& o : f.options) s += " | " + o.label + "=" + o.value;
        s += "]";
      }
      s += "\n";
    }
    return s;
  }

  // Clears both streams first, so a loop calling Run several times checks only the current run's
  // output; the agent is always empty.
  Status Run(const std::string& title, bool noRoadmap = false) {
    out_.str("");
    err_.str("");
    return runReqWizard(ReqNewRequest{title, "", noRoadmap}, out_, err_);
  }

  std::vector<std::map<std::string, std::string>> answers_;
  // Larger than the three forms the wizard shows, so by default no form aborts.
  size_t abort_at_ = 99;
  std::vector<std::string> asked_;
  std::ostringstream out_, err_;

 private:
  std::function<Status(forms::Form&)> saved_;
  std::optional<std::string> old_home_;
};

const char* kDate = "2026-03-04";

// The REQ text from its header line down to "## Linked ADR".
std::string REQBody(const std::string& text) {
  size_t from = text.find("> Date: ");
  size_t to = text.find("## Linked ADR");
  if (from == std::string::npos || to == std::string::npos) return text;
  return text.substr(from, to - from);
}

// Cuts from the blocked heading to the roadmap heading, keeping the blank line before it. It
// returns the whole text when either heading is missing, so a failure shows everything.
std::string BlockedSection(const std::string& text) {
  size_t from = text.find("## Blocked by ADRs\n");
  size_t to = text.find("## Linked Roadmap");
  if (from == std::string::npos || to == std::string::npos) return text;
  return text.substr(from, to - from);
}

TEST_F(ReqWizardTest, OpenDecisionsBecomeDraftsThatBlockTheREQ) {
  // Probe keys follow probeQuestionKey: domain, then question index.
  const std::string auth = "probe.authentication.0", session = "probe.authentication.1";
  // The second form gets no answers, so scope stays at its preselected "local" and the drafts go
  // to docs/adr.
  answers_ = {
      {{"requirement", "Login com SSO e tela de perfil"}, {"motivation", "Usuários pedem"}},
      {},
      {{"criteria", "Users log in\n\n  - [ ] Sessions expire \n* Logout works\r\n"},
       {auth, "authentication-strategy"},
       {session, "session-management"}},
  };
  Status s = Run("login");
  ASSERT_TRUE(s.ok()) << s.error().message;

  ASSERT_EQ(asked_.size(), 3u);
  EXPECT_EQ(asked_[0],
            "page: [0 requirement | Project requirement | Describe what you want to build or "
            "change | login] [0 motivation | Motivation | Why is this requirement needed? | ]\n");
  EXPECT_EQ(asked_[1],
            "page: [2 scope | Escopo dos ADRs desta REQ |  | local | Local (padrão)=local | "
            "Global (~/.vorlane/adr, cross-project)=global]\n");
  // The answers of the first form chose the domains: authentication (two
  // questions) and ui (one), in that order.
  EXPECT_EQ(asked_[2],
            "page: [1 criteria | Acceptance Criteria | List acceptance criteria, one per line "
            "(Enter adds a line, Ctrl-D finishes) | ]\n"
            "page: [2 probe.authentication.0 | How will users authenticate? |  |  | Local login "
            "(email + password)= | SSO (Google, Azure AD, Okta...)=sso-provider | Both (local + "
            "SSO)=authentication-strategy | Not decided yet=authentication-strategy]\n"
            "page: [2 probe.authentication.1 | How will sessions be managed? |  |  | JWT "
            "(stateless)= | Server-side sessions (cookies)= | Not decided yet=session-management]\n"
            "page: [2 probe.ui.0 | Is there an existing UI framework or design system? |  |  | "
            "Yes, already chosen= | No, need to choose a UI framework=ui-framework | Not relevant "
            "for this REQ=]\n");

  // The slug comes from the title typed in the first form, not from the "login" passed to Run.
  const std::string req = "docs/req/REQ-2026-03-04-login-com-sso-e-tela-de-perfil.md";
  const std::string roadmap =
      "docs/roadmaps/backlog/ROADMAP-2026-03-04-login-com-sso-e-tela-de-perfil.md";
  // The order is each draft as NewADRDraft reports it, then the REQ, the drafts summary, and
  // finally the roadmap lines from the chain step.
  EXPECT_EQ(out_.str(),
            "created ADR-2026-03-04-authentication-strategy.md\n"
            "created ADR-2026-03-04-session-management.md\n"
            "created " + req + "\n"
            "\nADR drafts created:\n"
            "  -> ADR-2026-03-04-authentication-strategy.md\n"
            "  -> ADR-2026-03-04-session-management.md\n"
            "\nResolve these ADRs (set Status: Accepted) before moving the roadmap to wip.\n"
            "✓ created " + roadmap + "\n"
            "✓ linked REQ-2026-03-04-login-com-sso-e-tela-de-perfil.md → " + roadmap + "\n");
  EXPECT_EQ(err_.str(), "");

  const std::string text = Read(req);
  EXPECT_NE(text.find("\n# REQ: Login com SSO e tela de perfil\n"), std::string::npos) << text;
  // The criteria answer exercises blank-line dropping, trimming (the trailing "\r" too), keeping
  // an existing open checkbox and rewriting a "* " bullet.
  EXPECT_EQ(REQBody(text),
            std::string("> Date: ") + kDate +
                " | Status: Open | Blocked by ADRs: 2\n| Linear Issue: \n| Jira Issue: \n\n"
                "## Motivation\nUsuários pedem\n\n"
                "## Acceptance Criteria\n- [ ] Users log in\n- [ ] Sessions expire\n"
                "- [ ] Logout works\n\n");
  EXPECT_EQ(BlockedSection(text),
            "## Blocked by ADRs\n<!-- ADRs in Draft status that must be Accepted before a "
            "roadmap can be created -->\n- ADR-2026-03-04-authentication-strategy.md (Draft)\n"
            "- ADR-2026-03-04-session-management.md (Draft)\n\n");
  EXPECT_NE(Read("docs/adr/ADR-2026-03-04-session-management.md").find("Session Management"),
            std::string::npos);
  // Every criterion became a work item of the roadmap.
  const std::string rm = Read(roadmap);
  for (const char* ml : {"### ML-1A — Users log in\n", "### ML-1B — Sessions expire\n",
                         "### ML-1C — Logout works\n"})
    EXPECT_NE(rm.find(ml), std::string::npos) << ml << "\n" << rm;
}

// Neither the title nor the motivation hits a domain, so the third form has only the criteria
// page.
TEST_F(ReqWizardTest, NoKeywordMeansNoQuestionAndNoDraft) {
  answers_ = {{{"motivation", "Readers stumble over it"}}, {}, {}};
  Status s = Run("Fix typo", /*noRoadmap=*/true);
  ASSERT_TRUE(s.ok()) << s.error().message;
  ASSERT_EQ(asked_.size(), 3u);
  // Searching from index 1 skips the leading "page:", so finding no match means there is no second
  // page.
  EXPECT_EQ(asked_[2].find("page:", 1), std::string::npos) << asked_[2];  // criteria only
  const std::string req = "docs/req/REQ-2026-03-04-fix-typo.md";
  EXPECT_EQ(out_.str(), "created " + req +
                            "\n\n--no-roadmap: REQ-2026-03-04-fix-typo.md has no roadmap yet. "
                            "Link one with:\n  vorlane roadmap new --from-req " +
                            req + "\n");
  const std::string text = Read(req);
  EXPECT_NE(text.find("| Status: Open\n"), std::string::npos);
  // An empty criteria answer makes criteriaChecklist return "", and REQText then writes the two
  // empty checkboxes.
  EXPECT_NE(text.find("## Acceptance Criteria\n- [ ]\n- [ ]\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("## Blocked by ADRs\n<!-- none -->\n"), std::string::npos);
  // With no drafts and --no-roadmap, neither the ADR nor the roadmap directory is created.
  EXPECT_FALSE(Exists("docs/adr"));
  EXPECT_FALSE(Exists("docs/roadmaps"));
}

TEST_F(ReqWizardTest, AnExistingDraftIsReusedAndListed) {
  // A draft for the same slug from an earlier day already exists; the wizard reports it as skipped
  // and blocks the REQ on that older file.
  Write("docs/adr/ADR-2025-11-30-sso-provider.md", "# ADR: Sso Provider\n");
  answers_ = {{{"motivation", "SSO only"}},
              {},
              {{"probe.authentication.0", "sso-provider"},
               {"probe.authentication.1", "session-management"}}};
  Status s = Run("Login", true);
  ASSERT_TRUE(s.ok()) << s.error().message;
  const std::string out = out_.str();
  EXPECT_TRUE(out.starts_with("skipped ADR-2025-11-30-sso-provider.md (already exists)\n"
                              "created ADR-2026-03-04-session-management.md\n"))
      << out;
  EXPECT_NE(out.find("\nADR drafts created:\n  -> ADR-2025-11-30-sso-provider.md\n  -> "
                     "ADR-2026-03-04-session-management.md\n\n"),
            std::string::npos)
      << out;
  // The existing draft's content is untouched.
  EXPECT_EQ(Read("docs/adr/ADR-2025-11-30-sso-provider.md"), "# ADR: Sso Provider\n");
  EXPECT_NE(BlockedSection(Read("docs/req/REQ-2026-03-04-login.md"))
                .find("- ADR-2025-11-30-sso-provider.md (Draft)\n"
                      "- ADR-2026-03-04-session-management.md (Draft)\n"),
            std::string::npos);
}

TEST_F(ReqWizardTest, GlobalScopeWritesDraftsUnderHome) {
  // HOME points outside the project, so a global draft cannot be mistaken for a project one.
  const std::string home = outside() + "/home";
  std::filesystem::create_directory(home);
  setenv("HOME", home.c_str(), 1);
  // The motivation alone selects the domain.
  answers_ = {{{"motivation", "in a new table"}},
              {{"scope", "global"}},
              {{"probe.persistence.0", "database-engine"}}};
  Status s = Run("Keep orders", true);
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_TRUE(Exists(home + "/.vorlane/adr/ADR-2026-03-04-database-engine.md")) << out_.str();
  EXPECT_FALSE(Exists("docs/adr"));
  EXPECT_NE(Read("docs/req/REQ-2026-03-04-keep-orders.md")
                .find("- ADR-2026-03-04-database-engine.md (Draft)\n"),
            std::string::npos);
}

TEST_F(ReqWizardTest, AbortingAnyFormWritesNothing) {
  // Aborts at each of the three forms in turn; every abort must end the wizard before any file is
  // written or any output is produced.
  for (size_t at : {0u, 1u, 2u}) {
    asked_.clear();
    abort_at_ = at;
    // The third form's answer would create a draft if the run got that far.
    answers_ = {{}, {}, {{"probe.api.0", "api-protocol"}}};
    Status s = Run("New API endpoint");
    ASSERT_FALSE(s.ok()) << at;
    EXPECT_EQ(s.error().message, "wizard: user aborted") << at;
    EXPECT_TRUE(forms::IsAborted(s.error()));
    // Forms after the aborted one are never shown.
    EXPECT_EQ(asked_.size(), at + 1);
    EXPECT_EQ(out_.str(), "") << at;
    EXPECT_FALSE(Exists("docs")) << at;
  }
}

TEST_F(ReqWizardTest, AFailedDraftIsLeftOutAndTheRestGoesOn) {
  // A directory where the session Draft would go: that Draft cannot be
  // written, the other one can.
  std::filesystem::create_directories(project() + "/docs/adr/ADR-2026-03-04-session-management.md");
  answers_ = {{},
              {},
              {{"probe.authentication.0", "authentication-strategy"},
               {"probe.authentication.1", "session-management"}}};
  Status s = Run("Session login", true);
  ASSERT_TRUE(s.ok()) << s.error().message;
  const std::string out = out_.str();
  EXPECT_NE(out.find("created ADR-2026-03-04-authentication-strategy.md\n"
                     "warning: could not create ADR draft for session-management: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nADR drafts created:\n  -> ADR-2026-03-04-authentication-strategy.md\n\n"),
            std::string::npos)
      << out;
  const std::string text = Read("docs/req/REQ-2026-03-04-session-login.md");
  EXPECT_NE(text.find("| Blocked by ADRs: 1\n"), std::string::npos) << text;
  // The failed slug appears nowhere in the REQ, neither as a blocker nor in the count.
  EXPECT_EQ(text.find("session-management"), std::string::npos) << text;
}

TEST_F(ReqWizardTest, AREQThatCannotBeWrittenKeepsItsDrafts) {
  // A REQ with the same slug and day already exists, so NewREQWithResult refuses to overwrite it.
  Write("docs/req/REQ-2026-03-04-event-bus.md", "kept\n");
  answers_ = {{}, {}, {{"probe.events.0", "event-broker"}}};
  Status s = Run("Event bus");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message,
            "REQ \"docs/req/REQ-2026-03-04-event-bus.md\" já existe — não sobrescrita");
  // The draft was written before the REQ failed and is kept; no summary or roadmap output follows.
  EXPECT_EQ(out_.str(), "created ADR-2026-03-04-event-broker.md\n");
  EXPECT_EQ(Read("docs/req/REQ-2026-03-04-event-bus.md"), "kept\n");
  EXPECT_TRUE(Exists("docs/adr/ADR-2026-03-04-event-broker.md"));
}

TEST(CriteriaChecklist, OneOpenCheckboxPerTypedLine) {
  struct Case {
    const char* answer;
    const char* want;
  } cases[] = {
      {"", ""},
      {"  \n\n", ""},
      {"One", "- [ ] One"},
      {"One\ntwo  \n\n three", "- [ ] One\n- [ ] two\n- [ ] three"},
      {"a\r\nb\r\n", "- [ ] a\n- [ ] b"},
      {"- bullet\n* star\n-dash", "- [ ] bullet\n- [ ] star\n- [ ] -dash"},
      {"- [ ] open\n- [x] done\n- [X] Done", "- [ ] open\n- [x] done\n- [X] Done"},
  };
  // The cases cover empty and blank input, CR LF, a dash without a following space kept as text,
  // and checked boxes in either case.
  for (const Case& c : cases) EXPECT_EQ(criteriaChecklist(c.answer), c.want) << c.answer;
}

}  // namespace
}  // namespace vorlane::generators
