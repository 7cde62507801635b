/*
 * Builds the four-page form of `adr new` and copies its answers into an ADRContent. ADRForm lays
 * out one input page per section. askADRContent runs it through the replaceable forms::showForm,
 * then reads each answer back by its field key.
 */
#include "generators/adr_form.h"

#include "forms/run.h"

namespace vorlane::generators {

namespace {

// One page holding a single input field, whose `key` is what askADRContent later passes to
// form.Value.
forms::Group Page(const char* key, const char* title, const char* description) {
  forms::Field f = forms::Input(key, title);
  f.description = description;
  forms::Group g;
  g.fields.push_back(std::move(f));
  return g;
}

}  // namespace

forms::Form ADRForm() {
  forms::Form form;
  form.groups.push_back(
      Page("context", "Context", "What is the situation that motivates this decision?"));
  form.groups.push_back(Page("decision", "Decision", "What was decided?"));
  form.groups.push_back(Page("consequences", "Consequences",
                             "What are the positive and negative consequences?"));
  form.groups.push_back(Page("alternatives", "Alternatives Considered",
                             "What other options were evaluated and why were they rejected?"));
  return form;
}

Status askADRContent(ADRContent& content) {
  forms::Form form = ADRForm();
  Status shown = forms::showForm(form);
  // Returns before any copy, so a failed form leaves every section untouched.
  if (!shown.ok()) return Wrap("wizard", std::move(shown).take_error());
  content.Context = form.Value("context");
  content.Decision = form.Value("decision");
  content.Consequences = form.Value("consequences");
  content.Alternatives = form.Value("alternatives");
  return Status::Ok();
}

}  // namespace vorlane::generators
