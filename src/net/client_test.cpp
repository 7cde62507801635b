#include "net/client.h"

#include <gtest/gtest.h>

#include "base/testutil.h"
#include "net/tls_test_server.h"

namespace vorlane::net {
namespace {

using testing::Reply;
using testing::TlsServer;

class ClientTest : public ::testing::Test {
 protected:
  testutil::TempDir dir_;
  TlsServer server_{dir_.dir};
  testutil::ScopedEnv trust_{"SSL_CERT_FILE", server_.cert_file().c_str()};
};

TEST_F(ClientTest, ReadsStatusHeadersAndBodyWithTheCertificateTrusted) {
  server_.Route("/doc?x=1", Reply{201, {{"Content-Type", "text/plain"}, {"X-Two", "a"}}, "hello"});
  Result<Response> r = Do({"POST", server_.Base() + "/doc?x=1", {{"Authorization", "Basic QQ=="}}, "{}"});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(r->body, "hello");
  EXPECT_EQ(HeaderValue(r->headers, "content-type"), "text/plain");
  ASSERT_EQ(server_.Requests().size(), 1u);
  const auto req = server_.Requests()[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.body, "{}");
  EXPECT_EQ(req.Header("Authorization"), "Basic QQ==");
  EXPECT_EQ(req.Header("Expect"), "");
}

TEST_F(ClientTest, AnUntrustedCertificateIsRefused) {
  server_.Route("/", Reply{200, {}, "x"});
  testutil::ScopedEnv untrusted("SSL_CERT_FILE", nullptr);
  Result<Response> r = Do({"GET", server_.Base() + "/"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("Get \"" + server_.Base() + "/\": ", 0), 0u) << r.error().message;
  EXPECT_NE(r.error().message.find("certificate"), std::string::npos) << r.error().message;
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ClientTest, OnlyHttpsIsSentAndPasswordsStayOutOfErrors) {
  Result<Response> r = Do({"GET", "http://user:secret@127.0.0.1:1/x"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "Get \"http://user:***@127.0.0.1:1/x\": unsupported protocol scheme \"http\"");
}

TEST_F(ClientTest, RedirectsAreFollowedOnlyThroughThePolicy) {
  server_.Route("/post", Reply{307, {{"Location", "/again"}}, "moved"});
  server_.Route("/again", Reply{303, {{"Location", server_.Base() + "/seen"}}, ""});
  server_.Route("/seen", Reply{200, {}, "done"});
  std::vector<std::string> asked;
  Options opts;
  opts.redirect = [&](const URL& next, const std::vector<URL>& via) {
    asked.push_back(next.String() + " after " + std::to_string(via.size()));
    return Status::Ok();
  };
  Result<Response> r = Do({"POST", server_.Base() + "/post", {{"Authorization", "k"}}, "body"}, opts);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->body, "done");
  EXPECT_EQ(r->url, server_.Base() + "/seen");
  EXPECT_EQ(asked, (std::vector<std::string>{server_.Base() + "/again after 1",
                                             server_.Base() + "/seen after 2"}));
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  // 307 repeats the request with its body; 303 turns it into a GET.
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].body, "body");
  EXPECT_EQ(reqs[1].Header("Authorization"), "k");
  EXPECT_EQ(reqs[2].method, "GET");
  EXPECT_EQ(reqs[2].body, "");

  // A refusal ends the request with the policy's text; without a policy
  // the redirect itself is the reply.
  opts.redirect = [](const URL& next, const std::vector<URL>&) {
    return Status(MakeError("no thanks: " + next.Path));
  };
  r = Do({"GET", server_.Base() + "/post"}, opts);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "Get \"" + server_.Base() + "/post\": no thanks: /again");
  r = Do({"GET", server_.Base() + "/post"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->status, 307);
  EXPECT_EQ(r->body, "moved");

  // To another host the credentials stay behind.
  server_.Route("/away", Reply{307, {{"Location", "https://localhost:" + std::to_string(server_.port()) + "/seen"}}, ""});
  opts.redirect = [](const URL&, const std::vector<URL>&) { return Status::Ok(); };
  r = Do({"GET", server_.Base() + "/away", {{"Authorization", "k"}}}, opts);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(server_.Requests().back().Header("Authorization"), "");
}

TEST_F(ClientTest, TheBodyIsReadOnlyAsFarAsWanted) {
  server_.Route("/big", Reply{200, {}, std::string(100000, 'a')});
  Options opts;
  opts.max_body = 1001;
  Result<Response> r = Do({"GET", server_.Base() + "/big"}, opts);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->body.size(), 1001u);
  EXPECT_TRUE(r->truncated);

  opts.want_body = [](const Response& head) { return head.status == 201; };
  r = Do({"GET", server_.Base() + "/big"}, opts);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "");
}

TEST_F(ClientTest, AStalledServerRunsIntoTheTimeLimit) {
  server_.Route("/slow", Reply{.stall = true});
  Options opts;
  opts.timeout = std::chrono::milliseconds(300);
  Result<Response> r = Do({"GET", server_.Base() + "/slow"}, opts);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().Is(ErrorKind::kTimeout));
  EXPECT_EQ(r.error().message, "Get \"" + server_.Base() + "/slow\": timed out after 300ms");

  // Once the headers are in, a stall is the body's failure.
  server_.Route("/half", Reply{.body = "abc", .promise_extra = 10});
  r = Do({"GET", server_.Base() + "/half"}, opts);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "abc");
  ASSERT_TRUE(r->body_error.has_value());
  EXPECT_EQ(r->body_error->message, "timed out after 300ms");
}

TEST(Client, WithoutLibcurlTheRequestFailsSayingSo) {
  std::string saved = libcurlName;
  libcurlName = "libvorlane-no-such-curl.so.4";
  Result<Response> r = Do({"GET", "https://127.0.0.1:1/"});
  libcurlName = saved;
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("libcurl is not available: ", 0), 0u) << r.error().message;
}

}  // namespace
}  // namespace vorlane::net
