/*
 * Decides whether a shell command line holds a blocked git operation. MatchSubcommand drops
 * heredoc bodies, splits the text at shell operators while respecting quotes, tokenizes each
 * segment into words with the quotes removed, strips leading env and command wrappers, and skips
 * git's global options to reach the subcommand. applyGitBranchRule maps the subcommand and the
 * words after it to a rule id, or "" when allowed, and the first non-empty id wins. The functions
 * keep no state between calls.
 */
#include "guard/gitbranch_match.h"

#include <algorithm>
#include <initializer_list>

#include "base/path.h"
#include "base/text.h"

namespace vorlane::guard {

namespace {

// substr clamps to the string's length, so a prefix longer than `s` just compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool OneOf(std::string_view s, std::initializer_list<std::string_view> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

bool AnyArg(const std::vector<std::string>& args,
            bool (*test)(const std::string&)) {
  return std::any_of(args.begin(), args.end(), test);
}

// The git options whose value is the next word.
bool IsGitValueOption(std::string_view w) {
  // Skipping the option together with its value keeps, for example, "git -C push status" from
  // being read as a push: the subcommand found is "status".
  return OneOf(w, {"-C", "-c", "--git-dir", "--namespace", "--work-tree"});
}

std::string BranchRule(const std::vector<std::string>& args) {
  // `del` overrides the rest: "branch -D x" is allowed, while "branch x" or "branch -m a b" counts
  // as creation.
  bool skip_next = false, copy_move = false, del = false, positional = false;
  for (const std::string& a : args) {
    if (skip_next) {
      skip_next = false;
      continue;
    }
    if (OneOf(a, {"-c", "-C", "-m", "-M", "--copy", "--move"}) || StartsWith(a, "--copy=") ||
        StartsWith(a, "--move=")) {
      copy_move = true;
    } else if (OneOf(a, {"-d", "-D", "--delete"}) || StartsWith(a, "--delete=")) {
      del = true;
    } else if (OneOf(a, {"--contains", "--no-contains", "--sort", "--format", "--points-at",
                         "--merged", "--no-merged"})) {
      skip_next = true;
    } else if (!StartsWith(a, "-")) {
      positional = true;
    }
  }
  return !del && (copy_move || positional) ? "branch-create" : "";
}

std::string CleanRule(const std::vector<std::string>& args) {
  bool dry = false, force = false;
  for (const std::string& a : args) {
    if (a == "-n" || a == "--dry-run") {
      dry = true;
    } else if (OneOf(a, {"-x", "-X", "--force"}) || StartsWith(a, "-f") ||
               StartsWith(a, "--force=")) {
      force = true;
    }
  }
  // A dry run wins over force: "clean -f -n" is allowed.
  return force && !dry ? "clean-force" : "";
}

std::string RestoreRule(const std::vector<std::string>& args) {
  bool positional = false, worktree = false, staged = false;
  for (const std::string& a : args) {
    if (!StartsWith(a, "-")) positional = true;
    if (a == "--worktree" || a == "-W") worktree = true;
    if (a == "--staged") staged = true;
  }
  // "restore f" and "restore --staged --worktree f" are blocked; "restore --staged f" only touches
  // the index and passes, as do options with no path.
  return positional && (worktree || !staged) ? "restore-path" : "";
}

bool HasLaterArg(const std::vector<std::string>& args, std::initializer_list<std::string_view> set) {
  // Starts after args[0], the worktree subcommand itself, so callers must make sure `args` is not
  // empty.
  return std::any_of(args.begin() + 1, args.end(), [&](const std::string& a) { return OneOf(a, set); });
}

}  // namespace

std::string applyGitBranchRule(std::string_view sub, const std::vector<std::string>& args) {
  if (sub == "push") return "push";
  if (sub == "commit") return "commit";
  if (sub == "update-ref") return "update-ref";
  if (sub == "stash")
    return args.empty() || !OneOf(args[0], {"list", "show"}) ? "stash" : "";
  if (sub == "reset")
    return AnyArg(args, [](const std::string& a) { return a == "--hard"; }) ? "reset-hard" : "";
  if (sub == "clean") return CleanRule(args);
  if (sub == "branch") return BranchRule(args);
  if (sub == "switch")
    return AnyArg(args, [](const std::string& a) {
             return OneOf(a, {"-c", "-C", "--create", "--force-create"}) ||
                    StartsWith(a, "--create=") || StartsWith(a, "--force-create=");
           })
               ? "switch-c"
               : "";
  if (sub == "restore") return RestoreRule(args);
  // Branch-creating flags are checked before the path forms, so "checkout -b x -- f" reports
  // checkout-b.
  if (sub == "checkout") {
    if (AnyArg(args, [](const std::string& a) {
          return OneOf(a, {"-b", "-B", "--orphan"}) || StartsWith(a, "--orphan=");
        }))
      return "checkout-b";
    if (AnyArg(args, [](const std::string& a) { return a == "--" || a == "."; }))
      return "checkout-path";
    return "";
  }
  // Only the first argument is taken as the worktree subcommand; a bare "git worktree" passes.
  if (sub == "worktree" && !args.empty()) {
    if (args[0] == "add" && HasLaterArg(args, {"-b", "-B"})) return "worktree-add-b";
    if (args[0] == "remove" && HasLaterArg(args, {"-f", "--force"})) return "worktree-remove-force";
    return "";
  }
  if (sub == "rm")
    return AnyArg(args, [](const std::string& a) {
             return a == "--force" || StartsWith(a, "-f") || StartsWith(a, "--force=");
           })
               ? "rm-force"
               : "";
  return "";
}

std::string parseHeredocDelim(std::string_view line) {
  // Only the first "<<" on the line is looked at, so at most one heredoc per line is recognised.
  size_t at = line.find("<<");
  if (at == std::string_view::npos) return "";
  std::string_view rest = line.substr(at + 2);
  // For "cat <<-'EOF' > f" the dash goes, the rest "'EOF' > f" is cut at the blank to "'EOF'", and
  // dropping the quotes returns "EOF".
  if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  rest = rest.substr(0, rest.find_first_of(" \t"));
  std::string delim;
  for (char c : rest)
    if (c != '\'' && c != '"') delim.push_back(c);
  return delim;
}

std::string stripHeredocBodies(std::string_view command) {
  std::string out;
  std::string delim;
  bool inside = false, first = true;
  text::SplitIter lines{command, "\n"};
  for (std::string_view line; lines.Next(&line);) {
    if (inside) {
      // Body lines are dropped until one whose trimmed text equals the delimiter; that closing
      // line is kept and ends the heredoc.
      if (text::TrimSpaceView(line) != delim) continue;
      inside = false;
    } else {
      delim = parseHeredocDelim(line);
      inside = !delim.empty();
    }
    // Lines are rejoined with '\n' only between them, so the output has no trailing newline.
    if (!first) out.push_back('\n');
    out.append(line);
    first = false;
  }
  // An unterminated heredoc keeps the whole command, so the text after the marker is still
  // checked.
  if (inside) return std::string(command);
  return out;
}

std::vector<std::string> quoteAwareSplit(std::string_view s) {
  // Quotes are copied into the segment rather than removed, so shellTokenize can still group
  // quoted words; operators inside quotes do not split.
  enum { kOutside, kSingle, kDouble } state = kOutside;
  std::vector<std::string> segments;
  std::string cur;
  auto end_segment = [&]() {
    segments.push_back(std::move(cur));
    cur.clear();
  };
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    const char next = i + 1 < n ? s[i + 1] : '\0';
    switch (state) {
      case kOutside:
        if (c == '"' || c == '\'') {
          cur.push_back(c);
          state = c == '"' ? kDouble : kSingle;
        } else if ((c == '&' && next == '&') || (c == '|' && next == '|')) {
          end_segment();
          ++i;
        } else if (c == '\n' || c == ';' || c == '|') {
          end_segment();
        } else if (c == '&') {
          const char prev = i > 0 ? s[i - 1] : '\0';
          // In "cmd 2>&1" the previous character is '>', so the '&' stays in the word, whereas "a
          // & b" splits at the lone '&'.
          if (prev == '>' || prev == '<' || prev == '|' || next == '>' || next == '<')
            cur.push_back(c);  // part of a redirection: 2>&1, &>, |&
          else
            end_segment();
        } else {
          cur.push_back(c);
        }
        break;
      case kDouble:
        // Inside double quotes a backslash-newline becomes a space, an escaped '"', '$', '\\' or
        // '`' keeps just that character, and any other backslash is kept together with what
        // follows.
        if (c == '\\' && i + 1 < n) {
          if (next == '\n') {
            cur.push_back(' ');
          } else if (next == '"' || next == '$' || next == '\\' || next == '`') {
            cur.push_back(next);
          } else {
            cur.push_back(c);
            cur.push_back(next);
          }
          ++i;
        } else if (c == '"') {
          cur.push_back(c);
          state = kOutside;
        } else {
          // Newlines inside quotes become spaces, so a quoted multi-line argument stays in one
          // segment.
          cur.push_back(c == '\n' ? ' ' : c);
        }
        break;
      case kSingle:
        if (c == '\'') {
          cur.push_back(c);
          state = kOutside;
        } else {
          cur.push_back(c == '\n' ? ' ' : c);
        }
        break;
    }
  }
  // The last segment is always pushed, so the result has at least one element, possibly empty.
  segments.push_back(std::move(cur));
  return segments;
}

std::vector<std::string> shellTokenize(std::string_view seg) {
  std::vector<std::string> words;
  std::string cur;
  // `started` lets an empty quoted word such as "" produce an empty word rather than nothing.
  bool started = false;
  char quote = 0;
  for (size_t i = 0; i < seg.size();) {
    const char c = seg[i];
    if (quote != 0) {
      // Quoted characters are copied literally, blanks included; a closing quote only ends
      // quoting, so "a"'b' joins into ab.
      if (c != quote) cur.push_back(c);
      else quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      started = true;
      ++i;
      continue;
    }
    text::Rune r = text::DecodeRune(seg, i);
    // A byte that does not decode (U+FFFD with size 1) stays part of the word instead of being
    // tested as space; multi-byte runes are copied whole.
    if (text::IsSpace(r.value) && !(r.value == 0xFFFD && r.size == 1)) {
      if (started) words.push_back(std::move(cur));
      cur.clear();
      started = false;
    } else {
      cur.append(seg.substr(i, r.size));
      started = true;
    }
    i += r.size;
  }
  if (started) words.push_back(std::move(cur));
  return words;
}

std::vector<std::string> stripEnvCommandPrefix(std::vector<std::string> words) {
  // Any chain of "env", its NAME=value words, and "command" is removed; "env A=1 command
  // /usr/bin/git push" becomes "/usr/bin/git push", and path::Base lets /usr/bin/env count as env.
  size_t k = 0;
  while (k < words.size()) {
    const std::string name = path::Base(words[k]);
    if (name == "env") {
      ++k;
      while (k < words.size() && !StartsWith(words[k], "-") &&
             words[k].find('=') != std::string::npos)
        ++k;
    } else if (name == "command") {
      ++k;
    } else {
      break;
    }
  }
  words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(k));
  return words;
}

std::string MatchSubcommand(std::string_view command) {
  for (std::string& segment : quoteAwareSplit(stripHeredocBodies(command))) {
    std::string_view seg = segment;
    auto trim_blanks = [&]() {
      while (!seg.empty() && (seg.front() == ' ' || seg.front() == '\t')) seg.remove_prefix(1);
    };
    trim_blanks();
    if (!seg.empty() && seg.front() == '&') {  // what is left of a |& pipe
      seg.remove_prefix(1);
      trim_blanks();
    }
    if (seg.empty()) continue;
    std::vector<std::string> words = stripEnvCommandPrefix(shellTokenize(seg));
    if (words.empty()) continue;
    // Lowercasing and the ".exe" strip make "/usr/bin/Git.exe" count as git; a bare ".exe" is left
    // as it is.
    std::string program = text::ToLower(path::Base(words[0]));
    if (program.size() > 3 && program.ends_with(".exe")) program.resize(program.size() - 4);
    if (program != "git") continue;
    size_t k = 1;
    bool found = false;
    while (k < words.size()) {
      const std::string& w = words[k];
      // An empty word, from "", ends the search before w.front() is read, and the segment is then
      // not checked.
      if (w.empty()) break;
      // A joined form such as "--git-dir=x" is not in this set and is passed over by the dash rule
      // below.
      if (IsGitValueOption(w)) {
        k += 2;
        continue;
      }
      if (w.front() == '-') {
        ++k;
        continue;
      }
      found = true;
      break;
    }
    if (!found) continue;
    // The rules see only the words after the subcommand; options given before it are not passed
    // on.
    std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(k) + 1, words.end());
    std::string rule = applyGitBranchRule(words[k], args);
    // The first segment with a blocked rule decides; later segments are not examined.
    if (!rule.empty()) return rule;
  }
  return "";
}

}  // namespace vorlane::guard
