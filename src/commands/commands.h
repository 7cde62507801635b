#pragma once
// Constructors of the top-level commands, each defined in its own file.
#include <memory>

#include "cli/command.h"

namespace vorlane::commands {

std::unique_ptr<cli::Command> newHelpCmd();
/// `init`: sets up governance in the current directory (questionnaire,
/// scaffold, AI tools).
std::unique_ptr<cli::Command> newInitCmd();
/// `update`: re-applies the current templates; `update harness` does so in
/// the home directory.
std::unique_ptr<cli::Command> newUpdateCmd();
/// `skills`: lists, installs, updates and uninstalls the catalog's skills.
std::unique_ptr<cli::Command> newSkillsCmd();
/// `agents`: the same for agents, plus `agents models`.
std::unique_ptr<cli::Command> newAgentsCmd();
std::unique_ptr<cli::Command> newVersionCmd();
/// `configure`: the wizard that writes a sparse vorlane.yaml.
std::unique_ptr<cli::Command> newConfigureCmd();
/// `validate`: runs the governance rules as a CI gate (text or --json).
std::unique_ptr<cli::Command> newValidateCmd();
/// `baseline`: records the current findings in .vorlane-baseline.json.
std::unique_ptr<cli::Command> newBaselineCmd();
/// `status`: prints the governance state (inventory, work in progress, blocked, recent done).
std::unique_ptr<cli::Command> newStatusCmd();
/// `changelog`: prints the newest, a chosen or every section of CHANGELOG.md.
std::unique_ptr<cli::Command> newChangelogCmd();
/// `adr`: creates (`adr new`) and lists (`adr list`) architecture decision records.
std::unique_ptr<cli::Command> newADRCmd();
/// `note`: creates knowledge notes in vault/notes (`note new`).
std::unique_ptr<cli::Command> newNoteCmd();
/// `req`: creates (`req new`), lists (`req list`) and moves (`req move`) REQs.
std::unique_ptr<cli::Command> newReqCmd();
/// `roadmap`: lists (`roadmap list`) and shows (`roadmap show`) roadmaps.
std::unique_ptr<cli::Command> newRoadmapCmd();
/// `roadmap new`: creates a roadmap in the backlog folder, blank or derived from a REQ.
std::unique_ptr<cli::Command> newRoadmapNewCmd();
/// `roadmap move`: moves a roadmap between lifecycle-state folders.
std::unique_ptr<cli::Command> newRoadmapMoveCmd();
/// `log`: lists the last lines of the roadmap transition log.
std::unique_ptr<cli::Command> newLogCmd();
/// `discover`: scans an existing project; `--init` writes a calibrated
/// vorlane.yaml and installs the gates, `--bootstrap-log` writes retroactive
/// transition lines.
std::unique_ptr<cli::Command> newDiscoverCmd();
/// `serve`: the local dashboard and its JSON API over HTTP.
std::unique_ptr<cli::Command> newServeCmd();
/// `metrics`: cycle time, throughput and work-in-progress age from the transition log.
std::unique_ptr<cli::Command> newMetricsCmd();
/// `sync`: turns open REQs into Linear or Jira issues and links them.
std::unique_ptr<cli::Command> newSyncCmd();
/// `context`: prints the governance context (documents, findings, score) for a language model.
std::unique_ptr<cli::Command> newContextCmd();
/// `doctor`: drift of the installed agents and skills, of the scaffold's
/// generated files and, with --remote, of the repository's protection.
std::unique_ptr<cli::Command> newDoctorCmd();
/// `audit-surface`: what in a git ref would execute or instruct an agent, read
/// from git objects without a checkout (text or --json).
std::unique_ptr<cli::Command> newAuditSurfaceCmd();
/// `barrier`: the five-check release barrier of one roadmap wave.
std::unique_ptr<cli::Command> newBarrierCmd();
/// `guard`: the hook guards (`guard git-branch`, `guard credential`).
std::unique_ptr<cli::Command> newGuardCmd();

/// `ship`: governed commit, push and pull/merge request.
std::unique_ptr<cli::Command> newShipCmd();
/// `release`: governed release operations (`release tag`).
std::unique_ptr<cli::Command> newReleaseCmd();
/// `branch`: governed branch creation (`branch new`) and pruning (`branch prune`).
std::unique_ptr<cli::Command> newBranchCmd();
/// `commit`: git commit gated on governance, or a suggested message.
std::unique_ptr<cli::Command> newCommitCmd();
/// `push`: governed push of commits already made.
std::unique_ptr<cli::Command> newPushCmd();

}  // namespace vorlane::commands
