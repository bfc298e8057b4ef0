/*
 * Picks the first language in the given list that Qt ships a qtbase catalogue for, with English
 * and C skipped and Japanese tried last, and installs that catalogue. The translator is parented
 * to the application, so once installed it lives as long as the application; when nothing loads it
 * is deleted.
 */
#include "gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kovalt::gui {

QString LoadQtTranslations(QCoreApplication& application, const QStringList& languages) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&application);
  QStringList candidates;
  for (const QString& language : languages) {
    // English is Qt's own wording: on an English system the program stays Japanese.
    if (language.startsWith(QStringLiteral("en")) || language == QStringLiteral("C")) continue;
    candidates << language;
  }
  // For ["en-US", "de-DE"] the candidates become de-DE, then ja.
  candidates << QStringLiteral("ja");
  for (const QString& language : candidates) {
    const QLocale locale(language);
    // Names QLocale cannot map give the C language and are skipped.
    if (locale.language() == QLocale::C) continue;
    // The full locale name is tried first (qtbase_de_DE), then the bare language code (qtbase_de).
    if (translator->load(QStringLiteral("qtbase_") + locale.name(), folder) ||
        translator->load(QStringLiteral("qtbase_") + QLocale::languageToCode(locale.language()),
                         folder)) {
      application.installTranslator(translator);
      return translator->language();
    }
  }
  delete translator;
  return {};
}

}  // namespace kovalt::gui
