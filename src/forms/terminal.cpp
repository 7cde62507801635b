/*
 * Puts standard input into raw mode for one call of `body` and hands it a Terminal whose read,
 * write and size closures use the input descriptor and a separate drawing descriptor. The saved
 * mode, descriptors and earlier signal actions live in file-level plain data. This lets the
 * handler for the four listed signals restore the mode and show the cursor before the signal takes
 * its earlier action. `WithTerminal` fills that data and installs the handlers before switching to
 * raw mode, and removes them again on every path.
 */
#include "forms/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "base/fs.h"

namespace vorlane::forms {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr char kShowCursor[] = "\x1b[?25h";

// What a signal handler needs to give the terminal back. Plain data with
// constant initialisation, so the handler never meets a half-built object.
struct Saved {
  int in_fd;
  int out_fd;
  struct termios mode;
  struct sigaction old[std::size(kSignals)];
};
Saved g_saved;
// Set only while raw mode is in force, so a signal before `tcsetattr` succeeded, or after the
// normal restore, leaves the mode alone.
volatile sig_atomic_t g_active = 0;

void Restore() {
  ::tcsetattr(g_saved.in_fd, TCSANOW, &g_saved.mode);
  ssize_t ignored = ::write(g_saved.out_fd, kShowCursor, sizeof kShowCursor - 1);
  (void)ignored;
}

// Gives the terminal back, then lets the signal do what it did before.
void OnSignal(int sig) {
  if (g_active) {
    g_active = 0;
    Restore();
  }
  // Reinstalls the action saved for this signal and raises it again, so the default termination or
  // the earlier handler still runs once the terminal is back.
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &g_saved.old[i], nullptr);
  ::raise(sig);
}

// `poll` comes first so that a timeout gives an empty string instead of a blocking read; EINTR
// from either call retries with the full timeout again, and a read of 0 bytes is the end of input.
Result<std::string> ReadSome(int fd, int timeout_ms) {
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int rc = ::poll(&p, 1, timeout_ms);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return fs::ErrnoError("read", "terminal", errno);
    }
    if (rc == 0) return std::string();
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fs::ErrnoError("read", "terminal", errno);
    }
    if (n == 0) return MakeError("terminal input ended");
    return std::string(buf, static_cast<size_t>(n));
  }
}

// Asks the drawing descriptor first and falls back to standard input when that fails or reports 0
// columns; when both fail the result is 0 by 0, the unknown size.
TerminalSize Size(int out_fd, int in_fd) {
  struct winsize ws = {};
  if (::ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) {
    ws = {};
    if (::ioctl(in_fd, TIOCGWINSZ, &ws) != 0) ws = {};
  }
  return TerminalSize{ws.ws_col, ws.ws_row};
}

}  // namespace

Status WithTerminal(const std::function<Status(Terminal&)>& body) {
  const int in_fd = STDIN_FILENO;
  struct termios mode;
  if (!::isatty(in_fd) || ::tcgetattr(in_fd, &mode) != 0)
    return MakeError("standard input is not a terminal");

  int out_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  bool own_out = out_fd >= 0;
  if (!own_out) {
    if (!::isatty(STDERR_FILENO)) return MakeError("no terminal to draw the form on");
    out_fd = STDERR_FILENO;
  }

  // Stored before the handlers are installed, so a signal arriving in between finds complete data;
  // `g_active` is still 0 then, so nothing is restored.
  g_saved.in_fd = in_fd;
  g_saved.out_fd = out_fd;
  g_saved.mode = mode;
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &sa, &g_saved.old[i]);

  struct termios raw = mode;
  // Without ICRNL, Enter arrives as "\r"; without IXON, Ctrl-S and Ctrl-Q reach the form; without
  // ISIG, Ctrl-C arrives as byte 0x03 instead of raising SIGINT.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // A read blocks until at least one byte is there; timeouts come only from `poll` in `ReadSome`.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  Status result;
  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) {
    result = fs::ErrnoError("tcsetattr", "terminal", errno);
  } else {
    g_active = 1;
    Terminal term;
    term.read = [in_fd](int timeout_ms) { return ReadSome(in_fd, timeout_ms); };
    // A terminal that cannot be drawn on is no error: the keys still decide.
    term.write = [out_fd](std::string_view bytes) { fs::WriteAll(out_fd, bytes); };
    term.size = [out_fd, in_fd] { return Size(out_fd, in_fd); };
    result = body(term);
    // Cleared before restoring, so a signal arriving now does not restore a second time.
    g_active = 0;
    Restore();
  }
  // Reached also when `tcsetattr` failed, so the handlers never outlive this call.
  for (size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &g_saved.old[i], nullptr);
  if (own_out) ::close(out_fd);
  return result;
}

}  // namespace vorlane::forms
