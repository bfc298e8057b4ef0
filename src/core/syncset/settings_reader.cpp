#include "core/syncset/settings_reader.h"

#include <system_error>

#include "core/base/safe_relative_path.h"
#include "core/rows/compare_block.h"
#include "core/rows/stored_row.h"
#include "core/syncset/settings_limits.h"
#include "core/syncset/settings_markers.h"
#include "core/syncset/settings_stream.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// Longest log settings text that is taken; a longer one ends reading.
constexpr std::size_t kMaxLogSettingsUnits = 5;

// Reads one file. A file may end cleanly only where an older version's file ended: after
// items 6, 7, 8, 14, 15 and 17, and after the closing marker or the list kind of a saved list.
// Once a version marker has been read, every item of that version up to its end must be
// there; a file that ends anywhere else was cut short and is refused.
class Reader {
 public:
  Reader(std::string_view bytes, const SettingsReadOptions& options, SyncSet& set)
      : in_(bytes), options_(options), doc_(set.doc), form_(set.form) {}

  void Run() {
    if (in_.AtEnd()) throw SettingsInputFailure{{SettingsFault::kEmpty, 0}};
    ClearLists();
    const std::size_t folder_count = in_.Count(1);
    for (std::size_t i = 0; i < folder_count; ++i) {
      doc_.folders.push_back(CChkString{true, 0, in_.String()});
    }
    doc_.ext_only = in_.StringList();
    doc_.include_subfolders = in_.Int();
    doc_.backup_summary = in_.String();
    doc_.duplicate_copy = in_.Int();
    if (in_.AtEnd()) return;
    form_.subfolder_operation = in_.Int();
    if (in_.AtEnd()) return;
    form_.extension_mode = in_.Int();
    if (in_.AtEnd()) return;
    ReadBackupItems();
    if (in_.AtEnd()) return;
    doc_.compressed_backup = in_.Int();
    if (in_.AtEnd()) return;
    if (!ReadLogItems()) return;
    if (in_.AtEnd()) return;
    std::string marker = in_.String();
    if (marker == kMarkEditList) {
      ReadSavedList();
      if (in_.String() == kMarkEnd || in_.AtEnd()) return;
      form_.list_kind = in_.Int();
      if (in_.AtEnd()) return;
      marker = in_.String();
    }
    ReadVersionItems(marker);
  }

 private:
  void ClearLists() {
    doc_.folders.clear();
    doc_.ext_only.clear();
    doc_.ext_except.clear();
    doc_.name_only.clear();
    doc_.name_except.clear();
    doc_.folder_name_only.clear();
    doc_.folder_name_except.clear();
  }

  // Items 9 to 14.
  void ReadBackupItems() {
    doc_.archive_location_mode = in_.Int();
    doc_.fixed_archive_folder = in_.String();
    doc_.archive_name_mode = in_.Int();
    doc_.fixed_archive_name = in_.String();
    doc_.backup_method = in_.Int();
    doc_.create_log = in_.Int();
  }

  // Log settings and fixed log name. Returns false when reading ends here.
  bool ReadLogItems() {
    const std::u16string digits = text::Utf8ToUtf16(in_.String());
    if (digits.size() > kMaxLogSettingsUnits) return false;
    // The digits read replace the leading positions; the others keep their values.
    std::u16string current = text::Utf8ToUtf16(form_.log_settings);
    if (current.size() < digits.size()) current.resize(digits.size());
    current.replace(0, digits.size(), digits);
    form_.log_settings = text::Utf16ToUtf8(current);
    form_.fixed_log_name = in_.String();
    return true;
  }

  void ReadSavedList() {
    const std::size_t at = in_.Offset();
    const std::size_t count = in_.Count(kStoredRowSize);
    // No writer saves more; the bound keeps the reader's limits those of the writer.
    if (count > kMaxSavedRows) throw SettingsInputFailure{{SettingsFault::kBadCount, at}};
    doc_.rows.clear();
    doc_.row_index.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t row_at = in_.Offset();
      CResultRow row = LoadStoredRow(in_.Raw(kStoredRowSize));
      // List-driven runs write to these paths: a row must not lead out of its folder.
      if (!IsSafeRelativePath(row.relative_path.String())) {
        throw SettingsInputFailure{{SettingsFault::kUnsafeName, row_at}};
      }
      row.list_position = static_cast<std::int32_t>(i);
      doc_.rows.push_back(std::move(row));
    }
    RebuildRowIndex(doc_);
    doc_.saved_list_loaded = true;
    form_.list_edited = 1;
  }

  // Items 21 to 25.
  void ReadCompareAndLayout() {
    if (in_.Word() != 0) form_.compare = *LoadCompareBlock(in_.Raw(kCompareBlockSize));
    form_.size_column = in_.Int();
    SettingsInput widths(in_.Raw(4 * kResultColumnCount));
    for (std::int32_t& width : form_.result_column_widths) width = widths.Int();
    form_.folder_column_width = in_.Int();
  }

  // Items 26 to 28.
  void ReadChecksAndExtExcept() {
    form_.folder_check_boxes = in_.Int();
    if (form_.folder_check_boxes != 0) {
      const std::size_t count = in_.Count(1);
      const std::string_view checks = in_.Raw(count);
      // Checks of another folder count belong to another list: they are skipped.
      if (count == doc_.folders.size()) {
        for (std::size_t i = 0; i < count; ++i) doc_.folders[i].check = checks[i] != 0;
      }
    }
    doc_.ext_except = in_.StringList();
  }

  // Items 29 to 34.
  void ReadNameFilters() {
    doc_.name_only = in_.StringList();
    doc_.name_except = in_.StringList();
    form_.file_name_mode = in_.Int();
    doc_.folder_name_only = in_.StringList();
    doc_.folder_name_except = in_.StringList();
    form_.folder_name_mode = in_.Int();
  }

  // The older single name filter: a list, an only flag and whether it names folders.
  void ReadOldNameFilter() {
    std::vector<std::string> list = in_.StringList();
    const std::int32_t only = in_.Int();
    const std::int32_t folders = in_.Int();
    if (folders != 0) {
      doc_.folder_name_only = std::move(list);
      if (only == 1) form_.folder_name_mode = 1;
    } else {
      doc_.name_only = std::move(list);
      if (only == 1) form_.file_name_mode = 1;
    }
  }

  void ReadVersionItems(const std::string& marker) {
    const bool v178 = marker == kMarkVer178;
    const bool v192 = marker == kMarkVer192;
    const bool v201 = marker == kMarkVer201;
    const bool v207 = marker == kMarkVer207;
    if (!(v178 || v192 || v201 || v207)) return;
    form_.attribute_operation = in_.Int();
    if (v178) return;
    ReadCompareAndLayout();
    if (v192) return;
    ReadChecksAndExtExcept();
    if (v201) {
      ReadOldNameFilter();
      return;
    }
    ReadNameFilters();
    // Files of this version end at the first marker, after the display filter that follows
    // an "A", or, as written now, with the end marker after the ACL items.
    const std::string mark = in_.String();
    if (mark == kMarkEnd) return;
    const std::int32_t display_filter = in_.Int();
    if (options_.view_pos_save) form_.display_filter = display_filter;
    if (mark == kMarkA) return;
    in_.String();
    form_.acl_copy = in_.Int();
    // Two markers and the count of the folders-except list carry nothing new.
    in_.String();
    in_.String();
    in_.Int();
    const std::size_t end_at = in_.Offset();
    if (in_.String() != kMarkEnd) {
      throw SettingsInputFailure{{SettingsFault::kNoEndMark, end_at}};
    }
  }

  SettingsInput in_;
  const SettingsReadOptions& options_;
  CKovaltDoc& doc_;
  FormValues& form_;
};

}  // namespace

std::optional<SettingsError> ReadSettings(std::string_view bytes,
                                          const SettingsReadOptions& options, SyncSet& set) {
  SyncSet work = set;
  try {
    Reader(bytes, options, work).Run();
  } catch (const SettingsInputFailure& failure) {
    return failure.error;
  }
  set = std::move(work);
  return std::nullopt;
}

std::optional<std::string> LoadSettingsFile(const std::filesystem::path& path,
                                            const SettingsReadOptions& options, SyncSet& set) {
  std::string bytes;
  std::error_code ec;
  if (!fs::ReadRegularFile(path, bytes, ec, kMaxSettingsFileBytes)) {
    if (ec == std::errc::is_a_directory || ec == std::errc::invalid_argument) {
      return UnreadableMessage(path, {SettingsFault::kNotAFile, 0});
    }
    if (ec == std::errc::file_too_large) {
      return UnreadableMessage(path, {SettingsFault::kTooLarge, 0});
    }
    return "設定ファイルを開けません: " + path.string() + "\n" + ec.message();
  }
  if (const std::optional<SettingsError> error = ReadSettings(bytes, options, set)) {
    return UnreadableMessage(path, *error);
  }
  return std::nullopt;
}

}  // namespace kovalt
