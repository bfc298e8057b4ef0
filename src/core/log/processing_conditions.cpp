#include "core/log/processing_conditions.h"

#include <cstdint>

#include "core/log/log_settings.h"
#include "core/log/run_log.h"
#include "core/run/sync_param.h"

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

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string AddressForLog(std::string_view address) {
  std::size_t scheme_end = 0;
  if (StartsWith(address, "ftp://")) {
    scheme_end = 6;
  } else if (StartsWith(address, "ftps://")) {
    scheme_end = 7;
  } else {
    return std::string(address);
  }
  const std::size_t authority_end = address.find('/', scheme_end);
  const std::string_view authority = address.substr(
      scheme_end, authority_end == std::string_view::npos ? authority_end
                                                          : authority_end - scheme_end);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const std::size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(address);
  std::string shown(address.substr(0, scheme_end + colon + 1));
  shown += "****";
  shown += address.substr(scheme_end + at);
  return shown;
}

std::string FolderListLine(const std::vector<CChkString>& folders, std::size_t index) {
  std::string line;
  if (index == 0) {
    line = "基: ";
  } else {
    line += FolderLetter(static_cast<int>(index));
    line += " : ";
  }
  line += AddressForLog(folders[index].address);
  return line;
}

std::string FolderListLines(const std::vector<CChkString>& folders) {
  std::string lines;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    lines += FolderListLine(folders, i);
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
