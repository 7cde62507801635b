// `vorlane init` end to end: the project it lays out without a terminal,
// byte for byte and mode for mode, a rerun, existing files only ever
// extended, refusals, the flags' checks, AI tools, and the questionnaire
// once on a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/process.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

// Reads the permission bits of the path itself with lstat, so a symlink is not followed, and masks
// off the file-type bits: a directory with st_mode 040755 yields 0755. On failure it returns 0,
// which no expected mode equals, so a missing path fails the comparison instead of passing.
mode_t Mode(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// The directories init creates, in the order its output lists them. DirLines and the mode loop
// both walk this list, so adding an entry changes both expectations at once.
const std::vector<std::string> kDirs = {"docs/adr",
                                        "docs/req",
                                        "docs/roadmaps/backlog",
                                        "docs/roadmaps/analyzing",
                                        "docs/roadmaps/wip",
                                        "docs/roadmaps/blocked",
                                        "docs/roadmaps/done",
                                        "docs/roadmaps/abandoned",
                                        "vault/notes"};

// Builds the "  ✓ <dir>" lines that open every init output. They appear again on a rerun, where
// files that already exist are no longer listed.
std::string DirLines() {
  std::string s;
  for (const std::string& d : kDirs) s += "  ✓ " + d + "\n";
  return s;
}

// The closing line after a blank line, in the C locale. It also serves as the English case in
// SpeaksTheUsersLanguage.
const std::string kSuccess =
    "\n✓ vorlane initialized — run 'vorlane status' to see your governance state.\n";

// The exact bytes expected in vault/notes/index.md. It is compared whole, so any wording change in
// the generator must be mirrored here.
const std::string kVaultIndex =
    "# Vault de Conhecimento\n"
    "\n"
    "> Ponto de entrada de conhecimento do projeto para agentes e pessoas.\n"
    "> Cada nota documenta uma causa-raiz, decisão técnica ou restrição não óbvia.\n"
    "> Crie notas com: vorlane note new \"<título>\"\n"
    "\n"
    "## Índice\n"
    "\n"
    "<!-- As notas serão listadas abaixo. Exemplo:\n"
    "- [nome-da-nota-YYYY-MM-DD](nome-da-nota-YYYY-MM-DD.md)\n"
    "-->\n";

// The block init appends to .gitattributes. A user's existing content stays in front of it.
const std::string kGitAttributes =
    "# vorlane: .vorlane-log is append-only — every write lands on the last line, so\n"
    "# two parallel branches conflict on every merge. merge=union keeps the lines\n"
    "# from both sides (chronological order is not guaranteed). The pattern has no\n"
    "# slash, so it matches the file in any directory — roadmap_dir and req_dir both\n"
    "# carry one, and both are configurable per project.\n"
    ".vorlane-log merge=union\n";

// Takes the roadmap directory without a trailing slash. The configured "plans/" is expected to
// produce "plans/.vorlane-branch-links.json" on the last line.
std::string GitIgnore(const std::string& roadmap_dir) {
  return "# vorlane: branch<->roadmap link written by `vorlane branch new` — PER-CHECKOUT "
         "state,\n"
         "# not versioned. A clone, a fork and CI never have it by design: inference by branch\n"
         "# name is the fallback for that population. Committing it would let the link "
         "recorded\n"
         "# on one machine govern another, possibly on a different branch.\n" +
         roadmap_dir + "/.vorlane-branch-links.json\n";
}

// The whole vorlane.yaml that init writes for a given date string. WhatTheUserWroteIsOnlyExtended
// passes "x" because it strips the two header lines anyway.
std::string Config(const std::string& date) {
  return "# vorlane configuration\n"
         "# generated: " +
         date +
         "\n"
         "\n"
         "frontend: \n"
         "backend: \n"
         "backend_framework: \n"
         "pkg_manager: npm\n"
         "hooks: none\n"
         "ci: none\n"
         "wip_limit: 1\n"
         "wip_by_squad: false\n"
         "require_req_in_commit: false\n"
         "\n"
         "# validator rules (off / warning / error)\n"
         "rules:\n"
         "  branch_has_wip_roadmap: error\n"
         "\n"
         "# governance paths (edit to match your project structure)\n"
         "adr_dirs:\n"
         "  - docs/adr\n"
         "req_dir: docs/req\n"
         "roadmap_dir: docs/roadmaps\n"
         "roadmap_namespacing: flat\n";
}

/// Runs `vorlane init args` in `cwd` under umask 077, so every mode below
/// is the one the writer chose.
RunResult InitUnderTightUmask(const TempProject& p, const std::vector<std::string>& args,
                              const std::string& cwd = "") {
  // sh binds $0 to the binary, so the extra arguments become "$@". exec replaces the shell, so the
  // exit status is vorlane's own. With umask 077, any group or other bit seen later was set
  // explicitly by the writer.
  std::vector<std::string> argv = {"sh", "-c", "umask 077 && exec \"$0\" init \"$@\"",
                                   VorlaneBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return p.Exec(argv, {.cwd = cwd});
}

// Three runs over one project: the first creates everything, the second must change no byte, and
// the third adds only the keys its flags bring.
TEST(Init, WithoutATerminalLaysOutTheProjectAndARerunChangesNothing) {
  TempProject p;
  std::filesystem::create_directories(p.Path("shop"));
  // The project lives in a subdirectory named "shop" so the CLAUDE.md heading can be checked. The
  // heading follows the directory name, as "# work" does for the default directory in the AI tools
  // test.
  RunResult r = InitUnderTightUmask(p, {}, "shop");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, DirLines() +
                       "  ✓ vault/notes/index.md\n"
                       "  ✓ .gitattributes\n"
                       "  ✓ .gitignore\n"
                       "  ✓ vorlane.yaml\n"
                       "  ✓ CLAUDE.md\n" +
                       kSuccess);
  EXPECT_EQ(p.Read("shop/vault/notes/index.md"), kVaultIndex);
  EXPECT_EQ(p.Read("shop/.gitattributes"), kGitAttributes);
  EXPECT_EQ(p.Read("shop/.gitignore"), GitIgnore("docs/roadmaps"));
  EXPECT_EQ(p.Read("shop/vorlane.yaml"), Config(Today()));
  EXPECT_TRUE(p.Read("shop/CLAUDE.md").starts_with("# shop")) << p.Read("shop/CLAUDE.md");
  // These modes come out 0755 and 0644 even under umask 077, which shows that init sets each mode
  // itself.
  for (const std::string& d : kDirs) EXPECT_EQ(Mode(p.Path("shop/" + d)), 0755u) << d;
  EXPECT_EQ(Mode(p.Path("shop/docs")), 0755u);
  for (const char* f :
       {"vault/notes/index.md", ".gitattributes", ".gitignore", "vorlane.yaml", "CLAUDE.md"})
    EXPECT_EQ(Mode(p.Path(std::string("shop/") + f)), 0644u) << f;
  // CLAUDE.md makes Claude Code a detected harness: its hook entries follow.
  EXPECT_TRUE(p.Exists("shop/.claude/settings.json"));
  // The project passes its own gate (the hooks' probes find vorlane on PATH).
  const std::string bin_dir = std::filesystem::path(VorlaneBinary()).parent_path().string();
  // The binary's directory is put first on PATH so the installed hooks' probes resolve vorlane
  // during validate.
  RunResult v =
      p.Run({"validate"}, {.env = {{"PATH", bin_dir + ":" + std::getenv("PATH")}}, .cwd = "shop"});
  EXPECT_EQ(v.status, 0) << v.out << v.err;

  // Kept to prove the rerun leaves the file's bytes unchanged, even though CLAUDE.md is still
  // reported in the output.
  const std::string claude = p.Read("shop/CLAUDE.md");
  r = InitUnderTightUmask(p, {}, "shop");
  ASSERT_EQ(r.status, 0) << r.err;
  // On a rerun only the directory lines and CLAUDE.md are reported, because every other file
  // already exists.
  EXPECT_EQ(r.out, DirLines() + "  ✓ CLAUDE.md\n" + kSuccess);
  EXPECT_EQ(p.Read("shop/vault/notes/index.md"), kVaultIndex);
  EXPECT_EQ(p.Read("shop/.gitattributes"), kGitAttributes);
  EXPECT_EQ(p.Read("shop/.gitignore"), GitIgnore("docs/roadmaps"));
  EXPECT_EQ(p.Read("shop/vorlane.yaml"), Config(Today()));
  EXPECT_EQ(p.Read("shop/CLAUDE.md"), claude);

  // The flags' keys are new to the file: only they are added.
  r = InitUnderTightUmask(p, {"--forge", "gitlab", "--brownfield"}, "shop");
  ASSERT_EQ(r.status, 0) << r.err;
  // vorlane.yaml is reported again because it gains three keys. lenient_until is 30 days after
  // today, from --brownfield.
  EXPECT_EQ(r.out, DirLines() + "  ✓ vorlane.yaml\n  ✓ CLAUDE.md\n" + kSuccess);
  EXPECT_EQ(p.Read("shop/vorlane.yaml"), Config(Today()) +
                                             "forge: gitlab\n"
                                             "governance_mode: lenient\n"
                                             "lenient_until: " +
                                             DateFromToday(30) + "\n");
}

TEST(Init, WhatTheUserWroteIsOnlyExtended) {
  TempProject p;
  // The missing final newline is supplied before the block is appended.
  p.Write(".gitattributes", "*.png binary");  // no final line feed
  p.Write(".gitignore", "");
  // The user's roadmap_dir carries a trailing slash, and "hooks :" has a space before its colon.
  p.Write("vorlane.yaml", "# mine\nroadmap_dir: plans/\nhooks : husky\n");
  // A non-default mode lets the test tell an append from a replaced file.
  ASSERT_EQ(::chmod(p.Path("vorlane.yaml").c_str(), 0600), 0);
  RunResult r = p.Run({"init"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.Read(".gitattributes"), "*.png binary\n" + kGitAttributes);
  // An empty file becomes the block alone; the path follows the configured
  // roadmap directory.
  EXPECT_EQ(p.Read(".gitignore"), GitIgnore("plans"));
  // Appended at the end, without the header; "hooks :" counts as hooks.
  std::string expected = Config("x");
  // Config("x") begins "# vorlane configuration\n# generated: x\n\n...". Erasing up to and
  // including the newline after "x" keeps the blank line, so the appended part starts with "\n".
  expected.erase(0, expected.find("\n\n") + 1);
  // 12 is the length of "hooks: none\n". The user's own hooks key suppresses this one.
  expected.erase(expected.find("hooks: none\n"), 12);
  // 27 is the length of "roadmap_dir: docs/roadmaps\n". This key is also dropped because the user
  // already set it.
  expected.erase(expected.find("roadmap_dir: docs/roadmaps\n"), 27);
  // The user's three lines stay first and untouched; only the missing keys follow them.
  EXPECT_EQ(p.Read("vorlane.yaml"), "# mine\nroadmap_dir: plans/\nhooks : husky\n" + expected);
  EXPECT_EQ(Mode(p.Path("vorlane.yaml")), 0600u);  // appended to, never replaced
  EXPECT_FALSE(p.Exists("plans"));                 // the layout is fixed

  // Rules already present, in any form: nothing more is written.
  TempProject q;
  // A different attribute on .vorlane-log still counts as the rule being present.
  q.Write(".gitattributes", ".vorlane-log -diff\n");
  // A negated, anchored pattern with a trailing slash in another directory still counts as the
  // links rule being present.
  q.Write(".gitignore", "!/elsewhere/.vorlane-branch-links.json/\n");
  r = q.Run({"init"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Files left alone are not listed in the output at all.
  EXPECT_EQ(r.out.find(".gitattributes"), std::string::npos);
  EXPECT_EQ(r.out.find(".gitignore"), std::string::npos);
  EXPECT_EQ(q.Read(".gitattributes"), ".vorlane-log -diff\n");
  EXPECT_EQ(q.Read(".gitignore"), "!/elsewhere/.vorlane-branch-links.json/\n");
}

TEST(Init, AFullDiskLosesNothingTheUserWrote) {
  TempProject p;
  // This is 2 + 900 + 1 + 13 = 916 bytes, under the 1,024-byte limit, so only the addition
  // overflows.
  const std::string mine = "# " + std::string(900, 'x') + "\nhooks: husky\n";
  p.Write("vorlane.yaml", mine);
  // 1,024 bytes per file: the addition does not fit.
  RunResult r =
      p.Exec({"sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" init", VorlaneBinary()});
  // SIGXFSZ is ignored, so the oversized write fails as an error instead of killing the process.
  // The run then ends with status 1 and names vorlane.yaml.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: writing vorlane.yaml: ")) << r.err;
  EXPECT_TRUE(r.err.ends_with("file too large\n")) << r.err;
  // The user's bytes must remain at the front; a partial addition may follow them.
  EXPECT_TRUE(p.Read("vorlane.yaml").starts_with(mine));
}

TEST(Init, ALinkOnTheWayIsRefusedAndEndsTheRun) {
  // Each case names a path to replace with a link pointing outside the project, plus the expected
  // output and refused path.
  const struct {
    std::string link, target;
    std::string written;  // output before the refusal
    std::string refused;  // the path the guard names
  } cases[] = {
      {"docs", "../outside", "", "docs/adr"},
      {".gitignore", "../outside/keep",
       DirLines() + "  ✓ vault/notes/index.md\n  ✓ .gitattributes\n", ".gitignore"},
  };
  for (const auto& c : cases) {
    TempProject p;
    // The project's parent holds "outside", a directory beside the project and outside it.
    p.Write("../outside/keep", "outside\n");
    // A linked docs is refused at the first directory, docs/adr, before anything is printed. A
    // linked .gitignore is refused only after the directories, the index and .gitattributes are
    // written.
    std::filesystem::create_symlink(p.Path(c.target), p.Path(c.link));
    RunResult r = p.Run({"init"});
    EXPECT_EQ(r.status, 1) << c.link;
    EXPECT_EQ(r.out, c.written) << c.link;
    const std::string cause = "refusing reparse-point path \"" + p.Path(c.link) + "\" (mode L";
    // The refusal appears twice: first as a "vorlane:" line opening stderr, then later as the
    // final "Error:" line.
    EXPECT_TRUE(r.err.starts_with("vorlane: refusing write to " + p.Path(c.refused) + ": " + cause))
        << r.err;
    EXPECT_NE(r.err.find("\nError: refusing write to " + p.Path(c.refused) + ": " + cause),
              std::string::npos)
        << r.err;
    // The link's target and the outside directory are untouched, and vorlane.yaml is never
    // written, so the refusal stops the run.
    EXPECT_EQ(p.Read("../outside/keep"), "outside\n");
    EXPECT_FALSE(p.Exists("../outside/adr"));
    EXPECT_FALSE(p.Exists("vorlane.yaml"));
  }
}

TEST(Init, FlagsAreCheckedBeforeAnythingIsWritten) {
  TempProject p;
  // An unknown preset is rejected before anything is written, and the message lists all twelve
  // valid presets.
  RunResult r = p.Run({"init", "--identity-preset", "vikings"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Error: identity-preset invalido \"vikings\" (validos: none, neutral, greek, norse, "
            "potter, thrones, chaves, pioneers, starwars, eldmark, turma, egyptian)\n");
  // Both the project and the home directory stay empty.
  EXPECT_TRUE(std::filesystem::is_empty(p.dir()));
  EXPECT_TRUE(std::filesystem::is_empty(p.home()));

  // A preset is saved before the forge is checked.
  r = p.Run({"init", "--identity-preset", "greek", "--forge", "bogus"});
  // greek is valid and is saved before the forge fails. The project directory stays empty, but the
  // home directory gains identity.json.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: invalid forge \"bogus\": accepted values are github, gitlab, bitbucket, "
            "azure\n");
  EXPECT_TRUE(std::filesystem::is_empty(p.dir()));
  // The identity file is private to the user.
  EXPECT_EQ(Mode(p.home() + "/.vorlane/identity.json"), 0600u);
  EXPECT_NE(p.Read("../home/.vorlane/identity.json").find("\"schema_version\": 1"),
            std::string::npos);
}

TEST(Init, AIToolsAreInstalledInTheHomeDirectory) {
  TempProject p;
  // The global destination list is printed right after the scaffold lines.
  RunResult r = p.Run({"init", "--ai-tools", "claude,cursor"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string scaffold = DirLines() +
                               "  ✓ vault/notes/index.md\n  ✓ .gitattributes\n  ✓ .gitignore\n"
                               "  ✓ vorlane.yaml\n  ✓ CLAUDE.md\n";
  ASSERT_TRUE(r.out.starts_with(scaffold + "Destino (global):\n  ~/.claude/agents/"
                                           "vorlane-architect.md\n"))
      << r.out;
  EXPECT_TRUE(
      r.out.ends_with("  ~/.cursor/skills/vorlane-tooling-skill/SKILL.md\n"
                      "  ✓ claude agents and skills\n  ✓ cursor agents and skills\n" +
                      kSuccess))
      << r.out;
  // Twelve agents and seventeen skills for each tool, agents first.
  size_t listed = 0, at = 0;
  while ((at = r.out.find("\n  ~/", at + 1)) != std::string::npos) ++listed;
  // Twelve agents and seventeen skills make 29 paths per tool; for two tools that is 58 lines
  // counted. The first search starts at index 1, and the first path line still counts because
  // "Destino (global):" comes before it.
  EXPECT_EQ(listed, 58u);
  // All agents of both tools come before any skill, so cursor's agents precede claude's skills.
  EXPECT_LT(r.out.find("~/.cursor/agents/vorlane-tooling.md"),
            r.out.find("~/.claude/skills/vorlane-governance/SKILL.md"));
  EXPECT_TRUE(std::filesystem::exists(p.home() + "/.claude/agents/vorlane-architect.md"));
  EXPECT_TRUE(std::filesystem::exists(p.home() + "/.cursor/skills/vorlane-plan/SKILL.md"));
  // Agents go to the home directory only; the project gets no .claude/agents.
  EXPECT_FALSE(p.Exists(".claude/agents"));
  // The rules blocks land in the project: CLAUDE.md keeps its generated text.
  EXPECT_TRUE(p.Read("CLAUDE.md").starts_with("# work"));
  EXPECT_NE(p.Read("CLAUDE.md").find("vorlane"), std::string::npos);
  EXPECT_TRUE(p.Exists(".cursor/rules/vorlane.mdc"));
  // The only stderr output is the notice that agent_models is not configured.
  EXPECT_EQ(r.err,
            "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — "
            "usando tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.\n");

  // An unknown tool fails after the scaffold, before anything is installed.
  TempProject q;
  // The unknown tool fails after the scaffold is written.
  r = q.Run({"init", "--ai-tools", "claude,vim"});
  EXPECT_EQ(r.status, 1);
  // The output stops at the scaffold lines, with no destination list.
  EXPECT_EQ(r.out, scaffold);
  EXPECT_TRUE(r.err.ends_with("Error: configurando AI tools: unknown target \"vim\"\n")) << r.err;
  EXPECT_TRUE(q.Exists("vorlane.yaml"));
  // Nothing is installed in the home directory for claude either.
  EXPECT_FALSE(std::filesystem::exists(q.home() + "/.claude"));
}

TEST(Init, SpeaksTheUsersLanguage) {
  const struct {
    const char* lang;
    std::string description, success;
  } cases[] = {
      {"pt_BR.UTF-8", "Inicializa a governança vorlane no projeto atual",
       "\n✓ vorlane inicializado — execute 'vorlane status' para ver o estado de governança.\n"},
      {"es_ES.UTF-8", "Inicializa la gobernanza vorlane en el proyecto actual",
       "\n✓ vorlane inicializado — ejecuta 'vorlane status' para ver el estado de gobernanza.\n"},
      {"C", "Initialize vorlane governance in the current project", kSuccess},
  };
  for (const auto& c : cases) {
    TempProject p;
    // LANG selects the messages; "C" falls back to English.
    RunResult r = p.Run({"init"}, {.env = {{"LANG", c.lang}}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("  ✓ CLAUDE.md\n" + c.success)) << c.lang;
    r = p.Run({"init", "--help"}, {.env = {{"LANG", c.lang}}});
    // The first line of --help is the command's description in that language.
    EXPECT_TRUE(r.out.starts_with(c.description + "\n")) << r.out;
  }
  TempProject p;
  RunResult r = p.Run({"init", "--help"});
  // The flag table is compared verbatim, including its column alignment and the default preset
  // "none".
  EXPECT_NE(
      r.out.find("      --ai-tools strings         AI tools to configure (claude,codex,gemini,"
                 "antigravity,cursor,copilot,windsurf,amazonq,opencode,kiro)\n"
                 "      --brownfield               Adopt governance gradually (lenient mode for 30 "
                 "days)\n"
                 "      --forge string             Forge platform: github, gitlab, bitbucket, "
                 "azure\n"
                 "  -h, --help                     help for init\n"
                 "      --identity-preset string   Agent identity preset: none, neutral, greek, "
                 "norse, potter, thrones, chaves, pioneers, starwars, eldmark, turma, egyptian "
                 "(default \"none\")\n"),
      std::string::npos)
      << r.out;
}

TEST(Init, QuestionsOnARealTerminal) {
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";
  TempProject p;
  p.GitInit();
  // A GitLab origin makes the forge question start on GitLab, so a bare Enter below selects it.
  p.Git({"remote", "add", "origin", "git@gitlab.com:acme/shop.git"});
  TmuxSession t(p, VorlaneOnTerminal({"init", "--identity-preset", "neutral"}));
  ASSERT_TRUE(t.WaitFor("Project name?"));
  t.Type("Shop");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Governance only (no build stack)"));
  // Two steps down from the first option selects Backend only.
  t.Keys({"Down", "Down", "Enter"});  // Backend only: the front-end page is skipped
  ASSERT_TRUE(t.WaitFor("Backend language?"));
  t.Keys({"Down", "Down", "Down", "Enter"});  // Python
  ASSERT_TRUE(t.WaitFor("Git hooks?"));
  t.Keys({"Down", "Enter"});  // lefthook
  ASSERT_TRUE(t.WaitFor("CI system?"));
  t.Keys({"Down", "Down", "Enter"});  // None
  ASSERT_TRUE(t.WaitFor("Forge platform?"));
  t.Keys({"Enter"});  // starts on GitLab, from origin
  ASSERT_TRUE(t.WaitFor("Which AI assistants do you use?"));
  t.Keys({"Enter"});  // none
  ASSERT_TRUE(t.WaitFor("Require REQ reference in commit messages"));
  // Left moves the confirm choice from no to yes.
  t.Keys({"Left", "Enter"});  // yes
  // The framework question comes after the others, and its first option, FastAPI, follows the
  // Python choice.
  ASSERT_TRUE(t.WaitFor("Backend framework?"));
  ASSERT_TRUE(t.WaitFor("FastAPI"));
  t.Keys({"Down", "Enter"});  // Django
  ASSERT_TRUE(t.WaitFor("[exit 0]"));
  const std::string config = p.Read("vorlane.yaml");
  // Backend only leaves frontend and pkg_manager empty, where the no-terminal default uses npm.
  EXPECT_NE(config.find("\nfrontend: \nbackend: python\nbackend_framework: django\n"
                        "pkg_manager: \nhooks: lefthook\nci: none\n"),
            std::string::npos)
      << config;
  EXPECT_NE(config.find("\nrequire_req_in_commit: true\n"), std::string::npos) << config;
  // The forge key is appended after the layout keys.
  EXPECT_TRUE(config.ends_with("roadmap_namespacing: flat\nforge: gitlab\n")) << config;
  // A next-step hint naming claude follows the success line in out.txt.
  EXPECT_TRUE(p.Read("out.txt").ends_with(
      kSuccess +
      "\nPróximo passo — inicie com o guia de arquitetura:\n\n  claude\n\n"
      "  Execute /vorlane:architect no chat do seu assistente de IA.\n\n"))
      << p.Read("out.txt");
}

}  // namespace
}  // namespace vorlane::testing
