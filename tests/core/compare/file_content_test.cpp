#include "core/compare/file_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "compare_fixture.h"

namespace kovalt {
namespace {

using test::CompareFolders;

std::string Hex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

TEST(FileContentTest, DigestsMatchTheStandardVectors) {
  CompareFolders f;
  const std::atomic<int> stop{0};
  struct Case {
    std::string content;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Exactly one block and then some: the second read must continue the digest.
      {std::string(kContentBlockSize + 3, 'a'), nullptr},
  };
  for (const Case& c : cases) {
    f.Write(0, "f", c.content, CompareFolders::kTen);
    const DigestRead read = Sha256File(f.PathOf(0, "f"), stop);
    ASSERT_EQ(read.status, ReadStatus::kOk);
    Sha256 whole;
    whole.Update(c.content.data(), c.content.size());
    EXPECT_EQ(read.digest, whole.Finish());
    if (c.digest) {
      EXPECT_EQ(Hex(read.digest), c.digest);
    }
  }
}

TEST(FileContentTest, ByteComparisonAgreesWithDigests) {
  CompareFolders f;
  const std::atomic<int> stop{0};
  const std::string big(2 * kContentBlockSize + 10, 'q');
  struct Case {
    const char* name;
    std::string first, second;
    ContentMatch match;
  };
  const Case cases[] = {
      {"equal small", "hello", "hello", ContentMatch::kEqual},
      {"equal empty", "", "", ContentMatch::kEqual},
      {"equal over blocks", big, big, ContentMatch::kEqual},
      {"last byte of the last block", big, big.substr(0, big.size() - 1) + "r",
       ContentMatch::kDifferent},
      {"lengths differ", "hello", "hello!", ContentMatch::kDifferent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.Write(0, "a", c.first, CompareFolders::kTen);
    f.Write(1, "a", c.second, CompareFolders::kTen);
    const std::string first = f.PathOf(0, "a");
    const std::string second = f.PathOf(1, "a");
    EXPECT_EQ(CompareFileBytes(first, second, stop), c.match);
    const PairDigests digests = Sha256FilePair(first, second, stop);
    EXPECT_EQ(digests.first.digest == digests.second.digest, c.match == ContentMatch::kEqual);
  }
}

TEST(FileContentTest, LinksAreComparedByTargetAndNeverFollowed) {
  CompareFolders f;
  const std::atomic<int> stop{0};
  f.Write(0, "target1", "same content", CompareFolders::kTen);
  f.Write(0, "target2", "same content", CompareFolders::kTen);
  ASSERT_EQ(::symlink("target1", f.PathOf(0, "link1").c_str()), 0);
  ASSERT_EQ(::symlink("target2", f.PathOf(0, "link2").c_str()), 0);
  ASSERT_EQ(::symlink("target1", f.PathOf(1, "link1").c_str()), 0);
  EXPECT_EQ(CompareFileBytes(f.PathOf(0, "link1"), f.PathOf(0, "link2"), stop),
            ContentMatch::kDifferent);
  EXPECT_EQ(CompareFileBytes(f.PathOf(0, "link1"), f.PathOf(1, "link1"), stop),
            ContentMatch::kEqual);
  Sha256 target_text;
  target_text.Update("target1", 7);
  EXPECT_EQ(Sha256File(f.PathOf(0, "link1"), stop).digest, target_text.Finish());
}

TEST(FileContentTest, UnreadableAndStoppedReads) {
  CompareFolders f;
  std::atomic<int> stop{0};
  f.Write(0, "a", "x", CompareFolders::kTen);
  const std::string present = f.PathOf(0, "a");
  const std::string absent = f.PathOf(0, "none");
  const std::string folder = f.PathOf(0, "sub");
  EXPECT_EQ(CompareFileBytes(absent, present, stop), ContentMatch::kFirstUnreadable);
  EXPECT_EQ(CompareFileBytes(present, folder, stop), ContentMatch::kSecondUnreadable);
  EXPECT_EQ(Sha256File(folder, stop).status, ReadStatus::kUnreadable);

  // A stop already set lets the first block through (a small file is read whole) and ends the
  // read before the second.
  f.WriteSparse(0, "big", 2 * kContentBlockSize, 'z', CompareFolders::kTen);
  f.WriteSparse(1, "big", 2 * kContentBlockSize, 'z', CompareFolders::kTen);
  stop = 1;
  EXPECT_EQ(Sha256File(present, stop).status, ReadStatus::kOk);
  EXPECT_EQ(Sha256File(f.PathOf(0, "big"), stop).status, ReadStatus::kStopped);
  EXPECT_EQ(CompareFileBytes(f.PathOf(0, "big"), f.PathOf(1, "big"), stop),
            ContentMatch::kStopped);
  const PairDigests pair = Sha256FilePair(f.PathOf(0, "big"), f.PathOf(1, "big"), stop);
  EXPECT_EQ(pair.first.status, ReadStatus::kStopped);
  EXPECT_EQ(pair.second.status, ReadStatus::kStopped);
}

}  // namespace
}  // namespace kovalt
