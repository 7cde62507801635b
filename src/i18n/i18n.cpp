/*
 * Turns keys into user texts through the process catalog, and picks that catalog's locale from the
 * environment variables.
 */
#include "i18n/i18n.h"

#include <cstdlib>

#include "i18n/catalog.h"

namespace vorlane::i18n {

std::string T(std::string_view key, std::initializer_list<std::string_view> pairs) {
  return Lookup(load(), key, pairs);
}

std::string DetectLocale() {
  for (const char* name : {"LANG", "LC_ALL", "LANGUAGE"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view v(value);
    // The encoding part is dropped, so "pt.UTF-8" yields "pt"; the comparison is case-sensitive,
    // so "PT_BR" stays English and the next variable is tried.
    v = v.substr(0, v.find('.'));
    // "_" and "-" both end the language part.
    std::string_view lang = v.substr(0, v.find_first_of("_-"));
    if (lang == "es") return "es-ES";
    if (lang == "pt") return "pt-BR";
  }
  return "en-US";
}

}  // namespace vorlane::i18n
