// Qt's own texts (standard buttons, file dialogs, context menus of text fields) in the
// user's language, to match the program's Japanese texts.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace kovalt::gui {

// Installs Qt's translation for the first of languages (BCP 47 names, such as the system
// locale's user-interface languages) that Qt ships one for, and Japanese when none has one.
// Returns the name of the translation installed, or an empty text when not even the
// Japanese one is there (the package qt6-translations-l10n is missing).
QString LoadQtTranslations(QCoreApplication& application, const QStringList& languages);

}  // namespace kovalt::gui
