/*
 * Checks RegisterFileTypes, which writes a desktop entry and a MIME package naming *.kvt and *.kvs
 * under the given data folder for a program path. It reports in RegistrationResult which of the
 * two files it wrote. Each test gets its own TempHome.
 */
#include "gui/desktop_registration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "support/temp_home.h"

namespace kovalt::gui {
namespace {

// An unreadable or absent file gives an empty string, so a later contains check fails instead of
// throwing.
QString Read(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

TEST(DesktopRegistrationTest, WritesMissingFilesOnceAndKeepsTheUsers) {
  test::TempHome home;
  const QString data = QString::fromStdString((home.Path() / "share").string());
  const QString program = QStringLiteral("/opt/kovalt/bin/kovalt");
  const RegistrationResult first = RegisterFileTypes(data, program, false);
  EXPECT_TRUE(first.desktop_written);
  EXPECT_TRUE(first.mime_written);
  const auto desktop = home.Path() / "share/applications/kovalt.desktop";
  const auto mime = home.Path() / "share/mime/packages/kovalt-mime.xml";
  // The program path is quoted, and %f is the desktop entry placeholder for one file argument.
  EXPECT_TRUE(Read(desktop).contains(QStringLiteral("Exec=\"/opt/kovalt/bin/kovalt\" %f")));
  EXPECT_TRUE(Read(mime).contains(QStringLiteral("*.kvt")));
  EXPECT_TRUE(Read(mime).contains(QStringLiteral("*.kvs")));

  // A file the user changed is left alone.
  QFile edited(QString::fromStdString(desktop.string()));
  ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
  edited.write("[Desktop Entry]\nName=Mine\n");
  edited.close();
  // Files that already exist are not rewritten. The edited desktop entry keeps the user's text,
  // and the untouched MIME file is not written again either.
  const RegistrationResult second = RegisterFileTypes(data, program, false);
  EXPECT_FALSE(second.desktop_written);
  EXPECT_FALSE(second.mime_written);
  EXPECT_TRUE(Read(desktop).contains(QStringLiteral("Mine")));
}

TEST(DesktopRegistrationTest, NothingForAShortProgramPath) {
  test::TempHome home;
  const QString data = QString::fromStdString((home.Path() / "share").string());
  // A bare program name with no directory writes nothing and does not even create the applications
  // folder.
  const RegistrationResult result = RegisterFileTypes(data, QStringLiteral("kovalt"), false);
  EXPECT_FALSE(result.desktop_written);
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "share/applications"));
}

}  // namespace
}  // namespace kovalt::gui
