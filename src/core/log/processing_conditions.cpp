#include "core/log/processing_conditions.h"

#include <cstdint>

#include "core/log/log_settings.h"
#include "core/param/run_log.h"
#include "core/param/sync_param.h"

namespace kovalt {
namespace {

struct FilterTexts {
  std::string_view only;    // mode 1
  std::string_view except;  // mode 2
};

constexpr FilterTexts kExtensionTexts{"拡張子で限定", "特定の拡張子を除外"};
constexpr FilterTexts kFileNameTexts{"ファイル名の文字列で限定", "特定のファイル名を除外"};
constexpr FilterTexts kFolderNameTexts{"サブフォルダ名の文字列で限定", "特定のサブフォルダ名を除外"};

// Appends the line of one filter category; nothing for mode 0 or an unknown mode.
void AppendFilterLine(std::string& block, std::int32_t mode, const FilterTexts& texts,
                      const std::vector<std::string>* only, const std::vector<std::string>* except,
                      bool with_entries) {
  if (mode != 1 && mode != 2) return;
  block += mode == 1 ? texts.only : texts.except;
  if (with_entries) {
    block += ": ";
    if (const auto* list = mode == 1 ? only : except) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        if (i > 0) block += ',';
        block += (*list)[i];
      }
    }
  }
  block += kLogLineEnd;
}

// "基: " for the base folder, the folder letter and " : " for the others.
std::string FolderLineHead(std::size_t index) {
  if (index == 0) return "基: ";
  std::string head(1, FolderLetter(static_cast<int>(index)));
  head += " : ";
  return head;
}

}  // namespace

std::string FolderListLine(const std::vector<CChkString>& folders, std::size_t index) {
  return FolderLineHead(index) + AddressForLog(folders[index].address);
}

std::string FolderListLines(const std::vector<CChkString>& folders) {
  std::string lines;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    lines += FolderLineHead(i);
    lines += LogFolder(folders[i].address);
    lines += kLogLineEnd;
  }
  return lines;
}

std::string CLogput(const CSyncParam& param) {
  const int level = LogLevel(param.log_settings);
  if (level < 1) return {};
  std::string block = FolderListLines(param.folders);
  const bool with_entries = level >= 3;
  const CKovaltDoc* doc = param.doc;
  AppendFilterLine(block, param.extension_mode, kExtensionTexts, doc ? &doc->ext_only : nullptr,
                   doc ? &doc->ext_except : nullptr, with_entries);
  AppendFilterLine(block, param.file_name_mode, kFileNameTexts, doc ? &doc->name_only : nullptr,
                   doc ? &doc->name_except : nullptr, with_entries);
  AppendFilterLine(block, param.folder_name_mode, kFolderNameTexts,
                   doc ? &doc->folder_name_only : nullptr,
                   doc ? &doc->folder_name_except : nullptr, with_entries);
  return block;
}

}  // namespace kovalt
