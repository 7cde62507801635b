/*
 * Looks up a form's fields by key and builds fields of each kind. Find walks the pages in order
 * and returns the first field whose key matches. The value accessors return an empty or false
 * default when no field has that key, so callers cannot tell a missing field from an empty answer.
 * Each builder sets the kind, key and title and stores the initial answer in the member that the
 * kind uses.
 */
#include "forms/form.h"

#include <utility>

namespace vorlane::forms {

Field* Form::Find(std::string_view key) {
  for (Group& g : groups)
    for (Field& f : g.fields)
      if (f.key == key) return &f;
  return nullptr;
}

const Field* Form::Find(std::string_view key) const {
  // Reuses the mutable search; the const overload only hands the result back as a const pointer.
  return const_cast<Form*>(this)->Find(key);
}

std::string Form::Value(std::string_view key) const {
  const Field* f = Find(key);
  return f != nullptr ? f->value : std::string();
}

std::vector<std::string> Form::Chosen(std::string_view key) const {
  const Field* f = Find(key);
  return f != nullptr ? f->chosen : std::vector<std::string>();
}

bool Form::Confirmed(std::string_view key) const {
  const Field* f = Find(key);
  return f != nullptr && f->yes;
}

bool Form::IsHidden(size_t group) const {
  // An index past the last page and a page with no hidden test both count as shown.
  return group < groups.size() && groups[group].hidden && groups[group].hidden(*this);
}

Field Input(std::string key, std::string title, std::string initial) {
  Field f;
  f.kind = FieldKind::kInput;
  f.key = std::move(key);
  f.title = std::move(title);
  f.value = std::move(initial);
  return f;
}

Field Text(std::string key, std::string title, std::string initial) {
  // Built as an input so the key, title and initial text are set in one place; only the kind
  // differs.
  Field f = Input(std::move(key), std::move(title), std::move(initial));
  f.kind = FieldKind::kText;
  return f;
}

Field Select(std::string key, std::string title, std::vector<Option> options,
             std::string initial) {
  Field f;
  f.kind = FieldKind::kSelect;
  f.key = std::move(key);
  f.title = std::move(title);
  f.options = std::move(options);
  // Stored as given even when it names no option; Session's constructor moves it to the first
  // option's value.
  f.value = std::move(initial);
  return f;
}

Field MultiSelect(std::string key, std::string title, std::vector<Option> options,
                  std::vector<std::string> chosen) {
  Field f;
  f.kind = FieldKind::kMultiSelect;
  f.key = std::move(key);
  f.title = std::move(title);
  f.options = std::move(options);
  f.chosen = std::move(chosen);
  return f;
}

Field Confirm(std::string key, std::string title, bool initial) {
  Field f;
  f.kind = FieldKind::kConfirm;
  f.key = std::move(key);
  f.title = std::move(title);
  f.yes = initial;
  return f;
}

}  // namespace vorlane::forms
