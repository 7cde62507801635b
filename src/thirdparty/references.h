#pragma once
// The reference registry: which approved third-party skills the user
// attached to which installed agent, per harness target. Every later
// rendering of that agent for the project carries a marked block listing
// them, so the attachment survives updates and reinstallation.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::thirdparty {

/// One attached skill.
struct ThirdPartyReference {
  std::string Slug;         ///< the installed skill's slug
  std::string Destination;  ///< in catalog form: project-relative or starting "~/"
  std::string URL;          ///< the source URL, already redacted
  bool operator==(const ThirdPartyReference&) const = default;
};

/// The registry file's record.
struct ThirdPartyReferenceRegistry {
  int64_t SchemaVersion = 1;
  /// Keyed by target id, "/" and agent id ("claude/security"); each list
  /// sorted by slug, one reference per slug.
  std::map<std::string, std::vector<ThirdPartyReference>> Entries;
  bool operator==(const ThirdPartyReferenceRegistry&) const = default;
};

/// The block's markers inside an agent's text.
inline constexpr std::string_view kReferencesStartMarker = "<!-- vorlane:thirdparty-skills:start -->";
inline constexpr std::string_view kReferencesEndMarker = "<!-- vorlane:thirdparty-skills:end -->";

/// `<root>/.vorlane/thirdparty-references.json`, whatever scope the skills
/// were installed in.
std::string thirdPartyReferencesPath(const std::string& root);

/// Reads the project's registry. A missing file gives an empty registry of
/// schema 1. Errors: "read thirdparty reference registry: %w", "decode
/// thirdparty reference registry: %w", "unsupported thirdparty reference
/// registry schema %d". Unknown keys are ignored.
Result<ThirdPartyReferenceRegistry> loadThirdPartyReferenceRegistry(const std::string& root);

/// The file bytes: schema 1, two-space JSON, entries by key in byte order,
/// <, > and & escaped, one final line feed.
std::string encodeThirdPartyReferenceRegistry(const ThirdPartyReferenceRegistry& reg);

/// Replaces the registry file (mode 0600, missing directories 0700) after
/// the symbolic-link refusal against `root`. Errors: "write thirdparty
/// reference registry: refusing symlink: %w", "write thirdparty reference
/// registry: %w".
Status writeThirdPartyReferenceRegistry(const std::string& root,
                                        const ThirdPartyReferenceRegistry& reg);

/// Records `slug` under target/agent, replacing an earlier reference of the
/// same slug whole, keeps the list sorted by slug and writes the registry.
/// Load errors are returned unchanged.
Status UpsertThirdPartyReference(const std::string& root, std::string_view target_id,
                                 std::string_view agent_id, const std::string& slug,
                                 const std::string& destination, const std::string& url);

/// The block for `refs`: the start marker, one line per reference
/// ("- Third-party skill %q: %s (source: %s)"), the end marker; no final
/// line feed.
std::string referenceBlock(const std::vector<ThirdPartyReference>& refs);

/// `content` with the registry's block for target/agent: appended after one
/// blank line, or put in place of the first complete block already there.
/// An empty `root`, or no reference for the key, returns `content` as it is
/// (an earlier block then stays). Load errors are returned.
Result<std::string> ApplyThirdPartyReferences(const std::string& root, std::string_view content,
                                              std::string_view target_id,
                                              std::string_view agent_id);

}  // namespace vorlane::thirdparty
