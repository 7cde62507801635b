/*
 * Renders the plain-text governance report behind `vorlane status`. statusReport collects a
 * ProjectStatus from the configuration and writes a header rule and the inventory block. It then
 * writes either per-agent WIP lists or the flat WIP, squad, blocked, stale, blocked-REQ and done
 * sections, and ends with a closing rule. GetStatus adds the configuration load, and the command
 * escapes control characters before printing.
 */
#include "commands/status.h"

#include <fmt/format.h>

#include <ostream>

#include "base/path.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/repeat.h"

namespace vorlane::commands {

namespace {

void appendList(std::string& out, const std::vector<std::string>& names) {
  for (const std::string& n : names) out += "   " + n + "\n";
}

void appendWIPByAgent(std::string& out, const validator::ProjectStatus& st) {
  out += "\n⚙ WIP by Agent\n";
  for (const validator::AgentWIP& a : st.wipByAgent) {
    out += fmt::format("  [{}] WIP ({})\n", a.agent, a.wip.size());
    for (const std::string& n : a.wip) out += "    " + n + "\n";
  }
}

void appendSquadTable(std::string& out, const validator::ProjectStatus& st, int64_t limit) {
  out += fmt::format("\n⚙ WIP by Squad (limit: {} per squad)\n", limit);
  // Example with limit 2: a squad at 1 reads "roadmap ✓" and one at 3 reads "roadmaps ⚠"; a count
  // equal to the limit still gets ✓.
  for (const auto& [squad, count] : st.squads)
    out += fmt::format("   {} {} {}  {}\n", text::PadRight(squad + ":", 20), count,
                       count < 2 ? "roadmap" : "roadmaps", count > limit ? "⚠" : "✓");
}

void appendStaleWIP(std::string& out, const validator::ProjectStatus& st) {
  if (st.staleWIP.empty()) return;
  out += fmt::format("\n⚠  Stale WIP ({})\n", st.staleWIP.size());
  // The heading counts every entry, while blank messages are left out of the list.
  for (const std::string& msg : st.staleWIP)
    if (!text::TrimSpace(msg).empty()) out += "   " + msg + "\n";
}

void appendBlockedREQs(std::string& out, const validator::ProjectStatus& st) {
  if (st.blockedREQs.empty()) return;
  out += fmt::format("\n⏳ REQs blocked by not-accepted ADRs ({})\n", st.blockedREQs.size());
  for (const validator::BlockedREQ& b : st.blockedREQs) {
    out += "   " + path::Base(b.req) + "\n";
    for (const auto& [adr, status] : b.adrs) out += fmt::format("     → {} ({})\n", adr, status);
  }
}

void appendFlat(std::string& out, const validator::ProjectStatus& st, const config::ProjectConfig& cfg) {
  out += fmt::format("\n🔄 WIP ({})\n", st.wip.size());
  appendList(out, st.wip);
  // The squad table appears only when the configuration asks for it and at least one roadmap is in
  // WIP.
  if (cfg.WipBySquad && !st.wip.empty()) appendSquadTable(out, st, cfg.WipLimit);
  out += fmt::format("\n❌ Blocked ({})\n", st.blocked.size());
  appendList(out, st.blocked);
  appendStaleWIP(out, st);
  appendBlockedREQs(out, st);
  out += "\n✅ Done (last 5)\n";
  appendList(out, st.recentDone);
}

}  // namespace

std::string inventoryBlock(const validator::Inventory& inv) {
  std::string breakdown = fmt::format("{} Open · {} Done · {} Closed", inv.open, inv.done, inv.closed);
  // The Other count is added only when positive, so a project with none shows three parts.
  if (inv.other > 0) breakdown += fmt::format(" · {} Other", inv.other);
  // Looks up one state's roadmap count, giving 0 for a state absent from the map.
  auto state = [&](const char* s) {
    auto it = inv.roadmapsByState.find(s);
    return it == inv.roadmapsByState.end() ? size_t{0} : it->second;
  };
  std::string out = "\n📊 Inventory\n";
  out += fmt::format("   {}{}\n", text::PadRight("ADRs", 12), inv.adrs);
  out += fmt::format("   {}{}  ({})\n", text::PadRight("REQs", 12), inv.reqs, breakdown);
  out += fmt::format("   {}{}\n", text::PadRight("Roadmaps", 12), inv.roadmaps);
  out += fmt::format("     backlog {} · analyzing {} · wip {}\n", state("backlog"),
                     state("analyzing"), state("wip"));
  out += fmt::format("     blocked {} · done {} · abandoned {}\n", state("blocked"), state("done"),
                     state("abandoned"));
  return out;
}

std::string statusReport(const config::ProjectConfig& cfg) {
  const validator::ProjectStatus st = validator::CollectStatus(cfg);
  // The header text "── vorlane status " is 18 characters wide, so 22 more pieces make 40, the
  // width of the closing rule.
  std::string out = "── vorlane status " + repeat("─", 22) + "\n";
  out += inventoryBlock(st.inventory);
  // byAgent projects show only WIP per agent; the blocked, stale and done sections belong to the
  // flat layout.
  if (st.byAgent)
    appendWIPByAgent(out, st);
  else
    appendFlat(out, st, cfg);
  out += "\n" + repeat("─", 40) + "\n";
  return out;
}

Result<std::string> GetStatus() {
  VORLANE_TRY(cfg, config::Load());
  return statusReport(cfg);
}

std::unique_ptr<cli::Command> newStatusCmd() {
  auto c = cli::NewCommand("status", "Show current governance state (wip, blocked, recent done)");
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    auto report = GetStatus();
    if (!report.ok()) return std::move(report).take_error();
    cmd.Out() << text::EscapeControls(*report);
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
