#pragma once
// Reading and rewriting the front matter of agent and skill texts. Every
// operation reads Markdown the same way: CR LF becomes LF, white space is
// trimmed at both ends, and the text has front matter when it begins with
// "---\n" and holds "\n---" from its fifth byte on (the first one closes
// it). The head is the text through the closing dashes, the tail the rest.
// A front-matter line with a ":" is a key line: its key is the trimmed text
// before the first ":", its raw value the text after it; a value is quoted
// when, trimmed, it is at least two characters long and both begins and
// ends with a double quote.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "identity/identity.h"

namespace vorlane::integrations {

/// `text` with every CR LF pair replaced by LF.
std::string NormalizeCRLF(std::string_view text);

/// `text` trimmed of white space at both ends, with exactly one final "\n".
std::string normalizeMarkdown(std::string_view text);

/// The parts of an agent or skill text.
struct MarkdownParts {
  std::string Name = "vorlane-agent";
  std::string Description = "vorlane specialist";
  std::string Model;  ///< the model tier; empty when the text names none
  std::string Body;   ///< the tail trimmed (the whole text without front matter)
};

/// The parts of `text`: each key line "name", "description" or "model" sets
/// its part, a later line winning, with the value trimmed and stripped of
/// leading and trailing double quotes.
MarkdownParts markdownParts(std::string_view text);

/// The value of the first "name" key line, trimmed and unquoted; nothing
/// when that value is empty or the text has no front matter or no such line.
std::optional<std::string> frontmatterName(std::string_view text);

/// Sets every "name" key line to `name` and every "description" key line to
/// `description`, keeping the text before the first ":" (indentation
/// included). A value that YAML cannot hold as a plain scalar is written
/// double-quoted with escapes; a line whose old value was quoted stays
/// quoted. Text without front matter comes back normalised.
std::string rewriteFrontmatterFields(std::string_view text, std::string_view name,
                                     std::string_view description);

/// Replaces the first "model" key line by "model: <model>" (quoted when the
/// old value was), or appends that line to the front matter when there is
/// none. A model holding a control character, U+2028 or U+2029 is refused.
/// Text without front matter comes back normalised, without a model line.
Result<std::string> rewriteFrontmatterModelLine(std::string_view text, std::string_view model);

/// Drops every "model" key line; text without front matter (or without a
/// model line) comes back normalised.
std::string removeFrontmatterModelLine(std::string_view text);

/// Puts `line` and a blank line at the start of the body (after the front
/// matter, when there is one). An empty `line` only normalises.
std::string insertBodyPrefix(std::string_view text, std::string_view line);

/// Replaces the last body line of the form "— <name>, <title>" by
/// "— <display_name>, <title>". An empty display name, or no such line,
/// returns `text` unchanged.
std::string rewriteSignatureLine(std::string_view text, std::string_view display_name);

/// "You are <display name>. Address the user as <nickname>." or, without a
/// nickname, "You are <display name>."
std::string greetingLine(const identity::AgentIdentity& entry, std::string_view nickname);

}  // namespace vorlane::integrations
