/*
 * Tests the doctor's single-file check. A table of cases varies presence, bytes, a directory in
 * place of the file, mode and host OS against one expected text. The validate script is then tried
 * in three forms against Go settings.
 */
#include "scaffold/doctor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/runenv.h"
#include "base/testutil.h"
#include "scaffold/scripts.h"

namespace vorlane::scaffold {
namespace {

// Spells out the remedy text independently, so a wording change in doctor.cpp fails these tests.
std::string Remedy(const std::string& verb, const std::string& dest) {
  return "vorlane update   # " + verb + " " + dest +
         ": content differs from the template vorlane v" VORLANE_VERSION
         " generates; if this project was initialized with a newer binary, update the binary "
         "instead";
}

TEST(ScaffoldDoctor, OneFileAgainstItsTemplate) {
  testutil::TempDir t;
  // hostOS is swapped for each case and restored right after the call, so other tests see the real
  // value.
  const std::string saved = runenv::hostOS;
  struct Case {
    std::string name, os;
    std::optional<std::string> content;  // nothing: absent
    bool directory = false;
    mode_t mode = 0755;
    bool required = true, needs_exec = true;
    std::string kind;  // empty: no finding
  } cases[] = {
      {"right", "linux", "echo ok\n"},
      {"absent and required", "linux", std::nullopt, false, 0755, true, true, "scaffold-missing"},
      {"absent, not required", "linux", std::nullopt, false, 0755, false, true, ""},
      {"other bytes", "linux", "echo ko\n", false, 0755, true, true, "scaffold-divergent"},
      {"a directory", "linux", std::nullopt, true, 0755, true, true, "scaffold-divergent"},
      {"execute bit lost", "darwin", "echo ok\n", false, 0644, true, true, "scaffold-wrong-mode"},
      {"execute bit lost on Windows", "windows", "echo ok\n", false, 0644, true, true, ""},
      {"no execute bit needed", "linux", "echo ok\n", false, 0644, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one path; remove_all first clears the previous case's file or directory.
    const std::string p = t.dir + "/s.sh";
    std::filesystem::remove_all(p);
    if (c.content) {
      t.Write("s.sh", *c.content);
      // Sets the mode explicitly, since the case's mode decides the wrong-mode outcome.
      ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
    }
    // The directory case has no content, so the read fails in a way other than absence and yields
    // divergent.
    if (c.directory) std::filesystem::create_directory(p);
    runenv::hostOS = c.os;
    std::optional<integrations::DoctorFinding> f =
        checkScaffoldArtifact(p, "scripts/s.sh", "echo ok\n", c.required, c.needs_exec);
    runenv::hostOS = saved;
    if (c.kind.empty()) {
      // The streamed FindingKind is evaluated only when the expectation fails, that is, only when
      // f holds a value.
      EXPECT_FALSE(f.has_value()) << f->FindingKind;
      continue;
    }
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->FindingKind, c.kind);
    EXPECT_EQ(f->Destination, "scripts/s.sh");
    EXPECT_EQ(f->Claim, integrations::Claim{});
    if (c.kind == "scaffold-missing") {
      EXPECT_EQ(f->Remedy, Remedy("restore", "scripts/s.sh"));
    }
    if (c.kind == "scaffold-divergent") {
      EXPECT_EQ(f->Remedy, Remedy("resync", "scripts/s.sh"));
    }
    if (c.kind == "scaffold-wrong-mode") {
      EXPECT_EQ(f->Remedy,
                "vorlane update   # restore execute bit on scripts/s.sh: content is correct but "
                "the owner-execute bit is missing (mode 0755 required); vorlane update now "
                "restores the mode unconditionally on existing files");
    }
  }
}

TEST(ScaffoldDoctor, TheValidateScriptMayBeInitsFormForTheSettingsOrDiscoverys) {
  testutil::TempDir t;
  harness::ScaffoldConfig go;
  go.Backend = "go";
  const struct {
    std::string content;
    bool right;
  } cases[] = {
      {buildValidateScript(go), true},
      {std::string(discoverValidateScriptTemplate()), true},
      {buildValidateScript(harness::ScaffoldConfig{}), false},  // written before the back end
  };
  for (const auto& c : cases) {
    t.Write("v.sh", c.content);
    // Always executable, so only the bytes decide the outcome.
    ASSERT_EQ(::chmod((t.dir + "/v.sh").c_str(), 0755), 0);
    std::optional<integrations::DoctorFinding> f =
        checkValidateScriptArtifact(t.dir + "/v.sh", "scripts/vorlane-validate.sh", go);
    // Go settings accept Go's init form and discovery's form; the default settings' form differs
    // from Go's and is divergent.
    EXPECT_EQ(f.has_value(), !c.right) << c.content;
    if (f) {
      EXPECT_EQ(f->FindingKind, "scaffold-divergent");
    }
  }
}

}  // namespace
}  // namespace vorlane::scaffold
