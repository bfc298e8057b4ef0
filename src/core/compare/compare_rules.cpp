#include "core/compare/compare_rules.h"

#include <algorithm>

#include "core/base/path_join.h"
#include "core/compare/file_content.h"
#include "core/compare/target_content.h"
#include "core/param/run_front_end.h"
#include "core/param/run_roots.h"
#include "core/param/sync_param.h"
#include "core/rows/hash_limits.h"
#include "core/target/search_address.h"
#include "platform/fs/open_beneath.h"
#include "platform/fs/unique_fd.h"

namespace kovalt {
namespace {

constexpr char kStatusHashing[] = "SHA check..";
constexpr char kStatusHashEnd[] = "check end.";

// Status-bar progress of one content read, counted in the unit its size calls for.
class HashProgress {
 public:
  HashProgress(RunFrontEnd* front_end, std::uint64_t size)
      : front_end_(front_end), unit_(ProgressUnit(size)) {
    if (front_end_) front_end_->StatusProgress(0, Scaled(size));
  }
  void Done(std::uint64_t bytes) const {
    if (front_end_) front_end_->StatusProgress(1, Scaled(bytes));
  }

 private:
  long long Scaled(std::uint64_t bytes) const { return static_cast<long long>(bytes / unit_); }

  RunFrontEnd* front_end_;
  std::uint64_t unit_;
};

// Returns 0 when the side's bytes can be read here, or the verdict that ends the hash step.
int SideError(const CGather& record) {
  if (IsFtpKind(record.kind)) return kVerdictFtpError;  // the run has no FTP client to read it
  // LZH entries are read through their target; ZIP and cabinet entries are not hashed.
  if (IsArchiveKind(record.kind) && !IsLzhKind(record.kind)) return kVerdictHashError;
  return 0;
}

}  // namespace

int ComparisonClass(int base_kind, int comp_kind) {
  if (IsLocalFolderKind(base_kind) && IsLocalFolderKind(comp_kind)) return kClassLocal;
  if (IsFtpKind(base_kind) || IsFtpKind(comp_kind)) return kClassFtp;
  return kClassOther;
}

std::uint64_t HashExemptSize(int limit_index, bool ftp_group) {
  const std::size_t count = ftp_group ? kFtpHashLimitCount : kLocalHashLimitCount;
  if (limit_index < 0 || static_cast<std::size_t>(limit_index) >= count) return 0;
  return kHashLimits[static_cast<std::size_t>(limit_index)].kib * 1024 + 1;
}

std::uint64_t ProgressUnit(std::uint64_t size) {
  if (size > 10'000'000) return 10'000;
  if (size > 650'000) return 1'000;
  if (size > 65'000) return 100;
  return 1;
}

FileAt FileOfRun(const CSyncParam& param, int index, std::string_view folder_address,
                 std::string_view relative_path, fs::UniqueFd& parent) {
  relative_path = WithoutLeadingSeparator(relative_path);
  const int root = RootFd(param.roots, static_cast<std::size_t>(index));
  if (root < 0) {
    return JoinFolderPath(FolderOfSearchAddress(folder_address), relative_path);
  }
  parent.Reset(fs::OpenParentBeneath(root, relative_path));
  // A folder that cannot be reached gives a name that cannot be opened: the side is unreadable.
  if (!parent) return FileAt(-1, std::string(fs::LastComponent(relative_path)));
  return FileAt(parent.Get(), std::string(fs::LastComponent(relative_path)));
}

int CompareSizes(const CGather& base, const CGather& comp) { return base.size != comp.size; }

int CompareHashes(const CGather& base, const CGather& comp, std::string_view base_folder,
                  std::string_view comp_folder, int comparison_class, CSyncParam& param,
                  ComparisonResults& results) {
  const bool sizes_compared = results.size_result == 0 || results.size_result == 1;
  const int fallback = sizes_compared ? results.size_result : results.time_sign;

  const bool ftp_group = comparison_class == kClassFtp;
  const bool exception =
      (ftp_group ? param.compare.ftp_exception : param.compare.exception) == 1;
  const std::uint64_t exempt_size = HashExemptSize(
      ftp_group ? param.compare.ftp_limit_index : param.compare.limit_index, ftp_group);
  if (exception && exempt_size != 0 && std::max(base.size, comp.size) >= exempt_size) {
    return fallback;
  }

  for (const CGather* side : {&base, &comp}) {
    if (const int error = SideError(*side); error != 0) {
      results.size_result = error == kVerdictFtpError ? kSizeFtpUnavailable : kSizeHashError;
      return error;
    }
  }

  // Both sides are files of this machine: comparing their bytes in step gives the verdict the
  // two digests would, several times faster, and stops at the first difference.
  RunFrontEnd* front_end = param.front_end;
  if (front_end) front_end->ShowStatus(std::string(kStatusHashing) + base.relative_path);
  const HashProgress progress(front_end, base.size);
  // A connected entry's address is its search address ("/data/*.*"): the files lie in the
  // folder it names.
  // Within a run both files are reached from the run's open roots, never through a link.
  // A side reached only through its target is read through it, and so is the other side.
  const ConnectedTarget* base_target = ConnectedTargetOf(param, 0);
  const ConnectedTarget* comp_target = ConnectedTargetOf(param, comp.folder_index);
  const BlockProgress shown = [&progress](std::uint64_t done) { progress.Done(done); };
  fs::UniqueFd base_parent;
  fs::UniqueFd comp_parent;
  const ContentMatch match =
      base_target != nullptr && comp_target != nullptr &&
              (base_target->through_target || comp_target->through_target)
          ? CompareTargetBytes(*base_target->target, base.relative_path, *comp_target->target,
                               comp.relative_path, *param.stop, shown)
          : CompareFileBytes(
                FileOfRun(param, 0, base_folder, base.relative_path, base_parent),
                FileOfRun(param, comp.folder_index, comp_folder, comp.relative_path, comp_parent),
                *param.stop, shown);
  if (front_end) front_end->ShowStatus(kStatusHashEnd);

  switch (match) {
    case ContentMatch::kEqual:
      results.hash_result = 0;
      return kVerdictSame;
    case ContentMatch::kDifferent:
      results.hash_result = 1;
      return kVerdictUpdate;
    default:
      // An interrupted read proves nothing about the contents: the pair is reported as a hash
      // error so that no copy is based on it.
      results.size_result = kSizeHashError;
      return kVerdictHashError;
  }
}

int CompareTimes(const CGather& base, const CGather& comp, std::string_view base_folder,
                 std::string_view comp_folder, CSyncParam& param, ComparisonResults& results) {
  results = ComparisonResults{};
  const int comparison_class = ComparisonClass(base.kind, comp.kind);

  results.time_difference = base.time - comp.time;
  results.time_sign = (results.time_difference > 0) - (results.time_difference < 0);
  // A target that keeps coarser times (archives, FAT) holds a copy up to a step behind its
  // source: the coarser step of the two sides forgives that much.
  const int precision = PairTimePrecision(TimePrecisionOfEntry(param, 0, base.kind),
                                          TimePrecisionOfEntry(param, comp.folder_index,
                                                               comp.kind));
  if (WithinTimePrecision(results.time_difference, precision)) results.time_sign = 0;

  const int method =
      comparison_class == kClassFtp ? param.compare.ftp_method : param.compare.method;
  if (method < 1 || method > 3) return results.time_sign;

  results.size_result = CompareSizes(base, comp);
  if (comparison_class == kClassFtp) {
    // FTP listings carry coarse times: only sizes or contents decide.
    if (method == 3) {
      return CompareHashes(base, comp, base_folder, comp_folder, comparison_class, param,
                           results);
    }
    return results.size_result;
  }
  switch (method) {
    case 1: return results.size_result == 1 ? kVerdictUpdate : results.time_sign;
    case 2:
      if (results.time_sign != 0) return results.time_sign;
      if (results.size_result == 1) return kVerdictUpdate;
      return CompareHashes(base, comp, base_folder, comp_folder, comparison_class, param,
                           results);
    default:
      return CompareHashes(base, comp, base_folder, comp_folder, comparison_class, param,
                           results);
  }
}

}  // namespace kovalt
