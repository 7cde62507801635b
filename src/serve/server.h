#pragma once
// The HTTP listener: one thread per connection, every request answered by
// Route.
#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"
#include "serve/routes.h"

namespace vorlane::serve {

/// A TCP listener on the address `serve` was given.
class Listener {
 public:
  /// Listens on `host` (a literal or a name to look up) and `port` (0 for
  /// any free port). Fails with "listen tcp: address <port>: invalid port"
  /// for a port outside 0–65535, and with "listen tcp <address>: <cause>"
  /// when the name does not resolve or the socket cannot be bound.
  static Result<Listener> Open(const std::string& host, int64_t port);

  Listener(Listener&&) noexcept;
  Listener& operator=(Listener&&) noexcept;
  ~Listener();

  /// The port actually bound (the chosen one when 0 was asked for).
  int port() const;
  /// True when the bound address is a loopback address.
  bool loopback() const;

  /// Accepts connections until accepting fails for good, serving each on a
  /// thread of its own with `snap`, which must outlive every connection
  /// (the server runs until the process ends). Returns the accept error.
  Status Serve(const Snapshot& snap);

 private:
  struct Impl;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlane::serve
