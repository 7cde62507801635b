/*
 * Checks which models, source and notice the global scope gets for each combination of a home file
 * and a project file, each case in a fresh temporary home and project. Every case is checked
 * through both LoadGlobalAgentModels and ResolveAgentModels, so the source and its notice are
 * tested together. A second test covers empty directory arguments and a scope other than global.
 */
#include "config/agent_models.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/testutil.h"

namespace vorlane::config {
namespace {

// A home and a project directory, each with an optional vorlane.yaml.
struct Dirs : testutil::TempDir {
  // Both directories exist from the start, so a case differs only in which vorlane.yaml files it
  // writes.
  Dirs() {
    std::filesystem::create_directories(home() + "/.vorlane");
    std::filesystem::create_directories(project());
  }
  std::string home() const { return *this / "home"; }
  std::string project() const { return *this / "project"; }
  void Global(const std::string& text) const { Write("home/.vorlane/vorlane.yaml", text); }
  void Project(const std::string& text) const { Write("project/vorlane.yaml", text); }
};

using Models = std::map<std::string, std::string>;

TEST(LoadGlobalAgentModels, SourcesAndNotices) {
  const char* kNone =
      "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — usando "
      "tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.";
  const char* kProject =
      "vorlane: agents global: agent_models configurado em vorlane.yaml do projeto mas não vale "
      "para escopo global. Mova a chave para ~/.vorlane/vorlane.yaml.";
  const char* kMalformed =
      "vorlane: aviso: \"~/.vorlane/vorlane.yaml\" tem YAML malformado — config global de modelo "
      "ignorada; usando tier canônico.";
  const char* kProjectModels = "agent_models:\n  opus: \"4.1\"\n";
  // The expected maps show that a sequence value (haiku: [x]) is dropped and "~" is kept as the
  // text "~". An empty mapping or an empty sequence counts as no entries, and a broken project
  // file gives 0, not 3.
  struct Case {
    const char* name;
    const char* global;   // nullptr = no file
    const char* project;  // nullptr = no file
    Models models;
    int source;
    const char* notice;
  } cases[] = {
      {"global entries win", "agent_models:\n  sonnet: 4.6\n  haiku: [x]\n  opus: ~\n",
       kProjectModels, {{"sonnet", "4.6"}, {"opus", "~"}}, 1, ""},
      {"nothing anywhere", nullptr, nullptr, {}, 0, kNone},
      {"global without entries, project with",
       "wip_limit: 3\n", kProjectModels, {}, 2, kProject},
      {"no global file, project with", nullptr, kProjectModels, {}, 2, kProject},
      {"empty mapping in the global file", "agent_models: {}\n", "agent_models: []\n", {}, 0,
       kNone},
      {"malformed global file", "agent_models: [\n", kProjectModels, {}, 3, kMalformed},
      {"two documents", "agent_models:\n  sonnet: 4.6\n---\nx: 1\n", nullptr, {}, 3, kMalformed},
      {"malformed project file", nullptr, "agent_models: {\n", {}, 0, kNone},
  };
  for (const Case& c : cases) {
    // A new Dirs per case, so no file from an earlier case is seen.
    Dirs d;
    if (c.global != nullptr) d.Global(c.global);
    if (c.project != nullptr) d.Project(c.project);
    GlobalAgentModels g = LoadGlobalAgentModels(d.home(), d.project());
    EXPECT_EQ(g.models, c.models) << c.name;
    EXPECT_EQ(g.source, c.source) << c.name;
    // With "global", ResolveAgentModels must return the same models as LoadGlobalAgentModels, plus
    // the notice for its source.
    ResolvedAgentModels r = ResolveAgentModels("global", d.home(), d.project()).value();
    EXPECT_EQ(r.models, c.models) << c.name;
    EXPECT_EQ(r.notice, c.notice) << c.name;
  }
}

TEST(LoadGlobalAgentModels, EmptyDirectoriesReadNothing) {
  Dirs d;
  d.Project("agent_models:\n  opus: \"4.1\"\n");
  EXPECT_EQ(cwdAgentModelsSource(""), 0);
  // The project file alone gives 2 when its directory is named; the empty name gives 0 even with
  // that file present.
  EXPECT_EQ(cwdAgentModelsSource(d.project()), 2);
  // No home: no global file is looked for (not one under the working directory).
  EXPECT_EQ(LoadGlobalAgentModels("", d.project()).source, 2);
  // Another scope takes the process-wide configuration and prints no notice.
  EXPECT_EQ(ResolveAgentModels("project", d.home(), d.project()).value().notice, "");
}

}  // namespace
}  // namespace vorlane::config
