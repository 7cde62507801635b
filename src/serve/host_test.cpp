#include "serve/host.h"

#include <gtest/gtest.h>

namespace vorlane::serve {
namespace {

TEST(Host, ValidLoopbackAndShown) {
  struct Case {
    std::string host;
    bool valid, loopback;
    std::string url;  // DisplayURL at port 4080, "" when invalid
  } cases[] = {
      {"127.0.0.1", true, true, "http://localhost:4080"},
      {"127.9.8.7", true, true, "http://localhost:4080"},
      {"localhost", true, true, "http://localhost:4080"},
      {"::1", true, true, "http://[::1]:4080"},
      {"::ffff:127.0.0.1", true, true, "http://[::ffff:127.0.0.1]:4080"},
      {"0.0.0.0", true, false, "http://0.0.0.0:4080"},
      {"::", true, false, "http://[::]:4080"},
      {"::127.0.0.1", true, false, "http://[::127.0.0.1]:4080"},
      {"192.168.1.10", true, false, "http://192.168.1.10:4080"},
      {"LOCALHOST", true, false, "http://LOCALHOST:4080"},
      {"myhost.local", true, false, "http://myhost.local:4080"},
      {"a-b.c1", true, false, "http://a-b.c1:4080"},
      {std::string(63, 'a'), true, false, ""},
      {"", false, false, ""},
      {"my_host", false, false, ""},
      {"example.", false, false, ""},
      {".example", false, false, ""},
      {"-a.example", false, false, ""},
      {"a-.example", false, false, ""},
      {"[::1]", false, false, ""},
      {"fe80::1%eth0", false, false, ""},
      {"127.0.0.01", true, false, ""},  // leading zero: a name of digit labels, not an address
      {std::string(64, 'a'), false, false, ""},
      {"a.b c", false, false, ""},
      {std::string("a\0b", 3), false, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidHost(c.host), c.valid) << c.host;
    EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
    // An empty url skips the DisplayURL check, so invalid hosts and the bare 63-byte label are
    // checked only for validity and loopback.
    if (!c.url.empty()) {
      EXPECT_EQ(DisplayURL(c.host, 4080), c.url) << c.host;
    }
  }
  // 253 bytes are allowed, 254 not.
  const std::string labels = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                             std::string(63, 'c') + ".";
  // Three 63-byte labels and three dots make 192 bytes; 61 more bytes give 253, the largest
  // allowed, and 62 more give 254.
  EXPECT_TRUE(IsValidHost(labels + std::string(61, 'd')));
  EXPECT_FALSE(IsValidHost(labels + std::string(62, 'd')));
  // Port 0 passes through as given; the IPv6 literal is bracketed because it holds a colon.
  EXPECT_EQ(ListenAddress("::1", 0), "[::1]:0");
  EXPECT_EQ(ListenAddress("localhost", 4080), "localhost:4080");
}

// Header values differ from hosts: a trailing dot on localhost and any case still count, an IPv6
// literal counts only in brackets, and text after the closing bracket other than ":port" is
// refused.
TEST(Host, LoopbackHostHeader) {
  struct Case {
    std::string value;
    bool loopback;
  } cases[] = {
      {"localhost", true},       {"localhost:4080", true},     {"LOCALHOST:1", true},
      {"localhost.", true},      {"127.0.0.1:4080", true},     {"127.255.0.1", true},
      {"[::1]:4080", true},      {"[::1]", true},              {"[::ffff:127.0.0.1]", true},
      {"", false},               {"evil.example", false},      {"localhost.evil", false},
      {"127.0.0.1.nip.io", false}, {"10.0.0.1:4080", false},   {"[::1", false},
      {"[::1]x", false},         {"::1", false},               {"[::2]:80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLoopbackHostHeader(c.value), c.loopback) << c.value;
}

}  // namespace
}  // namespace vorlane::serve
