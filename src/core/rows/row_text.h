// The result or action text of a row. Nearly every row carries one of the few hundred
// sentences the system writes itself, so such a text is held as a reference to one shared,
// never-changing copy: a list of a million rows does not hold a million copies of
// "何もしません。". Any other text (one read from a settings file that another version wrote,
// say) is owned by the row.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kovalt {

class RowText {
 public:
  RowText() = default;
  explicit RowText(std::string_view text) { Assign(text); }
  RowText(const RowText& other) { Assign(other.View()); }
  RowText(RowText&& other) noexcept : word_(other.word_) { other.word_ = 0; }
  RowText& operator=(const RowText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  RowText& operator=(RowText&& other) noexcept {
    if (this != &other) {
      Release();
      word_ = other.word_;
      other.word_ = 0;
    }
    return *this;
  }
  RowText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ~RowText() { Release(); }

  std::string_view View() const;
  operator std::string_view() const { return View(); }  // NOLINT: read as text everywhere
  std::string String() const { return std::string(View()); }
  std::size_t size() const { return View().size(); }
  bool empty() const { return word_ == 0; }

  friend bool operator==(const RowText& a, const RowText& b) { return a.View() == b.View(); }
  friend bool operator==(const RowText& a, std::string_view b) { return a.View() == b; }

 private:
  static constexpr std::uintptr_t kOwnedBit = 1;

  void Assign(std::string_view text);
  void Release() {
    if ((word_ & kOwnedBit) != 0) delete[] reinterpret_cast<char*>(word_ & ~kOwnedBit);
    word_ = 0;
  }

  // 0 for an empty text, else the address of a block that holds the length (4 bytes) and the
  // bytes; the low bit is set when the row owns the block.
  std::uintptr_t word_ = 0;
};

inline std::ostream& operator<<(std::ostream& out, const RowText& text) {
  return out << text.View();
}

// Returns the shared copy of text when it is one of the system's own row sentences, else an
// empty view with a null data pointer.
std::string_view SharedRowSentence(std::string_view text);

}  // namespace kovalt
