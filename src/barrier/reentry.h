#pragma once
// Re-entrancy: every barrier hands its gates the list of the evaluations
// that enclose them, so a gate cannot start the same evaluation again, and
// nesting stays shallow.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::barrier {

/// The environment variable that carries the stack to gate commands.
inline constexpr std::string_view kStackVariable = "VORLANE_BARRIER_STACK";

/// How many enclosing evaluations a barrier accepts (the next one is refused).
inline constexpr size_t kMaxEnclosing = 3;

/// One enclosing evaluation.
struct StackEntry {
  std::string roadmap;  ///< absolute roadmap path, links resolved as far as possible
  std::string wave;     ///< the wave key (WaveKey)
  bool operator==(const StackEntry&) const = default;
};

/// The number of a wave label and its suffix without one leading "-", in
/// the case written: "2-bis" gives "2bis", "02" gives "2".
std::string WaveKey(std::string_view label);

/// The key of evaluating `label` of the roadmap at `roadmap_path`: the path
/// made absolute (unchanged when that fails), then with its links resolved
/// (the absolute path when that fails).
StackEntry barrierReentryKey(std::string_view roadmap_path, std::string_view label);

/// True when `a` and `b` are the same text, or both can be examined
/// (following links) and share device and inode.
bool sameRoadmapFile(const std::string& a, const std::string& b);

/// The stack in `text`: empty for an empty text; otherwise a JSON array
/// (or null) of objects (or nulls) whose "roadmap" and "wave" keys, matched
/// without regard to case, hold strings (or null); other keys are ignored.
/// Anything else fails with a description of the problem.
Result<std::vector<StackEntry>> DecodeStack(std::string_view text);

/// The stack as compact JSON with <, > and & escaped.
std::string EncodeStack(const std::vector<StackEntry>& stack);

/// `environ` (NAME=value entries, in order) without any entry whose name
/// equals kStackVariable regardless of case, followed by the variable set
/// to the encoded `stack`.
std::vector<std::string> buildChildEnv(const std::vector<StackEntry>& stack,
                                       const std::vector<std::string>& environ);

/// This process's environment as NAME=value entries, in order.
std::vector<std::string> ProcessEnvironment();

/// The guard before a wave is evaluated: decodes `incoming` (the variable's
/// value), refuses an enclosing evaluation of the same file and wave key,
/// then a stack of kMaxEnclosing + 1 entries or more (usage errors, kUsage,
/// naming `roadmap_name` and `requested_wave`). Returns the environment for
/// the gate commands, with `key` pushed on the stack.
Result<std::vector<std::string>> EnterEvaluation(std::string_view incoming, const StackEntry& key,
                                                 std::string_view roadmap_name,
                                                 std::string_view requested_wave);

}  // namespace vorlane::barrier
