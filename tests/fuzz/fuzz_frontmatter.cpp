// Fuzzes the readers of a governance document's text: the three frontmatter
// readings, statuses, creation dates, link references.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "project/dates.h"
#include "project/docreaders.h"
#include "project/frontmatter.h"
#include "project/refs.h"

namespace pj = vorlane::project;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::string_view key : {"status", "req", "roadmap", "date", ""}) {
    (void)pj::FrontmatterField(text, key);
    (void)pj::FrontmatterLineField(text, key);
    (void)pj::FrontmatterFieldAnyCase(text, key);
  }
  (void)pj::reqStatusIsDone(text);
  (void)pj::reqStatusIsOpen(text);
  (void)pj::resolveAdrStatus(text);
  (void)pj::reqCreationDate(text, "docs/req/REQ-2026-01-01-x.md");
  (void)pj::RoadmapCreationDate(text, "ROADMAP-2026-01-01-x.md");
  (void)pj::ExtractRefPath(text, "REQ:");
  (void)pj::contentHasStructuredRefValue(text, {"ADR:", "Roadmap:", ""});
  return 0;
}
