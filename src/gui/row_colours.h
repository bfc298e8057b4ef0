// The row colours of the two lists.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

#include "core/rows/result_row.h"

namespace kovalt::gui {

// Returns the background of a result row that is not selected, by its action code (first
// match wins), or nullopt for the system window colour (an action still pending).
inline std::optional<QColor> ResultRowBackground(std::uint32_t code) {
  if (code & kOutcomeSkipped) return QColor(230, 230, 60);
  if (code & kOutcomeFailed) return QColor(250, 60, 60);
  if (code & kCodeCompNewer) return QColor(240, 170, 90);
  if (!(code & kActionBit) || (code & kOutcomeDone)) return QColor(173, 192, 194);
  return std::nullopt;
}

// The folder list's background of the base folder (item 0).
inline QColor BaseFolderBackground() { return QColor(203, 222, 234); }

}  // namespace kovalt::gui
