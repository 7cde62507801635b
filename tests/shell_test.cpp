// The command shell end to end: help, version, errors, exit statuses.
#include <gtest/gtest.h>

#include "harness.h"

namespace vorlane::testing {
namespace {

const std::string kVersionLine = std::string("vorlane ") + VORLANE_VERSION + "\n";

TEST(Shell, NoWordsPrintsHelp) {
  TempProject p;
  RunResult r = p.Run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("vorlane enforces a traceable delivery chain:\nADR → REQ → ROADMAP → "
                        "backlog/wip/done\n\nRun 'vorlane init' to set up governance in your "
                        "project.\n\nUsage:\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("      --version   version for vorlane\n"), std::string::npos);
  EXPECT_EQ(p.Run({"--help"}).out, r.out);
  EXPECT_EQ(p.Run({"-h"}).out, r.out);
}

TEST(Shell, VersionForms) {
  TempProject p;
  for (auto args : {std::vector<std::string>{"--version"}, {"version"}, {"version", "extra"}}) {
    RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kVersionLine);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Shell, ErrorsAndExitStatuses) {
  TempProject p;
  struct Case {
    std::vector<std::string> args;
    std::string err;  // exact, or a prefix when `prefix` is set
    bool prefix;
  } cases[] = {
      {{"versoin"},
       "Error: unknown command \"versoin\" for \"vorlane\"\nDid you mean \"version\"?\n"
       "Run 'vorlane --help' for usage.\n",
       false},
      {{"VERSION"},
       "Error: unknown command \"VERSION\" for \"vorlane\"\nDid you mean \"version\"?\n"
       "Run 'vorlane --help' for usage.\n",
       false},
      // help and completion are never suggested
      {{"hepl"}, "Error: unknown command \"hepl\" for \"vorlane\"\nRun 'vorlane --help' for usage.\n",
       false},
      {{"comp"}, "Error: unknown command \"comp\" for \"vorlane\"\nRun 'vorlane --help' for usage.\n",
       false},
      // the word is quoted once, as typed
      {{"zz\"zz"},
       "Error: unknown command \"zz\\\"zz\" for \"vorlane\"\nRun 'vorlane --help' for usage.\n",
       false},
      {{"--bogus"}, "unknown flag: --bogus\n", false},
      {{"-v"}, "unknown shorthand flag: 'v' in -v\n", false},
      // a flag error of a subcommand: prefix, then that command's usage
      {{"version", "--version"}, "Error: unknown flag: --version\nUsage:\n  vorlane version [flags]\n",
       true},
      {{"help", "a", "b"}, "accepts at most 1 arg(s), received 2\n", false},
      {{"help", "--bogus"}, "unknown flag: --bogus\n", false},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    if (c.prefix)
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    else
      EXPECT_EQ(r.err, c.err);
  }
}

TEST(Shell, MalformedConfigDoesNotTouchHelpOrVersion) {
  TempProject p;
  p.Write("vorlane.yaml", "a: [unclosed\n---\nb: 1\n");
  EXPECT_EQ(p.Run({"version"}).status, 0);
  EXPECT_EQ(p.Run({"--version"}).out, kVersionLine);
  EXPECT_EQ(p.Run({"help"}).status, 0);
  EXPECT_EQ(p.Run({"nosuch"}).status, 1);
}

TEST(Help, ListsCommandsThenKeys) {
  TempProject p;
  RunResult r = p.Run({"help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Comandos disponíveis:\n  ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n  completion "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  version "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n  help "), std::string::npos);  // help does not list itself
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "─";
  EXPECT_NE(r.out.find("\n\nChaves de configuração (vorlane.yaml):\nKEY  DEFAULT  DESCRIÇÃO\n" +
                       rule + "\nadr_dirs                         [\"docs/adr\"]   "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nrules.traceid_duplicate_roadmap  \"error\"                                               Mesmo req_id em mais de um Roadmap.\n"),
            std::string::npos);
}

TEST(Help, KeyPages) {
  TempProject p;
  RunResult r = p.Run({"help", "adr_dirs"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "adr_dirs\n"
            "  Type:    list of strings\n"
            "  Default: [\"docs/adr\"]\n"
            "  Desc:    Diretórios onde os ADRs são armazenados.\n"
            "  Example:\n"
            "    adr_dirs:\n"
            "      - docs/adr\n"
            "      - docs/adr/zeus\n"
            "  Impact:  Alterar adiciona ou remove diretórios rastreados nas validações de ADR.\n");
  r = p.Run({"help", "rules.ref_targets_exist"});
  EXPECT_EQ(r.out,
            "rules.ref_targets_exist\n"
            "  Type:    off|warning|error\n"
            "  Default: \"warning\"\n"
            "  Desc:    Severidade: referências com destino inexistente.\n"
            "  Example:\n"
            "    rules:\n"
            "      ref_targets_exist: error\n"
            "  Impact:  error bloqueia quando REQ ou ADR referenciados não existem no "
            "repositório.\n");
}

TEST(Help, CommandTopicsAndUnknownTopics) {
  TempProject p;
  RunResult r = p.Run({"help", "version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, p.Run({"version", "--help"}).out);
  EXPECT_EQ(r.out.rfind("Print vorlane version\n\nUsage:\n  vorlane version [flags]\n", 0), 0u);
  EXPECT_EQ(p.Run({"help", "completion"}).status, 0);

  struct Case {
    const char* topic;
    const char* err;
  } cases[] = {
      {"adr_dir", "assunto desconhecido: adr_dir\nVocê quis dizer: adr_dirs?\n"},
      {"req_dirs", "assunto desconhecido: req_dirs\nVocê quis dizer: req_dir?\n"},
      {"stale_wip_days", "assunto desconhecido: stale_wip_days\n"},
  };
  for (const Case& c : cases) {
    RunResult u = p.Run({"help", c.topic});
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.out, "");
    EXPECT_EQ(u.err, c.err);
  }
}

TEST(Completion, ScriptsForEachShell) {
  TempProject p;
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    RunResult r = p.Run({"completion", shell});
    EXPECT_EQ(r.status, 0) << shell;
    EXPECT_NE(r.out.find("vorlane"), std::string::npos) << shell;
  }
  // The bash script completes the command words of the real tree.
  p.Write("complete.sh", p.Run({"completion", "bash"}).out +
                             "COMP_WORDS=(vorlane comp); COMP_CWORD=1; _vorlane; echo \"${COMPREPLY[*]}\"\n"
                             "COMP_WORDS=(vorlane completion b); COMP_CWORD=2; _vorlane; echo \"${COMPREPLY[*]}\"\n");
  RunResult b = p.Exec({"bash", "complete.sh"});
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, "completion\nbash\n");
}

}  // namespace
}  // namespace vorlane::testing
