#include "core/remote/convert_block.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/japanese_codec.h"

namespace kovalt {
namespace {

// Feeds data through ConvertBlock in blocks of block_size new bytes, the way a transfer loop
// does: carried bytes first, then what was read; a final call with last set.
std::string ConvertInBlocks(int direction, int index, std::string_view data,
                            std::size_t block_size) {
  ConvertCarry carry;
  std::string out;
  std::string block;
  for (std::size_t at = 0; at < data.size(); at += block_size) {
    block.assign(carry.bytes.data(), static_cast<std::size_t>(carry.count));
    block.append(data.substr(at, block_size));
    ConvertBlock(direction, index, block, false, carry, out);
  }
  block.assign(carry.bytes.data(), static_cast<std::size_t>(carry.count));
  EXPECT_EQ(ConvertBlock(direction, index, block, true, carry, out), 0);
  return out;
}

std::string Sjis(std::string_view utf8) {
  std::optional<std::string> bytes = text::Utf8ToCp932(utf8);
  EXPECT_TRUE(bytes.has_value()) << utf8;
  return bytes.value_or("");
}

// Shift_JIS text with CR LF line ends, kanji, kana of both widths, symbols, a lone CR, an
// empty line and no line end at the very end.
std::string SampleText() {
  return Sjis("同期テスト：漢字と表\r\nｶﾀｶﾅ ﾃｽﾄ,ascii 123\r\n\r\n") +
         Sjis("記号①☆〒ソ能表\rlone CR\r\n全角ＡＢＣ　終わり");
}

class ConvertRoundTripTest : public testing::TestWithParam<int> {};

// Every type, for blocks that cut characters and line ends at every position: the server gets
// the same bytes as from one whole block, and downloading them gives the local text back.
TEST_P(ConvertRoundTripTest, UploadThenDownloadGivesTheLocalTextBack) {
  const int index = GetParam();
  const std::string local = SampleText();
  const std::string server = ConvertInBlocks(kConvertUpload, index, local, local.size());
  EXPECT_NE(server, local);
  for (std::size_t size : {1, 2, 3, 4, 5, 6, 7, 13, 64, 65536}) {
    SCOPED_TRACE("block size " + std::to_string(size));
    EXPECT_EQ(ConvertInBlocks(kConvertUpload, index, local, size), server);
    EXPECT_EQ(ConvertInBlocks(kConvertDownload, index, server, size), local);
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, ConvertRoundTripTest, testing::Range(1, 7));

struct KnownCase {
  int index;
  std::string_view local;   // Shift_JIS
  std::string_view server;
};

// "あ" is 82 A0 in Shift_JIS, A4 A2 in EUC-JP, E3 81 82 in UTF-8; "ｱ" is B1 / 8E B1.
TEST(ConvertBlockTest, EachTypeGivesTheServerFormItNames) {
  const KnownCase cases[] = {
      {kConvertSjisEuc, "\x82\xA0\xB1\r\n", "\xA4\xA2\x8E\xB1\r\n"},
      {kConvertSjisEucCrLf, "\x82\xA0\r\nx\ry", "\xA4\xA2\nx\ry"},
      {kConvertSjisEucCr, "\x82\xA0\rx\r\ny", "\xA4\xA2\nx\r\ny"},
      {kConvertCrLfLf, "\x82\xA0\r\n\r", "\x82\xA0\n\r"},
      {kConvertSjisUtf8N, "\x82\xA0\xB1\r\n", "\xE3\x81\x82\xEF\xBD\xB1\r\n"},
      {kConvertSjisUtf8, "\x82\xA0", "\xEF\xBB\xBF\xE3\x81\x82"},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(ConvertInBlocks(kConvertUpload, c.index, c.local, 1), c.server);
    EXPECT_EQ(ConvertInBlocks(kConvertDownload, c.index, c.server, 1), c.local);
  }
}

// The arithmetic row-and-cell mapping agrees with the system's codecs for every JIS X 0208
// character that both code pages know as the same character.
TEST(ConvertBlockTest, ShiftJisToEucMatchesTheCodecsForEveryTwoByteCharacter) {
  int compared = 0;
  for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = text::Cp932ToUtf8(sjis);
      const std::optional<std::string> euc = text::Utf8ToEucJp(utf8);
      // Skip codes without a character, and duplicates such as NEC row 13, whose character
      // EUC-JP holds in another row.
      if (utf8 == "\xEF\xBF\xBD" || text::Utf8ToCp932(utf8) != sjis) continue;
      if (!euc || euc->size() != 2) continue;
      ++compared;
      ASSERT_EQ(ConvertInBlocks(kConvertUpload, kConvertSjisEuc, sjis, 2), *euc) << utf8;
      ASSERT_EQ(ConvertInBlocks(kConvertDownload, kConvertSjisEuc, *euc, 2), sjis) << utf8;
    }
  }
  EXPECT_GT(compared, 6000);
}

// A transfer that ends on an unfinished character or a CR still delivers those bytes.
TEST(ConvertBlockTest, BytesLeftAtTheEndOfTheFileAreNotLost) {
  EXPECT_EQ(ConvertInBlocks(kConvertUpload, kConvertSjisEucCrLf, "ab\r", 1), "ab\r");
  EXPECT_EQ(ConvertInBlocks(kConvertUpload, kConvertSjisEuc, "a\x82", 1), "a\x82");
  EXPECT_EQ(ConvertInBlocks(kConvertDownload, kConvertSjisEuc, "a\xA4", 1), "a\xA4");
  EXPECT_EQ(ConvertInBlocks(kConvertDownload, kConvertSjisUtf8, "\xEF\xBB", 1), "??");
}

TEST(ConvertBlockTest, CharactersTheCodePageLacksBecomeTheDefaultCharacter) {
  // An emoji (four bytes), a stray continuation byte and an ill-formed pair among good text.
  const std::string server = "\xE3\x81\x82\xF0\x9F\x98\x80x\x80y\xC3(";
  EXPECT_EQ(ConvertInBlocks(kConvertDownload, kConvertSjisUtf8N, server, 3),
            "\x82\xA0?x?y?(");
}

TEST(ConvertBlockTest, OnlyTheFirstBlockOfAFileGetsTheByteOrderMark) {
  const std::string server = ConvertInBlocks(kConvertUpload, kConvertSjisUtf8, "abcdef", 2);
  EXPECT_EQ(server, "\xEF\xBB\xBF" "abcdef");
  // A mark further on is text, not a mark: it stays (as the default character).
  EXPECT_EQ(ConvertInBlocks(kConvertDownload, kConvertSjisUtf8, "a\xEF\xBB\xBF", 1), "a?");
  EXPECT_EQ(ConvertInBlocks(kConvertUpload, kConvertSjisUtf8, "", 1), "");
}

TEST(ConvertBlockTest, NoConversionLeavesBytesAlone) {
  const std::string bytes("\x82\r\n\xEF\x00", 5);
  ConvertCarry carry;
  std::string out;
  EXPECT_EQ(ConvertBlock(kConvertUpload, kConvertNone, bytes, false, carry, out), 0);
  EXPECT_EQ(ConvertBlock(kConvertDownload, 7, bytes, false, carry, out), 0);
  EXPECT_EQ(out, bytes + bytes);
}

}  // namespace
}  // namespace kovalt
