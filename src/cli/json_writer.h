// A small streaming JSON writer: objects, arrays, strings (escaped, always valid UTF-8),
// integers, booleans and null, written to a stream in pieces as they are made.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::cli {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}
  // Writes what is still buffered.
  ~JsonWriter() { Flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the current object.
  JsonWriter& Key(std::string_view name);
  // A string; bytes that are not valid UTF-8 become U+FFFD.
  JsonWriter& String(std::string_view text);
  JsonWriter& Int(std::int64_t value);
  JsonWriter& UInt(std::uint64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // Puts the next value on a new line (rows of a long array, for people reading the output).
  JsonWriter& NextOnNewLine();
  // Ends the output with a line end.
  void EndLine();
  void Flush();

 private:
  // Writes the comma a value or key needs before it.
  void Separate();
  void Raw(std::string_view text);

  std::ostream& out_;
  std::string buffer_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool after_key_ = false;
  bool new_line_ = false;
};

// Returns text as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view text);

}  // namespace kovalt::cli
