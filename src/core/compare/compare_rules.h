// Classifying one pair of listed entries by time stamp, size and content, under the run's
// comparison settings.
#pragma once

#include "core/compare/file_content.h"
#include "platform/fs/unique_fd.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/rows/gather.h"

namespace kovalt {

struct CSyncParam;

// Comparison classes: which settings group decides a pair.
inline constexpr int kClassLocal = 1;  // both entries in local folders
inline constexpr int kClassOther = 2;  // a share or an archive on either side
inline constexpr int kClassFtp = 5;    // an FTP site on either side

// Verdicts.
inline constexpr int kVerdictSame = 0;
inline constexpr int kVerdictUpdate = 1;
inline constexpr int kVerdictCompNewer = -1;
inline constexpr int kVerdictHashError = -2;
inline constexpr int kVerdictFtpError = -3;

// Size results beyond 0 (equal) and 1 (different).
inline constexpr int kSizeNotCompared = -1;
inline constexpr int kSizeHashError = -2;
inline constexpr int kSizeFtpUnavailable = -3;

// Hash results beyond 0 (digests equal) and 1 (different).
inline constexpr int kHashNotComputed = -1;

// What one comparison found besides its verdict.
struct ComparisonResults {
  std::int64_t time_difference = 0;  // base time minus comparison time, seconds
  int time_sign = 0;                 // -1 comparison newer, 0 equal, 1 base newer
  int size_result = kSizeNotCompared;
  int hash_result = kHashNotComputed;
};

// Returns the comparison class of a pair from the kinds of its two records.
int ComparisonClass(int base_kind, int comp_kind);

// Returns the smallest size a pair's larger file must reach to be exempt from hashing under
// limit index limit_index (kHashLimits), or 0 when the index exempts nothing. The FTP group has
// one choice more than the local one.
std::uint64_t HashExemptSize(int limit_index, bool ftp_group);

// Returns the unit in which a file of this size is counted on the status-bar progress.
std::uint64_t ProgressUnit(std::uint64_t size);

// Returns the file relative_path of folder entry index as the run reaches it: below the run's
// open root of that entry (parent receives the folder that holds it), or by the path the
// folder address and the relative path make, for a run without roots.
FileAt FileOfRun(const CSyncParam& param, int index, std::string_view folder_address,
                 std::string_view relative_path, fs::UniqueFd& parent);

// Returns 1 when the two records' sizes differ, 0 when they are equal.
int CompareSizes(const CGather& base, const CGather& comp);

// Returns the verdict of a pair by content (falling back to the size result, or the time sign
// when sizes were not compared, for a pair exempt from hashing); sets the size and hash
// results. Shows "SHA check.." with the path while it reads and "check end." after.
int CompareHashes(const CGather& base, const CGather& comp, std::string_view base_folder,
                  std::string_view comp_folder, int comparison_class, CSyncParam& param,
                  ComparisonResults& results);

// Returns the verdict of a pair found in both folders (0 same, 1 update target, -1 comparison
// newer, -2 hash error, -3 FTP error) and fills results.
int CompareTimes(const CGather& base, const CGather& comp, std::string_view base_folder,
                 std::string_view comp_folder, CSyncParam& param, ComparisonResults& results);

}  // namespace kovalt
