// The text layer: UTF conversions, UTF-16 counting and cutting, CP932 and EUC-JP, the rules
// for legacy text files, and case-insensitive name comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/case_fold.h"
#include "platform/text/japanese_codec.h"
#include "platform/text/utf.h"

namespace kovalt::text {
namespace {

using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kReplacement = "\xEF\xBF\xBD";

int Sign(int value) { return (value > 0) - (value < 0); }

// ---- UTF-8 / UTF-16 ----------------------------------------------------------------------

TEST(Utf, RoundTripsJapaneseAndAstralText) {
  const std::vector<std::string> texts = {
      "",
      "plain.txt",
      "a\0b"s,
      "同期フォルダ／基準フォルダ.kvt",
      "𠮷野家😀",               // astral: two UTF-16 units each
      "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",  // edges
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsValidUtf8(text));
    const std::u16string utf16 = Utf8ToUtf16(text);
    EXPECT_EQ(Utf16ToUtf8(utf16), text);
    EXPECT_EQ(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(text)), text);
    EXPECT_EQ(Utf16Length(text), utf16.size());
    EXPECT_EQ(ToValidUtf8(text), text);
  }
  EXPECT_EQ(Utf8ToUtf16("𠮷"), u"\xD842\xDFB7");
  EXPECT_EQ(Utf8ToUtf16LeBytes("A😀"), "A\0\x3D\xD8\x00\xDE"s);
}

TEST(Utf, InvalidUtf8BecomesOneReplacementPerIllFormedSequence) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"overlong slash", "\xC0\xAF", u"\xFFFD\xFFFD"},
      {"overlong 3-byte", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
      {"overlong 4-byte", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"encoded surrogate", "\xED\xA0\x80x", u"\xFFFD\xFFFD\xFFFDx"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"lead F5", "\xF5\x80", u"\xFFFD\xFFFD"},
      {"lone continuation", "a\x80z", u"a\xFFFDz"},
      {"byte FF", "\xFF", u"\xFFFD"},
      {"cut 3-byte at end", "a\xE3\x81", u"a\xFFFD"},
      {"cut 4-byte before ASCII", "\xF0\x9F\x98" "b", u"\xFFFD" "b"},
      {"cut 3-byte before kana", "\xE3\x81\xE3\x81\x82", u"\xFFFD\x3042"},
      {"CP932 bytes", "\x93\xAF\x8A\xFA", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(IsValidUtf8(c.bytes));
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.utf16);
    EXPECT_EQ(Utf16Length(c.bytes), c.utf16.size());
    const std::string repaired = ToValidUtf8(c.bytes);
    EXPECT_EQ(repaired, Utf16ToUtf8(c.utf16));
    EXPECT_TRUE(IsValidUtf8(repaired));
  }
}

// Reads the escaped form back: U+FFFD and two hex digits is a byte, two U+FFFD one U+FFFD.
std::string Unescaped(std::string_view text) {
  const std::string mark = kReplacement;
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, mark.size()) != mark) {
      bytes += text[i++];
    } else if (text.substr(i + mark.size(), mark.size()) == mark) {
      bytes += mark;
      i += 2 * mark.size();
    } else {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + mark.size(), 2)), 0, 16));
      i += mark.size() + 2;
    }
  }
  return bytes;
}

TEST(Utf, EscapedInvalidBytesAreValidUtf8AndGiveTheBytesBack) {
  const std::string r = kReplacement;
  struct Case {
    const char* what;
    std::string bytes;
    std::string escaped;
  };
  const Case cases[] = {
      {"valid text stays", "データ/a.txt", "データ/a.txt"},
      {"each byte of a foreign name", "\xFF\xFE\x80\xE9",
       r + "FF" + r + "FE" + r + "80" + r + "E9"},
      {"a cut sequence byte by byte", "\xE3\x81\xE3\x81\x82", r + "E3" + r + "81" + "あ"},
      {"U+FFFD of the text is doubled", r + "FF", r + r + "FF"},
      {"both", "\xFF" + r + "FF", r + "FF" + r + r + "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string escaped = EscapeInvalidUtf8(c.bytes);
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_TRUE(IsValidUtf8(escaped));
    EXPECT_EQ(Unescaped(escaped), c.bytes);
  }
}

TEST(Utf, LoneSurrogatesAndOddBytesFromUtf16) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a" + kReplacement);
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00\xD83D\xDE00"), kReplacement + "😀");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D" "b"), kReplacement + "b");
  EXPECT_EQ(Utf16LeBytesToUtf8("A\0B"s), "A");
  EXPECT_EQ(Utf16LeBytesToUtf8("\x00\xD8" "A\0"s), kReplacement + "A");
}

TEST(Utf, CutsAtTheStoredLimitsWithoutSplittingASurrogatePair) {
  struct Case {
    std::size_t limit;
    std::string text;
    std::string expected;
  };
  std::vector<Case> cases;
  for (const std::size_t limit : {47u, 325u, 23u}) {
    const std::string before(limit - 1, 'a');
    // The pair would take units limit and limit + 1: it is left out whole.
    cases.push_back({limit, before + "😀tail", before});
    // The pair takes units limit - 1 and limit: it fits exactly.
    cases.push_back({limit, before.substr(1) + "😀tail", before.substr(1) + "😀"});
    std::string kana;
    for (std::size_t i = 0; i < limit; ++i) kana += "あ";
    cases.push_back({limit, kana + "い", kana});
    cases.push_back({limit, kana, kana});
  }
  cases.push_back({2, "😀😀", "😀"});
  cases.push_back({1, "😀", ""});
  cases.push_back({0, "abc", ""});
  cases.push_back({3, "ab\xFF\xFF", "ab\xFF"});  // a bad byte counts as one unit
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.text);
    const std::string cut = CutToUtf16Units(c.text, c.limit);
    EXPECT_EQ(cut, c.expected);
    EXPECT_LE(Utf16Length(cut), c.limit);
  }
}

// ---- CP932 and EUC-JP --------------------------------------------------------------------

// Byte values as Windows code page 932 (MultiByteToWideChar) gives them.
TEST(Cp932, MapsCharactersAsWindowsDoes) {
  struct Case {
    const char* utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"～", "\x81\x60"},      // U+FF5E, not U+301C as in JIS mappings
      {"－", "\x81\x7C"},      // U+FF0D, not U+2212
      {"∥", "\x81\x61"},       // U+2225, not U+2016
      {"―", "\x81\x5C"},       // U+2015
      {"￢", "\x81\xCA"},      // U+FFE2
      {"①", "\x87\x40"},       // NEC special row
      {"髙", "\xFB\xFC"},      // IBM extension
      {"\\", "\x5C"},          // stays a backslash, never a yen sign
      {"~", "\x7E"},
      {"ｱ", "\xB1"},           // half-width katakana: one byte
      {"表ソ能", "\x95\x5C\x83\x5C\x94\x5C"},  // trail byte 0x5C
      {"Ω", "\x83\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
  }
  // Duplicate codes read as the same character: NEC-selected IBM extension ED40 is U+7E8A.
  EXPECT_EQ(Cp932ToUtf8("\xED\x40"), "纊");
  EXPECT_EQ(Cp932ToUtf8("\xFA\x54"), "￢");
}

TEST(Cp932, CharactersWithoutAnExactFormAreRefused) {
  // glibc maps some of these onto look-alikes that read back as something else.
  for (const std::string text : {"¥100", "〜", "−", "—", "‖", "😀", "café", "a\xFF"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8ToCp932(text), std::nullopt);
  }
}

TEST(JapaneseCodec, BadBytesBecomeReplacementAndDecodingGoesOn) {
  struct Case {
    const char* what;
    std::string (*decode)(std::string_view);
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"CP932 unassigned 80", Cp932ToUtf8, "a\x80z", "a" + kReplacement + "z"},
      {"CP932 FF FF", Cp932ToUtf8, "\xFF\xFF", kReplacement + kReplacement},
      {"CP932 lead at end", Cp932ToUtf8, "a\x82", "a" + kReplacement},
      {"CP932 lead before space", Cp932ToUtf8, "\x82 b", kReplacement + " b"},
      {"EUC-JP lead at end", EucJpToUtf8, "\xC6\xFC\xA1", "日" + kReplacement},
      {"EUC-JP bad pair", EucJpToUtf8, "\xA1" "A", kReplacement + "A"},
      // The escaped form keeps each bad byte's value: different bytes, different texts.
      {"CP932 escaped 80", Cp932ToUtf8Escaped, "a\x80z", "a" + kReplacement + "80z"},
      {"CP932 escaped lead before space", Cp932ToUtf8Escaped, "\x82 b",
       kReplacement + "82 b"},
      {"CP932 escaped clean", Cp932ToUtf8Escaped, "\x95\x5c", "表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.decode(c.bytes), c.expected);
  }
  EXPECT_EQ(Cp932ToUtf8Exact("\x95\x5c.txt"), "表.txt");
  for (const char* bad : {"a\x80z", "a\x82", "\x82 b", "\xFD"}) {
    EXPECT_EQ(Cp932ToUtf8Exact(bad), std::nullopt) << bad;
  }

  // Far beyond one conversion buffer, both ways, and with bad bytes at and around its edges.
  std::string clean_cp932;
  std::string clean_utf8;
  std::string damaged_cp932;
  std::string damaged_utf8;
  for (int i = 0; i < 20000; ++i) {
    clean_cp932 += "\x93\xAF\x8A\xFA\x81\x60";  // 同期～
    clean_utf8 += "同期～";
    damaged_cp932 += "\x93\xAF\x8A\xFA\x81\x60";
    damaged_utf8 += "同期～";
    if (i % 1365 == 0) {
      damaged_cp932 += '\x80';
      damaged_utf8 += kReplacement;
    }
  }
  EXPECT_EQ(Utf8ToCp932(clean_utf8), clean_cp932);
  EXPECT_EQ(Cp932ToUtf8(clean_cp932), clean_utf8);
  EXPECT_EQ(Cp932ToUtf8(damaged_cp932), damaged_utf8);
}

TEST(EucJp, ConvertsJapaneseTextBothWays) {
  struct Case {
    const char* utf8;
    std::string eucjp;
  };
  const Case cases[] = {
      {"日本語テキスト", "\xC6\xFC\xCB\xDC\xB8\xEC\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8"},
      {"ｱ", "\x8E\xB1"},
      {"a\\b", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToEucJp(c.utf8), c.eucjp);
    EXPECT_EQ(EucJpToUtf8(c.eucjp), c.utf8);
  }
  EXPECT_EQ(Utf8ToEucJp("①"), std::nullopt);  // a Windows-only character
}

// ---- Legacy text files -------------------------------------------------------------------

TEST(LegacyText, Cp932FileAndUtf8FileDecodeToTheSameText) {
  const std::string text = "C:\\データ\\同期～①髙橋－ｱ.txt\r\n";
  // iconv -f UTF-8 -t CP932 of the text above.
  const std::string cp932_file =
      "C:\\\x83\x66\x81\x5B\x83\x5E\\\x93\xAF\x8A\xFA\x81\x60\x87\x40\xFB\xFC\x8B\xB4\x81\x7C"
      "\xB1.txt\r\n";
  const std::string utf16le_file = "\xFF\xFE" + Utf8ToUtf16LeBytes(text);
  for (const std::string& file : {cp932_file, text, kBom + text, utf16le_file}) {
    EXPECT_EQ(DecodeLegacyText(file), text);
  }
  EXPECT_EQ(EncodeLegacyText(text), cp932_file);
  EXPECT_EQ(EncodeLegacyText("ascii only\n"), "ascii only\n");
  EXPECT_EQ(DecodeLegacyText(kBom + "a\xFF"), "a" + kReplacement);
}

TEST(LegacyText, TextOutsideCp932IsWrittenAsUtf8WithBomAndReadsBackEqual) {
  const std::vector<std::string> texts = {
      "名前😀.txt", "café", "〜波ダッシュ", "¥100",
      "ﾃｽ",  // CP932 C3 BD is also valid UTF-8 ("ý"): must not be written as CP932
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string file = EncodeLegacyText(text);
    EXPECT_EQ(file, kBom + text);
    EXPECT_EQ(DecodeLegacyText(file), text);
  }
}

// ---- Case folding ------------------------------------------------------------------------

TEST(CaseFold, FoldsAsciiLatinGreekAndFullWidth) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"README.TXT", "readme.txt", true},
      {"Straße", "STRASSE", true},
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς", true},  // final sigma folds like sigma
      {"ＡＢＣ", "ａｂｃ", true},
      {"\u212A", "k", true},            // KELVIN SIGN: non-ASCII folding to ASCII
      {"abc\u212A", "ABCk", true},
      {"\u017Fort", "SORT", true},      // LONG S
      {"Ärger", "ärger", true},
      {"ärger", "arger", false},
      {"file1", "file2", false},
      {"ｱ", "ア", false},                // width is not case
      {"データ", "デ－タ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(CompareNoCase(c.a, c.b) == 0, c.equal);
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal);
  }
  EXPECT_EQ(FoldCase("Straße"), "strasse");
  EXPECT_EQ(FoldCase("MiXeD.Txt"), "mixed.txt");
}

TEST(CaseFold, CompareIsATotalOrderOfTheFoldedForms) {
  const std::vector<std::string> names = {
      "", "a", "A", "ab", "AB", "abc", "ABD", "abk", "ab\u212A", "abz", "ab~", "ab_",
      "Straße", "STRASSE", "strasf", "ζeta", "ΖETA", "zeta", "ａ", "Ａ", "\xFF", "a\xFF",
      "A\xFF", "a\xFE", "a\xEF\xBF\xBD", "Ä\xC3", "ä\xC3",
  };
  for (const std::string& a : names) {
    EXPECT_TRUE(IsValidUtf8(FoldCase(a))) << a;
    for (const std::string& b : names) {
      SCOPED_TRACE(testing::Message() << a << " / " << b);
      const int ab = Sign(CompareNoCase(a, b));
      EXPECT_EQ(ab, -Sign(CompareNoCase(b, a)));
      if (IsValidUtf8(a) && IsValidUtf8(b)) {
        EXPECT_EQ(ab, Sign(FoldCase(a).compare(FoldCase(b))));
      }
      for (const std::string& c : names) {
        if (ab <= 0 && Sign(CompareNoCase(b, c)) <= 0) {
          EXPECT_LE(CompareNoCase(a, c), 0) << c;
        }
      }
    }
  }
  // Ill-formed bytes fold to U+FFFD but distinct names stay distinct; case still folds.
  EXPECT_FALSE(EqualsNoCase("a\xFF", "a\xFE"));
  EXPECT_FALSE(EqualsNoCase("a\xFF", "a\xEF\xBF\xBD"));
  EXPECT_TRUE(EqualsNoCase("A\xFF", "a\xFF"));
  EXPECT_TRUE(EqualsNoCase("Ä\xC3", "ä\xC3"));
}

}  // namespace
}  // namespace kovalt::text
