// kovalt-gen: deterministic data sets for the benchmarks. The same arguments and seed give the
// same tree byte for byte (names, sizes, contents, times), so figures taken on different days
// and machines are measured on the same data. Plain C++ and POSIX; nothing from Kovalt itself.
//
//   kovalt-gen tree DIR --files N --folders M [--seed S] [--mean-size SIZE]   (M: DIR included)
//   kovalt-gen copy SRC DST
//   kovalt-gen change DIR [--modified 1%] [--added 0.5%] [--removed 0.5%] [--seed S]
//                         [--mean-size SIZE]
//   kovalt-gen big DIR [--count 4] [--size 512M] [--seed S]
//   kovalt-gen million DIR [--folders 20000] [--mean-size 1K] [--seed S]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace kovalt::bench {
namespace {

namespace stdfs = std::filesystem;

// Times are spread over the year that starts here (2024-01-01 00:00:00 UTC), in whole seconds.
constexpr std::int64_t kEpoch = 1704067200;
constexpr std::int64_t kYear = 365 * 86400;
constexpr int kMaxDepth = 5;
constexpr std::size_t kChunk = 1 << 20;

// --- random numbers: SplitMix64 to seed, xoshiro256** for the streams. Both are fixed
// algorithms, so a seed means the same data everywhere (std:: distributions do not promise
// that across standard libraries).

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class Rng {
 public:
  // A stream of its own for each (seed, stream) pair.
  Rng(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t state = seed ^ (stream * 0xD1B54A32D192ED03ull);
    for (auto& word : s_) word = SplitMix(state);
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Returns a value in [0, bound); bound 0 gives 0.
  std::uint64_t Below(std::uint64_t bound) {
    if (bound == 0) return 0;
    __extension__ using Wide = unsigned __int128;  // the high half of a 64 x 64 product
    return static_cast<std::uint64_t>((static_cast<Wide>(Next()) * bound) >> 64);
  }

  // Returns a value in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  void Fill(char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      const std::uint64_t word = Next();
      std::memcpy(data + i, &word, 8);
    }
    if (i < size) {
      const std::uint64_t word = Next();
      std::memcpy(data + i, &word, size - i);
    }
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<std::uint64_t, 4> s_{};
};

std::uint64_t HashText(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Stream numbers, so that no two uses of one seed share a stream.
constexpr std::uint64_t kFolderStream = 1;
constexpr std::uint64_t kFolderTimeStream = 2;
constexpr std::uint64_t kChangeStream = 3;
constexpr std::uint64_t kFileStreamBase = 1ull << 32;
constexpr std::uint64_t kBigStreamBase = 1ull << 48;

// --- names: ASCII and Japanese words, spaces and other separators, a number that keeps
// them unique.

constexpr std::array<std::string_view, 12> kAsciiWords{
    "report", "data", "image", "notes", "backup", "draft",
    "final",  "photo", "invoice", "log", "readme", "scan"};
constexpr std::array<std::string_view, 12> kJapaneseWords{
    "報告書", "データ", "資料", "写真", "議事録", "見積書",
    "請求書", "設定", "バックアップ", "メモ", "名簿", "予定表"};
constexpr std::array<std::string_view, 4> kSeparators{" ", "_", "-", ""};
constexpr std::array<std::string_view, 8> kExtensions{".txt", ".csv", ".jpg", ".dat",
                                                      ".log", ".docx", ".pdf", ".xlsx"};

std::string Word(Rng& rng) {
  return std::string(rng.Below(2) == 0 ? kAsciiWords[rng.Below(kAsciiWords.size())]
                                       : kJapaneseWords[rng.Below(kJapaneseWords.size())]);
}

std::string Numbered(std::string_view prefix, Rng& rng, std::uint64_t number, int digits) {
  char digits_text[32];
  std::snprintf(digits_text, sizeof digits_text, "%0*llu", digits,
                static_cast<unsigned long long>(number));
  std::string name(prefix);
  name += Word(rng);
  name += kSeparators[rng.Below(kSeparators.size())];
  name += digits_text;
  return name;
}

// --- sizes: mostly small, about 1 % empty, a few between 100 KiB and 1 MiB; the small ones
// follow an exponential law whose mean brings the whole mean to mean_size.

struct SizeLaw {
  double zero_share = 0.01;
  double big_share = 0.0;
  double small_mean = 0.0;
};

constexpr std::uint64_t kBigLow = 100 * 1024;
constexpr std::uint64_t kBigHigh = 1024 * 1024;

SizeLaw MakeSizeLaw(std::uint64_t mean_size) {
  SizeLaw law;
  const double big_mean = (kBigLow + kBigHigh) / 2.0;
  law.big_share = std::min(0.005, 0.25 * static_cast<double>(mean_size) / big_mean);
  law.small_mean = (static_cast<double>(mean_size) - law.big_share * big_mean) /
                   (1.0 - law.zero_share - law.big_share);
  return law;
}

std::uint64_t SampleSize(const SizeLaw& law, Rng& rng) {
  const double u = rng.Unit();
  if (u < law.zero_share) return 0;
  if (u < law.zero_share + law.big_share) return kBigLow + rng.Below(kBigHigh - kBigLow + 1);
  const double size = -std::log(1.0 - rng.Unit()) * law.small_mean;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(size), kBigHigh);
}

// --- file system

[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::system_error(error, std::generic_category(), what);
}

void SetTimes(const stdfs::path& path, std::int64_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail("utimensat " + path.string(), errno);
  }
}

void WriteAll(int fd, const char* data, std::size_t size, const stdfs::path& path) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write " + path.string(), errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Writes size bytes from content (a new file, or an existing one replaced) and gives it the
// time mtime.
void WriteFile(const stdfs::path& path, std::uint64_t size, Rng& content, std::int64_t mtime,
               std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path.string(), errno);
  std::uint64_t left = size;
  while (left > 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    content.Fill(buffer.data(), chunk);
    WriteAll(fd, buffer.data(), chunk, path);
    left -= chunk;
  }
  const timespec times[2] = {{mtime, 0}, {mtime, 0}};
  const int time_error = ::futimens(fd, times) != 0 ? errno : 0;
  if (::close(fd) != 0) Fail("close " + path.string(), errno);
  if (time_error != 0) Fail("futimens " + path.string(), time_error);
}

void MakeFolder(const stdfs::path& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + path.string(), errno);
}

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t bytes = 0;
};

// --- tree

struct TreeOptions {
  std::uint64_t files = 0;
  std::uint64_t folders = 1;
  std::uint64_t seed = 1;
  std::uint64_t mean_size = 8 * 1024;
};

Totals MakeTree(const stdfs::path& root, const TreeOptions& options) {
  stdfs::create_directories(root);
  Totals totals;

  // The folders: each hangs below an earlier one that is not yet at the deepest level.
  struct Folder {
    std::string relative;
    int depth = 0;
  };
  std::vector<Folder> folders{{"", 0}};
  std::vector<std::size_t> parents{0};  // folders that may still have subfolders
  Rng folder_rng(options.seed, kFolderStream);
  for (std::uint64_t i = 1; i < std::max<std::uint64_t>(options.folders, 1); ++i) {
    const Folder& parent = folders[parents[folder_rng.Below(parents.size())]];
    Folder folder{parent.relative + "/" + Numbered("", folder_rng, i, 4), parent.depth + 1};
    MakeFolder(root.string() + folder.relative);
    if (folder.depth < kMaxDepth) parents.push_back(folders.size());
    folders.push_back(std::move(folder));
    ++totals.folders;
  }

  const SizeLaw law = MakeSizeLaw(options.mean_size);
  std::vector<char> buffer(kChunk);
  for (std::uint64_t f = 0; f < options.files; ++f) {
    // Everything about file f comes from its own stream: its attributes do not depend on the
    // files before it.
    Rng rng(options.seed, kFileStreamBase + f);
    const Folder& folder = folders[rng.Below(folders.size())];
    std::string name = Numbered("", rng, f, 6);
    name += kExtensions[rng.Below(kExtensions.size())];
    const std::uint64_t size = SampleSize(law, rng);
    const std::int64_t mtime = kEpoch + static_cast<std::int64_t>(rng.Below(kYear));
    WriteFile(root.string() + folder.relative + "/" + name, size, rng, mtime, buffer);
    ++totals.files;
    totals.bytes += size;
  }

  // Folder times last: writing the files has changed them.
  Rng time_rng(options.seed, kFolderTimeStream);
  for (const Folder& folder : folders) {
    SetTimes(root.string() + folder.relative,
             kEpoch + static_cast<std::int64_t>(time_rng.Below(kYear)));
  }
  return totals;
}

// --- copy: byte for byte, with permission bits and times (to the nanosecond) kept.

void CopyFileContents(const stdfs::path& from, const stdfs::path& to, const struct stat& st) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fail("open " + from.string(), errno);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    Fail("open " + to.string(), error);
  }
  off_t left = st.st_size;
  while (left > 0) {
    const ssize_t copied =
        ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) {
      const int error = copied < 0 ? errno : EIO;
      ::close(in);
      ::close(out);
      Fail("copy_file_range " + to.string(), error);
    }
    left -= copied;
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  const int time_error = ::futimens(out, times) != 0 ? errno : 0;
  ::close(in);
  if (::close(out) != 0) Fail("close " + to.string(), errno);
  if (time_error != 0) Fail("futimens " + to.string(), time_error);
}

Totals CopyTree(const stdfs::path& source, const stdfs::path& target) {
  Totals totals;
  stdfs::create_directories(target);
  // Folders get their times after everything inside them is written, deepest first.
  std::vector<std::pair<stdfs::path, struct stat>> folders;
  struct stat root_st {};
  if (::lstat(source.c_str(), &root_st) != 0) Fail("lstat " + source.string(), errno);
  folders.emplace_back(target, root_st);
  for (auto it = stdfs::recursive_directory_iterator(source); it != stdfs::end(it); ++it) {
    const stdfs::path from = it->path();
    const stdfs::path to = target / from.lexically_relative(source);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) Fail("lstat " + from.string(), errno);
    if (S_ISDIR(st.st_mode)) {
      if (::mkdir(to.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) {
        Fail("mkdir " + to.string(), errno);
      }
      folders.emplace_back(to, st);
      ++totals.folders;
    } else if (S_ISREG(st.st_mode)) {
      CopyFileContents(from, to, st);
      ++totals.files;
      totals.bytes += static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISLNK(st.st_mode)) {
      const stdfs::path link = stdfs::read_symlink(from);
      stdfs::create_symlink(link, to);
      const timespec times[2] = {st.st_atim, st.st_mtim};
      utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    ::chmod(it->first.c_str(), it->second.st_mode & 07777);
    const timespec times[2] = {it->second.st_atim, it->second.st_mtim};
    if (utimensat(AT_FDCWD, it->first.c_str(), times, 0) != 0) {
      Fail("utimensat " + it->first.string(), errno);
    }
  }
  return totals;
}

// --- change: a share of the files rewritten (new size, content and a later time), a share
// removed, a share added in existing folders.

struct ChangeOptions {
  double modified = 0.01;
  double added = 0.005;
  double removed = 0.005;
  std::uint64_t seed = 1;
  std::uint64_t mean_size = 8 * 1024;
};

struct ChangeTotals {
  std::uint64_t modified = 0;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
};

ChangeTotals ChangeTree(const stdfs::path& root, const ChangeOptions& options) {
  std::vector<std::string> files;
  std::vector<std::string> folders{""};
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      folders.push_back(relative);
    } else if (entry.is_regular_file()) {
      files.push_back(relative);
    }
  }
  // Sorted, so that the choice depends on the tree's content only, not on directory order.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());

  Rng rng(options.seed, kChangeStream);
  for (std::size_t i = files.size(); i > 1; --i) {
    std::swap(files[i - 1], files[rng.Below(i)]);
  }
  auto share = [&files](double fraction) {
    const auto count = static_cast<std::uint64_t>(std::llround(files.size() * fraction));
    return std::min<std::uint64_t>(files.size(), count);
  };
  ChangeTotals totals;
  totals.modified = share(options.modified);
  totals.removed = std::min<std::uint64_t>(share(options.removed), files.size() - totals.modified);
  totals.added = share(options.added);

  const SizeLaw law = MakeSizeLaw(options.mean_size);
  std::vector<char> buffer(kChunk);
  // Changed and added files are newer than anything the tree generator writes.
  auto later_time = [](Rng& r) {
    return kEpoch + kYear + static_cast<std::int64_t>(r.Below(30 * 86400));
  };
  for (std::uint64_t i = 0; i < totals.modified; ++i) {
    Rng file_rng(options.seed ^ HashText(files[i]), kChangeStream);
    WriteFile(root / files[i], SampleSize(law, file_rng), file_rng, later_time(file_rng), buffer);
  }
  for (std::uint64_t i = totals.modified; i < totals.modified + totals.removed; ++i) {
    if (::unlink((root / files[i]).c_str()) != 0) Fail("unlink " + files[i], errno);
  }
  for (std::uint64_t i = 0; i < totals.added; ++i) {
    const std::string& folder = folders[rng.Below(folders.size())];
    Rng file_rng(options.seed ^ HashText(folder), kFileStreamBase + i);
    std::string name = Numbered("追加 ", file_rng, i, 6);
    name += kExtensions[file_rng.Below(kExtensions.size())];
    WriteFile(root / folder / name, SampleSize(law, file_rng), file_rng, later_time(file_rng),
              buffer);
  }
  return totals;
}

// --- big files

Totals MakeBigFiles(const stdfs::path& root, std::uint64_t count, std::uint64_t size,
                    std::uint64_t seed) {
  stdfs::create_directories(root);
  Totals totals;
  std::vector<char> buffer(8 * kChunk);
  for (std::uint64_t i = 0; i < count; ++i) {
    Rng rng(seed, kBigStreamBase + i);
    char name[32];
    std::snprintf(name, sizeof name, "big_%02llu.bin", static_cast<unsigned long long>(i + 1));
    WriteFile(root / name, size, rng, kEpoch + static_cast<std::int64_t>(rng.Below(kYear)),
              buffer);
    ++totals.files;
    totals.bytes += size;
  }
  return totals;
}

// --- command line

// Returns a byte count from "512M", "8K", "1G" (binary units) or a plain number.
std::uint64_t ParseSize(std::string_view text) {
  std::size_t used = 0;
  const std::uint64_t number = std::stoull(std::string(text), &used);
  const std::string_view unit = text.substr(used);
  if (unit.empty() || unit == "B") return number;
  if (unit == "K" || unit == "KiB") return number << 10;
  if (unit == "M" || unit == "MiB") return number << 20;
  if (unit == "G" || unit == "GiB") return number << 30;
  throw std::invalid_argument("size: " + std::string(text));
}

// Returns a fraction from a percentage: "1%" or "1" are 0.01.
double ParsePercent(std::string_view text) {
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  std::size_t used = 0;
  const double value = std::stod(std::string(text), &used);
  if (used != text.size() || value < 0 || value > 100) {
    throw std::invalid_argument("percentage: " + std::string(text));
  }
  return value / 100.0;
}

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;

  // Returns the option's value, or nullopt when it was not given.
  std::optional<std::string> Get(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

Arguments ParseArguments(int argc, char** argv, int first) {
  Arguments args;
  for (int i = first; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 2) == "--") {
      if (i + 1 >= argc) throw std::invalid_argument("missing value for " + std::string(arg));
      args.options[std::string(arg.substr(2))] = argv[++i];
    } else {
      args.positional.emplace_back(arg);
    }
  }
  return args;
}

void CheckOptions(const Arguments& args, std::initializer_list<std::string_view> known,
                  std::size_t positional) {
  if (args.positional.size() != positional) throw std::invalid_argument("wrong number of paths");
  for (const auto& [name, value] : args.options) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      throw std::invalid_argument("unknown option --" + name);
    }
  }
}

void PrintTotals(std::string_view what, const Totals& totals, const std::string& where) {
  std::printf("%.*s: %llu files, %llu subfolders, %llu bytes in %s\n",
              static_cast<int>(what.size()), what.data(),
              static_cast<unsigned long long>(totals.files),
              static_cast<unsigned long long>(totals.folders),
              static_cast<unsigned long long>(totals.bytes), where.c_str());
}

constexpr const char* kUsage =
    "usage:\n"
    "  kovalt-gen tree DIR --files N --folders M [--seed S] [--mean-size SIZE]\n"
    "  kovalt-gen copy SRC DST\n"
    "  kovalt-gen change DIR [--modified 1%] [--added 0.5%] [--removed 0.5%] [--seed S]"
    " [--mean-size SIZE]\n"
    "  kovalt-gen big DIR [--count 4] [--size 512M] [--seed S]\n"
    "  kovalt-gen million DIR [--folders 20000] [--mean-size 1K] [--seed S]\n"
    "SIZE takes K, M, G (binary units); the default mean file size is 8K.\n";

int Run(int argc, char** argv) {
  if (argc < 2) throw std::invalid_argument("no command");
  const std::string_view command = argv[1];
  const Arguments args = ParseArguments(argc, argv, 2);
  auto number = [&args](const std::string& name, std::uint64_t def) {
    const auto value = args.Get(name);
    return value ? std::stoull(*value) : def;
  };
  auto size = [&args](const std::string& name, std::uint64_t def) {
    const auto value = args.Get(name);
    return value ? ParseSize(*value) : def;
  };

  if (command == "tree" || command == "million") {
    const bool million = command == "million";
    if (million) {
      CheckOptions(args, {"folders", "mean-size", "seed"}, 1);
    } else {
      CheckOptions(args, {"files", "folders", "mean-size", "seed"}, 1);
      if (!args.Get("files") || !args.Get("folders")) {
        throw std::invalid_argument("tree needs --files and --folders");
      }
    }
    TreeOptions options;
    options.files = million ? 1'000'000 : number("files", 0);
    options.folders = number("folders", million ? 20'000 : 1);
    options.mean_size = size("mean-size", million ? 1024 : 8 * 1024);
    options.seed = number("seed", 1);
    PrintTotals(command, MakeTree(args.positional[0], options), args.positional[0]);
  } else if (command == "copy") {
    CheckOptions(args, {}, 2);
    PrintTotals("copy", CopyTree(args.positional[0], args.positional[1]), args.positional[1]);
  } else if (command == "change") {
    CheckOptions(args, {"modified", "added", "removed", "seed", "mean-size"}, 1);
    ChangeOptions options;
    if (const auto v = args.Get("modified")) options.modified = ParsePercent(*v);
    if (const auto v = args.Get("added")) options.added = ParsePercent(*v);
    if (const auto v = args.Get("removed")) options.removed = ParsePercent(*v);
    options.seed = number("seed", 1);
    options.mean_size = size("mean-size", 8 * 1024);
    const ChangeTotals totals = ChangeTree(args.positional[0], options);
    std::printf("change: %llu modified, %llu added, %llu removed in %s\n",
                static_cast<unsigned long long>(totals.modified),
                static_cast<unsigned long long>(totals.added),
                static_cast<unsigned long long>(totals.removed), args.positional[0].c_str());
  } else if (command == "big") {
    CheckOptions(args, {"count", "size", "seed"}, 1);
    PrintTotals("big",
                MakeBigFiles(args.positional[0], number("count", 4), size("size", 512ull << 20),
                             number("seed", 1)),
                args.positional[0]);
  } else {
    throw std::invalid_argument("unknown command " + std::string(command));
  }
  return 0;
}

}  // namespace
}  // namespace kovalt::bench

int main(int argc, char** argv) {
  try {
    return kovalt::bench::Run(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "kovalt-gen: %s\n%s", e.what(), kovalt::bench::kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kovalt-gen: %s\n", e.what());
    return 1;
  }
}
