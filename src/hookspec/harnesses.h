#pragma once
// The harnesses' hook files: where each harness reads its hook entries, in
// the project and in the home directory, and how it runs them. The hook
// writers merge guard entries into these files; the validator checks them.
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::hookspec {

/// One harness hook file.
struct guardHookFile {
  std::string path;     ///< relative to the project root or home directory, "/" separators
  std::string harness;  ///< display name
  bool requireTypeCommand = false;   ///< runs hooks only from objects with "type":"command"
  bool requireRootAnchored = false;  ///< runs hooks from the agent's current directory
  int shellForm = 0;                 ///< kShellFormTwoShell or kShellFormPosix
};

/// The eight project hook files, in check order.
const std::vector<guardHookFile>& guardHookFiles();

/// The six home-directory hook files, in check order; the Kiro row names the
/// git-branch guard's own file when `scriptMarker` is the git-branch script
/// marker.
std::vector<guardHookFile> guardGlobalHookFiles(std::string_view scriptMarker);

}  // namespace vorlane::hookspec
