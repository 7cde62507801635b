#pragma once
// The hint printed after a project is set up: which AI tool to open next,
// for the instruction files the project holds, and the first command to run
// in it.
#include <ostream>
#include <string>

namespace vorlane::scaffold {

/// Prints the next-step hint for the instruction files found under `dir`
/// ("claude" alone when there is none). Cannot fail.
void PrintArchitectNextSteps(const std::string& dir, std::ostream& out);

}  // namespace vorlane::scaffold
