/*
 * Turns a window-look command into a Qt style and an application-wide palette. The two classic
 * looks use the Windows style, and every other look uses Fusion. Some looks then tint the style's
 * standard palette, and one replaces it with a dark palette. ApplyWindowLook sets the style before
 * building the palette because the palette starts from that style's standard palette.
 */
#include "gui/window_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "gui/command_ids.h"

namespace kovalt::gui {
namespace {

// Overrides only the window, button and highlight roles, for every colour group. All other roles
// keep the style's colours.
QPalette Tinted(QPalette palette, QColor window, QColor button, QColor highlight) {
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::Highlight, highlight);
  return palette;
}

// Built from a default QPalette rather than the style's palette, so every role it relies on is set
// explicitly.
QPalette Dark() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(53, 53, 53));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Base, QColor(35, 35, 35));
  palette.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Button, QColor(53, 53, 53));
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
  palette.setColor(QPalette::ToolTipText, Qt::white);
  palette.setColor(QPalette::Link, QColor(110, 170, 255));
  palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  // Disabled controls are greyed, so that a form during a run reads as disabled.
  const QColor disabled(120, 120, 120);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::HighlightedText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, QColor(45, 45, 45));
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(45, 45, 45));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
  return palette;
}

}  // namespace

// Accepts two inclusive ranges of command IDs, which assumes the IDs in each range are
// consecutive.
bool IsWindowLook(int command) {
  return (command >= kIdLookWindows2000 && command <= kIdLookVs2008) ||
         (command >= kIdLookOffice2007Blue && command <= kIdLookWindows7);
}

void ApplyWindowLook(int command) {
  // Any number outside both ranges falls back to the Office 2007 Blue look.
  if (!IsWindowLook(command)) command = kIdLookOffice2007Blue;
  const bool classic = command == kIdLookWindows2000 || command == kIdLookWindowsXp;
  QStyle* style = QStyleFactory::create(classic ? QStringLiteral("Windows")
                                                : QStringLiteral("Fusion"));
  // If the requested style cannot be created, Fusion is used instead, so style is never null
  // below.
  if (!style) style = QStyleFactory::create(QStringLiteral("Fusion"));
  QApplication::setStyle(style);
  QPalette palette = style->standardPalette();
  // Looks without a case keep the style's standard palette unchanged.
  switch (command) {
    case kIdLookOffice2003:
      palette = Tinted(palette, QColor(221, 236, 254), QColor(196, 218, 250), QColor(49, 106, 197));
      break;
    case kIdLookOffice2007Blue:
      palette = Tinted(palette, QColor(214, 228, 245), QColor(227, 237, 250), QColor(51, 153, 255));
      break;
    case kIdLookOffice2007Black: palette = Dark(); break;
    case kIdLookOffice2007Silver:
      palette = Tinted(palette, QColor(228, 230, 234), QColor(238, 240, 243), QColor(90, 110, 150));
      break;
    case kIdLookOffice2007Aqua:
      palette = Tinted(palette, QColor(212, 236, 238), QColor(226, 244, 246), QColor(40, 150, 170));
      break;
    default: break;
  }
  QApplication::setPalette(palette);
}

}  // namespace kovalt::gui
