/*
 * Starts the program. It sets up the QApplication and parses the command line, then hands the file
 * to a running instance or starts listening. It builds the settings, questioner and main frame,
 * opens what the start rules choose and runs the event loop. Paths that later starts send open in
 * the same frame and bring it forward, and once the loop ends PreOpenPages is stored before the
 * status is returned.
 */
#include "gui/kovalt_app.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>

#include "core/settings/settings_stores.h"
#include "gui/app_context.h"
#include "gui/command_line.h"
#include "gui/desktop_registration.h"
#include "gui/extension_set_conversion.h"
#include "gui/kovalt_view.h"
#include "gui/main_frame.h"
#include "gui/message_questioner.h"
#include "gui/multi_set.h"
#include "gui/qt_text.h"
#include "gui/qt_translations.h"
#include "gui/single_instance.h"
#include "gui/texts.h"

namespace kovalt::gui {

int CKovaltApp::Run(int argc, char** argv) {
  // Has to exist before the Qt calls below; the application and organization names feed Qt's
  // standard paths.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kovalt"));
  QApplication::setOrganizationName(QStringLiteral("Harbrook"));
  QApplication::setApplicationVersion(QStringLiteral(KOVALT_VERSION));
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  LoadQtTranslations(application, QLocale::system().uiLanguages());

  std::vector<std::string> args;
  // mid(1) drops the program name; each argument reaches the parser as UTF-8.
  for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(U8(arg));
  const CommandLine line = ParseCommandLine(args);

  // A running program takes the file (or just comes to the front) and this start ends.
  SingleInstance instance;
  // Made absolute here because the running instance may have a different working folder.
  const QString handed = line.file ? QFileInfo(Q(*line.file)).absoluteFilePath() : QString();
  // true means another instance took the request, so this start ends with status 0 before building
  // anything; Listen only starts once this is known to be the first instance.
  if (instance.HandOver(handed)) return 0;
  instance.Listen();

  MessageQuestioner questioner;
  SettingsStores stores;
  const QSize screen = QGuiApplication::primaryScreen()->size();
  AppContext app(stores, questioner, screen.width(), screen.height());
  app.flags.execute = line.execute;
  app.flags.hide = line.hide;

  // The callback lets data preparation ask for a source folder with a folder chooser that opens at
  // start.
  PrepareDataFiles(app, [](const QString& start) {
    return QFileDialog::getExistingDirectory(
        nullptr, QStringLiteral("コピー元フォルダを選択してください。"), start);
  });
  RegisterFileTypes(UserDataHome(), QCoreApplication::applicationFilePath());

  CMainFrame frame(app);
  // Set once the frame exists, so the unknown-option messages below and later questions are shown
  // over it.
  questioner.SetParent(&frame);
  for (const std::string& option : line.unknown_options) {
    app.Ask(Q(text::kUnknownParameter) + Q(option), Q(text::kDocumentName),
            QuestionButtons::kOk, QuestionIcon::kExclamation);
  }

  // Chooses what opens at start from the command-line file, whether recent files are in use and
  // whether the recent list is empty.
  switch (DecideStartOpen(line.file, app.settings.bRecentUse != 0,
                          frame.Recent().Entries().isEmpty())) {
    case StartOpen::kBatch:
      frame.OpenDocument(Q(*line.file));
      // bParamAutoExit ends the program once a batch the command line started has finished,
      // never while it or a run it started still works.
      if (app.settings.bParamAutoExit != 0 && line.execute) {
        CMultiSet* batch = frame.ExistingBatchDialog();
        // With no batch dialog, or a batch that is not running, the program ends at once with
        // status 1, before the frame is shown.
        if (!batch || !batch->BatchRunning()) return 1;
        // Queued, so the frame closes only after the emitting code has returned from
        // BatchFinished.
        QObject::connect(batch, &CMultiSet::BatchFinished, &frame, &CMainFrame::close,
                         Qt::QueuedConnection);
      }
      break;
    case StartOpen::kEmptyForLzh:
    case StartOpen::kNewWindow:
      frame.NewDocument();
      break;
    case StartOpen::kRecent:
      // The front recent entry is tried, and if it cannot be opened an empty document opens
      // instead.
      if (!frame.OpenDocument(frame.Recent().Entries().front())) frame.NewDocument();
      break;
    case StartOpen::kFile:
      frame.OpenDocument(Q(*line.file));
      break;
  }

  QObject::connect(&instance, &SingleInstance::Received, &frame, [&frame](const QString& path) {
    if (!path.isEmpty()) frame.OpenDocument(path);
    // Clears only the minimized flag, keeping a maximized state, then raises and activates the
    // frame.
    frame.setWindowState((frame.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame.raise();
    frame.activateWindow();
  });

  // showcmd 3 starts maximized; any other value gives a normal show.
  if (app.settings.showcmd == 3) {
    frame.showMaximized();
  } else {
    frame.show();
  }
  const int status = QApplication::exec();
  // Runs once the event loop has returned, whatever its status.
  app.Store("Settings", "PreOpenPages");
  return status;
}

}  // namespace kovalt::gui
