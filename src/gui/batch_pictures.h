// The pictures of the batch dialog, drawn at start-up so that the program ships no artwork:
// the row context menu's kind pictures (bitmap 128, pictures 3 to 8) and confirm pictures
// (bitmap 172, pictures 0 and 1), and the owner-drawn buttons beside the list.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <cstdint>

namespace kovalt::gui {

// The 16 x 16 picture of a run kind item (kind 0 to 5); an empty pixmap for other kinds.
QPixmap BatchKindPicture(std::uint16_t kind);
// The 16 x 16 picture of a confirm item: 0 "確認なし", anything else "確認あり".
QPixmap BatchConfirmPicture(std::uint16_t confirm);
// The picture of button 1059 (delete), 1061 (up) or 1062 (down); empty for others.
QIcon BatchButtonPicture(int control);

}  // namespace kovalt::gui
