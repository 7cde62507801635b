// `vorlane agents|skills third-party fetch|install`.
#include <fmt/format.h>
#include <re2/re2.h>

#include <cstdlib>

#include "base/path.h"
#include "base/text.h"
#include "commands/lifecycle.h"
#include "commands/thirdparty.h"
#include "forms/run.h"
#include "integrations/installer.h"
#include "integrations/thirdparty_destination.h"
#include "net/url.h"
#include "thirdparty/encoding.h"
#include "thirdparty/fetch.h"
#include "thirdparty/markers.h"
#include "thirdparty/provenance.h"
#include "thirdparty/quarantine.h"
#include "thirdparty/references.h"

namespace vorlane::commands {

namespace in = integrations;
namespace tp = thirdparty;

// Handles the two phases of third-party content for a catalog kind. Fetch downloads a URL, checks
// it for boundary-redefinition markers and writes it into a quarantine under the project root,
// keyed by its SHA-256 checksum. Install reads that entry back by checksum, checks the digest
// again and resolves one destination per target. It then shows the content and destinations,
// requires consent and a recorded approval for each destination, writes the skill files through
// the integrations manager, and updates provenance and any requested agent references. Both phases
// first require the orchestrator session variable. fetchThirdParty is the download step that can
// be replaced, and it starts as tp::Fetch.
std::function<Result<std::string>(const std::string&)> fetchThirdParty =
    [](const std::string& url) { return tp::Fetch(url); };

namespace {

// The rule name quoted in the guardrail error and in the global-scope warning.
constexpr const char* kProvenanceRule = "thirdparty_artifact_has_provenance";

const re2::RE2& ChecksumPattern() {
  // Exactly 64 lowercase hex characters; an uppercase digest is rejected, not lowered.
  static const re2::RE2 re("^[a-f0-9]{64}$");
  return re;
}

const re2::RE2& SlugPattern() {
  // One to 64 characters, starting with a letter or digit; both --slug and derived slugs must
  // match it.
  static const re2::RE2 re("^[a-z0-9][a-z0-9._-]{0,63}$");
  return re;
}

// One requested harness with where its skill file goes.
struct resolvedThirdPartyTarget {
  // The catalog target id as given in --targets, also used to build the agent plans.
  std::string targetID;
  // The surface chosen by the destination resolver, stored in the artifact's claim.
  std::string surfaceID;
  // The full path of the skill file; approvals and provenance entries are keyed by it.
  std::string destination;
};

Result<std::string> resolveThirdPartyScope(cli::Command& cmd) {
  // Defaults to project only when the flag is absent; an explicitly empty --scope still goes
  // through checkScope and fails there.
  if (!cmd.Changed("scope")) return std::string("project");
  return checkScope(cmd.GetString("scope"));
}

Status executeThirdPartyFetch(cli::Command& cmd, const std::string& kind, const std::string& url) {
  // Checked before any network access.
  if (Status s = checkOrchestratorGuardrail(); !s.ok()) return s;
  VORLANE_TRY(content, fetchThirdParty(url));
  const std::vector<std::string> matched = tp::CheckMarkers(content);
  // Markers refuse the content unless forced; when forced, the matches are stored in the
  // quarantine entry and printed as a warning.
  if (!matched.empty() && !cmd.GetBool("force-thirdparty-markers"))
    return MakeError(fmt::format(
        "refused: content matches boundary-redefinition marker(s) {} (D3); pass "
        "--force-thirdparty-markers to quarantine it anyway (recorded in marker_check, never "
        "installed without approval)",
        text::FormatList(matched)));
  VORLANE_TRY(manager, in::integrationsManager());
  // The quarantine records the singular word: "agent" for the agents kind, otherwise "skill".
  const std::string entry_kind = kind == in::kAgents ? "agent" : "skill";
  // Targets passed to fetch are only recorded; install resolves its own --targets.
  tp::QuarantineEntry entry =
      tp::NewQuarantineEntry(url, content, matched, entry_kind, cmd.GetStringList("targets"));
  if (Status s = tp::WriteQuarantine(manager.ProjectRoot, entry); !s.ok()) return s;
  std::ostream& out = cmd.Out();
  out << "quarantined: " << tp::QuarantinePath(manager.ProjectRoot, entry.ChecksumSHA256) << "\n";
  out << "checksum: " << entry.ChecksumSHA256 << "\n";
  if (!matched.empty())
    out << fmt::format(
        "warning: marker check failed (matched={}); --force-thirdparty-markers was used\n",
        text::FormatList(matched));
  out << fmt::format(
      "next: obtain a favorable darer-vl review, record its provenance entry keyed by the "
      "resolved destination(s), then run `{} third-party install --checksum {} --targets "
      "<t1,t2> [--apply-to <agent-id,...>]`\n",
      kind, entry.ChecksumSHA256);
  return Status::Ok();
}

// The agent plan of `agent` for one target, as install and update build it.
Result<std::vector<in::PlannedArtifact>> AgentPlans(const in::Catalog& catalog,
                                                    const resolvedThirdPartyTarget& t,
                                                    const std::string& agent,
                                                    const std::string& scope,
                                                    const identity::IdentityConfig& ident,
                                                    const in::Manager& manager,
                                                    const in::AgentModels& models) {
  // Built the same way as install and update build it, so the plan's destination and surface match
  // the agent file already on disk.
  in::PlanRequest req;
  req.Kind = std::string(in::kAgents);
  req.Targets = {t.targetID};
  req.Items = {agent};
  req.Scope = scope;
  req.Identity = ident;
  req.ProjectRoot = manager.ProjectRoot;
  req.AgentModels = models;
  // May be empty when the target has no supported agents surface; callers check for that.
  return in::BuildPlans(catalog, req);
}

// --apply-to may only name agents installed, unmodified and in Markdown
// (the reference block is Markdown: in a JSON or TOML agent it would leave
// a file that no harness parses).
Status CheckAgentsToReference(const in::Catalog& catalog,
                              const std::vector<resolvedThirdPartyTarget>& targets,
                              const std::vector<std::string>& agents, const std::string& scope,
                              const identity::IdentityConfig& ident, const in::Manager& manager,
                              const in::AgentModels& models) {
  for (const std::string& agent : agents) {
    // An unknown agent fails before any plan is built.
    if (catalog.FindItem(in::kAgents, agent) == nullptr)
      return MakeError(fmt::format("unknown agent item {}", text::Quote(agent)));
    for (const resolvedThirdPartyTarget& t : targets) {
      VORLANE_TRY(plans, AgentPlans(catalog, t, agent, scope, ident, manager, models));
      if (plans.empty())
        return MakeError(fmt::format("target {} has no supported agents surface for item {}",
                                     t.targetID, text::Quote(agent)));
      // The first plan is taken as the agent's file for this target.
      const in::PlannedArtifact& plan = plans.front();
      std::string representation;
      // When the surface is not found, the representation stays empty.
      if (const in::Surface* s = findSurface(catalog, plan.Claim.Target, plan.Claim.Surface))
        representation = s->CapabilityFor(in::kAgents).Representation;
      if (!in::isMarkdownRepresentation(representation))
        return MakeError(fmt::format(
            "cannot attach reference: agent {} for target {} is written as {}, which carries no "
            "reference block; --apply-to works only with Markdown agent files",
            text::Quote(agent), t.targetID, representation));
      VORLANE_TRY(inspection, manager.Inspect(plan));
      // An agent that is not managed by vorlane or not installed cannot carry a reference, since
      // its file would not be rendered.
      if (!inspection.Managed || inspection.State == in::kNotInstalled)
        return MakeError(fmt::format(
            "cannot attach reference: agent {} is not installed at --scope {} for target {}; run "
            "`vorlane agents install --scope {} --targets {} --items {}` first",
            text::Quote(agent), scope, t.targetID, scope, t.targetID, agent));
      // A modified agent is refused because a later re-render would overwrite the outside change;
      // outdated agents are allowed.
      if (inspection.State == in::kModified)
        return MakeError(fmt::format(
            "cannot attach reference: agent {} at --scope {} for target {} was modified outside "
            "vorlane; run `vorlane agents update --scope {} --targets {} --items {} --force` first",
            text::Quote(agent), scope, t.targetID, scope, t.targetID, agent));
    }
  }
  return Status::Ok();
}

Status executeThirdPartyInstall(cli::Command& cmd) {
  if (Status s = checkOrchestratorGuardrail(); !s.ok()) return s;
  const std::string checksum = cmd.GetString("checksum");
  // The cheap flag checks come first, before the quarantine is read.
  if (checksum.empty()) return MakeError("install requires --checksum");
  if (!re2::RE2::FullMatch(checksum, ChecksumPattern()))
    return MakeError(fmt::format(
        "invalid --checksum {}: expected a 64-character lowercase SHA-256 hex digest",
        text::Quote(checksum)));
  const std::vector<std::string> target_ids = cmd.GetStringList("targets");
  if (target_ids.empty()) return MakeError("install requires --targets");
  VORLANE_TRY(scope, resolveThirdPartyScope(cmd));
  std::ostream& out = cmd.Out();
  // The warning is printed whenever the scope is global, even if a later check refuses the
  // install.
  if (scope == "global")
    out << "warning: --scope global installs outside the project tree; this artifact will NEVER "
           "be verified by `vorlane validate` (the "
        << text::Quote(kProvenanceRule)
        << " rule only scans the project's own manifest — an artifact under a home directory is "
           "invisible to it, per ADR-2026-08-12).\n";

  VORLANE_TRY(manager, in::integrationsManager());
  VORLANE_TRY(entry, tp::ReadQuarantine(manager.ProjectRoot, checksum));
  VORLANE_TRY(content, entry.DecodeContent());
  // Both the recomputed digest of the decoded content and the digest stored in the entry must
  // equal --checksum, so a quarantine file changed after fetch is refused.
  if (tp::Checksum(content) != checksum || entry.ChecksumSHA256 != checksum)
    return MakeError(fmt::format(
        "refused: quarantined content for {} no longer matches checksum {} (TOCTOU guard, D8c)",
        text::Quote(entry.URL), checksum));

  std::string slug;
  // An explicit slug is only checked against the pattern; otherwise it is derived from the
  // quarantined URL.
  if (cmd.Changed("slug")) {
    slug = cmd.GetString("slug");
    if (!re2::RE2::FullMatch(slug, SlugPattern()))
      return MakeError(fmt::format(
          "invalid --slug {}: use lowercase alphanumerics, '.', '_' or '-'", text::Quote(slug)));
  } else {
    VORLANE_TRY(derived, deriveSlug(entry.URL));
    slug = derived;
  }

  VORLANE_TRY(catalog, in::LoadCatalog());
  std::vector<resolvedThirdPartyTarget> targets;
  for (const std::string& id : target_ids) {
    // Every target is resolved before anything is written, so one unknown or unsupported target
    // fails the whole command.
    VORLANE_TRY(dest, in::ResolveThirdPartySkillDestination(catalog, id, scope, slug));
    targets.push_back({id, dest.Surface, dest.Destination});
  }
  // The models notice, if any, goes to standard error.
  VORLANE_TRY(models, ModelsFor(cmd.Err(), scope, manager.Home, manager.ProjectRoot));

  const std::vector<std::string> apply_to = cmd.GetStringList("apply-to");
  identity::IdentityConfig ident;
  // The identity is loaded and the agents are checked only when --apply-to names agents; otherwise
  // a default identity is kept.
  if (!apply_to.empty()) {
    VORLANE_TRY(loaded, identity::LoadIdentity(manager.Home));
    ident = loaded;
    if (Status s = CheckAgentsToReference(catalog, targets, apply_to, scope, ident, manager, models);
        !s.ok())
      return s;
  }

  // The text is shown for review; its control characters are written as
  // escapes, so that it cannot redraw the screen or hide what is approved.
  out << "URL: " << text::EscapeControls(entry.URL) << "\nChecksum: " << checksum
      << "\n\n--- content ---\n"
      << text::EscapeControls(content) << "\n--- end content ---\n\n";
  out << fmt::format("Resolved destination(s) (scope={}):\n", scope);
  for (const resolvedThirdPartyTarget& t : targets)
    out << "  " << t.targetID << ": " << t.destination << "\n";
  // Flushed so that the content and destinations are on screen before the consent question.
  out.flush();

  // The trust flag skips the question; without it and without a terminal, the install is refused.
  if (!cmd.GetBool("yes-i-trust-this-source")) {
    if (!stdinIsTerminal())
      return MakeError("install requires --yes-i-trust-this-source in non-interactive mode (AC1)");
    forms::Form form;
    form.groups.push_back(
        {{forms::Confirm("consent",
                         "Install this third-party content at the destination(s) shown above?",
                         false)},
         nullptr});
    if (Status s = forms::showForm(form); !s.ok()) return s;
    // The confirmation starts as false, so accepting the form unchanged cancels.
    if (!form.Confirmed("consent")) return MakeError("install cancelled");
  }
  // Checked after consent as its own flag; --yes-i-trust-this-source does not satisfy it.
  if (scope == "global" && !cmd.GetBool("yes-global-scope-unverified"))
    return MakeError(
        "install to --scope global requires --yes-global-scope-unverified as its own explicit "
        "confirmation (D4-bis), distinct from --yes-i-trust-this-source: it confirms you "
        "understand `vorlane validate` will never verify this installation");

  for (const resolvedThirdPartyTarget& t : targets) {
    // Each destination needs its own approval; the first one missing stops the command before any
    // file is written.
    if (Status s = tp::VerifyApproval(manager.ProjectRoot, checksum, t.destination); !s.ok()) {
      Error cause = std::move(s).take_error();
      return WrapError(fmt::format("not approved for {}: {}", t.destination, cause.message), cause);
    }
  }
  // A marker failure recorded at fetch requires marker_override on the provenance entry of every
  // destination.
  if (entry.MarkerCheck.Result == "fail") {
    VORLANE_TRY(prov, tp::LoadProvenance(manager.ProjectRoot));
    for (const resolvedThirdPartyTarget& t : targets) {
      auto it = prov.Entries.find(t.destination);
      if (it == prov.Entries.end() || !it->second.MarkerOverride)
        return MakeError(fmt::format(
            "refused: {} failed the D3 boundary marker check (matched={}) and its provenance "
            "entry lacks marker_override=true",
            t.destination, text::FormatList(entry.MarkerCheck.MatchedMarkers.value_or(
                                std::vector<std::string>{}))));
    }
  }

  // The content is trimmed and given one final newline, so "  text\n\n" becomes "text\n"; every
  // target receives the same text.
  const std::string text = NormalizeThirdPartyContent(content);
  std::vector<in::PlannedArtifact> artifacts;
  for (const resolvedThirdPartyTarget& t : targets) {
    in::PlannedArtifact a;
    a.Claim = in::Claim{t.targetID, t.surfaceID, scope, std::string(in::kSkills),
                        "thirdparty-" + slug, "thirdparty"};
    a.Destination = t.destination;
    a.Content = text;
    // The version carries the first 12 characters of the checksum, which ties each file to the
    // quarantine entry it came from.
    a.CatalogVersion = "thirdparty:" + checksum.substr(0, 12);
    a.SupportLevel = "native";
    artifacts.push_back(std::move(a));
  }
  // A second approved text under the same slug replaces the first one
  // vorlane wrote there (unchanged since): an install would skip it and
  // leave the old text in place while the new digest is recorded.
  in::MutationOp op = in::MutationOp::kInstall;
  for (const in::PlannedArtifact& a : artifacts) {
    VORLANE_TRY(inspection, manager.Inspect(a));
    // A single outdated destination switches the whole batch to update.
    if (inspection.Managed && inspection.State == in::kOutdated) op = in::MutationOp::kUpdate;
  }
  VORLANE_TRY(done, manager.mutate(artifacts, false, op));
  // Skipped destinations fail the command, and provenance is left unchanged.
  if (!done.Skipped.empty()) {
    std::vector<std::string> names;
    for (const std::string& d : done.Skipped) names.push_back(manager.tildeAbbrev(d));
    return MakeError(fmt::format("not installed: {} kept an earlier version; nothing is recorded",
                                 text::Join(names, ", ")));
  }

  // The digest of the text actually written; it differs from the quarantine checksum whenever
  // normalization changed the bytes.
  const std::string digest = tp::Checksum(text);
  for (const resolvedThirdPartyTarget& t : targets) {
    // Provenance is reloaded for each destination, so each upsert starts from the file as the
    // previous one left it; every field except the installed digest keeps its approved value.
    VORLANE_TRY(prov, tp::LoadProvenance(manager.ProjectRoot));
    const tp::ProvenanceEntry e = prov.Entries[t.destination];
    if (Status s = tp::UpsertProvenanceEntry(manager.ProjectRoot, t.destination, e.URL,
                                             e.ChecksumSHA256, digest, e.InstalledAt, e.ApprovedBy,
                                             e.ReviewReference, e.Scope, e.MarkerOverride);
        !s.ok())
      return s;
  }

  for (const std::string& agent : apply_to) {
    for (const resolvedThirdPartyTarget& t : targets) {
      // The reference is stored first, and then the agent's plan is rebuilt and updated so its
      // rendered file is refreshed after the reference exists.
      if (Status s = tp::UpsertThirdPartyReference(manager.ProjectRoot, t.targetID, agent, slug,
                                                   t.destination, entry.URL);
          !s.ok())
        return s;
      VORLANE_TRY(plans, AgentPlans(catalog, t, agent, scope, ident, manager, models));
      VORLANE_TRY(updated, manager.UpdateArtifacts(plans, false));
      (void)updated;
    }
  }
  out << fmt::format("installed: {} destination(s)\n", targets.size());
  return Status::Ok();
}

}  // namespace

Status checkOrchestratorGuardrail() {
  const char* v = std::getenv("VORLANE_ORCHESTRATOR_SESSION");
  // Any non-empty value passes, "0" included.
  if (v != nullptr && *v != '\0') return Status::Ok();
  return MakeError(fmt::format(
      "refused: VORLANE_ORCHESTRATOR_SESSION is not set. This is a guardrail against accidental "
      "invocation from a plain terminal, not a security control — it does not resist anyone who "
      "already has shell access. The real enforcement is the {} rule checked by `vorlane "
      "validate`, which detects any third-party artifact committed without a matching, "
      "checksum-linked provenance entry. If this is an orchestrated agent session, set "
      "VORLANE_ORCHESTRATOR_SESSION=1",
      text::Quote(kProvenanceRule)));
}

Result<std::string> deriveSlug(const std::string& url) {
  Result<net::URL> u = net::ParseURL(url);
  if (!u.ok()) {
    Error cause = std::move(u).take_error();
    return WrapError(
        fmt::format("cannot derive slug from URL {}: {}", text::Quote(url), cause.message), cause);
  }
  // The last path element loses its extension; for a path ending in "My Skill.md" the base becomes
  // "My Skill" and the loop below yields "my-skill".
  std::string base = path::Base(u->Path);
  base = base.substr(0, base.size() - path::Ext(base).size());
  std::string slug;
  for (size_t i = 0; i < base.size();) {
    // Decoding whole characters turns a multi-byte character into a single '-', not one per byte.
    text::Rune r = text::DecodeRune(base, i);
    i += r.size;
    char32_t c = r.value;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                      c == '_';
    slug.push_back(keep ? static_cast<char>(c) : '-');
  }
  // Separators at either end are trimmed, so "_draft-" becomes "draft"; a path with no usable
  // characters ends up empty and is refused.
  slug = text::Trim(slug, "-._");
  if (slug.empty() || !re2::RE2::FullMatch(slug, SlugPattern()))
    return MakeError(fmt::format("cannot derive a safe slug from URL {}; pass --slug explicitly",
                                 text::Quote(url)));
  return slug;
}

std::string NormalizeThirdPartyContent(const std::string& content) {
  // The same normalization is applied to the text that install writes and then hashes.
  return text::TrimSpace(content) + "\n";
}

std::unique_ptr<cli::Command> newThirdPartyCmd(const std::string& kind) {
  auto cmd = cli::NewCommand(
      "third-party",
      fmt::format("Fetch and install third-party {} content under a two-phase quarantine gate",
                  kind));

  auto fetch = cli::NewCommand(
      "fetch <url>", "Download third-party content into quarantine for review (never installs)");
  // Exactly one positional argument: the URL.
  fetch->args_check = cli::ExactArgs(1);
  fetch->flags.StringList(
      "targets", 0, {},
      "target CLIs this artifact is intended for (recorded for review only; confirmed again at "
      "install)");
  fetch->flags.Bool("force-thirdparty-markers", 0, false,
                    "override refusal on boundary-redefinition markers (D3); recorded, never "
                    "silent");
  // The kind is captured by value so the handler outlives this function's argument.
  fetch->run = [kind](cli::Command& c, const cli::Args& args) {
    return executeThirdPartyFetch(c, kind, args[0]);
  };

  auto install = cli::NewCommand("install",
                                 "Consume a quarantined artifact into its resolved destination(s), "
                                 "requiring a prior checksum-linked approval");
  // Install takes no positional arguments; everything comes from flags.
  install->args_check = cli::NoArgs();
  install->flags.String("checksum", 0, "", "SHA-256 checksum of the quarantined artifact (required)");
  install->flags.String("slug", 0, "",
                        "destination file slug (default: derived from the quarantined URL)");
  install->flags.StringList("targets", 0, {},
                            "target CLIs to install the skill file into (required)");
  install->flags.StringList("apply-to", 0, {},
                            "catalog agent item IDs whose rendered file gets a reference to this "
                            "artifact (optional; never inferred silently — AC3)");
  // The empty default is never read as a scope, because resolveThirdPartyScope looks at whether
  // the flag was set, not at its value.
  install->flags.String("scope", 0, "",
                        "installation scope: project or global (default: project — D4)");
  install->flags.Bool("yes-i-trust-this-source", 0, false,
                      "required in non-interactive mode (AC1)");
  install->flags.Bool("yes-global-scope-unverified", 0, false,
                      "required, in addition to --yes-i-trust-this-source, for --scope global: "
                      "confirms this installation will never be verified by `vorlane validate` "
                      "(D4-bis)");
  install->run = [](cli::Command& c, const cli::Args&) { return executeThirdPartyInstall(c); };

  cmd->Add(std::move(fetch));
  cmd->Add(std::move(install));
  return cmd;
}

}  // namespace vorlane::commands
