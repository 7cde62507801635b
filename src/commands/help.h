#pragma once
// `vorlane help`: the command list, the configuration-key pages and topic suggestions.
#include <iosfwd>
#include <span>
#include <string>

#include "cli/command.h"

namespace vorlane::commands {

/// One documented configuration key: six fixed texts.
struct configKeyDoc {
  const char* key;
  const char* type;
  const char* default_value;
  const char* description;
  const char* example;
  const char* impact;
};

/// The 29 documented keys, in their order.
std::span<const configKeyDoc> configKeyDocs();

/// "Comandos disponíveis:" and one aligned line per available command.
void printCommandList(std::ostream& w, cli::Command& root);
/// The aligned table of the documented keys.
void printConfigKeyList(std::ostream& w);
/// The page of one key.
void printConfigKeyDoc(std::ostream& w, const configKeyDoc& doc);
/// The command or key nearest to `topic` (distance below 4), or "".
std::string suggestTopic(const std::string& topic, cli::Command& root);
/// Edit distance over code points.
int levenshtein(const std::string& a, const std::string& b);

}  // namespace vorlane::commands
