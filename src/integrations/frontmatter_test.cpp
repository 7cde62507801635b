/*
 * Table-driven tests pin down the front-matter helpers by comparing each result with an exact
 * expected string. The inputs often carry CR LF and stray white space, so the expectations also
 * show how the helpers normalise: CR LF becomes LF, the ends are trimmed, and rewritten outputs
 * end without a final newline. Results are computed while the case arrays are built, and the model
 * rewrite is dereferenced there, so those cases assume it succeeds.
 */
#include "integrations/frontmatter.h"

#include <gtest/gtest.h>

namespace vorlane::integrations {
namespace {

TEST(Frontmatter, MarkdownParts) {
  // In the third case the empty "description:" value replaces the default with an empty string.
  // The indented " model :" line still counts because keys are trimmed, and its value loses the
  // double quotes at each end, leaving x. In the fourth case "\n---" sits at index 3, too early to
  // close, so the whole text is body.
  struct Case {
    std::string text;
    MarkdownParts want;
  } cases[] = {
      {"  plain text\r\n\r\n", {"vorlane-agent", "vorlane specialist", "", "plain text"}},
      {"---\r\nname: \"a\"\r\nmodel: opus\r\nname: b\r\n---\r\n\r\nBody\r\nmore\r\n",
       {"b", "vorlane specialist", "opus", "Body\nmore"}},
      {"---\ndescription:\n  model :  \"\"x\"\" \n---\nB", {"vorlane-agent", "", "x", "B"}},
      // The front matter must close from the fifth byte on.
      {"---\n---\nbody", {"vorlane-agent", "vorlane specialist", "", "---\n---\nbody"}},
      {"---\nname: x\nno close", {"vorlane-agent", "vorlane specialist", "", "---\nname: x\nno close"}},
  };
  for (const Case& c : cases) {
    // Fields are compared one by one so a failure names the part that differs, with the input text
    // appended.
    MarkdownParts got = markdownParts(c.text);
    EXPECT_EQ(got.Name, c.want.Name) << c.text;
    EXPECT_EQ(got.Description, c.want.Description) << c.text;
    EXPECT_EQ(got.Model, c.want.Model) << c.text;
    EXPECT_EQ(got.Body, c.want.Body) << c.text;
  }
}

TEST(Frontmatter, Name) {
  EXPECT_EQ(frontmatterName("---\nname: \"x\"\n---\n"), "x");
  // Only the first name line is read: its empty value gives nothing, even though a later line says
  // "later".
  EXPECT_EQ(frontmatterName("---\nname:\nname: later\n---\n"), std::nullopt);
  // Without the opening dashes, a key line is not front matter.
  EXPECT_EQ(frontmatterName("name: x"), std::nullopt);
}

TEST(Frontmatter, Rewrites) {
  // The shared document has an indented description, whose two spaces the field rewrite keeps. Its
  // quoted value stays quoted, so "Zeus — Architect" comes back in quotes. It also has two model
  // lines: the model rewrite replaces only the first, while the removal drops both.
  const std::string doc = "---\nname: a\n  description: \"old\"\nmodel: \"opus\"\nmodel: x\n---\n\nBody\n";
  struct Case {
    std::string got, want;
  } cases[] = {
      {rewriteFrontmatterFields(doc, "zeus-vl", "Zeus — Architect"),
       "---\nname: zeus-vl\n  description: \"Zeus — Architect\"\nmodel: \"opus\"\nmodel: x\n---\n\nBody"},
      // Values YAML cannot hold plain are quoted with escapes, quoted ones
      // escaped; ordinary values stay as they are.
      {rewriteFrontmatterFields("---\nname: a\ndescription: b\n---\nB", "n", "Dr: Who # \"1\""),
       "---\nname: n\ndescription: \"Dr: Who # \\\"1\\\"\"\n---\nB"},
      {rewriteFrontmatterFields("---\ndescription: \"b\"\n---\nB", "n", "say \"hi\"\n"),
       "---\ndescription: \"say \\\"hi\\\"\\n\"\n---\nB"},
      {rewriteFrontmatterFields("  no front matter \n", "n", "d"), "no front matter"},
      {*rewriteFrontmatterModelLine(doc, "claude-opus-4-7"),
       "---\nname: a\n  description: \"old\"\nmodel: \"claude-opus-4-7\"\nmodel: x\n---\n\nBody"},
      {*rewriteFrontmatterModelLine("---\nname: a\n---\nB", "m"), "---\nname: a\nmodel: m\n---\nB"},
      {*rewriteFrontmatterModelLine("Body only\n", "m"), "Body only"},
      {removeFrontmatterModelLine(doc), "---\nname: a\n  description: \"old\"\n---\n\nBody"},
      {removeFrontmatterModelLine("---\nname: a\n---\nB\n"), "---\nname: a\n---\nB"},
      {insertBodyPrefix(doc, "Hi."),
       "---\nname: a\n  description: \"old\"\nmodel: \"opus\"\nmodel: x\n---\n\nHi.\n\nBody"},
      {insertBodyPrefix("---\nname: a\n---\n\n\n", "Hi."), "---\nname: a\n---\n\nHi."},
      {insertBodyPrefix("Body\n", "Hi."), "Hi.\n\nBody"},
      {insertBodyPrefix(" Body\n", ""), "Body"},
      {rewriteSignatureLine("---\nname: a\n---\n— Old, Keep\nx\n— Architect, Principal, Lead\n— no comma\n", "Zeus"),
       "---\nname: a\n---\n— Old, Keep\nx\n— Zeus, Principal, Lead\n— no comma"},
      {rewriteSignatureLine("— A, B\n— C, \n", "Zeus"), "— Zeus, B\n— C,"},
      {rewriteSignatureLine(" no signature \n", "Zeus"), " no signature \n"},
      {rewriteSignatureLine(" — A, B \n", ""), " — A, B \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

  // A newline in the model would start a new key line "x: y", so the value is refused; the message
  // shows it with the newline escaped as \n.
  Result<std::string> refused = rewriteFrontmatterModelLine(doc, "opus\nx: y");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "model value contains control character and was rejected: model IDs never require "
            "newlines or other control characters (got \"opus\\nx: y\")");
  // U+2028 is refused too, although it is not an ASCII control character.
  EXPECT_FALSE(rewriteFrontmatterModelLine(doc, "a\u2028b").ok());
}

TEST(Frontmatter, Greeting) {
  identity::AgentIdentity zeus{"Zeus", "zeus"};
  EXPECT_EQ(greetingLine(zeus, "Ana"), "You are Zeus. Address the user as Ana.");
  EXPECT_EQ(greetingLine(zeus, ""), "You are Zeus.");
}

}  // namespace
}  // namespace vorlane::integrations
