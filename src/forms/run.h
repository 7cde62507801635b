#pragma once
// Showing a form: the event loop over a terminal, and the replaceable
// function values through which commands show forms and ask whether there
// is a terminal at all.
#include <functional>

#include "base/error.h"
#include "base/runenv.h"
#include "forms/form.h"
#include "forms/terminal.h"

namespace vorlane::forms {

/// Fills in `form` on `term`: pages one after the other (hidden ones
/// skipped), Enter or Tab to the next field (the last field of a page submits
/// it; in a multi-line text Enter breaks the line and Ctrl-D or Tab moves on),
/// Shift-Tab back, arrow keys to move, Space to toggle, Ctrl-C to abort.
/// The drawing is removed again when the form ends. Fails with the abort
/// error on Ctrl-C and with the terminal's error when its input ends; the
/// answers are then partly filled in.
Status RunOn(Form& form, Terminal& term);

/// Shows `form` on the real terminal: fails without drawing anything when
/// `stdinIsTerminal` says no, otherwise `RunOn` inside `WithTerminal`.
Status Run(Form& form);

/// How commands show a form; `Run` unless a test stands in for the user.
extern std::function<Status(Form&)> showForm;

/// Whether standard input is a terminal (the run's).
inline auto& stdinIsTerminal = runenv::stdinIsTerminal;

/// The error of a form the user aborted with Ctrl-C.
Error AbortedError();

/// True when `e` is, or wraps, the abort error.
bool IsAborted(const Error& e);

}  // namespace vorlane::forms
