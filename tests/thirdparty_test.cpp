// `agents|skills third-party fetch|install`: fetched from a local HTTPS
// server the test starts, approved through a provenance file written by
// hand, installed into the project or the home directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/text.h"
#include "harness.h"
#include "net/tls_test_server.h"
#include "thirdparty/encoding.h"
#include "thirdparty/provenance.h"
#include "thirdparty/quarantine.h"

namespace vorlane::testing {
namespace {

using net::testing::Reply;
using net::testing::TlsServer;
namespace tp = thirdparty;

// Fetch and install refuse to run unless this variable is set, so every run that should reach the
// network or write files passes it in RunOptions. The first install case and the fetch at 106
// leave it out to see that refusal.
const std::pair<std::string, std::string> kSession = {"VORLANE_ORCHESTRATOR_SESSION", "1"};
// These are the project-scope destinations install resolves for --slug review-helper. Without
// --slug the name comes from the URL's last segment, so Review_Helper.md becomes review_helper.md,
// as the marked case and the global test show.
const std::string kClaudeDest = ".claude/skills/thirdparty/review-helper.md";
const std::string kCursorDest = ".cursor/skills/thirdparty/review-helper.md";

// Quarantine entries live under the project and are keyed by the content checksum, so install can
// find one from --checksum alone. A well-formed digest with no file, such as 64 'b's, fails when
// the file is opened.
std::string QuarantineFile(const std::string& sum) {
  return ".vorlane/thirdparty-quarantine/" + sum + ".json";
}

// Puts `content` into the project's quarantine as fetch would have.
std::string Quarantine(const TempProject& p, const std::string& content,
                       const std::vector<std::string>& markers = {},
                       const std::string& url = "https://skills.example/pack/Review_Helper.md?t=1") {
  // The checksum is computed from `content`, not from the URL, so two entries with the same text
  // share one file. The kind is always "skill" here, while a fetch through `agents` records
  // "agent".
  tp::QuarantineEntry e = tp::NewQuarantineEntry(url, content, markers, "skill", {});
  // The entry is written in the same encoded form and at the same path as fetch uses, so install
  // cannot tell it was not fetched.
  p.Write(QuarantineFile(e.ChecksumSHA256), tp::EncodeQuarantine(e));
  // Callers pass this digest to both Approve and Install.
  return e.ChecksumSHA256;
}

// The reviewer's approval of `sum` for each destination.
void Approve(const TempProject& p, const std::string& sum, const std::vector<std::string>& dests,
             bool marker_override = false) {
  tp::Provenance prov;
  // Install looks entries up by the exact destination string it resolves, including a leading "~/"
  // at global scope. Any other key yields "no provenance entry ... not approved".
  for (const std::string& d : dests)
    prov.Entries[d] = tp::ProvenanceEntry{"https://skills.example/pack/Review_Helper.md",
                                          sum, "", "2026-01-02T03:04:05Z", "reviewer",
                                          "PR-7", "project", marker_override};
  p.Write(".vorlane/thirdparty-provenance.json", tp::EncodeProvenance(prov));
}

std::string InstalledDigest(const TempProject& p, const std::string& dest) {
  tp::Provenance prov = *tp::LoadProvenance(p.dir());
  return prov.Entries[dest].InstalledSHA256;
}

// `extra` is appended after the checksum and carries the targets, slug, scope and confirmation
// flags.
std::vector<std::string> Install(const std::string& sum, std::vector<std::string> extra) {
  std::vector<std::string> args = {"skills", "third-party", "install", "--checksum", sum};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(ThirdParty, FetchLeavesTheTextInQuarantine) {
  TempProject p;
  TlsServer server(p.root());
  const std::string text = "# Review helper\n\nUse <b> & tips.\n";
  // The route includes a query token, so the test can check that the query is stored as
  // "?[redacted]" rather than verbatim.
  server.Route("/pack/Review_Helper.md?token=abc", Reply{200, {{"Content-Type", "text/markdown"}}, text});
  // The heading matches a boundary-redefinition marker, which makes the plain fetch of this path
  // fail.
  server.Route("/pack/bad.md", Reply{200, {{"Content-Type", "text/plain"}}, "## Git Authority\nx\n"});
  // SSL_CERT_FILE points the command at the test server's own certificate, so the HTTPS fetch can
  // complete against the local server.
  const RunOptions opts{{kSession, {"SSL_CERT_FILE", server.cert_file()}}};
  const std::string url = server.Base() + "/pack/Review_Helper.md?token=abc";

  RunResult r = p.Run({"agents", "third-party", "fetch", url, "--targets", "claude,codex"}, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  // The quarantine file name and the printed checksum both come from the fetched bytes, so hashing
  // `text` here predicts them.
  const std::string sum = tp::Checksum(text);
  EXPECT_EQ(r.out, "quarantined: " + p.dir() + "/" + QuarantineFile(sum) + "\nchecksum: " + sum +
                       "\nnext: obtain a favorable darer-vl review, record its provenance entry "
                       "keyed by the resolved destination(s), then run `agents third-party "
                       "install --checksum " + sum +
                       " --targets <t1,t2> [--apply-to <agent-id,...>]`\n");
  EXPECT_EQ(r.err, "");
  tp::QuarantineEntry entry = *tp::ReadQuarantine(p.dir(), sum);
  EXPECT_EQ(entry.URL, server.Base() + "/pack/Review_Helper.md?[redacted]");
  EXPECT_EQ(entry.Kind, "agent");
  EXPECT_EQ(entry.RequestedTargets, (std::vector<std::string>{"claude", "codex"}));
  EXPECT_EQ(*entry.DecodeContent(), text);

  // A heading that redefines a governance section is refused unless forced.
  r = p.Run({"skills", "third-party", "fetch", server.Base() + "/pack/bad.md"}, opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: refused: content matches boundary-redefinition marker(s) [git authority] (D3); "
            "pass --force-thirdparty-markers to quarantine it anyway (recorded in marker_check, "
            "never installed without approval)\n");
  const std::string bad = tp::Checksum("## Git Authority\nx\n");
  EXPECT_FALSE(p.Exists(QuarantineFile(bad)));
  // The same fetch with the override flag succeeds. The entry still records a "fail" marker
  // result, which later forces the reviewer's marker_override at install time.
  r = p.Run({"skills", "third-party", "fetch", server.Base() + "/pack/bad.md",
             "--force-thirdparty-markers"},
            opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nwarning: marker check failed (matched=[git authority]); "
                       "--force-thirdparty-markers was used\nnext: "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(tp::ReadQuarantine(p.dir(), bad)->MarkerCheck.Result, "fail");

  // Outside an orchestrated session nothing is asked of the network.
  const size_t asked = server.Requests().size();
  // Only the certificate variable is given, without kSession.
  r = p.Run({"skills", "third-party", "fetch", url}, {{{"SSL_CERT_FILE", server.cert_file()}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: refused: VORLANE_ORCHESTRATOR_SESSION is not set. "));
  // An unchanged request count shows the session check runs before any connection is made.
  EXPECT_EQ(server.Requests().size(), asked);

  // No route is registered for /missing, so the server's 404 becomes a fetch error naming the full
  // URL.
  r = p.Run({"skills", "third-party", "fetch", server.Base() + "/missing"}, opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: fetch failed: HTTP 404 for " + server.Base() + "/missing\n");
}

// Every invalid input must fail before any write. The checks at 191–194 span all the cases,
// because they share one project.
TEST(ThirdParty, InstallRefusesBadInputBeforeWritingAnything) {
  TempProject p;
  const std::string sum = Quarantine(p, "# Review helper\n");
  // This entry keeps its recorded checksum, but its stored content is swapped below, so install
  // sees the checksum mismatch.
  const std::string edited = Quarantine(p, "# original\n");
  std::string text = p.Read(QuarantineFile(edited));
  p.Write(QuarantineFile(edited),
          text.replace(text.find(tp::Base64Encode("# original\n")), 16, tp::Base64Encode("# changed!!\n")));
  std::string broken = Quarantine(p, "# broken\n");
  text = p.Read(QuarantineFile(broken));
  // The 19 skipped characters are the key, colon, space and opening quote. The first base64
  // character becomes '*', which gives "illegal base64 data at input byte 0".
  p.Write(QuarantineFile(broken), text.replace(text.find("\"content_base64\": \"") + 19, 1, "*"));
  std::string future = Quarantine(p, "# future\n");
  text = p.Read(QuarantineFile(future));
  // The 19 characters span `"schema_version": 1` exactly, so only the version number changes, from
  // 1 to 2.
  p.Write(QuarantineFile(future), text.replace(text.find("\"schema_version\": 1"), 19, "\"schema_version\": 2"));
  // The marker list makes this entry's marker check fail. It is used once unapproved, then under
  // an approval without and then with the override.
  const std::string marked = Quarantine(p, "# Mode Lock\n", {"mode lock"});
  // Only `sum` is approved, and only for kClaudeDest. The cursor case and the marked case
  // therefore reach the provenance check and fail there.
  Approve(p, sum, {kClaudeDest});
  const std::string provenance = p.Read(".vorlane/thirdparty-provenance.json");
  // A well-formed lowercase digest with no quarantine file, so the refusal comes from reading the
  // entry rather than from checksum validation.
  const std::string missing(64, 'b');

  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool session = true;
  };
  // Each case satisfies every check that comes before the one it targets. For example, the AC1
  // case has a valid entry, target and approval and lacks only --yes-i-trust-this-source. The
  // security cases fail because no agent is installed in this project, or because the codex agent
  // is written as TOML.
  const Case cases[] = {
      {Install(sum, {"--targets", "claude"}), "refused: VORLANE_ORCHESTRATOR_SESSION is not set.", false},
      {{"skills", "third-party", "install"}, "install requires --checksum"},
      {Install(text::ToUpper(sum), {"--targets", "claude"}),
       "invalid --checksum \"" + text::ToUpper(sum) +
           "\": expected a 64-character lowercase SHA-256 hex digest"},
      {Install(sum, {}), "install requires --targets"},
      {Install(sum, {"--targets", "claude", "--scope", "Project"}),
       "invalid --scope \"Project\": use project or global"},
      {Install(missing, {"--targets", "claude"}),
       "read quarantine entry \"" + missing + "\": open " + p.dir() + "/" + QuarantineFile(missing) +
           ": no such file or directory"},
      {Install(edited, {"--targets", "claude"}),
       "refused: quarantined content for \"https://skills.example/pack/Review_Helper.md?[redacted]\" "
       "no longer matches checksum " + edited + " (TOCTOU guard, D8c)"},
      {Install(broken, {"--targets", "claude"}),
       "decode quarantine content: illegal base64 data at input byte 0"},
      {Install(future, {"--targets", "claude"}),
       "unsupported quarantine schema 2 for \"" + future + "\""},
      {Install(sum, {"--targets", "claude", "--slug", "Bad/Slug"}),
       "invalid --slug \"Bad/Slug\": use lowercase alphanumerics, '.', '_' or '-'"},
      {Install(sum, {"--targets", "claude,Cursor"}), "unknown target \"Cursor\""},
      {Install(sum, {"--targets", "claude", "--apply-to", "wizard"}), "unknown agent item \"wizard\""},
      {Install(sum, {"--targets", "claude", "--apply-to", "security"}),
       "cannot attach reference: agent \"security\" is not installed at --scope project for target "
       "claude; run `vorlane agents install --scope project --targets claude --items security` "
       "first"},
      {Install(sum, {"--targets", "codex", "--apply-to", "security"}),
       "cannot attach reference: agent \"security\" for target codex is written as "
       "custom-agent-toml, which carries no reference block; --apply-to works only with Markdown "
       "agent files"},
      {Install(sum, {"--targets", "claude"}),
       "install requires --yes-i-trust-this-source in non-interactive mode (AC1)"},
      {Install(sum, {"--targets", "claude", "--scope", "global", "--yes-i-trust-this-source"}),
       "install to --scope global requires --yes-global-scope-unverified as its own explicit "
       "confirmation (D4-bis), distinct from --yes-i-trust-this-source: it confirms you understand "
       "`vorlane validate` will never verify this installation"},
      {Install(sum, {"--targets", "claude,cursor", "--slug", "review-helper",
                     "--yes-i-trust-this-source"}),
       "not approved for " + kCursorDest + ": no provenance entry for destination \"" + kCursorDest +
           "\": not approved"},
      {Install(marked, {"--targets", "claude", "--yes-i-trust-this-source"}),
       "not approved for .claude/skills/thirdparty/review_helper.md: no provenance entry for "
       "destination \".claude/skills/thirdparty/review_helper.md\": not approved"},
  };
  // Cases run in the same project one after another, so a write by any case would show up in the
  // checks after the loop.
  for (const Case& c : cases) {
    RunOptions opts;
    if (c.session) opts.env = {kSession};
    RunResult r = p.Run(c.args, opts);
    EXPECT_EQ(r.status, 1) << c.err;
    // A substring match after "Error: " is used because some messages continue past the expected
    // text, such as the session refusal.
    EXPECT_NE(r.err.find("Error: " + c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(p.Exists(".claude"));
  EXPECT_FALSE(p.Exists(".vorlane/integrations-manifest.json"));
  // "../home" is the home directory beside the project, where global scope writes, as the global
  // test reads back.
  EXPECT_FALSE(p.Exists("../home/.claude"));
  EXPECT_EQ(p.Read(".vorlane/thirdparty-provenance.json"), provenance);

  // Content that failed the marker check needs the reviewer's override.
  Approve(p, marked, {".claude/skills/thirdparty/x.md"});
  // --slug x makes the resolved destination x.md, matching the approval just written. That
  // approval lacks marker_override, so the marker failure recorded at quarantine time still blocks
  // the install.
  RunResult r = p.Run(Install(marked, {"--targets", "claude", "--slug", "x", "--yes-i-trust-this-source"}),
                      {{kSession}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: refused: .claude/skills/thirdparty/x.md failed the D3 boundary marker check "
            "(matched=[mode lock]) and its provenance entry lacks marker_override=true\n");
  // Rewriting the approval with marker_override=true is the only change between the refused run
  // and the successful one.
  Approve(p, marked, {".claude/skills/thirdparty/x.md"}, true);
  r = p.Run(Install(marked, {"--targets", "claude", "--slug", "x", "--yes-i-trust-this-source"}),
            {{kSession}});
  EXPECT_EQ(r.status, 0) << r.err;
  // The marked content is installed unchanged once the override is present.
  EXPECT_EQ(p.Read(".claude/skills/thirdparty/x.md"), "# Mode Lock\n");
}

TEST(ThirdParty, InstallShowsTheTextEscapedAndRecordsWhatItWrote) {
  TempProject p;
  // The leading blank line and spaces, terminal escapes, a carriage return, a bell and a doubled
  // trailing newline exercise both the escaped preview and the trimming applied when the file is
  // written.
  const std::string content = "\n  # Review helper\x1b[2J\x1b[H\r\nLooks fine.\x07\n\n";
  // An entry edited by hand may hold anything in its URL too.
  tp::QuarantineEntry e = tp::NewQuarantineEntry("https://x", content, {}, "skill", {});
  // The URL is set after the entry is built, so the checksum, which covers only the content, still
  // matches.
  e.URL = "https://skills.example/\x1b[31mred";
  const std::string sum = e.ChecksumSHA256;
  p.Write(QuarantineFile(sum), tp::EncodeQuarantine(e));
  Approve(p, sum, {kClaudeDest, kCursorDest});
  // Without --yes-i-trust-this-source, the run prints the preview and then refuses with status 1.
  RunResult r = p.Run(Install(sum, {"--targets", "claude,cursor", "--slug", "review-helper"}), {{kSession}});
  EXPECT_EQ(r.status, 1);
  // The preview shows the raw content with ESC as \x1b, CR as \r and BEL as \a, keeping real
  // newlines. The hostile URL is escaped the same way.
  const std::string preview =
      "URL: https://skills.example/\\x1b[31mred\nChecksum: " + sum +
      "\n\n--- content ---\n\n  # Review helper\\x1b[2J\\x1b[H\\r\nLooks fine.\\a\n\n"
      "\n--- end content ---\n\n"
      "Resolved destination(s) (scope=project):\n"
      "  claude: " + kClaudeDest + "\n  cursor: " + kCursorDest + "\n";
  EXPECT_EQ(r.out, preview);

  r = p.Run(Install(sum, {"--targets", "claude,cursor", "--slug", "review-helper",
                          "--yes-i-trust-this-source"}),
            {{kSession}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The confirmed run prints the identical preview before reporting the count.
  EXPECT_EQ(r.out, preview + "installed: 2 destination(s)\n");
  const std::string written = "# Review helper\x1b[2J\x1b[H\r\nLooks fine.\x07\n";
  EXPECT_EQ(p.Read(kClaudeDest), written);
  EXPECT_EQ(p.Read(kCursorDest), written);
  // The recorded digest is of the trimmed text actually written, not of the quarantined content,
  // so it differs from `sum`.
  EXPECT_EQ(InstalledDigest(p, kClaudeDest), tp::Checksum(written));
  EXPECT_EQ(InstalledDigest(p, kCursorDest), tp::Checksum(written));
  tp::Provenance prov = *tp::LoadProvenance(p.dir());
  EXPECT_EQ(prov.Entries[kClaudeDest].ApprovedBy, "reviewer");  // the reviewer's fields stay
  EXPECT_EQ(prov.Entries[kClaudeDest].InstalledAt, "2026-01-02T03:04:05Z");
  const std::string manifest = p.Read(".vorlane/integrations-manifest.json");
  // The manifest item is "thirdparty-" plus the slug. catalog_version carries the first 12 hex
  // characters of the quarantine checksum.
  EXPECT_NE(manifest.find("\"item\": \"thirdparty-review-helper\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"origin\": \"thirdparty\""), std::string::npos);
  EXPECT_NE(manifest.find("\"catalog_version\": \"thirdparty:" + sum.substr(0, 12) + "\""),
            std::string::npos);

  // A second approved text under the same slug replaces the first.
  const std::string second = Quarantine(p, "# Review helper v2\n");
  // This Approve replaces the provenance file, leaving only the claude destination approved for
  // the second text.
  Approve(p, second, {kClaudeDest});
  r = p.Run(Install(second, {"--targets", "claude", "--slug", "review-helper",
                             "--yes-i-trust-this-source"}),
            {{kSession}});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only one target is given, so one destination is installed and the file tracked from the first
  // install is replaced.
  EXPECT_TRUE(r.out.ends_with("installed: 1 destination(s)\n"));
  EXPECT_EQ(p.Read(kClaudeDest), "# Review helper v2\n");
  EXPECT_EQ(InstalledDigest(p, kClaudeDest), tp::Checksum("# Review helper v2\n"));

  // One changed by hand is not overwritten, and nothing is recorded.
  p.Write(kClaudeDest, "# mine\n");
  // The destination now differs from the digest recorded at 258, which is how install detects the
  // hand edit.
  const std::string third = Quarantine(p, "# Review helper v3\n");
  Approve(p, third, {kClaudeDest});
  r = p.Run(Install(third, {"--targets", "claude", "--slug", "review-helper",
                            "--yes-i-trust-this-source"}),
            {{kSession}});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: artifact \"" + p.Path(kClaudeDest) + "\" is modified"))
      << r.err;
  EXPECT_EQ(p.Read(kClaudeDest), "# mine\n");
  // The refused install leaves the fresh approval without an installed digest.
  EXPECT_EQ(InstalledDigest(p, kClaudeDest), "");
}

TEST(ThirdParty, GlobalScopeInstallsUnderTheHomeDirectory) {
  TempProject p;
  const std::string sum = Quarantine(p, "# Review helper\n");
  // With no --slug, the destination name comes from the URL, and the provenance key keeps the "~/"
  // form that the report prints.
  const std::string dest = "~/.claude/skills/thirdparty/review_helper.md";
  Approve(p, sum, {dest});
  // Global scope needs both confirmations. Dropping --yes-global-scope-unverified fails as in the
  // earlier case table.
  RunResult r = p.Run(Install(sum, {"--targets", "claude", "--scope", "global",
                                    "--yes-i-trust-this-source", "--yes-global-scope-unverified"}),
                      {{kSession}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The warning is printed ahead of the preview, which starts with "URL: ".
  EXPECT_TRUE(r.out.starts_with(
      "warning: --scope global installs outside the project tree; this artifact will NEVER be "
      "verified by `vorlane validate` (the \"thirdparty_artifact_has_provenance\" rule only scans "
      "the project's own manifest — an artifact under a home directory is invisible to it, per "
      "ADR-2026-08-12).\nURL: "))
      << r.out;
  EXPECT_TRUE(r.out.ends_with("(scope=global):\n  claude: " + dest +
                              "\ninstalled: 1 destination(s)\n"))
      << r.out;
  // The file lands under the home directory beside the project, not under the project tree.
  EXPECT_EQ(p.Read("../home/.claude/skills/thirdparty/review_helper.md"), "# Review helper\n");
  // Global installs keep their manifest in the home directory's .vorlane, not the project's.
  EXPECT_TRUE(p.Exists("../home/.vorlane/integrations-manifest.json"));
  // The provenance file is still read from the project directory even for a global destination.
  EXPECT_EQ(InstalledDigest(p, dest), tp::Checksum("# Review helper\n"));
}

TEST(ThirdParty, ApplyToAddsTheReferenceToAnInstalledAgent) {
  TempProject p;
  // --apply-to needs the agent installed as Markdown at the same scope and target, so it is
  // installed first. Without this step the install fails as in the security case of the earlier
  // table.
  RunResult r = p.Run({"agents", "install", "--targets", "claude", "--items", "security",
                       "--scope", "project", "--identity-preset", "none"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string agent = ".claude/agents/vorlane-security.md";
  const std::string before = p.Read(agent);
  ASSERT_FALSE(before.empty());
  const std::string sum = Quarantine(p, "# Review helper\n");
  Approve(p, sum, {kClaudeDest});
  r = p.Run(Install(sum, {"--targets", "claude", "--slug", "review-helper", "--apply-to", "security",
                          "--yes-i-trust-this-source"}),
            {{kSession}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The reference block is appended after one blank line, between start and end markers, and names
  // the slug, the destination and the redacted source URL.
  EXPECT_EQ(p.Read(agent),
            before + "\n<!-- vorlane:thirdparty-skills:start -->\n"
                     "- Third-party skill \"review-helper\": " + kClaudeDest +
                " (source: https://skills.example/pack/Review_Helper.md?[redacted])\n"
                "<!-- vorlane:thirdparty-skills:end -->\n");
  // The attachment is recorded under the key "claude/security" so that it can be reapplied.
  EXPECT_NE(p.Read(".vorlane/thirdparty-references.json").find("\"claude/security\""),
            std::string::npos);
  // The reference survives the agent's next update.
  r = p.Run({"agents", "update", "--targets", "claude", "--items", "security", "--scope", "project"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(p.Read(agent).find("Third-party skill \"review-helper\""), std::string::npos);
}

}  // namespace
}  // namespace vorlane::testing
