// Case-insensitive name comparison by Unicode full case folding.
#pragma once

#include <string>
#include <string_view>

namespace kovalt::text {

// Returns the case-folded form of a UTF-8 text (Unicode default full folding); two names are
// equal without regard to case when their folded forms are equal. ASCII takes a fast path.
std::string FoldCase(std::string_view utf8);

// Returns <0, 0 or >0 as a orders before, equal to or after b without regard to case: the
// bytewise order of the folded forms, a total order. Ill-formed bytes take part as they
// are (not as U+FFFD), so two different ill-formed names never compare equal.
int CompareNoCase(std::string_view a, std::string_view b);

// True when a and b are equal without regard to case.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace kovalt::text
