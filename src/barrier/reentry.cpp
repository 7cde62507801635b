/*
 * Keeps a barrier from re-entering itself through its own gate commands. The enclosing evaluations
 * travel as a JSON array in one environment variable. EnterEvaluation decodes the incoming value,
 * refuses a matching entry or an over-deep stack, and pushes this evaluation's key. It then
 * returns a copy of the process environment with the variable replaced by the re-encoded stack.
 * Keys pair a canonicalised roadmap path with a normalised wave key.
 */
#include "barrier/reentry.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/fs.h"
#include "base/json.h"
#include "base/path.h"
#include "base/text.h"
#include "roadmapdoc/waves.h"

// This is the POSIX process environment, read by ProcessEnvironment.
extern char** environ;

namespace vorlane::barrier {

namespace {

Error usage(std::string message) { return MakeError(std::move(message), ErrorKind::kUsage); }

// "a string", "an object": the kind of a JSON value, for messages.
std::string kindOf(const nlohmann::json& v) {
  const std::string name = v.type_name();
  // type_name gives lower-case names, and only "array" and "object" among them take "an".
  return (name == "array" || name == "object" ? "an " : "a ") + name;
}

// A member of an entry: a string, or null for the empty text.
Result<std::string> stringMember(const nlohmann::json& v, std::string_view key, size_t index) {
  // Null reads as empty text, so an entry such as "wave": null still decodes.
  if (v.is_null()) return std::string();
  if (v.is_string()) return v.get<std::string>();
  return MakeError(
      fmt::format("entry {}: {} is {}, not a string", index, text::Quote(key), kindOf(v)));
}

}  // namespace

std::string WaveKey(std::string_view label) {
  roadmapdoc::WaveLabelParts parts = roadmapdoc::SplitWaveLabel(label);
  // Keys are compared as text, so labels that split to the same number and suffix match in
  // EnterEvaluation.
  return std::to_string(parts.number) + parts.suffix;
}

StackEntry barrierReentryKey(std::string_view roadmap_path, std::string_view label) {
  Result<std::string> abs = path::Abs(roadmap_path);
  std::string p = abs.ok() ? *abs : std::string(roadmap_path);
  Result<std::string> resolved = path::EvalSymlinks(p);
  if (resolved.ok()) p = *resolved;
  return StackEntry{p, WaveKey(label)};
}

bool sameRoadmapFile(const std::string& a, const std::string& b) {
  // Identical text needs no stat, and it still matches when the file no longer exists.
  if (a == b) return true;
  Result<fs::FileInfo> sa = fs::Stat(a);
  Result<fs::FileInfo> sb = fs::Stat(b);
  // If either path cannot be examined, the two are not the same file, so a stale entry does not
  // block.
  if (!sa.ok() || !sb.ok()) return false;
  return sa->dev == sb->dev && sa->ino == sb->ino;
}

Result<std::vector<StackEntry>> DecodeStack(std::string_view text) {
  std::vector<StackEntry> stack;
  if (text.empty()) return stack;
  Result<nlohmann::json> doc = json::Decode(text);
  if (!doc.ok()) return std::move(doc).take_error();
  // A JSON null also means that no evaluation encloses this one.
  if (doc->is_null()) return stack;
  if (!doc->is_array())
    return MakeError(fmt::format("{} is not an array of entries", kindOf(*doc)));
  for (size_t i = 0; i < doc->size(); ++i) {
    const nlohmann::json& item = (*doc)[i];
    StackEntry entry;
    // A null item becomes an entry with an empty roadmap and wave, which still counts towards
    // depth.
    if (!item.is_null()) {
      if (!item.is_object())
        return MakeError(fmt::format("entry {} is {}, not an object", i, kindOf(item)));
      // A key written exactly as the member wins over one that only
      // matches without regard to case.
      for (auto [member, field] : {std::pair{"roadmap", &entry.roadmap}, {"wave", &entry.wave}}) {
        const nlohmann::json* found = nullptr;
        // The scan keeps the first case-insensitive match but stops at an exact one; for example,
        // {"Wave":"1","wave":"2"} yields "2".
        for (auto it = item.begin(); it != item.end(); ++it) {
          if (it.key() == member) {
            found = &it.value();
            break;
          }
          if (found == nullptr && text::EqualFold(it.key(), member)) found = &it.value();
        }
        // An absent key leaves the field empty instead of failing.
        if (found == nullptr) continue;
        Result<std::string> value = stringMember(*found, member, i);
        if (!value.ok()) return std::move(value).take_error();
        *field = std::move(*value);
      }
    }
    stack.push_back(std::move(entry));
  }
  return stack;
}

std::string EncodeStack(const std::vector<StackEntry>& stack) {
  // ordered_json keeps "roadmap" before "wave" in the output text.
  nlohmann::ordered_json doc = nlohmann::ordered_json::array();
  for (const StackEntry& e : stack) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["roadmap"] = e.roadmap;
    o["wave"] = e.wave;
    doc.push_back(std::move(o));
  }
  return json::Write(doc, json::Style{.indent = false, .escape_html = true});
}

std::vector<std::string> buildChildEnv(const std::vector<StackEntry>& stack,
                                       const std::vector<std::string>& environ_list) {
  std::vector<std::string> env;
  env.reserve(environ_list.size() + 1);
  for (const std::string& entry : environ_list) {
    // An entry without '=' yields npos, so the whole entry is treated as its name.
    std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    // Every differently cased copy is dropped, so the child sees exactly one value: the new stack,
    // appended last.
    if (!text::EqualFold(name, kStackVariable)) env.push_back(entry);
  }
  env.push_back(std::string(kStackVariable) + "=" + EncodeStack(stack));
  return env;
}

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

Result<std::vector<std::string>> EnterEvaluation(std::string_view incoming, const StackEntry& key,
                                                 std::string_view roadmap_name,
                                                 std::string_view requested_wave) {
  Result<std::vector<StackEntry>> stack = DecodeStack(incoming);
  if (!stack.ok())
    return usage(fmt::format("{} is malformed: {}", kStackVariable, stack.error().message));
  for (const StackEntry& entry : *stack) {
    // Re-entry is tested before depth, so a same-key call gets the specific reentrant message.
    if (entry.wave == key.wave && sameRoadmapFile(entry.roadmap, key.roadmap))
      return usage(fmt::format(
          "reentrant call — {} wave {} is already being evaluated by an enclosing barrier",
          roadmap_name, requested_wave));
  }
  // For example, an incoming stack of 3 passes and grows to 4, while a stack of 4 is refused with
  // "4 nested barriers".
  if (stack->size() > kMaxEnclosing)
    return usage(fmt::format(
        "evaluation depth limit exceeded ({} nested barriers) — possible reentrant call via "
        "indirection",
        stack->size()));
  stack->push_back(key);
  return buildChildEnv(*stack, ProcessEnvironment());
}

}  // namespace vorlane::barrier
