/*
 * Starts the vorlane binary's serve command as a child process with its output on pipes, waits
 * until it prints its start-up lines, reads the bound port from them, and sends one-shot HTTP/1.1
 * requests to it over loopback. The ServeProcess constructor builds argv and an edited
 * environment, spawns the child, then polls standard output; the destructor kills and reaps the
 * child and closes both read ends. Standard error is non-blocking and is only collected when Err()
 * is called, so it holds what had arrived by then. HttpRequest parses status, lower-cased headers
 * and body, and reports failures through gtest rather than throwing.
 */
#include "serve_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace vorlane::testing {

namespace {

// Upper bound on the wait for the start-up lines; a server still silent after a minute counts as a
// failure.
constexpr auto kStartLimit = std::chrono::seconds(60);
// The constructor stops reading standard output once this text appears, so it must match the
// server's last start-up line exactly, newline included.
const std::string kLastStartLine = "Press Ctrl+C to stop.\n";

// Copies the parent's environment minus every entry that starts with one of remove_env_prefixes or
// sets a key named in set_env, then appends the set_env pairs, so an overridden key appears once:
// TZ=UTC in the parent with set_env {TZ: BRT3} leaves only TZ=BRT3.
std::vector<std::string> childEnvironment(const process::Options& po) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    bool drop = false;
    for (const std::string& prefix : po.remove_env_prefixes)
      if (kv.compare(0, prefix.size(), prefix) == 0) drop = true;
    for (const auto& [k, v] : po.set_env)
      if (kv.compare(0, k.size() + 1, k + "=") == 0) drop = true;
    if (!drop) env.push_back(kv);
  }
  for (const auto& [k, v] : po.set_env) env.push_back(k + "=" + v);
  return env;
}

// Reads what `fd` holds now without waiting.
void drain(int fd, std::string* into) {
  char buf[4096];
  // Needs a non-blocking fd: read returns -1 (EAGAIN) when nothing is pending and 0 at end of
  // file, and either one ends the loop.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return;
    into->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

// Exact-key lookup; HttpRequest stores names lower-cased, so callers must pass lower case.
std::string HttpReply::Header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

HttpReply HttpRequest(int port, const std::string& method, const std::string& target,
                      const std::optional<std::string>& host) {
  HttpReply reply;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The receive timeout keeps a server that never answers or never closes from hanging the test
  // for more than 30 seconds.
  timeval tv{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ADD_FAILURE() << "connect to port " << port << ": " << std::strerror(errno);
    ::close(fd);
    return reply;
  }
  std::string req = method + " " + target + " HTTP/1.1\r\n";
  if (host) req += "Host: " + *host + "\r\n";
  // Connection: close makes the server end the connection after the reply, and that close is what
  // ends the recv loop below.
  req += "Connection: close\r\n\r\n";
  ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string raw;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  const size_t headEnd = raw.find("\r\n\r\n");
  // Anything not starting with the HTTP/1.1 status line or lacking the blank line after the
  // headers is reported, and the reply keeps status 0.
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) {
    ADD_FAILURE() << "not an HTTP reply: " << raw;
    return reply;
  }
  // The three status digits sit at offsets 9 to 11: "HTTP/1.1 404 Not Found" gives 404.
  reply.status = std::stoi(raw.substr(9, 3));
  // Header lines begin after the status line's CRLF; the last header's CRLF is the first half of
  // the CRLFCRLF at headEnd, so pos lands exactly on headEnd and the loop stops.
  size_t pos = raw.find("\r\n") + 2;
  while (pos < headEnd) {
    const size_t eol = raw.find("\r\n", pos);
    const std::string line = raw.substr(pos, eol - pos);
    const size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    // Names are lower-cased so lookups ignore the server's capitalisation; a repeated header keeps
    // only its last value.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t v = colon + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    reply.headers[name] = line.substr(v);
    pos = eol + 2;
  }
  // The body is everything after the blank line, taken as is without Content-Length or chunked
  // decoding.
  reply.body = raw.substr(headEnd + 4);
  return reply;
}

ServeProcess::ServeProcess(const TempProject& p, const std::vector<std::string>& args,
                           const RunOptions& opts) {
  const process::Options po = p.RunSettings(opts);
  // Port 0 lets the server choose a free port, which is read back from its start-up output; the
  // caller's args follow.
  std::vector<std::string> argv{VorlaneBinary(), "serve", "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // cargv and cenv point into the strings of argv and env, which must stay alive and unchanged
  // until posix_spawn returns.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env = childEnvironment(po);
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child gets /dev/null as standard input and the pipes' write ends as standard output and
  // error; since the originals are O_CLOEXEC, only the dup2 copies survive exec.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
  // posix_spawn_file_actions_addchdir_np, a glibc extension, runs the child in the project
  // directory.
  posix_spawn_file_actions_addchdir_np(&fa, po.dir.c_str());
  const int rc = ::posix_spawn(&pid_, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent has closed its write ends, so reads see end of file once the child exits instead of
  // blocking.
  out_fd_ = outPipe[0];
  // Standard error is made non-blocking so Err() can drain it without waiting; standard output
  // stays blocking and is guarded by poll below.
  err_fd_ = errPipe[0];
  ::fcntl(err_fd_, F_SETFL, O_NONBLOCK);
  if (rc != 0) {
    ADD_FAILURE() << "posix_spawn: " << std::strerror(rc);
    pid_ = -1;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (out_.find(kLastStartLine) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ADD_FAILURE() << "the server printed no start-up lines: " << out_ << Err();
      return;
    }
    pollfd pfd{out_fd_, POLLIN, 0};
    // A poll timeout or interruption loops back to recheck the deadline before waiting again.
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n <= 0) return;  // ended before serving: the caller looks at out() and Err()
    out_.append(buf, static_cast<size_t>(n));
  }
  const size_t at = out_.find("listening on http://");
  const size_t eol = out_.find('\n', at);
  const size_t colon = out_.rfind(':', eol);
  if (at == std::string::npos || colon == std::string::npos || colon < at) {
    ADD_FAILURE() << "no address in " << out_;
    return;
  }
  port_ = std::stoi(out_.substr(colon + 1, eol - colon - 1));
}

ServeProcess::~ServeProcess() {
  // SIGKILL followed by waitpid reaps the child, so no zombie outlives the test.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

std::string ServeProcess::Err() {
  if (err_fd_ >= 0) drain(err_fd_, &err_);
  return err_;
}

HttpReply ServeProcess::Get(const std::string& target, const std::string& method) const {
  // Always names the loopback address and the server's own port, a Host value the server accepts.
  return HttpRequest(port_, method, target, "127.0.0.1:" + std::to_string(port_));
}

}  // namespace vorlane::testing
