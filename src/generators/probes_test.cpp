#include "generators/probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generators/names.h"

namespace vorlane::generators {
namespace {

std::vector<std::string> Domains(std::string_view text) {
  std::vector<std::string> out;
  for (const Probe& p : DetectDomains(text)) out.push_back(p.Domain);
  return out;
}

TEST(DetectDomains, SubstringsOfAnyCaseInTableOrder) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V want;
  } cases[] = {
      {"Login com SSO e tela de perfil", {"authentication", "ui"}},
      // Inside words: build has "ui", rapid has "api", author has "auth".
      {"build", {"ui"}},
      {"rapid", {"api"}},
      {"author", {"authentication"}},
      {"Fix typo", {}},
      {"", {}},
      // Upper case beyond ASCII is lowered too.
      {"AUTENTICAÇÃO", {"authentication"}},
      {"NOTIFICAÇÃO por e-mail", {"events"}},
      // Table order whatever the order in the text; each domain once.
      {"Redis queue on k8s with gRPC over a DB, login via JWT, new screen",
       {"authentication", "ui", "persistence", "api", "deploy", "events"}},
      {"Pub/Sub", {"events"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Domains(c.text), c.want) << c.text;
}

TEST(DomainProbes, OpenAnswersNameTheirDraftADRs) {
  std::vector<std::string> domains, slugs;
  for (const Probe& p : domainProbes()) {
    domains.push_back(p.Domain);
    ASSERT_FALSE(p.Questions.empty()) << p.Domain;
    for (const Question& q : p.Questions) {
      ASSERT_FALSE(q.Options.empty()) << q.Text;
      // The first option of every question records a decision: it is what
      // an untouched answer means.
      EXPECT_TRUE(q.Options.front().Decided) << q.Text;
      for (const ProbeOption& o : q.Options) {
        EXPECT_EQ(o.Decided, o.ADRSlug.empty()) << o.Label;
        if (!o.Decided) slugs.push_back(slugToTitle(o.ADRSlug));
      }
    }
  }
  EXPECT_EQ(domains, (std::vector<std::string>{"authentication", "ui", "persistence", "api",
                                               "deploy", "events"}));
  EXPECT_EQ(uniqueStrings(slugs),
            (std::vector<std::string>{"Sso Provider", "Authentication Strategy",
                                      "Session Management", "Ui Framework", "Database Engine",
                                      "Api Protocol", "Cloud Provider", "Container Strategy",
                                      "Event Broker"}));
}

TEST(UniqueStrings, KeepsTheFirstOfEachInPlace) {
  EXPECT_EQ(uniqueStrings({"b", "a", "b", "c", "a"}), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(uniqueStrings({}), std::vector<std::string>{});
}

}  // namespace
}  // namespace vorlane::generators
