/*
 * Exercises yaml::Parse through small texts and checks the fields of the nodes it returns: scalar
 * text and style, tree shape, tags and lines, duplicate keys, alias sharing, how documents are
 * counted, silent failure, and the depth limit that counts aliased levels. Two helpers serve most
 * tests. Root parses a text and hands back its first document. Get looks up a mapping value by key
 * text.
 */
#include "base/yaml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/testutil.h"

namespace vorlane::yaml {
namespace {

// EXPECT_TRUE is used rather than ASSERT_TRUE so the helper can still return. A parse failure is
// recorded with the parser's message, and nullptr comes back for the caller's ASSERT_NE to stop
// on. A text with no document also gives nullptr.
NodePtr Root(std::string_view text) {
  auto r = Parse(text);
  EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error().message);
  if (!r.ok() || r->documents.empty()) return nullptr;
  return r->documents[0];
}

// The value of the first pair whose key text is `key`.
NodePtr Get(const NodePtr& map, std::string_view key) {
  // Only the key's text is compared, so the earliest of duplicate keys wins. `map` must be
  // non-null, because it is dereferenced without a check.
  for (const auto& [k, v] : map->pairs)
    if (k->text == key) return v;
  return nullptr;
}

TEST(YamlParse, ScalarsKeepTheirTextAndStyle) {
  struct Case {
    const char* doc;
    const char* text;
    Style style;
  };
  const Case cases[] = {
      {"v: ~", "~", Style::kPlain},
      {"v: yes", "yes", Style::kPlain},
      {"v: 03", "03", Style::kPlain},
      {"v: 3.0", "3.0", Style::kPlain},
      {"v: true", "true", Style::kPlain},
      {"v:", "", Style::kPlain},
      {"v: \"\"", "", Style::kDouble},
      {"v: ''", "", Style::kSingle},
      {"v: 'it''s'", "it's", Style::kSingle},
      {"v: \"a\\tb\\u00e9\"", "a\tb\xc3\xa9", Style::kDouble},
      {"v: |\n  one\n  two\n", "one\ntwo\n", Style::kLiteral},
      {"v: |-\n  one\n", "one", Style::kLiteral},
      {"v: >\n  one\n  two\n", "one two\n", Style::kFolded},
      {"v: plain text  # comment", "plain text", Style::kPlain},
      {"v: multi\n  line\n", "multi line", Style::kPlain},
  };
  // The document text is streamed with every expectation, so a failing row can be told apart in
  // the output.
  for (const Case& c : cases) {
    NodePtr root = Root(c.doc);
    ASSERT_NE(root, nullptr) << c.doc;
    NodePtr v = Get(root, "v");
    ASSERT_NE(v, nullptr) << c.doc;
    EXPECT_EQ(v->kind, Kind::kScalar) << c.doc;
    EXPECT_EQ(v->text, c.text) << c.doc;
    EXPECT_EQ(v->style, c.style) << c.doc;
  }
}

TEST(YamlParse, TreeShapeTagsAndLines) {
  NodePtr root = Root("a: [x, y]\nb:\n  c: !!str 3\n  d: !custom z\n");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, Kind::kMapping);
  EXPECT_EQ(root->line, 1);
  NodePtr a = Get(root, "a");
  ASSERT_EQ(a->kind, Kind::kSequence);
  ASSERT_EQ(a->items.size(), 2u);
  EXPECT_EQ(a->items[1]->text, "y");
  NodePtr b = Get(root, "b");
  ASSERT_EQ(b->kind, Kind::kMapping);
  EXPECT_EQ(b->line, 3);
  EXPECT_EQ(Get(b, "c")->tag, "tag:yaml.org,2002:str");
  EXPECT_EQ(Get(b, "c")->text, "3");
  EXPECT_EQ(Get(b, "d")->tag, "!custom");
  EXPECT_EQ(Get(b, "d")->line, 4);
}

TEST(YamlParse, DuplicateKeysAreKeptInOrder) {
  NodePtr root = Root("a: 1\nb: 2\na: 3\n");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->pairs.size(), 3u);
  EXPECT_EQ(root->pairs[0].first->text, "a");
  EXPECT_EQ(root->pairs[0].second->text, "1");
  EXPECT_EQ(root->pairs[2].first->text, "a");
  EXPECT_EQ(root->pairs[2].second->text, "3");
}

TEST(YamlParse, AliasesShareTheAnchoredNode) {
  // "&key name" anchors a scalar, and "*key : v" uses it as a key. "&l [1, 2]" is aliased by
  // "other", and "redef: &l x" rebinds "l" for the later "last: *l".
  NodePtr root = Root("k: &key name\nlist: &l [1, 2]\n*key : v\nother: *l\nredef: &l x\nlast: *l\n");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->pairs.size(), 6u);
  // An alias as a key.
  EXPECT_EQ(root->pairs[2].first, root->pairs[0].second);
  EXPECT_EQ(root->pairs[2].first->text, "name");
  // An alias as a value is the same node, not a copy.
  EXPECT_EQ(Get(root, "other"), Get(root, "list"));
  // A later anchor of the same name takes over from there on.
  EXPECT_EQ(Get(root, "last")->text, "x");
}

TEST(YamlParse, AliasBombStaysSmall) {
  // Ten levels of ten aliases each would expand to 10^10 leaves if copied.
  const std::string doc = testutil::AliasBomb("l");
  // The two-second bound can only hold if aliases are shared nodes. Copying them would build 10^10
  // leaves.
  auto start = std::chrono::steady_clock::now();
  NodePtr root = Root(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  NodePtr top = Get(root, "l10");
  ASSERT_EQ(top->items.size(), 10u);
  // Every item of the top level is the same pointer as the node anchored one level down.
  EXPECT_EQ(top->items[0], top->items[9]);
  EXPECT_EQ(top->items[0], Get(root, "l9"));
}

TEST(YamlParse, DocumentsAreToldApart) {
  struct Case {
    const char* text;
    size_t documents;
  };
  // "a: 1\n---\n" counts two documents because the trailing "---" opens an explicit empty
  // document. "...", the document end marker, adds none.
  const Case cases[] = {
      {"", 0},
      {"# only a comment\n", 0},
      {"a: 1\n", 1},
      {"a: 1\n...\n", 1},
      {"---\n", 1},
      {"a: 1\n---\nb: 2\n", 2},
      {"a: 1\n---\n", 2},
      {"--- x\n--- y\n--- z\n", 3},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(r->documents.size(), c.documents) << c.text;
    for (const NodePtr& d : r->documents) EXPECT_NE(d, nullptr) << c.text;
  }
  auto r = Parse("---\n");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->documents[0]->kind, Kind::kScalar);
  EXPECT_EQ(r->documents[0]->text, "");
}

TEST(YamlParse, InvalidInputFailsSilently) {
  // kMaxDepth + 1 nested flow sequences, one level past the limit.
  std::string deep(kMaxDepth + 1, '[');
  deep += std::string(kMaxDepth + 1, ']');
  const std::string cases[] = {
      "a: [\n",
      "a: \"\\q\"\n",
      "a: b: c\n",
      "- a\nb: 1\n",
      "a: 1\n---\nb: [\n",  // only the second document is broken
      "a: *nowhere\n",
      "a: &self [*self]\n",
      "a: &x 1\n---\nb: *x\n",  // anchors do not cross documents
      deep,
  };
  for (const std::string& text : cases) {
    // stderr is captured to check that a failing parse prints nothing and only reports through its
    // Result.
    testing::internal::CaptureStderr();
    auto r = Parse(text);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.ok()) << text;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().message.empty()) << text;
    }
    EXPECT_EQ(err, "") << text;
  }
  auto r = Parse("a: [\n");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("line 2"), std::string::npos) << r.error().message;
}

// Nests `levels` flow sequences around `inner`.
std::string Nest(int levels, const std::string& inner) {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(YamlParse, DepthLimitCountsAliasedLevels) {
  // Exactly kMaxDepth levels is still accepted.
  EXPECT_TRUE(Parse(Nest(kMaxDepth, "")).ok());
  // Each alias brings the levels of its node along: two halves fit, two
  // larger parts do not, even though neither part alone is too deep.
  int half = kMaxDepth / 2 - 1;
  EXPECT_TRUE(Parse("a: &a " + Nest(half, "x") + "\nb: " + Nest(half, "*a") + "\n").ok());
  int more = kMaxDepth / 2 + 10;
  auto r = Parse("a: &a " + Nest(more, "x") + "\nb: " + Nest(more, "*a") + "\n");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("max depth"), std::string::npos) << r.error().message;
}

}  // namespace
}  // namespace vorlane::yaml
