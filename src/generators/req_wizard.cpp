/*
 * Builds the three forms of the terminal `req new` and shows them in order. The description form's
 * answers pick the probe domains through DetectDomains, and the scope form picks the ADR
 * directory. The details form collects the criteria plus one select per probe question. Each
 * non-empty selected slug becomes a Draft ADR via NewADRDraft; the deduplicated draft names go
 * into the REQ as blockers, and the REQ path then feeds chainRoadmapForREQ. Nothing is written
 * until all three forms have returned ok.
 */
#include "generators/req_wizard.h"

#include <ostream>

#include "base/text.h"
#include "forms/run.h"
#include "generators/adr.h"
#include "generators/req.h"

namespace vorlane::generators {

namespace {

// Takes the field by value and returns it, so it can wrap a forms::Input or forms::Text call
// inline.
forms::Field Described(forms::Field f, const char* description) {
  f.description = description;
  return f;
}

// Prefixes every form failure with "wizard", an abort included; the tests expect "wizard: user
// aborted".
Status Show(forms::Form& form) {
  Status shown = forms::showForm(form);
  if (!shown.ok()) return Wrap("wizard", std::move(shown).take_error());
  return shown;
}

}  // namespace

forms::Form reqDescriptionForm(std::string_view title) {
  forms::Form form;
  form.groups.push_back(
      {{Described(forms::Input("requirement", "Project requirement", std::string(title)),
                  "Describe what you want to build or change"),
        Described(forms::Input("motivation", "Motivation"), "Why is this requirement needed?")},
       nullptr});
  return form;
}

forms::Form adrScopeForm() {
  forms::Form form;
  form.groups.push_back({{forms::Select("scope", "Escopo dos ADRs desta REQ",
                                        {{"Local (padrão)", "local"},
                                         {"Global (~/.vorlane/adr, cross-project)", "global"}},
                                        "local")},
                         nullptr});
  return form;
}

// For example, domain "authentication" and question 1 give "probe.authentication.1".
// reqDetailsForm and runReqWizard must build the same key for an answer to be found.
std::string probeQuestionKey(const Probe& probe, size_t question) {
  return "probe." + probe.Domain + "." + std::to_string(question);
}

forms::Form reqDetailsForm(const std::vector<Probe>& probes) {
  forms::Form form;
  // Enter must add a criterion here, not submit the page, so the keys that
  // finish are named where the user reads them.
  form.groups.push_back(
      {{Described(forms::Text("criteria", "Acceptance Criteria"),
                  "List acceptance criteria, one per line (Enter adds a line, Ctrl-D finishes)")},
       nullptr});
  for (const Probe& probe : probes) {
    for (size_t i = 0; i < probe.Questions.size(); ++i) {
      const Question& q = probe.Questions[i];
      std::vector<forms::Option> options;
      for (const ProbeOption& o : q.Options) options.push_back({o.Label, o.ADRSlug});
      // Starts empty: the slug of the first option of every question.
      form.groups.push_back(
          {{forms::Select(probeQuestionKey(probe, i), q.Text, std::move(options), "")}, nullptr});
    }
  }
  return form;
}

std::string criteriaChecklist(std::string_view answer) {
  std::vector<std::string> items;
  for (const std::string& raw : text::Split(answer, "\n")) {
    std::string line = text::TrimSpace(raw);
    if (line.empty()) continue;
    if (line.starts_with("- [ ]") || line.starts_with("- [x]") || line.starts_with("- [X]")) {
      items.push_back(std::move(line));
      continue;
    }
    // Only one bullet marker is stripped, and only when a space follows it: "-dash" stays as text
    // and becomes "- [ ] -dash".
    if (line.starts_with("- ") || line.starts_with("* ")) line = text::TrimSpace(line.substr(2));
    items.push_back("- [ ] " + line);
  }
  return text::Join(items, "\n");
}

Status runReqWizard(const ReqNewRequest& req, std::ostream& out, std::ostream& err) {
  REQContent content;
  content.Title = req.title;
  content.Agent = req.agent;

  forms::Form describe = reqDescriptionForm(req.title);
  if (Status s = Show(describe); !s.ok()) return s;
  content.Title = describe.Value("requirement");
  content.Motivation = describe.Value("motivation");

  // Domains come from the title and motivation as typed in the first form, not from req.title, so
  // editing the requirement there changes which questions follow.
  const std::vector<Probe> probes = DetectDomains(content.Title + " " + content.Motivation);
  forms::Form scope = adrScopeForm();
  if (Status s = Show(scope); !s.ok()) return s;
  forms::Form details = reqDetailsForm(probes);
  if (Status s = Show(details); !s.ok()) return s;
  content.Criteria = criteriaChecklist(details.Value("criteria"));

  // Any scope answer other than "global" maps to "project".
  Result<std::string> adrDir =
      resolveADRDir(scope.Value("scope") == "global" ? "global" : "project");
  if (!adrDir.ok()) return std::move(adrDir).take_error();

  std::vector<std::string> drafts;
  for (const Probe& probe : probes) {
    for (size_t i = 0; i < probe.Questions.size(); ++i) {
      const std::string slug = details.Value(probeQuestionKey(probe, i));
      // An empty slug means the chosen option needs no decision, so no draft is made.
      if (slug.empty()) continue;
      Result<std::string> name = NewADRDraft(slug, *adrDir, out);
      if (!name.ok()) {
        out << "warning: could not create ADR draft for " << slug << ": "
            << name.error().message << "\n";
        continue;
      }
      drafts.push_back(std::move(name).value());
    }
  }
  // Different questions may answer with the same slug, so duplicate draft names are dropped before
  // they count as blockers.
  content.DependsOnADRs = uniqueStrings(drafts);

  // The drafts are already on disk at this point; if the REQ cannot be written, they stay.
  Result<NewREQResult> written = NewREQWithResult(content, out);
  if (!written.ok()) return std::move(written).take_error();

  if (!content.DependsOnADRs.empty()) {
    out << "\nADR drafts created:\n";
    for (const std::string& name : content.DependsOnADRs) out << "  -> " << name << "\n";
    out << "\nResolve these ADRs (set Status: Accepted) before moving the roadmap to wip.\n";
  }
  return chainRoadmapForREQ(written->path, written->agent, req.noRoadmap, out, err);
}

}  // namespace vorlane::generators
