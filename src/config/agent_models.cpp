/*
 * Decides which agent_models map an install uses and which notice goes with it. For the global
 * scope, the home file's entries are used when it declares any. Otherwise the project file is read
 * only to choose the notice, and its models are never used. ResolveAgentModels maps each source to
 * one of three fixed notices, or to none when the home file supplied the models; any other scope
 * takes Load's configuration without a notice.
 */
#include "config/agent_models.h"

#include "base/fs.h"
#include "base/path.h"
#include "config/config.h"
#include "config/parse.h"

namespace vorlane::config {

namespace {

// These fixed texts are compared verbatim by the tests.
constexpr const char* kNoticeNone =
    "vorlane: agents global: agent_models não configurado em ~/.vorlane/vorlane.yaml — usando "
    "tier canônico. Configure em ~/.vorlane/vorlane.yaml para pinar versões.";
constexpr const char* kNoticeProject =
    "vorlane: agents global: agent_models configurado em vorlane.yaml do projeto mas não vale "
    "para escopo global. Mova a chave para ~/.vorlane/vorlane.yaml.";
constexpr const char* kNoticeMalformed =
    "vorlane: aviso: \"~/.vorlane/vorlane.yaml\" tem YAML malformado — config global de modelo "
    "ignorada; usando tier canônico.";

}  // namespace

int cwdAgentModelsSource(const std::string& project_dir) {
  // An empty directory answers 0 without touching the file system.
  if (project_dir.empty()) return kAgentModelsNone;
  auto bytes = fs::ReadRegularFile(path::Join(project_dir, kConfigFileName));
  if (!bytes.ok()) return kAgentModelsNone;
  ProjectConfig cfg;
  initConfigMaps(cfg);
  // initConfigMaps runs before parse, which fills the maps. A project file that fails to parse
  // counts as 0, not as malformed; only the home file can give source 3.
  if (!parse(*bytes, cfg).ok() || cfg.AgentModels.empty()) return kAgentModelsNone;
  return kAgentModelsProject;
}

GlobalAgentModels LoadGlobalAgentModels(const std::string& home_dir,
                                        const std::string& project_dir) {
  // Without a home directory there is no global file (joining "" would read
  // one relative to the working directory instead).
  Result<std::string> bytes = MakeError("no home directory");
  // `bytes` starts as an error, so a missing home takes the same path as an unreadable file and
  // falls through to the project check.
  if (!home_dir.empty()) bytes = fs::ReadRegularFile(path::Join({home_dir, ".vorlane", std::string(kConfigFileName)}));
  if (bytes.ok()) {
    // ParseConfig refuses exactly what Load calls malformed; only
    // agent_models is taken, whose default is empty, so the defaults it
    // starts from do not matter.
    auto cfg = ParseConfig(*bytes);
    // A malformed home file ends the search here; the project file is not consulted.
    if (!cfg.ok()) return GlobalAgentModels{{}, kAgentModelsMalformed};
    // An empty agent_models falls through. For example, a home file holding only "wip_limit: 3"
    // with a project declaring opus gives source 2.
    if (!cfg->AgentModels.empty())
      return GlobalAgentModels{std::move(cfg->AgentModels), kAgentModelsGlobal};
  }
  return GlobalAgentModels{{}, cwdAgentModelsSource(project_dir)};
}

Result<ResolvedAgentModels> ResolveAgentModels(const std::string& scope,
                                               const std::string& home_dir,
                                               const std::string& project_dir) {
  if (scope != "global") {
    Result<ProjectConfig> cfg = Load();
    if (!cfg.ok()) return std::move(cfg).take_error();
    return ResolvedAgentModels{cfg->AgentModels, {}};
  }
  GlobalAgentModels g = LoadGlobalAgentModels(home_dir, project_dir);
  switch (g.source) {
    case kAgentModelsNone: return ResolvedAgentModels{std::move(g.models), kNoticeNone};
    case kAgentModelsProject: return ResolvedAgentModels{std::move(g.models), kNoticeProject};
    case kAgentModelsMalformed: return ResolvedAgentModels{std::move(g.models), kNoticeMalformed};
    // Reached for kAgentModelsGlobal, the only source that carries models and no notice.
    default: return ResolvedAgentModels{std::move(g.models), {}};
  }
}

}  // namespace vorlane::config
