#include "commands/metrics.h"

#include <fmt/format.h>

#include <ostream>

#include "base/text.h"
#include "commands/commands.h"
#include "commands/repeat.h"
#include "config/config.h"
#include "i18n/i18n.h"
#include "metrics/export.h"
#include "metrics/logfile.h"

namespace vorlane::commands {

namespace {

// The longest period whose nanoseconds fit a signed 64-bit count.
constexpr int64_t kMaxSinceDays = 106751;
constexpr int64_t kDayNs = 24LL * 3600 * 1000000000;

// A code point in single quotes, escaped where it is not printable.
std::string quoteRune(char32_t r) {
  if (r == '\'') return "'\\''";
  if (r == '"') return "'\"'";
  std::string one;
  text::AppendRune(one, r);
  const std::string q = text::Quote(one);
  return "'" + q.substr(1, q.size() - 2) + "'";
}

// The last character of `s`: its last code point, or its last byte when
// that ends no valid one.
std::string lastCharacter(std::string_view s) {
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
    --start;
  const text::Rune r = text::DecodeRune(s, start);
  const bool valid = !(r.value == 0xFFFD && r.size == 1);
  if (valid && start + r.size == s.size()) return std::string(s.substr(start));
  return std::string(s.substr(s.size() - 1));
}

// "H hours" or "D days H hours" for the whole hours of `ns`. A count of
// days is shown whenever there is one, also below zero, so the two parts
// always add up to the whole.
std::string daysAndHours(int64_t ns) {
  const int64_t hours = ns / (3600LL * 1000000000);
  const int64_t days = hours / 24;
  const int64_t rest = hours - 24 * days;
  if (days != 0) return fmt::format("{} days {} hours", days, rest);
  return fmt::format("{} hours", rest);
}

}  // namespace

Result<int64_t> parseSincePeriod(std::string_view value) {
  if (value.size() < 2) return MakeError("formato inválido: " + text::Quote(value));
  if (value.back() != 'd')
    return MakeError("unidade não suportada " + text::Quote(lastCharacter(value)) +
                     " (use 'd' para dias)");
  const std::string_view number = value.substr(0, value.size() - 1);
  auto invalid = [&](const std::string& cause) {
    return WrapError("número inválido em " + text::Quote(value) + ": " + cause, MakeError(cause));
  };
  for (size_t i = 0; i < number.size();) {
    const text::Rune r = text::DecodeRune(number, i);
    if (r.value < '0' || r.value > '9')
      return invalid("caractere não numérico: " + quoteRune(r.value));
    i += r.size;
  }
  int64_t days = 0;
  bool tooLarge = false;
  for (char c : number) {
    days = days * 10 + (c - '0');
    if (days > kMaxSinceDays) {
      tooLarge = true;
      break;
    }
  }
  if (!tooLarge && days == 0) return invalid("valor deve ser positivo");
  if (tooLarge) return invalid(fmt::format("valor acima do máximo de {} dias", kMaxSinceDays));
  return days * kDayNs;
}

std::vector<metrics::Transition> keepSince(const std::vector<metrics::Transition>& transitions,
                                           std::chrono::system_clock::time_point now,
                                           int64_t period) {
  const auto nowNs = std::chrono::time_point_cast<std::chrono::nanoseconds>(now);
  const auto cutoff = nowNs - std::chrono::nanoseconds(period);
  // Log times are whole minutes: a time is not before the cut-off exactly
  // when it is not before the cut-off rounded up to the second.
  const metrics::Seconds first = std::chrono::ceil<std::chrono::seconds>(cutoff);
  std::vector<metrics::Transition> kept;
  for (const metrics::Transition& t : transitions)
    if (t.Timestamp >= first) kept.push_back(t);
  return kept;
}

std::string metricsBlock(const metrics::Metrics& m) {
  std::string out = "── vorlane metrics " + repeat("─", 22) + "\n";
  if (m.CycleTimeMean <= 0)
    out += "  Cycle Time Mean   : n/a (no completed cycles)\n";
  else
    out += "  Cycle Time Mean   : " + daysAndHours(m.CycleTimeMean) + "\n";
  if (m.Throughput > 0)
    out +=
        fmt::format("  Throughput        : {} roadmaps/week\n", metrics::twoDecimals(m.Throughput));
  else
    out += "  Throughput        : n/a (no completed roadmaps)\n";
  if (m.WIP.empty()) {
    out += "  WIP Age           : no items in progress\n";
  } else {
    out += fmt::format("  WIP Age ({} items) :\n", m.WIP.size());
    for (const metrics::WIPEntry& e : m.WIP)
      out += "    - " + e.Basename + ": " + daysAndHours(e.Age) + "\n";
  }
  out += repeat("─", 41) + "\n";
  return out;
}

std::unique_ptr<cli::Command> newMetricsCmd() {
  auto c = cli::NewCommand("metrics", "");
  c->short_lazy = [] { return i18n::T("metrics.description"); };
  c->flags.String("since", 0, "", "Filter by period (e.g. 7d, 30d, 90d)");
  c->flags.String("export", 0, "", "Export metrics to CSV file");
  // Positional words are accepted and ignored.
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    VORLANE_TRY(cfg, config::Load());
    Result<std::vector<metrics::Transition>> all = metrics::ParseLog(metrics::LogPath(cfg));
    if (!all.ok()) return std::move(all).take_error();
    // No data wins over a bad --since: there is nothing to filter.
    if (all->empty()) {
      cmd.Out() << i18n::T("metrics.no_data") << "\n";
      return Status::Ok();
    }
    std::vector<metrics::Transition> transitions = std::move(all).value();
    const std::string& since = cmd.GetString("since");
    if (!since.empty()) {
      Result<int64_t> period = parseSincePeriod(since);
      if (!period.ok())
        return Wrap("invalid --since format (use: 7d, 30d, 90d)", std::move(period).take_error());
      transitions = keepSince(transitions, metrics::metricsNow(), *period);
      if (transitions.empty()) {
        cmd.Out() << i18n::T("metrics.no_data") << "\n";
        return Status::Ok();
      }
    }
    const metrics::Metrics m = metrics::Calculate(transitions);
    cmd.Out() << metricsBlock(m);
    const std::string& exportPath = cmd.GetString("export");
    if (exportPath.empty()) return Status::Ok();
    // The block stands before any refusal the export reports on standard error.
    cmd.Out().flush();
    if (Status s = metrics::ExportCSV(m, transitions, exportPath); !s.ok()) return s;
    cmd.Out() << "exported to " << exportPath << "\n";
    return Status::Ok();
  };
  return c;
}

}  // namespace vorlane::commands
