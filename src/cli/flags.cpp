/*
 * Stores typed flag values and parses argument words into them. FlagSet owns each Flag through
 * unique_ptr, so the references its builders return stay valid as more flags are added. ParseFlags
 * finds each flag by long name or shorthand in the given sets, in order, and stores values through
 * Flag::Set, which converts the text by type and marks the flag changed. FlagUsages renders the
 * help table, and every failure here is an ErrorKind::kUsage error.
 */
#include "cli/flags.h"

#include <algorithm>
#include <charconv>

#include "base/text.h"

namespace vorlane::cli {

namespace {

// Reads fn: parsing "value": invalid syntax, with the value quoted by text::Quote.
Error InvalidSyntax(const std::string& fn, const std::string& value) {
  return MakeError(fn + ": parsing " + text::Quote(value) + ": invalid syntax", ErrorKind::kUsage);
}

// Only these exact spellings pass; "yes" or " true" is a syntax error.
Result<bool> ParseBool(const std::string& v) {
  static const char* const kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static const char* const kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (const char* t : kTrue)
    if (v == t) return true;
  for (const char* f : kFalse)
    if (v == f) return false;
  return InvalidSyntax("strconv.ParseBool", v);
}

Result<int64_t> ParseInt(const std::string& v) {
  int64_t n = 0;
  const char* begin = v.data();
  const char* end = v.data() + v.size();
  // std::from_chars rejects a leading '+', so one is skipped here: "+42" gives 42, while "+" and
  // "++4" fail.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || *begin == '+') return InvalidSyntax("strconv.ParseInt", v);
  auto [ptr, ec] = std::from_chars(begin, end, n, 10);
  if (ec == std::errc::result_out_of_range)
    return MakeError("strconv.ParseInt: parsing " + text::Quote(v) + ": value out of range",
                     ErrorKind::kUsage);
  // Trailing characters fail here: "12x" and "0x10" stop parsing before the end.
  if (ec != std::errc() || ptr != end) return InvalidSyntax("strconv.ParseInt", v);
  return n;
}

Error UsageError(std::string message) { return MakeError(std::move(message), ErrorKind::kUsage); }

}  // namespace

// Reads one CSV-style record. An empty value gives no items, not one empty item, and a trailing
// comma adds an empty last item ("a," gives a and an empty item). Inside quotes a doubled quote
// stands for one quote, and "a,b",c gives a,b and c.
Result<std::vector<std::string>> SplitListValue(const std::string& value) {
  std::vector<std::string> out;
  if (value.empty()) return out;
  std::string field;
  size_t i = 0;
  while (true) {
    field.clear();
    if (i < value.size() && value[i] == '"') {
      ++i;
      while (true) {
        if (i >= value.size())
          return UsageError("parse error on line 1, column " + std::to_string(i) +
                            ": extraneous or missing \" in quoted-field");
        if (value[i] == '"') {
          if (i + 1 < value.size() && value[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += value[i++];
      }
      // After a closing quote only a comma or the end may follow, so "a"b is an error.
      if (i < value.size() && value[i] != ',')
        return UsageError("parse error on line 1, column " + std::to_string(i + 1) +
                          ": extraneous or missing \" in quoted-field");
    } else {
      while (i < value.size() && value[i] != ',') {
        // A quote inside an unquoted field is an error, not a literal character.
        if (value[i] == '"')
          return UsageError("parse error on line 1, column " + std::to_string(i + 1) +
                            ": bare \" in non-quoted-field");
        field += value[i++];
      }
    }
    out.push_back(field);
    if (i >= value.size()) break;
    ++i;  // the comma
  }
  return out;
}

// Each case parses before it stores, so a failed conversion leaves the value and the changed mark
// untouched. The error reads invalid argument "x" for "-n, --num" flag: followed by the parser's
// message.
Status Flag::Set(const std::string& value, const std::string& as_written) {
  auto invalid = [&](const Error& cause) {
    return UsageError("invalid argument " + text::Quote(value) + " for " + text::Quote(as_written) +
                      " flag: " + cause.message);
  };
  switch (type) {
    case FlagType::kBool: {
      auto b = ParseBool(value);
      if (!b.ok()) return invalid(b.error());
      bool_value = *b;
      break;
    }
    case FlagType::kString:
      string_value = value;
      break;
    case FlagType::kInt: {
      auto n = ParseInt(value);
      if (!n.ok()) return invalid(n.error());
      int_value = *n;
      break;
    }
    case FlagType::kStringList: {
      // With default [x], --tags a,b --tags c ends as a, b, c.
      auto items = SplitListValue(value);
      if (!items.ok()) return invalid(items.error());
      // The first occurrence replaces the default; later ones add to it.
      if (!changed) list_value.clear();
      list_value.insert(list_value.end(), items->begin(), items->end());
      break;
    }
    case FlagType::kStringArray:
      // Same replace-then-append rule, but each occurrence stays one item: --tag a,b --tag c gives
      // the two items a,b and c.
      if (!changed) list_value.clear();
      list_value.push_back(value);
      break;
  }
  // The list cases rely on this staying false until the first successful Set.
  changed = true;
  return Status::Ok();
}

std::string Flag::TypeName() const {
  switch (type) {
    case FlagType::kBool: return "";
    case FlagType::kString: return "string";
    case FlagType::kStringList: return "strings";
    case FlagType::kStringArray: return "stringArray";
    case FlagType::kInt: return "int";
  }
  return "";
}

// Names and letters are not checked for repeats; Lookup and LookupShort return the first match.
Flag& FlagSet::Add(const std::string& name, char shorthand, FlagType type,
                   const std::string& usage) {
  auto f = std::make_unique<Flag>();
  f->name = name;
  f->shorthand = shorthand;
  f->usage = usage;
  f->type = type;
  flags_.push_back(std::move(f));
  return *flags_.back();
}

Flag& FlagSet::Bool(const std::string& name, char shorthand, bool value, const std::string& usage) {
  Flag& f = Add(name, shorthand, FlagType::kBool, usage);
  f.bool_value = value;
  f.default_text = value ? "true" : "";
  return f;
}

Flag& FlagSet::String(const std::string& name, char shorthand, const std::string& value,
                      const std::string& usage) {
  Flag& f = Add(name, shorthand, FlagType::kString, usage);
  f.string_value = value;
  f.default_text = value.empty() ? "" : text::Quote(value);
  return f;
}

Flag& FlagSet::AddList(const std::string& name, char shorthand, FlagType type,
                       const std::vector<std::string>& value, const std::string& usage) {
  Flag& f = Add(name, shorthand, type, usage);
  f.list_value = value;
  f.default_text = value.empty() ? "" : "[" + text::Join(value, ",") + "]";
  return f;
}

Flag& FlagSet::StringList(const std::string& name, char shorthand,
                          const std::vector<std::string>& value, const std::string& usage) {
  return AddList(name, shorthand, FlagType::kStringList, value, usage);
}

Flag& FlagSet::StringArray(const std::string& name, char shorthand,
                           const std::vector<std::string>& value, const std::string& usage) {
  return AddList(name, shorthand, FlagType::kStringArray, value, usage);
}

Flag& FlagSet::Int(const std::string& name, char shorthand, int64_t value,
                   const std::string& usage) {
  Flag& f = Add(name, shorthand, FlagType::kInt, usage);
  f.int_value = value;
  f.default_text = value == 0 ? "" : std::to_string(value);
  return f;
}

Flag* FlagSet::Lookup(const std::string& name) const {
  for (const auto& f : flags_)
    if (f->name == name) return f.get();
  return nullptr;
}

Flag* FlagSet::LookupShort(char shorthand) const {
  // Zero means no shorthand, so it must not match the flags that have none.
  if (shorthand == 0) return nullptr;
  for (const auto& f : flags_)
    if (f->shorthand == shorthand) return f.get();
  return nullptr;
}

namespace {

// Earlier sets shadow a flag of the same name in later sets; FindShort does the same for letters.
Flag* FindLong(const std::vector<FlagSet*>& sets, const std::string& name) {
  for (FlagSet* s : sets)
    if (Flag* f = s->Lookup(name)) return f;
  return nullptr;
}

Flag* FindShort(const std::vector<FlagSet*>& sets, char c) {
  for (FlagSet* s : sets)
    if (Flag* f = s->LookupShort(c)) return f;
  return nullptr;
}

}  // namespace

// Values are stored as they are met, so when an error returns, flags set by earlier words keep
// their new values.
Result<std::vector<std::string>> ParseFlags(const std::vector<FlagSet*>& sets,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and any word not starting with '-' are positional.
    if (a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
      continue;
    }
    // Everything after "--" is positional, even words that look like flags.
    if (a == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (a[1] == '-') {
      std::string body = a.substr(2);
      if (body.empty() || body[0] == '-' || body[0] == '=')
        return UsageError("bad flag syntax: " + a);
      size_t eq = body.find('=');
      std::string name = body.substr(0, eq);
      Flag* f = FindLong(sets, name);
      if (f == nullptr) return UsageError("unknown flag: --" + name);
      std::string written = "--" + name;
      if (f->shorthand != 0) written = std::string("-") + f->shorthand + ", --" + name;
      if (eq != std::string::npos) {
        if (Status s = f->Set(body.substr(eq + 1), written); !s.ok()) return std::move(s).take_error();
      } else if (f->type == FlagType::kBool) {
        if (Status s = f->Set("true", written); !s.ok()) return std::move(s).take_error();
      } else if (i + 1 < args.size()) {
        if (Status s = f->Set(args[++i], written); !s.ok()) return std::move(s).take_error();
      } else {
        return UsageError("flag needs an argument: --" + name);
      }
      continue;
    }
    // One or more shorthand letters: "-abc", "-m msg", "-mmsg", "-m=msg".
    std::string shorts = a.substr(1);
    for (size_t j = 0; j < shorts.size(); ++j) {
      char c = shorts[j];
      // Only a word like "-=x" gets here, since an '=' after a letter is caught by the rest check
      // below.
      if (c == '=') return UsageError("bad flag syntax: " + a);
      Flag* f = FindShort(sets, c);
      if (f == nullptr)
        return UsageError(std::string("unknown shorthand flag: '") + c + "' in -" + shorts);
      std::string written = std::string("-") + c + ", --" + f->name;
      std::string rest = shorts.substr(j + 1);
      // This comes before the bool case, so "-v=false" can turn a bool off.
      if (!rest.empty() && rest[0] == '=') {
        if (Status s = f->Set(rest.substr(1), written); !s.ok()) return std::move(s).take_error();
        break;
      }
      if (f->type == FlagType::kBool) {
        if (Status s = f->Set("true", written); !s.ok()) return std::move(s).take_error();
        continue;
      }
      // A value-taking letter consumes the rest of the word ("-mmsg" gives msg) or else the next
      // word, and ends the cluster: in "-vm msg", v is set to true and m to msg.
      if (!rest.empty()) {
        if (Status s = f->Set(rest, written); !s.ok()) return std::move(s).take_error();
      } else if (i + 1 < args.size()) {
        if (Status s = f->Set(args[++i], written); !s.ok()) return std::move(s).take_error();
      } else {
        return UsageError(std::string("flag needs an argument: '") + c + "' in -" + shorts);
      }
      break;
    }
  }
  return positional;
}

// Hidden flags are dropped and the rest sorted by name. Without a shorthand the left column starts
// with six spaces, so long names line up with "  -o, --". Each row is padded to the widest left
// column plus three: "  -o, --out string" (18) and "      --verbose" (15) are both padded to 21. A
// bool's default is never shown.
std::string FlagUsages(const std::vector<const Flag*>& flags) {
  std::vector<const Flag*> sorted;
  for (const Flag* f : flags)
    if (!f->hidden) sorted.push_back(f);
  std::sort(sorted.begin(), sorted.end(),
            [](const Flag* a, const Flag* b) { return a->name < b->name; });
  std::vector<std::pair<std::string, std::string>> rows;
  size_t width = 0;
  for (const Flag* f : sorted) {
    std::string left = f->shorthand != 0 ? std::string("  -") + f->shorthand + ", --" + f->name
                                          : "      --" + f->name;
    if (!f->TypeName().empty()) left += " " + f->TypeName();
    std::string right = f->usage_lazy ? f->usage_lazy() : f->usage;
    if (!f->default_text.empty() && f->type != FlagType::kBool)
      right += " (default " + f->default_text + ")";
    width = std::max(width, text::RuneCount(left));
    rows.emplace_back(std::move(left), std::move(right));
  }
  std::string out;
  for (const auto& [left, right] : rows) {
    out += text::PadRight(left, width + 3);
    out += right;
    out += '\n';
  }
  return out;
}

}  // namespace vorlane::cli
