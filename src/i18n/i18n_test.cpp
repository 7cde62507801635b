/*
 * Tests catalog lookup against the compiled-in catalogs and against hand-made JSON, checks that
 * the three catalogs hold the same keys in the same order, drives DetectLocale through sets of
 * environment variables, and checks T against the process catalog. The locale test saves LANG,
 * LC_ALL and LANGUAGE first and restores them afterwards, so later tests see the environment as it
 * was. T's catalog is fixed by the first lookup in the process, so its test accepts the text in
 * any of the three languages.
 */
#include "i18n/i18n.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "i18n/catalog.h"

namespace vorlane::i18n {
namespace {

TEST(I18nLookup, PlaceholdersAndMissingTexts) {
  auto en = DecodeCatalog(CatalogSource("en-US"));
  struct Case {
    const char* key;
    std::initializer_list<std::string_view> pairs;
    const char* want;
  };
  // The cases cover a filled placeholder, a missing or unmatched pair, an odd pair list and nested
  // keys. They also cover keys that name an object, go below a text, are empty or end in a dot;
  // each of these last keys gives back the key itself.
  const Case cases[] = {
      {"validate.violations", {"count", "3"}, "3 violation(s) found"},
      {"validate.violations", {}, "{{count}} violation(s) found"},
      {"validate.violations", {"other", "3"}, "{{count}} violation(s) found"},
      {"validate.violations", {"count"}, "{{count}} violation(s) found"},  // a name without a value
      {"validate.ok", {}, "\xE2\x9C\x93 No violations found."},
      {"init.prompt.projectName", {}, "Project name?"},
      {"roadmap.move.success", {"name", "auth", "state", "wip"}, "Roadmap auth moved to wip"},
      {"validate", {}, "validate"},                          // an object
      {"validate.ok.x", {}, "validate.ok.x"},                // a step below a text
      {"no.such.key", {}, "no.such.key"},
      {"", {}, ""},
      {"validate.", {}, "validate."},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(*en, c.key, c.pairs), c.want) << c.key;
}

TEST(I18nLookup, ReplacementsApplyInOrder) {
  auto cat = DecodeCatalog(R"({"a": {"t": "{{x}} and {{x}}; {{y}}", "n": 3}})");
  // Every occurrence is replaced; a later pair sees the earlier result but an
  // inserted value is not searched again by its own pair.
  EXPECT_EQ(Lookup(*cat, "a.t", {"x", "{{y}}", "y", "Y"}), "Y and Y; Y");
  // A value that holds its own placeholder does not loop, because the inserted text is not
  // searched again by the same pair.
  EXPECT_EQ(Lookup(*cat, "a.t", {"x", "{{x}}"}), "{{x}} and {{x}}; {{y}}");
  EXPECT_EQ(Lookup(*cat, "a.n", {}), "a.n");  // a leaf that is not a text
  // Invalid JSON decodes to an empty catalog, so every key comes back unchanged.
  auto broken = DecodeCatalog("{not json");
  EXPECT_EQ(Lookup(*broken, "validate.ok", {}), "validate.ok");
}

// The dotted keys of a catalog, in document order.
std::vector<std::string> Keys(const nlohmann::ordered_json& j, const std::string& prefix = "") {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) {
      for (std::string& k : Keys(*it, key)) out.push_back(std::move(k));
    } else {
      EXPECT_TRUE(it->is_string()) << key;
      out.push_back(key);
    }
  }
  return out;
}

TEST(I18nCatalogs, SameKeysInTheSameOrder) {
  auto en = Keys(nlohmann::ordered_json::parse(CatalogSource("en-US")));
  // The English catalog has 54 texts. The other two must list exactly the same dotted keys in the
  // same order, must differ in text, and must end with a line feed.
  EXPECT_EQ(en.size(), 54u);
  for (const char* locale : {"pt-BR", "es-ES"}) {
    std::string_view src = CatalogSource(locale);
    EXPECT_NE(src, CatalogSource("en-US")) << locale;
    EXPECT_EQ(Keys(nlohmann::ordered_json::parse(src)), en) << locale;
    EXPECT_EQ(src.back(), '\n') << locale;
  }
  // A locale with no catalog of its own falls back to the English source.
  EXPECT_EQ(CatalogSource("de-DE"), CatalogSource("en-US"));
  auto pt = DecodeCatalog(CatalogSource("pt-BR"));
  EXPECT_EQ(Lookup(*pt, "validate.warnings", {"count", "2"}), "2 aviso(s)");
  auto es = DecodeCatalog(CatalogSource("es-ES"));
  EXPECT_EQ(Lookup(*es, "validate.lenient_mode", {"date", "2026-12-31"}),
            "Las violaciones de gobernanza se tratan como avisos hasta 2026-12-31");
}

TEST(I18nDetectLocale, FirstDecidingVariableWins) {
  const char* names[] = {"LANG", "LC_ALL", "LANGUAGE"};
  // Each variable is saved so that the setenv and unsetenv calls made by the cases can be undone
  // at the end.
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;

  struct Case {
    const char* lang;
    const char* lc_all;
    const char* language;
    const char* want;
  };
  // LC_ALL decides after an English LANG, and an empty LANG is skipped. Only an exact "es" or "pt"
  // before ".", "_" or "-" counts: "pt_BR:en" matches, while "es:pt", "es@euro" and "por_BR" do
  // not.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "en-US"},
      {"en_US.UTF-8", "pt_BR.UTF-8", nullptr, "pt-BR"},
      {"es_MX", nullptr, nullptr, "es-ES"},
      {"pt_PT", nullptr, nullptr, "pt-BR"},
      {nullptr, nullptr, "pt_BR:en", "pt-BR"},
      {"PT_BR", nullptr, nullptr, "en-US"},
      {nullptr, nullptr, "es", "es-ES"},
      {"de_DE.UTF-8", nullptr, nullptr, "en-US"},
      {"C", nullptr, "es_ES", "es-ES"},
      {"", "es-AR", nullptr, "es-ES"},
      {"pt.UTF-8", "es", nullptr, "pt-BR"},
      {"es@euro", nullptr, nullptr, "en-US"},
      {"por_BR", nullptr, "es:pt", "en-US"},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.lang, c.lc_all, c.language};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        setenv(names[i], values[i], 1);
      } else {
        unsetenv(names[i]);
      }
    }
    EXPECT_EQ(DetectLocale(), c.want) << (c.lang ? c.lang : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
                                      << (c.language ? c.language : "-");
  }

  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(I18nT, UsesTheProcessCatalog) {
  // The process's locale was fixed by whichever test looked up first, so
  // accept any of the three catalogs here.
  EXPECT_EQ(T("no.such.key"), "no.such.key");
  std::string got = T("validate.violations", {"count", "7"});
  EXPECT_TRUE(got == "7 violation(s) found" || got == "7 violação(ões) encontrada(s)" ||
              got == "7 violación(es) encontrada(s)")
      << got;
}

}  // namespace
}  // namespace vorlane::i18n
