#pragma once
// A small YAML reader: the node tree of every document in a text, with each
// scalar kept as the text it was written as (no type conversion).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vorlane::yaml {

/// The three node kinds of YAML.
enum class Kind { kScalar, kSequence, kMapping };

/// How a scalar was written.
enum class Style { kPlain, kSingle, kDouble, kLiteral, kFolded };

struct Node;
/// Nodes are shared and immutable: an alias is the very node its anchor names,
/// so the tree is a DAG and repeating an alias costs no memory.
using NodePtr = std::shared_ptr<const Node>;

/// One node. Only the members of its kind are filled.
struct Node {
  Kind kind = Kind::kScalar;
  /// Scalar: the value after the quoting and block-scalar rules ("~", "yes",
  /// "03" and "" stay texts). Empty for sequences and mappings.
  std::string text;
  /// Scalar: how it was written. kPlain for sequences and mappings.
  Style style = Style::kPlain;
  /// The resolved explicit tag ("tag:yaml.org,2002:str", "!foo"), or empty.
  std::string tag;
  /// Sequence: the items in order.
  std::vector<NodePtr> items;
  /// Mapping: every key/value pair in document order, duplicates included
  /// (which one wins is the caller's choice).
  std::vector<std::pair<NodePtr, NodePtr>> pairs;
  /// 1-based line where the node starts; 0 for an empty value that has no
  /// text of its own (as in "key:" at the end of a line).
  int line = 0;
};

/// All documents of a text, in order.
struct Stream {
  /// One non-null root per document. A text that is empty or holds only
  /// comments has no document; an explicit document with no content ("---"
  /// alone) has an empty plain scalar as its root.
  std::vector<NodePtr> documents;
};

/// The deepest nesting of sequences and mappings that `Parse` accepts,
/// counting the levels that aliases bring along, so that readers may walk a
/// tree recursively without running out of stack.
inline constexpr int kMaxDepth = 1000;

/// Parses every document of `text`. Fails, with the parser's diagnostic
/// ("line L, column C: what") as the message and nothing printed, when any
/// part of the stream is not valid YAML (a raw NUL character or bytes that
/// are not UTF-8 included), when an alias names no anchor defined
/// before it in the same document (an alias inside the node its anchor is
/// still defining counts as undefined), or when nesting, aliases followed,
/// exceeds `kMaxDepth`.
Result<Stream> Parse(std::string_view text);

}  // namespace vorlane::yaml
