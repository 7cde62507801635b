#pragma once
// A `vorlane serve` running in the background for a test, and a small HTTP
// client to ask it.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace vorlane::testing {

/// One HTTP reply.
struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  ///< names in lower case
  std::string body;
  /// The header `name` (lower case), "" when absent.
  std::string Header(const std::string& name) const;
};

/// Sends one request to 127.0.0.1:`port` and reads the reply (the
/// connection closes after it). `host` is the Host header; none sends none.
HttpReply HttpRequest(int port, const std::string& method, const std::string& target,
                      const std::optional<std::string>& host);

/// `vorlane serve --port 0` and `args` in the project, started and waited
/// for until it has printed its start-up lines (or has ended). Stopped when
/// destroyed.
class ServeProcess {
 public:
  ServeProcess(const TempProject& p, const std::vector<std::string>& args = {},
               const RunOptions& opts = {});
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  /// True when the start-up lines came and the port is known.
  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  /// What the server printed on standard output before serving.
  const std::string& out() const { return out_; }
  /// Everything it has written on standard error so far.
  std::string Err();

  /// A request with the Host header "127.0.0.1:<port>".
  HttpReply Get(const std::string& target, const std::string& method = "GET") const;

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1, err_fd_ = -1;
  int port_ = 0;
  std::string out_, err_;
};

}  // namespace vorlane::testing
