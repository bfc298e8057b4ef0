// The edge between the core's UTF-8 texts and Qt's strings, for the dialogs.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kovalt::gui {

// Returns a UTF-8 text as a QString.
inline QString QtText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Returns a QString as UTF-8.
inline std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace kovalt::gui
