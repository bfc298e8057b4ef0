// The compiled regular expressions of the '^' file-name entries of a run. Each distinct
// pattern is compiled once per run; a pattern that does not compile is remembered as such, so
// the run reports it once and then treats it as matching nothing.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kovalt {

class RegexCache {
 public:
  struct Lookup {
    const std::wregex* regex = nullptr;  // nullptr when the pattern does not compile
    bool first_failure = false;          // this call found the failure: report it now
    std::string error;                   // the compiler's reason, on the first failure
  };

  // Returns the compiled form of an ECMAScript pattern (case-sensitive).
  Lookup Get(std::string_view pattern);

  // Forgets every pattern; done when a run starts.
  void Clear() { compiled_.clear(); }

 private:
  // Node-based: pointers handed out stay valid while patterns are added.
  std::unordered_map<std::string, std::optional<std::wregex>> compiled_;
};

// Returns the text as wide characters (one per code point) for the regular expressions, so
// that '.' and counts work on characters; an invalid byte sequence becomes U+FFFD. Fills out.
void WidenForRegex(std::string_view utf8, std::wstring& out);

}  // namespace kovalt
