// The shipped agent and skill texts keep the form the renderer and the
// harnesses rely on: front matter, headings in order, signature last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "integrations/catalog.h"
#include "integrations/frontmatter.h"

namespace vorlane::integrations {
namespace {

// These are the headings every agent text opens with, in this order, before its role-specific
// ones.
const std::vector<std::string> kShared = {"Mode lock", "Before you act", "Scope boundary",
                                          "Working context", "Knowledge vault"};

// For example, Sections({"Mission"}) gives six headings: the five shared ones followed by
// "Mission".
std::vector<std::string> Sections(std::vector<std::string> rest) {
  std::vector<std::string> all = kShared;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// These are the role headings of agents given kWorkerTools. kReviewer is for those given
// kReviewerTools: it has "Reporting boundary" in place of the completion protocol and places "Git
// authority" later.
const std::vector<std::string> kSpecialist = {"Governance prerequisite", "Git authority",
                                              "Microbatch completion protocol",
                                              "Definition of done"};
const std::vector<std::string> kReviewer = {"Governance prerequisite", "Reporting boundary",
                                            "Git authority", "Definition of done"};

// The extras go after `base`, and then the shared headings go in front. For example,
// With(kSpecialist, {"Mission"}) yields 5 + 4 + 1 = 10 headings.
std::vector<std::string> With(std::vector<std::string> base, std::vector<std::string> more) {
  base.insert(base.end(), more.begin(), more.end());
  return Sections(base);
}

// Sections are the "## " headings in file order, and they are compared as a whole list. Adding,
// removing or reordering a heading in an asset therefore needs the matching change here.
struct AgentText {
  std::string id, description, tools, signature;
  std::vector<std::string> sections;
  std::vector<std::string> mentions;  // names and commands the text must quote
};

// Compared verbatim as the front matter's tools line, so the order and the ", " separators matter.
const std::string kWorkerTools = "Read, Edit, Write, Bash, Grep, Glob, AskUserQuestion";
const std::string kReviewerTools = "Read, Grep, Glob, Bash, WebSearch, AskUserQuestion, Write, Edit";
const std::vector<std::string> kSpecialistMentions = {"`vorlane context`", "`vorlane validate`",
                                                      "`vorlane_architect`"};

// There is one entry per catalog agent, looked up by id, so the order here does not have to follow
// the catalog. The count is asserted against the catalog, so an agent added there also needs an
// entry here.
const AgentText kAgentTexts[] = {
    {"architect",
     "Principal software architect for system design, ADRs and governed multi-agent coordination.",
     "Agent, Read, Edit, Write, Bash, Grep, Glob, WebSearch, WebFetch, AskUserQuestion, "
     "EnterPlanMode, ExitPlanMode, TaskCreate, TaskGet, TaskList, TaskUpdate, TaskStop, "
     "TaskOutput",
     "— Architect, Principal Software Architect",
     Sections({"Git authority", "Barrier protocol", "Parallelization", "Workflow",
               "Dispatch contract", "Post-microbatch audit", "Mission", "Response length"}),
     {"`vorlane_architect`", "`vorlane commit", "`vorlane push`"}},
    {"backend", "Senior backend specialist for APIs, domain logic, integrations and data access.",
     kWorkerTools, "— Backend, Senior Backend Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"frontend",
     "Senior frontend specialist for accessible, localized and performant user interfaces.",
     kWorkerTools, "— Frontend, Senior Frontend Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"qa", "Quality assurance specialist for unit, integration, contract and end-to-end testing.",
     kWorkerTools, "— QA, Quality Assurance Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"infra",
     "Infrastructure specialist for cloud, Kubernetes, GitOps, CI/CD, reliability and FinOps.",
     kWorkerTools, "— Infrastructure, Infrastructure Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"security",
     "Security reviewer for trust boundaries, secrets, injection, permissions and supply-chain "
     "risk.",
     kReviewerTools, "— Security, Security Reviewer",
     With(kReviewer, {"Wave 0 deliverable", "Mission"}), {"`vorlane_architect`"}},
    {"code-quality",
     "Code quality specialist for maintainability, static analysis, refactoring and quality "
     "gates.",
     kReviewerTools, "— Code Quality, Code Quality Specialist", With(kReviewer, {"Mission"}),
     {"`vorlane_architect`"}},
    {"dba", "Database specialist for modeling, queries, indexes, migrations, backup and recovery.",
     kWorkerTools, "— DBA, Database Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"ux",
     "UX and UI specialist for research, interaction design, design systems and accessibility.",
     kReviewerTools, "— UX, UX and UI Specialist", With(kReviewer, {"Mission"}),
     {"`vorlane_architect`"}},
    {"data",
     "Data engineering and data science specialist for pipelines, quality, analytics and MLOps.",
     kWorkerTools, "— Data, Data Engineering Specialist", With(kSpecialist, {"Mission"}),
     kSpecialistMentions},
    {"iac",
     "Infrastructure as code specialist for declarative provisioning with Terraform, Pulumi, "
     "OpenTofu and Ansible across cloud and on-premise targets.",
     kWorkerTools, "— IaC, Infrastructure as Code Specialist",
     With(kSpecialist, {"Security defaults", "Mission"}), kSpecialistMentions},
    {"tooling",
     "AI tooling specialist for agents, skills, MCP context servers, tool-calling contracts and "
     "assistant configuration.",
     kWorkerTools, "— Tooling, AI Tooling Specialist",
     With(kSpecialist, {"Evidence rule", "Delegation", "Mission"}), kSpecialistMentions},
};

// Empty sections means the skill body must be a single line with no "## " heading.
struct SkillText {
  std::string id;
  std::vector<std::string> sections;  // empty: one paragraph of instructions
  std::vector<std::string> mentions;
};

// Checked against the catalog's skill count in the same way. The first five entries have no
// sections and are checked only for their single paragraph and their mentions.
const SkillText kSkillTexts[] = {
    {"governance", {}, {"`vorlane context --format=json`", "`vorlane validate --json`"}},
    {"plan", {}, {"ADR", "REQ"}},
    {"implement", {}, {"`wip`", "`vorlane validate --json`"}},
    {"review", {}, {"REQ", "roadmap"}},
    {"release", {}, {"SemVer"}},
    {"architecture-skill",
     {"Architectural Thinking", "Structural Patterns", "Event-Driven Architecture",
      "Cloud & Distributed Systems", "AI / LLM Architecture", "Platform Engineering",
      "Decision Records"}},
    {"backend-skill",
     {"Architecture", "REST APIs", "gRPC / Protobuf", "Reliability Patterns", "Observability",
      "Data Access", "Testing"}},
    {"frontend-skill",
     {"Core Principles", "Component Architecture", "Accessibility (WCAG 2.2 AA)", "Performance",
      "Internationalisation (i18n)", "State Management", "Testing", "Design Systems"}},
    {"qa-skill",
     {"Test Pyramid", "E2E Testing Principles", "Integration Testing", "Contract Testing",
      "Quality Gates", "Bug Hunting", "Accessibility in QA", "Performance Budgets"}},
    {"infra-skill",
     {"Kubernetes Operations", "CI/CD", "Observability", "Reliability",
      "Cloud Cost Optimization (FinOps)", "Supply Chain Security"}},
    {"iac-skill",
     {"Foundational Principles", "File and Module Structure", "State Management",
      "Plan, Review and Apply", "Policy-as-Code", "Configuration Management (Ansible)",
      "Anti-Patterns"}},
    {"security-skill",
     {"Shift-Left Security", "Threat Modeling", "Zero Trust Architecture",
      "Identity and Access Management", "Supply Chain Security", "API Security",
      "Incident Readiness"}},
    {"dba-skill",
     {"Modeling", "Indexing", "Query Optimization", "High Availability and Replication",
      "Cache Integration", "Vector Databases", "Analytics and Columnar Storage"}},
    {"ux-skill",
     {"User-Centred Design", "Prototyping", "Accessibility (WCAG 2.2 AA Minimum)",
      "Usability Heuristics", "Design Systems", "Validation and Metrics",
      "Responsive and Adaptive Design"}},
    {"code-quality-skill",
     {"Quality as a Constraint", "Static Analysis", "Refactoring Discipline",
      "Architecture Fitness Functions", "Conventional Commits", "Mutation Testing",
      "Technical Debt Management"}},
    {"data-skill",
     {"Pipeline Design Principles", "Data Contracts", "ELT / Transformation",
      "Streaming and Real-Time", "Data Quality", "Lakehouse and Storage", "MLOps"}},
    {"tooling-skill",
     {"Agent Design Principles", "Skill Design", "MCP (Model Context Protocol)",
      "Prompt Engineering", "Validating Recommendations", "Human-in-the-Loop",
      "Observability for AI Systems"}},
};

// Returns every line that starts with `marker`, with the marker stripped. With "# ", a line like
// "## Mode lock" is not collected, because its second character is '#', so only top-level headings
// come back.
std::vector<std::string> HeadingsOf(const std::string& body, std::string_view marker) {
  std::vector<std::string> out;
  for (const std::string& line : text::Split(body, "\n"))
    if (line.starts_with(marker)) out.push_back(line.substr(marker.size()));
  return out;
}

// A missing id is recorded as a test failure and yields "", so the remaining checks still run and
// report against the empty text.
std::string Asset(const Catalog& c, std::string_view kind, const std::string& id) {
  const Item* item = c.FindItem(kind, id);
  EXPECT_NE(item, nullptr) << id;
  if (item == nullptr) return "";
  return std::string(*ReadAsset(*item));
}

// Checks the front matter byte for byte, the heading list, a single top-level heading equal to the
// catalog name, the signature as the last line, and the quoted references.
TEST(AssetTexts, AgentsKeepTheirForm) {
  Result<Catalog> c = LoadCatalog();
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(std::size(kAgentTexts), c->Agents.size());
  for (const AgentText& a : kAgentTexts) {
    SCOPED_TRACE(a.id);
    const std::string text = Asset(*c, kAgents, a.id);
    // The catalog's display name feeds the top-level heading, the mode-lock sentence and the
    // signature prefix, so the asset has to agree with the catalog.
    const std::string name = c->FindItem(kAgents, a.id)->Name;
    // The model is "opus" only for architect and "sonnet" for all the others. The prefix runs
    // through the first shared heading, so it also pins the blank lines around the title.
    const std::string front = "---\nname: vorlane-" + a.id + "\ndescription: " + a.description +
                              "\nmodel: " + (a.id == "architect" ? "opus" : "sonnet") +
                              "\nmemory: project\ntools: " + a.tools + "\n---\n\n# " + name +
                              "\n\n## Mode lock\n";
    // Taking a prefix of the same length means a text shorter than `front` still compares unequal
    // instead of throwing.
    EXPECT_EQ(text.substr(0, front.size()), front);
    EXPECT_EQ(HeadingsOf(text, "## "), a.sections);
    EXPECT_EQ(HeadingsOf(text, "# "), std::vector<std::string>{name});
    // The signature must be preceded by a blank line and followed by exactly one line feed.
    EXPECT_TRUE(text.ends_with("\n\n" + a.signature + "\n")) << "last line";
    // Ties the signature in the table to the catalog name. For example, "— Backend, Senior Backend
    // Specialist" holds only if that agent's Name is "Backend".
    EXPECT_TRUE(a.signature.starts_with("— " + name + ", "));
    for (const std::string& quoted :
         {"\"MODE LOCK VIOLATED. Remaining as " + name + ".\"",
          std::string("`docs/agents-working-context.md`"), std::string("`vault/notes/index.md`")})
      EXPECT_NE(text.find(quoted), std::string::npos) << quoted;
    for (const std::string& quoted : a.mentions)
      EXPECT_NE(text.find(quoted), std::string::npos) << quoted;
    // What the renderer reads back.
    MarkdownParts parts = markdownParts(text);
    // The renderer takes the name and description from the front matter, so these must match the
    // table as well as the raw prefix.
    EXPECT_EQ(parts.Name, "vorlane-" + a.id);
    EXPECT_EQ(parts.Description, a.description);
  }
}

// Skill front matter is checked only up to "description: ", so the description's wording is not
// compared.
TEST(AssetTexts, SkillsKeepTheirForm) {
  Result<Catalog> c = LoadCatalog();
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(std::size(kSkillTexts), c->Skills.size());
  for (const SkillText& s : kSkillTexts) {
    SCOPED_TRACE(s.id);
    const std::string text = Asset(*c, kSkills, s.id);
    const std::string front = "---\nname: vorlane-" + s.id + "\ndescription: ";
    EXPECT_EQ(text.substr(0, front.size()), front);
    MarkdownParts parts = markdownParts(text);
    EXPECT_EQ(parts.Name, "vorlane-" + s.id);
    // The parsed description must differ from this literal string.
    EXPECT_NE(parts.Description, "vorlane specialist");
    // Splitting the front matter block, up to and including its closing "---\n", gives "---", the
    // name, the description, "---" and the empty piece after the last line feed. That is 5 pieces,
    // so any third field fails.
    EXPECT_EQ(text::Split(text.substr(0, text.find("\n---\n") + 5), "\n").size(), 5u)
        << "name and description only";
    EXPECT_EQ(HeadingsOf(text, "## "), s.sections);
    if (s.sections.empty()) {
      // A single paragraph means the parsed body contains no line feed at all.
      EXPECT_EQ(parts.Body.find('\n'), std::string::npos) << "one paragraph";
    } else {
      // Skills with sections must carry exactly one top-level heading, equal to the catalog name.
      EXPECT_EQ(HeadingsOf(text, "# "), std::vector<std::string>{c->FindItem(kSkills, s.id)->Name});
    }
    // The file must end with a sentence and exactly one line feed, with no trailing blank line.
    EXPECT_TRUE(text.ends_with(".\n") && !text.ends_with("\n\n")) << "one final line feed";
    for (const std::string& quoted : s.mentions)
      EXPECT_NE(text.find(quoted), std::string::npos) << quoted;
  }
}

}  // namespace
}  // namespace vorlane::integrations
