/*
 * Converts a result row to and from a fixed 876-byte record, and prepares a shown row for saving.
 * StoreRow starts from a zeroed array and writes each field at its fixed offset: integers through
 * PutLe, texts as UTF-16LE through PutText, and both time stamps as raw bytes through PutStamp.
 * LoadStoredRow reads the same offsets back with the matching getters. StorableRow decides whether
 * a row may be written at all, and PrepareRowForSave rewrites a copy's code, times and action text
 * before it is stored.
 */
#include "core/rows/stored_row.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/little_endian.h"
#include "core/base/safe_relative_path.h"
#include "platform/text/utf.h"

namespace kovalt {
namespace {

// Field offsets of the stored form.
constexpr std::size_t kListPositionAt = 0;
constexpr std::size_t kArrayIndexAt = 4;
constexpr std::size_t kResultTextAt = 8;
constexpr std::size_t kRelativePathAt = 106;
constexpr std::size_t kBaseCenturyAt = 760;
constexpr std::size_t kBaseTextAt = 762;
constexpr std::size_t kFolderFlagAt = 779;
constexpr std::size_t kBaseSizeAt = 780;
constexpr std::size_t kFolderLetterAt = 789;
constexpr std::size_t kBaseKindAt = 791;
constexpr std::size_t kCompKindAt = 793;
constexpr std::size_t kCompCenturyAt = 795;
constexpr std::size_t kCompTextAt = 797;
constexpr std::size_t kActionTextAt = 814;
constexpr std::size_t kActionCodeAt = 864;
constexpr std::size_t kCompSizeAt = 868;

// Writes text cut to max_units UTF-16 units; the rest of the field stays zero.
void PutText(StoredRow& out, std::size_t at, std::string_view text, std::size_t max_units) {
  // The text is cut in UTF-8 first, so the converted bytes fit the field. The min still caps the
  // copy at 2 * max_units bytes. Because StoreRow zeroed the array, the bytes after the text act
  // as its terminator: a 3-unit text writes 6 bytes, and bytes at+6 onward stay zero.
  const std::string bytes = text::Utf8ToUtf16LeBytes(text::CutToUtf16Units(text, max_units));
  std::memcpy(out.data() + at, bytes.data(), std::min(bytes.size(), 2 * max_units));
}

// Returns the text of a field of field_units UTF-16 units, ended by its first zero unit.
std::string GetText(std::string_view in, std::size_t at, std::size_t field_units) {
  std::size_t units = 0;
  // A unit counts as zero only when both of its bytes are zero. The count stops at field_units, so
  // a field with no terminator is read whole. For example, the bytes 41 00 00 00 give units = 1,
  // which converts to "A".
  while (units < field_units && (in[at + 2 * units] != 0 || in[at + 2 * units + 1] != 0)) {
    ++units;
  }
  return text::Utf16LeBytesToUtf8(in.substr(at, 2 * units));
}

// Copies the stamp's whole byte image at the given offset; GetStamp rebuilds a RowStamp from the
// same number of bytes.
void PutStamp(StoredRow& out, std::size_t at, const RowStamp& stamp) {
  const RowStamp::Bytes bytes = stamp.AllBytes();
  std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

RowStamp GetStamp(std::string_view in, std::size_t at) {
  RowStamp::Bytes bytes{};
  std::memcpy(bytes.data(), in.data() + at, bytes.size());
  return RowStamp(bytes);
}

}  // namespace

// out{} zeroes every byte, so reserved bytes and text terminators need no separate writes.
// folder_letter is stored as a single raw byte.
StoredRow StoreRow(const CResultRow& row) {
  StoredRow out{};
  PutLe(&out[kListPositionAt], row.list_position);
  PutLe(&out[kArrayIndexAt], row.array_index);
  PutText(out, kResultTextAt, row.result_text, kResultTextUnits);
  PutText(out, kRelativePathAt, row.relative_path.String(), kRelativePathUnits);
  PutStamp(out, kBaseCenturyAt, row.base_stamp);
  PutLe(&out[kFolderFlagAt], row.folder_flag);
  PutLe(&out[kBaseSizeAt], row.base_size);
  out[kFolderLetterAt] = row.folder_letter;
  PutLe(&out[kBaseKindAt], row.base_kind);
  PutLe(&out[kCompKindAt], row.comp_kind);
  PutStamp(out, kCompCenturyAt, row.comp_stamp);
  PutText(out, kActionTextAt, row.action_text, kActionTextUnits);
  PutLe(&out[kActionCodeAt], row.action_code);
  PutLe(&out[kCompSizeAt], row.comp_size);
  return out;
}

CResultRow LoadStoredRow(std::string_view bytes) {
  CResultRow row;
  // A view of any other length returns a default-constructed row rather than reading outside the
  // view.
  if (bytes.size() != kStoredRowSize) return row;
  row.list_position = GetLe<std::int32_t>(&bytes[kListPositionAt]);
  row.array_index = GetLe<std::int32_t>(&bytes[kArrayIndexAt]);
  // A damaged file may leave a field without its terminator: reading stops at the field's
  // end, and the next store cuts the text to its capacity.
  row.result_text = GetText(bytes, kResultTextAt, kResultTextUnits + 1);
  row.relative_path = GetText(bytes, kRelativePathAt, kRelativePathUnits + 1);
  row.base_stamp = GetStamp(bytes, kBaseCenturyAt);
  row.folder_flag = GetLe<std::uint8_t>(&bytes[kFolderFlagAt]);
  row.base_size = GetLe<std::uint64_t>(&bytes[kBaseSizeAt]);
  row.folder_letter = bytes[kFolderLetterAt];
  row.base_kind = GetLe<std::uint16_t>(&bytes[kBaseKindAt]);
  row.comp_kind = GetLe<std::uint16_t>(&bytes[kCompKindAt]);
  row.comp_stamp = GetStamp(bytes, kCompCenturyAt);
  row.action_text = GetText(bytes, kActionTextAt, kActionTextUnits + 1);
  row.action_code = GetLe<std::uint32_t>(&bytes[kActionCodeAt]);
  row.comp_size = GetLe<std::uint64_t>(&bytes[kCompSizeAt]);
  return row;
}

// Three conditions must all hold: the path must be valid UTF-8, it must be no longer than
// kRelativePathUnits UTF-16 units, and IsSafeRelativePath must accept it.
bool StorableRow(const CResultRow& row) {
  const std::string path = row.relative_path.String();
  // A name that is not UTF-8 would read back as another name (each bad byte as U+FFFD).
  return text::IsValidUtf8(path) && text::Utf16Length(path) <= kRelativePathUnits &&
         IsSafeRelativePath(path);
}

// The row is taken by value, so the caller's shown row is left unchanged.
CResultRow PrepareRowForSave(CResultRow row, std::int32_t list_kind, bool leave_date) {
  // Only the low four bits survive. For example, 0x25 becomes 5, which later selects "コピーします。".
  row.action_code &= 0x0Fu;
  if (!leave_date) {
    row.base_stamp.SetText(kHiddenTimeText);
    row.comp_stamp.SetText(kHiddenTimeText);
  }
  // Code 1 depends on the list kind: an update list gets the overwrite text, a delete list gets
  // the delete text, and any other kind gets "mode error". Codes 5 and 9 always get a fixed text,
  // and every other code keeps its existing action text.
  switch (row.action_code) {
    case 1:
      if (list_kind == kListUpdate) {
        row.action_text = "上書きコピーします。";
      } else if (list_kind == kListDelete) {
        row.action_text = "削除します。";
      } else {
        row.action_text = "mode error";
      }
      break;
    case 5: row.action_text = "コピーします。"; break;
    case 9: row.action_text = "上書きコピーします。"; break;
    default: break;
  }
  return row;
}

}  // namespace kovalt
