/*
 * Encodes and decodes the items settings files are made of. SettingsOutput appends little-endian
 * numbers and length-prefixed strings to a growing byte string. SettingsInput walks a byte view
 * with a position and checks every read against the bytes left. On failure it throws
 * SettingsInputFailure carrying the fault and the item's start offset. Lengths take one of three
 * forms, and a wide string is flagged by 0xFF and the word 0xFFFE before its own length.
 */
#include "core/syncset/settings_stream.h"

#include <optional>
#include <stdexcept>

#include "core/base/little_endian.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// A length byte of 0xFF means a 16-bit length word follows.
constexpr std::uint8_t kLongLength = 0xFF;
// After 0xFF this word flags a wide string, so no 16-bit length may equal it.
constexpr std::uint16_t kWideMarker = 0xFFFE;
// A length word of 0xFFFF means a 32-bit length follows.
constexpr std::uint16_t kLongerLength = 0xFFFF;
constexpr std::uint32_t kLongestLength = 0xFFFFFFFF;  // announces a form never written

}  // namespace

void SettingsOutput::Int(std::int32_t value) {
  char buffer[4];
  PutLe(buffer, value);
  bytes_.append(buffer, sizeof buffer);
}

void SettingsOutput::Word(std::uint16_t value) {
  char buffer[2];
  PutLe(buffer, value);
  bytes_.append(buffer, sizeof buffer);
}

void SettingsOutput::Byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

void SettingsOutput::Raw(std::string_view bytes) { bytes_.append(bytes); }

// Lengths below 255 take one byte, 255 to 65533 take 0xFF plus a word, and longer ones take 0xFF,
// 0xFFFF and a dword; for example, 300 is written as FF 2C 01.
void SettingsOutput::Length(std::size_t length) {
  if (length < kLongLength) {
    Byte(static_cast<std::uint8_t>(length));
    return;
  }
  Byte(kLongLength);
  if (length < kWideMarker) {
    Word(static_cast<std::uint16_t>(length));
    return;
  }
  // The reader rejects 0xFFFFFFFF as a damaged string, so the writer never emits it.
  if (length >= kLongestLength) throw std::length_error("settings string too long");
  Word(kLongerLength);
  char buffer[4];
  PutLe(buffer, static_cast<std::uint32_t>(length));
  bytes_.append(buffer, sizeof buffer);
}

void SettingsOutput::Wide(std::string_view utf8) {
  const std::string units = text::Utf8ToUtf16LeBytes(utf8);
  Byte(kLongLength);
  Word(kWideMarker);
  // The length counts UTF-16 units, which is half the bytes.
  Length(units.size() / 2);
  Raw(units);
}

void SettingsOutput::Narrow(std::string_view utf8) {
  std::optional<std::string> narrow;
  // ASCII text is written as it is; other text is converted to CP932, and when that gives no
  // result the text is written wide.
  if (text::IsAscii(utf8)) {
    narrow.emplace(utf8);
  } else {
    narrow = text::Utf8ToCp932(utf8);
  }
  if (!narrow) {
    Wide(utf8);
    return;
  }
  Length(narrow->size());
  Raw(*narrow);
}

void SettingsOutput::StringList(const std::vector<std::string>& list) {
  Int(static_cast<std::int32_t>(list.size()));
  for (const std::string& entry : list) Wide(entry);
}

void SettingsInput::Fail(SettingsFault fault, std::size_t at) const {
  throw SettingsInputFailure{{fault, at}};
}

void SettingsInput::Need(std::size_t n, std::size_t item_start) const {
  // Written as a subtraction so that a huge n cannot overflow; pos_ never exceeds the size.
  if (n <= bytes_.size() - pos_) return;
  // Nothing of the item is there: the file was cut between items, not inside one.
  Fail(item_start == bytes_.size() ? SettingsFault::kCutShort : SettingsFault::kTruncated,
       item_start);
}

std::int32_t SettingsInput::Int() {
  Need(4, pos_);
  const auto value = GetLe<std::int32_t>(bytes_.data() + pos_);
  pos_ += 4;
  return value;
}

std::uint16_t SettingsInput::Word() {
  Need(2, pos_);
  const auto value = GetLe<std::uint16_t>(bytes_.data() + pos_);
  pos_ += 2;
  return value;
}

std::uint8_t SettingsInput::Byte() {
  Need(1, pos_);
  return static_cast<std::uint8_t>(bytes_[pos_++]);
}

std::string_view SettingsInput::Raw(std::size_t n) {
  Need(n, pos_);
  const std::string_view out = bytes_.substr(pos_, n);
  pos_ += n;
  return out;
}

std::string SettingsInput::String() {
  const std::size_t start = pos_;
  bool wide = false;
  // Decodes the forms written by Length and Wide: after 0xFF, the word 0xFFFE makes the string
  // wide and a second length follows, and a second 0xFFFE there is damage; a word below 0xFFFF is
  // the length, while 0xFFFF brings a dword.
  std::size_t length = Byte();
  if (length == kLongLength) {
    std::uint16_t word = Word();
    if (word == kWideMarker) {
      wide = true;
      length = Byte();
      if (length == kLongLength) {
        word = Word();
        if (word == kWideMarker) Fail(SettingsFault::kBadString, start);
      }
    }
    if (length == kLongLength) {
      if (word < kLongerLength) {
        length = word;
      } else {
        // A failure here is reported at the string's start, not at the dword.
        Need(4, start);
        const auto dword = GetLe<std::uint32_t>(bytes_.data() + pos_);
        pos_ += 4;
        if (dword == kLongestLength) Fail(SettingsFault::kBadString, start);
        length = dword;
      }
    }
  }
  // Compare before multiplying: a 32-bit length times two could pass a 32-bit size_t.
  const std::size_t left = bytes_.size() - pos_;
  if (length > left || (wide && length > left / 2)) Fail(SettingsFault::kTruncated, start);
  const std::string_view body = Raw(wide ? 2 * length : length);
  std::string utf8 = wide ? text::Utf16LeBytesToUtf8(body) : text::Cp932ToUtf8(body);
  if (utf8.find('\0') != std::string::npos) Fail(SettingsFault::kBadString, start);
  return utf8;
}

std::size_t SettingsInput::Count(std::size_t min_item_bytes) {
  const std::size_t start = pos_;
  const std::int32_t count = Int();
  if (count < 0) Fail(SettingsFault::kBadCount, start);
  const auto n = static_cast<std::size_t>(count);
  // Fails before the caller allocates: 10 items of 4 bytes with 30 bytes left fail. A minimum of 0
  // skips the check.
  if (min_item_bytes > 0 && n > (bytes_.size() - pos_) / min_item_bytes) {
    Fail(SettingsFault::kTruncated, start);
  }
  return n;
}

std::vector<std::string> SettingsInput::StringList() {
  const std::size_t count = Count(1);
  std::vector<std::string> list;
  for (std::size_t i = 0; i < count; ++i) list.push_back(String());
  return list;
}

}  // namespace kovalt
