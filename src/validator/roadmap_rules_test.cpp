/*
 * Tests the reverse-link decision case by case and pins the exact text of the exemption notice.
 */
#include "validator/roadmap_rules.h"

#include <gtest/gtest.h>

namespace vorlane::validator {
namespace {

TEST(RoadmapReverseLink, ByFileNameThenByTraceId) {
  config::ProjectConfig cfg = config::DefaultConfig();
  cfg.TraceIdField = "issue";
  const std::set<std::string> links = {"REQ-2026-01-05-login.md"};
  const std::optional<std::set<std::string>> index = std::set<std::string>{"PRJ-1"};
  const std::optional<std::set<std::string>> none;
  // withId quotes the id inside the frontmatter, and the test expects it to match unquoted.
  const std::string withId = "---\nstatus: Done\nissue: \"PRJ-1\"\n---\n# REQ\n";
  // Same id in lower case, to show trace ids compare case-sensitively.
  const std::string otherId = "---\nstatus: Done\nissue: prj-1\n---\n";
  // The field line sits after the closing ---, so it must not be read as the field.
  const std::string noId = "---\nstatus: Done\n---\nissue: PRJ-1\n";  // outside the frontmatter

  // Contents and indexes are held by pointer so the cases share the fixtures above. traceField
  // false clears TraceIdField for that case.
  struct Case {
    const char* name;
    std::string file;
    const std::string* content;
    const std::optional<std::set<std::string>>* index;
    bool traceField;
    bool want;
  } cases[] = {
      {"named by a roadmap", "REQ-2026-01-05-login.md", &noId, &none, true, true},
      {"named, whatever the index", "REQ-2026-01-05-login.md", &otherId, &index, true, true},
      {"file names compare exactly", "req-2026-01-05-login.md", &noId, &none, true, false},
      {"trace id in the index", "REQ-x.md", &withId, &index, true, true},
      {"no index", "REQ-x.md", &withId, &none, true, false},
      {"trace ids are case-sensitive", "REQ-x.md", &otherId, &index, true, false},
      {"no trace id in the frontmatter", "REQ-x.md", &noId, &index, true, false},
      {"trace_id_field unset", "REQ-x.md", &withId, &index, false, false},
  };
  for (const Case& c : cases) {
    // A per-case copy keeps a cleared field from leaking into later cases.
    config::ProjectConfig use = cfg;
    if (!c.traceField) use.TraceIdField.clear();
    EXPECT_EQ(reqHasReverseLink(c.file, *c.content, links, *c.index, use), c.want) << c.name;
  }
}

// The expected text pins both the cut-off date as it prints and the wording of the notice.
TEST(RoadmapReverseLink, ExemptNoticeText) {
  EXPECT_EQ(roadmapWave0ExemptNotice(3),
            "roadmap_wave0_required: 3 roadmap(s) in wip/ exempt from Wave 0 requirement as "
            "dated before 2026-09-18 (ADR-2026-09-18 decision 8; cutoff declared in "
            "internal/validator/validator_req_roadmap_cutoff)");
}

}  // namespace
}  // namespace vorlane::validator
