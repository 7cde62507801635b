#pragma once
// Lexical path handling with the semantics of Go's path/filepath on POSIX.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::path {

/// The shortest lexically equivalent path: repeated separators collapsed,
/// "." elements removed, ".." resolved against the preceding element, ".."
/// right after the root dropped. The empty path becomes ".".
std::string Clean(std::string_view p);

/// `a` and `b` joined with one separator and cleaned; an empty part is
/// ignored, and two empty parts give "".
std::string Join(std::string_view a, std::string_view b);

/// All non-empty `parts` joined with separators and cleaned; "" when every
/// part is empty.
std::string Join(std::initializer_list<std::string_view> parts);

/// Everything but the last element, cleaned ("." for a bare name, "/" for a
/// top-level entry).
std::string Dir(std::string_view p);

/// The last element after trailing separators are removed; "." for "" and
/// "/" for a path of separators only.
std::string Base(std::string_view p);

/// The extension of the last element including its dot ("" when none).
std::string Ext(std::string_view p);

/// True when `p` begins with '/'.
bool IsAbs(std::string_view p);

/// A relative path that, joined to `base`, is lexically equal to `target`.
/// Fails with "Rel: can't make <target> relative to <base>" when one is
/// absolute and the other not, or when `base` has ".." elements that cannot
/// be undone.
Result<std::string> Rel(std::string_view base, std::string_view target);

/// `p` joined to the current directory when relative, then cleaned.
Result<std::string> Abs(std::string_view p);

/// `p` with every symbolic link resolved, cleaned; relative results stay
/// relative. Fails (kNotExist) when a component does not exist.
Result<std::string> EvalSymlinks(std::string_view p);

/// Whether `name` matches the shell pattern `pattern` as a whole: '*' any
/// run of non-'/' bytes, '?' one non-'/' character, '[...]' / '[^...]'
/// classes with ranges, '\\' escaping the next character. When the pattern
/// is malformed the result is false and `*bad_pattern` (if given) is set.
bool Match(std::string_view pattern, std::string_view name, bool* bad_pattern = nullptr);

/// Every existing path that matches `pattern`, element by element, with
/// each directory's matches sorted. A malformed pattern fails with
/// "syntax error in pattern"; unreadable directories are skipped.
Result<std::vector<std::string>> Glob(std::string_view pattern);

/// `p` with a backslash before each of * ? [ \ so that it matches itself
/// literally inside a Match or Glob pattern.
std::string QuoteMeta(std::string_view p);

}  // namespace vorlane::path
