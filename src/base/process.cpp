/*
 * Starts external programs with posix_spawn and reports how they ended. Run resolves argv[0]
 * through LookPath, checks the working directory and builds the child's environment with BuildEnv.
 * It then either leaves the terminal to the child (RunAttached) or connects pipes, feeding
 * stdin_data and collecting stdout and stderr in one poll loop before reaping the child. A
 * positive timeout puts the child in its own process group so the whole group can be killed with
 * SIGKILL. Each successful path ends with decodeWaitStatus filling the Output, which ExitText
 * turns into a short message.
 */
#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "base/fs.h"
#include "base/path.h"
#include "base/text.h"

// The process environment, read by BuildEnv when no complete environment is supplied.
extern char** environ;

namespace vorlane::process {

namespace {

/// A child starts with no signal blocked and the signals we may ignore or
/// handle back at their defaults, whatever this process did with them.
void resetChildSignals(posix_spawnattr_t& attr) {
  sigset_t empty_mask, default_sigs;
  sigemptyset(&empty_mask);
  // These settings take effect only because both callers also set POSIX_SPAWN_SETSIGMASK and
  // POSIX_SPAWN_SETSIGDEF. Resetting SIGINT and SIGQUIT matters because RunAttached ignores them
  // in this process, and an ignored disposition would otherwise carry into the child's program.
  posix_spawnattr_setsigmask(&attr, &empty_mask);
  sigemptyset(&default_sigs);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTTIN, SIGTTOU})
    sigaddset(&default_sigs, sig);
  posix_spawnattr_setsigdefault(&attr, &default_sigs);
}

/// How a child ended, from its wait status, into `out`.
void decodeWaitStatus(int status, Output& out) {
  // A death by signal sets exit_code to -1 so it cannot read as success. A status that is neither
  // an exit nor a signal leaves `out` as it was.
  if (WIFEXITED(status)) {
    out.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    out.signaled = true;
    out.term_signal = WTERMSIG(status);
    out.exit_code = -1;
  }
}

Error ExecError(std::string_view name, std::string reason) {
  // Every lookup failure carries kNotFound and takes the form "exec: <quoted name>: <reason>".
  return MakeError("exec: " + text::Quote(name) + ": " + reason, ErrorKind::kNotFound);
}

// Empty when `file` is an executable regular file, else the reason why not.
std::string CheckExecutable(const std::string& file) {
  struct stat st;
  // Each check returns the system error text for the first problem found. The order is: the stat
  // failure message, EISDIR for a directory, EACCES for any other non-regular file, then the
  // eaccess result, which tests execute permission for the effective user and group.
  if (::stat(file.c_str(), &st) != 0) return fs::ErrnoError("stat", file, errno).message;
  if (S_ISDIR(st.st_mode)) return fs::ErrnoText(EISDIR);
  if (!S_ISREG(st.st_mode)) return fs::ErrnoText(EACCES);
  if (::eaccess(file.c_str(), X_OK) != 0) return fs::ErrnoText(errno);
  return "";
}

int64_t NowMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // The monotonic clock keeps deadlines unaffected by changes to the wall clock. For example, 5 s
  // plus 250000000 ns gives 5250.
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The child's environment: the one given whole, or ours without the
// removed prefixes, then set_env.
std::vector<std::string> BuildEnv(const Options& opts) {
  // A complete environment is returned as given, with no prefix removal and no set_env applied.
  if (opts.env) return *opts.env;
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool drop = false;
    for (const std::string& prefix : opts.remove_env_prefixes)
      if (!prefix.empty() && entry.substr(0, prefix.size()) == prefix) drop = true;
    if (!drop) env.emplace_back(entry);
  }
  // The first entry named `key` is overwritten in place, keeping its position, and any later entry
  // with the same name is blanked. With A=1 and A=2 present and A set to 3, the result holds only
  // A=3, where A=1 was. A name not present is appended.
  for (const auto& [key, value] : opts.set_env) {
    std::string want = key + "=";
    bool replaced = false;
    for (std::string& entry : env) {
      if (entry.compare(0, want.size(), want) == 0) {
        if (!replaced) {
          entry = want + value;
          replaced = true;
        } else {
          entry.clear();  // a duplicate of the same name: drop it
        }
      }
    }
    if (!replaced) env.push_back(want + value);
  }
  // Blanked entries are erased only after the loops, so the range-for above never walks a vector
  // that is shrinking.
  std::erase_if(env, [](const std::string& s) { return s.empty(); });
  return env;
}

void CloseFd(int& fd) {
  // Resetting to -1 makes repeated calls harmless and lets the poll loop and close_all treat -1 as
  // closed.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Writes as much of `data` from `*off` as the pipe takes now. Returns
// false when the reader is gone or the write failed; a SIGPIPE raised by
// the write is consumed so it cannot end this process.
bool WriteSome(int fd, const std::string& data, size_t* off) {
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigset_t pending;
  // SIGPIPE is recorded as pending before the write, so only a signal raised by this write is
  // consumed later. A SIGPIPE that was already pending is left for the process.
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  // Blocking SIGPIPE turns the signal raised by a write to a closed pipe into a pending signal
  // instead of a delivered one.
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  bool ok = true;
  ssize_t n = ::write(fd, data.data() + *off, data.size() - *off);
  // A short write only advances *off. EINTR and EAGAIN count as success with nothing written, and
  // the poll loop calls again.
  if (n >= 0) {
    *off += static_cast<size_t>(n);
  } else if (errno != EINTR && errno != EAGAIN) {
    ok = false;
    if (errno == EPIPE && !was_pending) {
      struct timespec zero = {0, 0};
      // A zero timeout takes the pending SIGPIPE without waiting, before the old mask is restored
      // and would let it through.
      while (sigtimedwait(&pipe_set, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  return ok;
}

}  // namespace

Result<std::string> LookPath(std::string_view name) {
  std::string file(name);
  // A name containing '/' is checked as given, relative to the current directory, with no PATH
  // search.
  if (file.find('/') != std::string::npos) {
    std::string reason = CheckExecutable(file);
    if (reason.empty()) return file;
    return ExecError(name, reason);
  }
  // An empty name skips the search and falls through to the not-found error.
  if (!file.empty()) {
    const char* path_env = std::getenv("PATH");
    std::string_view list = path_env != nullptr ? path_env : "";
    // Each colon-separated entry is tried in order, including the text after the last colon. With
    // PATH "/bin::x:/usr/bin" the candidates are /bin and /usr/bin, and the first executable one
    // wins.
    while (true) {
      size_t colon = list.find(':');
      std::string_view dir = list.substr(0, colon);
      // Empty and relative entries would search the current directory,
      // where a checked-out repository could plant a program.
      if (path::IsAbs(dir)) {
        std::string candidate = path::Join(dir, file);
        if (CheckExecutable(candidate).empty()) return candidate;
      }
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  return ExecError(name, "executable file not found in $PATH");
}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::string ExitText(const Output& out) {
  // A strsignal description has its first letter lower-cased, so one starting "Killed" gives
  // "signal: killed". With no description the word is "killed". A normal exit with code 3 gives
  // "exit status 3".
  if (out.signaled) {
    const char* name = out.term_signal > 0 ? ::strsignal(out.term_signal) : nullptr;
    std::string word = name != nullptr ? name : "killed";
    if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z') word[0] = static_cast<char>(word[0] - 'A' + 'a');
    return "signal: " + word;
  }
  return "exit status " + std::to_string(out.exit_code);
}

namespace {

// Runs `prog` with our own standard streams, ignoring SIGINT and SIGQUIT
// while waiting for it.
Result<Output> RunAttached(const std::string& prog, std::vector<char*>& argp,
                           std::vector<char*>& envp, const Options& opts) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!opts.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, opts.dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  resetChildSignals(attr);

  // SIGINT and SIGQUIT are ignored in this process before the spawn, so an interrupt typed at the
  // terminal stops only the child. The child shares our process group and gets default handling
  // back through resetChildSignals.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = -1;
  int spawn_err = ::posix_spawn(&pid, prog.c_str(), &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  int wait_err = 0;
  if (spawn_err == 0) {
    for (;;) {
      // waitpid is retried after EINTR, and any other failure is kept in wait_err. The previous
      // handlers are restored before either error is returned.
      pid_t r = ::waitpid(pid, &status, 0);
      if (r == pid) break;
      if (r < 0 && errno != EINTR) {
        wait_err = errno;
        break;
      }
    }
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (spawn_err != 0) {
    Error e = fs::ErrnoError("fork/exec", prog, spawn_err);
    e.kind = ErrorKind::kNotFound;
    return e;
  }
  if (wait_err != 0) return MakeError(std::string("wait: ") + fs::ErrnoText(wait_err));
  Output result;
  decodeWaitStatus(status, result);
  return result;
}

}  // namespace

Result<Output> Run(const std::vector<std::string>& argv, const Options& opts) {
  // The checks run in this order: empty argv, program lookup, then the working directory. A bad
  // dir is therefore reported as a chdir error before anything is spawned.
  if (argv.empty()) return MakeError("exec: no command", ErrorKind::kNotFound);
  Result<std::string> prog = LookPath(argv[0]);
  if (!prog.ok()) return std::move(prog).take_error();
  if (!opts.dir.empty()) {
    struct stat st;
    if (::stat(opts.dir.c_str(), &st) != 0) return fs::ErrnoError("chdir", opts.dir, errno);
    if (!S_ISDIR(st.st_mode)) return fs::ErrnoError("chdir", opts.dir, ENOTDIR);
  }

  // env and args own the strings whose buffers envp and argp point into, and both stay alive
  // across posix_spawn. Both pointer arrays end in nullptr.
  std::vector<std::string> env = BuildEnv(opts);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args(argv);
  std::vector<char*> argp;
  argp.reserve(args.size() + 1);
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  // The attached path ignores stdin_data, the output options and the timeout.
  if (opts.attach_terminal) return RunAttached(*prog, argp, envp, opts);

  // Pipes: [0] read end, [1] write end; all close-on-exec in this process.
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  auto close_all = [&]() {
    for (int* p : {in_pipe, out_pipe, err_pipe}) {
      CloseFd(p[0]);
      CloseFd(p[1]);
    }
  };
  auto pipe_error = [&](int err) {
    close_all();
    return MakeError(std::string("pipe: ") + fs::ErrnoText(err));
  };
  // Without stdin_data no pipe is made and the child reads /dev/null. Our pipe ends are
  // close-on-exec so the child does not inherit them, but the dup2 copies onto 0, 1 and 2 are not
  // close-on-exec.
  if (opts.stdin_data && ::pipe2(in_pipe, O_CLOEXEC) != 0) return pipe_error(errno);
  const bool capture_out = !opts.inherit_stdout && !opts.discard_output;
  // With combine_output and stdout captured there is no stderr pipe. Instead, fd 2 is pointed at
  // the stdout pipe below, so both streams land in result.out in arrival order. An output that is
  // neither captured nor discarded gets no file action and stays shared with this process.
  const bool capture_err =
      !opts.inherit_stderr && !opts.discard_output && !(opts.combine_output && capture_out);
  if (capture_out && ::pipe2(out_pipe, O_CLOEXEC) != 0) return pipe_error(errno);
  if (capture_err && ::pipe2(err_pipe, O_CLOEXEC) != 0) return pipe_error(errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (opts.stdin_data) {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (opts.discard_output) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    if (capture_out) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    if (capture_err) posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    if (opts.combine_output && capture_out && !opts.inherit_stderr)
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  }
  if (!opts.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, opts.dir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // With a time limit the child leads its own process group, so that the
  // whole group (grandchildren too) can be killed on expiry. Without one it
  // stays in ours and so receives the terminal's interrupt with us.
  if (opts.timeout_ms > 0) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  resetChildSignals(attr);

  pid_t pid = -1;
  int spawn_err = ::posix_spawn(&pid, prog->c_str(), &actions, &attr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends belong to the child now.
  CloseFd(in_pipe[0]);
  // If the child's write ends stayed open here, read would never return 0 on our side and the loop
  // would never end.
  CloseFd(out_pipe[1]);
  CloseFd(err_pipe[1]);
  if (spawn_err != 0) {
    close_all();
    Error e = fs::ErrnoError("fork/exec", *prog, spawn_err);
    e.kind = ErrorKind::kNotFound;
    return e;
  }

  Output result;
  // A deadline of 0 means no limit. A timeout of 2000 ms started at 10000 gives 12000.
  const int64_t deadline = opts.timeout_ms > 0 ? NowMs() + opts.timeout_ms : 0;
  size_t in_off = 0;
  int held_stdin = -1;  // the writing end kept open for hold_stdin_open
  auto done_writing = [&]() {
    // With hold_stdin_open the write end is moved out of in_pipe, so the loop stops polling it.
    // The child then sees no EOF on stdin until after it has been reaped.
    if (opts.hold_stdin_open) {
      held_stdin = in_pipe[1];
      in_pipe[1] = -1;
    } else {
      CloseFd(in_pipe[1]);
    }
  };
  // Non-blocking writes keep a full stdin pipe from stalling the loop while the child is itself
  // blocked writing output we have not yet read.
  if (in_pipe[1] >= 0) {
    ::fcntl(in_pipe[1], F_SETFL, ::fcntl(in_pipe[1], F_GETFL) | O_NONBLOCK);
    // Empty stdin_data finishes writing at once.
    if (opts.stdin_data->empty()) done_writing();
  }
  // The negative pid addresses the process group the child leads. This is reached only when
  // timeout_ms > 0, the case in which that group was created.
  auto kill_group = [&]() {
    ::kill(-pid, SIGKILL);
    result.timed_out = true;
  };

  // Feed stdin and drain stdout/stderr together until the child closes
  // its output (or the time runs out).
  char buf[65536];
  // The loop runs until every pipe end we poll is closed or the time runs out.
  while (!result.timed_out && (in_pipe[1] >= 0 || out_pipe[0] >= 0 || err_pipe[0] >= 0)) {
    struct pollfd fds[3];
    int nfds = 0;
    int idx_in = -1, idx_out = -1, idx_err = -1;
    if (in_pipe[1] >= 0) {
      idx_in = nfds;
      fds[nfds++] = {in_pipe[1], POLLOUT, 0};
    }
    if (out_pipe[0] >= 0) {
      idx_out = nfds;
      fds[nfds++] = {out_pipe[0], POLLIN, 0};
    }
    if (err_pipe[0] >= 0) {
      idx_err = nfds;
      fds[nfds++] = {err_pipe[0], POLLIN, 0};
    }
    // A value of -1 makes poll wait without limit when there is no deadline. Otherwise poll waits
    // at most the milliseconds left.
    int wait_ms = -1;
    if (deadline != 0) {
      int64_t left = deadline - NowMs();
      if (left <= 0) {
        kill_group();
        break;
      }
      wait_ms = static_cast<int>(left);
    }
    int n = ::poll(fds, nfds, wait_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other poll failure ends the exchange. Output read so far is kept, and the child is
      // still reaped below.
      break;
    }
    if (n == 0) continue;  // the deadline check above handles expiry
    if (idx_in >= 0 && fds[idx_in].revents != 0) {
      // A failed write closes our end, which the child sees as EOF on stdin.
      if (!WriteSome(in_pipe[1], *opts.stdin_data, &in_off))
        CloseFd(in_pipe[1]);
      else if (in_off == opts.stdin_data->size())
        done_writing();
    }
    for (auto [idx, fd, sink] : {std::tuple{idx_out, &out_pipe[0], &result.out},
                                 std::tuple{idx_err, &err_pipe[0], &result.err}}) {
      // Both output pipes are handled alike. POLLHUP also lands here; read then returns 0 and the
      // end is closed.
      if (idx < 0 || fds[idx].revents == 0) continue;
      ssize_t got = ::read(*fd, buf, sizeof buf);
      if (got > 0) {
        sink->append(buf, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        CloseFd(*fd);
      }
    }
  }
  // Any pipe end still open, for example after a timeout, is closed here; held_stdin is not part
  // of this.
  close_all();

  int status = 0;
  for (;;) {
    pid_t r;
    // While a deadline is pending, the child is polled with WNOHANG every 5 ms, so a child that
    // closed its outputs but keeps running is still killed on time. Once it is killed, timed_out
    // switches this loop to a blocking wait.
    if (deadline != 0 && !result.timed_out) {
      r = ::waitpid(pid, &status, WNOHANG);
      if (r == 0) {
        if (NowMs() >= deadline) {
          kill_group();
          continue;
        }
        ::poll(nullptr, 0, 5);
        continue;
      }
    } else {
      r = ::waitpid(pid, &status, 0);
    }
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      int err = errno;
      CloseFd(held_stdin);
      return MakeError(std::string("wait: ") + fs::ErrnoText(err));
    }
  }
  // The held stdin end is closed only now, after the child has been reaped.
  CloseFd(held_stdin);
  decodeWaitStatus(status, result);
  return result;
}

}  // namespace vorlane::process
