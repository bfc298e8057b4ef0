// The narrow marker strings of settings files.
#pragma once

namespace kovalt {

// Opens a saved row list; LOOP_END closes it.
inline constexpr char kMarkEditList[] = "EDIT_LISTBOX";
inline constexpr char kMarkLoopEnd[] = "LOOP_END";
// Version markers: the reader reads more items for each newer one and stops on an unknown one.
inline constexpr char kMarkVer178[] = "Ver.178_";
inline constexpr char kMarkVer192[] = "Ver.192_";
inline constexpr char kMarkVer201[] = "Ver.201_";
inline constexpr char kMarkVer207[] = "Ver.207_";
inline constexpr char kMarkB[] = "B";
inline constexpr char kMarkA[] = "A";
inline constexpr char kMarkEnd[] = "END_REGIST";

}  // namespace kovalt
