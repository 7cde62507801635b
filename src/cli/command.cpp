/*
 * Builds and runs a command tree. Each Command owns its children, and those added with AddLazy are
 * built only when looked up by name or when all children are needed. Run finds the command by
 * repeatedly removing flags, taking the first remaining word and descending into the matching
 * child. Execute then handles that command: it parses its flags, answers --help or --version,
 * checks the arguments, calls the nearest persistent pre-run hook, checks required flags and
 * finally calls run, in that order. Output streams and path come from the ancestors, so changing
 * the root affects the whole tree.
 */
#include "cli/command.h"

#include <algorithm>
#include <iostream>

#include "base/text.h"

namespace vorlane::cli {

std::unique_ptr<Command> NewCommand(std::string use, std::string short_text) {
  auto c = std::make_unique<Command>();
  c->use = std::move(use);
  c->short_text = std::move(short_text);
  return c;
}

// The first word of `use`: "sub <x>" gives "sub".
std::string Command::Name() const {
  size_t sp = use.find(' ');
  return sp == std::string::npos ? use : use.substr(0, sp);
}

// Names from the root down, joined by spaces, such as "tool sub".
std::string Command::Path() const {
  return parent != nullptr ? parent->Path() + " " + Name() : Name();
}

// short_lazy is called at most once. short_done_ is set even when there is no short_lazy, so a
// later one is never called.
const std::string& Command::Short() {
  if (!short_done_ && short_lazy) short_text = short_lazy();
  short_done_ = true;
  return short_text;
}

Command* Command::Root() {
  Command* c = this;
  while (c->parent != nullptr) c = c->parent;
  return c;
}

bool Command::HasAvailableSubCommands() {
  // Pending lazy children are built first so they are counted too.
  BuildPending();
  for (const auto& c : children)
    if (c->IsAvailable()) return true;
  return false;
}

bool Command::IsAvailable() {
  if (hidden || !deprecated.empty()) return false;
  // The parent's help command is never listed as available, even when runnable.
  if (parent != nullptr && parent->help_command == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

std::vector<Command*> Command::Commands() {
  BuildPending();
  std::vector<Command*> out;
  for (const auto& c : children) out.push_back(c.get());
  // stable_sort keeps insertion order among children with equal names.
  std::stable_sort(out.begin(), out.end(),
                   [](Command* a, Command* b) { return a->Name() < b->Name(); });
  return out;
}

Command* Command::Child(const std::string& name) {
  for (const auto& c : children)
    if (c->Name() == name) return c.get();
  // Only the matching pending entry is built. It is erased before Add, and the function returns at
  // once, so the stale iterator is not used again.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->name != name) continue;
    std::unique_ptr<Command> built = it->make();
    pending_.erase(it);
    return &Add(std::move(built));
  }
  return nullptr;
}

Command& Command::Add(std::unique_ptr<Command> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return *children.back();
}

void Command::AddLazy(std::string name, std::function<std::unique_ptr<Command>()> make) {
  pending_.push_back(Pending{std::move(name), std::move(make)});
}

void Command::BuildPending() {
  // The list is moved out before building, so Add works on a fresh list. clear() is needed because
  // a moved-from vector is not guaranteed to be empty.
  std::vector<Pending> pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) Add(p.make());
}

namespace {

// An unknown name here is a programming error in a command's own code, so it aborts instead of
// returning an error.
const Flag& MustFlag(const Command& c, const std::string& name) {
  Flag* f = c.flags.Lookup(name);
  if (f == nullptr) {
    std::cerr << "vorlane: internal error: command " << c.Name() << " has no flag --" << name
              << "\n";
    std::abort();
  }
  return *f;
}

}  // namespace

bool Command::GetBool(const std::string& flag) const { return MustFlag(*this, flag).bool_value; }
const std::string& Command::GetString(const std::string& flag) const {
  return MustFlag(*this, flag).string_value;
}
const std::vector<std::string>& Command::GetStringList(const std::string& flag) const {
  return MustFlag(*this, flag).list_value;
}
int64_t Command::GetInt(const std::string& flag) const { return MustFlag(*this, flag).int_value; }
// Unlike the Get* accessors, an unknown flag just reads as not changed.
bool Command::Changed(const std::string& flag) const {
  Flag* f = flags.Lookup(flag);
  return f != nullptr && f->changed;
}

// Always the root's stream, so one assignment on the root redirects every command.
std::ostream& Command::Out() {
  Command* r = Root();
  return r->out_stream != nullptr ? *r->out_stream : std::cout;
}

std::ostream& Command::Err() {
  Command* r = Root();
  return r->err_stream != nullptr ? *r->err_stream : std::cerr;
}

namespace {

void EnsureHelpFlag(Command& c) {
  if (c.flags.Lookup("help") == nullptr) {
    // "-h" is given to help only if no other flag already uses that shorthand.
    Flag& f = c.flags.Bool("help", c.flags.LookupShort('h') == nullptr ? 'h' : 0, false,
                           "help for " + c.Name());
    (void)f;
  }
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r'))
    s.pop_back();
  return s;
}

std::string UseLine(Command& c) {
  // Parent path plus the full use text. " [flags]" is added only when the command has flags and
  // the use text does not already mention them.
  std::string line = c.parent != nullptr ? c.parent->Path() + " " + c.use : c.use;
  if (!c.flags.empty() && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

}  // namespace

std::string Command::UsageText() {
  // The help flag is added first so that it shows up in the Flags section.
  EnsureHelpFlag(*this);
  std::string out = "Usage:";
  if (Runnable()) out += "\n  " + UseLine(*this);
  bool subs = HasAvailableSubCommands();
  if (subs) out += "\n  " + Path() + " [command]";
  if (subs) {
    out += "\n\nAvailable Commands:";
    std::vector<Command*> listed;
    size_t width = 0;
    for (Command* c : Commands()) {
      // The help command is listed even though IsAvailable rejects it.
      if (!c->IsAvailable() && !(help_command == c)) continue;
      listed.push_back(c);
      // Width counts code points, so names with non-ASCII letters line up. Every name is padded to
      // the longest one plus two spaces.
      width = std::max(width, text::RuneCount(c->Name()));
    }
    for (Command* c : listed) out += "\n  " + text::PadRight(c->Name(), width + 2) + c->Short();
  }
  std::vector<const Flag*> visible;
  for (const auto& f : flags.all())
    if (!f->hidden) visible.push_back(f.get());
  if (!visible.empty()) out += "\n\nFlags:\n" + TrimRight(FlagUsages(visible));
  if (subs) out += "\n\nUse \"" + Path() + " [command] --help\" for more information about a command.";
  out += "\n";
  return out;
}

std::string Command::HelpText() {
  // long_text wins over Short(), and the head is followed by a blank line only when it is not
  // empty after trimming.
  std::string head = long_text.empty() ? Short() : long_text;
  head = TrimRight(head);
  std::string out;
  if (!head.empty()) out += head + "\n\n";
  // Usage is left out for a command that neither runs nor has subcommands.
  if (Runnable() || HasSubCommands()) out += UsageText();
  return out;
}

RunFunc NoArgs() {
  return [](Command& c, const Args& args) -> Status {
    // Stray arguments to a command that takes none are reported as an unknown command under its
    // path.
    if (!args.empty()) return UnknownCommandError(args[0], c.Path());
    return Status::Ok();
  };
}

RunFunc ExactArgs(int n) {
  return [n](Command&, const Args& args) -> Status {
    // All the argument checks fail with kUsage and the actual count. For example, ExactArgs(1)
    // with no arguments reports "accepts 1 arg(s), received 0".
    if (static_cast<int>(args.size()) != n)
      return MakeError("accepts " + std::to_string(n) + " arg(s), received " +
                           std::to_string(args.size()),
                       ErrorKind::kUsage);
    return Status::Ok();
  };
}

RunFunc MaximumNArgs(int n) {
  return [n](Command&, const Args& args) -> Status {
    if (static_cast<int>(args.size()) > n)
      return MakeError("accepts at most " + std::to_string(n) + " arg(s), received " +
                           std::to_string(args.size()),
                       ErrorKind::kUsage);
    return Status::Ok();
  };
}

RunFunc MinimumNArgs(int n) {
  return [n](Command&, const Args& args) -> Status {
    if (static_cast<int>(args.size()) < n)
      return MakeError("requires at least " + std::to_string(n) + " arg(s), only received " +
                           std::to_string(args.size()),
                       ErrorKind::kUsage);
    return Status::Ok();
  };
}

RunFunc RangeArgs(int min, int max) {
  return [min, max](Command&, const Args& args) -> Status {
    int n = static_cast<int>(args.size());
    if (n < min || n > max)
      return MakeError("accepts between " + std::to_string(min) + " and " + std::to_string(max) +
                           " arg(s), received " + std::to_string(n),
                       ErrorKind::kUsage);
    return Status::Ok();
  };
}

Error UnknownCommandError(const std::string& word, const std::string& command_path) {
  Error e = MakeError("unknown command \"" + word + "\" for \"" + command_path + "\"",
                      ErrorKind::kUnknownCommand);
  // subject keeps the bare word so that UnknownCommandWord can return it without parsing the
  // message.
  e.subject = word;
  return e;
}

bool UnknownCommandWord(const Error& error, std::string* word) {
  if (error.kind != ErrorKind::kUnknownCommand) return false;
  *word = error.subject;
  return true;
}

namespace {

// The words of `args` that are not flags or flag values, judged against the
// flags of `c`: a value-taking flag written without "=" also hides the next word.
std::vector<std::string> StripFlags(const Args& args, Command& c) {
  std::vector<std::string> words;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Nothing after "--" can be a command word.
    if (a == "--") break;
    if (a.size() >= 2 && a[0] == '-') {
      // A value attached with "=" belongs to its own word, so the next word is not skipped.
      if (a.find('=') != std::string::npos) continue;
      const Flag* f = nullptr;
      if (a[1] == '-') {
        f = c.flags.Lookup(a.substr(2));
        // "--help" is treated as a bool even before EnsureHelpFlag has added it to this command.
        if (a.substr(2) == "help") continue;
      } else if (a.size() == 2) {
        f = c.flags.LookupShort(a[1]);
        if (a[1] == 'h') continue;
      } else {
        continue;  // shorthand group: its value, if any, is attached
      }
      // A flag this command does not know is taken to have a value. For "--name v sub arg" on a
      // root without --name, "v" is skipped and "sub" is found.
      if (f == nullptr || f->type != FlagType::kBool) ++i;
      continue;
    }
    words.push_back(a);
  }
  return words;
}

Args RemoveFirst(const Args& args, const std::string& word) {
  Args out;
  bool removed = false;
  // Only the first match is removed, so a later argument equal to the command word survives.
  for (size_t i = 0; i < args.size(); ++i) {
    if (!removed && args[i] == word) {
      removed = true;
      continue;
    }
    out.push_back(args[i]);
  }
  return out;
}

Status Execute(Command& c, const Args& raw) {
  EnsureHelpFlag(c);
  auto parsed = ParseFlags({&c.flags}, raw);
  // A flag error ends the run before any help, check or hook.
  if (!parsed.ok()) return std::move(parsed).take_error();
  const Args& args = *parsed;
  if (c.GetBool("help")) {
    c.Out() << c.HelpText();
    return Status::Ok();
  }
  // --version is answered only when a version is set and the command actually has that flag.
  // "{{.Version}}" in the template is replaced with it.
  if (!c.version.empty() && c.flags.Lookup("version") != nullptr && c.GetBool("version")) {
    c.Out() << text::ReplaceAll(c.version_template, "{{.Version}}", c.version);
    return Status::Ok();
  }
  // A command without run prints its help and succeeds.
  if (!c.Runnable()) {
    c.Out() << c.HelpText();
    return Status::Ok();
  }
  if (c.args_check) {
    if (Status s = c.args_check(c, args); !s.ok()) return s;
  }
  // Only the nearest ancestor's hook runs, and it receives the executing command and its
  // arguments.
  for (Command* p = &c; p != nullptr; p = p->parent) {
    if (p->persistent_pre_run) {
      if (Status s = p->persistent_pre_run(c, args); !s.ok()) return s;
      break;
    }
  }
  // Required flags are checked after the hook, so a failure here still sees what the hook set,
  // such as silence_usage.
  std::vector<std::string> missing;
  for (const auto& f : c.flags.all())
    if (f->required && !f->changed) missing.push_back(f->name);
  if (!missing.empty())
    return MakeError("required flag(s) \"" + text::Join(missing, "\", \"") + "\" not set",
                     ErrorKind::kUsage);
  return c.run(c, args);
}

}  // namespace

Outcome Run(Command& root, const Args& args) {
  Command* cmd = &root;
  Args rest = args;
  // Each round looks at the first non-flag word for the current command. If it names a child, the
  // word is removed and the search goes on from that child.
  while (true) {
    std::vector<std::string> words = StripFlags(rest, *cmd);
    if (words.empty()) break;
    Command* next = cmd->Child(words[0]);
    if (next == nullptr) break;
    rest = RemoveFirst(rest, words[0]);
    cmd = next;
  }
  // When the search stays at a root that has subcommands and no argument check of its own, a
  // leftover word is reported as an unknown command instead of being passed to the root.
  if (cmd == &root && !root.args_check && root.HasSubCommands()) {
    std::vector<std::string> words = StripFlags(rest, root);
    if (!words.empty()) return Outcome{&root, UnknownCommandError(words[0], root.Path())};
  }
  return Outcome{cmd, Execute(*cmd, rest)};
}

}  // namespace vorlane::cli
