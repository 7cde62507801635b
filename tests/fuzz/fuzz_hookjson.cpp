// Fuzzes the readers of harness hook files: the JSON decoder, the guard
// wiring checks' walks over the decoded document, and the executable-surface
// audit's readers of each runtime's wiring file; and the hook writers'
// merges, whose text must read back as the document they wrote.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auditsurface/wiring.h"
#include "base/json.h"
#include "harness/hookjson.h"
#include "validator/guard_wiring.h"

namespace vl = vorlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = vl::json::Decode(text);
  if (doc.ok()) {
    (void)vl::validator::collectCommandsWithMarker(*doc, "vorlane guard credential");
    (void)vl::validator::extractCredentialGuardCommandsFromEvent(*doc, "PreToolUse", "Bash",
                                                                  "vorlane guard credential");
    (void)vl::validator::credentialGuardGlobalExactMatchInEvent(*doc);
    (void)vl::validator::validateClaudeGuardHookMatcherWarningsInFile(*doc, "settings.json");
  }
  auto hook_doc = vl::harness::parseHookDocument("f.json", text);
  if (hook_doc.ok()) {
    nlohmann::json merged = *hook_doc;
    auto hooks = vl::harness::hooksObject(merged);
    if (hooks.ok()) {
      nlohmann::json& h = **hooks;
      vl::harness::migrateHookCommand(h, "PreToolUse", "Bash", "old", "new");
      if (auto it = h.find("PreToolUse"); it != h.end())
        vl::harness::migrateGuardHookMatcher(*it, "Bash", "Bash|PowerShell", {"new", "g"});
      (void)vl::harness::mergeEventCommand(h, "PreToolUse", "Bash|PowerShell", "g");
      (void)vl::harness::mergeSimpleCommand(h, "preToolUse", "g", {{"command", "g"}});
      vl::harness::removeKnownCommandFromLegacyTopLevelArray(merged, "preToolUse", "g");
    }
    const std::string written = vl::harness::marshalJSONNoEscape(merged);
    auto back = vl::json::Decode(written);
    if (!back.ok() || *back != merged) __builtin_trap();
  }
  for (const vl::auditsurface::AuditRuntime& rt : vl::auditsurface::auditRuntimeOrder())
    (void)vl::auditsurface::extractTuples(rt.name, text);
  return 0;
}
