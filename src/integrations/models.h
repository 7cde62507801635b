#pragma once
// Model tiers and what each harness calls them. An agent text names a tier
// in its front matter ("opus", "sonnet"); the renderer writes the harness's
// own model name, and `agents models` reports the same decision as a query.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "integrations/catalog.h"

namespace vorlane::integrations {

/// The configured agent models of a scope: tier → model text.
using AgentModels = std::map<std::string, std::string>;

/// Tier → model for the Antigravity agent directory form: pro and opus →
/// "pro", flash and sonnet → "flash", flash_lite → "flash_lite".
std::optional<std::string_view> mapModel(std::string_view tier);

/// Tier → model for the Codex TOML form: opus → "gpt-5.4", sonnet →
/// "gpt-5.4-mini".
std::optional<std::string_view> mapModelCodex(std::string_view tier);

/// Tier → model for Cursor's Markdown forms: opus →
/// "claude-opus-5[effort=high]", sonnet → "composer-2.5[fast=true]".
std::optional<std::string_view> mapModelCursor(std::string_view tier);

/// True for a non-empty text of decimal digits and dots only ("4.6").
bool isVersionString(std::string_view v);

/// "claude-<tier>-<value with dots as dashes>": ("opus", "4.7") →
/// "claude-opus-4-7".
std::string composeClaudeModelID(std::string_view tier, std::string_view value);

/// The Claude model configured for `tier`: a version string ("4.7") composed
/// into its identifier, any other non-empty value as written; nothing when
/// the tier is not configured or empty.
std::optional<std::string> configuredClaudeModel(std::string_view tier,
                                                 const AgentModels& models);

/// True when `v` holds a character below U+0020, U+2028 or U+2029.
bool containsControlChar(std::string_view v);

/// The model an installed agent file carries for `tier` in `representation`
/// on `target_id`, or nothing when that form carries none. Agrees with what
/// Render writes.
std::optional<std::string> ResolveAgentModel(std::string_view tier,
                                             std::string_view representation,
                                             std::string_view target_id,
                                             const AgentModels& models);

/// An agent text's tier: its front matter's model, or "sonnet" when empty.
std::string AgentTier(std::string_view asset);

/// The target's first surface whose agents capability is neither legacy
/// nor unsupported, or null.
const Surface* DefaultAgentSurface(const Target& target);

/// True for a configured model value that would produce a doubtful model
/// identifier: one holding control characters, or one that is neither a
/// version string nor begins with "claude-" (the empty value included).
bool LooksLikeSuspectModelValue(std::string_view value);

}  // namespace vorlane::integrations
