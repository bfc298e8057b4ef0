// The window looks of commands 285 to 299, stood in for by Qt styles and palettes.
#pragma once

class QApplication;

namespace kovalt::gui {

// Returns true for a command number that names a look.
bool IsWindowLook(int command);

// Applies the look of command (an unknown number gives the default, 295).
void ApplyWindowLook(int command);

}  // namespace kovalt::gui
