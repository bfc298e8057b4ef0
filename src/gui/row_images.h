// The image strips of the lists and the pictures of the form's buttons, drawn at start-up so
// that the program ships no artwork files.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace kovalt::gui {

class ImageStrips {
 public:
  ImageStrips();

  // Returns image index (0 to 9) of the result list's strip; see RowImageIndex of the core.
  const QPixmap& Result(int index) const;
  // Returns image 0 of the folder list's strip: the base folder.
  const QPixmap& BaseFolder() const { return base_folder_; }
  // Returns the picture of a button of the form, by control number (1011, 1012, 1013, 1017,
  // 1019, 1029); an empty icon for others.
  QIcon Button(int control) const;

 private:
  std::array<QPixmap, 10> result_;
  QPixmap base_folder_;
};

}  // namespace kovalt::gui
