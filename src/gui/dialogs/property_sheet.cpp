/*
 * A tabbed dialog base: subclasses add pages and implement Apply, and accept closes the dialog
 * only when Apply returns true. Each tab switch first asks CanLeavePage about the page being left;
 * a refusal switches the tab back.
 */
#include "gui/dialogs/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/dialogs/qt_strings.h"

namespace kovalt::gui {

PropertySheet::PropertySheet(std::string_view title, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QtText(title));
  setMinimumWidth(560);  // wide enough for every tab caption
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &PropertySheet::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &PropertySheet::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::OnPageChanged);
}

// QTabWidget::widget returns nullptr for an index out of range.
QWidget* PropertySheet::Page(int index) const { return tabs_->widget(index); }

void PropertySheet::AddPage(QWidget* page, std::string_view title) {
  tabs_->addTab(page, QtText(title));
}

// By default every page may be left.
bool PropertySheet::CanLeavePage(int) { return true; }

void PropertySheet::accept() {
  if (Apply()) QDialog::accept();
}

void PropertySheet::OnPageChanged(int index) {
  // Setting the tab back emits currentChanged again; this flag stops that second signal from
  // asking the page again.
  if (reverting_) return;
  // For example, on page 0 a click on tab 2 asks CanLeavePage(0); if it answers false, the tab
  // returns to 0 and shown_page_ stays 0.
  if (index != shown_page_ && !CanLeavePage(shown_page_)) {
    reverting_ = true;
    tabs_->setCurrentIndex(shown_page_);
    reverting_ = false;
    return;
  }
  // shown_page_ changes only once a switch has been allowed.
  shown_page_ = index;
}

}  // namespace kovalt::gui
