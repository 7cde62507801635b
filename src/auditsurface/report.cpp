/*
 * Turns a finished Report into its two output forms without changing it: FormatText writes one
 * escaped line per item, and FormatJSON builds an insertion-ordered JSON tree and hands it to the
 * shared writer. Both walk the wiring, instruction and lifecycle lists in that order.
 */
#include "auditsurface/report.h"

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/text.h"

namespace vorlane::auditsurface {

// Runtimes with null Tuples add nothing; a parse-error tuple counts as one.
size_t TupleCount(const Report& r) {
  size_t n = 0;
  for (const RuntimeResult& rt : r.HookWiring)
    if (rt.Tuples) n += rt.Tuples->size();
  return n;
}

std::string FormatText(const Report& r) {
  // Every string taken from the ref goes through esc; runtime names come from the fixed table and
  // are written as they are.
  auto esc = [](const std::string& s) { return text::EscapeNonPrintable(s); };
  std::string out = "vorlane audit-surface: " + std::to_string(TupleCount(r)) +
                    " hook tuple(s) at " + esc(r.Ref) + "\n";
  for (const RuntimeResult& rt : r.HookWiring) {
    const std::string where = "[" + rt.Runtime + "] " + esc(rt.WiringFile);
    if (!rt.Present) {
      out += "absent " + where + "\n";
    } else if (!rt.Tuples || rt.Tuples->empty()) {
      out += "no_hooks " + where + "\n";
    } else {
      for (const HookTuple& t : *rt.Tuples) {
        out += "hook " + where + " " + esc(t.Event) + "/" +
               (t.Matcher.empty() ? std::string("*") : esc(t.Matcher)) + " " + esc(t.RawCommand) +
               " " + esc(t.Digest) + "\n";
      }
    }
  }
  for (const InstructionFile& f : r.InstructionFiles) {
    // Slash-command items are always present, so no state is printed for them.
    if (f.Kind == "slash-command")
      out += "slash-command " + esc(f.Path) + "\n";
    else
      out += std::string("instruction [") + (f.Present ? "present" : "absent") + "] " +
             esc(f.Path) + "\n";
  }
  for (const LifecycleHook& h : r.LifecycleHooks) {
    if (h.Present) {
      out += "lifecycle [present] " + esc(h.File) + " " + esc(h.Key);
      if (!h.Command.empty()) out += " " + esc(h.Command);
      out += "\n";
    } else {
      out += "lifecycle [absent] " + esc(h.File) + " " + esc(h.Key) + "\n";
    }
  }
  return out;
}

std::string FormatJSON(const Report& r) {
  using nlohmann::ordered_json;
  // ordered_json keeps members in insertion order, which fixes the field order of the output.
  ordered_json doc = ordered_json::object();
  doc["ref"] = r.Ref;
  if (!r.Base.empty()) doc["base"] = r.Base;
  ordered_json wiring = ordered_json::array();
  for (const RuntimeResult& rt : r.HookWiring) {
    ordered_json o = ordered_json::object();
    o["runtime"] = rt.Runtime;
    o["wiring_file"] = rt.WiringFile;
    o["present"] = rt.Present;
    // Null Tuples become JSON null, while an absent file's empty list becomes [].
    if (rt.Tuples) {
      ordered_json tuples = ordered_json::array();
      for (const HookTuple& t : *rt.Tuples) {
        ordered_json tj = ordered_json::object();
        tj["event"] = t.Event;
        tj["matcher"] = t.Matcher;
        tj["raw_command"] = t.RawCommand;
        tj["script_path"] = t.ScriptPath;
        tj["script_digest"] = t.Digest;
        tuples.push_back(std::move(tj));
      }
      o["tuples"] = std::move(tuples);
    } else {
      o["tuples"] = nullptr;
    }
    wiring.push_back(std::move(o));
  }
  doc["hook_wiring"] = std::move(wiring);
  ordered_json files = ordered_json::array();
  for (const InstructionFile& f : r.InstructionFiles) {
    ordered_json o = ordered_json::object();
    o["path"] = f.Path;
    o["kind"] = f.Kind;
    o["present"] = f.Present;
    files.push_back(std::move(o));
  }
  doc["instruction_files"] = std::move(files);
  ordered_json hooks = ordered_json::array();
  for (const LifecycleHook& h : r.LifecycleHooks) {
    ordered_json o = ordered_json::object();
    o["file"] = h.File;
    o["key"] = h.Key;
    if (!h.Command.empty()) o["command"] = h.Command;
    o["present"] = h.Present;
    hooks.push_back(std::move(o));
  }
  doc["lifecycle_hooks"] = std::move(hooks);
  return json::Write(doc, {.indent = true, .escape_html = false});
}

}  // namespace vorlane::auditsurface
