// `vorlane configure` end to end: without a terminal, and answered with keys
// on a real pseudo-terminal inside a private tmux server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/process.h"
#include "config/parse.h"
#include "harness.h"
#include "tmux_session.h"

namespace vorlane::testing {
namespace {

TEST(Configure, WithoutATerminalTheFormFails) {
  TempProject p;
  RunResult r = p.Run({"configure"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: erro no wizard: standard input is not a terminal\n");
  EXPECT_FALSE(p.Exists("vorlane.yaml"));

  // An existing file, even a malformed one, is not loaded: the question
  // about it fails the same way and the file stays.
  p.Write("vorlane.yaml", "a: [\n");
  RunOptions typed;
  typed.stdin_data = "\r";
  r = p.Run({"configure"}, typed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: erro no wizard: standard input is not a terminal\n");
  EXPECT_EQ(p.Read("vorlane.yaml"), "a: [\n");
}

TEST(Configure, AnsweredOnARealTerminal) {
  if (!process::LookPath("tmux").ok()) GTEST_SKIP() << "tmux is not installed";

  {  // An existing file: Down arrow to "Cancelar", Enter.
    TempProject p;
    p.Write("vorlane.yaml", "rules: {}\n");
    TmuxSession t(p, VorlaneOnTerminal({"configure"}));
    ASSERT_TRUE(t.WaitFor("vorlane.yaml já existe. O que deseja fazer?"));
    ASSERT_TRUE(t.WaitFor("Recriar do zero"));
    t.Keys({"Down", "Enter"});
    ASSERT_TRUE(t.WaitFor("[exit 0]"));
    EXPECT_EQ(p.Read("out.txt"), "Operação cancelada.\n");
    EXPECT_EQ(p.Read("vorlane.yaml"), "rules: {}\n");
  }

  TempProject p;
  TmuxSession t(p, VorlaneOnTerminal({"configure"}));
  ASSERT_TRUE(t.WaitFor("Diretórios de ADR (separados por vírgula)"));
  ASSERT_TRUE(t.WaitFor("Limite de itens WIP simultâneos"));
  t.Keys({"C-u"});
  t.Type("docs/adr, docs/decisões");
  t.Keys({"Enter", "Enter", "Enter", "BSpace"});
  t.Type("3");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("Marcador de REQ inline (ex: REQ: ou req_id:)"));
  t.Keys({"C-u"});
  t.Type("ref: \"x\"");
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor("[exit 0]"));

  EXPECT_EQ(p.Read("out.txt"), "vorlane.yaml gravado com 3 campos customizados\n");
  const std::string written = p.Read("vorlane.yaml");
  EXPECT_EQ(written,
            "# vorlane.yaml — gerado por vorlane configure\n"
            "adr_dirs:\n"
            "  - docs/adr\n"
            "  - docs/decisões\n"
            "wip_limit: 3\n"
            "link_fields:\n"
            "  req:\n"
            "    - \"ref: \\\"x\\\"\"\n");
  auto cfg = config::ParseConfig(written);
  ASSERT_TRUE(cfg.ok()) << cfg.error().message;
  EXPECT_EQ(cfg->ADRDirs, (std::vector<std::string>{"docs/adr", "docs/decisões"}));
  EXPECT_EQ(cfg->WipLimit, 3);
  EXPECT_EQ(cfg->LinkFieldsReq, std::vector<std::string>{"ref: \"x\""});
}

}  // namespace
}  // namespace vorlane::testing
