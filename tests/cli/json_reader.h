// Test support: a strict reader of JSON text into a tree, so that tests check the shape of
// kovalt-cli's output (types, keys, escapes) rather than pieces of its text.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovalt::test {

// One parsed value of any JSON type. A default Json is null, and Value sets only the fields that
// belong to the type it reads.
struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  // Keeps the order of the text and keeps repeated keys; operator[] and Keys both see them.
  std::vector<std::pair<std::string, Json>> members;  // in the order written

  // Returns the member named key; throws when there is none.
  const Json& operator[](std::string_view key) const {
    // A linear search, so when a key is written twice, the first member with that name is
    // returned.
    for (const auto& [name, value] : members) {
      if (name == key) return value;
    }
    throw std::out_of_range("no member " + std::string(key));
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : members) keys.push_back(member.first);
    return keys;
  }
  // static_cast truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
  std::int64_t Int() const { return static_cast<std::int64_t>(number); }
};

// A recursive-descent reader over a string_view with at_ as the cursor. Syntax errors throw
// through Fail and are turned into nullopt only in Parse.
class JsonReader {
 public:
  // Returns the value the whole text holds, or nullopt when it is not exactly one JSON value.
  static std::optional<Json> Parse(std::string_view text) {
    JsonReader reader(text);
    try {
      Json value = reader.Value();
      reader.Blank();
      // Text left after the value makes the whole parse fail. For "1 2", the reader returns 1,
      // Blank stops at '2', and the result is nullopt.
      if (reader.at_ != text.size()) return std::nullopt;
      return value;
    } catch (const std::runtime_error&) {
      return std::nullopt;
    }
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  [[noreturn]] void Fail() { throw std::runtime_error("bad JSON"); }
  // Skips only the four whitespace characters JSON allows: space, newline, carriage return and
  // tab.
  void Blank() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                  text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Skips blanks before looking, so callers see the next significant character. At the end of the
  // text it fails, so a cut-off text such as "[1," is rejected.
  char Peek() {
    Blank();
    if (at_ >= text_.size()) Fail();
    return text_[at_];
  }
  // Compares at the cursor without skipping blanks. substr is cut off at the end of the text, so a
  // short tail like "tru" fails.
  void Expect(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) Fail();
    at_ += word.size();
  }

  // Chooses the type from the first significant character; anything that is not a brace, bracket,
  // quote, t, f or n is read as a number.
  Json Value() {
    Json value;
    const char c = Peek();
    if (c == '{') {
      value.type = Json::Type::kObject;
      ++at_;
      if (Peek() == '}') {
        ++at_;
        return value;
      }
      for (;;) {
        // Keys must be strings. A trailing comma as in {"a":1,} fails here, because the loop
        // expects a key but finds '}'.
        if (Peek() != '"') Fail();
        std::string key = String();
        if (Peek() != ':') Fail();
        ++at_;
        // Reads the member's value recursively, so nesting depth follows the call stack.
        value.members.emplace_back(std::move(key), Value());
        const char next = Peek();
        // The cursor moves past the separator before it is checked, so on '}' the object ends with
        // at_ just past it.
        ++at_;
        if (next == '}') return value;
        if (next != ',') Fail();
      }
    }
    if (c == '[') {
      value.type = Json::Type::kArray;
      ++at_;
      if (Peek() == ']') {
        ++at_;
        return value;
      }
      for (;;) {
        // A trailing comma as in [1,] reaches Value with ']', falls to the number branch, consumes
        // nothing and fails there.
        value.items.push_back(Value());
        const char next = Peek();
        ++at_;
        if (next == ']') return value;
        if (next != ',') Fail();
      }
    }
    if (c == '"') {
      value.type = Json::Type::kString;
      value.text = String();
      return value;
    }
    if (c == 't' || c == 'f') {
      value.type = Json::Type::kBool;
      value.boolean = c == 't';
      Expect(c == 't' ? "true" : "false");
      return value;
    }
    // null keeps the default type kNull, so only the word needs to be checked.
    if (c == 'n') {
      Expect("null");
      return value;
    }
    value.type = Json::Type::kNumber;
    const std::size_t start = at_;
    if (text_[at_] == '-') ++at_;
    // The scan takes any run of digits, '.', 'e', 'E', '+' and '-', and stod then converts it; for
    // example, 12.5e3 gives 12500.
    while (at_ < text_.size() && std::string_view("0123456789.eE+-").find(text_[at_]) !=
                                     std::string_view::npos) {
      ++at_;
    }
    // Fails when no number character was found, as for a bare letter.
    if (at_ == start) Fail();
    value.number = std::stod(std::string(text_.substr(start, at_ - start)));
    return value;
  }

  // Reads exactly four characters at the cursor as hexadecimal and fails if fewer than four
  // remain.
  unsigned Hex4() {
    if (at_ + 4 > text_.size()) Fail();
    const unsigned code = static_cast<unsigned>(std::stoul(std::string(text_.substr(at_, 4)),
                                                           nullptr, 16));
    at_ += 4;
    return code;
  }

  // Encodes a code point as UTF-8 in one to four bytes. For example, 0xE9 is below 0x800 and gives
  // 0xC3 0xA9.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Expects the cursor on the opening quote; returns the decoded text with the cursor just past
  // the closing quote.
  std::string String() {
    ++at_;  // the opening quote
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) Fail();  // raw control characters are invalid
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail();
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xD800 && code < 0xDC00) {
            Expect("\\u");
            code = 0x10000 + ((code - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default: Fail();
      }
    }
    // Reached when the text ends before a closing quote.
    Fail();
  }

  // Only a view: the text must outlive the reader, which Parse ensures by keeping both within one
  // call.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace kovalt::test
