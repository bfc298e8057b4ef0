#include "core/app/compare_sheet.h"

namespace kovalt {

CompareSheetValues FillCompareSheet(const GlobalSettings& s, const SyncSet* set) {
  CompareSheetValues v;
  if (set != nullptr && set->form.compare.embedded == 1) {
    const CompareBlock& block = set->form.compare;
    v.local = {block.method, block.exception != 0, block.limit_index};
    v.difidx = block.difidx;
    v.embedded = true;
  } else {
    v.local = {s.ICMP, s.bIsSumCheck != 0, s.IOVERSIZE};
    v.difidx = s.DIFIDX;
  }
  v.ftp = {s.ICMPFTP, s.bIsSumCheckFTP != 0, s.IOVERSIZEFTP};
  v.ThinkCharLarge = s.ThinkCharLarge != 0;
  v.ForceSmallCopy = s.ForceSmallCopyOn();
  return v;
}

bool ApplyCompareSheet(const CompareSheetValues& v, GlobalSettings& s, SettingsStores& stores,
                       SyncSet* set) {
  auto store = [&](std::string_view key) { StoreSetting(s, stores, "synchro", key); };
  bool set_changed = false;
  if (v.embedded && set != nullptr) {
    CompareBlock& block = set->form.compare;
    block.method = v.local.method;
    block.difidx = v.difidx;
    block.exception = v.local.exception ? 1 : 0;
    block.limit_index = v.local.limit_index;
    block.embedded = 1;
    set_changed = true;
  } else {
    s.ICMP = v.local.method;
    s.DIFIDX = v.difidx;
    s.bIsSumCheck = v.local.exception ? 1 : 0;
    s.IOVERSIZE = v.local.limit_index;
    for (auto key : {"ICMP", "DIFIDX", "bIsSumCheck", "IOVERSIZE"}) store(key);
    // Clearing the check hands the comparison back to the global settings just written.
    if (set != nullptr && set->form.compare.embedded != 0) {
      set->form.compare.embedded = 0;
      set_changed = true;
    }
  }
  s.ICMPFTP = v.ftp.method;
  s.bIsSumCheckFTP = v.ftp.exception ? 1 : 0;
  s.IOVERSIZEFTP = v.ftp.limit_index;
  s.ThinkCharLarge = v.ThinkCharLarge ? 1 : 0;
  s.ForceSmallCopy = v.ForceSmallCopy ? 1 : 0;
  for (auto key : {"ICMPFTP", "bIsSumCheckFTP", "IOVERSIZEFTP", "ThinkCharLarge",
                   "ForceSmallCopy"}) {
    store(key);
  }
  return set_changed;
}

}  // namespace kovalt
