// Feeds arbitrary bytes to every decoder of the text layer. Each result must be valid UTF-8,
// cuts must be prefixes within their limit, and a decoded text must survive being written
// as a legacy text file and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text/case_fold.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace {

using namespace kovalt::text;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "text invariant broken: %s\n", what);
    std::abort();
  }
}

// Only UTF-8 validity of a decoder's result is tested; the label names the decoder whose output
// broke it.
void CheckValid(const std::string& text, const char* what) { Check(IsValidUtf8(text), what); }

// A cut must be a prefix of its input and fit within limit UTF-16 units. It need be valid only
// when its input was valid, since a cut of raw bytes may keep a broken sequence that was already
// there.
void CheckCut(std::string_view text, std::size_t limit) {
  const std::string cut = CutToUtf16Units(text, limit);
  Check(text.starts_with(cut), "cut is a prefix");
  Check(Utf16Length(cut) <= limit, "cut fits its limit");
  if (IsValidUtf8(text)) CheckValid(cut, "cut of valid text stays valid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string decoded = DecodeLegacyText(bytes);
  CheckValid(decoded, "DecodeLegacyText");
  CheckValid(Cp932ToUtf8(bytes), "Cp932ToUtf8");
  CheckValid(EucJpToUtf8(bytes), "EucJpToUtf8");
  CheckValid(Utf16LeBytesToUtf8(bytes), "Utf16LeBytesToUtf8");
  CheckValid(ToValidUtf8(bytes), "ToValidUtf8");
  CheckValid(FoldCase(bytes), "FoldCase of raw bytes");
  CheckValid(FoldCase(decoded), "FoldCase of decoded text");

  // Counting the units must agree with actually converting, even for raw bytes that are not valid
  // UTF-8.
  Check(Utf16Length(bytes) == Utf8ToUtf16(bytes).size(), "Utf16Length agrees with Utf8ToUtf16");
  // The round trips start from decoded text, which has already been checked as valid UTF-8.
  Check(Utf16ToUtf8(Utf8ToUtf16(decoded)) == decoded, "UTF-16 round trip");
  Check(DecodeLegacyText(EncodeLegacyText(decoded)) == decoded, "legacy file round trip");
  // Only texts the encoder accepts are round-tripped; a text it refuses is skipped.
  if (const auto cp932 = Utf8ToCp932(decoded)) {
    Check(Cp932ToUtf8(*cp932) == decoded, "CP932 round trip");
  }
  if (const auto eucjp = Utf8ToEucJp(decoded)) {
    Check(EucJpToUtf8(*eucjp) == decoded, "EUC-JP round trip");
  }

  // The first input byte sets the limit, from 0 to 255, so cuts are tried at many sizes; an input
  // starting with byte 5 gives limit 5, and an empty input gives 0.
  const std::size_t limit = size > 0 ? data[0] : 0;
  CheckCut(bytes, limit);
  CheckCut(decoded, limit);

  // With an odd size the second half is longer: a size of 5 gives halves of 2 and 3 bytes.
  const std::string_view first = bytes.substr(0, size / 2);
  const std::string_view second = bytes.substr(size / 2);
  const int order = CompareNoCase(first, second);
  const int reverse = CompareNoCase(second, first);
  // Swapping the operands must flip the sign, and a zero result in one order must be zero in the
  // other.
  Check((order < 0) == (reverse > 0) && (order == 0) == (reverse == 0), "order is antisymmetric");
  Check(EqualsNoCase(first, second) == (order == 0), "equality agrees with order");
  return 0;
}
