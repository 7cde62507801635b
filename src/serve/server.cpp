#include "serve/server.h"

#include <signal.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <exception>
#include <thread>

#include "base/fs.h"
#include "serve/host.h"

namespace vorlane::serve {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// The text of a system error as the other file errors of the program read
// ("address already in use"); the library's own text for other categories.
std::string errorText(const boost::system::error_code& ec) {
  if (ec.category() == boost::system::system_category() ||
      ec.category() == boost::system::generic_category())
    return fs::ErrnoText(ec.value());
  return ec.message();
}

// Accept failures that pass: the process ran out of descriptors or memory
// for a moment, or the peer gave up before it was accepted.
bool temporary(const boost::system::error_code& ec) {
  switch (ec.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case EINTR:
    case EAGAIN:
    case EPROTO:
      return ec.category() == boost::system::system_category();
    default:
      return false;
  }
}

void writeBadRequest(tcp::socket& sock) {
  static constexpr std::string_view kReply =
      "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Connection: close\r\n\r\n400 Bad Request";
  boost::system::error_code ec;
  asio::write(sock, asio::buffer(kReply.data(), kReply.size()), ec);
}

// One connection: requests answered in turn until the client closes it or
// asks to. Nothing that a request does may end the process.
void session(tcp::socket sock, const Snapshot& snap) {
  try {
    boost::beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.header_limit(1 << 20);  // browsers send every cookie of localhost
      boost::system::error_code ec;
      http::read(sock, buffer, parser, ec);
      if (ec) {
        if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
          writeBadRequest(sock);
        break;
      }
      const http::request<http::string_body>& req = parser.get();
      Request r;
      r.method = std::string(req.method_string());
      r.target = std::string(req.target());
      if (auto it = req.find(http::field::host); it != req.end())
        r.host = std::string(it->value());
      Response resp;
      try {
        resp = Route(r, snap);
      } catch (const std::exception&) {
        resp = ErrorReply(500, "internal error");
      }
      http::response<http::string_body> res{static_cast<http::status>(resp.status),
                                            req.version()};
      res.set(http::field::content_type, resp.content_type);
      if (resp.nosniff) res.set("X-Content-Type-Options", "nosniff");
      res.keep_alive(req.keep_alive());
      if (req.method() == http::verb::head) {
        res.content_length(resp.body.size());
      } else {
        res.body() = std::move(resp.body);
        res.prepare_payload();
      }
      http::write(sock, res, ec);
      if (ec || !res.keep_alive()) break;
    }
    boost::system::error_code ignored;
    sock.shutdown(tcp::socket::shutdown_send, ignored);
  } catch (const std::exception&) {
    // The connection is dropped; the server goes on.
  }
}

}  // namespace

struct Listener::Impl {
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  tcp::endpoint bound;
};

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::Listener(Listener&&) noexcept = default;
Listener& Listener::operator=(Listener&&) noexcept = default;
Listener::~Listener() = default;

Result<Listener> Listener::Open(const std::string& host, int64_t port) {
  if (port < 0 || port > 65535)
    return MakeError("listen tcp: address " + std::to_string(port) + ": invalid port");
  const std::string address = ListenAddress(host, port);
  auto fail = [&](const std::string& cause) { return MakeError("listen tcp " + address + ": " + cause); };
  auto impl = std::make_unique<Impl>();
  boost::system::error_code ec;
  asio::ip::address ip = asio::ip::make_address(host, ec);
  if (ec) {
    // A host name: listen on its first IPv4 address, else its first one.
    tcp::resolver resolver(impl->ioc);
    const tcp::resolver::results_type found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
    if (ec || found.empty())
      return fail("lookup " + host + ": " + (ec ? errorText(ec) : "no such host"));
    ip = found.begin()->endpoint().address();
    for (const auto& entry : found) {
      if (entry.endpoint().address().is_v4()) {
        ip = entry.endpoint().address();
        break;
      }
    }
  }
  const tcp::endpoint ep(ip, static_cast<unsigned short>(port));
  tcp::acceptor& acc = impl->acceptor;
  if (acc.open(ep.protocol(), ec); ec) return fail("socket: " + errorText(ec));
  acc.set_option(asio::socket_base::reuse_address(true), ec);
  if (acc.bind(ep, ec); ec) return fail("bind: " + errorText(ec));
  if (acc.listen(asio::socket_base::max_listen_connections, ec); ec)
    return fail("listen: " + errorText(ec));
  impl->bound = acc.local_endpoint(ec);
  if (ec) return fail(errorText(ec));
  return Listener(std::move(impl));
}

int Listener::port() const { return impl_->bound.port(); }

bool Listener::loopback() const {
  const asio::ip::address a = impl_->bound.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).is_loopback();
  return a.is_loopback();
}

Status Listener::Serve(const Snapshot& snap) {
  // A client that leaves early must not end the process with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    tcp::socket sock(impl_->ioc);
    boost::system::error_code ec;
    impl_->acceptor.accept(sock, ec);
    if (ec) {
      if (!temporary(ec)) return MakeError("accept: " + errorText(ec));
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(1000));
      continue;
    }
    pause = std::chrono::milliseconds(5);
    try {
      std::thread(session, std::move(sock), std::cref(snap)).detach();
    } catch (const std::system_error&) {
      // No thread to be had: this connection closes, the next may fare better.
    }
  }
}

}  // namespace vorlane::serve
