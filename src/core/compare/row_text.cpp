/*
 * Keeps a row text either as a pointer into one fixed set of shared sentences or as an owned heap
 * copy. SharedSentences builds the set once, on first use, from the pair result texts, the action
 * texts and the copy and removal outcome texts. Assign looks each text up: a known sentence is
 * pointed at without allocating, and anything else is copied.
 */
#include "core/compare/row_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/compare/compare_pair.h"
#include "core/compare/row_outcome.h"
#include "core/compare/row_texts.h"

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
    // Codes -3 to 1 cover every named outcome plus the failure text that any other code also gets.
    for (int outcome = -3; outcome <= 1; ++outcome) {
      texts.emplace_back(CopyOutcomeText(outcome));
      texts.emplace_back(DeleteOutcomeText(outcome));
    }
    storage_ = std::move(texts);
    // The views point into storage_'s strings, which are not changed after this, so they stay
    // valid; a text listed twice is indexed once.
    for (const std::string& text : storage_) index_.insert(text);
  }

  std::string_view Find(std::string_view text) const {
    const auto it = index_.find(text);
    // A miss returns a view with null data, which Assign tests for.
    return it != index_.end() ? *it : std::string_view();
  }

 private:
  std::vector<std::string> storage_;
  std::unordered_set<std::string_view> index_;
};

}  // namespace

std::string_view SharedRowSentence(std::string_view text) {
  static const SharedSentences sentences;  // built on first use, read-only afterwards
  return sentences.Find(text);
}

void RowText::Assign(std::string_view text) {
  // An owned copy that already holds this text is kept as it is.
  if (owned_ && data_ != nullptr && View() == text) return;
  const std::string_view shared = SharedRowSentence(text);
  if (shared.data() != nullptr) {
    Release();
    data_ = shared.data();
    size_ = static_cast<std::uint32_t>(shared.size());
    return;
  }
  // text may lie inside this row's own copy: copy before releasing.
  char* copy = new char[std::max<std::size_t>(text.size(), 1)];
  std::memcpy(copy, text.data(), text.size());
  Release();
  data_ = copy;
  size_ = static_cast<std::uint32_t>(text.size());
  owned_ = true;
}

}  // namespace kovalt
