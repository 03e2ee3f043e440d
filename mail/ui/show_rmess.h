#pragma once
// The treasury's received messages: the list of an owner's messages ("Список сообщений",
// modal) and the small stay-on-top window of one message that the main window opens as a
// message arrives. Confirming a message ("Прочитано") records one read record per message,
// computer and database user; closing a single-message window confirms its message.
//
//   ShowMessageList(DM->OwnerUnp);   // modal; freed when closed
//   ShowMessageById(id);             // one window per message, cascading from the first
//   CloseAllMessageForms();          // closes them without confirming anything
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "common/objectlist.h"
#include "core/clock.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/balloon_timing.h"
#include "framework/ui/orvane_form.h"
#include "mail/ui/message_statements.h"

class FormStorage;
class TDBGridEh;
class TDBGridEhList;
struct TColCellParamsEh;

class TFormShowRMess : public TOrvaneForm {
  Q_OBJECT
 public:
  // The window reads the main data module's database; the clock times the body's delay and
  // gives the moment of a read record.
  explicit TFormShowRMess(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TFormShowRMess() override;

  // The statement texts ("byUnn", "ById", "ByNew").
  TListCol ListCol;
  db::Transaction IBTransactMess;
  // The read records' statements run on a write transaction of their own.
  db::Transaction IBTransactTemp;
  data::Query QrRMess;
  data::DataSource DSRMess;
  data::Query QrData;
  data::Query QrTemp;

  QSplitter* Splitter1;
  QWidget* PnlListMess;
  TDBGridEh* GrdMess;
  QWidget* PnlMess;
  QTextEdit* RichEd;
  QToolButton* BtnSave;
  QLabel* ImageWarn;
  QPushButton* BtnRead;
  QStatusBar* StBar;
  QList<QLabel*> StatusPanels;  // four
  QAction* ActRead;
  QAction* ActSaveToFile;
  FormStorage* FormStor;
  // The folder the save dialog opens in.
  QString SvDlgInitialDir;

  int MessageId = 0;
  QString Unn;
  bool ReadDone = false;
  bool Closing = false;
  bool BodyLoaded = false;
  // The window's place in MessageForms(); -1 before it is registered.
  int Slot = -1;
  TDBGridEhList* GridList;

  void LoadByUnn(const QString& unn);
  void LoadById(int id);
  void ConfirmRead();
  void SetStatusWidths();
  // The list panel is shown (a list window) or hidden (a single-message window).
  void SetListVisible(bool visible);
  bool ListVisible() const;

  // The body's delay: the window's timer forwards its ticks here; tests call it themselves.
  void Tick();
  bool BodyTimerActive() const { return bodyTimer_.Enabled(); }
  // The body has lines: "Прочитано" and saving need one.
  bool BodyHasLines() const;
  // The stored bytes of the body shown, as the message came.
  QByteArray BodyBytes() const { return bodyBytes_; }

  void UpdateActions() override;
  void DSRMessDataChange();
  void TimerTimer();
  void QrDataAfterOpen(data::DataSet& dataSet);
  void ActSaveToFileExecute();
  void GrdMessGetCellParams(TColCellParamsEh& params);
  void GrdMessEnter();
  void FormStorSavePlacement();
  // The list panel's height after the window took the height given.
  static int ListHeightAfterResize(int listHeight, int windowHeight, int splitterHeight);

 protected:
  void FormCreate() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void openMessages(const LoggedStatement& statement);
  void clearBody();
  void setStatus(int panel, const QString& text);
  void setWindowFont(int size);
  int listHeight() const;
  void setListHeight(int height);

  const Clock& clock_;
  BalloonTimer bodyTimer_;
  QTimer ticker_;
  QByteArray bodyBytes_;
  QVariant lastShownId_;
  LoggedStatement lastStatement_;
};

// The list of the owner's messages, modal.
void ShowMessageList(const QString& unn, const Clock& clock = SystemClock::instance());
// The single-message window of the message, unless one shows it already.
void ShowMessageById(int id, const Clock& clock = SystemClock::instance());
// Closes every single-message window without confirming its message, and forgets the message
// ids that wait to be shown.
void CloseAllMessageForms();

// The routines above in the main window's window openers: "ShowMessageList" (UNN),
// "ShowMessageById" (id) and "CloseAllMessageForms".
void RegisterMessageWindows();
