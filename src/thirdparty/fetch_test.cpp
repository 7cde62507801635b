/*
 * Exercises Fetch against a local TLS test server whose certificate the fixture makes trusted
 * through SSL_CERT_FILE. The tests cover refusal by status and media type, the exact size limit,
 * the redirect count and scheme, URL checks made before any connection, and the time limit. Each
 * test compares full error messages.
 */
#include "thirdparty/fetch.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "net/tls_test_server.h"

namespace vorlane::thirdparty {
namespace {

using net::testing::Reply;
using net::testing::TlsServer;

class FetchTest : public ::testing::Test {
 protected:
  std::string URL(const std::string& path) { return server_.Base() + path; }
  Reply Text(std::string body, std::string type = "text/markdown") {
    return Reply{200, {{"Content-Type", std::move(type)}}, std::move(body)};
  }
  Reply Redirect(const std::string& to) { return Reply{302, {{"Location", to}}, ""}; }

  // Members are built in declaration order: the temporary folder first, then the server that keeps
  // its certificate there, then the environment override that points at that certificate.
  testutil::TempDir dir_;
  TlsServer server_{dir_.dir};
  testutil::ScopedEnv trust_{"SSL_CERT_FILE", server_.cert_file().c_str()};
};

TEST_F(FetchTest, StatusAndMediaTypeDecideBeforeTheBodyIsRead) {
  // Mixed case, parameters and surrounding blanks in Content-Type are still accepted.
  server_.Route("/ok.md", Text("# skill\n", "Text/Markdown; charset=utf-8"));
  server_.Route("/plain", Text("x", "  TEXT/PLAIN  "));
  server_.Route("/gone", Reply{404, {{"Content-Type", "text/plain"}}, "nope"});
  // Only 200 is accepted: 204 fails on the status before its missing Content-Type is looked at.
  server_.Route("/empty", Reply{204, {}, ""});
  server_.Route("/html", Text("<p>", "text/html"));
  // A 200 response without Content-Type is refused, with an empty quoted type in the message.
  server_.Route("/none", Reply{200, {}, "x"});
  EXPECT_EQ(*Fetch(URL("/ok.md")), "# skill\n");
  EXPECT_EQ(*Fetch(URL("/plain")), "x");
  const std::pair<std::string, std::string> refused[] = {
      {"/gone", "fetch failed: HTTP 404 for " + URL("/gone")},
      {"/empty", "fetch failed: HTTP 204 for " + URL("/empty")},
      {"/html",
       "refused: unsupported Content-Type \"text/html\" (allowed: text/plain, text/markdown, "
       "text/x-markdown)"},
      {"/none",
       "refused: unsupported Content-Type \"\" (allowed: text/plain, text/markdown, "
       "text/x-markdown)"},
  };
  for (const auto& [path, want] : refused) {
    Result<std::string> r = Fetch(URL(path));
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().message, want);
  }
}

TEST_F(FetchTest, TheSizeLimitIsExact) {
  // A body of exactly kMaxFetchBytes passes; one byte more is refused.
  server_.Route("/max", Text(std::string(kMaxFetchBytes, 'a')));
  server_.Route("/over", Text(std::string(kMaxFetchBytes + 1, 'a')));
  Result<std::string> r = Fetch(URL("/max"));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->size(), kMaxFetchBytes);
  r = Fetch(URL("/over"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "refused: content exceeds 2097152 bytes");
}

TEST_F(FetchTest, TwoHttpsRedirectsAreFollowedAndNoMore) {
  server_.Route("/a", Redirect("/b"));
  server_.Route("/b", Redirect(URL("/c")));
  server_.Route("/c", Redirect("/d"));
  server_.Route("/d", Text("end"));
  // From /b there are two redirects, /b to /c and /c to /d, which is the most allowed. From /a
  // there would be three, and the error names /c, the request whose redirect was refused.
  EXPECT_EQ(*Fetch(URL("/b")), "end");
  Result<std::string> r = Fetch(URL("/a"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "fetch failed: Get \"" + URL("/c") + "\": stopped after 3 redirects");

  const std::string http = "http://127.0.0.1:" + std::to_string(server_.port()) + "/d";
  server_.Route("/down", Redirect(http));
  r = Fetch(URL("/down"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "fetch failed: Get \"" + URL("/down") + "\": redirect to non-https URL refused: " + http);
  // Seven requests: /b, /c and /d, then /a, /b and /c, then /down. The http location is refused
  // before any request is made to it.
  EXPECT_EQ(server_.Requests().size(), 7u);  // the http location was never asked
}

TEST_F(FetchTest, URLsAreCheckedBeforeAnyConnection) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1/x.md", "refused: URL scheme must be https, got \"http\""},
      {"example.com/x.md", "refused: URL scheme must be https, got \"\""},
      {"https://h:x/", "invalid URL \"https://h:x/\": parse \"https://h:x/\": invalid port \":x\" after host"},
  };
  for (const auto& [url, want] : cases) {
    Result<std::string> r = Fetch(url);
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error().message, want);
  }
  server_.Route("/caps", Text("ok"));
  // An upper-case scheme still passes the https check.
  EXPECT_EQ(*Fetch("HTTPS://127.0.0.1:" + std::to_string(server_.port()) + "/caps"), "ok");
}

TEST_F(FetchTest, StallsEndAtTheTimeLimit) {
  auto saved = fetchTimeout;
  // Shortened to keep the test quick, and restored before the assertions so that an early ASSERT
  // return cannot leave it shortened for later tests.
  fetchTimeout = std::chrono::milliseconds(300);
  server_.Route("/slow", Reply{.stall = true});
  // The error for this route comes from reading the body, not from the client call, so the status
  // and media type were already accepted when the time ran out.
  server_.Route("/half", Reply{200, {{"Content-Type", "text/plain"}}, "ab", false, 5});
  Result<std::string> slow = Fetch(URL("/slow"));
  Result<std::string> half = Fetch(URL("/half"));
  fetchTimeout = saved;
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().message,
            "fetch failed: Get \"" + URL("/slow") + "\": timed out after 300ms");
  ASSERT_FALSE(half.ok());
  EXPECT_EQ(half.error().message, "failed to read response body: timed out after 300ms");
}

}  // namespace
}  // namespace vorlane::thirdparty
