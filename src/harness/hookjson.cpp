/*
 * Reads, edits and writes harness JSON hook files with nlohmann::json. In mergeHookFile,
 * prepareHookFile resolves and checks the root and creates parent directories, and
 * readHookDocument turns an absent, empty or null file into an empty object. The caller's merge
 * then edits the document in place, and writeHookDocument writes it indented with a final newline
 * through replaceFile. The merge helpers add a command only when an equal one is missing, and they
 * refuse wrongly typed members through wrongKind. The migrate helpers silently skip whatever does
 * not match.
 */
#include "harness/hookjson.h"

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "harness/files.h"
#include "pathguard/guard.h"

namespace vorlane::harness {

using nlohmann::json;

namespace {

// Kind names with an article, for error texts; all number types read as "a number", and any other
// type reads as "null".
std::string_view KindWithArticle(const json& v) {
  switch (v.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "null";
  }
}

bool IsText(const json& v, std::string_view text) {
  return v.is_string() && v.get_ref<const std::string&>() == text;
}

// The member `key` of the object `obj` when it is a string equal to `text`.
bool MemberIs(const json& obj, const char* key, std::string_view text) {
  // A non-object entry, such as a bare string in a hooks array, simply does not match.
  if (!obj.is_object()) return false;
  auto it = obj.find(key);
  return it != obj.end() && IsText(*it, text);
}

json NewHook(std::string_view command) {
  return json{{"type", "command"}, {"command", std::string(command)}};
}

}  // namespace

std::string marshalJSONNoEscape(const json& v) {
  return vorlane::json::Write(v, {.indent = true, .escape_html = false});
}

Result<json> parseHookDocument(const std::string& path, std::string_view text) {
  // An empty file, like a file holding only null, is treated as an empty object, so a new hook
  // file starts from {}.
  if (text.empty()) return json::object();
  Result<json> doc = vorlane::json::Decode(text);
  if (!doc.ok()) {
    Error cause = std::move(doc).take_error();
    // The decoder's message is prefixed with the path, and the original error is kept as the
    // cause.
    return WrapError("parsing " + path + ": " + cause.message, cause);
  }
  if (doc->is_null()) return json::object();
  if (!doc->is_object()) {
    Error cause = MakeError(std::string("the top level is ") +
                            std::string(KindWithArticle(*doc)) + ", not an object");
    return WrapError("parsing " + path + ": " + cause.message, cause);
  }
  return std::move(doc).value();
}

// Gives texts such as "hooks is a number, not an object"; want_object chooses only the wording,
// and the caller decides which check failed.
Error wrongKind(std::string_view member, const json& v, bool want_object) {
  std::string msg(member);
  msg += " is ";
  msg += KindWithArticle(v);
  msg += want_object ? ", not an object" : ", not an array";
  return MakeError(std::move(msg));
}

Result<json*> objectMember(json& parent, const std::string& key, std::string_view member) {
  // operator[] inserts null for an absent key, so an absent or null member becomes an empty
  // object; any other type is refused.
  json& v = parent[key];
  if (v.is_null()) v = json::object();
  if (!v.is_object()) return wrongKind(member, v, true);
  return &v;
}

Result<json*> arrayMember(json& parent, const std::string& key, std::string_view member) {
  // find runs before operator[], so a wrongly typed member is refused before anything is inserted;
  // an absent or null member becomes an empty array.
  auto it = parent.find(key);
  if (it != parent.end() && !it->is_null() && !it->is_array()) return wrongKind(member, *it, false);
  json& v = parent[key];
  if (v.is_null()) v = json::array();
  return &v;
}

void migrateHookCommand(json& hooks, std::string_view event, std::string_view matcher,
                        std::string_view old_command, std::string_view new_command) {
  // A hooks value or event member of any other type is left as it is.
  if (!hooks.is_object()) return;
  auto ev = hooks.find(std::string(event));
  if (ev == hooks.end() || !ev->is_array()) return;
  for (json& entry : *ev) {
    // Only entries whose matcher string equals matcher exactly are changed, and every matching
    // hook in them is rewritten.
    if (!MemberIs(entry, "matcher", matcher)) continue;
    auto hs = entry.find("hooks");
    if (hs == entry.end() || !hs->is_array()) continue;
    for (json& hook : *hs)
      if (MemberIs(hook, "command", old_command)) hook["command"] = std::string(new_command);
  }
}

// Appends the command to the hooks of the first entry with this matcher unless it is already
// there; with no such entry, it adds {matcher, hooks:[command]}. For example, on
// [{matcher:"Bash",hooks:[]}], matcher "Bash" fills that entry, while "Edit" adds a second entry.
Status mergeClaudeHookArray(json& event, std::string_view matcher, std::string_view command,
                            std::string_view member) {
  if (!event.is_null() && !event.is_array()) return wrongKind(member, event, false);
  if (event.is_null()) event = json::array();
  for (size_t i = 0; i < event.size(); ++i) {
    json& entry = event[i];
    if (!MemberIs(entry, "matcher", matcher)) continue;
    auto hs = entry.find("hooks");
    // An absent or null hooks member becomes an empty array; any other non-array is refused, with
    // its index in the name.
    if (hs != entry.end() && !hs->is_null() && !hs->is_array())
      return wrongKind(std::string(member) + "[" + std::to_string(i) + "].hooks", *hs, false);
    json& hooks = entry["hooks"];
    if (hooks.is_null()) hooks = json::array();
    for (const json& hook : hooks)
      if (MemberIs(hook, "command", command)) return Status::Ok();
    hooks.push_back(NewHook(command));
    // Only the first entry with this matcher is used; later entries with the same matcher are
    // never searched.
    return Status::Ok();
  }
  event.push_back(json{{"matcher", std::string(matcher)}, {"hooks", json::array({NewHook(command)})}});
  return Status::Ok();
}

Status mergeEventCommand(json& hooks, std::string_view event, std::string_view matcher,
                         std::string_view command) {
  // For a new event, hooks[...] inserts null, which mergeClaudeHookArray turns into an array;
  // errors name the member hooks.<event>.
  return mergeClaudeHookArray(hooks[std::string(event)], matcher, command,
                              "hooks." + std::string(event));
}

// Moves guard hooks out of entries matched by from. An entry holding only guard hooks gets matcher
// to. A mixed entry keeps only its other hooks, and its guard hooks are dropped. Entries without
// guard hooks are left untouched.
void migrateGuardHookMatcher(json& event, std::string_view from, std::string_view to,
                             const std::vector<std::string>& guard_commands) {
  if (!event.is_array()) return;
  auto is_guard = [&](const json& hook) {
    if (!hook.is_object()) return false;
    auto c = hook.find("command");
    // A hook without a string command compares as empty text.
    std::string_view cmd =
        c != hook.end() && c->is_string() ? std::string_view(c->get_ref<const std::string&>()) : "";
    for (const std::string& g : guard_commands)
      if (cmd == g) return true;
    return false;
  };
  for (json& entry : event) {
    if (!MemberIs(entry, "matcher", from)) continue;
    auto hs = entry.find("hooks");
    if (hs == entry.end() || !hs->is_array()) continue;
    // all starts false for an empty hooks array, so an empty entry is never renamed.
    bool some = false, all = !hs->empty();
    for (const json& hook : *hs) {
      if (is_guard(hook))
        some = true;
      else
        all = false;
    }
    if (!some) continue;
    if (all) {
      entry["matcher"] = std::string(to);
      continue;
    }
    json kept = json::array();
    for (json& hook : *hs)
      if (!is_guard(hook)) kept.push_back(std::move(hook));
    *hs = std::move(kept);
  }
}

// Adds entry unless some element already has this command, whatever its other members are.
Status mergeSimpleCommandArray(json& array, std::string_view command, const json& entry,
                               std::string_view member) {
  if (!array.is_null() && !array.is_array()) return wrongKind(member, array, false);
  if (array.is_null()) array = json::array();
  for (const json& e : array)
    if (MemberIs(e, "command", command)) return Status::Ok();
  array.push_back(entry);
  return Status::Ok();
}

Status mergeCursorGuardMatcherEntry(json& array, std::string_view command,
                                    std::string_view matcher, std::string_view member) {
  // A match needs both command and matcher, so one command can sit under several matchers.
  if (!array.is_null() && !array.is_array()) return wrongKind(member, array, false);
  if (array.is_null()) array = json::array();
  for (const json& e : array)
    if (MemberIs(e, "command", command) && MemberIs(e, "matcher", matcher)) return Status::Ok();
  array.push_back(json{{"command", std::string(command)}, {"matcher", std::string(matcher)}});
  return Status::Ok();
}

Status mergeSimpleCommand(json& hooks, std::string_view key, std::string_view command,
                          const json& entry) {
  return mergeSimpleCommandArray(hooks[std::string(key)], command, entry,
                                 "hooks." + std::string(key));
}

void migrateCursorSimpleCommand(json& array, std::string_view old_command,
                                std::string_view new_command) {
  if (!array.is_array()) return;
  for (json& e : array)
    if (MemberIs(e, "command", old_command)) e["command"] = std::string(new_command);
}

// Removes the elements with this command from top[key]; if none remain, the key itself is erased.
// A non-array value is left untouched.
void removeKnownCommandFromLegacyTopLevelArray(json& top, const std::string& key,
                                               std::string_view command) {
  auto it = top.find(key);
  if (it == top.end() || !it->is_array()) return;
  json kept = json::array();
  for (json& e : *it)
    if (!MemberIs(e, "command", command)) kept.push_back(std::move(e));
  if (kept.empty())
    top.erase(it);
  else
    *it = std::move(kept);
}

Result<HookFileTarget> prepareHookFile(const std::string& dir, std::string_view rel) {
  Result<std::string> root = pathguard::ResolveRoot(dir);
  // An unresolvable root is refused, naming the intended path joined from the unresolved dir.
  if (!root.ok()) return pathguard::RefuseUnverifiableRoot(path::Join(dir, rel), root.error());
  // The target is joined to the resolved root, so the guard check and the later write use the same
  // path.
  HookFileTarget t{*root, path::Join(*root, rel)};
  if (Status s = pathguard::RejectAndReport(t.root, t.path); !s.ok())
    return std::move(s).take_error();
  // Parent directories are created with mode 0755, and only after the guard accepts the path.
  if (Status s = fs::MkdirAll(path::Dir(t.path), 0755); !s.ok()) return std::move(s).take_error();
  return t;
}

Result<json> readHookDocument(const std::string& path) {
  VORLANE_TRY(text, readIfExists(path));
  return parseHookDocument(path, text.has_value() ? std::string_view(*text) : "");
}

Status writeHookDocument(const HookFileTarget& target, const json& doc) {
  std::string text = marshalJSONNoEscape(doc);
  text += '\n';
  return replaceFile(target.root, target.path, text);
}

Status mergeHookFile(const std::string& dir, std::string_view rel,
                     const std::function<Status(json& doc)>& merge) {
  VORLANE_TRY(target, prepareHookFile(dir, rel));
  VORLANE_TRY(doc, readHookDocument(target.path));
  // A merge failure is wrapped as "cannot merge into <path>: <cause>", and nothing is written.
  if (Status s = merge(doc); !s.ok()) {
    Error cause = std::move(s).take_error();
    return WrapError("cannot merge into " + target.path + ": " + cause.message, cause);
  }
  return writeHookDocument(target, doc);
}

Result<json*> hooksObject(json& doc) { return objectMember(doc, "hooks", "hooks"); }

}  // namespace vorlane::harness
