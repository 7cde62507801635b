#pragma once
// The command tree: nested commands with flags, argument checks, handlers,
// generated help and usage texts, and the silence marks the shell relies on.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/flags.h"

namespace vorlane::cli {

struct Command;
using Args = std::vector<std::string>;
/// A handler, an argument check or a pre-run step.
using RunFunc = std::function<Status(Command& cmd, const Args& args)>;

/// One command of the tree.
struct Command {
  std::string use;         ///< use line; its first word is the name
  std::string short_text;  ///< one-line description
  /// Computes the short text when it is first needed (for texts looked up in
  /// the message catalog, so that building the tree stays cheap).
  std::function<std::string()> short_lazy;
  std::string long_text;
  std::string version;           ///< set on the root only
  std::string version_template;  ///< "{{.Version}}" is replaced by `version`
  RunFunc args_check;            ///< positional-argument check (optional)
  RunFunc run;                   ///< handler (optional: without one the command prints its help)
  RunFunc persistent_pre_run;    ///< runs before the handler of this command and its descendants
  bool hidden = false;
  std::string deprecated;
  bool silence_errors = false;  ///< the shell prints this command's error without "Error:"
  bool silence_usage = false;   ///< the shell prints no usage text after this command's error
  FlagSet flags;
  std::vector<std::unique_ptr<Command>> children;
  Command* parent = nullptr;
  Command* help_command = nullptr;  ///< on the root: the command that serves `help`

  /// The first word of the use line.
  std::string Name() const;
  /// The names from the root down to this command, separated by blanks.
  std::string Path() const;
  /// The short text (computed once when it is lazy).
  const std::string& Short();
  Command* Root();
  bool Runnable() const { return static_cast<bool>(run); }
  /// Not hidden, not deprecated, not the help command, and runnable or with
  /// available subcommands.
  bool IsAvailable();
  bool HasAvailableSubCommands();
  /// The subcommands sorted by name.
  std::vector<Command*> Commands();
  Command* Child(const std::string& name);
  Command& Add(std::unique_ptr<Command> child);
  /// Registers a subcommand called `name` that `make` builds the first time
  /// it is looked up (Child) or listed (Commands): running one command then
  /// builds only its own branch of the tree. `make` must build a command of
  /// that name.
  void AddLazy(std::string name, std::function<std::unique_ptr<Command>()> make);
  /// True when the command has subcommands, built or not yet.
  bool HasSubCommands() const { return !children.empty() || !pending_.empty(); }

  bool GetBool(const std::string& flag) const;
  const std::string& GetString(const std::string& flag) const;
  const std::vector<std::string>& GetStringList(const std::string& flag) const;
  int64_t GetInt(const std::string& flag) const;
  bool Changed(const std::string& flag) const;

  /// The generated help: the long (or short) text, then the usage text.
  std::string HelpText();
  /// The generated usage text (use line, subcommands, flags).
  std::string UsageText();

  /// Where the command prints its output (standard output unless replaced on the root).
  std::ostream& Out();
  /// Where diagnostics go (standard error unless replaced on the root).
  std::ostream& Err();
  std::ostream* out_stream = nullptr;
  std::ostream* err_stream = nullptr;

 private:
  struct Pending {
    std::string name;
    std::function<std::unique_ptr<Command>()> make;
  };
  /// Builds every registered subcommand not built yet, in registration order.
  void BuildPending();
  bool short_done_ = false;
  std::vector<Pending> pending_;
};

/// Makes a command with a use line and a short text.
std::unique_ptr<Command> NewCommand(std::string use, std::string short_text);

/// Argument checks with the usual texts.
RunFunc NoArgs();
RunFunc ExactArgs(int n);
RunFunc MaximumNArgs(int n);
RunFunc MinimumNArgs(int n);
RunFunc RangeArgs(int min, int max);

/// The outcome of running the tree: the command the parser worked on (the
/// root for an unknown first word) and the error, if any.
struct Outcome {
  Command* command = nullptr;
  Status status;
};

/// Finds the command named by the leading words of `args`, parses its flags,
/// checks its arguments, runs the nearest persistent pre-run and its handler.
/// Help requests print the generated help and succeed; `--version` on the root
/// prints the version template. Nothing else is printed here.
Outcome Run(Command& root, const Args& args);

/// The error for an unknown first word; `Error::message` is
/// "unknown command \"<word>\" for \"<path>\"" with the word as typed.
Error UnknownCommandError(const std::string& word, const std::string& command_path);

/// The raw word of an unknown-command error made by `UnknownCommandError`.
bool UnknownCommandWord(const Error& error, std::string* word);

}  // namespace vorlane::cli
