#pragma once
#include <string>

namespace vorlane::integrations {

/// Which catalog entry wants a managed file. In JSON: "target", "surface",
/// "scope", "kind", "item" and "origin" (left out when empty).
struct Claim {
  std::string Target;   ///< the harness target id
  std::string Surface;  ///< the target's surface id
  std::string Scope;    ///< "project" or "global"
  std::string Kind;     ///< the item kind ("skills", "agents")
  std::string Item;     ///< the catalog item id
  std::string Origin;   ///< "thirdparty" for fetched content; empty otherwise
  bool operator==(const Claim&) const = default;
};

}  // namespace vorlane::integrations
