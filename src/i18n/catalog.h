#pragma once
// The decoded message catalogs behind T; separate so that tests can look
// keys up in a given catalog whatever the environment.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace vorlane::i18n {

/// A decoded catalog (an object of sections whose leaves are texts).
struct Catalog;

/// The JSON text of the catalog compiled in for `locale`; the English one for
/// any locale but "es-ES" and "pt-BR".
std::string_view CatalogSource(std::string_view locale);

/// `json` decoded; an empty catalog when it is not valid JSON.
std::shared_ptr<const Catalog> DecodeCatalog(std::string_view json);

/// The text under the dotted `key` in `catalog` with its placeholders filled
/// (see T); the key itself when there is no text under it.
std::string Lookup(const Catalog& catalog, std::string_view key, std::initializer_list<std::string_view> pairs);

/// The catalog of `DetectLocale`, decoded once per process.
const Catalog& load();

}  // namespace vorlane::i18n
