/*
 * Copies the five launch-tool settings into the dialog's values and, on OK, writes them back,
 * storing each written key in the "synchro" section right after its member is set.
 */
#include "core/app/tool_set.h"

#include <string_view>

namespace kovalt {

ToolSetValues FillToolSet(const GlobalSettings& s) {
  return {s.kickAppName, s.kickAppName2, s.kickAppName3, s.kickOtherFtp, s.doubleclickevnt};
}

void ApplyToolSet(const ToolSetValues& v, GlobalSettings& s, SettingsStores& stores) {
  auto store = [&](std::string_view key) { StoreSetting(s, stores, "synchro", key); };
  s.kickAppName = v.kickAppName;
  store("kickAppName");
  struct Optional {
    const std::string& typed;
    std::string GlobalSettings::*member;
    std::string_view key;
  };
  for (const Optional& tool : {Optional{v.kickAppName2, &GlobalSettings::kickAppName2,
                                        "kickAppName2"},
                               Optional{v.kickAppName3, &GlobalSettings::kickAppName3,
                                        "kickAppName3"},
                               Optional{v.kickOtherFtp, &GlobalSettings::kickOtherFtp,
                                        "kickOtherFtp"}}) {
    if (tool.typed.empty()) continue;
    // The member pointer picks which GlobalSettings field this entry writes, so the store that
    // follows persists the value just set.
    s.*tool.member = tool.typed;
    store(tool.key);
  }
  s.doubleclickevnt = v.doubleclickevnt;
  store("doubleclickevnt");
}

}  // namespace kovalt
