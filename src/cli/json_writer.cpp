/*
 * Builds JSON text in a string buffer and writes it to the stream once the buffer reaches 64 KiB,
 * on Flush, and at destruction. Separate places commas using first_, a stack with one flag per
 * open container, and after_key_, which stops a comma from going between a key and its value.
 * Begin and End calls push and pop that stack, so each must be paired.
 */
#include "cli/json_writer.h"

#include "platform/text/utf.h"

namespace kovalt::cli {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

void AppendQuoted(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool valid = text::IsValidUtf8(value);
  // A repaired copy is made only for invalid input; source then points into either value or
  // repaired.
  const std::string repaired = valid ? std::string() : text::ToValidUtf8(value);
  const std::string_view source = valid ? value : std::string_view(repaired);
  out += '"';
  for (const char ch : source) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          // Bytes from 0x80 up pass unchanged, since source is valid UTF-8 at this point.
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace

void JsonWriter::Separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    // The first member of a container gets no comma; clearing the flag gives every later one a
    // comma.
    if (!first_.back()) buffer_ += ',';
    first_.back() = false;
  }
  // The line break goes after the comma, so the next value starts the new line.
  if (new_line_) {
    buffer_ += '\n';
    new_line_ = false;
  }
}

// Appends text; every write goes through here, so the buffer is flushed in one place.
void JsonWriter::Raw(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kFlushBytes) Flush();
}

JsonWriter& JsonWriter::BeginObject() {
  Separate();
  Raw("{");
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  // No Separate call here: a closing bracket never takes a comma.
  first_.pop_back();
  Raw("}");
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Separate();
  Raw("[");
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  first_.pop_back();
  Raw("]");
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Separate();
  // AppendQuoted writes straight into buffer_, bypassing Raw; the following Raw(":") performs the
  // flush check.
  AppendQuoted(buffer_, name);
  Raw(":");
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  Separate();
  AppendQuoted(buffer_, text);
  // Raw with empty text only runs the flush check after the direct append above.
  Raw({});
  return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
  Separate();
  Raw(std::to_string(value));
  return *this;
}

JsonWriter& JsonWriter::UInt(std::uint64_t value) {
  Separate();
  Raw(std::to_string(value));
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  Raw(value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  Raw("null");
  return *this;
}

JsonWriter& JsonWriter::NextOnNewLine() {
  new_line_ = true;
  return *this;
}

void JsonWriter::EndLine() { Raw("\n"); }

void JsonWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

std::string JsonQuoted(std::string_view text) {
  std::string out;
  AppendQuoted(out, text);
  return out;
}

}  // namespace kovalt::cli
