// A tabbed property sheet: pages in tabs, OK and Cancel, no help button. OK carries out the
// sheet's work and closes it only when that work accepts the pages; a page may refuse to be
// left while it holds a value it cannot take.
#pragma once

#include <QDialog>
#include <string_view>

class QDialogButtonBox;
class QTabWidget;

namespace kovalt::gui {

class PropertySheet : public QDialog {
  Q_OBJECT

 public:
  PropertySheet(std::string_view title, QWidget* parent);

  QTabWidget* Tabs() const { return tabs_; }
  // Returns the page at index (in the order added), or nullptr.
  QWidget* Page(int index) const;
  QDialogButtonBox* Buttons() const { return buttons_; }

  // Carries out OK: the sheet closes only when Apply accepts.
  void accept() override;

 protected:
  void AddPage(QWidget* page, std::string_view title);
  // Stores what the pages hold; returns false to keep the sheet open.
  virtual bool Apply() = 0;
  // Returns false to keep the page at index shown (it has told the user why).
  virtual bool CanLeavePage(int index);

 private:
  void OnPageChanged(int index);

  QTabWidget* tabs_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  int shown_page_ = 0;
  bool reverting_ = false;
};

}  // namespace kovalt::gui
