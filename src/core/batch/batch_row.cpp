/*
 * Maps a batch row's kind and confirm value to the texts shown in its second and third list
 * columns.
 */
#include "core/batch/batch_row.h"

#include "core/batch/batch_texts.h"

namespace kovalt {

std::string_view BatchKindText(std::uint16_t kind) {
  switch (kind) {
    case kBatchCompare: return kKindTextCompare;
    case kBatchSynchronise: return kKindTextSynchronise;
    case kBatchDeleteCheck: return kKindTextDeleteCheck;
    case kBatchDelete: return kKindTextDelete;
    case kBatchListCompare: return kKindTextListCompare;
    case kBatchListSynchronise: return kKindTextListSynchronise;
    case kBatchConnect: return kKindTextConnect;
    // Disconnect and FTP close rows share the disconnect text.
    case kBatchDisconnect:
    case kBatchFtpClose: return kKindTextDisconnect;
    case kBatchCsvOut: return kKindTextCsvOut;
    case kBatchShutdown: return kKindTextShutdown;
    case kBatchWait: return kKindTextWait;
    // Kinds 6 to 9 and any kind above 15 give an empty view.
    default: return {};
  }
}

std::string_view BatchConfirmText(std::uint16_t confirm) {
  // Any nonzero confirm value reads as on, not only 1.
  return confirm == 0 ? kConfirmTextOff : kConfirmTextOn;
}

}  // namespace kovalt
