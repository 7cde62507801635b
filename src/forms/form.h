#pragma once
// Interactive forms described as plain data: pages (groups) of questions,
// each holding its answer. A form is filled in by `Run` (forms/run.h) or,
// in tests, by whatever stands in for `showForm`.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vorlane::forms {

/// The kinds of question a form can ask.
enum class FieldKind {
  kInput,        ///< one line of text
  kText,         ///< several lines of text: Enter starts a new line, Ctrl-D or Tab leaves
  kSelect,       ///< one option out of a list
  kMultiSelect,  ///< any number of options out of a list
  kConfirm,      ///< yes or no
};

/// One entry of a select or multi-select: the label shown and the value kept.
struct Option {
  std::string label;
  std::string value;
};

struct Form;

/// One question and its answer. Before the form runs the answer members hold
/// the initial answer; afterwards they hold the user's.
struct Field {
  FieldKind kind = FieldKind::kInput;
  std::string key;          ///< names the answer; unique within its form
  std::string title;
  std::string description;  ///< optional help line under the title
  std::vector<Option> options;  ///< select and multi-select
  std::string placeholder;      ///< input and text: shown dimmed while the text is empty
  std::string affirmative = "Yes";  ///< confirm: label of the yes answer
  std::string negative = "No";      ///< confirm: label of the no answer
  /// Input and text: called with the form and the text after every edit and
  /// before the field is left forwards; an error is shown under the field and
  /// keeps the form from advancing. Optional.
  std::function<Status(const Form& form, const std::string& text)> validate;

  /// Input and text: the text (lines separated by "\n"). Select: the value of
  /// the chosen option (an initial value that names no option starts on the
  /// first option).
  std::string value;
  /// Multi-select: the chosen values, in option order.
  std::vector<std::string> chosen;
  /// Confirm: the answer.
  bool yes = false;
};

/// A page of questions shown together.
struct Group {
  std::vector<Field> fields;
  /// Optional: while it returns true the page is skipped and its fields keep
  /// their answers. Asked when the page would be shown, so it may read the
  /// answers of earlier pages.
  std::function<bool(const Form& form)> hidden;
};

/// A whole form: its pages in the order they are shown.
struct Form {
  std::vector<Group> groups;

  /// The field named `key`, or null.
  Field* Find(std::string_view key);
  const Field* Find(std::string_view key) const;
  /// `value` of the field named `key` ("" when there is none).
  std::string Value(std::string_view key) const;
  /// `chosen` of the field named `key` (empty when there is none).
  std::vector<std::string> Chosen(std::string_view key) const;
  /// `yes` of the field named `key` (false when there is none).
  bool Confirmed(std::string_view key) const;
  /// True when page `group` has a `hidden` test that holds now.
  bool IsHidden(size_t group) const;
};

/// A text input starting with `initial`.
Field Input(std::string key, std::string title, std::string initial = "");
/// A multi-line text input starting with `initial`. Enter inserts a line
/// break; Ctrl-D or Tab leaves the field (the last field of a page submits
/// it). Callers say so in the description, since Enter submits elsewhere.
Field Text(std::string key, std::string title, std::string initial = "");
/// A select over `options` starting on the option whose value is `initial`.
Field Select(std::string key, std::string title, std::vector<Option> options,
             std::string initial = "");
/// A multi-select over `options` with `chosen` chosen at first.
Field MultiSelect(std::string key, std::string title, std::vector<Option> options,
                  std::vector<std::string> chosen = {});
/// A yes/no question starting on `initial`.
Field Confirm(std::string key, std::string title, bool initial = false);

}  // namespace vorlane::forms
