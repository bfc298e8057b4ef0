#include "gui/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(Q(text::kAboutTitle));
  auto* layout = new QVBoxLayout(this);
  // "%d.%d.%d %s": the project version and the system it was built for.
  auto* version = new QLabel(QStringLiteral("Kovalt %1 %2").arg(QStringLiteral(KOVALT_VERSION),
                                                              QStringLiteral("Linux")),
                             this);
  QFont bold = version->font();
  bold.setBold(true);
  version->setFont(bold);
  layout->addWidget(version);
  layout->addWidget(new QLabel(QStringLiteral("フォルダ同期ツール  (c) Harbrook"), this));
  // The maker's pages open with the desktop's browser; the cursor turns into a hand over them.
  for (const char* url : {"https://harbrook.example/kovalt/", "https://harbrook.example/"}) {
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(url)), this);
    link->setOpenExternalLinks(true);
    link->setCursor(Qt::PointingHandCursor);
    layout->addWidget(link);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // Wide enough for the title bar to show the whole title beside its buttons.
  setMinimumWidth(std::max(sizeHint().width(),
                           fontMetrics().horizontalAdvance(windowTitle()) * 3 / 2 + 160));
}

}  // namespace kovalt::gui
