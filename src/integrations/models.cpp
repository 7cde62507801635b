/*
 * Turns an agent's model tier into the model text each harness expects. Small constant tables are
 * searched linearly by Lookup. ResolveAgentModel picks a table by representation first and by
 * target second. Claude instead uses a scope's configured models, where a bare version string is
 * composed into a full identifier. The remaining helpers read the tier from an agent text and flag
 * configured values that look doubtful.
 */
#include "integrations/models.h"

#include <utility>

#include "base/text.h"
#include "integrations/frontmatter.h"
#include "integrations/plans.h"

namespace vorlane::integrations {

namespace {


// Linear scan with exact, case-sensitive comparison where the first match wins. An unknown tier
// gives nullopt rather than the tier.
template <size_t N>
std::optional<std::string_view> Lookup(const std::pair<std::string_view, std::string_view> (&table)[N],
                                       std::string_view tier) {
  for (const auto& [from, to] : table)
    if (from == tier) return to;
  return std::nullopt;
}

// Several tiers share one result: "opus" and "pro" both give "pro".
constexpr std::pair<std::string_view, std::string_view> kAgentDirectory[] = {
    {"pro", "pro"}, {"opus", "pro"}, {"flash", "flash"}, {"sonnet", "flash"},
    {"flash_lite", "flash_lite"}};
constexpr std::pair<std::string_view, std::string_view> kCodex[] = {
    {"opus", "gpt-5.4"}, {"sonnet", "gpt-5.4-mini"}};
constexpr std::pair<std::string_view, std::string_view> kCursor[] = {
    {"opus", "claude-opus-5[effort=high]"}, {"sonnet", "composer-2.5[fast=true]"}};

}  // namespace

std::optional<std::string_view> mapModel(std::string_view tier) {
  return Lookup(kAgentDirectory, tier);
}
std::optional<std::string_view> mapModelCodex(std::string_view tier) { return Lookup(kCodex, tier); }
std::optional<std::string_view> mapModelCursor(std::string_view tier) {
  return Lookup(kCursor, tier);
}

bool isVersionString(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

std::string composeClaudeModelID(std::string_view tier, std::string_view value) {
  // Every dot becomes a dash, so ("sonnet", "4.6") gives "claude-sonnet-4-6".
  return "claude-" + std::string(tier) + "-" + text::ReplaceAll(value, ".", "-");
}

std::optional<std::string> configuredClaudeModel(std::string_view tier,
                                                 const AgentModels& models) {
  auto it = models.find(std::string(tier));
  // A missing or empty entry gives nothing, so ResolveAgentModel falls back to the bare tier.
  if (it == models.end() || it->second.empty()) return std::nullopt;
  // "4.7" is composed into an identifier, while a value like "claude-custom" is returned exactly
  // as configured.
  return isVersionString(it->second) ? composeClaudeModelID(tier, it->second) : it->second;
}

bool containsControlChar(std::string_view v) {
  for (size_t i = 0; i < v.size();) {
    text::Rune r = text::DecodeRune(v, i);
    // Tab and newline are below U+0020 and count. DEL does not.
    if (r.value < 0x20 || r.value == 0x2028 || r.value == 0x2029) return true;
    i += r.size;
  }
  return false;
}

std::optional<std::string> ResolveAgentModel(std::string_view tier,
                                             std::string_view representation,
                                             std::string_view target_id,
                                             const AgentModels& models) {
  auto owned = [](std::optional<std::string_view> m) -> std::optional<std::string> {
    if (!m) return std::nullopt;
    return std::string(*m);
  };
  // These three forms carry no model whatever the tier.
  if (representation == "agent-json" || representation == "cli-agent-json" ||
      representation == "opencode-agent")
    return std::nullopt;
  // Representation is tested before target, so a cursor or claude target in these forms uses these
  // tables. A tier missing from the table gives nothing here rather than the tier.
  if (representation == "agent-directory") return owned(mapModel(tier));
  if (representation == "custom-agent-toml") return owned(mapModelCodex(tier));
  if (target_id == "cursor") return owned(mapModelCursor(tier));
  // With models {"opus": "4.7"}, tier "opus" gives "claude-opus-4-7". Unconfigured, it falls
  // through to "opus".
  if (target_id == "claude")
    if (std::optional<std::string> model = configuredClaudeModel(tier, models)) return model;
  return std::string(tier);
}

std::string AgentTier(std::string_view asset) {
  std::string tier = markdownParts(asset).Model;
  // An empty front-matter model defaults to "sonnet".
  return tier.empty() ? "sonnet" : tier;
}

const Surface* DefaultAgentSurface(const Target& target) {
  return defaultSurface(target, kAgents);
}

bool LooksLikeSuspectModelValue(std::string_view value) {
  // Control characters are checked first, so "4.6\n" is suspect even though its digits would
  // otherwise pass.
  if (containsControlChar(value)) return true;
  if (isVersionString(value)) return false;
  // The empty value fails both isVersionString and the prefix test, so it counts as suspect.
  return !value.starts_with("claude-");
}

}  // namespace vorlane::integrations
