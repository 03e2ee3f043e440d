#pragma once
// The stay-on-top list of the office documents that came into the treasury's incoming folders
// ("Список документов"). The operator moves each one into the treasury listener's archive and
// opens it there, or moves it to a name of their choice. The window shows the mail data
// module's document list; the module's refresh shows or hides it.
//
//   BindMailDocList(*MailData);   // the module's refresh now drives the one window
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <functional>

#include "core/clock.h"
#include "framework/ui/file_operation.h"
#include "framework/ui/orvane_form.h"

class QListView;
class TMailData;
class TMailDocList;
class TMailListener;

// The wait for a moved file: a first pause, then a look every poll until the file is where it
// should be, giving up at the bound. The pauses run on the injected clock.
class MovedFileWait {
 public:
  static constexpr int FirstPauseMs = 500;
  static constexpr int PollMs = 200;
  static constexpr int GiveUpMs = 10000;

  // The pause defaults to ClockWait's own (a sleep that lets the thread's events run).
  explicit MovedFileWait(const Clock& clock, std::function<void(int ms)> pause = {})
      : clock_(clock), pause_(std::move(pause)) {}
  // True as soon as done() holds; false when it still does not after the bound.
  bool Until(const std::function<bool()>& done) const;

 private:
  const Clock& clock_;
  std::function<void(int ms)> pause_;
};

// A document's row: its icon stretched into a white square of 24 pixels and its full path.
class MailDocListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int RowHeight = 30;
  // White, yellow when selected, 0xF6E0CB when selected and the list has the focus.
  static QColor RowColor(bool selected, bool focused);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TFrmMailDocList : public TOrvaneForm {
  Q_OBJECT
 public:
  // The list is the module's model; its archive is the treasury listener's.
  TFrmMailDocList(TMailDocList& list, TMailListener* listener, QWidget* owner = nullptr,
                  const Clock& clock = SystemClock::instance());

  TMailDocList& Model;
  TMailListener* Listener;
  QListView* ListFiles;
  QPushButton* BtnCopy;
  QPushButton* BtnMove;
  QPushButton* BtnExit;
  // The move of one file, files only, with a simple progress display.
  TFileOperation FileOp;
  // The save dialog's filter.
  QString SvDlgFilter = QStringLiteral("*.doc*|*.Doc*|*.*|*.*");

  // Moves the file to the full target name; false when the move failed or the user stopped
  // it (the file operation has told them). Tests put a move of their own.
  std::function<bool(const QString& from, const QString& to)> MoveFile;
  // The pause of the waits for a moved file; tests move their clock in it.
  std::function<void(int ms)> WaitPause;

  // The chosen document's full path, empty for none.
  QString SelectedPath() const;
  // Selects the first document when none is selected.
  void SelectFirst();
  // "Перенести в архив и открыть" and "Перенести"; nothing without a chosen document.
  void BtnCopyClick();
  void BtnMoveClick();
  // The list after the module's refresh: the chosen document again (or the first), and the
  // window shown or hidden by the list.
  void ListChanged();

 protected:
  void FormShow() override;

 private:
  // Waits for the move and reports one that did not complete; true when it did.
  bool waitForMove(const QString& path, const std::function<bool()>& done);
  // Takes the moved document out of the list, selects the first one left and hides the window
  // with the last one.
  void removeEntry(const QString& path);
  const Clock& clock_;
};

// The module's one document window; null before its list first changed.
TFrmMailDocList* MailDocListWindow();
// The module's list changes now show the one document window (made at the first change and
// freed with the module); its waits run on the clock.
void BindMailDocList(TMailData& data, const Clock& clock = SystemClock::instance());

// The program's mail services, whose mail data module drives the document window.
void InstallMailDocListServices();
