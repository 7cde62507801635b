/*
 * Decodes each runtime's hook wiring file into HookTuples and works out which script a hook
 * command runs. extractTuples finds the runtime in the table built by auditRuntimeOrder, decodes
 * the JSON, dispatches on its Schema to one reader, and then sets each tuple's ScriptPath through
 * normalizeCommand. The four event-map readers share readEventMap, which validates, collects and
 * sorts entries per event. All readers fetch fields through member and the get helpers, so a field
 * of the wrong JSON type fails the whole file with a TypeError.
 */
#include "auditsurface/wiring.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "hookspec/harnesses.h"

namespace vorlane::auditsurface {

namespace {

using Json = nlohmann::json;

// At most one of these is removed, and only at the very start of a string.
constexpr std::array<std::string_view, 3> kProjectRootPrefixes = {
    "$CLAUDE_PROJECT_DIR/", "$GEMINI_PROJECT_DIR/", "$(git rev-parse --show-toplevel)/"};
// Compared case-sensitively with the end of the candidate, so a.SH is no script.
constexpr std::array<std::string_view, 8> kScriptExtensions = {".sh", ".bash", ".zsh", ".py",
                                                               ".js", ".rb",   ".pl",  ".fish"};
// Exact first words only; a name such as bash5 is taken as a command, not an interpreter.
constexpr std::array<std::string_view, 11> kScriptInterpreters = {
    "bash", "sh", "dash", "zsh", "python", "python3", "python2", "node", "nodejs", "ruby", "perl"};

std::string_view stripRootPrefix(std::string_view s) {
  for (std::string_view p : kProjectRootPrefixes)
    if (s.starts_with(p)) return s.substr(p.size());
  return s;
}

// Returns the whole string when it ends in a script extension and "" otherwise; nothing checks
// that the file exists.
std::string scriptPathOf(std::string_view s) {
  for (std::string_view ext : kScriptExtensions)
    if (s.ends_with(ext)) return std::string(s);
  return "";
}

// --- decoding the wiring files ------------------------------------------------
// The files are read the way a decoder into fixed records reads them: known
// members only, names compared exactly and then without regard to case, null
// as "not set", and any other JSON type in a known member fails the file.

/// The member `name` of `obj`, or nullptr when it is absent or null.
const Json* member(const Json& obj, std::string_view name) {
  // The exact name is tried first, so an object holding both "Command" and "command" reads
  // "command".
  auto it = obj.find(std::string(name));
  if (it == obj.end()) {
    // Keys come in byte order, so the first loose match is a fixed choice.
    for (auto m = obj.begin(); m != obj.end(); ++m) {
      if (text::EqualFold(m.key(), name)) {
        it = m;
        break;
      }
    }
  }
  // A null member counts as absent, so each get helper then leaves its output untouched and
  // succeeds.
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

Status getString(const Json& obj, std::string_view name, std::string& out) {
  const Json* m = member(obj, name);
  if (m == nullptr) return Status::Ok();
  if (!m->is_string()) return json::TypeError(name, "string", *m);
  out = m->get<std::string>();
  return Status::Ok();
}

Status checkInt(const Json& obj, std::string_view name) {
  const Json* m = member(obj, name);
  if (m == nullptr) return Status::Ok();
  // nlohmann::json stores non-negative integers as unsigned, so those pass only up to the int64
  // maximum; floats such as 1.5 fail. The value is only checked, never kept.
  if (m->is_number_integer() && !m->is_number_unsigned()) return Status::Ok();
  if (m->is_number_unsigned() &&
      m->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return Status::Ok();
  return json::TypeError(name, "int", *m);
}

/// Ok with `*out` set to the member when it is an object, nullptr when it
/// is absent or null.
Status getObject(const Json& obj, std::string_view name, const Json** out) {
  *out = member(obj, name);
  // *out keeps the member even on the error path; callers return at once, so it is not used then.
  if (*out != nullptr && !(*out)->is_object()) return json::TypeError(name, "object", **out);
  return Status::Ok();
}

Status getArray(const Json& obj, std::string_view name, const Json** out) {
  *out = member(obj, name);
  if (*out != nullptr && !(*out)->is_array()) return json::TypeError(name, "array", **out);
  return Status::Ok();
}

/// Calls `each(item)` for every element of the array `arr` that is not
/// null (a null element decodes to an empty record and yields nothing);
/// elements that are not objects fail.
template <typename F>
Status forEachRecord(const Json& arr, std::string_view field, F each) {
  for (const Json& item : arr) {
    if (item.is_null()) continue;
    if (!item.is_object()) return json::TypeError(field, "object", item);
    // The first failing record stops the walk and its status is returned unchanged.
    Status st = each(item);
    if (!st.ok()) return st;
  }
  return Status::Ok();
}

/// One entry of an event, with the keys it is sorted by.
struct Entry {
  // key2 matters only when the reader sorts by two keys.
  std::string key1, key2;
  std::vector<HookTuple> tuples;  // event, matcher and command filled in
};

/// Walks {"hooks": {EVENT: [entry…]}} in event order, reading each entry
/// with `read` and emitting its tuples after a stable sort by the keys.
template <typename F>
Result<std::vector<HookTuple>> readEventMap(const Json& root, bool byTwoKeys, F read) {
  std::vector<HookTuple> out;
  const Json* hooks = nullptr;
  // A hooks member that is not an object fails the file; when absent or null the file yields no
  // tuples.
  if (Status st = getObject(root, "hooks", &hooks); !st.ok()) return std::move(st).take_error();
  if (hooks == nullptr) return out;
  // Events come in byte order of their names, so PreToolUse comes before Stop whatever the file
  // order.
  for (auto ev = hooks->begin(); ev != hooks->end(); ++ev) {
    if (ev->is_null()) continue;
    if (!ev->is_array()) return json::TypeError("hooks", "array", *ev);
    std::vector<Entry> entries;
    Status st = forEachRecord(*ev, "hooks", [&](const Json& item) -> Status {
      Entry e;
      Status rs = read(ev.key(), item, e);
      // An entry is kept only when its read succeeded; a failure then ends the whole event map.
      if (rs.ok()) entries.push_back(std::move(e));
      return rs;
    });
    if (!st.ok()) return std::move(st).take_error();
    // With byTwoKeys false the comparator looks at key1 only, and stable_sort keeps file order
    // among equal keys, so two entries with the same matcher stay as written.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      if (a.key1 != b.key1) return a.key1 < b.key1;
      return byTwoKeys && a.key2 < b.key2;
    });
    // Sorting is per event, so one event's tuples never mix with the next one's.
    for (Entry& e : entries)
      for (HookTuple& t : e.tuples) out.push_back(std::move(t));
  }
  return out;
}

Result<std::vector<HookTuple>> extractClaudeSchema(const Json& root) {
  // Entries sort by matcher; an absent matcher is "" and sorts first.
  return readEventMap(root, false, [](const std::string& event, const Json& item, Entry& e) {
    std::string matcher;
    if (Status st = getString(item, "matcher", matcher); !st.ok()) return st;
    const Json* inner = nullptr;
    if (Status st = getArray(item, "hooks", &inner); !st.ok()) return st;
    e.key1 = matcher;
    // An entry without inner hooks still takes part in the sort but yields no tuple.
    if (inner == nullptr) return Status::Ok();
    return forEachRecord(*inner, "hooks", [&](const Json& h) -> Status {
      std::string type, command;
      if (Status st = getString(h, "type", type); !st.ok()) return st;
      if (Status st = getString(h, "command", command); !st.ok()) return st;
      // Only type "command" yields a tuple, though other types are still type-checked; ScriptPath
      // and Digest stay empty until later.
      if (type == "command") e.tuples.push_back({event, matcher, command, "", ""});
      return Status::Ok();
    });
  });
}

Result<std::vector<HookTuple>> extractCopilotSchema(const Json& root) {
  return readEventMap(root, true, [](const std::string& event, const Json& item, Entry& e) {
    std::string type, bash, matcher, cwd;
    // Fields are checked in turn up to the first failure; cwd and timeoutSec are only validated,
    // never used.
    Status st = getString(item, "type", type);
    if (st.ok()) st = getString(item, "bash", bash);
    if (st.ok()) st = getString(item, "matcher", matcher);
    if (st.ok()) st = getString(item, "cwd", cwd);
    if (st.ok()) st = checkInt(item, "timeoutSec");
    if (!st.ok()) return st;
    e.key1 = matcher;
    e.key2 = bash;
    if (type == "command") e.tuples.push_back({event, matcher, bash, "", ""});
    return Status::Ok();
  });
}

Result<std::vector<HookTuple>> extractCursorSchema(const Json& root) {
  return readEventMap(root, false, [](const std::string& event, const Json& item, Entry& e) {
    std::string command, matcher;
    if (Status st = getString(item, "command", command); !st.ok()) return st;
    if (Status st = getString(item, "matcher", matcher); !st.ok()) return st;
    // Entries sort by their command; an empty or absent command is skipped, though its matcher was
    // still checked.
    e.key1 = command;
    if (!command.empty()) e.tuples.push_back({event, matcher, command, "", ""});
    return Status::Ok();
  });
}

Result<std::vector<HookTuple>> extractWindsurfSchema(const Json& root) {
  return readEventMap(root, false, [](const std::string& event, const Json& item, Entry& e) {
    std::string command;
    if (Status st = getString(item, "command", command); !st.ok()) return st;
    e.key1 = command;
    // This schema has no matcher, so each tuple gets "*".
    if (!command.empty()) e.tuples.push_back({event, "*", command, "", ""});
    return Status::Ok();
  });
}

// Unlike the event maps, the list is sorted as a whole by trigger then matcher, and the trigger
// becomes the tuple's event.
Result<std::vector<HookTuple>> extractKiroSchema(const Json& root) {
  const Json* hooks = nullptr;
  if (Status st = getArray(root, "hooks", &hooks); !st.ok()) return std::move(st).take_error();
  std::vector<Entry> entries;
  if (hooks != nullptr) {
    Status st = forEachRecord(*hooks, "hooks", [&](const Json& item) -> Status {
      Entry e;
      std::string type, command;
      const Json* action = nullptr;
      if (Status s = getString(item, "trigger", e.key1); !s.ok()) return s;
      if (Status s = getString(item, "matcher", e.key2); !s.ok()) return s;
      if (Status s = getObject(item, "action", &action); !s.ok()) return s;
      // Without an action object type stays empty, so the entry yields no tuple but is still kept
      // for sorting.
      if (action != nullptr) {
        if (Status s = getString(*action, "type", type); !s.ok()) return s;
        if (Status s = getString(*action, "command", command); !s.ok()) return s;
      }
      if (type == "command") e.tuples.push_back({e.key1, e.key2, command, "", ""});
      entries.push_back(std::move(e));
      return Status::Ok();
    });
    if (!st.ok()) return std::move(st).take_error();
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.key1 != b.key1) return a.key1 < b.key1;
    return a.key2 < b.key2;
  });
  std::vector<HookTuple> out;
  for (Entry& e : entries)
    for (HookTuple& t : e.tuples) out.push_back(std::move(t));
  return out;
}

}  // namespace

const std::vector<AuditRuntime>& auditRuntimeOrder() {
  // Built once, on the first call, from the hook contract's file list; later calls return the same
  // vector.
  static const std::vector<AuditRuntime> runtimes = [] {
    // The paths are the harnesses' project hook files, named once in the
    // hook contract; the audit reads them in its own order.
    struct Row {
      const char* name;
      const char* harness;
      Schema schema;
    };
    const Row rows[] = {
        {"claude", "Claude Code", Schema::kMatcherEntries},
        {"codex", "Codex CLI", Schema::kMatcherEntries},
        {"gemini", "Gemini CLI", Schema::kMatcherEntries},
        {"copilot", "GitHub Copilot CLI", Schema::kTypedEntries},
        {"cursor", "Cursor", Schema::kCommandEntries},
        {"kiro", "Kiro", Schema::kHookList},
        {"windsurf", "Windsurf", Schema::kBareCommands},
        {"amazonq", "Amazon Q", Schema::kMatcherEntries},
    };
    std::vector<AuditRuntime> out;
    // Rows keep the order above; each hook-contract file whose harness equals the row's adds one
    // runtime, so a harness with no file adds none and one with several adds several.
    for (const Row& row : rows) {
      for (const hookspec::guardHookFile& f : hookspec::guardHookFiles())
        if (f.harness == row.harness) out.push_back({row.name, f.path, row.schema});
    }
    return out;
  }();
  return runtimes;
}

Result<std::vector<HookTuple>> extractTuples(std::string_view runtime, std::string_view content) {
  const AuditRuntime* rt = nullptr;
  for (const AuditRuntime& r : auditRuntimeOrder())
    if (r.name == runtime) rt = &r;
  if (rt == nullptr) return MakeError("unknown runtime: " + std::string(runtime));
  Result<Json> doc = vorlane::json::Decode(content);
  if (!doc.ok()) return std::move(doc).take_error();
  if (doc->is_null()) return std::vector<HookTuple>{};
  // An empty field name makes the message read "into value of type object".
  if (!doc->is_object()) return json::TypeError("", "object", *doc);
  Result<std::vector<HookTuple>> tuples = std::vector<HookTuple>{};
  switch (rt->schema) {
    case Schema::kMatcherEntries: tuples = extractClaudeSchema(*doc); break;
    case Schema::kTypedEntries: tuples = extractCopilotSchema(*doc); break;
    case Schema::kCommandEntries: tuples = extractCursorSchema(*doc); break;
    case Schema::kBareCommands: tuples = extractWindsurfSchema(*doc); break;
    case Schema::kHookList: tuples = extractKiroSchema(*doc); break;
  }
  if (tuples.ok())
    for (HookTuple& t : *tuples) t.ScriptPath = normalizeCommand(t.RawCommand);
  return tuples;
}

std::string normalizeCommand(std::string_view command) {
  // Trimming first lets blanks outside the quotation marks not stop their removal.
  std::string whole = text::TrimSpace(command);
  std::string_view s = whole;
  // Only a pair enclosing the whole command is removed; quotes around one word stay and make that
  // word no script.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  s = stripRootPrefix(s);
  // A command without a space is its own candidate: lint gives "", scripts/a.sh gives itself.
  if (s.find(' ') == std::string_view::npos) return scriptPathOf(s);
  std::vector<std::string_view> words = text::FieldsView(s);
  // Quotation marks around nothing but blanks leave no word at all.
  if (words.empty()) return "";
  std::string_view candidate;
  if (std::find(kScriptInterpreters.begin(), kScriptInterpreters.end(), words[0]) !=
      kScriptInterpreters.end()) {
    for (size_t i = 1; i < words.size() && candidate.empty(); ++i) {
      // -c hands the interpreter a program text, so no script is reported whatever follows.
      if (words[i] == "-c") return "";  // an inline program
      // Words starting with a dash are passed over; the first other word is the candidate, so bash
      // -x scripts/a.sh gives scripts/a.sh.
      if (words[i].starts_with("-")) continue;
      candidate = words[i];
    }
    if (candidate.empty()) return "";
  } else {
    // Any other first word is the candidate, so ./tool.sh --flag gives ./tool.sh and npx tool
    // gives "".
    candidate = words[0];
  }
  // The prefix is stripped again because after an interpreter it sits on the script word, not at
  // the start of the command.
  return scriptPathOf(stripRootPrefix(candidate));
}

}  // namespace vorlane::auditsurface
