#include "core/syncset/settings_reader.h"

#include <system_error>

#include "core/compare/compare_block.h"
#include "core/compare/safe_relative_path.h"
#include "core/compare/stored_row.h"
#include "core/syncset/settings_markers.h"
#include "core/syncset/settings_stream.h"
#include "platform/fs/atomic_file.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// Longest log settings text that is taken; a longer one ends reading.
constexpr std::size_t kMaxLogSettingsUnits = 5;

// Reads one file. Each `if (in.AtEnd()) return;` is a clean stop: a file that ends between
// two items (an older version, or one cut short) keeps what it held so far.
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
    if (in_.AtEnd()) return;
    doc_.ext_only = in_.StringList();
    if (in_.AtEnd()) return;
    doc_.include_subfolders = in_.Int();
    if (in_.AtEnd()) return;
    doc_.backup_summary = in_.String();
    if (in_.AtEnd()) return;
    doc_.duplicate_copy = in_.Int();
    if (in_.AtEnd()) return;
    form_.subfolder_operation = in_.Int();
    if (in_.AtEnd()) return;
    form_.extension_mode = in_.Int();
    if (!ReadBackupItems()) return;
    if (in_.AtEnd()) return;
    doc_.compressed_backup = in_.Int();
    if (in_.AtEnd()) return;
    if (!ReadLogItems()) return;
    if (in_.AtEnd()) return;
    std::string marker = in_.String();
    if (marker == kMarkEditList) {
      ReadSavedList();
      if (in_.AtEnd()) return;
      if (in_.String() == kMarkEnd) return;
      if (in_.AtEnd()) return;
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

  // Items 9 to 14. Returns false when the file ended.
  bool ReadBackupItems() {
    if (in_.AtEnd()) return false;
    doc_.archive_location_mode = in_.Int();
    if (in_.AtEnd()) return false;
    doc_.fixed_archive_folder = in_.String();
    if (in_.AtEnd()) return false;
    doc_.archive_name_mode = in_.Int();
    if (in_.AtEnd()) return false;
    doc_.fixed_archive_name = in_.String();
    if (in_.AtEnd()) return false;
    doc_.backup_method = in_.Int();
    if (in_.AtEnd()) return false;
    doc_.create_log = in_.Int();
    return true;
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
    if (in_.AtEnd()) return false;
    form_.fixed_log_name = in_.String();
    return true;
  }

  void ReadSavedList() {
    const std::size_t count = in_.Count(kStoredRowSize);
    doc_.rows.clear();
    doc_.row_index.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = in_.Offset();
      CResultRow row = LoadStoredRow(in_.Raw(kStoredRowSize));
      // List-driven runs write to these paths: a row must not lead out of its folder.
      if (!IsSafeRelativePath(row.relative_path.String())) {
        throw SettingsInputFailure{{SettingsFault::kUnsafeName, at}};
      }
      row.list_position = static_cast<std::int32_t>(i);
      doc_.rows.push_back(std::move(row));
    }
    RebuildRowIndex(doc_);
    doc_.saved_list_loaded = true;
    form_.list_edited = 1;
  }

  // Items 21 to 25. Returns false when the file ended.
  bool ReadCompareAndLayout() {
    if (in_.AtEnd()) return false;
    if (in_.Word() != 0) {
      if (in_.AtEnd()) return false;
      form_.compare = *LoadCompareBlock(in_.Raw(kCompareBlockSize));
    }
    if (in_.AtEnd()) return false;
    form_.size_column = in_.Int();
    if (in_.AtEnd()) return false;
    SettingsInput widths(in_.Raw(4 * kResultColumnCount));
    for (std::int32_t& width : form_.result_column_widths) width = widths.Int();
    if (in_.AtEnd()) return false;
    form_.folder_column_width = in_.Int();
    return true;
  }

  // Items 26 to 28. Returns false when the file ended.
  bool ReadChecksAndExtExcept() {
    if (in_.AtEnd()) return false;
    form_.folder_check_boxes = in_.Int();
    if (form_.folder_check_boxes != 0) {
      if (in_.AtEnd()) return false;
      const std::size_t count = in_.Count(1);
      const std::string_view checks = in_.Raw(count);
      // Checks of another folder count belong to another list: they are skipped.
      if (count == doc_.folders.size()) {
        for (std::size_t i = 0; i < count; ++i) doc_.folders[i].check = checks[i] != 0;
      }
    }
    if (in_.AtEnd()) return false;
    doc_.ext_except = in_.StringList();
    return true;
  }

  // Items 29 to 34. Returns false when the file ended.
  bool ReadNameFilters() {
    if (in_.AtEnd()) return false;
    doc_.name_only = in_.StringList();
    if (in_.AtEnd()) return false;
    doc_.name_except = in_.StringList();
    if (in_.AtEnd()) return false;
    form_.file_name_mode = in_.Int();
    if (in_.AtEnd()) return false;
    doc_.folder_name_only = in_.StringList();
    if (in_.AtEnd()) return false;
    doc_.folder_name_except = in_.StringList();
    if (in_.AtEnd()) return false;
    form_.folder_name_mode = in_.Int();
    return true;
  }

  // The older single name filter: a list, an only flag and whether it names folders.
  void ReadOldNameFilter() {
    if (in_.AtEnd()) return;
    std::vector<std::string> list = in_.StringList();
    if (in_.AtEnd()) return;
    const std::int32_t only = in_.Int();
    // Without the folders flag the list's place is unknown: it is left out.
    if (in_.AtEnd()) return;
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
    if (in_.AtEnd()) return;
    form_.attribute_operation = in_.Int();
    if (v178 || !ReadCompareAndLayout() || v192) return;
    if (!ReadChecksAndExtExcept()) return;
    if (v201) {
      ReadOldNameFilter();
      return;
    }
    if (!ReadNameFilters()) return;
    if (in_.AtEnd()) return;
    const std::string mark = in_.String();
    if (mark == kMarkEnd) return;
    if (in_.AtEnd()) return;
    const std::int32_t display_filter = in_.Int();
    if (options_.view_pos_save) form_.display_filter = display_filter;
    if (mark == kMarkA) return;
    if (in_.AtEnd()) return;
    in_.String();
    if (in_.AtEnd()) return;
    form_.acl_copy = in_.Int();
    // Two markers and the count of the folders-except list follow; they carry nothing new.
    for (int i = 0; i < 2; ++i) {
      if (in_.AtEnd()) return;
      in_.String();
    }
    if (in_.AtEnd()) return;
    in_.Int();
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
  if (!fs::ReadWholeFile(path, bytes, ec)) {
    return "設定ファイルを開けません: " + path.string() + "\n" + ec.message();
  }
  if (const std::optional<SettingsError> error = ReadSettings(bytes, options, set)) {
    return UnreadableMessage(path, *error);
  }
  return std::nullopt;
}

}  // namespace kovalt
