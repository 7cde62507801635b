#include "config/parse.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "config/expand_path.h"

namespace vorlane::config {
namespace {

Error BudgetExceeded() {
  return MakeError("the configuration expands beyond the reader's limit (nested aliases)");
}

const Value* Find(const std::map<std::string, Value>& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

// A text field takes a scalar value; anything else keeps what it had.
void ApplyText(const Value* v, std::string& field) {
  if (v != nullptr && v->kind == Value::Kind::kText) field = v->text;
}

// A list field takes a sequence: its scalar items in order, other items
// dropped. Anything but a sequence keeps what it had.
void ApplyList(const Value* v, std::vector<std::string>& field, bool expand = false) {
  if (v == nullptr || v->kind != Value::Kind::kList) return;
  std::vector<std::string> items;
  for (const Value& item : v->list)
    if (item.kind == Value::Kind::kText) items.push_back(expand ? ExpandPath(item.text) : item.text);
  field = std::move(items);
}

// A count takes a scalar of ASCII digits only that denotes a number from 1
// up to the largest 64-bit integer; anything else keeps what it had.
void ApplyCount(const Value* v, int64_t& field) {
  if (v == nullptr || v->kind != Value::Kind::kText || v->text.empty()) return;
  int64_t n = 0;
  for (char c : v->text) {
    if (c < '0' || c > '9') return;
    int d = c - '0';
    if (n > (INT64_MAX - d) / 10) return;  // does not fit: not a usable limit
    n = n * 10 + d;
  }
  if (n != 0) field = n;
}

// A flag is true exactly for the scalar "true"; a non-scalar keeps it.
void ApplyFlag(const Value* v, bool& field) {
  if (v != nullptr && v->kind == Value::Kind::kText) field = v->text == "true";
}

// The scalar entries of a mapping, added over `field`.
void ApplyTextMap(const Value* v, std::map<std::string, std::string>& field) {
  if (v == nullptr || v->kind != Value::Kind::kMap) return;
  for (const auto& [key, value] : v->map)
    if (value.kind == Value::Kind::kText) field[key] = value.text;
}

// The file-format rules, key by key in the order of the record's fields.
void Apply(const std::map<std::string, Value>& m, ProjectConfig& cfg) {
  ApplyList(Find(m, "adr_dirs"), cfg.ADRDirs, /*expand=*/true);
  ApplyText(Find(m, "req_dir"), cfg.REQDir);
  ApplyText(Find(m, "roadmap_dir"), cfg.RoadmapDir);
  ApplyText(Find(m, "roadmap_namespacing"), cfg.RoadmapNamespacing);
  ApplyList(Find(m, "agents"), cfg.Agents);
  ApplyText(Find(m, "governance_mode"), cfg.GovernanceMode);
  ApplyText(Find(m, "lenient_until"), cfg.LenientUntil);
  ApplyCount(Find(m, "wip_limit"), cfg.WipLimit);
  ApplyFlag(Find(m, "wip_by_squad"), cfg.WipBySquad);
  ApplyCount(Find(m, "stale_wip_days"), cfg.StaleWIPDays);
  ApplyFlag(Find(m, "require_req_in_commit"), cfg.RequireReqInCommit);
  if (const Value* lf = Find(m, "link_fields"); lf != nullptr && lf->kind == Value::Kind::kMap) {
    ApplyList(Find(lf->map, "req"), cfg.LinkFieldsReq);
    ApplyList(Find(lf->map, "adr"), cfg.LinkFieldsADR);
    ApplyList(Find(lf->map, "roadmap"), cfg.LinkFieldsRoadmap);
  }
  ApplyList(Find(m, "acceptance_markers"), cfg.AcceptanceMarkers);
  ApplyTextMap(Find(m, "rules"), cfg.Rules);
  ApplyText(Find(m, "trace_id_field"), cfg.TraceIdField);
  ApplyFlag(Find(m, "strict_ci_paths"), cfg.StrictCIPaths);
  ApplyText(Find(m, "forge"), cfg.Forge);
  ApplyText(Find(m, "hooks"), cfg.Update.Hooks);
  ApplyText(Find(m, "ci"), cfg.Update.CI);
  ApplyText(Find(m, "backend"), cfg.Update.Backend);
  ApplyText(Find(m, "frontend"), cfg.Update.Frontend);
  ApplyText(Find(m, "pkg_manager"), cfg.Update.PkgManager);
  ApplyText(Find(m, "agent_conventions"), cfg.Update.AgentConventions);
  ApplyText(Find(m, "linear_api_key"), cfg.Sync.LinearAPIKey);
  ApplyText(Find(m, "linear_team_id"), cfg.Sync.LinearTeamID);
  ApplyText(Find(m, "jira_base_url"), cfg.Sync.JiraBaseURL);
  ApplyText(Find(m, "jira_email"), cfg.Sync.JiraEmail);
  ApplyText(Find(m, "jira_token"), cfg.Sync.JiraToken);
  ApplyText(Find(m, "jira_project"), cfg.Sync.JiraProject);
  if (const Value* cg = Find(m, "credential_guard"); cg != nullptr && cg->kind == Value::Kind::kMap) {
    const Value* mode = Find(cg->map, "mode");
    if (mode != nullptr && mode->kind == Value::Kind::kText && (mode->text == "warn" || mode->text == "block"))
      cfg.CredentialGuard.Mode = mode->text;
  }
  ApplyTextMap(Find(m, "agent_models"), cfg.AgentModels);
}

// What normalising a node would spend of a budget, aliases expanded.
struct Cost {
  int64_t nodes = 0;
  int64_t bytes = 0;
};

constexpr int64_t kCostCap = INT64_MAX / 4;

void Add(Cost& to, const Cost& c) {
  to.nodes = std::min(kCostCap, to.nodes + c.nodes);
  to.bytes = std::min(kCostCap, to.bytes + c.bytes);
}

using CostMemo = std::unordered_map<const yaml::Node*, Cost>;

// The cost of normalising `node` (the pairs of a mapping, without the node
// itself when `pairs_only`), computed once per shared collection, so a file
// whose aliases expand far beyond the budget is refused before anything is
// copied. Saturates instead of overflowing.
Cost ExpandedCost(const yaml::Node& node, CostMemo& memo, bool pairs_only = false) {
  if (node.kind == yaml::Kind::kScalar) return Cost{1, static_cast<int64_t>(node.text.size())};
  if (!pairs_only)
    if (auto it = memo.find(&node); it != memo.end()) return it->second;
  Cost c{pairs_only ? 0 : 1, 0};
  for (const yaml::NodePtr& item : node.items) Add(c, ExpandedCost(*item, memo));
  for (const auto& [key, value] : node.pairs) {
    Add(c, Cost{1, key->kind == yaml::Kind::kScalar ? static_cast<int64_t>(key->text.size()) : 0});
    Add(c, ExpandedCost(*value, memo));
  }
  if (!pairs_only) memo[&node] = c;
  return c;
}

// Applies the first document's root to `cfg` when it is a mapping.
Status ApplyRoot(const yaml::Node& root, size_t text_size, ProjectConfig& cfg) {
  if (root.kind != yaml::Kind::kMapping) return {};
  Budget budget = BudgetFor(text_size);
  CostMemo memo;
  Cost cost = ExpandedCost(root, memo, /*pairs_only=*/true);
  if (cost.nodes > budget.nodes || cost.bytes > budget.bytes) return BudgetExceeded();
  auto m = normalizeMapping(root, budget);
  if (!m.ok()) return std::move(m).take_error();
  Apply(*m, cfg);
  return {};
}

}  // namespace

Budget BudgetFor(size_t text_size) {
  int64_t size = static_cast<int64_t>(text_size);
  return Budget{kNormalizeNodeBudget + size, kNormalizeByteBudget + size};
}

Result<Value> normalizeNode(const yaml::Node& node, Budget& budget) {
  if (--budget.nodes < 0) return BudgetExceeded();
  Value v;
  switch (node.kind) {
    case yaml::Kind::kScalar:
      budget.bytes -= static_cast<int64_t>(node.text.size());
      if (budget.bytes < 0) return BudgetExceeded();
      v.kind = Value::Kind::kText;
      v.text = node.text;
      return v;
    case yaml::Kind::kSequence:
      v.kind = Value::Kind::kList;
      v.list.reserve(node.items.size());
      for (const yaml::NodePtr& item : node.items) {
        auto n = normalizeNode(*item, budget);
        if (!n.ok()) return n;
        v.list.push_back(std::move(*n));
      }
      return v;
    case yaml::Kind::kMapping: {
      auto m = normalizeMapping(node, budget);
      if (!m.ok()) return std::move(m).take_error();
      v.kind = Value::Kind::kMap;
      v.map = std::move(*m);
      return v;
    }
  }
  return v;
}

Result<std::map<std::string, Value>> normalizeMapping(const yaml::Node& node, Budget& budget) {
  std::map<std::string, Value> out;
  for (const auto& [key, value] : node.pairs) {
    if (--budget.nodes < 0) return BudgetExceeded();
    const std::string empty;
    const std::string& name = key->kind == yaml::Kind::kScalar ? key->text : empty;
    budget.bytes -= static_cast<int64_t>(name.size());
    if (budget.bytes < 0) return BudgetExceeded();
    auto n = normalizeNode(*value, budget);
    if (!n.ok()) return std::move(n).take_error();
    out[name] = std::move(*n);
  }
  return out;
}

void initConfigMaps(ProjectConfig&) {}

Status parse(std::string_view text, ProjectConfig& cfg) {
  initConfigMaps(cfg);
  auto stream = yaml::Parse(text);
  if (!stream.ok() || stream->documents.empty()) return {};
  return ApplyRoot(*stream->documents.front(), text.size(), cfg);
}

bool hasMultipleDocuments(std::string_view text) {
  auto stream = yaml::Parse(text);
  return stream.ok() && stream->documents.size() > 1;
}

Result<ProjectConfig> ParseConfig(std::string_view text) {
  ProjectConfig cfg = DefaultConfig();
  auto stream = yaml::Parse(text);
  if (!stream.ok()) return std::move(stream).take_error();
  if (stream->documents.size() > 1) return MakeError("a second YAML document follows the first");
  if (stream->documents.empty()) return cfg;
  Status st = ApplyRoot(*stream->documents.front(), text.size(), cfg);
  if (!st.ok()) return std::move(st).take_error();
  return cfg;
}

}  // namespace vorlane::config
