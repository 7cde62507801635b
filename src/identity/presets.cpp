/*
 * Holds ten built-in identity presets as constant tables, each giving twelve display names and
 * slugs in kKnownAgentIDs order, and turns a preset key into a fresh IdentityConfig. Static
 * assertions check at compile time that the order list matches the tables, that names are not
 * empty, and that slugs are valid, free of the "-vl" suffix and unique within a preset. Slugify
 * derives a slug from a free-form name. resolveIdentityPreset maps a command-line value to a
 * choice, with none and neutral meaning no identity. identityFileExists reports whether the
 * identity file can be stat'ed.
 */
#include "identity/presets.h"

#include <fmt/format.h>

#include <array>

#include "base/fs.h"
#include "base/text.h"

namespace vorlane::identity {

namespace {

struct Name {
  std::string_view display;
  std::string_view slug;  // Slugify(display), stored so that nothing is computed at run time
};

// Position i in `names` belongs to kKnownAgentIDs[i], so reordering either array reassigns names
// to roles.
struct PresetTable {
  std::string_view key;
  std::array<Name, 12> names;  // in kKnownAgentIDs order
};

// The tables are constant data: nothing is built when the program starts,
// and their consistency is checked by the compiler below.
constexpr PresetTable kPresets[] = {
    {"greek",
     {{{"Zeus", "zeus"}, {"Apolo", "apolo"}, {"Afrodite", "afrodite"}, {"Ártemis", "artemis"},
       {"Ares", "ares"}, {"Darer", "darer"}, {"Poseidon", "poseidon"}, {"Atena", "atena"},
       {"Hefesto", "hefesto"}, {"Métis", "metis"}, {"Dédalo", "dedalo"},
       {"Prometeu", "prometeu"}}}},
    {"norse",
     {{{"Odin", "odin"}, {"Thor", "thor"}, {"Freya", "freya"}, {"Heimdall", "heimdall"},
       {"Tyr", "tyr"}, {"Vidar", "vidar"}, {"Njord", "njord"}, {"Idun", "idun"},
       {"Bragi", "bragi"}, {"Mimir", "mimir"}, {"Ivaldi", "ivaldi"}, {"Loki", "loki"}}}},
    {"potter",
     {{{"Dumbledore", "dumbledore"}, {"Snape", "snape"}, {"Luna", "luna"}, {"Moody", "moody"},
       {"Hagrid", "hagrid"}, {"Kingsley", "kingsley"}, {"Flitwick", "flitwick"},
       {"Tonks", "tonks"}, {"Hermione", "hermione"}, {"Trelawney", "trelawney"},
       {"Rowena", "rowena"}, {"Ollivander", "ollivander"}}}},
    {"thrones",
     {{{"Tyrion", "tyrion"}, {"Jon", "jon"}, {"Sansa", "sansa"}, {"Arya", "arya"},
       {"Brienne", "brienne"}, {"Varys", "varys"}, {"Samwell", "samwell"},
       {"Margaery", "margaery"}, {"Stannis", "stannis"}, {"Bran", "bran"},
       {"Gendry", "gendry"}, {"Qyburn", "qyburn"}}}},
    {"chaves",
     {{{"Girafales", "girafales"}, {"Madruga", "madruga"}, {"Chiquinha", "chiquinha"},
       {"Florinda", "florinda"}, {"Barriga", "barriga"}, {"Quico", "quico"},
       {"Clotilde", "clotilde"}, {"Popis", "popis"}, {"Nhonho", "nhonho"},
       {"Godinez", "godinez"}, {"Chaves", "chaves"}, {"Chapolin", "chapolin"}}}},
    {"pioneers",
     {{{"Orvane", "orvane"}, {"Kelbrin", "kelbrin"}, {"Merrow-Vale", "merrow-vale"},
       {"Dravosk", "dravosk"}, {"Selmark", "selmark"}, {"Pellan", "pellan"}, {"Brund", "brund"},
       {"Iskell", "iskell"}, {"Tolmer", "tolmer"}, {"Wendrake", "wendrake"},
       {"Morivane", "morivane"}, {"Fallowby", "fallowby"}}}},
    {"starwars",
     {{{"Yoda", "yoda"}, {"Han", "han"}, {"Leia", "leia"}, {"Ahsoka", "ahsoka"},
       {"Chewbacca", "chewbacca"}, {"Vader", "vader"}, {"R2-D2", "r2-d2"}, {"Padmé", "padme"},
       {"Obi-Wan", "obi-wan"}, {"C-3PO", "c-3po"}, {"Rey", "rey"},
       {"Babu Frik", "babu-frik"}}}},
    {"eldmark",
     {{{"Gandalf", "gandalf"}, {"Aragorn", "aragorn"}, {"Arwen", "arwen"},
       {"Legolas", "legolas"}, {"Gimli", "gimli"}, {"Boromir", "boromir"}, {"Elrond", "elrond"},
       {"Galadriel", "galadriel"}, {"Faramir", "faramir"}, {"Bilbo", "bilbo"}, {"Aulë", "aule"},
       {"Celebrimbor", "celebrimbor"}}}},
    {"turma",
     {{{"Franjinha", "franjinha"}, {"Cebolinha", "cebolinha"}, {"Magali", "magali"},
       {"Mônica", "monica"}, {"Cascão", "cascao"}, {"Bidu", "bidu"}, {"Marocas", "marocas"},
       {"Anjinho", "anjinho"}, {"Titi", "titi"}, {"Chico", "chico"}, {"Piteco", "piteco"},
       {"Nimbus", "nimbus"}}}},
    {"egyptian",
     {{{"Thoth", "thoth"}, {"Rá", "ra"}, {"Ísis", "isis"}, {"Hórus", "horus"},
       {"Ptah", "ptah"}, {"Anúbis", "anubis"}, {"Seshat", "seshat"}, {"Bastet", "bastet"},
       {"Maat", "maat"}, {"Osíris", "osiris"}, {"Sekhmare", "sekhmare"}, {"Khnum", "khnum"}}}},
};

// The order used in messages and by PresetNames. Preset searches kPresets by key, so the order of
// kPresets does not affect lookups.
constexpr std::string_view kPresetOrder[] = {"greek",  "norse",    "potter",   "thrones",
                                             "chaves", "pioneers", "starwars", "eldmark",
                                             "turma",  "egyptian"};

// The consistency of the two tables, checked when the program is compiled.
constexpr bool OrderHasDuplicates() {
  // A pairwise comparison; with ten names this makes forty-five comparisons at compile time.
  for (size_t i = 0; i < std::size(kPresetOrder); ++i)
    for (size_t j = i + 1; j < std::size(kPresetOrder); ++j)
      if (kPresetOrder[i] == kPresetOrder[j]) return true;
  return false;
}
constexpr bool EveryOrderKeyHasPreset() {
  for (std::string_view key : kPresetOrder) {
    bool found = false;
    // Scanning goes on after a match; all that matters is whether any table has this key.
    for (const PresetTable& p : kPresets) found = found || p.key == key;
    if (!found) return false;
  }
  return true;
}
constexpr bool SlugIsValid(std::string_view s) {
  return IsIdentitySlug(s) && !s.ends_with("-vl");
}
// Slugs are compared only within each preset, so two presets may share a slug.
constexpr bool EverySlugValidAndUnique() {
  for (const PresetTable& p : kPresets)
    for (size_t i = 0; i < p.names.size(); ++i) {
      // The same rule as ValidateIdentity's pattern and suffix checks, so any preset that compiles
      // passes validation for those checks.
      if (p.names[i].display.empty() || !SlugIsValid(p.names[i].slug)) return false;
      for (size_t j = i + 1; j < p.names.size(); ++j)
        if (p.names[i].slug == p.names[j].slug) return false;
    }
  return true;
}
// Together, equal sizes, every order key being found and no duplicate order keys mean that the
// list and the tables name the same ten presets, each exactly once.
static_assert(std::size(kPresets) == std::size(kPresetOrder),
              "identity: presetOrder e presets fora de sincronia");
static_assert(EveryOrderKeyHasPreset(),
              "identity: preset listado em presetOrder mas ausente de presets");
static_assert(!OrderHasDuplicates(), "identity: presetOrder contem nomes duplicados");
static_assert(EverySlugValidAndUnique(), "identity: preset com slug invalido ou duplicado");

}  // namespace

// A linear search by exact, case-sensitive key. Each call builds a new config with schema version
// 1, assigning names to roles by position.
Result<IdentityConfig> Preset(std::string_view name) {
  for (const PresetTable& p : kPresets) {
    if (p.key != name) continue;
    IdentityConfig cfg;
    cfg.SchemaVersion = 1;
    for (size_t i = 0; i < p.names.size(); ++i)
      cfg.Agents[std::string(kKnownAgentIDs[i])] =
          AgentIdentity{std::string(p.names[i].display), std::string(p.names[i].slug)};
    return cfg;
  }
  return MakeError(fmt::format("identity: preset desconhecido {} (validos: {})",
                               text::Quote(name), text::Join(PresetNames(), ", ")));
}

std::vector<std::string> PresetNames() {
  return std::vector<std::string>(std::begin(kPresetOrder), std::end(kPresetOrder));
}

// "Ártemis" decomposes to A plus a combining acute accent; once the accent is dropped, it
// recomposes and lowers to "artemis".
Result<std::string> Slugify(std::string_view name) {
  // Accents off: decompose, drop the nonspacing marks, recompose.
  const std::string stripped = text::StripNonspacingMarks(name, text::NormForm::kNFD);
  // Lower-casing comes after recomposition. The byte loop below keeps only ASCII letters, digits
  // and dashes, so any byte of a remaining multi-byte character is dropped.
  const std::string lowered = text::ToLower(text::Normalize(stripped, text::NormForm::kNFC));
  std::string slug;
  for (char c : lowered) {
    // Spaces and underscores become dashes, while tabs and other punctuation are dropped, so
    // "O'Neil" gives "oneil".
    if (c == ' ' || c == '_') c = '-';
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) continue;
    // Runs of dashes collapse to one: "  __Ana _ Maria__  " becomes "-ana-maria-" here and
    // "ana-maria" after trimming.
    if (c == '-' && !slug.empty() && slug.back() == '-') continue;
    slug.push_back(c);
  }
  // Trimming can leave nothing, as with "!?.,"; an empty slug is an error naming the original
  // input.
  slug = text::Trim(slug, "-");
  if (slug.empty()) return MakeError(fmt::format("identity: slug vazio para {}", text::Quote(name)));
  // The limit applies to the cleaned slug, so a name of 41 "a"s fails, and the cleaned slug
  // appears in the message.
  constexpr size_t kMaxSlug = 40;
  if (slug.size() > kMaxSlug)
    return MakeError(fmt::format("identity: slug {} excede o tamanho maximo de {} caracteres (tem {})",
                                 text::Quote(slug), kMaxSlug, slug.size()));
  return slug;
}

Result<PresetChoice> resolveIdentityPreset(std::string_view value) {
  // none and neutral give a default choice with has_identity false. Any other value must be an
  // exact preset key, and Preset's own error is replaced by this message.
  if (value == "none" || value == "neutral") return PresetChoice{};
  if (Result<IdentityConfig> cfg = Preset(value); cfg.ok())
    return PresetChoice{std::move(cfg).value(), true};
  return MakeError(fmt::format("identity-preset invalido {} (validos: none, neutral, {})",
                               text::Quote(value), text::Join(PresetNames(), ", ")));
}

// True when fs::Stat succeeds on the path, whatever kind of file is there; any failure of the stat
// counts as absent.
bool identityFileExists(const std::string& home) {
  return fs::Stat(identityPath(home)).ok();
}

}  // namespace vorlane::identity
