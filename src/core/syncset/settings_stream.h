// The item encodings of settings files: little-endian numbers and length-prefixed strings,
// wide (UTF-16LE behind the marker 0xFF 0xFFFE) or narrow (code page 932).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/syncset/settings_error.h"

namespace kovalt {

// Appends items to a byte string.
class SettingsOutput {
 public:
  void Int(std::int32_t value);
  void Word(std::uint16_t value);
  void Byte(std::uint8_t value);
  void Raw(std::string_view bytes);
  // A UTF-8 text as a wide string.
  void Wide(std::string_view utf8);
  // A UTF-8 text as a narrow string; a text without a CP932 form is written wide instead,
  // which every reader accepts where a string is expected.
  void Narrow(std::string_view utf8);
  // An int count, then each text as a wide string.
  void StringList(const std::vector<std::string>& list);

  // Returns the bytes written so far.
  const std::string& Bytes() const { return bytes_; }

 private:
  void Length(std::size_t length);

  std::string bytes_;
};

// Thrown by SettingsInput when an item cannot be read; caught by the settings reader.
struct SettingsInputFailure {
  SettingsError error;
};

// Takes items from a byte string. Every length is checked against the bytes left before
// anything is allocated; a failure throws SettingsInputFailure.
class SettingsInput {
 public:
  explicit SettingsInput(std::string_view bytes) : bytes_(bytes) {}

  // True when no byte is left.
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // Returns the offset of the next item.
  std::size_t Offset() const { return pos_; }

  std::int32_t Int();
  std::uint16_t Word();
  std::uint8_t Byte();
  // Returns the next n bytes.
  std::string_view Raw(std::size_t n);
  // Returns a string of either form as UTF-8.
  std::string String();
  // Returns an int count of items of at least min_item_bytes each; a negative count or one
  // that the bytes left cannot hold fails.
  std::size_t Count(std::size_t min_item_bytes);
  // Returns an int count and that many strings.
  std::vector<std::string> StringList();

 private:
  [[noreturn]] void Fail(SettingsFault fault, std::size_t at) const;
  void Need(std::size_t n, std::size_t item_start) const;

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace kovalt
