#pragma once
// The interactive form of `adr new`: one page per section of the ADR.
#include "base/error.h"
#include "forms/form.h"
#include "generators/adr.h"

namespace vorlane::generators {

/// The four pages (Context, Decision, Consequences, Alternatives
/// Considered), each one single-line input that starts empty.
forms::Form ADRForm();

/// Shows `ADRForm` through forms::showForm and copies the answers into the
/// four sections of `content`. When the form fails (aborted, terminal
/// error) `content` is left as it was and the error is "wizard: <cause>".
Status askADRContent(ADRContent& content);

}  // namespace vorlane::generators
