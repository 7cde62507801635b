#include "commands/status.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

#include "base/path.h"
#include "base/text.h"
#include "commands/commands.h"
#include "project/adrs.h"
#include "project/docreaders.h"
#include "project/lifecycle.h"
#include "project/locators.h"
#include "project/namespaces.h"
#include "project/readcache.h"
#include "project/reqs.h"
#include "validator/checks.h"
#include "validator/rules_trace.h"

namespace vorlane::commands {

std::function<Result<BlockedREQMap>()> statusBlockedREQs = [] { return validator::blockedREQs(); };

namespace {

/// The non-folder entries of `dir`; a folder that cannot be listed is empty.
std::vector<std::string> entriesOf(const std::string& dir) {
  auto names = project::listDir(dir);
  return names.ok() ? std::move(*names) : std::vector<std::string>{};
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void appendList(std::string& out, const std::vector<std::string>& names) {
  for (const std::string& n : names) out += "   " + n + "\n";
}

/// The status an ADR declares, found by file name under the ADR folders.
std::string adrStatusByName(const std::string& name, project::ADRFinder& adrs) {
  std::string file = adrs.Find(name);
  if (file.empty()) return "";
  auto content = project::readRegularFile(file);
  return content.ok() ? project::resolveAdrStatus(*content) : "";
}

void appendWIPByAgent(std::string& out, const config::ProjectConfig& cfg) {
  out += "\n⚙ WIP by Agent\n";
  for (const std::string& ns : project::ResolveAgentNamespaces(cfg.RoadmapDir, cfg)) {
    std::vector<std::string> wip = entriesOf(cfg.RoadmapDir + "/" + ns + "/wip");
    if (wip.empty()) continue;
    out += fmt::format("  [{}] WIP ({})\n", ns, wip.size());
    for (const std::string& n : wip) out += "    " + n + "\n";
  }
}

void appendSquadTable(std::string& out, const config::ProjectConfig& cfg,
                      const std::vector<std::string>& wip) {
  std::map<std::string, int64_t> squads;  // listed by name
  for (const std::string& n : wip) {
    std::string squad = project::parseSquadFromFrontmatter(cfg.RoadmapDir + "/wip/" + n);
    ++squads[squad.empty() ? "(no squad)" : squad];
  }
  out += fmt::format("\n⚙ WIP by Squad (limit: {} per squad)\n", cfg.WipLimit);
  for (const auto& [squad, count] : squads)
    out += fmt::format("   {} {} {}  {}\n", text::PadRight(squad + ":", 20), count,
                       count < 2 ? "roadmap" : "roadmaps", count > cfg.WipLimit ? "⚠" : "✓");
}

void appendStaleWIP(std::string& out) {
  auto stale = validator::validateStaleWIP();
  if (!stale.ok() || stale->empty()) return;
  out += fmt::format("\n⚠  Stale WIP ({})\n", stale->size());
  for (const std::string& msg : *stale)
    if (!text::TrimSpace(msg).empty()) out += "   " + msg + "\n";
}

void appendBlockedREQs(std::string& out, const config::ProjectConfig& cfg) {
  if (!statusBlockedREQs) return;
  auto blocked = statusBlockedREQs();
  if (!blocked.ok() || blocked->empty()) return;
  out += fmt::format("\n⏳ REQs blocked by not-accepted ADRs ({})\n", blocked->size());
  project::ADRFinder finder(cfg.ADRDirs);
  for (const auto& [req, adrs] : *blocked) {
    out += "   " + path::Base(req) + "\n";
    for (const std::string& adr : adrs)
      out += fmt::format("     → {} ({})\n", adr, adrStatusByName(adr, finder));
  }
}

void appendFlat(std::string& out, const config::ProjectConfig& cfg) {
  std::vector<std::string> wip = entriesOf(cfg.RoadmapDir + "/wip");
  std::vector<std::string> blocked = entriesOf(cfg.RoadmapDir + "/blocked");
  std::vector<std::string> done = entriesOf(cfg.RoadmapDir + "/done");
  out += fmt::format("\n🔄 WIP ({})\n", wip.size());
  appendList(out, wip);
  if (cfg.WipBySquad && !wip.empty()) appendSquadTable(out, cfg, wip);
  out += fmt::format("\n❌ Blocked ({})\n", blocked.size());
  appendList(out, blocked);
  appendStaleWIP(out);
  appendBlockedREQs(out, cfg);
  out += "\n✅ Done (last 5)\n";
  if (done.size() > 5) done.erase(done.begin(), done.end() - 5);
  appendList(out, done);
}

}  // namespace

std::string inventoryBlock(const config::ProjectConfig& cfg) {
  size_t adrs = project::ResolveADRFiles(cfg).size();

  int64_t open = 0, done = 0, closed = 0, other = 0;
  std::vector<std::string> reqs = project::ResolveREQFiles(cfg).value_or({});
  for (const std::string& file : reqs) {
    auto content = project::readRegularFile(file);
    if (!content.ok()) continue;  // counted in the total only
    std::string status = text::ToLower(project::reqStatusValue(*content));
    if (status == "open")
      ++open;
    else if (status == "done")
      ++done;
    else if (status == "closed")
      ++closed;
    else
      ++other;
  }

  std::map<std::string_view, size_t> states;
  size_t roadmaps = 0;
  for (std::string_view state : project::lifecycleStateSet) {
    for (const std::string& dir : project::resolveStateDirs(state, cfg))
      states[state] += entriesOf(dir).size();
    roadmaps += states[state];
  }

  std::string breakdown = fmt::format("{} Open · {} Done · {} Closed", open, done, closed);
  if (other > 0) breakdown += fmt::format(" · {} Other", other);
  std::string out = "\n📊 Inventory\n";
  out += fmt::format("   {}{}\n", text::PadRight("ADRs", 12), adrs);
  out += fmt::format("   {}{}  ({})\n", text::PadRight("REQs", 12), reqs.size(), breakdown);
  out += fmt::format("   {}{}\n", text::PadRight("Roadmaps", 12), roadmaps);
  out += fmt::format("     backlog {} · analyzing {} · wip {}\n", states["backlog"],
                     states["analyzing"], states["wip"]);
  out += fmt::format("     blocked {} · done {} · abandoned {}\n", states["blocked"],
                     states["done"], states["abandoned"]);
  return out;
}

std::string statusReport(const config::ProjectConfig& cfg) {
  std::string out = "── vorlane status " + repeat("─", 22) + "\n";
  out += inventoryBlock(cfg);
  if (project::isByAgent(cfg))
    appendWIPByAgent(out, cfg);
  else
    appendFlat(out, cfg);
  out += "\n" + repeat("─", 40) + "\n";
  return out;
}

Result<std::string> GetStatus() { return statusReport(config::Load()); }

std::unique_ptr<cli::Command> newStatusCmd() {
  auto c = cli::NewCommand("status", "Show current governance state (wip, blocked, recent done)");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    auto report = GetStatus();
    if (!report.ok()) return std::move(report).take_error();
    cmd.Out() << *report;
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
