/*
 * Turns one catalog item's asset into the file a harness surface expects. Render first splits an
 * agent asset into its front matter parts. It then fills a Shaped record, taking the name,
 * description and a greeting-prefixed body from the identity entry when one exists. Finally it
 * picks a writer by the capability's representation string. The JSON, OpenCode, agent directory
 * and TOML writers build their text from the Shaped fields alone, while the Markdown writer edits
 * the asset itself and so keeps everything else the asset carries. Skills skip all of this and
 * only pass through normalizeMarkdown.
 */
#include "integrations/render.h"

#include <optional>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "config/yaml_scalar.h"
#include "integrations/frontmatter.h"

namespace vorlane::integrations {

namespace {

// The agent's fields after the identity is applied.
struct Shaped {
  std::string name;
  std::string description;
  std::string body;
  // Set only when the identity has an entry for the item; greeting stays empty otherwise.
  std::optional<identity::AgentIdentity> entry;
  std::string greeting;
};

// A JSON string as the harnesses' agent files hold it: backspace and form
// feed get their short escapes, <, > and & stay as they are.
std::string JSONString(std::string_view s) {
  // Splits the input at each backspace or form feed. Each run between them goes through
  // json::QuoteString with its surrounding quotes dropped, then the short escape is appended; for
  // a, backspace, c the runs a and c come out with a backslash-b between them inside one pair of
  // quotes.
  std::string out = "\"";
  size_t start = 0;
  // The loop runs to s.size() inclusive so the last run is flushed even when the input does not
  // end in a control character; an empty input yields two quote marks.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '\b' && s[i] != '\f') continue;
    std::string part = json::QuoteString(s.substr(start, i - start), false);
    out.append(part, 1, part.size() - 2);
    if (i < s.size()) out += s[i] == '\b' ? "\\b" : "\\f";
    start = i + 1;
  }
  return out + "\"";
}

// Keys are written in the order description, name, prompt, and the prompt carries the greeting
// when an identity applies.
std::string RenderJSON(const Shaped& f) {
  return "{\n  \"description\": " + JSONString(f.description) + ",\n  \"name\": " +
         JSONString(f.name) + ",\n  \"prompt\": " + JSONString(f.body) + "\n}\n";
}

// An empty body adds nothing, so the file ends right after the closing front matter fence.
std::string WithBody(std::string out, const std::string& body) {
  if (!body.empty()) out += body + "\n";
  return out;
}

// OpenCode front matter gets only the description and a fixed subagent mode, never a name or model
// line.
std::string RenderOpenCode(const Shaped& f) {
  return WithBody("---\ndescription: " + config::YAMLScalar(f.description) +
                      "\nmode: subagent\n---\n",
                  f.body);
}

std::string RenderAgentDirectory(const Item& item, const Shaped& f, std::string_view tier) {
  std::string out = "---\nname: " + config::YAMLScalar(f.name) +
                    "\ndescription: " + config::YAMLScalar(f.description) + "\n";
  // The model line appears only when mapModel knows the asset's tier; otherwise the front matter
  // goes straight to the tools list.
  if (std::optional<std::string_view> model = mapModel(tier))
    out += "model: " + std::string(*model) + "\n";
  out += "tools:\n";
  for (std::string_view tool : agentTools(item.ID)) out += "  - " + std::string(tool) + "\n";
  return WithBody(out + "---\n", f.body);
}

std::string RenderTOML(const Shaped& f, std::string_view tier) {
  // Hyphens in the name become underscores, so vorlane-backend is written vorlane_backend; every
  // value is one quoted line, the body included.
  std::vector<std::string> lines = {
      "name = " + text::Quote(text::ReplaceAll(f.name, "-", "_")),
      "description = " + text::Quote(f.description)};
  if (std::optional<std::string_view> model = mapModelCodex(tier))
    lines.push_back("model = " + text::Quote(*model));
  lines.push_back("developer_instructions = " + text::Quote(f.body));
  return text::Join(lines, "\n") + "\n";
}

Result<std::string> RenderMarkdown(const RenderInput& in, const Shaped& f, std::string_view tier,
                                   const AgentModels& models) {
  std::string out(in.Asset);
  // Only cursor and claude touch the model line. Cursor writes its mapped model or drops the line
  // when the tier has no mapping; claude rewrites it only when a model is configured for the tier
  // and otherwise keeps the asset's line. A failed rewrite returns its error unchanged.
  if (in.TargetID == "cursor") {
    if (std::optional<std::string_view> model = mapModelCursor(tier)) {
      Result<std::string> r = rewriteFrontmatterModelLine(out, *model);
      if (!r.ok()) return r;
      out = std::move(*r);
    } else {
      out = removeFrontmatterModelLine(out);
    }
  } else if (in.TargetID == "claude") {
    if (std::optional<std::string> model = configuredClaudeModel(tier, models)) {
      Result<std::string> r = rewriteFrontmatterModelLine(out, *model);
      if (!r.ok()) return r;
      out = std::move(*r);
    }
  }
  // With an identity, the greeting goes before the body, name and description replace the front
  // matter's, and the signature line takes the display name; f.greeting is used because the asset
  // still holds its own body.
  if (f.entry) {
    out = insertBodyPrefix(out, f.greeting);
    out = rewriteFrontmatterFields(out, f.name, f.description);
    out = rewriteSignatureLine(out, f.entry->DisplayName);
  }
  return normalizeMarkdown(out);
}

}  // namespace

std::vector<std::string_view> agentTools(std::string_view agent_id) {
  std::vector<std::string_view> tools = {
      "view_file",     "list_dir",   "grep_search",          "search_web",
      "read_url_content", "write_to_file", "replace_file_content", "run_command",
      "command_status", "generate_image"};
  if (agent_id == "architect")
    tools.insert(tools.end(), {"send_message", "define_subagent", "invoke_subagent", "schedule"});
  return tools;
}

Result<std::string> Render(const Item& item, const RenderInput& in, const AgentModels& models) {
  // Skills ignore the capability, identity and models: the result is the normalized asset whatever
  // the surface.
  if (in.Kind == kSkills) return normalizeMarkdown(in.Asset);

  const MarkdownParts parts = markdownParts(in.Asset);
  // The tier is the model named in the asset's own front matter, read before any harness mapping.
  const std::string& tier = parts.Model;
  Shaped f;
  f.entry = identity::Lookup(in.Identity, item.ID);
  if (f.entry) {
    f.name = identity::AgentName(*f.entry);
    // The display name is joined to the asset description with an em dash, e.g. Zeus — Principal
    // software architect….
    f.description = f.entry->DisplayName + " — " + parts.Description;
    f.greeting = greetingLine(*f.entry, in.Identity.UserNickname);
    f.body = f.greeting + "\n\n" + parts.Body;
  } else {
    f.name = parts.Name;
    f.description = parts.Description;
    f.body = parts.Body;
  }

  const std::string& rep = in.Capability.Representation;
  if (rep == "agent-json" || rep == "cli-agent-json") return RenderJSON(f);
  if (rep == "opencode-agent") return RenderOpenCode(f);
  if (rep == "agent-directory") return RenderAgentDirectory(item, f, tier);
  if (rep == "custom-agent-toml") return RenderTOML(f, tier);
  // Any representation not named above, an empty one included, falls through to the asset's own
  // Markdown.
  return RenderMarkdown(in, f, tier, models);
}

}  // namespace vorlane::integrations
