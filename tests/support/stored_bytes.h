// Test support: hand-assembled bytes of Kovalt's stored formats, written from the layout
// tables (never by the code under test): settings file items and 876-byte result rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kovalt::test {

// Appends settings file items.
class KvtBytes {
 public:
  KvtBytes& Int(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
  KvtBytes& Word(std::uint16_t v) { return Le(v, 2); }
  KvtBytes& Byte(std::uint8_t v) { return Le(v, 1); }
  KvtBytes& Raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  // A wide string: 0xFF, 0xFFFE, the shortest length form, UTF-16LE units.
  KvtBytes& Wide(std::u16string_view text) {
    Byte(0xFF).Word(0xFFFE);
    if (text.size() < 0xFF) {
      Byte(static_cast<std::uint8_t>(text.size()));
    } else if (text.size() < 0xFFFE) {
      Byte(0xFF).Word(static_cast<std::uint16_t>(text.size()));
    } else {
      Byte(0xFF).Word(0xFFFF).Le(text.size(), 4);
    }
    return Units(text);
  }
  // A wide string with the 4-byte length form whatever its length.
  KvtBytes& WideLongForm(std::u16string_view text) {
    Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFF).Le(text.size(), 4);
    return Units(text);
  }
  // A narrow string of fewer than 255 bytes.
  KvtBytes& Narrow(std::string_view text) {
    Byte(static_cast<std::uint8_t>(text.size()));
    return Raw(text);
  }
  KvtBytes& List(std::initializer_list<std::u16string_view> texts) {
    Int(static_cast<std::int32_t>(texts.size()));
    for (std::u16string_view text : texts) Wide(text);
    return *this;
  }
  const std::string& str() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  KvtBytes& Le(std::uint64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  KvtBytes& Units(std::u16string_view text) {
    for (char16_t unit : text) Le(unit, 2);
    return *this;
  }

  std::string bytes_;
};

// Writes the fields of one 876-byte result row at their offsets; everything else is zero.
class RowBytes {
 public:
  RowBytes() : bytes_(876, '\0') {}
  RowBytes& Int(std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes_[at + i] = static_cast<char>(value >> (8 * i));
    return *this;
  }
  RowBytes& Wide(std::size_t at, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) Int(at + 2 * i, text[i], 2);
    return *this;
  }
  RowBytes& Ascii(std::size_t at, std::string_view text) {
    bytes_.replace(at, text.size(), text);
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace kovalt::test
