#include "generators/names.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace vorlane::generators {
namespace {

TEST(ToSlug, Table) {
  struct Case {
    const char* title;
    const char* slug;
  } cases[] = {
      {"Use Postgres", "use-postgres"},
      {"Autenticação de Usuários", "autenticacao-de-usuarios"},  // accents dropped
      {"  -- Hello,   World! --", "hello-world"},  // runs become one dash, ends trimmed
      {"Straße", "stra-e"},                        // ß has no decomposition
      {"Smørbrød", "sm-rbr-d"},
      {"!!!", ""},                                 // nothing left
      {"", ""},
      {"REQ 2: Login", "req-2-login"},
      {"İstanbul", "istanbul"},  // the dot above is a nonspacing mark
      {"\xEF\xAC\x81le", "file"},                  // ligature fi folds
      {"\xE2\x91\xA0 step", "1-step"},             // circled digit one
      {"ＡＢＣ１", "abc1"},                          // full-width forms
      {"日本語 API", "api"},                        // other scripts separate words
      {"a\xFF\xFE" "b é", "a-b-e"},                // invalid bytes separate, the rest still folds
      {"x_y.z/w", "x-y-z-w"},
      {"MiXeD CaSe", "mixed-case"},
  };
  for (const Case& c : cases) EXPECT_EQ(toSlug(c.title), c.slug) << c.title;
}

TEST(SlugToTitle, Table) {
  struct Case {
    const char* slug;
    const char* title;
  } cases[] = {
      {"sso-provider", "Sso Provider"},
      {"api-protocol", "Api Protocol"},
      {"database-engine", "Database Engine"},
      {"a--b", "A  B"},
      {"", ""},
      {"-x-", " X "},
      {"2fa-setup", "2fa Setup"},  // only a leading a-z is raised
  };
  for (const Case& c : cases) EXPECT_EQ(slugToTitle(c.slug), c.title) << c.slug;
}

}  // namespace
}  // namespace vorlane::generators
