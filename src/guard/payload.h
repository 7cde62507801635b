#pragma once
// The hook payload: what a harness writes on a guard's standard input (a
// JSON object, or just the text of the shell command), read without
// trusting the writer ever to close it, and the command picked out of it.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "guard/jsonview.h"

namespace vorlane::guard {

/// What DrainStdin read.
struct Drained {
  std::string payload;     ///< every byte received, in order
  bool timed_out = false;  ///< a whole idle window passed without a byte
};

/// Reads `fd` to its end on a reader thread (32 KiB reads handed over a
/// queue of 64 chunks) while the caller waits in windows of `idle` that
/// arrivals never extend. It stops at end of input or on a read error
/// (timed_out false), or at the end of the first window in which no byte
/// arrived (timed_out true). On a timeout the reader thread is left behind,
/// blocked in its read or on the queue it co-owns, until the process ends.
/// Input that is already there when the call starts, up to its end, is read
/// without a thread (poll says each read is ready). There is no limit on the
/// size of the payload.
Drained DrainStdin(int fd, std::chrono::milliseconds idle);

/// The text of the error for a chosen command holding a NUL character.
inline constexpr std::string_view kCommandContainsNUL = "command contains NUL (\\u0000)";
/// The text behind every error for a command member that cannot be decoded.
inline constexpr std::string_view kCommandKeyUndecodable =
    "command key present but cannot be decoded";

/// True when `e` is the refusal of a command holding NUL itself.
bool isCommandContainsNUL(const Error& e);
/// True when `e` is, or wraps, the undecodable-command-member error.
bool isCommandKeyUndecodable(const Error& e);

/// The shell command named by a payload. A payload that does not begin
/// (after a byte-order mark and blanks) with "{" is itself the command,
/// returned untrimmed. Otherwise it must be one JSON object, and the command
/// is the first of tool_input.command, command, tool_info.command_line and
/// hook_input.command that holds a JSON string, even an empty one; none of
/// them gives the empty command. Errors: "payload JSON inválido: <cause>",
/// an undecodable member (isCommandKeyUndecodable) and a chosen string
/// holding NUL (isCommandContainsNUL).
Result<std::string> ExtractCommand(std::string_view payload);

/// The result of looking up one nested string member.
struct Nested {
  std::string value;
  bool found = false;
};

/// The string value of `inner` inside the object held by the member
/// `outer` of `members`. Not found (no error) when the outer member is
/// absent, null or not an object, or the inner one is absent, null or not a
/// string; a string that does not decode gives the wrapped undecodable
/// error naming "outer.inner".
Result<Nested> extractNested(const std::vector<jsonview::Member>& members,
                             std::string_view outer, std::string_view inner);

/// `payload` without a leading UTF-8 byte-order mark.
std::string_view dropBOM(std::string_view payload);

/// True when the first byte after blanks (space, tab, CR, LF) is "{".
bool looksLikeObject(std::string_view payload);

}  // namespace vorlane::guard
