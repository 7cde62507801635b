#pragma once
// Domain probes: the technical domains a requirement may touch, the words
// that give each away, and the architectural questions it raises. An answer
// that leaves a decision open names the Draft ADR that must settle it.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::generators {

/// One answer to a probe question.
struct ProbeOption {
  std::string Label;    ///< the text shown
  std::string ADRSlug;  ///< the Draft ADR this answer calls for; "" when decided
  bool Decided = false;  ///< true exactly when `ADRSlug` is empty
};

/// One multiple-choice question of a probe.
struct Question {
  std::string Text;                  ///< the select's title
  std::vector<ProbeOption> Options;  ///< in display order
};

/// One technical domain.
struct Probe {
  std::string Domain;
  std::vector<std::string> Keywords;  ///< lower case; any substring match selects
  std::vector<Question> Questions;    ///< asked in this order
};

/// The fixed table of the six probes: authentication, ui, persistence,
/// api, deploy, events (built on first use, read-only afterwards).
const std::vector<Probe>& domainProbes();

/// The probes of `domainProbes` whose keywords occur in `text`, compared
/// in lower case as plain substrings (so "build" selects ui), in table
/// order, each at most once.
std::vector<Probe> DetectDomains(std::string_view text);

/// `items` with repeats removed, the first occurrence of each kept in place.
std::vector<std::string> uniqueStrings(const std::vector<std::string>& items);

}  // namespace vorlane::generators
