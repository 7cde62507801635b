// The scripts and hooks the scaffold generates, run for real: the attention
// signal under bash with jq, with python3 alone and with neither; its
// clean-up; the commit-message check as a git hook; the guard wrappers
// handing over to `vorlane guard`.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

#include "base/path.h"
#include "base/process.h"
#include "base/text.h"
#include "harness.h"
#include "hookspec/scripts.h"
#include "scaffold/ci_workflows.h"
#include "scaffold/git_hooks.h"
#include "scaffold/scripts.h"

namespace vorlane::testing {
namespace {

const char* kSignal = "docs/roadmaps/.vorlane-attention.json";

/// The absolute path of `name` on the test's own PATH ("" when missing).
std::string onPath(const std::string& name) {
  const char* env = ::getenv("PATH");
  for (const std::string& dir : text::Split(env ? env : "", ":")) {
    std::string p = path::Join(dir.empty() ? "." : dir, name);
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

/// The python3 interpreter itself, not a wrapper that finds it.
std::string realPython() {
  auto r = process::Run({"python3", "-c", "import sys; print(sys.executable)"}, {});
  if (!r.ok() || r->exit_code != 0) return "";
  return std::string(text::TrimSpaceView(r->out));
}

/// A folder of links to the tools the attention scripts need, plus
/// `extra` (tool name → program), to be the whole PATH of a run.
std::string pathFarm(const TempProject& p, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& extra) {
  const std::string dir = p.root() + "/" + name;
  std::filesystem::create_directories(dir);
  for (const char* tool : {"bash", "cat", "tr", "sed", "date", "mkdir", "mktemp", "chmod", "mv", "rm"}) {
    std::string found = onPath(tool);
    EXPECT_FALSE(found.empty()) << tool;
    std::filesystem::create_symlink(found, dir + "/" + tool);
  }
  for (const auto& [tool, program] : extra) std::filesystem::create_symlink(program, dir + "/" + tool);
  return dir;
}

void writeScript(const TempProject& p, const std::string& rel, std::string_view text) {
  p.Write(rel, std::string(text));
  ASSERT_EQ(::chmod(p.Path(rel).c_str(), 0755), 0);
}

class AttentionScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    writeScript(p_, "scripts/vorlane-attention-signal.sh", scaffold::attentionSignalScriptTemplate());
    writeScript(p_, "scripts/vorlane-attention-cleanup.sh", scaffold::attentionCleanupScriptTemplate());
    p_.Write("vorlane.yaml", "");
    const std::string jq = onPath("jq"), python = realPython();
    ASSERT_FALSE(jq.empty()) << "jq is needed (scripts/install-deps installs it)";
    ASSERT_FALSE(python.empty()) << "python3 is needed (scripts/install-deps installs it)";
    jq_ = pathFarm(p_, "with-jq", {{"jq", jq}});
    python_ = pathFarm(p_, "with-python", {{"python3", python}});
    none_ = pathFarm(p_, "with-neither", {});
  }
  RunResult signal(const std::string& path, const std::string& payload, const std::string& cwd = "") {
    return p_.Exec({p_.Path("scripts/vorlane-attention-signal.sh")},
                   {.env = {{"PATH", path}}, .cwd = cwd, .stdin_data = payload});
  }
  RunResult cleanup(const std::string& cwd = "") {
    return p_.Exec({p_.Path("scripts/vorlane-attention-cleanup.sh")},
                   {.env = {{"PATH", none_}}, .cwd = cwd});
  }
  TempProject p_;
  std::string jq_, python_, none_;
};

TEST_F(AttentionScripts, SignalCarriesToolAndMessageWhateverParserIsThere) {
  const std::string longQuestion = [] {
    std::string q;
    for (int i = 0; i < 400; ++i) q += "é";
    return q;
  }();
  const std::string first300 = longQuestion.substr(0, 600);  // two bytes a character
  const struct {
    std::string payload;
    std::string tool, message;  // with jq and with python3 alike
  } cases[] = {
      {R"({"tool_name":"AskUserQuestion","tool_input":{"question":")" + longQuestion + "\"}}",
       "AskUserQuestion", first300},
      {R"({"tool_name":"Bash"})", "Bash", "Agent is executing: Bash"},
      {"{}", "", "Agent is executing: unknown"},
      {R"({"tool_name":"Bash","tool_input":{"question":null,"command":"npm test"}})", "Bash",
       "npm test"},
      {R"({"tool_input":{"question":"say \"hi\" \\ now\nthen\tgo"}})", "", "say \"hi\" \\ nowthengo"},
  };
  const std::regex kTimestamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
  for (const auto& c : cases) {
    for (const std::string& farm : {jq_, python_, none_}) {
      std::filesystem::remove(p_.Path(kSignal));
      RunResult r = signal(farm, c.payload);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out + r.err, "");
      const std::string line = p_.Read(kSignal);
      ASSERT_TRUE(line.ends_with("}\n") && line.find('\n') == line.size() - 1) << line;
      EXPECT_TRUE(line.starts_with("{\"tool\":\"")) << line;
      nlohmann::json doc = nlohmann::json::parse(line);  // stays valid JSON
      const bool parser = farm != none_;
      EXPECT_EQ(doc["tool"], parser ? c.tool : "") << farm << " " << c.payload;
      EXPECT_EQ(doc["message"], parser ? c.message : "Agent needs attention") << farm << " " << c.payload;
      EXPECT_EQ(doc["level"], "action_required");
      EXPECT_TRUE(std::regex_match(doc["timestamp"].get<std::string>(), kTimestamp)) << line;
      EXPECT_EQ(doc.size(), 4u);
      EXPECT_EQ(line.find("\"level\""), line.find(",\"level\"") + 1);  // tool, message, level, timestamp
    }
  }
  EXPECT_EQ(::access(p_.Path("docs/roadmaps").c_str(), F_OK), 0);
}

TEST_F(AttentionScripts, APayloadThatIsNotJSON) {
  // jq cannot read it: the script fails before writing anything.
  RunResult r = signal(jq_, "not json");
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(p_.Exists(kSignal));
  // Without jq the fixed message stands in.
  for (const std::string& farm : {python_, none_}) {
    ASSERT_EQ(signal(farm, "not json").status, 0);
    EXPECT_EQ(nlohmann::json::parse(p_.Read(kSignal))["message"], "Agent needs attention");
  }
}

TEST_F(AttentionScripts, RoadmapDirComesFromTheConfigurationOrFallsBack) {
  const struct {
    std::string yaml, dir;
  } cases[] = {
      {"", "docs/roadmaps"},
      {"roadmap_dir: \"plans/road\"  # where plans live\n", "plans/road"},
      {"req_dir: r\r\nroadmap_dir: 'plans'\r\nother: x\r\n", "plans"},
      {"roadmap_dir: first\nroadmap_dir: second\n", "first"},
      {"roadmap_dir: -plans\n", "-plans"},
      {"roadmap_dir:\n", "docs/roadmaps"},
      {"  roadmap_dir: indented\n", "docs/roadmaps"},
      {"roadmap_dir: ../outside\n", "docs/roadmaps"},
      {"roadmap_dir: /abs\n", "docs/roadmaps"},
      {"roadmap_dir: a/../../b\n", "docs/roadmaps"},
      {"roadmap_dir: plans/..\n", "docs/roadmaps"},
      {"roadmap_dir: ..\n", "docs/roadmaps"},
  };
  for (const auto& c : cases) {
    p_.Write("vorlane.yaml", c.yaml);
    const std::string file = c.dir + "/.vorlane-attention.json";
    RunResult r = signal(jq_, "{}");
    ASSERT_EQ(r.status, 0) << c.yaml << r.err;
    EXPECT_TRUE(p_.Exists(file)) << c.yaml;
    RunResult done = cleanup();
    EXPECT_EQ(done.status, 0) << c.yaml << done.err;
    EXPECT_FALSE(p_.Exists(file)) << c.yaml;
  }
  EXPECT_FALSE(std::filesystem::exists(p_.root() + "/outside"));
  EXPECT_FALSE(std::filesystem::exists("/abs"));
}

TEST_F(AttentionScripts, OutsideAProjectAndWithoutASignalNothingHappens) {
  p_.Write("elsewhere/x", "");
  RunResult r = signal(jq_, R"({"tool_name":"Bash"})", "elsewhere");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(p_.Exists("elsewhere/docs"));
  EXPECT_EQ(cleanup("elsewhere").status, 0);
  RunResult none = cleanup();  // no signal file to remove
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out + none.err, "");
}

TEST_F(AttentionScripts, ALinkPlantedAtTheSignalIsReplacedNotWrittenThrough) {
  p_.Write("docs/roadmaps/keep", "");
  const std::string victim = p_.root() + "/victim.txt";
  { std::ofstream(victim) << "precious\n"; }
  std::filesystem::create_symlink(victim, p_.Path(kSignal));
  ASSERT_EQ(signal(jq_, "{}").status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(p_.Path(kSignal))));
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
  // No temporary file stays behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(p_.Path("docs/roadmaps"))) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // keep and the signal
}

TEST(CommitMsgHook, RequiresAREQLineOnFeatureAndFixBranches) {
  TempProject p;
  p.GitInit();
  p.CommitAll("root");
  writeScript(p, ".git/hooks/commit-msg", scaffold::commitMsgScriptText());
  const std::string kRefusal =
      "ERROR: Commits in feat/* and fix/* branches require a REQ reference.\n"
      "  Add to commit body: REQ: REQ-YYYY-MM-DD-your-req-slug\n";
  const struct {
    const char* branch;  // "" = detached head
    const char* message;
    bool accepted;
  } cases[] = {
      {"feat/login", "feat: login", false},
      {"feat/login", "feat: login\n\nREQ: REQ-2025-01-02-login", true},
      {"feat/login", "feat: login\n\nreq: REQ-2025-01-02-login", true},
      {"feat/login", "feat: login\n\n REQ: indented", false},
      {"feat/login", "feat: login\n\nREQ:missing-blank", false},
      {"fix/crash", "fix: crash", false},
      {"main", "chore: anything", true},
      {"docs/readme", "docs: readme", true},
      {"", "detached", true},
  };
  for (const auto& c : cases) {
    if (*c.branch)
      p.Git({"checkout", "-q", "-B", c.branch});
    else
      p.Git({"checkout", "-q", "--detach"});
    RunResult r = p.Exec({"git", "commit", "-q", "--allow-empty", "-m", c.message});
    EXPECT_EQ(r.status == 0, c.accepted) << c.branch << ": " << c.message << "\n" << r.err;
    if (!c.accepted) {  // git shows a hook's output on its standard error
      EXPECT_NE(r.err.find(kRefusal), std::string::npos) << c.branch << ": " << r.err;
    }
  }
}

TEST(GuardWrappers, HandOverToVorlaneGuard) {
  TempProject p;
  writeScript(p, "scripts/vorlane-git-branch-guard.sh", hookspec::gitBranchGuardScriptTemplate());
  writeScript(p, "scripts/vorlane-credential-guard.sh", hookspec::credentialGuardScriptTemplate());
  p.Write("vorlane.yaml", "");
  p.Write("sub/x", "");
  const std::string path = path::Dir(VorlaneBinary()) + ":/usr/bin:/bin";
  auto run = [&](const std::string& script, std::vector<std::string> args, const std::string& in,
                 const std::string& cwd = "") {
    std::vector<std::string> argv{p.Path(script)};
    argv.insert(argv.end(), args.begin(), args.end());
    return p.Exec(argv, {.env = {{"PATH", path}}, .cwd = cwd, .stdin_data = in});
  };
  RunResult push = run("scripts/vorlane-git-branch-guard.sh", {},
                       R"({"tool_input":{"command":"git push origin main"}})");
  EXPECT_EQ(push.status, 2);
  EXPECT_NE(push.out.find("\"permissionDecision\":\"deny\""), std::string::npos) << push.out;
  EXPECT_EQ(run("scripts/vorlane-git-branch-guard.sh", {"git", "push"}, "").status, 2);
  EXPECT_EQ(run("scripts/vorlane-git-branch-guard.sh", {"git", "status"}, "").status, 0);

  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
  RunResult warned = run("scripts/vorlane-credential-guard.sh", {}, "output " + jwt);
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.err,
            "vorlane-credential-guard: warning - possible JWT detected in tool payload.\n");
  // Outside a project the credential wrapper does not run the guard at all.
  RunResult outside = run("scripts/vorlane-credential-guard.sh", {}, "output " + jwt, "sub");
  EXPECT_EQ(outside.status, 0);
  EXPECT_EQ(outside.err, "");
  // Without vorlane on the PATH both refuse.
  RunResult missing = p.Exec({p.Path("scripts/vorlane-git-branch-guard.sh")},
                             {.env = {{"PATH", "/usr/bin:/bin"}}, .stdin_data = "git status"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("vorlane not found in PATH"), std::string::npos) << missing.err;
}

TEST(GateInstall, TheInstallerRunsOnlyWhenItsDigestMatches) {
  // The consumer gate's install step, pointed at a release folder on disk.
  const std::string gate = scaffold::gateWorkflowText(false, "9.4.2");
  const size_t from = gate.find("        run: |\n", gate.find("- name: Install vorlane")) + 15;
  std::string steps;
  for (const std::string& line : text::Split(gate.substr(from, gate.find("\n\n", from) - from), "\n"))
    steps += line.substr(10) + "\n";
  ASSERT_TRUE(steps.starts_with("dl=\"")) << steps;
  TempProject p;
  const std::string release = p.root() + "/release";
  steps = "set -e\ndl=\"file://" + release + "\"\n" + steps.substr(steps.find('\n') + 1);
  p.Write("../release/install.sh", "echo installed > \"$MARKER\"\n");
  auto run = [&] {
    return p.Exec({"bash", "-c", steps},
                  {.env = {{"VORLANE_VERSION", "9.4.2"}, {"MARKER", p.root() + "/ran"}}});
  };
  auto sha = p.Exec({"sha256sum", release + "/install.sh"});
  p.Write("../release/install.sh.sha256", sha.out.substr(0, 64) + "  install.sh\n");
  RunResult good = run();
  EXPECT_EQ(good.status, 0) << good.out << good.err;
  EXPECT_TRUE(std::filesystem::exists(p.root() + "/ran"));

  std::filesystem::remove(p.root() + "/ran");
  p.Write("../release/install.sh.sha256", std::string(64, '0') + "  install.sh\n");
  EXPECT_NE(run().status, 0);
  p.Write("../release/install.sh.sha256", "");
  EXPECT_NE(run().status, 0);
  EXPECT_FALSE(std::filesystem::exists(p.root() + "/ran"));
}

}  // namespace
}  // namespace vorlane::testing
