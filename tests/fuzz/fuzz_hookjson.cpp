// Fuzzes the readers of harness hook files: the JSON decoder, the guard
// wiring checks' walks over the decoded document, and the executable-surface
// audit's readers of each runtime's wiring file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auditsurface/wiring.h"
#include "base/json.h"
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
  for (const vl::auditsurface::AuditRuntime& rt : vl::auditsurface::auditRuntimeOrder())
    (void)vl::auditsurface::extractTuples(rt.name, text);
  return 0;
}
