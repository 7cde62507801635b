/*
 * Tests run a Manager over a temporary tree whose "proj" and "home" directories are the project
 * and global scope roots. They cover destination resolution, display paths, inspection states and
 * the install, update and uninstall transaction. Failures are injected by replacing
 * pathguard::atomicWriteData with a function that returns an errno for chosen bytes. The fixture
 * saves the real writer in SetUp and puts it back in TearDown, so one test's fault never reaches
 * the next. Expectations check bytes, file modes and the manifest on disk, and check messages by
 * exact text, or by prefix and suffix where a temporary name varies.
 */
#include "integrations/installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/testutil.h"
#include "integrations/sha256.h"
#include "pathguard/write.h"

namespace vorlane::integrations {
namespace {

using testutil::TempDir;

// The claim's harness is fixed at "claude" and its kind at "skills"; item and surface vary, so two
// plans differing only in surface are distinct claims on the same file. Entries recorded as
// "1.0.0" or "legacy" are compared against this catalog version, "1.1.0".
PlannedArtifact Plan(std::string scope, std::string dest, std::string content = "body\n",
                     std::string item = "plan", std::string surface = "cli") {
  PlannedArtifact p;
  p.Claim = Claim{"claude", std::move(surface), std::move(scope), "skills", std::move(item), ""};
  p.Destination = std::move(dest);
  p.Content = std::move(content);
  p.CatalogVersion = "1.1.0";
  p.SupportLevel = "native";
  return p;
}

// Upper-cases a hex digest to check which comparisons ignore case.
std::string text_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// lstat reports a link's own mode rather than its target's. A missing path gives 0, and only the
// permission bits are kept.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(t_ / "proj");
    std::filesystem::create_directories(t_ / "home");
    m_.ProjectRoot = t_ / "proj";
    m_.Home = t_ / "home";
    // The real writer is kept so a test can wrap it and TearDown can restore it.
    saved_writer_ = pathguard::atomicWriteData;
  }
  void TearDown() override { pathguard::atomicWriteData = saved_writer_; }

  std::string Proj(const std::string& rel) const { return t_ / ("proj/" + rel); }
  // Standard error is captured and discarded so path-guard reports stay out of the output. The
  // result puts success and failure into one string, "ok <path>" or the message.
  std::string ResolveError(const PlannedArtifact& p) {
    testing::internal::CaptureStderr();
    Result<ResolvedDestination> r = m_.resolve(p);
    testing::internal::GetCapturedStderr();
    return r.ok() ? "ok " + r->destination : r.error().message;
  }

  TempDir t_;
  Manager m_;
  std::function<int(int, std::string_view)> saved_writer_;
};

TEST_F(InstallerTest, ResolveKeepsEveryDestinationBeneathItsScopeRoot) {
  const std::string proj = t_ / "proj";
  const std::string home = t_ / "home";
  // The global scope also takes a plain relative path, joined to home, and a project plan may name
  // an absolute path inside its root. The root itself, the other root, ".." and Windows drive or
  // UNC forms are refused.
  struct Case {
    const char* scope;
    std::string dest;
    std::string want;  // "ok <path>" or the error
  } cases[] = {
      {"global", "~/.claude/agents/a.md", "ok " + home + "/.claude/agents/a.md"},
      {"global", ".claude/a.md", "ok " + home + "/.claude/a.md"},
      {"project", ".claude/a.md", "ok " + proj + "/.claude/a.md"},
      {"project", proj + "/x/a.md", "ok " + proj + "/x/a.md"},
      {"project", "~/.claude/a.md", "home destination requires global scope"},
      {"project", "./a.md", "unsafe destination \"./a.md\""},
      {"project", "a//b.md", "unsafe destination \"a//b.md\""},
      {"project", "a/../b.md", "unsafe destination \"a/../b.md\""},
      {"project", ".", "unsafe destination \".\""},
      {"project", "", "unsafe destination \"\""},
      {"project", "../a.md", "unsafe destination \"../a.md\""},
      {"project", "..", "destination \"..\" is outside project root"},
      {"global", "~/../a.md", "destination \"~/../a.md\" is outside global root"},
      {"project", "C:/a.md", "unsafe destination \"C:/a.md\""},
      {"project", "C:\\a.md", "unsafe destination \"C:\\\\a.md\""},
      {"project", "\\\\server\\share\\a.md",
       "unsafe destination \"\\\\\\\\server\\\\share\\\\a.md\""},
      {"project", home + "/a.md", "destination \"" + home + "/a.md\" is outside project root"},
      {"project", proj, "destination \"" + proj + "\" is outside project root"},
      {"team", "a.md", "unsupported scope \"team\""},
      {"project", std::string("a\0b", 3), "destination contains NUL"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveError(Plan(c.scope, c.dest)), c.want) << c.scope << " " << c.dest;

  // The manifest sits under the absolute scope root, whatever the file's subdirectory.
  Result<ResolvedDestination> r = m_.resolve(Plan("project", "a/b.md"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->manifest, proj + "/.vorlane/integrations-manifest.json");

  // With Home left empty, a global plan fails before any path is looked at.
  Manager no_home{.ProjectRoot = proj};
  Result<ResolvedDestination> missing = no_home.resolve(Plan("global", "~/a.md"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "global root is required");
}

TEST_F(InstallerTest, ResolveRefusesLinksOnTheWayToTheFileOrTheManifest) {
  std::filesystem::create_directories(t_ / "elsewhere");
  // A symbolic link at .claude makes any path through it refused, with the link's mode in the
  // message.
  ASSERT_EQ(::symlink((t_ / "elsewhere").c_str(), Proj(".claude").c_str()), 0);
  EXPECT_EQ(ResolveError(Plan("project", ".claude/a.md")),
            "refusing write to " + Proj(".claude/a.md") + ": refusing reparse-point path \"" +
                Proj(".claude") + "\" (mode Lrwxrwxrwx)");
  // Linking .vorlane breaks even a plan whose own file avoids both links, because the manifest
  // path is checked as well.
  ASSERT_EQ(::symlink((t_ / "elsewhere").c_str(), Proj(".vorlane").c_str()), 0);
  EXPECT_EQ(ResolveError(Plan("project", "a.md")),
            "refusing write to " + Proj(".vorlane/integrations-manifest.json") +
                ": refusing reparse-point path \"" + Proj(".vorlane") + "\" (mode Lrwxrwxrwx)");
}

TEST_F(InstallerTest, TildeAbbrevShowsHomeAndProjectPathsShort) {
  // Home is given with a trailing slash, which cleaning removes before the prefix tests.
  Manager m{.ProjectRoot = "/h/me/proj", .Home = "/h/me/"};
  EXPECT_EQ(m.tildeAbbrev("/h/me"), "~");
  EXPECT_EQ(m.tildeAbbrev("/h/me/.claude/a.md"), "~/.claude/a.md");
  EXPECT_EQ(m.tildeAbbrev("/h/me/proj/a.md"), "~/proj/a.md");  // home is tested first
  // The slash added to the prefix keeps "/h/meat" from matching home "/h/me".
  EXPECT_EQ(m.tildeAbbrev("/h/meat"), "/h/meat");
  Manager p{.ProjectRoot = "/work/proj"};
  EXPECT_EQ(p.tildeAbbrev("/work/proj/a.md"), "a.md");
  // The project root on its own is not shortened; only paths beneath it are.
  EXPECT_EQ(p.tildeAbbrev("/work/proj"), "/work/proj");
  EXPECT_EQ(p.tildeAbbrev("/other\\x.md"), "/other/x.md");
}

TEST_F(InstallerTest, InspectionStates) {
  const std::string dest = Proj("a.md");
  const std::string planned = "planned\n";
  const std::string planned_hash = sha256Hex(planned);
  const std::string old_hash = sha256Hex("old\n");
  PlannedArtifact plan = Plan("project", "a.md", planned);
  // The legacy digest is stored upper-case, yet it still marks the unregistered old bytes as
  // outdated.
  plan.LegacyHashes = {text_upper(old_hash)};
  // This claim differs from the plan's only in the harness, so an entry holding it is registered
  // but not managed.
  const Claim other{"codex", "cli", "project", "skills", "plan", ""};
  struct Case {
    const char* name;
    const char* file;  // null: missing
    std::optional<ManifestArtifact> entry;
    const char* want;
    bool registered, managed;
  } cases[] = {
      {"nothing", nullptr, std::nullopt, "not-installed", false, false},
      {"deleted by hand", nullptr, ManifestArtifact{dest, planned_hash, "1.1.0", {plan.Claim}},
       "not-installed", true, true},
      {"unregistered template", "planned\n", std::nullopt, "current", false, false},
      {"unregistered earlier template", "old\n", std::nullopt, "outdated", false, false},
      {"unregistered foreign bytes", "mine\n", std::nullopt, "modified", false, false},
      {"registered current", "planned\n",
       ManifestArtifact{dest, planned_hash, "1.1.0", {plan.Claim}}, "current", true, true},
      {"registered, other catalog version", "planned\n",
       ManifestArtifact{dest, planned_hash, "1.0.0", {plan.Claim}}, "outdated", true, true},
      {"registered old bytes", "old\n", ManifestArtifact{dest, old_hash, "legacy", {plan.Claim}},
       "outdated", true, true},
      {"registered, edited", "edited\n",
       ManifestArtifact{dest, planned_hash, "1.1.0", {plan.Claim}}, "modified", true, true},
      // The entry decides alone: a legacy digest does not excuse an edit.
      {"registered, bytes of a legacy template", "old\n",
       ManifestArtifact{dest, planned_hash, "1.1.0", {plan.Claim}}, "modified", true, true},
      {"registered digest in upper case", "planned\n",
       ManifestArtifact{dest, text_upper(planned_hash), "1.1.0", {plan.Claim}}, "modified", true,
       true},
      {"registered for another claim", "planned\n",
       ManifestArtifact{dest, planned_hash, "1.1.0", {other}}, "current", true, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a missing file and a fresh manifest, so nothing carries over from the
    // case before.
    std::filesystem::remove(dest);
    if (c.file) t_.Write("proj/a.md", c.file);
    Manifest m;
    if (c.entry) m.Artifacts[dest] = *c.entry;
    Result<Inspection> in = inspectResolved(dest, m, plan);
    ASSERT_TRUE(in.ok()) << c.name << ": " << in.error().message;
    EXPECT_EQ(in->State, c.want) << c.name;
    EXPECT_EQ(in->Registered, c.registered) << c.name;
    EXPECT_EQ(in->Managed, c.managed) << c.name;
    EXPECT_EQ(in->Destination, dest);
    EXPECT_EQ(in->SupportLevel, "native");
  }

  std::filesystem::remove(dest);
  // A directory at the destination is a read error, wrapped with the artifact path, rather than a
  // state.
  std::filesystem::create_directory(dest);
  Result<Inspection> dir = inspectResolved(dest, Manifest{}, plan);
  ASSERT_FALSE(dir.ok());
  EXPECT_EQ(dir.error().message,
            "read artifact \"" + dest + "\": read " + dest + ": not a regular file");
}

// A transaction whose second file write fails leaves every path as it was.
TEST_F(InstallerTest, FailedWriteRollsEverythingBack) {
  // The file starts with mode 0600, so the rollback can be seen restoring its mode as well as its
  // bytes.
  t_.Write("proj/b/two.md", "mine\n");
  ::chmod(Proj("b/two.md").c_str(), 0600);
  // Adopted earlier with these bytes, so the install replaces them.
  Manifest before;
  // The entry's digest matches the file, and its catalog version differs from the plan's, so the
  // file is outdated and the forced install replaces it.
  before.Artifacts[Proj("b/two.md")] =
      ManifestArtifact{Proj("b/two.md"),
                       sha256Hex("mine\n"),
                       "1.0.0",
                       {Plan("project", "b/two.md", "", "two").Claim}};
  ASSERT_TRUE(writeManifest(Proj(".vorlane/integrations-manifest.json"), before).ok());
  // The raw manifest bytes are kept so the rollback can be compared byte for byte.
  const std::string manifest_bytes = t_.Read("proj/.vorlane/integrations-manifest.json");

  // The manifests are written first, then the files in plan order.
  pathguard::atomicWriteData = [&](int fd, std::string_view data) {
    // Only the write of "two\n" fails, with ENOSPC. Everything written before it, one.md and both
    // manifests, must be undone, and three.md must not exist afterwards.
    return data == "two\n" ? ENOSPC : saved_writer_(fd, data);
  };
  std::vector<PlannedArtifact> plans = {Plan("project", "a/one.md", "one\n", "one"),
                                        Plan("project", "b/two.md", "two\n", "two"),
                                        Plan("global", "~/three.md", "three\n", "three")};
  Result<MutationResult> r = m_.Install(plans, true);
  ASSERT_FALSE(r.ok());
  // The write goes through a temporary file beside the destination whose name ends in a varying
  // suffix, so only the prefix and the errno text are checked.
  const std::string prefix =
      "write managed artifact \"" + Proj("b/two.md") + "\": write " + Proj("b/.vorlane-tmp-");
  EXPECT_EQ(r.error().message.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(r.error().message.ends_with(": no space left on device")) << r.error().message;
  EXPECT_FALSE(std::filesystem::exists(Proj("a/one.md")));
  EXPECT_EQ(t_.Read("proj/b/two.md"), "mine\n");
  EXPECT_EQ(Mode(Proj("b/two.md")), 0600u);
  EXPECT_EQ(t_.Read("proj/.vorlane/integrations-manifest.json"), manifest_bytes);
  EXPECT_FALSE(std::filesystem::exists(t_ / "home/.vorlane/integrations-manifest.json"));
  EXPECT_FALSE(std::filesystem::exists(t_ / "home/three.md"));
}

// A path the rollback cannot put back is named beside the original error.
TEST_F(InstallerTest, FailedRestoreIsReported) {
  t_.Write("proj/b.md", "mine\n");
  // The new bytes cannot be written, nor the old ones put back.
  pathguard::atomicWriteData = [&](int fd, std::string_view data) {
    // Both the new bytes and the original "mine\n" fail, so the rollback's attempt to write the
    // old content back fails too.
    return data == "b\n" || data == "mine\n" ? EROFS : saved_writer_(fd, data);
  };
  testing::internal::CaptureStderr();
  Result<MutationResult> r =
      m_.Install({Plan("project", "a.md", "a\n", "a"), Plan("project", "b.md", "b\n", "b")}, true);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(
      r.error().message.starts_with("write managed artifact \"" + Proj("b.md") + "\": write "));
  const std::string prefix = "vorlane: rollback could not restore " + Proj("b.md") + ": write ";
  EXPECT_EQ(err.substr(0, prefix.size()), prefix);
  EXPECT_TRUE(err.ends_with(": read-only file system\n")) << err;
  // Exactly one line reaches standard error: the path the rollback could not restore.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  // b.md still holds its old bytes, since the failed write never replaced it.
  EXPECT_EQ(t_.Read("proj/b.md"), "mine\n");
  EXPECT_FALSE(std::filesystem::exists(Proj("a.md")));
  // The project manifest did not exist before, so the rollback removes it.
  EXPECT_FALSE(std::filesystem::exists(Proj(".vorlane/integrations-manifest.json")));
}

TEST_F(InstallerTest, ScreeningRefusesBeforeAnyChange) {
  // Two plans writing different bytes to one file.
  Result<MutationResult> r =
      m_.Install({Plan("project", "s.md", "x\n", "a"), Plan("project", "s.md", "y\n", "b")}, false);
  ASSERT_FALSE(r.ok());
  // The refusal names the absolute destination, not the catalog form.
  EXPECT_EQ(r.error().message, "conflicting content planned for \"" + Proj("s.md") + "\"");
  // A destination that is a directory cannot be inspected.
  std::filesystem::create_directories(Proj("d.md"));
  // Even with force, a directory at a later destination stops the whole transaction, so neither
  // ok.md nor the manifest directory is created.
  r = m_.Install({Plan("project", "ok.md"), Plan("project", "d.md")}, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "read artifact \"" + Proj("d.md") + "\": read " + Proj("d.md") +
                                   ": not a regular file");
  EXPECT_FALSE(std::filesystem::exists(Proj("ok.md")));
  EXPECT_FALSE(std::filesystem::exists(Proj(".vorlane")));
  // An empty list succeeds and writes nothing.
  ASSERT_TRUE(m_.Install({}, false).ok());
  EXPECT_FALSE(std::filesystem::exists(Proj(".vorlane")));
}

TEST_F(InstallerTest, OutdatedClaimedFilesAreSkippedWithOneWarningEach) {
  const std::string content = "new\n";
  PlannedArtifact a = Plan("project", "s.md", content, "plan", "cli");
  PlannedArtifact b = Plan("project", "s.md", content, "plan", "ide");
  PlannedArtifact g = Plan("global", "~/g.md", content, "plan", "cli");
  // All three plans accept the bytes "old\n" as an earlier template.
  a.LegacyHashes = b.LegacyHashes = g.LegacyHashes = {sha256Hex("old\n")};
  t_.Write("proj/s.md", "old\n");
  t_.Write("home/g.md", "old\n");
  // The first install adopts the earlier templates as they stand.
  ASSERT_TRUE(m_.Install({a, b, g}, false).ok());
  // Adoption keeps the old bytes and records them under catalog version "legacy", with both
  // surfaces' claims on one entry in plan order.
  EXPECT_EQ(t_.Read("proj/s.md"), "old\n");
  Result<Manifest> m = loadManifest(Proj(".vorlane/integrations-manifest.json"));
  ASSERT_TRUE(m.ok());
  const ManifestArtifact& e = m->Artifacts.at(Proj("s.md"));
  EXPECT_EQ(e.CatalogVersion, "legacy");
  EXPECT_EQ(e.SHA256, sha256Hex("old\n"));
  EXPECT_EQ(e.Claims, (std::vector<Claim>{a.Claim, b.Claim}));

  std::vector<std::string> warnings;
  m_.Warn = [&](const std::string& display, const std::string& message) {
    warnings.push_back(display + " | " + message);
  };
  // Now the entry matches the file but not the plan, so install without force skips them. s.md
  // appears once in Skipped and gets one warning, although two plans target it.
  Result<MutationResult> r = m_.Install({a, b, g}, false);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->Skipped, (std::vector<std::string>{Proj("s.md"), t_ / "home/g.md"}));
  // The display path comes from tildeAbbrev. The hint names "vorlane update" for the project scope
  // but "vorlane update harness" for the global one.
  EXPECT_EQ(
      warnings,
      (std::vector<std::string>{
          "s.md | warning: skipping outdated artifact s.md; run 'vorlane update' to refresh it",
          "~/g.md | warning: skipping outdated artifact ~/g.md; run 'vorlane update harness' "
          "to refresh it"}));
  EXPECT_EQ(t_.Read("proj/s.md"), "old\n");

  // Update replaces them.
  r = m_.UpdateArtifacts({a, b, g}, false);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE(r->Skipped.empty());
  EXPECT_EQ(t_.Read("proj/s.md"), content);
  EXPECT_EQ(t_.Read("home/g.md"), content);
}

TEST_F(InstallerTest, UninstallRemovesTheLastClaimAndEmptiedFolders) {
  PlannedArtifact a = Plan("project", "x/y/s.md", "s\n", "plan", "cli");
  PlannedArtifact b = Plan("project", "x/y/s.md", "s\n", "plan", "ide");
  ASSERT_TRUE(m_.Install({a, b, Plan("project", "x/keep.md", "k\n", "keep")}, false).ok());
  ASSERT_TRUE(m_.Uninstall({a}, false).ok());
  EXPECT_EQ(t_.Read("proj/x/y/s.md"), "s\n");  // still wanted by the other surface
  ASSERT_TRUE(m_.Uninstall({b}, false).ok());
  // Removing the last claim deletes s.md and then y, which that removal left empty.
  EXPECT_FALSE(std::filesystem::exists(Proj("x/y")));
  EXPECT_TRUE(std::filesystem::exists(Proj("x/keep.md")));  // a non-empty folder stays
  Result<Manifest> m = loadManifest(Proj(".vorlane/integrations-manifest.json"));
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->Artifacts.count(Proj("x/y/s.md")), 0u);

  // The clean-up never goes above its root nor through a link.
  std::filesystem::create_directories(t_ / "root/a/b");
  // b and a are removed as they become empty; root is the limit and stays.
  ASSERT_TRUE(removeEmptyAncestors(t_ / "root/a/b", t_ / "root").ok());
  EXPECT_FALSE(std::filesystem::exists(t_ / "root/a"));
  EXPECT_TRUE(std::filesystem::exists(t_ / "root"));
  std::filesystem::create_directories(t_ / "root/real");
  ASSERT_EQ(::symlink((t_ / "root/real").c_str(), (t_ / "root/link").c_str()), 0);
  // Starting at a link is refused outright, and the directory it points to is left alone.
  Status s = removeEmptyAncestors(t_ / "root/link", t_ / "root");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().message, "refusing symlink directory \"" + (t_ / "root/link") + "\"");
  EXPECT_TRUE(std::filesystem::exists(t_ / "root/real"));
}

TEST_F(InstallerTest, AgentsDeclaringTheSameNameCollide) {
  PlannedArtifact p =
      Plan("project", "agents/vorlane-qa.md", "---\nname: vorlane-qa\n---\nbody\n", "qa");
  // Kind "agents" makes this Markdown plan subject to the name-collision check.
  p.Claim.Kind = "agents";
  // mine.md declares the same name in quotes; the quoting does not hide the clash.
  t_.Write("proj/agents/mine.md", "---\nname: \"vorlane-qa\"\n---\nmine\n");
  Result<MutationResult> r = m_.Install({p}, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "artifact \"" + Proj("agents/vorlane-qa.md") +
                                   "\" declares name \"vorlane-qa\" which collides with existing "
                                   "file \"" +
                                   Proj("agents/mine.md") + "\"");
  testing::internal::CaptureStderr();
  // With force the clash is only reported, in a Portuguese warning on standard error, and the
  // install goes ahead.
  r = m_.Install({p}, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "aviso: \"" + Proj("agents/mine.md") + "\" declara o mesmo name \"vorlane-qa\" que \"" +
                Proj("agents/vorlane-qa.md") + "\"; prosseguindo por --force\n");
  ASSERT_TRUE(r.ok());
  // The new file, the new .vorlane directory and the manifest get 0644, 0700 and 0600.
  EXPECT_EQ(Mode(Proj("agents/vorlane-qa.md")), 0644u);
  EXPECT_EQ(Mode(Proj(".vorlane")), 0700u);
  EXPECT_EQ(Mode(Proj(".vorlane/integrations-manifest.json")), 0600u);
}

}  // namespace
}  // namespace vorlane::integrations
