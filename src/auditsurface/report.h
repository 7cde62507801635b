#pragma once
// The executable surface of a git ref as data: hook tuples per agent runtime,
// instruction files and lifecycle hooks; its text and JSON forms.
#include <optional>
#include <string>
#include <vector>

namespace vorlane::auditsurface {

/// One hook of a wiring file.
struct HookTuple {
  std::string Event;
  std::string Matcher;
  std::string RawCommand;
  std::string ScriptPath;  ///< repository path of the script it runs; "" when none
  std::string Digest;      ///< "sha256:<hex>", "not-found", "unresolvable" or "symlink->…|…"
};

/// The hook wiring of one runtime at the ref.
struct RuntimeResult {
  std::string Runtime;
  std::string WiringFile;
  bool Present = false;
  /// Absent file: an empty list. Present file: the tuples, or none at all
  /// (std::nullopt) when it yields no tuple.
  std::optional<std::vector<HookTuple>> Tuples;
};

/// An agent instruction file or a slash-command file.
struct InstructionFile {
  std::string Path;
  std::string Kind;  ///< "agent-config" or "slash-command"
  bool Present = false;
};

/// A package-manager, git or editor hook.
struct LifecycleHook {
  std::string File;
  std::string Key;
  std::string Command;  ///< "" when none
  bool Present = false;
};

/// What in a ref would execute or instruct an agent.
struct Report {
  std::string Ref;
  std::string Base;
  std::vector<RuntimeResult> HookWiring;
  std::vector<InstructionFile> InstructionFiles;
  std::vector<LifecycleHook> LifecycleHooks;
};

/// The number of tuples over all runtimes, parse-error tuples included.
size_t TupleCount(const Report& r);

/// The text form, one line per item and a line feed after the last. The
/// ref's texts are untrusted: invalid UTF-8 and code points that are not
/// printable are written escaped, so that no field can end a line or send
/// a terminal escape.
std::string FormatText(const Report& r);

/// The JSON form: two-space indentation, fields in record order, <, > and &
/// unescaped, empty "base" and "command" left out; no final line feed.
std::string FormatJSON(const Report& r);

}  // namespace vorlane::auditsurface
