// `vorlane agents` and `vorlane skills` end to end: installs, listings,
// updates and removals in the project and in a fresh HOME, the manifest they
// keep, what they do with files they did not write, and `agents models`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/process.h"
#include "harness.h"
#include "integrations/catalog.h"
#include "integrations/sha256.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

// Exact stderr notice the agents commands give when they resolve to the home directory while no
// agent_models is set there; `agents models` gives it too before any config exists. The tests
// compare stderr to it byte for byte.
const std::string kGlobalNotice =
    "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — usando "
    "tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.\n";
// Destinations relative to the project root. The manifest sits under the project only for project
// scope; global runs keep theirs under the temporary HOME.
const std::string kPlan = ".claude/skills/vorlane-plan/SKILL.md";
const std::string kReview = ".claude/skills/vorlane-review/SKILL.md";
const std::string kManifest = ".vorlane/integrations-manifest.json";

// Loads the catalog on each call and returns the item's asset bytes, which are exactly what an
// install is expected to write. The EXPECTs record a failure with the id but do not stop the test.
std::string Asset(const std::string& kind, const std::string& id) {
  auto catalog = integrations::LoadCatalog();
  EXPECT_TRUE(catalog.ok());
  const integrations::Item* item = catalog->FindItem(kind, id);
  EXPECT_NE(item, nullptr) << id;
  return std::string(*integrations::ReadAsset(*item));
}

// Returns only the permission bits. lstat reports a symlink's own mode, not its target's. A
// missing path gives 0, so it fails a comparison with 0644 or 0600 instead of aborting; for
// example, 0100644 & 0777 gives 0644.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// One manifest entry as the file holds it.
std::string Entry(const std::string& dest, const std::string& content, const std::string& version,
                  const std::vector<std::string>& claims) {
  // Reproduces the program's JSON layout byte for byte: key at 4 spaces, fields at 6, claims at 8.
  // The absolute destination is used both as the key and as "destination". The sha256 of the
  // content is what lets the program tell its own bytes from edited ones.
  std::string out = "    \"" + dest + "\": {\n      \"destination\": \"" + dest +
                    "\",\n      \"sha256\": \"" + integrations::sha256Hex(content) +
                    "\",\n      \"catalog_version\": \"" + version + "\",\n      \"claims\": [\n";
  // Every claim but the last ends with ",\n". With two claims, the first gets ",\n" and the second
  // "\n", so there is no trailing comma.
  for (size_t i = 0; i < claims.size(); ++i)
    out += "        " + claims[i] + (i + 1 < claims.size() ? ",\n" : "\n");
  return out + "      ]\n    }";
}

// A claim of the project or global scope, indented as in the manifest.
std::string ClaimText(const std::string& target, const std::string& surface,
                      const std::string& scope, const std::string& kind, const std::string& item) {
  // The opening brace has no indent because Entry adds the 8 spaces before it. The fields sit at
  // 10 spaces so the text matches the written manifest.
  return "{\n          \"target\": \"" + target + "\",\n          \"surface\": \"" + surface +
         "\",\n          \"scope\": \"" + scope + "\",\n          \"kind\": \"" + kind +
         "\",\n          \"item\": \"" + item + "\"\n        }";
}

// Wraps the entries in a schema_version 1 document and keeps the order the caller gives. The
// comparisons are exact, so that order must be the one the program writes.
std::string Manifest(const std::vector<std::string>& entries) {
  // A manifest with nothing left collapses to `"artifacts": {}` on one line. This is the form
  // uninstall leaves behind instead of deleting the file.
  if (entries.empty()) return "{\n  \"schema_version\": 1,\n  \"artifacts\": {}\n}\n";
  std::string out = "{\n  \"schema_version\": 1,\n  \"artifacts\": {\n";
  for (size_t i = 0; i < entries.size(); ++i)
    out += entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
  return out + "  }\n}\n";
}

// Project scope from start to finish: install, repeat install, list, repair by update, then
// uninstall with pruning of the emptied folders.
TEST(Lifecycle, SkillsInProjectScope) {
  TempProject p;
  const std::vector<std::string> install = {"skills",  "install",     "--targets", "claude",
                                            "--items", "plan,review", "--scope",   "project"};
  // Destinations appear relative to the project, in the order of --items. The count covers both
  // artifacts. The same text is expected again on the second run.
  const std::string install_out = "Destino (project):\n  " + kPlan + "\n  " + kReview +
                                  "\ninstall complete: 2 skills artifact(s)\n";
  RunResult r = p.Run(install);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, install_out);
  EXPECT_EQ(r.err, "");
  const std::string plan = Asset("skills", "plan");
  EXPECT_EQ(p.Read(kPlan), plan);
  EXPECT_EQ(p.Read(kReview), Asset("skills", "review"));
  // Each file gets its own entry with catalog version 1.1.0 and one claim for the cli surface of
  // the claude target.
  const std::string manifest =
      Manifest({Entry(p.Path(kPlan), plan, "1.1.0",
                      {ClaimText("claude", "cli", "project", "skills", "plan")}),
                Entry(p.Path(kReview), Asset("skills", "review"), "1.1.0",
                      {ClaimText("claude", "cli", "project", "skills", "review")})});
  EXPECT_EQ(p.Read(kManifest), manifest);
  // Deployed files are 0644, the manifest is 0600, and every directory the install created is
  // 0700, including the project's .vorlane.
  EXPECT_EQ(Mode(p.Path(kPlan)), 0644u);
  EXPECT_EQ(Mode(p.Path(kManifest)), 0600u);
  for (const char* dir : {".claude", ".claude/skills", ".claude/skills/vorlane-plan", ".vorlane"})
    EXPECT_EQ(Mode(p.Path(dir)), 0700u) << dir;

  // Running it again changes nothing.
  r = p.Run(install);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, install_out);
  EXPECT_EQ(p.Read(kManifest), manifest);

  // Kiro has two surfaces, so with no --surface it gets two rows, ide and cli. Each is
  // not-installed at the same .kiro path.
  r = p.Run(
      {"skills", "list", "--scope", "project", "--targets", "claude,kiro", "--items", "plan"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Columns are fixed width: target 13, surface 13, item 15, state 14. "not-installed " fills the
  // state column with one trailing space.
  const std::string listing_tail =
      "\nDeployments:\n"
      "  claude       cli          plan           current       " +
      kPlan +
      "\n"
      "  kiro         ide          plan           not-installed "
      ".kiro/skills/vorlane-plan/SKILL.md\n"
      "  kiro         cli          plan           not-installed "
      ".kiro/skills/vorlane-plan/SKILL.md\n";
  // Only the head of the catalog part is pinned. An id longer than the 15-character column, like
  // the 18-character code-quality-skill, is followed by a single space instead of padding.
  EXPECT_TRUE(
      r.out.starts_with("Available skills (catalog 1.1.0):\n"
                        "  governance     Governance — Inspect and maintain the governance chain\n"
                        "  plan           Plan — Plan a governed implementation\n"))
      << r.out;
  EXPECT_NE(r.out.find("\n  code-quality-skill Code Quality — "), std::string::npos);
  EXPECT_TRUE(r.out.ends_with(listing_tail)) << r.out;
  // `--surface kiro=cli` narrows kiro to one row, so the deployments section ends after it.
  r = p.Run({"skills", "list", "--scope", "project", "--targets", "kiro", "--items", "plan",
             "--surface", "kiro=cli"});
  EXPECT_TRUE(
      r.out.ends_with("\nDeployments:\n  kiro         cli          plan           "
                      "not-installed .kiro/skills/vorlane-plan/SKILL.md\n"))
      << r.out;

  // A file deleted by hand is written again by update.
  std::filesystem::remove(p.Path(kPlan));
  // The manifest still holds the entry, so update rewrites the missing file. The manifest comes
  // out identical because hash and version did not change.
  r = p.Run({"skills", "update", "--targets", "claude", "--items", "plan", "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Destino (project):\n  " + kPlan + "\nupdate complete: 1 skills artifact(s)\n");
  EXPECT_EQ(p.Read(kPlan), plan);
  EXPECT_EQ(p.Read(kManifest), manifest);

  // Without a terminal, uninstall needs the scope.
  r = p.Run({"skills", "uninstall", "--targets", "claude"});
  // Exit status 1 with the scope error, checked before anything is removed.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: uninstall requires --scope in non-interactive mode\n");
  r = p.Run({"skills", "uninstall", "--targets", "claude", "--items", "plan,review", "--scope",
             "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Destino (project):\n  " + kPlan + "\n  " + kReview +
                       "\nuninstall complete: 2 skills artifact(s)\n");
  // Emptied folders go, up to the hook settings that install merged.
  EXPECT_FALSE(p.Exists(".claude/skills"));
  EXPECT_TRUE(p.Exists(".claude/settings.json"));
  // The manifest stays as an empty document instead of being deleted.
  EXPECT_EQ(p.Read(kManifest), Manifest({}));
  // Pruning of empty folders stops at the project root.
  EXPECT_TRUE(p.Exists("."));
}

// Global scope under the temporary HOME: install, list in text and JSON, then uninstall.
TEST(Lifecycle, AgentsInTheHomeDirectory) {
  TempProject p;
  // An absolute path under the fake HOME. The program's output shows the same file with a leading
  // ~.
  const std::string home_agent = p.home() + "/.claude/agents/vorlane-qa.md";
  // No scope and no terminal: the home directory.
  RunResult r = p.Run({"agents", "install", "--targets", "claude", "--items", "qa"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Destino (global):\n  ~/.claude/agents/vorlane-qa.md\n"
            "install complete: 1 agents artifact(s)\n");
  EXPECT_EQ(r.err, kGlobalNotice);
  EXPECT_EQ(Mode(home_agent), 0644u);
  // The global manifest lives under HOME with mode 0600. The checks below confirm the project got
  // neither a .vorlane folder nor a vorlane.yaml.
  EXPECT_EQ(Mode(p.home() + "/.vorlane/integrations-manifest.json"), 0600u);
  EXPECT_FALSE(p.Exists(".vorlane"));
  EXPECT_FALSE(p.Exists("vorlane.yaml"));

  // With no --scope, list also looks at the home directory, so it repeats the global notice.
  r = p.Run({"agents", "list", "--targets", "claude", "--items", "qa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kGlobalNotice);
  EXPECT_TRUE(
      r.out.ends_with("\nDeployments:\n  claude       cli          qa             current   "
                      "    ~/.claude/agents/vorlane-qa.md\n"))
      << r.out;

  // JSON output starts with the catalog items, where architect comes first, and ends with the
  // deployments array. "managed" is true while the manifest owns the file.
  r = p.Run({"agents", "list", "--json", "--targets", "claude", "--items", "qa"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.out.starts_with("{\n  \"kind\": \"agents\",\n  \"catalog_version\": \"1.1.0\",\n"
                        "  \"items\": [\n    {\n      \"id\": \"architect\",\n"))
      << r.out;
  EXPECT_TRUE(r.out.ends_with(
      "  \"deployments\": [\n    {\n      \"target\": \"claude\",\n      \"surface\": \"cli\",\n"
      "      \"scope\": \"global\",\n      \"item\": \"qa\",\n      \"support_level\": "
      "\"native\",\n"
      "      \"representation\": \"subagent\",\n      \"destination\": "
      "\"~/.claude/agents/vorlane-qa.md\",\n      \"state\": \"current\",\n      \"managed\": "
      "true\n"
      "    }\n  ]\n}\n"))
      << r.out;

  // --json keeps warnings but drops the progress lines; no plans is null.
  r = p.Run({"agents", "uninstall", "--json", "--scope", "global", "--targets", "claude", "--items",
             "qa"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, kGlobalNotice);
  EXPECT_NE(r.out.find("\"state\": \"not-installed\",\n      \"managed\": false"),
            std::string::npos);
  // ~/.claude held only vorlane's file, so uninstall removes the whole tree.
  EXPECT_FALSE(std::filesystem::exists(p.home() + "/.claude"));
  // The legacy-cli surface is listed with support_level "legacy" and an agent-skill
  // representation.
  r = p.Run({"skills", "list", "--json", "--targets", "antigravity", "--items", "plan", "--surface",
             "antigravity=legacy-cli", "--scope", "project"});
  EXPECT_NE(
      r.out.find("\"surface\": \"legacy-cli\",\n      \"scope\": \"project\",\n      \"item\": "
                 "\"plan\",\n      \"support_level\": \"legacy\",\n      \"representation\": "
                 "\"agent-skill\""),
      std::string::npos)
      << r.out;
}

// Guards for bytes vorlane did not write, bytes edited after an install, and artifacts recorded by
// an older catalog version.
TEST(Lifecycle, FilesVorlaneDidNotWriteOrThatChanged) {
  TempProject p;
  const std::string plan = Asset("skills", "plan");
  const std::vector<std::string> args = {"--targets", "claude",  "--items",
                                         "plan",      "--scope", "project"};
  // Appends the shared target, item and scope flags after the verb words, so words.back() names
  // the last verb word in failure messages.
  auto run = [&](std::vector<std::string> words) {
    words.insert(words.end(), args.begin(), args.end());
    return p.Run(words);
  };
  // The absolute destination in double quotes, as the error messages print it.
  const std::string dest = "\"" + p.Path(kPlan) + "\"";

  // Bytes vorlane did not write.
  p.Write(kPlan, "mine\n");
  // Expected when an update finds a file with no manifest entry that differs from the template. It
  // points to `install --force` to adopt the file.
  const std::string unmanaged =
      "Error: unmanaged artifact " + dest +
      " does not match a vorlane template — vorlane did not "
      "write these bytes.\nAdopt it with: vorlane skills install --force --items plan --targets "
      "claude --scope project\n";
  // With no manifest, install treats the file as modified, while update refuses it as unmanaged
  // even with --force. In every case the file and the missing manifest stay as they were.
  for (std::vector<std::string> words : {std::vector<std::string>{"skills", "install"},
                                         {"skills", "update"},
                                         {"skills", "update", "--force"}}) {
    RunResult r = run(words);
    EXPECT_EQ(r.status, 1) << words.back();
    EXPECT_TRUE(
        r.err.ends_with(words[1] == "install"
                            ? "Error: artifact " + dest + " is modified; use force to replace it\n"
                            : unmanaged))
        << r.err;
    EXPECT_EQ(p.Read(kPlan), "mine\n");
    EXPECT_FALSE(p.Exists(kManifest));
  }
  // Forced install adopts the file: it writes the template and records the entry.
  RunResult r = run({"skills", "install", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read(kPlan), plan);

  // Edited after the install.
  p.Write(kPlan, plan + "edit\n");
  // Once the manifest holds the hash, an edit makes each operation refuse with its own verb:
  // replace, update or remove.
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"install", "replace"}, {"update", "update"}, {"uninstall", "remove"}};
  for (const auto& [op, verb] : refusals) {
    r = run({"skills", op});
    EXPECT_EQ(r.status, 1) << op;
    EXPECT_TRUE(
        r.err.ends_with("Error: artifact " + dest + " is modified; use force to " + verb + " it\n"))
        << r.err;
    EXPECT_EQ(p.Read(kPlan), plan + "edit\n");
  }
  // A forced update overwrites the edit and brings back the template bytes.
  r = run({"skills", "update", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read(kPlan), plan);

  // Outdated: written by an earlier catalog. Install skips it with a
  // warning and still counts it; update refreshes it.
  const std::string current = p.Read(kManifest);
  std::string older = current;
  // The only quoted "1.1.0" in this one-entry manifest is catalog_version. Seven characters,
  // quotes included, become "1.0.0".
  older.replace(older.find("\"1.1.0\""), 7, "\"1.0.0\"");
  p.Write(kManifest, older);
  // Install reports the artifact in its count, warns, and leaves the older manifest untouched.
  r = run({"skills", "install"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Destino (project):\n  " + kPlan + "\ninstall complete: 1 skills artifact(s)\n");
  EXPECT_EQ(r.err, "warning: skipping outdated artifact " + kPlan +
                       "; run 'vorlane update' to refresh it\n");
  EXPECT_EQ(p.Read(kManifest), older);
  // Update rewrites the entry, so the manifest matches what the install first wrote.
  r = run({"skills", "update"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read(kManifest), current);
}

// Two targets resolve to the same project path, so one file carries two claims.
TEST(Lifecycle, CodexAndAntigravityShareTheProjectSkillFolder) {
  TempProject p;
  const std::string shared = ".agents/skills/vorlane-plan/SKILL.md";
  RunResult r = p.Run({"skills", "install", "--targets", "codex,antigravity", "--items", "plan",
                       "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The shared path is printed once per target and counted twice, but the manifest keeps a single
  // entry holding both claims.
  EXPECT_EQ(r.out, "Destino (project):\n  " + shared + "\n  " + shared +
                       "\ninstall complete: 2 skills artifact(s)\n");
  EXPECT_EQ(p.Read(kManifest),
            Manifest({Entry(p.Path(shared), Asset("skills", "plan"), "1.1.0",
                            {ClaimText("codex", "cli", "project", "skills", "plan"),
                             ClaimText("antigravity", "current", "project", "skills", "plan")})}));
  // Removing one target drops only its claim. The file stays while another claim remains.
  r = p.Run({"skills", "uninstall", "--targets", "codex", "--items", "plan", "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(p.Exists(shared));  // antigravity still wants it
  r = p.Run(
      {"skills", "uninstall", "--targets", "antigravity", "--items", "plan", "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(p.Exists(".agents"));
}

// Identity presets rename the installed agents and keep their state in ~/.vorlane/identity.json.
TEST(Lifecycle, IdentityPresetNamesTheAgents) {
  TempProject p;
  const std::string identity = p.home() + "/.vorlane/identity.json";
  const std::vector<std::string> args = {"agents",  "install", "--targets", "claude",
                                         "--items", "qa",      "--scope",   "project"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    return p.Run(all);
  };
  // Preset names are case sensitive, so "Greek" is rejected. No ~/.vorlane appears, which shows
  // the check happens before anything is written.
  RunResult r = with({"--identity-preset", "Greek"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: identity-preset invalido \"Greek\" (validos: none, neutral, greek, norse, "
            "potter, thrones, chaves, pioneers, starwars, eldmark, turma, egyptian)\n");
  EXPECT_FALSE(std::filesystem::exists(p.home() + "/.vorlane"));

  // A valid preset writes identity.json with mode 0600 in HOME. It also sets the agent's
  // frontmatter name.
  r = with({"--identity-preset", "greek"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Destino (project):\n  .claude/agents/vorlane-qa.md\n"
            "install complete: 1 agents artifact(s)\n");
  EXPECT_EQ(Mode(identity), 0600u);
  const std::string agent = p.Read(".claude/agents/vorlane-qa.md");
  EXPECT_TRUE(agent.starts_with("---\nname: artemis-vl\n")) << agent;

  // "none" keeps the file and says nothing about it; without the flag the
  // identity in use is named.
  r = with({"--identity-preset", "none", "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.out.starts_with("identity:"));
  EXPECT_EQ(p.Read(".claude/agents/vorlane-qa.md"), agent);
  // With no flag, the stored identity is reported before the destinations.
  r = with({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("identity: 12 custom agent(s)\nDestino (project):\n")) << r.out;

  // An identity file of another schema stops every agent command first.
  p.Write("../home/.vorlane/identity.json", "{\"schema_version\": 2}\n");
  // Each command fails with its own name as the error prefix and leaves the installed agent
  // unchanged.
  for (const char* op : {"install", "update", "uninstall"}) {
    r = p.Run({"agents", op, "--targets", "claude", "--items", "qa", "--scope", "project"});
    EXPECT_EQ(r.status, 1) << op;
    EXPECT_EQ(r.err, std::string("Error: ") + op +
                         ": identidade invalida: identity: versao de "
                         "schema nao suportada em " +
                         identity + ": 2 (esperado 1)\n");
    EXPECT_EQ(p.Read(".claude/agents/vorlane-qa.md"), agent);
  }
  // Only the end of stderr is checked, because other output may come before the error.
  r = p.Run({"agents", "list"});
  EXPECT_TRUE(
      r.err.ends_with("Error: list: identidade invalida: identity: versao de schema nao "
                      "suportada em " +
                      identity + ": 2 (esperado 1)\n"))
      << r.err;
}

// With roadmap_namespacing by_agent, installing project agents appends each item once to the
// agents list. It does this after the existing entries, even across two targets.
TEST(Lifecycle, ProjectAgentsAreRegisteredWhenRoadmapsAreKeptPerAgent) {
  TempProject p;
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents:\n  - apolo\n");
  RunResult r = p.Run(
      {"agents", "install", "--targets", "claude,codex", "--items", "qa,ux", "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read("vorlane.yaml"),
            "roadmap_namespacing: by_agent\nagents:\n  - apolo\n  - qa\n  - ux\n");
  // A skills install and a global agents install both leave vorlane.yaml unchanged.
  r = p.Run(
      {"skills", "install", "--targets", "claude", "--items", "qa-skill", "--scope", "project"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = p.Run({"agents", "install", "--targets", "claude", "--items", "dba", "--scope", "global"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read("vorlane.yaml"),
            "roadmap_namespacing: by_agent\nagents:\n  - apolo\n  - qa\n  - ux\n");
}

// Each bad argument must exit 1 with its message and write nothing to stdout.
TEST(Lifecycle, BadInputChangesNothing) {
  TempProject p;
  // err is a substring to find, not the whole stderr.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"skills", "install", "--targets", "claud"}, "Error: unknown target \"claud\"\n"},
      {{"skills", "install", "--targets", "claude", "--items", "nope"},
       "Error: unknown skills item \"nope\"\n"},
      {{"skills", "install", "--targets", "kiro", "--surface", "kiro=web"},
       "Error: unknown surface \"web\" for target kiro\n"},
      {{"skills", "install", "--targets", "kiro", "--surface", "kiro"},
       "Error: invalid --surface \"kiro\": expected target=surface\n"},
      {{"skills", "install", "--targets", "kiro", "--surface", "kiro=cli", "--surface", "kiro=ide"},
       "Error: duplicate --surface for target kiro\n"},
      {{"skills", "install", "--scope", "", "--targets", "claude"},
       "Error: invalid --scope \"\": use project or global\n"},
      {{"skills", "list", "--scope", "team"},
       "Error: invalid --scope \"team\": use project or global\n"},
      {{"agents", "update", "--scope", "project"},
       "Error: update requires --targets in non-interactive mode\n"},
      {{"skills", "install", "extra"},
       "Error: unknown command \"extra\" for \"vorlane skills install\"\n"},
  };
  // An empty --scope is rejected like an unknown value, not treated as missing.
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.args.back();
  }
  // A manifest that does not decode stops the install before anything.
  p.Write(kManifest, "{\"artifacts\": [");
  // A manifest that fails to decode aborts before any deployment, so no .claude is created.
  RunResult r = p.Run({"skills", "install", "--targets", "claude", "--scope", "project"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: decode integration manifest: ")) << r.err;
  EXPECT_FALSE(p.Exists(".claude"));
  // HOME stays empty, so no global file or notice state was written either.
  EXPECT_TRUE(std::filesystem::is_empty(p.home()));
}

// The model table under four configurations: none, project file only, home file, and malformed
// home file.
TEST(Lifecycle, AgentsModelsBySource) {
  TempProject p;
  const std::string header = "AGENT          TIER     TARGET       RESOLVED\n";
  RunResult r = p.Run({"agents", "models"});
  EXPECT_EQ(r.status, 0);
  // Each tier resolves per target: claude gets the tier name, codex a model id. A target with no
  // model shows "—".
  EXPECT_TRUE(r.out.starts_with("source: não configurado\n" + header +
                                "architect      opus     claude       opus\n"
                                "architect      opus     codex        gpt-5.4\n"))
      << r.out;
  EXPECT_NE(r.out.find("\nbackend        sonnet   amazonq      —\n"), std::string::npos);
  EXPECT_EQ(r.err, kGlobalNotice);

  // Only the project's file sets them: the global table ignores them.
  p.Write("vorlane.yaml", "agent_models:\n  opus: \"4.7\"\n");
  // A project-level agent_models changes only the source line and the warning; opus still resolves
  // to the plain tier.
  r = p.Run({"agents", "models"});
  EXPECT_TRUE(r.out.starts_with("source: vorlane.yaml do projeto (não vale para escopo global)\n" +
                                header + "architect      opus     claude       opus\n"));
  EXPECT_EQ(r.err,
            "vorlane: agents global: agent_models configurado em vorlane.yaml do projeto mas não "
            "vale para escopo global. Mova a chave para ~/.vorlane/vorlane.yaml.\n");

  // In the home config, opus "4.7" becomes claude-opus-4-7 for claude. "latest" passes through
  // literally, with a WARN on stderr.
  p.Write("../home/.vorlane/vorlane.yaml", "agent_models:\n  opus: \"4.7\"\n  sonnet: latest\n");
  r = p.Run({"agents", "models"});
  EXPECT_TRUE(r.out.starts_with("source: ~/.vorlane/vorlane.yaml\n" + header +
                                "architect      opus     claude       claude-opus-4-7\n"));
  EXPECT_NE(r.out.find("\nbackend        sonnet   claude       latest\n"), std::string::npos);
  EXPECT_EQ(r.err,
            "WARN: agent_models.sonnet = \"latest\" — not a version string and not a claude- model "
            "ID; will be written literally and may produce an invalid model identifier\n");

  // Unparsable YAML is reported and ignored, so the table falls back to the canonical tiers.
  p.Write("../home/.vorlane/vorlane.yaml", "agent_models: [\n");
  r = p.Run({"agents", "models"});
  EXPECT_TRUE(r.out.starts_with("source: arquivo global malformado\n" + header +
                                "architect      opus     claude       opus\n"));
  EXPECT_EQ(r.err,
            "vorlane: aviso: \"~/.vorlane/vorlane.yaml\" tem YAML malformado — config global de "
            "modelo ignorada; usando tier canônico.\n");
}

// Drives the interactive prompts through tmux and skips when tmux is missing.
TEST(Lifecycle, QuestionsOnARealTerminal) {
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  TempProject p;
  // The session's output is captured to out.txt in the project, which the test reads once the run
  // ends.
  TmuxSession t(p, VorlaneOnTerminal({"skills", "install", "--items", "plan"}));
  ASSERT_TRUE(t.WaitFor("Onde instalar os artefatos?"));
  ASSERT_TRUE(t.WaitFor("Este projeto (.claude)"));
  t.Keys({"Down", "Enter"});
  ASSERT_TRUE(t.WaitFor("Target CLIs"));
  ASSERT_TRUE(t.WaitFor("Kiro"));
  t.Keys({"Space"});  // Claude Code, the first
  // Nine Downs move from the first entry to Kiro, the tenth and last in the list.
  for (int i = 0; i < 9; ++i) t.Keys({"Down"});
  t.Keys({"Space", "Enter"});  // and Kiro, the last: two usable surfaces
  ASSERT_TRUE(t.WaitFor("Skills to manage"));
  // Accepts the skill selection as shown, which --items already limits to plan.
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Surface for Kiro"));
  // Kiro has two surfaces, so a surface question follows; the expected output shows the .kiro
  // path.
  t.Keys({"Down", "Enter"});
  // Waits for the exit marker the session prints once the command ends.
  ASSERT_TRUE(t.WaitFor("[exit 0]"));
  EXPECT_EQ(p.Read("out.txt"), "Destino (project):\n  " + kPlan +
                                   "\n  .kiro/skills/vorlane-plan/SKILL.md\n"
                                   "install complete: 2 skills artifact(s)\n");
  EXPECT_TRUE(p.Exists(".kiro/skills/vorlane-plan/SKILL.md"));
}

}  // namespace
}  // namespace vorlane::testing
