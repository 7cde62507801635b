#pragma once
// Typed command-line flags and the parser of a command's argument words.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace vorlane::cli {

/// kStringList splits each value at commas; kStringArray keeps each
/// occurrence whole (one value per use of the flag).
enum class FlagType { kBool, kString, kStringList, kStringArray, kInt };

/// One flag with its current value. Values are stored in the field of its type.
struct Flag {
  std::string name;
  char shorthand = 0;
  std::string usage;
  /// Computes the usage text when help first needs it (for texts looked up
  /// in the message catalog, so that building the tree stays cheap).
  std::function<std::string()> usage_lazy;
  FlagType type = FlagType::kBool;
  bool bool_value = false;
  std::string string_value;
  std::vector<std::string> list_value;
  int64_t int_value = 0;
  std::string default_text;  ///< the default as text, for help ("" when none shown)
  bool changed = false;      ///< set on the command line
  bool required = false;
  bool hidden = false;

  /// Applies one value given on the command line; the error text names the flag.
  Status Set(const std::string& value, const std::string& as_written);
  /// The type name shown in help ("string", "strings", "stringArray", "int";
  /// "" for bool).
  std::string TypeName() const;
};

/// The flags of one command, in definition order.
class FlagSet {
 public:
  Flag& Bool(const std::string& name, char shorthand, bool value, const std::string& usage);
  Flag& String(const std::string& name, char shorthand, const std::string& value,
               const std::string& usage);
  Flag& StringList(const std::string& name, char shorthand,
                   const std::vector<std::string>& value, const std::string& usage);
  Flag& StringArray(const std::string& name, char shorthand,
                    const std::vector<std::string>& value, const std::string& usage);
  Flag& Int(const std::string& name, char shorthand, int64_t value, const std::string& usage);

  Flag* Lookup(const std::string& name) const;
  Flag* LookupShort(char shorthand) const;
  const std::vector<std::unique_ptr<Flag>>& all() const { return flags_; }
  bool empty() const { return flags_.empty(); }

 private:
  /// Appends a flag of `type` with no value yet.
  Flag& Add(const std::string& name, char shorthand, FlagType type, const std::string& usage);
  /// Appends a list flag of `type` (kStringList or kStringArray) holding
  /// `value`, which is also its default text.
  Flag& AddList(const std::string& name, char shorthand, FlagType type,
                const std::vector<std::string>& value, const std::string& usage);
  std::vector<std::unique_ptr<Flag>> flags_;
};

/// Parses `args` against the flags of `sets` (searched in order): flags may
/// stand among positional words; "--" ends the flags. Returns the positional
/// words in order.
Result<std::vector<std::string>> ParseFlags(const std::vector<FlagSet*>& sets,
                                            const std::vector<std::string>& args);

/// The help lines of the visible flags, sorted by name, columns aligned.
std::string FlagUsages(const std::vector<const Flag*>& flags);

/// Splits a list flag's value the way a CSV record is read ("a,b", "\"a,b\",c").
Result<std::vector<std::string>> SplitListValue(const std::string& value);

}  // namespace vorlane::cli
