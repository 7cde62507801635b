#include <ostream>

#include "commands/commands.h"
#include "config/config.h"
#include "i18n/i18n.h"
#include "serve/host.h"
#include "serve/server.h"

namespace vorlane::commands {

namespace {

void warnIfExposed(cli::Command& cmd, const std::string& host, int64_t port) {
  if (serve::IsLoopbackHost(host)) return;
  cmd.Err() << "WARNING: vorlane serve is binding to " << host << ":" << port
            << " \u2014 the governance chain (ADRs, REQs, roadmaps) will be readable without "
               "authentication by any device that can reach it.\n";
  cmd.Err().flush();
}

}  // namespace

std::unique_ptr<cli::Command> newServeCmd() {
  auto c = cli::NewCommand("serve", "");
  c->short_lazy = [] { return i18n::T("serve.description"); };
  c->flags.Int("port", 0, 4080, "Port to listen on");
  c->flags.String("host", 0, "127.0.0.1",
                  "Host to bind to (loopback only by default; use 0.0.0.0 to expose on the "
                  "network)");
  // Positional words are accepted and ignored.
  c->run = [](cli::Command& cmd, const cli::Args&) -> Status {
    const std::string host = cmd.GetString("host");
    const int64_t port = cmd.GetInt("port");
    if (!serve::IsValidHost(host))
      return MakeError("invalid --host value: " + host +
                       "\n--host must be \"localhost\", a valid IPv4/IPv6 address, or an "
                       "RFC-1123 hostname");
    // The configuration is read once; documents are read at every request.
    VORLANE_TRY(cfg, config::Load());
    Result<serve::Listener> listener = serve::Listener::Open(host, port);
    if (!listener.ok()) {
      warnIfExposed(cmd, host, port);
      return std::move(listener).take_error();
    }
    warnIfExposed(cmd, host, listener->port());
    // Once these lines are out, the server answers: a script may wait for them.
    cmd.Out() << "vorlane serve \u2014 listening on " << serve::DisplayURL(host, listener->port())
              << "\nPress Ctrl+C to stop.\n";
    cmd.Out().flush();
    // Never freed: detached connection threads refer to it until the process ends.
    const auto* snap = new serve::Snapshot{std::move(cfg), listener->loopback()};
    return listener->Serve(*snap);
  };
  return c;
}

}  // namespace vorlane::commands
