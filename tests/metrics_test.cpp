// `vorlane log` and `vorlane metrics` end to end: the listing, the block,
// the CSV file, the --since grammar, and where the export may write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vorlane::testing {
namespace {

// The rule printed above a log listing; an empty log file prints this line alone.
const std::string kLogRule = "── vorlane log ─────────────────────────\n";
const std::string kTop = "── vorlane metrics ──────────────────────\n";
const std::string kBottom = "─────────────────────────────────────────\n";
// The log lives in the default roadmap directory unless vorlane.yaml sets roadmap_dir, as
// RoadmapDirFromTheConfiguration shows.
const std::string kLog = "docs/roadmaps/.vorlane-log";

// A log line as the roadmap moves write it.
std::string line(const std::string& when, const std::string& item, const std::string& from,
                 const std::string& to, const std::string& suffix = "  +0000") {
  // The name column is padded to 50 characters and longer names are left whole; kLogin has 27
  // characters, so it gets 23 spaces. The suffix carries the zone offset and any trailing extras.
  std::string padded = item;
  if (padded.size() < 50) padded.append(50 - padded.size(), ' ');
  return when + "  " + padded + "  " + from + " → " + to + suffix + "\n";
}

const std::string kLogin = "ROADMAP-2024-05-02-login.md";

TEST(LogCommand, ListsTheLastLinesAsTheyStand) {
  TempProject p;
  // With no log file at all, log prints the no-data text and still succeeds.
  RunResult none = p.Run({"log"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "No transitions recorded yet.\n");

  p.Write(kLog, "");
  EXPECT_EQ(p.Run({"log"}).out, kLogRule);

  // Lines are not parsed: blank and foreign lines show as they are; a CR
  // before the LF is dropped.
  const std::string a = line("2024-05-02 09:00", kLogin, "backlog", "wip");
  const std::string b = "not a transition line";
  const std::string c =
      line("2024-05-05 21:00", kLogin, "wip", "done", "  +0000  (dev@example.com)");
  // The file holds four lines: a, an empty line, b ended by CR LF, and c; tail counts therefore
  // include the empty line, as the --tail=3 case shows.
  p.Write(kLog, a + "\n" + b + "\r\n" + c);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"log", "--tail", "0"}, kLogRule},
      {{"log", "--tail", "2"}, kLogRule + b + "\n" + c},
      {{"log", "--tail=3"}, kLogRule + "\n" + b + "\n" + c},
      {{"log", "--tail", "5", "extra", "words"}, kLogRule + a + "\n" + b + "\n" + c},
  };
  for (const Case& k : cases) {
    RunResult r = p.Run(k.args);
    EXPECT_EQ(r.status, 0) << k.args[2] << r.err;
    EXPECT_EQ(r.out, k.out) << k.args[2];
  }

  // Twenty lines by default; a final line without LF is still a line.
  std::string many, last20 = kLogRule;
  for (int i = 1; i <= 25; ++i) {
    many += "line " + std::to_string(i) + (i < 25 ? "\n" : "");
    if (i > 5) last20 += "line " + std::to_string(i) + "\n";
  }
  p.Write(kLog, many);
  EXPECT_EQ(p.Run({"log"}).out, last20);
}

TEST(LogCommand, Failures) {
  TempProject p;
  RunResult neg = p.Run({"log", "--tail", "-1"});
  EXPECT_EQ(neg.status, 1);
  EXPECT_EQ(neg.out, "");
  // rfind with position 0 is a prefix test: the error text must open the stream, followed by the
  // usage block.
  EXPECT_EQ(
      neg.err.rfind("Error: invalid argument \"-1\" for \"--tail\" flag: must be zero or more\n"
                    "Usage:\n  vorlane log [flags]\n",
                    0),
      0u)
      << neg.err;
  // A non-numeric count fails like a negative one, with usage on stderr.
  RunResult word = p.Run({"log", "--tail", "many"});
  EXPECT_EQ(word.status, 1);
  EXPECT_NE(word.err.find("Usage:"), std::string::npos);

  // An over-long line ends the listing silently.
  p.Write(kLog, "first\n" + std::string(65536, 'x') + "\nlast\n");
  RunResult longLine = p.Run({"log"});
  EXPECT_EQ(longLine.status, 0);
  EXPECT_EQ(longLine.out, kLogRule + "first\n");

  std::filesystem::remove(p.Path(kLog));
  // Replacing the log with a directory turns the open into a failure that both commands report.
  std::filesystem::create_directories(p.Path(kLog));
  RunResult dir = p.Run({"log"});
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.out, "");
  EXPECT_EQ(dir.err, "Error: open docs/roadmaps/.vorlane-log: not a regular file\n");
  RunResult metrics = p.Run({"metrics"});
  EXPECT_EQ(metrics.status, 1);
  // metrics wraps the same open error in its own prefixes, so both messages share their tail.
  EXPECT_EQ(metrics.err,
            "Error: metrics: abrir log: open docs/roadmaps/.vorlane-log: not a regular file\n");
}

TEST(MetricsCommand, BlockAndCSV) {
  TempProject p;
  p.Write(kLog, line("2024-05-02 09:00", kLogin, "backlog", "wip") +
                    line("2024-05-05 21:00", kLogin, "wip", "done", "  +0000  (dev@example.com)"));
  // The pair runs from 2024-05-02 09:00 to 2024-05-05 21:00: 3 days 12 hours, which is the 84.00
  // hours in the CSV. The item reached done, so nothing is in progress.
  const std::string block = kTop +
                            "  Cycle Time Mean   : 3 days 12 hours\n"
                            "  Throughput        : 1.00 roadmaps/week\n"
                            "  WIP Age           : no items in progress\n" +
                            kBottom;
  // Two sections separated by one empty line: each transition, then the summary metrics.
  const std::string csv =
      "basename,from,to,timestamp\n"
      "ROADMAP-2024-05-02-login.md,backlog,wip,2024-05-02 09:00\n"
      "ROADMAP-2024-05-02-login.md,wip,done,2024-05-05 21:00\n"
      "\n"
      "metric,value\n"
      "cycle_time_mean_hours,84.00\n"
      "throughput_per_week,1.00\n"
      "wip_count,0\n";
  // The times are read and written back in the local zone: the same text.
  for (const char* tz : {"UTC", "BRT3"}) {
    // BRT3 is a POSIX zone three hours behind UTC; identical block and file under both zones show
    // the timestamps are not shifted between reading and writing.
    RunResult r = p.Run({"metrics", "--export", "out.csv"}, {.env = {{"TZ", tz}}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, block + "exported to out.csv\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(p.Read("out.csv"), csv) << tz;
  }

  // 0666 before the umask.
  for (auto [mask, mode] : {std::pair{"022", 0644}, std::pair{"000", 0666}}) {
    const std::string name = std::string("mask") + mask + ".csv";
    RunResult r =
        p.Exec({"sh", "-c", std::string("umask ") + mask + "; exec \"$0\" metrics --export " + name,
                VorlaneBinary()});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(p.Path(name).c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits; umask 022 turns 0666 into 0644, and 000 leaves
    // 0666.
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode)) << mask;
  }

  // A comma in a name is quoted; an open roadmap counts as work in progress;
  // an existing file is replaced whole.
  p.Write("out.csv", std::string(1000, '#'));
  // Only a backlog→wip move: no completed cycle or throughput (0.00), one item in progress, and
  // the block switches to a per-item WIP listing.
  p.Write(kLog, line("2024-05-02 09:00", "ROADMAP-a,b.md", "backlog", "wip"));
  RunResult wip = p.Run({"metrics", "--export", "out.csv"});
  EXPECT_EQ(wip.status, 0) << wip.err;
  EXPECT_NE(wip.out.find("  WIP Age (1 items) :\n    - ROADMAP-a,b.md: "), std::string::npos)
      << wip.out;
  EXPECT_EQ(p.Read("out.csv"),
            "basename,from,to,timestamp\n"
            "\"ROADMAP-a,b.md\",backlog,wip,2024-05-02 09:00\n"
            "\n"
            "metric,value\n"
            "cycle_time_mean_hours,0.00\n"
            "throughput_per_week,0.00\n"
            "wip_count,1\n");
}

TEST(MetricsCommand, Since) {
  TempProject p;
  // Dates are taken relative to today so the 7d and 30d windows give the same split on any day the
  // test runs.
  const std::string recent = DateFromToday(-2) + " 00:00";
  const std::string old = DateFromToday(-400) + " 00:00";
  p.Write(kLog, line(old, "ROADMAP-old.md", "backlog", "wip") +
                    line(recent, "ROADMAP-new.md", "backlog", "wip"));
  // The outer prefix is the command's own; the rest of each message comes from the period parser.
  // Only a lowercase d is a unit, only digits may precede it, the value must be positive and at
  // most 106751, and leading zeros are allowed.
  const std::string outer = "Error: invalid --since format (use: 7d, 30d, 90d): ";
  struct Case {
    std::string since;
    std::string err;  // empty: success
  } cases[] = {
      {"d", outer + "formato inválido: \"d\"\n"},
      {"2w", outer + "unidade não suportada \"w\" (use 'd' para dias)\n"},
      {"7D", outer + "unidade não suportada \"D\" (use 'd' para dias)\n"},
      {"x7d", outer + "número inválido em \"x7d\": caractere não numérico: 'x'\n"},
      {"-7d", outer + "número inválido em \"-7d\": caractere não numérico: '-'\n"},
      {"0d", outer + "número inválido em \"0d\": valor deve ser positivo\n"},
      {"106752d", outer + "número inválido em \"106752d\": valor acima do máximo de 106751 dias\n"},
      {"007d", ""},
      {"106751d", ""},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run({"metrics", "--since", c.since});
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << c.since << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1) << c.since;
      EXPECT_EQ(r.out, "") << c.since;
      EXPECT_EQ(r.err, c.err);
    }
  }
  // The period keeps the recent line only, in the block and in the file.
  RunResult week = p.Run({"metrics", "--since", "7d", "--export", "week.csv"});
  EXPECT_EQ(week.status, 0) << week.err;
  EXPECT_NE(week.out.find("  WIP Age (1 items) :\n    - ROADMAP-new.md: "), std::string::npos)
      << week.out;
  EXPECT_EQ(
      p.Read("week.csv")
          .rfind("basename,from,to,timestamp\nROADMAP-new.md,backlog,wip," + recent + "\n\n", 0),
      0u);
  // 401 days reaches the old line too, so both items count as in progress.
  EXPECT_NE(p.Run({"metrics", "--since", "401d"}).out.find("  WIP Age (2 items) :\n"),
            std::string::npos);

  // Nothing left: the no-data text, and no file.
  p.Write(kLog, line(old, "ROADMAP-old.md", "backlog", "wip"));
  // When the window filters every line out, the no-data text is printed with status 0 and no
  // export file is created.
  RunResult empty = p.Run({"metrics", "--since", "30d", "--export", "none.csv"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "No transitions recorded yet.\n");
  EXPECT_FALSE(p.Exists("none.csv"));
}

// The no-data text wins over a bad --since: "7w" would be refused as an unsupported unit if any
// transition existed, yet every run here succeeds.
TEST(MetricsCommand, NoDataComesBeforeSince) {
  TempProject p;
  for (const char* content :
       {"", "missing", "not a transition\n2024-02-30 10:00  a.md  wip → done\n"}) {
    if (std::string(content) != "missing") p.Write(kLog, content);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"metrics"}, {"metrics", "--since", "7w"}}) {
      RunResult r = p.Run(args);
      EXPECT_EQ(r.status, 0) << content;
      EXPECT_EQ(r.out, "No transitions recorded yet.\n") << content;
    }
  }
  p.Write(kLog,
          line("2024-05-02 09:00", kLogin, "backlog", "wip") + std::string(65536, 'x') + "\n");
  RunResult longLine = p.Run({"metrics"});
  EXPECT_EQ(longLine.status, 1);
  // Unlike log, which stops quietly at an over-long line, metrics fails with status 1.
  EXPECT_EQ(longLine.err, "Error: metrics: ler log: line longer than 65535 bytes\n");
}

TEST(MetricsCommand, CatalogTexts) {
  TempProject p;
  struct Case {
    const char* lang;
    // logEmpty and noData are separate strings because the Spanish catalog words the two messages
    // differently.
    std::string logEmpty, noData, logHelp, tail;
  } cases[] = {
      {"en_US.UTF-8", "No transitions recorded yet.", "No transitions recorded yet.",
       "Show roadmap state transition history", "Show last N transitions"},
      {"pt_BR.UTF-8", "Nenhuma transição registrada ainda.", "Nenhuma transição registrada ainda.",
       "Exibir histórico de transições de estado dos roadmaps", "Exibir as últimas N transições"},
      {"es_ES.UTF-8", "Aún no hay transiciones registradas.",
       "No hay transiciones registradas aún.",
       "Mostrar historial de transiciones de estado de los roadmaps",
       "Mostrar las últimas N transiciones"},
  };
  for (const Case& c : cases) {
    // LANG alone selects the catalog for both messages and help texts.
    RunOptions env{.env = {{"LANG", c.lang}}};
    EXPECT_EQ(p.Run({"log"}, env).out, c.logEmpty + "\n");
    EXPECT_EQ(p.Run({"metrics"}, env).out, c.noData + "\n");
    const std::string help = p.Run({"log", "--help"}, env).out;
    EXPECT_EQ(help.rfind(c.logHelp + "\n", 0), 0u) << help;
    EXPECT_NE(help.find("--tail int   " + c.tail + " (default 20)"), std::string::npos) << help;
  }
  // A LANG without the .UTF-8 part still selects the Portuguese catalog.
  EXPECT_EQ(p.Run({"metrics", "--help"}, {.env = {{"LANG", "pt_BR"}}})
                .out.rfind("Exibe métricas de delivery\n", 0),
            0u);
}

TEST(MetricsCommand, RoadmapDirFromTheConfiguration) {
  TempProject p;
  // With roadmap_dir set, the log at the default location is ignored by both commands.
  p.Write("vorlane.yaml", "roadmap_dir: planning/roadmaps\n");
  p.Write(kLog, line("2024-05-02 09:00", "ROADMAP-elsewhere.md", "backlog", "wip"));
  const std::string l = line("2024-05-02 09:00", kLogin, "wip", "done");
  p.Write("planning/roadmaps/.vorlane-log", l);
  EXPECT_EQ(p.Run({"log"}).out, kLogRule + l);
  // A single wip→done with no recorded start gives no cycle time, yet it still counts as
  // throughput.
  EXPECT_EQ(p.Run({"metrics"}).out, kTop +
                                        "  Cycle Time Mean   : n/a (no completed cycles)\n"
                                        "  Throughput        : 1.00 roadmaps/week\n"
                                        "  WIP Age           : no items in progress\n" +
                                        kBottom);
}

TEST(MetricsCommand, WhereTheExportMayWrite) {
  TempProject p;
  p.Write(kLog, line("2024-05-02 09:00", kLogin, "wip", "done"));
  std::filesystem::create_directories(p.root() + "/outside");
  // link, inside the working directory, points at a sibling of it under p.root().
  ASSERT_EQ(::symlink((p.root() + "/outside").c_str(), p.Path("link").c_str()), 0);

  // Beneath the working directory a link on the way is refused, after the block.
  RunResult refused = p.Run({"metrics", "--export", "link/out.csv"});
  EXPECT_EQ(refused.status, 1);
  // The block is printed before the export is refused, and no "exported" line follows.
  EXPECT_EQ(refused.out.rfind(kTop, 0), 0u);
  EXPECT_EQ(refused.out.find("exported"), std::string::npos);
  const std::string target = p.Path("link/out.csv");
  const std::string cause =
      "refusing reparse-point path \"" + p.Path("link") + "\" (mode Lrwxrwxrwx)";
  // The refusal is reported twice on stderr, once with the vorlane: prefix and once as the final
  // Error line, both with absolute paths.
  EXPECT_EQ(refused.err, "vorlane: refusing write to " + target + ": " + cause +
                             "\nError: refusing write to " + target + ": " + cause + "\n");
  EXPECT_FALSE(std::filesystem::exists(p.root() + "/outside/out.csv"));

  // What is checked is what is written: a climb back out of the link is
  // the project's own file, not one beside the link's target.
  RunResult climb = p.Run({"metrics", "--export", "link/../climb.csv"});
  EXPECT_EQ(climb.status, 0) << climb.err;
  EXPECT_TRUE(p.Exists("climb.csv"));
  EXPECT_FALSE(std::filesystem::exists(p.root() + "/climb.csv"));

  // Outside the working directory the path the user names is written as is.
  RunResult outside = p.Run({"metrics", "--export", "../outside.csv"});
  EXPECT_EQ(outside.status, 0) << outside.err;
  EXPECT_NE(outside.out.find(kBottom + "exported to ../outside.csv\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(p.root() + "/outside.csv"));
}

}  // namespace
}  // namespace vorlane::testing
