#include "guard/credential_detect.h"

#include <algorithm>
#include <unordered_set>

#include "base/path.h"
#include "base/runenv.h"
#include "base/text.h"
#include "guard/credential_patterns.h"
#include "guard/payload.h"
#include "guard/readfile.h"

namespace vorlane::guard {

namespace {

constexpr int kDeepScanMaxDepth = 20;
constexpr size_t kDeepScanMaxStrings = 50;

bool HasNUL(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// The one place the host system reaches path handling.
std::string HostPath(const std::string& p, std::string_view tool_name) {
  return credNormalizeWindowsPath(p, runenv::hostOS, tool_name);
}

// A path or redirection target without quotation marks and trailing "}"
// and "," characters (left over from the JSON around it).
std::string CleanWord(std::string_view w) {
  std::string out;
  out.reserve(w.size());
  for (char c : w)
    if (c != '\'' && c != '"') out.push_back(c);
  while (!out.empty() && (out.back() == '}' || out.back() == ',')) out.pop_back();
  return out;
}

std::string LabelOf(std::string_view text) {
  if (hasJWT(text)) return std::string(kLabelJWT);
  if (hasAWSAccessKey(text)) return std::string(kLabelAWS);
  return "";
}

bool LabelMatches(std::string_view label, std::string_view text) {
  return label == kLabelJWT ? hasJWT(text) : hasAWSAccessKey(text);
}

bool IsReaderCommand(std::string_view w) {
  return w == "jq" || w == "cat" || w == "grep" || w == "head" || w == "tail";
}

// The last element of a command word without a final ".exe".
std::string ProgramName(std::string_view word) {
  std::string name = path::Base(word);
  if (name.size() > 3 && name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

// A string member value that decodes, or nothing.
bool DecodeStringMember(std::string_view raw, std::string* out) {
  if (jsonview::IsNull(raw) || jsonview::Kind(raw) != '"') return false;
  Result<std::string> s = jsonview::String(raw);
  if (!s.ok()) return false;
  *out = std::move(s).value();
  return true;
}

// The members of an object as a decoder into a map sees them: a repeated
// name keeps its last value.
std::vector<const jsonview::Member*> LastOfEachName(const std::vector<jsonview::Member>& members) {
  std::vector<const jsonview::Member*> out;
  std::unordered_set<std::string_view> seen;
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (seen.insert(it->name).second) out.push_back(&*it);
  std::reverse(out.begin(), out.end());
  return out;
}

// Collects the command strings of a decoded payload for the deep scan.
struct CommandCollector {
  std::vector<std::string> found;

  void Walk(std::string_view raw, int depth) {
    if (depth > kDeepScanMaxDepth || found.size() >= kDeepScanMaxStrings) return;
    const char kind = jsonview::Kind(raw);
    if (kind == '{') {
      Result<std::vector<jsonview::Member>> members = jsonview::Object(raw);
      if (members.ok()) WalkMembers(*members, depth, false);
    } else if (kind == '[') {
      Result<std::vector<std::string_view>> elems = jsonview::Array(raw);
      if (!elems.ok()) return;
      for (std::string_view e : *elems) Walk(e, depth + 1);
    }
  }

  // The members of an object entered at `depth`.
  void WalkMembers(const std::vector<jsonview::Member>& members, int depth,
                   bool drop_tool_input) {
    if (depth > kDeepScanMaxDepth || found.size() >= kDeepScanMaxStrings) return;
    for (const jsonview::Member* m : LastOfEachName(members)) {
      if (drop_tool_input && m->name == "tool_input") continue;
      if (m->name == "command" || m->name == "command_line") {
        std::string s;
        if (DecodeStringMember(m->raw, &s) && !s.empty() && !HasNUL(s) &&
            std::find(found.begin(), found.end(), s) == found.end())
          found.push_back(std::move(s));
        continue;
      }
      Walk(m->raw, depth + 1);
    }
  }
};

}  // namespace

bool credIsPowerShellTool(std::string_view tool_name) {
  for (std::string_view ps : {"PowerShell", "powershell.exe", "pwsh", "pwsh.exe"})
    if (text::EqualFold(tool_name, ps)) return true;
  return false;
}

std::string credNormalizeWindowsPath(const std::string& p, std::string_view host_os,
                                     std::string_view tool_name) {
  if (host_os != "windows" || credIsPowerShellTool(tool_name)) return p;
  char letter = 0;
  std::string_view rest;
  if (!posixDrivePath(p, &letter, &rest)) return p;
  std::string out(1, static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter));
  out += ':';
  if (rest.empty()) return out + "/";
  return out + std::string(rest);
}

std::string credScanFile(const std::string& p) {
  std::string clean = CleanWord(p);
  if (clean.empty()) return "";
  std::optional<std::string> content = readRegularBounded(clean, kScanFileLimit);
  if (!content) return "";
  return LabelOf(*content);
}

std::string credResolveArg(const std::string& word, const std::string& cwd,
                           const std::string& tool_name) {
  std::string clean = CleanWord(word);
  if (clean.empty()) return word;
  clean = HostPath(clean, tool_name);
  if (cwd.empty() || clean.front() == '/') return clean;
  return path::Join(cwd, clean);
}

std::vector<std::string> credGlobToken(const std::string& word, const std::string& tool_name) {
  if (word.find_first_of("*?[") == std::string::npos) return {word};
  std::string pattern = HostPath(text::ReplaceAll(word, "[!", "[^"), tool_name);
  Result<std::vector<std::string>> matches = path::Glob(pattern);
  if (!matches.ok() || matches->empty()) return {word};
  if (path::Base(pattern).starts_with('.')) return std::move(matches).value();
  std::vector<std::string> visible;
  for (std::string& m : *matches)
    if (!path::Base(m).starts_with('.')) visible.push_back(std::move(m));
  if (visible.empty()) return {word};
  return visible;
}

bool credIsEphemeralTarget(std::string_view scan_text, std::string_view target) {
  const std::string t = CleanWord(target);
  if (t == "/dev/null" || t.find("mktemp") != std::string::npos) return true;
  std::string_view name;
  if (!shellVariableName(t, &name)) return false;
  return scan_text.find(std::string(name) + "=$(mktemp") != std::string_view::npos;
}

bool credIsAllEphemeral(std::string_view scan_text, const std::vector<std::string_view>& redirects) {
  bool any = false;
  for (std::string_view m : redirects) {
    if (m.empty()) continue;
    any = true;
    if (!credIsEphemeralTarget(scan_text, stripRedirectPrefix(m))) return false;
  }
  return any;
}

bool credAllTargetsAreDevNull(const std::vector<std::string_view>& redirects) {
  return std::all_of(redirects.begin(), redirects.end(), [](std::string_view m) {
    return CleanWord(stripRedirectPrefix(m)) == "/dev/null";
  });
}

bool credHasShellMeta(std::string_view c) {
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    const char ch = c[i];
    const char next = i + 1 < n ? c[i + 1] : '\0';
    switch (ch) {
      case '\n': case ';': case '`': case '|':
        return true;
      case '$': case '<': case '>':
        if (next == '(') return true;
        break;
      case '&': {
        // Only a descriptor duplication (>&1, 2>&-) is harmless.
        size_t j = i;
        while (j > 0 && c[j - 1] >= '0' && c[j - 1] <= '9') --j;
        const bool after_redirect = j > 0 && c[j - 1] == '>';
        const bool to_descriptor = (next >= '0' && next <= '9') || next == '-';
        if (!(after_redirect && to_descriptor)) return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

bool credIsSimpleCmd(std::string_view command) {
  if (credHasShellMeta(command)) return false;
  std::vector<std::string_view> words = text::FieldsView(command);
  if (words.empty()) return false;
  const std::string name = ProgramName(words[0]);
  return name == "echo" || name == "printf";
}

std::string credExtractToolInfoCwd(const std::vector<jsonview::Member>& members,
                                   const std::string& tool_name) {
  Result<Nested> cwd = extractNested(members, "tool_info", "cwd");
  if (!cwd.ok() || !cwd->found) return "";
  return HostPath(cwd->value, tool_name);
}

namespace {

// What the members of a JSON payload say about the tool call.
CredExtraction ExtractFromMembers(const std::vector<jsonview::Member>& members) {
  CredExtraction ex;
  ex.is_json = true;
  if (const std::string_view* t = jsonview::Find(members, "tool_name"); t != nullptr) {
    std::string name;
    if (DecodeStringMember(*t, &name)) ex.tool_name = std::move(name);
  }
  ex.cwd = credExtractToolInfoCwd(members, ex.tool_name);
  // A file write's content is covered by the whole-payload scan.
  if (ex.tool_name == "fs_write") return ex;

  auto nested = [&](std::string_view outer, std::string_view inner, std::string* out) {
    Result<Nested> n = extractNested(members, outer, inner);
    if (!n.ok() || !n->found || n->value.empty() || HasNUL(n->value)) return false;
    *out = std::move(n->value);
    return true;
  };
  if (nested("tool_input", "command", &ex.command)) return ex;
  if (const std::string_view* top = jsonview::Find(members, "command"); top != nullptr) {
    std::string s;
    if (DecodeStringMember(*top, &s) && !HasNUL(s)) {
      ex.command = std::move(s);
      return ex;
    }
  }
  if (nested("tool_info", "command_line", &ex.command)) return ex;
  nested("hook_input", "command", &ex.command);
  return ex;
}

// The members of a payload that is one JSON object, read once for every layer.
std::optional<std::vector<jsonview::Member>> PayloadObject(std::string_view payload) {
  payload = dropBOM(payload);
  if (!looksLikeObject(payload)) return std::nullopt;
  Result<std::vector<jsonview::Member>> members = jsonview::Object(payload);
  if (!members.ok()) return std::nullopt;
  return std::move(members).value();
}

// credSecondLayer for each command string collected by `collector`.
std::string ScanCollected(const CommandCollector& collector, const std::string& cwd,
                          const std::string& tool_name) {
  for (const std::string& cmd : collector.found) {
    std::string label = credSecondLayer(cmd, cwd, cmd, tool_name, redirectMatches(cmd));
    if (!label.empty()) return label;
  }
  return "";
}

// The deep scan of a payload object already read.
std::string DeepScanMembers(const std::vector<jsonview::Member>& members, const std::string& cwd) {
  std::string tool_name;
  if (const std::string_view* t = jsonview::Find(members, "tool_name"); t != nullptr)
    DecodeStringMember(*t, &tool_name);
  CommandCollector collector;
  collector.WalkMembers(members, 0, tool_name == "fs_write");
  return ScanCollected(collector, cwd, tool_name);
}

}  // namespace

CredExtraction credExtractCmdAndCwd(std::string_view payload) {
  std::optional<std::vector<jsonview::Member>> members = PayloadObject(payload);
  return members ? ExtractFromMembers(*members) : CredExtraction{};
}

std::string credSecondLayer(std::string_view command, const std::string& cwd,
                            std::string_view scan_text, const std::string& tool_name,
                            const std::vector<std::string_view>& redirects) {
  for (std::string_view m : redirects) {
    if (m.empty()) continue;
    std::string_view target = stripRedirectPrefix(m);
    if (target.empty() || credIsEphemeralTarget(scan_text, target)) continue;
    std::string label = credScanFile(credResolveArg(std::string(target), cwd, tool_name));
    if (!label.empty()) return label;
  }
  if (command.empty()) return "";
  std::vector<std::string> words;
  for (std::string_view w : text::FieldsView(command)) {
    std::vector<std::string> expanded = credGlobToken(std::string(w), tool_name);
    words.insert(words.end(), std::make_move_iterator(expanded.begin()),
                 std::make_move_iterator(expanded.end()));
  }
  if (words.empty() || !IsReaderCommand(words[0])) return "";
  for (size_t i = 1; i < words.size(); ++i) {
    std::string label = credScanFile(credResolveArg(words[i], cwd, tool_name));
    if (!label.empty()) return label;
  }
  return "";
}

std::string credNonJSONLayerTwoB(std::string_view scan_text, const std::string& cwd) {
  for (std::string_view cmd : nestedCommandValues(scan_text)) {
    if (cmd.empty()) continue;
    std::string label = credSecondLayer(cmd, cwd, scan_text, "", {});
    if (!label.empty()) return label;
  }
  return "";
}

std::string credDetect(std::string_view payload) {
  std::string label = LabelOf(payload);
  const std::optional<std::vector<jsonview::Member>> members = PayloadObject(payload);
  const CredExtraction ex = members ? ExtractFromMembers(*members) : CredExtraction{};
  const std::string scan_text =
      ex.is_json ? ex.command : text::ReplaceAll(payload, "\\\"", "\"");
  const std::vector<std::string_view> redirects = redirectMatches(scan_text);
  if (label.empty()) label = credSecondLayer(ex.command, ex.cwd, scan_text, ex.tool_name, redirects);
  if (label.empty() && !ex.is_json) label = credNonJSONLayerTwoB(scan_text, "");
  if (label.empty() && ex.is_json) label = DeepScanMembers(*members, ex.cwd);
  if (label.empty()) return "";

  // A plain echo or printf of the secret into /dev/null is harmless.
  auto exempt = [&](std::string_view cmd, const std::vector<std::string_view>& reds) {
    return LabelMatches(label, cmd) && credIsAllEphemeral(cmd, reds) && credIsSimpleCmd(cmd) &&
           credAllTargetsAreDevNull(reds);
  };
  if (ex.is_json) {
    if (exempt(ex.command, redirects)) return "";  // the scan text is the command
  } else {
    for (std::string_view cmd : nestedCommandValues(scan_text))
      if (!cmd.empty() && exempt(cmd, redirectMatches(cmd))) return "";
  }
  return label;
}

}  // namespace vorlane::guard
