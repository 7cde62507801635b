/*
 * Tests the artifact doctor. ClassifyDoctor is fed hand-built plan and inspection lists to check
 * which states give findings, their order, their remedy text and the JSON form of a finding.
 * RunDoctor is run over a temporary project and home to check that a clean tree gives nothing and
 * that hand-placed or edited files yield the three expected findings.
 */
#include "integrations/doctor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/testutil.h"

namespace vorlane::integrations {
namespace {

using testutil::TempDir;

TEST(ClassifyDoctor, OneFindingPerUnexplainedDestinationInOrder) {
  // Only the claim is filled, since classification reads nothing else from a plan.
  auto plan = [](std::string target, std::string surface, std::string item) {
    PlannedArtifact p;
    p.Claim =
        Claim{std::move(target), std::move(surface), "project", "skills", std::move(item), ""};
    return p;
  };
  auto inspection = [](std::string dest, std::string_view state, bool registered, bool managed) {
    Inspection in;
    in.Destination = std::move(dest);
    in.State = std::string(state);
    in.Registered = registered;
    in.Managed = managed;
    return in;
  };
  std::vector<PlannedArtifact> plans = {
      plan("codex", "cli", "plan"),
      plan("claude", "cli", "plan"),
      plan("gemini", "cli", "plan"),
      plan("cursor", "ide", "plan"),
      plan("antigravity", "current", "plan"),
      plan("kiro", "ide", "plan"),
      plan("kiro", "cli", "plan"),
      plan("opencode", "cli", "plan"),
      plan("copilot", "ide", "review"),
  };
  // Paired with the plans by position; the tenth inspection has no plan.
  std::vector<Inspection> inspections = {
      inspection("/p/b", kModified, true, true),      // hand-modified
      inspection("/p/a", kCurrent, false, false),     // unregistered-write
      inspection("/p/c", kModified, false, false),    // unknown-content
      inspection("/p/d", kOutdated, false, false),    // an earlier template: nothing
      inspection("/p/b", kModified, true, false),     // held by another claim: nothing
      inspection("/p/e", kNotInstalled, true, true),  // deleted by hand: nothing
      inspection("/p/f", kCurrent, true, true),       // nothing
      inspection("/p/a", kCurrent, false, false),     // same destination as the second
      inspection("/p/a", kCurrent, false, false),
      inspection("/p/z", kModified, false, false),  // no plan pairs with it: ignored
  };

  // Sorting puts the three "/p/a" findings first; all are skills, so item then target decide:
  // plan/claude, plan/opencode, review/copilot.
  std::vector<DoctorFinding> got = ClassifyDoctor(plans, inspections);
  std::vector<std::string> summary;
  for (const DoctorFinding& f : got)
    summary.push_back(f.Destination + " " + f.Claim.Item + " " + f.Claim.Target + " " +
                      f.FindingKind);
  EXPECT_EQ(summary, (std::vector<std::string>{
                         "/p/a plan claude unregistered-write",
                         "/p/a plan opencode unregistered-write",
                         "/p/a review copilot unregistered-write",
                         "/p/b plan codex hand-modified",
                         "/p/c plan gemini unknown-content",
                     }));
  // The remedy names the claim's kind, item, target and scope, then the reason and the
  // destination.
  EXPECT_EQ(got[0].Remedy,
            "vorlane skills install --force --items plan --targets claude --scope project   # "
            "adopts it — content already matches the catalog template, only the manifest entry "
            "is missing: /p/a");
  EXPECT_EQ(got[3].Remedy,
            "vorlane skills install --force --items plan --targets codex --scope project   # "
            "overwrites it with the catalog template — you will lose the hand edit: /p/b");
  EXPECT_EQ(got[4].Remedy,
            "vorlane skills install --force --items plan --targets gemini --scope project   # is "
            "ambiguous — content matches neither the catalog template nor a manifest entry, so "
            "install will refuse this destination with \"unmanaged artifact\"; if this file is "
            "yours, remove or move it; if it is vorlane's and it drifted from the catalog "
            "template, this replaces it: /p/c");

  // The shared record's JSON form; a claim-less finding keeps the claim keys.
  DoctorFinding remote{"not-evaluated", {}, "branch-protection", "retry"};
  // The claim keys are written even when empty; "origin" is absent from the expected JSON.
  EXPECT_EQ(json::Write(DoctorFindingJSON(remote)),
            "{\"finding\":\"not-evaluated\",\"claim\":{\"target\":\"\",\"surface\":\"\",\"scope\":"
            "\"\",\"kind\":\"\",\"item\":\"\"},\"destination\":\"branch-protection\",\"remedy\":"
            "\"retry\"}");
}

// Runs the full doctor against real files in a temporary project root and home.
TEST(RunDoctor, ReadsBothScopesAndEveryUsableSurface) {
  TempDir t;
  std::filesystem::create_directories(t / "proj");
  std::filesystem::create_directories(t / "home");
  Manager m{.ProjectRoot = t / "proj", .Home = t / "home"};
  Result<Catalog> catalog = LoadCatalog();
  ASSERT_TRUE(catalog.ok());

  // Empty directories give no findings.
  Result<std::vector<DoctorFinding>> none = RunDoctor(*catalog, m, {}, {});
  ASSERT_TRUE(none.ok()) << none.error().message;
  EXPECT_TRUE(none->empty());

  // Codex and Antigravity share the project skill folder: the file that
  // codex installed is not Antigravity's to report, current or edited.
  Result<std::vector<PlannedArtifact>> codex = BuildPlans(
      *catalog, {.Kind = "skills", .Targets = {"codex"}, .Items = {"plan"}, .Scope = "project"});
  ASSERT_TRUE(codex.ok());
  // A file installed and registered with current content produces no finding.
  ASSERT_TRUE(m.Install(*codex, false).ok());
  Result<std::vector<DoctorFinding>> installed = RunDoctor(*catalog, m, {}, {});
  ASSERT_TRUE(installed.ok());
  EXPECT_TRUE(installed->empty());
  // Changing the file after install makes it registered and modified, which yields codex's
  // hand-modified finding below.
  t.Write("proj/.agents/skills/vorlane-plan/SKILL.md", "edited\n");

  // A Claude agent placed by hand with the rendered bytes, another with
  // foreign ones, in the home directory.
  Result<std::vector<PlannedArtifact>> claude = BuildPlans(
      *catalog,
      {.Kind = "agents", .Targets = {"claude"}, .Items = {"qa", "ux"}, .Scope = "global"});
  ASSERT_TRUE(claude.ok());
  // The rendered bytes without a manifest entry give an unregistered write; foreign bytes give
  // unknown content.
  t.Write("home/.claude/agents/vorlane-qa.md", (*claude)[0].Content);
  t.Write("home/.claude/agents/vorlane-ux.md", "mine\n");

  Result<std::vector<DoctorFinding>> got = RunDoctor(*catalog, m, {}, {});
  ASSERT_TRUE(got.ok()) << got.error().message;
  ASSERT_EQ(got->size(), 3u);  // sorted by destination: the home directory's first here
  EXPECT_EQ((*got)[0].FindingKind, "unregistered-write");
  EXPECT_EQ((*got)[0].Destination, t / "home/.claude/agents/vorlane-qa.md");
  EXPECT_EQ((*got)[1].FindingKind, "unknown-content");
  // The ux agent is claimed by claude's cli surface in global scope.
  EXPECT_TRUE((*got)[1].Claim == (Claim{"claude", "cli", "global", "agents", "ux", ""}));
  EXPECT_EQ((*got)[2].FindingKind, "hand-modified");
  EXPECT_TRUE((*got)[2].Claim == (Claim{"codex", "cli", "project", "skills", "plan", ""}));
  EXPECT_EQ((*got)[2].Destination, t / "proj/.agents/skills/vorlane-plan/SKILL.md");
}

}  // namespace
}  // namespace vorlane::integrations
