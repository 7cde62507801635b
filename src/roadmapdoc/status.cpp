/*
 * Classifies an ML status text by its first white-space-separated word as complete, abandoned or
 * pending. Each word has U+FE0F removed and is normalised before lookup in a constant table. A
 * completion word with a separate combining mark is refused, while abandonment words simply lose
 * their marks.
 */
#include "roadmapdoc/status.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text.h"

namespace vorlane::roadmapdoc {

namespace {

// Constant tables: no start-up work, read-only from every thread.
constexpr std::array<std::string_view, 3> kCompleteStatusTokens = {"\u2705", "done", "concluido"};
constexpr std::array<std::string_view, 2> kAbandonedStatusTokens = {"abandonado", "\U0001F6AB"};
constexpr std::string_view kCancelledMark = "\u274C";
constexpr std::string_view kVS16 = "\uFE0F";

template <size_t N>
bool InTable(const std::array<std::string_view, N>& table, std::string_view token) {
  return std::find(table.begin(), table.end(), token) != table.end();
}

}  // namespace

std::string normalizeStatusToken(std::string_view token) {
  // Invalid UTF-8 is only lower-cased, so such a token matches no table entry.
  if (!text::ValidUTF8(token)) return text::ToLower(token);
  // Decomposing first lets the accent of "Í" be stripped, leaving "I" before lower-casing.
  const std::string stripped = text::StripNonspacingMarks(token, text::NormForm::kNFD);
  return text::ToLower(text::Normalize(stripped, text::NormForm::kNFC));
}

std::string stripVS16(std::string_view token) { return text::ReplaceAll(token, kVS16, ""); }

bool hasDisallowedCombiningMark(std::string_view token) {
  for (size_t i = 0; i < token.size();) {
    text::Rune r = text::DecodeRune(token, i);
    if (text::IsNonspacingMark(r.value)) return true;
    i += r.size;
  }
  return false;
}

namespace {

/// StatusIsComplete on the fields of a status text.
bool FirstFieldIsComplete(const std::vector<std::string>& fields) {
  if (fields.empty()) return false;
  std::string first = stripVS16(fields[0]);
  // A mark typed apart from its letter ("Conclui" + U+0301) is refused: only
  // the precomposed form counts as done.
  if (hasDisallowedCombiningMark(first)) return false;
  return InTable(kCompleteStatusTokens, normalizeStatusToken(first));
}

}  // namespace

bool StatusIsComplete(std::string_view status) {
  return FirstFieldIsComplete(text::Fields(status));
}

// Completion is tested first, so "✅ ❌ cancelado" is complete from its first word alone.
MLStatusCategory StatusCategory(std::string_view status) {
  std::vector<std::string> fields = text::Fields(status);
  if (FirstFieldIsComplete(fields)) return StatusCategoryComplete;
  if (fields.empty()) return StatusCategoryPending;
  std::string first = stripVS16(fields[0]);
  if (InTable(kAbandonedStatusTokens, normalizeStatusToken(first))) return StatusCategoryAbandoned;
  // The first word must equal ❌ exactly, without normalising, so "❌cancelado" as one word stays
  // pending. Only the second word is normalised.
  if (first == kCancelledMark && fields.size() > 1 &&
      normalizeStatusToken(fields[1]) == "cancelado")
    return StatusCategoryAbandoned;
  return StatusCategoryPending;
}

}  // namespace vorlane::roadmapdoc
