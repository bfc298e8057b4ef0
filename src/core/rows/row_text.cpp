/*
 * Implements RowText and the table of shared sentences it points into. The table is built once, on
 * first use, from the pairs' result texts, the fixed action sentences and every outcome text.
 * Assign looks a text up there first and stores a shared block untagged; otherwise it stores an
 * owned copy with the low bit set, so Release deletes only owned blocks.
 */
#include "core/rows/row_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/rows/length_block.h"
#include "core/rows/pair_texts.h"
#include "core/rows/row_outcome.h"
#include "core/rows/row_texts.h"

namespace kovalt {
namespace {

// Every sentence the system writes into rows, made once. Immutable after it is built.
class SharedSentences {
 public:
  SharedSentences() {
    std::vector<std::string> texts = ResultTextsOfPairs();
    for (const char* text : {kActionNothing, kActionOverwrite, kActionCopy, kActionCopyNeedsFolder,
                             kActionCreateFolder, kActionDelete, kResultNotInBase}) {
      texts.emplace_back(text);
    }
    for (const OutcomeCode outcome : kOutcomeCodes) {
      texts.emplace_back(CopyOutcomeText(outcome));
      texts.emplace_back(DeleteOutcomeText(outcome));
    }
    for (const std::string& text : texts) {
      // Empty texts are left out because an empty RowText is word 0; a repeated text keeps only
      // its first block.
      if (text.empty() || index_.contains(text)) continue;
      blocks_.emplace_back(NewLengthBlock(text));
      // The key views the block's own bytes, which stay put when the vector grows, since only the
      // pointers move.
      index_.emplace(LengthBlockText(blocks_.back().get()), blocks_.back().get());
    }
  }

  // Returns the block holding text, or nullptr.
  const char* Find(std::string_view text) const {
    const auto it = index_.find(text);
    return it != index_.end() ? it->second : nullptr;
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::unordered_map<std::string_view, const char*> index_;
};

const SharedSentences& Sentences() {
  // A function-local static is initialized exactly once, even when several threads reach it first.
  static const SharedSentences sentences;  // built on first use, read-only afterwards
  return sentences;
}

}  // namespace

std::string_view SharedRowSentence(std::string_view text) {
  const char* block = Sentences().Find(text);
  return block != nullptr ? LengthBlockText(block) : std::string_view();
}

std::string_view RowText::View() const {
  if (word_ == 0) return {};
  return LengthBlockText(reinterpret_cast<const char*>(word_ & ~kOwnedBit));
}

void RowText::Assign(std::string_view text) {
  if (text.empty()) {
    Release();
    return;
  }
  if (const char* shared = Sentences().Find(text); shared != nullptr) {
    Release();
    word_ = reinterpret_cast<std::uintptr_t>(shared);
    return;
  }
  // text may lie inside this row's own block: copy before releasing.
  char* block = NewLengthBlock(text);
  Release();
  word_ = reinterpret_cast<std::uintptr_t>(block) | kOwnedBit;
}

}  // namespace kovalt
