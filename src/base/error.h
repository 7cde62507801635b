#pragma once
// The one error value of the code base and the result type that carries it.
#include <cassert>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vorlane {

/// What kind of failure an error is, for callers that must tell them apart.
enum class ErrorKind {
  kGeneric,
  kNotExist,       ///< a file or directory does not exist
  kExist,          ///< a file that must be created already exists
  kPermission,     ///< the operating system refused access
  kNotRegular,     ///< a path names something that is not a regular file
  kRefused,        ///< the path guard refused a write
  kUsage,          ///< bad command-line input
  kUnknownCommand, ///< the first word names no command
  kTimeout,        ///< a child process ran out of time
  kNotFound,       ///< a lookup (executable, document) found nothing
  kMalformedConfig,  ///< vorlane.yaml is not a valid single YAML document
};

/// An error: the full text as it is shown, a kind, and the cause it wraps.
/// Wrapping puts "what was being done: cause" into the text and keeps the
/// cause, so `Is` sees every kind along the chain.
struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::kGeneric;
  std::shared_ptr<const Error> cause;
  /// The raw value the error is about, where a caller needs it unformatted
  /// (the word of an unknown-command error).
  std::string subject;
  /// When not 0, the exit status the process ends with; the shell then
  /// prints the message bare (nothing when it is empty), since the command
  /// has already said what it had to say.
  int exit_status = 0;

  const std::string& what() const { return message; }
  /// The first error of the chain (this one, then the ones it wraps) that
  /// has `k`; null when none has.
  const Error* Find(ErrorKind k) const {
    for (const Error* e = this; e != nullptr; e = e->cause.get())
      if (e->kind == k) return e;
    return nullptr;
  }
  /// True when this error or any error it wraps has `k`.
  bool Is(ErrorKind k) const { return Find(k) != nullptr; }
};

/// An error with a message and a kind.
inline Error MakeError(std::string message, ErrorKind kind = ErrorKind::kGeneric) {
  return Error{std::move(message), kind, nullptr, {}, 0};
}

/// An error that ends the process with `status`, printing `message` (if
/// any) bare on standard error.
inline Error ExitError(int status, std::string message = "") {
  return Error{std::move(message), ErrorKind::kGeneric, nullptr, {}, status};
}

/// An error whose text is `message` (which already holds the cause's text
/// where the format asks for it) and which wraps `cause`.
inline Error WrapError(std::string message, Error cause) {
  Error e{std::move(message), ErrorKind::kGeneric, nullptr, {}, 0};
  e.cause = std::make_shared<const Error>(std::move(cause));
  return e;
}

/// "context: cause", wrapping the cause.
inline Error Wrap(const std::string& context, Error cause) {
  std::string text = context + ": " + cause.message;
  return WrapError(std::move(text), std::move(cause));
}

/// A value or an error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}             // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}         // NOLINT
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { assert(!ok()); return std::get<1>(v_); }
  Error take_error() && { return std::get<1>(std::move(v_)); }
  T value_or(T other) const { return ok() ? std::get<0>(v_) : std::move(other); }

 private:
  std::variant<T, Error> v_;
};

/// Success or an error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : e_(std::move(error)) {}  // NOLINT: implicit by design
  static Status Ok() { return Status(); }
  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { assert(!ok()); return *e_; }
  Error take_error() && { return std::move(*e_); }

 private:
  std::optional<Error> e_;
};

}  // namespace vorlane

/// Evaluates `expr` (a Result); on failure returns its error from the
/// enclosing function (which returns a Status or a Result), otherwise
/// declares `var` as a reference to the value.
#define VORLANE_TRY(var, expr)                                           \
  auto var##_result = (expr);                                            \
  if (!var##_result.ok()) return std::move(var##_result).take_error(); \
  auto& var = *var##_result
