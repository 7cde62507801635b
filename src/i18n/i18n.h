#pragma once
// User-facing texts looked up by key in the message catalog of the user's
// language (English, Brazilian Portuguese or Spanish).
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorlane::i18n {

/// The catalog text under the dotted `key` ("validate.violations") with each
/// "{{name}}" replaced, for the pairs name, value, name, value… in order (a
/// last name without a value is ignored; a placeholder without a pair stays).
/// The key itself when the catalog has no text under it. The first call
/// loads the catalog of `DetectLocale` for the rest of the process.
std::string T(std::string_view key, std::initializer_list<std::string_view> pairs = {});

/// "es-ES" or "pt-BR" when the first of LANG, LC_ALL, LANGUAGE whose language
/// part (before any ".", "_" or "-") is exactly "es" or "pt" says so;
/// otherwise "en-US". Unset and empty variables are skipped.
std::string DetectLocale();

}  // namespace vorlane::i18n
