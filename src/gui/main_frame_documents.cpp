// The main frame's documents: new settings windows, opening a path as a settings file, a
// batch file or an archive, saving, the recently used list and closing with the save question.
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/syncset/open_path.h"
#include "gui/child_frame.h"
#include "gui/kovalt_view.h"
#include "gui/multi_set.h"
#include "gui/main_frame.h"
#include "gui/qt_text.h"
#include "gui/texts.h"

namespace kovalt::gui {
namespace {

// The name a save dialog offers for a document named title: one file name of at most 255
// bytes with the suffix, without control characters or separators, and never starting with
// "-" (an option to every command-line tool) or "." (a hidden file).
QString ProposedFileName(const QString& title, const QString& fallback) {
  QString name;
  for (const QChar c : title) {
    name += c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/')
                ? QLatin1Char('_')
                : c;
  }
  while (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('.'))) {
    name.remove(0, 1);
  }
  if (name.isEmpty()) name = fallback;
  const QString suffix = QStringLiteral(".kvt");
  if (name.endsWith(suffix)) name.chop(suffix.size());
  // Cut whole characters only: a surrogate pair stays together.
  while (name.toUtf8().size() + suffix.size() > 255) {
    name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
  }
  return name + suffix;
}

}  // namespace

CChildFrame* CMainFrame::AddChild(CKovaltView* view) {
  auto* child = new CChildFrame(view);
  mdi_->addSubWindow(child);
  connect(child, &CChildFrame::CloseQuery, this,
          [this](CChildFrame* frame, bool* accepted) { *accepted = QueryCloseChild(frame); });
  // The run commands come back the moment a run ends, not at the next timer tick.
  connect(view, &CKovaltView::RunFinished, this, &CMainFrame::UpdateCommandUi);
  // bChildNoMax keeps the window at its own size: iWide and iHeight when they hold numbers.
  bool wide_ok = false;
  bool high_ok = false;
  const int wide = QString::fromStdString(app_.settings.iWide).toInt(&wide_ok);
  const int high = QString::fromStdString(app_.settings.iHeight).toInt(&high_ok);
  if (app_.settings.bChildNoMax != 0) {
    child->resize(wide_ok && wide > 0 ? wide : 800, high_ok && high > 0 ? high : 560);
    child->show();
  } else {
    child->showMaximized();
  }
  mdi_->setActiveSubWindow(child);
  UpdateCommandUi();
  return child;
}

CKovaltView* CMainFrame::NewDocument() {
  SyncSet set = NewSyncSet(app_.settings.COMPRESSMODE, app_.settings.bNewIncludeSize != 0);
  PullDocIntoForm(set);
  auto* view = new CKovaltView(app_, std::move(set), false, nullptr);
  view->SetTitle(Q(text::kDocumentName) + QString::number(++new_count_));
  AddChild(view);
  return view;
}

CKovaltView* CMainFrame::OpenDocument(const QString& path, bool tell_failure) {
  // A document already open is only brought to the front.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* child = qobject_cast<CChildFrame*>(window);
    if (child && !child->View()->Path().isEmpty() && child->View()->Path() == absolute) {
      mdi_->setActiveSubWindow(child);
      return child->View();
    }
  }
  OpenPathContext context;
  context.open_batch = [this](const std::filesystem::path& batch) {
    OpenBatch(Q(batch.string()));
  };
  context.archive_format = app_.settings.COMPRESSMODE;
  context.new_include_size = app_.settings.bNewIncludeSize != 0;
  context.read_options.view_pos_save = app_.settings.VIEWPOSSAVE != 0;
  OpenPathResult result = OpenPath(std::filesystem::path(U8(absolute)), context);
  switch (result.outcome) {
    case OpenOutcome::kHandedToBatch:
      return nullptr;
    case OpenOutcome::kFailed:
      if (tell_failure) {
        app_.Ask(Q(result.error), Q(text::kDocumentName), QuestionButtons::kOk,
                 QuestionIcon::kExclamation);
      }
      recent_.Remove(absolute);
      RebuildRecentMenu();
      return nullptr;
    case OpenOutcome::kNewFromArchive: {
      auto* view = new CKovaltView(app_, std::move(*result.set), false, nullptr);
      view->SetTitle(Q(result.title.empty() ? U8(QFileInfo(absolute).fileName()) : result.title));
      view->SetModified(true);
      AddChild(view);
      return view;
    }
    case OpenOutcome::kLoaded: {
      auto* view = new CKovaltView(app_, std::move(*result.set), result.show_saved_rows, nullptr);
      view->SetPath(absolute);
      AddChild(view);
      recent_.Add(absolute);
      RebuildRecentMenu();
      return view;
    }
  }
  return nullptr;
}

bool CMainFrame::SaveActive(bool ask_name) { return SaveView(ActiveView(), ask_name); }

bool CMainFrame::SaveView(CKovaltView* view, bool ask_name) {
  // While a run works its worker owns the rows: the file is written after its end.
  if (!view || view->RunActive()) return false;
  QString path = view->Path();
  // A record name given to a document without a file is a bare name: where it goes is asked,
  // not taken from the program's working folder.
  if (ask_name || path.isEmpty() || QFileInfo(path).isRelative()) {
    QString suggested = ProposedFileName(
        path.isEmpty() ? view->Title() : QFileInfo(path).fileName(), Q(text::kDocumentName));
    if (!path.isEmpty() && !QFileInfo(path).isRelative()) {
      suggested = QFileInfo(path).dir().filePath(suggested);
    }
    path = QFileDialog::getSaveFileName(this, QString(), suggested, Q(text::kFileFilter));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".kvt");
  }
  if (!view->SaveTo(path)) return false;
  recent_.Add(view->Path());
  RebuildRecentMenu();
  return true;
}

bool CMainFrame::QueryCloseChild(CChildFrame* frame) {
  CKovaltView* view = frame->View();
  if (!view->QueryClose()) return false;  // closes itself once its run has stopped
  if (!view->Modified()) return true;
  mdi_->setActiveSubWindow(frame);
  const Answer answer = app_.Ask(Q(text::kAskToSave).arg(view->Title()), Q(text::kDocumentName),
                                 QuestionButtons::kYesNoCancel, QuestionIcon::kExclamation);
  if (answer == Answer::kCancel) return false;
  if (answer == Answer::kYes) return SaveView(view, false);
  return true;
}

CMultiSet* CMainFrame::BatchDialog() {
  if (!batch_dialog_) batch_dialog_ = new CMultiSet(app_, *this);
  return batch_dialog_;
}

CMultiSet* CMainFrame::ExistingBatchDialog() const { return batch_dialog_.data(); }

void CMainFrame::OpenBatch(const QString& path) {
  CMultiSet* dialog = BatchDialog();
  if (!app_.flags.hide) {
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  }
  dialog->LoadFile(path);
  if (app_.flags.execute) dialog->StartBatch();
}

}  // namespace kovalt::gui
