/*
 * Registers the program's file types for the current user under the freedesktop data directory: a
 * desktop entry, a shared-mime-info package and a scalable icon. Each is written only when
 * missing, so existing files are left alone, and the result reports which were written. The cache
 * tools then run only for the directories that got a new file.
 */
#include "gui/desktop_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kovalt::gui {
namespace {

bool WriteIfMissing(const QString& path, const QString& text) {
  // An existing file counts as not written, so its cache is not refreshed for it.
  if (QFileInfo::exists(path)) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and renames it on commit, so a half-written file never
  // appears; a failed mkpath shows up as a failed open.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

// Starts a cache tool without a shell, when it is installed.
void RunTool(const QString& tool, const QString& folder) {
  const QString program = QStandardPaths::findExecutable(tool);
  // The tool runs detached and is not waited for; when it is not on the path it is skipped.
  if (!program.isEmpty()) QProcess::startDetached(program, {folder});
}

}  // namespace

QString DesktopEntryText(const QString& program) {
  // %1 becomes the quoted program path, and %f lets the launcher pass one file.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Kovalt\n"
             "GenericName[ja]=フォルダ同期ツール\n"
             "Comment=Compare and synchronise folders\n"
             "Exec=\"%1\" %f\n"
             "Icon=kovalt\n"
             "Terminal=false\n"
             "Categories=Utility;FileTools;\n"
             "MimeType=application/x-kovalt-settings;application/x-kovalt-batch;\n")
      .arg(program);
}

QString MimeTypesXml() {
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-kovalt-settings\">\n"
      "    <comment>Kovalt Document</comment>\n"
      "    <glob pattern=\"*.kvt\"/>\n"
      "  </mime-type>\n"
      "  <mime-type type=\"application/x-kovalt-batch\">\n"
      "    <comment>Kovalt.Multi</comment>\n"
      "    <glob pattern=\"*.kvs\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

QString UserDataHome() {
  // The XDG base directory rule: XDG_DATA_HOME when set, otherwise ~/.local/share.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty()) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

RegistrationResult RegisterFileTypes(const QString& data_home, const QString& program,
                                     bool refresh_caches) {
  RegistrationResult result;
  // A program path shorter than 11 characters registers nothing and returns all flags false.
  if (program.size() < 11) return result;
  const QString applications = data_home + QStringLiteral("/applications");
  const QString mime = data_home + QStringLiteral("/mime");
  result.desktop_written = WriteIfMissing(applications + QStringLiteral("/kovalt.desktop"),
                                          DesktopEntryText(program));
  result.mime_written =
      WriteIfMissing(mime + QStringLiteral("/packages/kovalt-mime.xml"), MimeTypesXml());
  // The entry's icon, from the copy compiled into the program.
  QFile icon(QStringLiteral(":/kovalt/kovalt.svg"));
  // When the compiled-in icon cannot be opened, icon_written stays false.
  if (icon.open(QIODevice::ReadOnly)) {
    result.icon_written =
        WriteIfMissing(data_home + QStringLiteral("/icons/hicolor/scalable/apps/kovalt.svg"),
                       QString::fromUtf8(icon.readAll()));
  }
  if (!refresh_caches) return result;
  if (result.mime_written) RunTool(QStringLiteral("update-mime-database"), mime);
  if (result.desktop_written) RunTool(QStringLiteral("update-desktop-database"), applications);
  return result;
}

}  // namespace kovalt::gui
