#pragma once
// For tests only: an HTTPS server on 127.0.0.1 with a throwaway
// self-signed certificate (for 127.0.0.1 and localhost) made by openssl
// when it starts. It records every request and answers from a table of
// replies; clients trust it through SSL_CERT_FILE naming `cert_file()`.
// One connection at a time, one request per connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/process.h"

namespace vorlane::net::testing {

/// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string target;  ///< path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  /// The first value of `name` (compared without case), "" when absent.
  std::string Header(const std::string& name) const {
    for (const auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return "";
  }
};

/// What the server answers.
struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  ///< Content-Length is added
  std::string body;
  bool stall = false;  ///< read the request, then never answer
  /// Announce this many bytes more than `body` holds, send `body`, then
  /// hold the connection open without sending the rest.
  size_t promise_extra = 0;
};

class TlsServer {
 public:
  /// Writes cert.pem and key.pem into `dir` and starts listening.
  explicit TlsServer(const std::string& dir)
      : cert_(dir + "/cert.pem"), key_(dir + "/key.pem") {
    // A client that stops reading must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    Result<process::Output> made = process::Run(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key_, "-out", cert_, "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
        {.timeout_ms = 30000});
    if (!made.ok() || made->exit_code != 0)
      throw std::runtime_error("openssl could not make a certificate: " +
                               (made.ok() ? made->err : made.error().message));
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (ctx_ == nullptr || SSL_CTX_use_certificate_file(ctx_, cert_.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, key_.c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("cannot load the test certificate");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~TlsServer() {
    stop_ = true;
    thread_.join();
    for (auto& [ssl, fd] : stalled_) {
      SSL_free(ssl);
      ::close(fd);
    }
    ::close(listener_);
    SSL_CTX_free(ctx_);
  }
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  int port() const { return port_; }
  /// "https://127.0.0.1:<port>".
  std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  /// The certificate to trust.
  const std::string& cert_file() const { return cert_; }

  /// Answers requests for `target` (path and query) with `reply`; the
  /// replies of one target are given in turn, the last one repeated.
  void Route(const std::string& target, Reply reply) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[target].push_back(std::move(reply));
  }

  /// Answers `target` with `reply` from now on, whatever was queued.
  void Reroute(const std::string& target, Reply reply) {
    std::lock_guard<std::mutex> lock(mu_);
    routes_[target] = {std::move(reply)};
  }

  /// Every request received so far.
  std::vector<RecordedRequest> Requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      timeval tv{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        ::close(fd);
        continue;
      }
      RecordedRequest req;
      if (!ReadRequest(ssl, &req)) {
        SSL_free(ssl);
        ::close(fd);
        continue;
      }
      Reply reply = Answer(req);
      if (reply.stall) {
        stalled_.emplace_back(ssl, fd);
        continue;
      }
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
      for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
      out += "Content-Length: " + std::to_string(reply.body.size() + reply.promise_extra) + "\r\n";
      out += "Connection: close\r\n\r\n";
      out += reply.body;
      for (size_t off = 0; off < out.size();) {
        int n = SSL_write(ssl, out.data() + off, static_cast<int>(std::min<size_t>(out.size() - off, 1 << 16)));
        if (n <= 0) break;
        off += static_cast<size_t>(n);
      }
      if (reply.promise_extra > 0) {
        stalled_.emplace_back(ssl, fd);
        continue;
      }
      SSL_shutdown(ssl);
      SSL_free(ssl);
      ::close(fd);
    }
  }

  static bool ReadRequest(SSL* ssl, RecordedRequest* req) {
    std::string data;
    char buf[16384];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return false;
      data.append(buf, static_cast<size_t>(n));
    }
    std::string head = data.substr(0, head_end);
    std::string body = data.substr(head_end + 4);
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req->method = first.substr(0, sp1);
    req->target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t length = 0;
    for (size_t pos = line_end; pos != std::string::npos && pos < head.size();) {
      size_t next = head.find("\r\n", pos + 2);
      std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (strcasecmp(name.c_str(), "Content-Length") == 0) length = std::strtoul(value.c_str(), nullptr, 10);
        req->headers.emplace_back(name, value);
      }
      pos = next;
    }
    while (body.size() < length) {
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) return false;
      body.append(buf, static_cast<size_t>(n));
    }
    req->body = body;
    return true;
  }

  Reply Answer(const RecordedRequest& req) {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.push_back(req);
    auto it = routes_.find(req.target);
    if (it == routes_.end() || it->second.empty()) return Reply{404, {}, "no route\n"};
    Reply r = it->second.front();
    if (it->second.size() > 1) it->second.erase(it->second.begin());
    return r;
  }

  std::string cert_, key_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::map<std::string, std::vector<Reply>> routes_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::pair<SSL*, int>> stalled_;
};

}  // namespace vorlane::net::testing
