#pragma once
// A command on a real pseudo-terminal: a private tmux server (its socket in
// the project's temporary directory) running one command in a detached
// session, driven with keys and read back from the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace vorlane::testing {

class TmuxSession {
 public:
  /// Starts `command` (a shell command line) in the project directory.
  TmuxSession(const TempProject& p, const std::string& command)
      : p_(p), socket_(p.root() + "/tmux.sock") {
    RunResult r = Exec({"new-session", "-d", "-x", "100", "-y", "30", "-s", "t", "-c", p.dir(),
                        command});
    started_ = r.status == 0;
    EXPECT_TRUE(started_) << r.err;
  }
  ~TmuxSession() { Exec({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// Sends tmux key names (Enter, Down, C-c, BSpace).
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    Exec(args);
  }
  /// Types `text` literally.
  void Type(const std::string& text) { Exec({"send-keys", "-t", "t", "-l", text}); }

  /// Waits until the screen shows `needle`; false (and a test failure
  /// showing the screen) after 20 seconds.
  bool WaitFor(const std::string& needle) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (started_ && std::chrono::steady_clock::now() < deadline) {
      screen_ = Exec({"capture-pane", "-p", "-t", "t"}).out;
      if (screen_.find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "waiting for " << needle << ", the screen shows:\n" << screen_;
    return false;
  }

 private:
  RunResult Exec(std::vector<std::string> args) {
    std::vector<std::string> argv{"tmux", "-S", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return p_.Exec(argv);
  }

  const TempProject& p_;
  std::string socket_;
  std::string screen_;
  bool started_ = false;
};

/// A shell command line that runs vorlane with `args` (each single-quoted),
/// standard output sent to out.txt so that the screen shows only the form,
/// then prints "[exit N]" and waits to be killed.
inline std::string VorlaneOnTerminal(const std::vector<std::string>& args) {
  std::string line = "'" + VorlaneBinary() + "'";
  for (const std::string& a : args) line += " '" + a + "'";
  return line + " > out.txt; echo \"[exit $?]\"; sleep 600";
}

}  // namespace vorlane::testing
