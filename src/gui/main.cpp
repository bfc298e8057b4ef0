// kovalt: the desktop program.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>

#include "core/app/settings_stores.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kovalt");
  QApplication::setOrganizationName("Harbrook");

  kovalt::SettingsStores stores;
  kovalt::GlobalSettings settings;
  const QSize screen = QGuiApplication::primaryScreen()->size();
  kovalt::LoadAllSettings(settings, stores, screen.width(), screen.height());

  QMainWindow frame;
  frame.setWindowTitle("Kovalt");
  frame.setCentralWidget(new QMdiArea(&frame));
  frame.statusBar()->showMessage("レディ");
  frame.setGeometry(settings.left, settings.top, settings.right - settings.left,
                    settings.bottom - settings.top);
  if (settings.showcmd == 3) {
    frame.showMaximized();
  } else {
    frame.show();
  }
  return QApplication::exec();
}
