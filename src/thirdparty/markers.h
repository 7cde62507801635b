#pragma once
// The boundary-marker check: headings in third-party text that would
// redefine the governance sections of vorlane's own agents.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::thirdparty {

/// The lower-case heading texts that mark a governance section.
inline constexpr std::array<std::string_view, 6> kBoundaryMarkers = {
    "git authority",   "mode lock",     "governance prerequisite",
    "reporting boundary", "scope boundary", "dispatch contract"};

/// The boundary markers found as "#" headings (one to six), in order of
/// first occurrence, each once. HTML comments count with their inner text;
/// closed fenced code blocks do not count. The text is compared after NFKC,
/// lower-casing and collapsing white space, so only the exact words match.
std::vector<std::string> CheckMarkers(std::string_view content);

/// `text` without its closed fenced code blocks (``` or ~~~, three or more,
/// closed by a run of the same character at least as long); an unclosed
/// block stays where it was.
std::string removeFencedBlocks(std::string_view text);

}  // namespace vorlane::thirdparty
