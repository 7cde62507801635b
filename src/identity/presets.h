#pragma once
// The ten built-in themed presets of agent names, and the slug rule for
// custom names.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "identity/identity.h"

namespace vorlane::identity {

/// The preset named `name` (schema 1, no nickname, all twelve roles), a
/// fresh copy. Any other name: "identity: preset desconhecido %q (validos:
/// %s)" with the preset names in PresetNames order.
Result<IdentityConfig> Preset(std::string_view name);

/// The preset names in their fixed order: greek, norse, potter, thrones,
/// chaves, pioneers, starwars, eldmark, turma, egyptian.
std::vector<std::string> PresetNames();

/// What a preset value given on the command line (or by `init`) means.
struct PresetChoice {
  IdentityConfig identity;    ///< the preset's record; empty for "none" and "neutral"
  bool has_identity = false;  ///< false for "none" and "neutral"
};

/// "none" and "neutral": no identity; a preset name (exact, case-sensitive):
/// its record. Anything else, the empty value included: "identity-preset
/// invalido %q (validos: %s)" listing none, neutral and the preset names.
Result<PresetChoice> resolveIdentityPreset(std::string_view value);

/// True when anything (a directory included) lies at
/// `<home>/.vorlane/identity.json`; false when nothing does or when the
/// lookup fails.
bool identityFileExists(const std::string& home);

/// The slug of a display name: accents removed (canonical decomposition,
/// nonspacing marks dropped, recomposition), lower case, blanks and "_" as
/// "-", only a-z, 0-9 and "-" kept, dashes collapsed and trimmed. Errors:
/// "identity: slug vazio para %q" and "identity: slug %q excede o tamanho
/// maximo de %d caracteres (tem %d)" beyond 40 bytes. A result ending in
/// "-vl" is not refused here (ValidateIdentity refuses it).
Result<std::string> Slugify(std::string_view name);

}  // namespace vorlane::identity
