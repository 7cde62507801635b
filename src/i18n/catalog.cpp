/*
 * Decodes the compiled-in message catalog of a locale and looks dotted keys up in it.
 * CatalogSource picks the JSON text and DecodeCatalog parses it into a Catalog, falling back to an
 * empty object. Lookup walks the sections one name at a time and then fills placeholders. load
 * chains these once per process for the locale DetectLocale reports and keeps the result in a
 * static.
 */
#include "i18n/catalog.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "base/embed.h"
#include "i18n/i18n.h"

namespace vorlane::i18n {

struct Catalog {
  nlohmann::json root;
};

namespace {

// Replaces every occurrence of `from` in `text`, left to right; the inserted
// text is not searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without advancing, so it is refused and the text
  // stays as it was.
  if (from.empty()) return;
  std::string out;
  size_t start = 0;
  for (size_t pos; (pos = text.find(from, start)) != std::string::npos; start = pos + from.size()) {
    out.append(text, start, pos - start);
    out.append(to);
  }
  // With no match the text is left untouched and the copy is skipped.
  if (start == 0) return;
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace

std::string_view CatalogSource(std::string_view locale) {
  const char* path = "locales/en-US.json";
  if (locale == "es-ES") path = "locales/es-ES.json";
  if (locale == "pt-BR") path = "locales/pt-BR.json";
  return embed::Find(path).value_or(std::string_view());
}

std::shared_ptr<const Catalog> DecodeCatalog(std::string_view json) {
  auto catalog = std::make_shared<Catalog>();
  try {
    catalog->root = nlohmann::json::parse(json);
  } catch (const nlohmann::json::exception&) {
    catalog->root = nlohmann::json::object();
  }
  return catalog;
}

std::string Lookup(const Catalog& catalog, std::string_view key, std::initializer_list<std::string_view> pairs) {
  const nlohmann::json* cur = &catalog.root;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string_view name = key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // A step below a text or a number ends the walk with the key itself, so "validate.ok.x" comes
    // back unchanged; an empty key or a trailing dot looks up an empty name and misses.
    if (!cur->is_object()) return std::string(key);
    auto it = cur->find(name);
    if (it == cur->end()) return std::string(key);
    cur = &*it;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (!cur->is_string()) return std::string(key);
  std::string text = cur->get<std::string>();
  // Pairs are read two at a time; an odd last name has no value, so the loop stops before it.
  for (auto it = pairs.begin(); it != pairs.end() && std::next(it) != pairs.end(); it += 2) {
    std::string placeholder = "{{" + std::string(*it) + "}}";
    ReplaceAll(text, placeholder, *std::next(it));
  }
  return text;
}

const Catalog& load() {
  static std::once_flag once;
  static std::shared_ptr<const Catalog> catalog;
  // call_once makes concurrent first calls decode only once; every later call returns the same
  // catalog, so the locale cannot change within a process.
  std::call_once(once, [] { catalog = DecodeCatalog(CatalogSource(DetectLocale())); });
  return *catalog;
}

}  // namespace vorlane::i18n
