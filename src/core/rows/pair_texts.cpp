/*
 * Builds the result texts of compared pairs and keeps each within kResultTextUnits UTF-16 units.
 * AppendCut and CutResult do the cutting, VerdictText joins a verdict with the size and hash
 * verdicts, and ResultTextsOfPairs lists every text a pair can get.
 */
#include "core/rows/pair_texts.h"

#include "core/rows/result_row.h"
#include "platform/text/utf.h"

namespace kovalt {

void AppendCut(std::string& target, std::string_view text, std::size_t capacity) {
  // Capacity counts UTF-16 units, not bytes, so a target that is already at or past it takes
  // nothing more.
  const std::size_t used = text::Utf16Length(target);
  if (used >= capacity) return;
  target.append(text::CutToUtf16Units(text, capacity - used));
}

std::string VerdictText(std::string_view verdict, std::string_view size_text, bool hash_differs) {
  std::string text(verdict);
  AppendCut(text, size_text, kResultTextUnits);
  if (hash_differs) AppendCut(text, kHashDiffer, kResultTextUnits);
  return text;
}

std::string CutResult(const std::string& text) {
  // Every UTF-16 unit takes at least one byte: a short text needs no cut.
  return text.size() <= kResultTextUnits ? text : text::CutToUtf16Units(text, kResultTextUnits);
}

std::vector<std::string> ResultTextsOfPairs() {
  std::vector<std::string> texts = {kHashErrorText, kFtpErrorText, kHashEqual, kHashDiffer};
  for (const char* size_text : {"", kSizeEqual, kSizeDiffer}) {
    for (const char* detail : {kCompareFailed, kSameStamp, kCompNewerDetail, kCompOlderDetail}) {
      texts.push_back(CutResult(std::string(detail) + size_text));
    }
    texts.push_back(VerdictText(kUpdateTarget, size_text, false));
    texts.push_back(VerdictText(kUpdateTarget, size_text, true));
    texts.push_back(VerdictText(kCompIsNewer, size_text, false));
  }
  // Adds one missing-entry text for each printable ASCII character from 'A' up to '~', 62 in all,
  // with the character placed before kMsgMissingAt.
  for (int letter = 'A'; letter < 0x7F; ++letter) {
    texts.push_back(std::string(1, static_cast<char>(letter)) + kMsgMissingAt);
  }
  return texts;
}

}  // namespace kovalt
