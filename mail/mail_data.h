#pragma once
// The mail data module: the listeners of the three exchange domains (the treasury 24000, the
// accounting program 11000, the documents of other parties 25000), the mail procedures with
// their two transactions, and the entry points through which the program checks its incoming
// mail: the treasury folders, the accounting-program folder, the folder of other parties'
// documents, the list of outgoing files and the list of incoming office documents. It answers
// the main data module's question which budgets keep signed e-documents, and binds the folder
// monitor that the main window creates.
#include <QObject>
#include <QStringList>
#include <QStringListModel>
#include <functional>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/dm.h"
#include "core/mail_services.h"
#include "data/query.h"
#include "mail/orvane_mail_listener.h"

class TMailProcedures;
class TDMFoldMon;

// The Word and Excel files of the treasury's incoming folders, as the window of document files
// lists them (full paths, folder by folder). The window binds OnChanged; until it
// exists the list is kept here alone.
class TMailDocList : public QStringListModel {
 public:
  // The file the user chose last; kept when a refresh still lists it, cleared otherwise.
  QString SelectedFile;
  // The window is shown (the list is not empty).
  bool Visible = false;
  // After each refresh: the window shows or hides itself, focuses its list and hands the
  // focus back to the main window.
  std::function<void(TMailDocList&)> OnChanged;
};

class TMailData : public QObject, public IBudgetCryptSource {
  Q_OBJECT
 public:
  explicit TMailData(QObject* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TMailData() override;

  // The treasury listener (24000), the accounting-program listener (11000, its masks
  // "?<UNN>*.000") and the listener of other parties' documents (25000).
  TOrvaneMailListener* Mail() const { return mail_.get(); }
  TOrvaneMailListener* MailBuh() const { return mailBuh_.get(); }
  TOrvaneMailListener* MailFreeDocs() const { return mailFreeDocs_.get(); }
  // Files for the accounting program get the data set's year in their extension (the
  // accounting send sets it for the length of a send).
  bool IsYearToFile = false;
  // The mail procedures with the mail and log transactions; null without the main data module.
  TMailProcedures* Procedures() const { return procedures_.get(); }
  // The e-document kinds of the domain 25000 whose files are taken in, with the folders of
  // the domain; during a check its current row is the kind being read.
  data::Query ibqEDocCardTheMask;

  // A listener of the domain with the module's procedures, clock and progress; a domain
  // without a mail-folder row falls back to 24000 (24000 is not looked up).
  std::unique_ptr<TOrvaneMailListener> CreateListener(int domain);
  // Where every listener reports its progress (the main window's log); nothing is reported
  // while the program closes.
  void SetProgress(ListenerProgressEvent event) { progress_ = std::move(event); }

  // The budget options of the treasury listener from the main options of the current owner;
  // the main data module's IsCryptDocBudget answers from them afterwards.
  void LoadBudgetOptions();
  std::optional<TBudgetCryptOptions> BudgetCryptOptions(int budget) const override;

  // The check of the incoming mail: nothing while another window than the main window is
  // active; the treasury folders (skipped while Mail is busy), the accounting folder and the
  // list of office documents. True when the treasury check loaded files.
  bool CheckMail(bool verbose);
  // The accounting program's folder through a listener of its own; false when the domain
  // 11000 has no mail folders.
  bool CheckAccountingMail();
  // The documents of other parties, one folder check per kind of the domain 25000 that the
  // current budget takes (budget 1 the kinds addressed to 1, any other budget the others);
  // true when the domain has kinds with masks.
  bool CheckThirdPartyMail();
  // The files "*.<owner UNP>" of the treasury listener's outgoing folders that exist; true
  // when there are any.
  bool ListOutgoingFiles(QStringList& list);
  // Lists the office documents ("*.doc*;*.xls*") of the treasury listener's incoming folders
  // unless it is busy; the list shows only when it is not empty. Answers false.
  bool RefreshMailDocList();
  TMailDocList MailDocList;
  // The files the last treasury check processed.
  QStringList TreasuryProcessedFiles;

  // ---- What the module asks of its surroundings (tests put their own).
  // A window other than the main window is active: the real one asks the application for its
  // modal or active window; notices shown without taking the focus do not count.
  std::function<bool()> OtherWindowActive;
  // The treasury masks of the owner.
  std::function<QString()> DefaultMasks;
  // A listener's folder check over the masks; the files it processed are appended to the
  // list when one is given.
  std::function<bool(TOrvaneMailListener& listener, const QString& masks, bool verbose, QStringList* processed)>
      FolderCheck;

  // ---- The folder monitor, created by the main window's first showing.
  TDMFoldMon* FoldMon() const { return foldMon_.get(); }
  void CreateFolderMonitor();
  void FreeFolderMonitor();
  // Raises the change count of every watched folder of the treasury and the accounting program
  // (each queued while fewer than two of its checks wait).
  void CountFolderChanges();
  // A check of any of the three listeners runs.
  bool AnyListenerBusy() const;

 private:
  class FoldMonBinding;
  const Clock& clock_;
  std::unique_ptr<TMailProcedures> procedures_;
  std::unique_ptr<TOrvaneMailListener> mail_, mailBuh_, mailFreeDocs_;
  std::unique_ptr<FoldMonBinding> binding_;
  std::unique_ptr<TDMFoldMon> foldMon_;
  ListenerProgressEvent progress_;
  // The accounting-program masks of the owner.
  QString accountingMasks() const;
};

// The one instance; null before the program creates it.
extern TMailData* MailData;
