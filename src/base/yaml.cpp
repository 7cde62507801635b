#include "base/yaml.h"

#include <libfyaml.h>

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "base/text.h"

namespace vorlane::yaml {
namespace {

// Diagnostics are collected on the diagnostic object and read back after a
// failure; nothing may reach the process's standard error.
void DiscardOutput(struct fy_diag*, void*, const char*, size_t) {}

std::string TokenText(struct fy_token* token) {
  if (token == nullptr) return {};
  size_t len = 0;
  const char* text = fy_token_get_text(token, &len);
  if (text == nullptr) return {};
  return std::string(text, len);
}

Style ScalarStyle(struct fy_token* token) {
  switch (fy_token_scalar_style(token)) {
    case FYSS_SINGLE_QUOTED: return Style::kSingle;
    case FYSS_DOUBLE_QUOTED: return Style::kDouble;
    case FYSS_LITERAL: return Style::kLiteral;
    case FYSS_FOLDED: return Style::kFolded;
    default: return Style::kPlain;
  }
}

int StartLine(struct fy_event* event) {
  const struct fy_mark* mark = fy_event_start_mark(event);
  return mark == nullptr ? 0 : mark->line + 1;
}

// Owns the libfyaml objects of one parse.
struct Parser {
  struct fy_diag* diag = nullptr;
  struct fy_parser* parser = nullptr;
  ~Parser() {
    if (parser != nullptr) fy_parser_destroy(parser);
    if (diag != nullptr) fy_diag_destroy(diag);
  }
};

// One sequence or mapping under construction.
struct Frame {
  std::shared_ptr<Node> node;
  std::string anchor;
  NodePtr key;  // a mapping's key that still waits for its value
  bool has_key = false;
  int height = 1;  // levels of collections from this node down, aliases followed
};

// A node that an anchor names, with its height.
struct Anchored {
  NodePtr node;
  int height = 0;
};

// Builds the documents from the event stream.
struct Builder {
  Stream stream;
  std::vector<Frame> stack;
  std::unordered_map<std::string, Anchored> anchors;

  // Places a finished node of the given height into its parent. The depth
  // limit counts the levels an alias brings along, so that no walk through
  // the tree (nor its destruction) goes deeper than kMaxDepth.
  Status Complete(NodePtr node, int height, const std::string& anchor, int line) {
    if (static_cast<int>(stack.size()) + height > kMaxDepth)
      return MakeError(fmt::format("line {}: exceeded max depth of {}", line, kMaxDepth));
    // The anchor becomes visible only once its node is whole, so a node can
    // never contain itself and the tree stays acyclic.
    if (!anchor.empty()) anchors[anchor] = Anchored{node, height};
    if (stack.empty()) {
      stream.documents.push_back(std::move(node));
      return {};
    }
    Frame& top = stack.back();
    top.height = std::max(top.height, height + 1);
    if (top.node->kind == Kind::kSequence) {
      top.node->items.push_back(std::move(node));
    } else if (!top.has_key) {
      top.key = std::move(node);
      top.has_key = true;
    } else {
      top.node->pairs.emplace_back(std::move(top.key), std::move(node));
      top.key = nullptr;
      top.has_key = false;
    }
    return {};
  }

  // Handles one event; an error ends the parse.
  Status Handle(struct fy_event* event) {
    switch (event->type) {
      case FYET_DOCUMENT_START:
        anchors.clear();
        stack.clear();
        return {};
      case FYET_SCALAR: {
        auto node = std::make_shared<Node>();
        node->kind = Kind::kScalar;
        node->text = TokenText(event->scalar.value);
        node->style = ScalarStyle(event->scalar.value);
        node->tag = TokenText(event->scalar.tag);
        node->line = StartLine(event);
        int line = node->line;
        return Complete(std::move(node), 0, TokenText(event->scalar.anchor), line);
      }
      case FYET_ALIAS: {
        std::string name = TokenText(event->alias.anchor);
        auto it = anchors.find(name);
        if (it == anchors.end())
          return MakeError(fmt::format("line {}: unknown anchor '{}' referenced", StartLine(event), name));
        return Complete(it->second.node, it->second.height, std::string(), StartLine(event));
      }
      case FYET_SEQUENCE_START:
      case FYET_MAPPING_START: {
        if (static_cast<int>(stack.size()) >= kMaxDepth)
          return MakeError(fmt::format("line {}: exceeded max depth of {}", StartLine(event), kMaxDepth));
        bool is_sequence = event->type == FYET_SEQUENCE_START;
        Frame frame;
        frame.node = std::make_shared<Node>();
        frame.node->kind = is_sequence ? Kind::kSequence : Kind::kMapping;
        frame.node->line = StartLine(event);
        struct fy_token* tag = is_sequence ? event->sequence_start.tag : event->mapping_start.tag;
        struct fy_token* anchor = is_sequence ? event->sequence_start.anchor : event->mapping_start.anchor;
        frame.node->tag = TokenText(tag);
        frame.anchor = TokenText(anchor);
        stack.push_back(std::move(frame));
        return {};
      }
      case FYET_SEQUENCE_END:
      case FYET_MAPPING_END: {
        if (stack.empty()) return MakeError("unbalanced collection end");
        Frame frame = std::move(stack.back());
        stack.pop_back();
        int line = frame.node->line;
        return Complete(std::move(frame.node), frame.height, frame.anchor, line);
      }
      default:
        return {};
    }
  }
};

std::string Diagnostic(struct fy_diag* diag) {
  void* iter = nullptr;
  struct fy_diag_error* err = fy_diag_errors_iterate(diag, &iter);
  if (err == nullptr || err->msg == nullptr) return "invalid YAML";
  return fmt::format("line {}, column {}: {}", err->line, err->column, err->msg);
}

}  // namespace

Result<Stream> Parse(std::string_view text) {
  // A YAML stream is Unicode text without raw NUL characters; the parser
  // would stop at a NUL (silently dropping the rest) or take invalid bytes
  // for characters, so such a stream is refused before it starts.
  if (text.find('\0') != std::string_view::npos)
    return MakeError("YAML stream holds a NUL character");
  if (!text::ValidUTF8(text)) return MakeError("YAML stream is not valid UTF-8");
  Parser p;
  struct fy_diag_cfg dcfg;
  fy_diag_cfg_default(&dcfg);
  dcfg.fp = nullptr;
  dcfg.output_fn = DiscardOutput;
  dcfg.colorize = false;
  p.diag = fy_diag_create(&dcfg);
  if (p.diag == nullptr) return MakeError("cannot create the YAML diagnostics");
  fy_diag_set_collect_errors(p.diag, true);

  struct fy_parse_cfg cfg = {};
  cfg.flags = static_cast<enum fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_JSON_NONE | FYPCF_ALLOW_DUPLICATE_KEYS);
  cfg.diag = p.diag;
  p.parser = fy_parser_create(&cfg);
  if (p.parser == nullptr) return MakeError("cannot create the YAML parser");
  const char* data = text.empty() ? "" : text.data();
  if (fy_parser_set_string(p.parser, data, text.size()) != 0)
    return MakeError("cannot read the YAML input");

  Builder builder;
  while (struct fy_event* event = fy_parser_parse(p.parser)) {
    Status st = builder.Handle(event);
    fy_parser_event_free(p.parser, event);
    if (!st.ok()) return std::move(st).take_error();
  }
  if (fy_parser_get_stream_error(p.parser) || fy_diag_got_error(p.diag))
    return MakeError(Diagnostic(p.diag));
  return std::move(builder.stream);
}

}  // namespace vorlane::yaml
