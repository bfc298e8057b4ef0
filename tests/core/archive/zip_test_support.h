// Test support for the ZIP tests: the real archive tools started as processes (no shell),
// archives read back with Python's zipfile, and hand-made archives whose every byte a test
// chooses (hostile names, CP932 names, damaged data), built here so that each fixture shows
// how it was made.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kovalt::test {

struct ToolResult {
  int status = -1;     // the exit status, or -1 when the process did not exit normally
  std::string output;  // standard output and error together
};

// Runs argv[0] (a full path) with its arguments, in cwd when given, with LANG=C.UTF-8.
inline ToolResult RunTool(const std::vector<std::string>& argv, const std::string& cwd = {}) {
  int pipe_fds[2];
  ToolResult result;
  if (::pipe(pipe_fds) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline constexpr char kUnzip[] = "/usr/bin/unzip";
inline constexpr char kZip[] = "/usr/bin/zip";
inline constexpr char kSevenZip[] = "/usr/bin/7z";
inline constexpr char kPython[] = "/usr/bin/python3";

// True when every archive tool the tests start is installed (scripts/deps.sh installs them).
inline bool HaveArchiveTools() {
  for (const char* tool : {kUnzip, kZip, kSevenZip, kPython}) {
    if (::access(tool, X_OK) != 0) return false;
  }
  return true;
}

// One entry as Python's zipfile reads it.
struct PyEntry {
  std::string name;       // UTF-8 with bit 11, else a Unicode Path field, else CP932
  std::string content;    // empty for a folder
  int flags = 0;
  std::string date_time;  // "YYYY-MM-DD hh:mm:ss" of the DOS fields

  bool operator==(const PyEntry&) const = default;
};

inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Reads every entry of the archive with Python's zipfile, which checks each CRC. Names are
// read as a Japanese Windows and Info-ZIP's unzip read them (zipfile alone knows only bit 11
// and cp437): UTF-8 with bit 11, else the Unicode Path field (0x7075) whose checksum matches,
// else CP932 when the bytes are CP932. Returns nullopt when zipfile refuses the archive.
inline std::optional<std::vector<PyEntry>> ReadWithPython(const std::filesystem::path& zip) {
  static constexpr char kScript[] =
      "import struct, sys, zipfile, zlib\n"
      "def name(i):\n"
      "    if i.flag_bits & 0x800: return i.filename\n"
      "    raw = i.orig_filename.encode('cp437')\n"
      "    x = i.extra\n"
      "    while len(x) >= 4:\n"
      "        tag, size = struct.unpack('<HH', x[:4])\n"
      "        if tag == 0x7075 and size >= 5 and x[4] == 1 and\\\n"
      "                struct.unpack('<I', x[5:9])[0] == zlib.crc32(raw):\n"
      "            return x[9:4 + size].decode('utf-8')\n"
      "        x = x[4 + size:]\n"
      "    try:\n"
      "        return raw.decode('cp932').split('\\0')[0]\n"
      "    except UnicodeDecodeError:\n"
      "        return i.filename\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    data = b'' if i.is_dir() else z.read(i)\n"
      "    print(name(i).encode('utf-8').hex(), data.hex(), i.flag_bits,\n"
      "          '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time, sep='\\t')\n";
  const ToolResult run = RunTool({kPython, "-c", kScript, zip.string()});
  if (run.status != 0) return std::nullopt;
  std::vector<PyEntry> entries;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields.size() != 4) return std::nullopt;
    entries.push_back({FromHex(fields[0]), FromHex(fields[1]), std::stoi(fields[2]), fields[3]});
  }
  return entries;
}

// Returns "YYYY-MM-DD hh:mm:ss" of a time in local time, the seconds rounded down to even
// as the DOS fields keep them.
inline std::string DosLocalText(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
  return text;
}

// Returns the names in folder (not below it), sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Runs work on a thread of its own and returns whether it ended within a few seconds. When it
// did not (it waits to open the FIFO at fifo), the FIFO is opened for writing, so that the
// work and the test can end.
inline bool EndsWithoutWaitingOn(const std::filesystem::path& fifo,
                                 const std::function<void()>& work) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  done.wait();
  return false;
}

// One entry of a hand-made archive.
struct RawEntry {
  std::string name{};        // stored bytes, exactly
  std::string data{};        // uncompressed content
  std::uint16_t flags = 0;
  std::uint8_t host = 0;     // upper byte of "version made by"
  bool deflate = false;
  std::optional<std::uint32_t> declared_size{};  // a lie about the uncompressed size
  std::optional<std::uint32_t> crc{};            // a lie about the checksum
  std::string extra{};       // central extra field
  std::uint32_t dos_time = (44u << 9 | 1u << 5 | 2u) << 16 | (3u << 11 | 4u << 5 | 3u);
};

inline void PutLe(std::string& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

inline std::string RawDeflate(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::uint32_t Crc(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Returns the bytes of an archive holding the entries, in order.
inline std::string BuildZip(const std::vector<RawEntry>& entries) {
  std::string body;
  std::string directory;
  for (const RawEntry& e : entries) {
    const std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
    const std::uint32_t crc = e.crc.value_or(Crc(e.data));
    const std::uint32_t size = e.declared_size.value_or(static_cast<std::uint32_t>(e.data.size()));
    const auto offset = static_cast<std::uint32_t>(body.size());
    std::string fixed;  // the fields the local and central headers share
    PutLe(fixed, e.flags, 2);
    PutLe(fixed, e.deflate ? 8 : 0, 2);
    PutLe(fixed, e.dos_time & 0xFFFF, 2);
    PutLe(fixed, e.dos_time >> 16, 2);
    PutLe(fixed, crc, 4);
    PutLe(fixed, static_cast<std::uint32_t>(stored.size()), 4);
    PutLe(fixed, size, 4);
    PutLe(fixed, static_cast<std::uint32_t>(e.name.size()), 2);

    PutLe(body, 0x04034b50, 4);
    PutLe(body, 20, 2);
    body += fixed;
    PutLe(body, 0, 2);  // no local extra field
    body += e.name;
    body += stored;

    PutLe(directory, 0x02014b50, 4);
    PutLe(directory, static_cast<std::uint32_t>(e.host) << 8 | 20, 2);
    PutLe(directory, 20, 2);
    directory += fixed;
    PutLe(directory, static_cast<std::uint32_t>(e.extra.size()), 2);
    PutLe(directory, 0, 2);  // comment
    PutLe(directory, 0, 2);  // disk
    PutLe(directory, 0, 2);  // internal attributes
    PutLe(directory, 0, 4);  // external attributes
    PutLe(directory, offset, 4);
    directory += e.name;
    directory += e.extra;
  }
  std::string zip = body + directory;
  PutLe(zip, 0x06054b50, 4);
  PutLe(zip, 0, 2);
  PutLe(zip, 0, 2);
  PutLe(zip, static_cast<std::uint32_t>(entries.size()), 2);
  PutLe(zip, static_cast<std::uint32_t>(entries.size()), 2);
  PutLe(zip, static_cast<std::uint32_t>(directory.size()), 4);
  PutLe(zip, static_cast<std::uint32_t>(body.size()), 4);
  PutLe(zip, 0, 2);
  return zip;
}

}  // namespace kovalt::test
