// `vorlane serve` end to end: the command and its start-up, routing and
// replies, and the five JSON routes over small fixtures, asked over HTTP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "serve_harness.h"

namespace vorlane::testing {
namespace {

// Fixed tail of the error the server prints after echoing the rejected --host value.
const std::string kInvalidHostTail =
    "\n--host must be \"localhost\", a valid IPv4/IPv6 address, or an RFC-1123 hostname\n";

// The exact standard output expected before serving; its last line is the harness's
// kLastStartLine, and U+2014 is an em dash.
std::string startLines(const std::string& url) {
  return "vorlane serve \u2014 listening on " + url + "\nPress Ctrl+C to stop.\n";
}

// Standard-error warning expected when the server binds to a host other than the default; hostPort
// is host:port as typed on the command line.
std::string warning(const std::string& hostPort) {
  return "WARNING: vorlane serve is binding to " + hostPort +
         " \u2014 the governance chain (ADRs, REQs, roadmaps) will be readable without "
         "authentication by any device that can reach it.\n";
}

// Reads a file from the source tree in binary mode, so static routes can be compared byte for byte
// with what the server sends.
std::string sourceFile(const std::string& rel) {
  std::ifstream f(std::string(VORLANE_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A transition-log line as the roadmap moves write it.
std::string logLine(const std::string& when, const std::string& item, const std::string& from,
                    const std::string& to) {
  // Pads the item to 50 columns to match the log's fixed-width layout: "R.md" gets 46 trailing
  // spaces before the two-space gap.
  std::string padded = item;
  if (padded.size() < 50) padded.append(50 - padded.size(), ' ');
  // Every line carries the same -0300 offset and author, so only the timestamp, item and states
  // differ between lines.
  return when + "  " + padded + "  " + from + " \u2192 " + to + "  -0300  (dev@example.com)\n";
}

// Each host is refused before any bind: status 1, nothing on standard output, and an error quoting
// the value verbatim, the empty value included.
TEST(ServeCommand, RefusesInvalidHosts) {
  TempProject p;
  // Labels of 63, 63, 63 and 62 bytes plus three dots make 254 bytes, one over the RFC-1123 name
  // limit while every label stays legal; the 64-byte single label below is one over the label
  // limit.
  const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                               std::string(63, 'c') + "." + std::string(62, 'd');  // 254 bytes
  for (const std::string& host : std::vector<std::string>{
           "my_host", "example.", "[::1]", "", "fe80::1%eth0", std::string(64, 'a'), longName}) {
    RunResult r = p.Run({"serve", "--port", "0", "--host", host});
    EXPECT_EQ(r.status, 1) << host;
    EXPECT_EQ(r.out, "") << host;
    EXPECT_EQ(r.err, "Error: invalid --host value: " + host + kInvalidHostTail) << host;
  }
}

TEST(ServeCommand, StartsOnTheBoundPortAndWarnsWhenExposed) {
  TempProject p;
  {
    // Extra words are ignored; the default host is loopback: no warning.
    ServeProcess s(p, {"extra", "words"});
    ASSERT_TRUE(s.running()) << s.Err();
    // With the default host the URL reads localhost, and no warning reaches standard error even
    // after a request has been served.
    EXPECT_EQ(s.out(), startLines("http://localhost:" + std::to_string(s.port())));
    EXPECT_EQ(s.Get("/api/attention").status, 200);
    EXPECT_EQ(s.Err(), "");
  }
  struct Case {
    std::string host, shown;
  } cases[] = {{"0.0.0.0", "0.0.0.0"}, {"LOCALHOST", "LOCALHOST"}};
  for (const Case& c : cases) {
    ServeProcess s(p, {"--host", c.host});
    ASSERT_TRUE(s.running()) << c.host << s.Err();
    const std::string port = std::to_string(s.port());
    EXPECT_EQ(s.out(), startLines("http://" + c.shown + ":" + port));
    EXPECT_EQ(s.Err(), warning(c.host + ":" + port));
  }
}

TEST(ServeCommand, ListenerErrorsPrintNoStartLines) {
  TempProject p;
  // The first server holds a port so the second run on the same port fails to bind.
  ServeProcess first(p);
  ASSERT_TRUE(first.running());
  const std::string port = std::to_string(first.port());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"serve", "--port", port},
       "Error: listen tcp 127.0.0.1:" + port + ": bind: address already in use\n"},
      {{"serve", "--port", port, "--host", "0.0.0.0"},
       warning("0.0.0.0:" + port) + "Error: listen tcp 0.0.0.0:" + port +
           ": bind: address already in use\n"},
      // Never wrapped round to another port.
      {{"serve", "--port", "70000"}, "Error: listen tcp: address 70000: invalid port\n"},
      {{"serve", "--port", "-1"}, "Error: listen tcp: address -1: invalid port\n"},
  };
  for (const Case& c : cases) {
    RunResult r = p.Run(c.args);
    // c.args[2] is the --port value, which names the failing case in messages.
    EXPECT_EQ(r.status, 1) << c.args[2];
    EXPECT_EQ(r.out, "") << c.args[2];
    EXPECT_EQ(r.err, c.err) << c.args[2];
  }
}

// Unparseable YAML in vorlane.yaml ends the command before it listens, with status 1, no start-up
// lines and a Portuguese error message.
TEST(ServeCommand, MalformedConfigurationEndsTheStart) {
  TempProject p;
  p.Write("vorlane.yaml", "roadmap_dir: [unclosed\n");
  RunResult r = p.Run({"serve", "--port", "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vorlane: erro ao carregar \"vorlane.yaml\": YAML malformado. Corrija a sintaxe do "
            "arquivo antes de continuar.\n");
}

TEST(ServeRoutes, RoutesEveryMethodAlikeAndAnswersTheRestWith404) {
  TempProject p;
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  const std::string kJSON = "application/json";
  const std::string kText = "text/plain; charset=utf-8";
  struct Case {
    std::string method, target;
    int status;
    std::string type, body;  // body "*" = not compared
  } cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", sourceFile("static/index.html")},
      {"POST", "/", 200, "text/html; charset=utf-8", "*"},
      {"GET", "/static/style.css", 200, "text/css; charset=utf-8", sourceFile("static/style.css")},
      {"GET", "/static/app.js", 200, "text/javascript; charset=utf-8", sourceFile("static/app.js")},
      {"GET", "/api/attention", 200, kJSON, "{\"active\":false}\n"},
      {"POST", "/api/attention", 200, kJSON, "{\"active\":false}\n"},
      {"DELETE", "/api/attention?x=1", 200, kJSON, "{\"active\":false}\n"},
      {"POST", "/api/board", 200, kJSON, "*"},
      {"GET", "/api/board/", 404, kText, "404 page not found\n"},
      {"GET", "/api", 404, kText, "404 page not found\n"},
      {"GET", "/index.html", 404, kText, "404 page not found\n"},
      {"GET", "/nothing", 404, kText, "404 page not found\n"},
      {"GET", "/static/missing.js", 404, kText, "404 page not found\n"},
      {"GET", "/static/", 404, kText, "404 page not found\n"},
      // The rest of the embedded store is out of reach.
      {"GET", "/static/../assets/catalog.json", 404, kText, "404 page not found\n"},
      {"GET", "/static/%2e%2e/assets/catalog.json", 404, kText, "404 page not found\n"},
      {"GET", "/static/..%2flocales/en-US.json", 404, kText, "404 page not found\n"},
      {"GET", "/api/../api/board", 404, kText, "404 page not found\n"},
  };
  // Every method reaches the same handler as GET; each reply is also checked for its content type
  // and for the absence of any CORS allow-origin header.
  for (const Case& c : cases) {
    HttpReply r = s.Get(c.target, c.method);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(r.Header("content-type"), c.type) << c.target;
    if (c.body != "*") {
      EXPECT_EQ(r.body, c.body) << c.target;
    }
    // Header returns "" when a header is absent, so 200 replies must carry no nosniff header and
    // every other status must carry it.
    EXPECT_EQ(r.Header("x-content-type-options"), r.status == 200 ? "" : "nosniff") << c.target;
    EXPECT_EQ(r.Header("access-control-allow-origin"), "") << c.target;
  }
}

// Requests reach the loopback socket either way; only a Host naming localhost or a loopback
// IPv4/IPv6 literal, with or without port and in any case, is answered, and a missing Host header
// also gets 403.
TEST(ServeRoutes, RefusesHostNamesOtherThanLoopback) {
  TempProject p;
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  struct Case {
    std::optional<std::string> host;
    int status;
  } cases[] = {
      {"evil.example", 403},        {"evil.example:" + std::to_string(s.port()), 403},
      {"localhost.evil.example", 403}, {"127.0.0.1.nip.io", 403},
      {std::nullopt, 403},          {"localhost", 200},
      {"LocalHost:8080", 200},      {"127.0.0.1", 200},
      {"127.1.2.3:99", 200},        {"[::1]:4080", 200},
  };
  for (const Case& c : cases) {
    HttpReply r = HttpRequest(s.port(), "GET", "/api/board", c.host);
    EXPECT_EQ(r.status, c.status) << c.host.value_or("(none)");
    if (c.status == 403) {
      EXPECT_EQ(r.body, "Forbidden\n");
      EXPECT_EQ(r.Header("content-type"), "text/plain; charset=utf-8");
    }
  }
  // Exposing the server on every interface is the user's choice: any name.
  ServeProcess open(p, {"--host", "0.0.0.0"});
  ASSERT_TRUE(open.running());
  EXPECT_EQ(HttpRequest(open.port(), "GET", "/api/board", "evil.example").status, 200);
}

// A flat project: cards in every column kind, status marks, a malformed
// wave, an unclosed fence, links that moved.
void writeDocuments(const TempProject& p) {
  // ADR-001 has a quoted front-matter status that the chain shows as Accepted; notes.md has no
  // ADR-style name and yields no node.
  p.Write("docs/adr/ADR-001-base.md", "---\nstatus: \"Accepted\"\n---\n# ADR-001 Base\n");
  p.Write("docs/adr/notes.md", "# not an ADR name\n");
  // REQ-002's ADR field is an em dash, so no ADR edge; its roadmap link names a file that does not
  // exist, yet the chain still draws that edge.
  p.Write("docs/req/REQ-002.md",
          "---\nstatus: Open\n---\n# REQ-002 Export\nADR: \u2014\n"
          "Roadmap: docs/roadmaps/backlog/none.md\n");
  // REQ-001 has no front matter, so its chain state comes from its wip directory; its roadmap link
  // names wip/ROADMAP-login.md, but the edge points at done/ROADMAP-login.md, where the file now
  // is.
  p.Write("docs/req/wip/REQ-001-login.md",
          "# REQ-001 Login\nADR: docs/adr/ADR-001-base.md\n"
          "Roadmap: docs/roadmaps/wip/ROADMAP-login.md\n");
  p.Write("docs/roadmaps/analyzing/ROADMAP-c.md", "# C\n");
  // README.md has no heading, so its title comes from the file name; notes.txt is not .md and
  // makes no card.
  p.Write("docs/roadmaps/backlog/README.md", "no heading here\n");
  p.Write("docs/roadmaps/backlog/notes.txt", "# not a card\n");
  // "#   Plan" keeps two of its three spaces in the title, and "REQ: -" makes no edge.
  p.Write("docs/roadmaps/done/ROADMAP-login.md", "#   Plan\nREQ: -\n");
  // The title's <, & and quotes test JSON escaping. ML-0 comes before any wave and is not counted,
  // so ml_total is 5 (ML-1A to 1D and ML-2A); done and abandoned give ml_done 2; the in-progress
  // ML-1B is active_ml and the pending ML-1C is next_ml.
  p.Write("docs/roadmaps/wip/ROADMAP-a.md",
          "# Roadmap <A> & \"A\u00e7\u00e3o\"\n"
          "REQ: docs/req/wip/REQ-001-login.md\n"
          "### ML-0 \u2014 before any wave\n"
          "\n"
          "## Wave 1 \u2014 Base\n"
          "### ML-1A \u2014 Schema\n"
          "**Status:** \u2705 Conclu\u00eddo\n"
          "### ML-1B \u2014 API\n"
          "**Status:** \U0001F504 Em andamento\n"
          "### ML-1C \u2014 UI\n"
          "**Status:** \u2B1C Pendente\n"
          "### ML-1D \u2014 Docs\n"
          "**Status:** \U0001F6AB abandonado\n"
          "## Wave 2 \u2014 Extra\n"
          "### ML-2A \u2014 Later\n");
  p.Write("docs/roadmaps/wip/ROADMAP-b.md",
          "# B\n"
          "## Wave X \u2014 bad\n"
          "### ML-XA \u2014 hidden\n"
          "**Status:** \u23F3 waiting\n"
          "## Wave 1 \u2014 ok\n"
          "### ML-1A \u2014 one\n"
          "**Status:** \u23F3 esperando\n"
          "### ML-1B \u2014 two\n"
          "```text\n"
          "never closed\n");
}

TEST(ServeBoardAndChain, FlatProject) {
  TempProject p;
  writeDocuments(p);
  ServeProcess s(p);
  ASSERT_TRUE(s.running());

  HttpReply board = s.Get("/api/board");
  EXPECT_EQ(board.status, 200);
  EXPECT_EQ(board.Header("content-type"), "application/json");
  EXPECT_EQ(
      board.body,
      "{\"columns\":{\"abandoned\":[],"
      "\"analyzing\":[{\"file\":\"ROADMAP-c.md\",\"title\":\"C\",\"state\":\"analyzing\","
      "\"agent\":\"\",\"path\":\"docs/roadmaps/analyzing/ROADMAP-c.md\",\"ml_total\":0,"
      "\"ml_done\":0,\"active_ml\":\"\",\"next_ml\":\"\"}],"
      "\"backlog\":[{\"file\":\"README.md\",\"title\":\"README\",\"state\":\"backlog\","
      "\"agent\":\"\",\"path\":\"docs/roadmaps/backlog/README.md\",\"ml_total\":0,"
      "\"ml_done\":0,\"active_ml\":\"\",\"next_ml\":\"\"}],"
      "\"blocked\":[],"
      "\"done\":[{\"file\":\"ROADMAP-login.md\",\"title\":\"  Plan\",\"state\":\"done\","
      "\"agent\":\"\",\"path\":\"docs/roadmaps/done/ROADMAP-login.md\",\"ml_total\":0,"
      "\"ml_done\":0,\"active_ml\":\"\",\"next_ml\":\"\"}],"
      "\"wip\":[{\"file\":\"ROADMAP-a.md\","
      "\"title\":\"Roadmap \\u003cA\\u003e \\u0026 \\\"A\u00e7\u00e3o\\\"\",\"state\":\"wip\","
      "\"agent\":\"\",\"path\":\"docs/roadmaps/wip/ROADMAP-a.md\",\"ml_total\":5,"
      "\"ml_done\":2,\"active_ml\":\"Wave 1 \u2014 Base \u00b7 ML-1B \u2014 API\","
      "\"next_ml\":\"Wave 1 \u2014 Base \u00b7 ML-1C \u2014 UI\"},"
      "{\"file\":\"ROADMAP-b.md\",\"title\":\"B\",\"state\":\"wip\",\"agent\":\"\","
      "\"path\":\"docs/roadmaps/wip/ROADMAP-b.md\",\"ml_total\":2,\"ml_done\":0,"
      "\"active_ml\":\"\",\"next_ml\":\"Wave 1 \u2014 ok \u00b7 ML-1B \u2014 two\","
      "\"malformed_waves\":1,\"unterminated_fence_line\":9}]},"
      "\"agents\":[]}\n");
  // The fence warning goes to standard error as one line with a date-time prefix, and serving
  // continues.
  EXPECT_TRUE(std::regex_match(
      s.Err(), std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d serve/board: "
                          "docs/roadmaps/wip/ROADMAP-b.md: unterminated code fence starting at "
                          "line 9 \u2014 continuing\n")))
      << s.Err();

  HttpReply chain = s.Get("/api/chain");
  EXPECT_EQ(chain.status, 200);
  EXPECT_EQ(chain.Header("content-type"), "application/json");
  // Nodes come in path order; roadmaps in wip, backlog and done take their directory as state
  // while analyzing shows as unknown, and the four edges are the links found in the REQs and
  // ROADMAP-a.
  EXPECT_EQ(
      chain.body,
      "{\"nodes\":["
      "{\"id\":\"docs/adr/ADR-001-base.md\",\"type\":\"adr\",\"title\":\"ADR-001 Base\","
      "\"state\":\"Accepted\"},"
      "{\"id\":\"docs/req/REQ-002.md\",\"type\":\"req\",\"title\":\"REQ-002 Export\","
      "\"state\":\"Open\"},"
      "{\"id\":\"docs/req/wip/REQ-001-login.md\",\"type\":\"req\",\"title\":\"REQ-001 Login\","
      "\"state\":\"wip\"},"
      "{\"id\":\"docs/roadmaps/analyzing/ROADMAP-c.md\",\"type\":\"roadmap\",\"title\":\"C\","
      "\"state\":\"unknown\"},"
      "{\"id\":\"docs/roadmaps/backlog/README.md\",\"type\":\"roadmap\",\"title\":\"README\","
      "\"state\":\"backlog\"},"
      "{\"id\":\"docs/roadmaps/done/ROADMAP-login.md\",\"type\":\"roadmap\",\"title\":\"  Plan\","
      "\"state\":\"done\"},"
      "{\"id\":\"docs/roadmaps/wip/ROADMAP-a.md\",\"type\":\"roadmap\","
      "\"title\":\"Roadmap \\u003cA\\u003e \\u0026 \\\"A\u00e7\u00e3o\\\"\",\"state\":\"wip\"},"
      "{\"id\":\"docs/roadmaps/wip/ROADMAP-b.md\",\"type\":\"roadmap\",\"title\":\"B\","
      "\"state\":\"wip\"}],"
      "\"edges\":["
      "{\"from\":\"docs/req/REQ-002.md\",\"to\":\"docs/roadmaps/backlog/none.md\"},"
      "{\"from\":\"docs/req/wip/REQ-001-login.md\",\"to\":\"docs/adr/ADR-001-base.md\"},"
      "{\"from\":\"docs/req/wip/REQ-001-login.md\",\"to\":\"docs/roadmaps/done/ROADMAP-login.md\"},"
      "{\"from\":\"docs/roadmaps/wip/ROADMAP-a.md\",\"to\":\"docs/req/wip/REQ-001-login.md\"}]}\n");

  // Read afresh at every request.
  p.Write("docs/roadmaps/blocked/ROADMAP-d.md", "# D\n");
  // A card added after start-up shows on the next request without restarting the server.
  EXPECT_NE(s.Get("/api/board").body.find("\"blocked\":[{\"file\":\"ROADMAP-d.md\""),
            std::string::npos);
}

TEST(ServeBoardAndChain, EmptyAndByAgentProjects) {
  TempProject p;
  {
    ServeProcess s(p);
    ASSERT_TRUE(s.running());
    // With no documents, all six columns are present and empty, and the chain has no nodes or
    // edges.
    EXPECT_EQ(s.Get("/api/board").body,
              "{\"columns\":{\"abandoned\":[],\"analyzing\":[],\"backlog\":[],\"blocked\":[],"
              "\"done\":[],\"wip\":[]},\"agents\":[]}\n");
    EXPECT_EQ(s.Get("/api/chain").body, "{\"nodes\":[],\"edges\":[]}\n");
  }
  // Declared alpha and beta, gamma found on disk; a file directly in wip/ is
  // no card (wip/ counts as a namespace of its own).
  p.Write("vorlane.yaml", "roadmap_namespacing: by_agent\nagents:\n  - alpha\n  - beta\n");
  p.Write("docs/roadmaps/beta/wip/R1.md", "# R1\n");
  p.Write("docs/roadmaps/gamma/done/R2.md", "# R2\n");
  p.Write("docs/roadmaps/wip/R3.md", "# R3\n");
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  EXPECT_EQ(s.Get("/api/board").body,
            "{\"columns\":{\"abandoned\":[],\"analyzing\":[],\"backlog\":[],\"blocked\":[],"
            "\"done\":[{\"file\":\"R2.md\",\"title\":\"R2\",\"state\":\"done\","
            "\"agent\":\"gamma\",\"path\":\"docs/roadmaps/gamma/done/R2.md\",\"ml_total\":0,"
            "\"ml_done\":0,\"active_ml\":\"\",\"next_ml\":\"\"}],"
            "\"wip\":[{\"file\":\"R1.md\",\"title\":\"R1\",\"state\":\"wip\","
            "\"agent\":\"beta\",\"path\":\"docs/roadmaps/beta/wip/R1.md\",\"ml_total\":0,"
            "\"ml_done\":0,\"active_ml\":\"\",\"next_ml\":\"\"}]},"
            "\"agents\":[\"beta\",\"gamma\"]}\n");
  // The metrics distribution counts the same cards as the board: done 1 from gamma, wip 1 from
  // beta.
  EXPECT_NE(s.Get("/api/metrics")
                .body.find("\"state_distribution\":{\"abandoned\":0,\"backlog\":0,"
                           "\"blocked\":0,\"done\":1,\"wip\":1}"),
            std::string::npos);
}

TEST(ServeFile, OnlyFromBeneathTheConfiguredDirectories) {
  TempProject p;
  p.Write("docs/req/REQ-x.md", "---\nstatus: Open\n---\n# REQ x <b>\n");
  p.Write("docs/req/REQ y.md", "spaced\n");
  p.Write("docs/req/sub/keep.md", "");
  p.Write("docs/requests/x.md", "not a document\n");
  p.Write("outside.md", "outside\n");
  p.Write("docs/adr/ADR-1.md", "adr\n");
  // link.md leads out of docs/adr to outside.md and is refused; inside-link.md resolves within the
  // directory and is served; broken.md points at nothing and gives 404.
  std::filesystem::create_symlink("../../outside.md", p.Path("docs/adr/link.md"));
  std::filesystem::create_symlink("ADR-1.md", p.Path("docs/adr/inside-link.md"));
  std::filesystem::create_symlink("missing.md", p.Path("docs/adr/broken.md"));
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  struct Case {
    std::string query;
    int status;
    std::string body;
  } cases[] = {
      {"?path=docs/req/REQ-x.md", 200, "---\nstatus: Open\n---\n# REQ x <b>\n"},
      {"?path=docs%2Freq%2FREQ+y.md", 200, "spaced\n"},
      {"?path=docs/adr/inside-link.md", 200, "adr\n"},
      {"", 400, "missing path parameter\n"},
      {"?path=", 400, "missing path parameter\n"},
      {"?other=docs/req/REQ-x.md", 400, "missing path parameter\n"},
      {"?path=docs/req/../../secret.txt", 403, "Forbidden\n"},
      {"?path=../work/docs/req/REQ-x.md", 200, "---\nstatus: Open\n---\n# REQ x <b>\n"},
      {"?path=/etc/hosts", 403, "Forbidden\n"},
      {"?path=docs/requests/x.md", 403, "Forbidden\n"},
      {"?path=vorlane.yaml", 403, "Forbidden\n"},
      {"?path=docs/adr/link.md", 403, "Forbidden\n"},
      {"?path=docs/adr/missing.md", 404, "not found\n"},
      {"?path=docs/adr/broken.md", 404, "not found\n"},
      {"?path=docs/req", 500, "internal error\n"},
      {"?path=docs/req/sub", 500, "internal error\n"},
  };
  // Every /api/file reply is text/plain, errors included. "+" decodes to a space;
  // "../work/docs/..." is served because it resolves back into the project, whose directory is
  // named work; docs/requests shares the docs/req prefix but is not beneath it, and a directory
  // gives 500.
  for (const Case& c : cases) {
    HttpReply r = s.Get("/api/file" + c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    EXPECT_EQ(r.body, c.body) << c.query;
    EXPECT_EQ(r.Header("content-type"), "text/plain; charset=utf-8") << c.query;
  }
}

TEST(ServeFile, DirectoriesThatLeadOutOfTheProjectServeNothing) {
  TempProject p;
  // A cloned repository may name any directory: the grandparent of the
  // project (where the home directory lies), the project itself, or an
  // absolute one.
  p.Write(".git/config", "[core]\n");
  std::ofstream(p.home() + "/secret.txt") << "key\n";
  std::filesystem::create_directories(p.root() + "/shared-adr");
  std::ofstream(p.root() + "/shared-adr/ADR-1.md") << "# shared\n";
  // adr_dirs names the project's grandparent and an absolute directory outside the project, and
  // req_dir names the project itself; the home secret, .git/config and vorlane.yaml still give
  // 403, and the shared-adr file gives 404 rather than its content.
  p.Write("vorlane.yaml",
          "adr_dirs:\n  - \"../..\"\n  - \"" + p.root() + "/shared-adr\"\nreq_dir: \".\"\n");
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"../home/secret.txt", 403},
      {".git/config", 403},
      {"vorlane.yaml", 403},
      {p.root() + "/shared-adr/ADR-1.md", 404},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Get("/api/file?path=" + c.path).status, c.status) << c.path;
}

TEST(ServeMetrics, FiguresFromTheLogReadAsUTC) {
  TempProject p;
  const std::string kLog = "docs/roadmaps/.vorlane-log";
  p.Write("docs/roadmaps/done/R.md", "# R\n");
  p.Write("docs/roadmaps/wip/notes.txt", "");
  // In "one item", lead time runs from the first line, 01-05 10:00, to done at 01-09 22:00, which
  // is 4.5 days, and cycle time from wip at 01-07 10:00, which is 2.5 days; burndown weeks start
  // on Monday 2026-01-05. In "three items" one of A, B and C is abandoned, giving 0.33, while
  // state_distribution comes from the cards on disk.
  struct Case {
    std::string name, log, want;
  } cases[] = {
      {"empty log", "",
       "{\"lead_time_avg_days\":0,\"cycle_time_avg_days\":0,\"abandonment_rate\":0,"
       "\"state_distribution\":{\"abandoned\":0,\"backlog\":0,\"blocked\":0,\"done\":1,"
       "\"wip\":0},\"burndown\":[]}\n"},
      {"one item",
       logLine("2026-01-05 10:00", "R.md", "new", "backlog") +
           logLine("2026-01-07 10:00", "R.md", "backlog", "wip") +
           logLine("2026-01-09 22:00", "R.md", "wip", "done"),
       "{\"lead_time_avg_days\":4.5,\"cycle_time_avg_days\":2.5,\"abandonment_rate\":0,"
       "\"state_distribution\":{\"abandoned\":0,\"backlog\":0,\"blocked\":0,\"done\":1,"
       "\"wip\":0},\"burndown\":[{\"date\":\"2026-01-05\",\"open\":0,\"closed\":1}]}\n"},
      // Sunday then Monday: two weeks. A wip → analyzing item is closed; an
      // item done before it started has no lead or cycle time; lines with
      // an impossible date or without the arrow are skipped.
      {"three items",
       logLine("2026-01-11 09:00", "A.md", "backlog", "wip") +
           logLine("2026-01-11 10:00", "B.md", "backlog", "wip") +
           logLine("2026-01-11 11:00", "C.md", "backlog", "done") +
           logLine("2026-01-11 12:00", "B.md", "wip", "analyzing") +
           logLine("2026-01-12 08:00", "C.md", "done", "wip") +
           logLine("2026-01-12 09:00", "A.md", "wip", "abandoned") +
           logLine("2026-02-30 10:00", "D.md", "backlog", "wip") +
           "2026-01-12 10:00  E.md  backlog -> wip\n",
       "{\"lead_time_avg_days\":0,\"cycle_time_avg_days\":0,\"abandonment_rate\":0.33,"
       "\"state_distribution\":{\"abandoned\":0,\"backlog\":0,\"blocked\":0,\"done\":1,"
       "\"wip\":0},\"burndown\":[{\"date\":\"2026-01-05\",\"open\":1,\"closed\":2},"
       "{\"date\":\"2026-01-12\",\"open\":1,\"closed\":2}]}\n"},
  };
  // A zone far from UTC: the dashboard's weeks and durations do not move.
  ServeProcess s(p, {}, {.env = {{"TZ", "BRT3"}}});
  ASSERT_TRUE(s.running());
  // Before any log file exists, the reply equals the empty-log case.
  EXPECT_EQ(s.Get("/api/metrics").body, cases[0].want) << "no log";
  for (const Case& c : cases) {
    p.Write(kLog, c.log);
    HttpReply r = s.Get("/api/metrics");
    EXPECT_EQ(r.status, 200) << c.name;
    EXPECT_EQ(r.body, c.want) << c.name;
  }
}

TEST(ServeAttention, RelaysTheSignalFile) {
  TempProject p;
  const std::string kFile = "docs/roadmaps/.vorlane-attention.json";
  ServeProcess s(p);
  ASSERT_TRUE(s.running());
  EXPECT_EQ(s.Get("/api/attention").body, "{\"active\":false}\n");
  // Keys such as ML and Message come back lower-cased and tool is dropped; any JSON object, even
  // one with active false or no keys, reads as active, while empty, truncated or non-object
  // content, or a non-string message, reads as inactive.
  struct Case {
    std::string content, want;
  } cases[] = {
      {"{\"tool\":\"AskUserQuestion\",\"message\":\"Merge <main> & go?\",\"level\":"
       "\"action_required\",\"timestamp\":\"2026-01-05T10:00:00Z\"}\n",
       "{\"active\":true,\"message\":\"Merge \\u003cmain\\u003e \\u0026 go?\",\"level\":"
       "\"action_required\",\"timestamp\":\"2026-01-05T10:00:00Z\"}\n"},
      {"{\"roadmap\":\"R.md\",\"ML\":\"ML-1A\",\"Message\":\"Revis\u00e3o\",\"level\":\"info\"}",
       "{\"active\":true,\"roadmap\":\"R.md\",\"ml\":\"ML-1A\",\"message\":\"Revis\u00e3o\","
       "\"level\":\"info\"}\n"},
      {"{\"active\":false,\"message\":\"still here\"}",
       "{\"active\":true,\"message\":\"still here\"}\n"},
      {"{}", "{\"active\":true}\n"},
      {"", "{\"active\":false}\n"},
      {"{\"message\":", "{\"active\":false}\n"},
      {"{\"message\":42}", "{\"active\":false}\n"},
      {"[\"message\"]", "{\"active\":false}\n"},
  };
  for (const Case& c : cases) {
    p.Write(kFile, c.content);
    EXPECT_EQ(s.Get("/api/attention").body, c.want) << c.content;
  }
  // A directory in place of the signal file also reads as inactive.
  std::filesystem::remove(p.Path(kFile));
  std::filesystem::create_directory(p.Path(kFile));
  EXPECT_EQ(s.Get("/api/attention").body, "{\"active\":false}\n");
}

}  // namespace
}  // namespace vorlane::testing
