#pragma once
// The base window of the simple registered documents (correction requests, purchase
// statements, cancellation requests, cash-correction requests): a header row with, for some,
// detail rows, a number from a registration procedure, a state and an e-document that the
// user signs. The window owns what they share: registering, loading, locking the editors,
// validating and saving in its own transaction, deleting, signing and withdrawing the
// signature, the status bar and the list of open check messages.
//
// A descendant binds dsMain (and dsItems) to cached datasets over its selects, names the
// registration procedure in spRegNewDoc, gives its always-read-only editors the dynamic
// property "tag" 1, sets DocCaption, EDocCode and CheckCurrency in its FormCreate after the
// base's, gives acPrint a handler and overrides SaveEDocument.
//
//   TfrmRegData::ShowDocument<TfrmRegNotice>(-1);   // registers a new one and shows it
#include <QLabel>
#include <QStringList>
#include <functional>
#include <memory>

#include "data/dataset.h"
#include "data/query.h"
#include "framework/ui/orvane_form.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TInfoLabel;

namespace data {
class CachedDataSet;
}
namespace db {
class Transaction;
}

// False for none; a cached dataset while it is being edited or holds changes not yet written;
// another dataset while it is being edited.
bool IsDataSetModified(data::DataSet* dataSet);
// The changes of a cached dataset (an open edit posted first) written in the transaction,
// which the caller commits; nothing for none or another dataset.
void ApplyDataSetUpdates(data::DataSet* dataSet, db::Transaction& transaction);

class TfrmRegData : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmRegData(QWidget* owner = nullptr);
  ~TfrmRegData() override;

  // Opens the document in a new modal window of the class: -1 registers a new one first. The
  // window is freed also when an error passes; errors (a refused registration, the database's)
  // reach the caller, and then no window is shown.
  template <class T>
  static bool ShowDocument(int id) {
    TFormPtr<T> window = CreateForm<T>();
    if (id == -1) id = window->RegisterNewDocument();
    window->LoadDocument(id);
    window->exec();
    return true;
  }

  // The operations a descendant may replace, in this order.
  virtual int RegisterNewDocument();
  virtual bool ValidateDocument();
  virtual int GetDocId();
  virtual bool CanRegister();
  virtual void LoadDocument(int id);
  virtual void LockForm();
  virtual void UnlockForm();
  virtual void SaveEDocument(int id) = 0;

  data::DataSet* GetMainDataSet() const { return dsMain.GetDataSet(); }
  data::DataSet* GetItemsDataSet() const { return dsItems.GetDataSet(); }
  int GetStateDocCode() const;
  void SetStateDocCode(int value);
  // The check messages: a message that holds again is removed; a failing one moves to the end
  // (a new one beeps first).
  void UpdateError(const QString& message, bool ok);
  void AddError(const QString& message);
  bool RemoveError(const QString& message);
  const QStringList& Errors() const { return ErrorStack; }

  QToolBar* tbtnMain;
  QToolButton* tbtnNewAltConstr;
  QToolButton* tbtnSave;
  QToolButton* tbtnDel;
  QToolButton* tbtnPrint;
  QToolButton* tbtnOnSign;
  QToolButton* tbtnUnSign;
  QAction* acNew;
  QAction* acSave;
  QAction* acPrint;
  QAction* acDel;
  QAction* acOnSign;
  QAction* acUnOnSign;
  QMenu* pmUnOnSign;
  QAction* miUnPrepare;
  QStatusBar* stbMain;
  QLabel* stbPanels[3];
  TInfoLabel* ilblInfo;
  data::DataSource dsMain;
  data::DataSource dsItems;
  // Registration, save and delete; on the main data module's connection.
  std::unique_ptr<db::Transaction> ibTransactMain;
  data::Query ibSQL;
  // The name of the registration procedure (SETID, FINID, OWNERID, USERNAME, FORCENEWDOC →
  // DOCID); a descendant's constant, never a user's text.
  QString spRegNewDoc;

  QString DocCaption;
  int EDocCode = 0;
  bool CheckCurrency = false;

  // The error beep of a new failing message (tests count it).
  std::function<void()> ErrorBeep;

  // The update of the actions: the window's own rule first, then each action's.
  void UpdateActions() override;

  // The handlers, reachable without a user.
  virtual void acNewExecute();
  virtual void acSaveExecute();
  virtual void acDelExecute();
  virtual void acOnSignExecute();
  virtual void acUnOnSignExecute();
  virtual void acPrintExecute() {}
  // Whether the window may close now; asks to save pending changes.
  virtual bool FormCloseQuery();

 protected:
  void FormCreate() override;
  void FormDestroy() override;
  void FormShow() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  virtual void alMainUpdate() {}
  virtual void acSaveUpdate();
  virtual void acDelUpdate();
  virtual void acOnSignUpdate();
  virtual void acUnOnSignUpdate();
  virtual void dsMainStateChange();
  virtual void ilblInfoMouseDown();
  virtual void OnErrorStackChange();

  // Where a descendant puts its editors, between the tool bar and the info label.
  QVBoxLayout* ClientLayout() const { return client_; }
  // A field of the main data set's current row; null when it is closed or has none.
  data::Field* MainField(const QString& name) const;
  // The query behind the main data set (its provider, or itself); null when none.
  data::Query* MainQuery() const;

  QStringList ErrorStack;

  // Building blocks of the descendants' windows.
  static QLabel* Label(QWidget* parent, const char* name, const QString& text);
  // A data-aware editor of the field, with its "tag" (1: always read-only).
  template <class T>
  static T* Editor(QWidget* parent, const char* name, data::DataSource* source, const char* field, int tag = 0) {
    auto* e = new T(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDataSource(source);
    e->SetDataField(QLatin1String(field));
    e->setProperty("tag", tag);
    return e;
  }
  // The names a register window's row shows beside its codes: the state's, STATEDOCCODENAME by
  // STATEDOCCODE, and the organisation's under NAME by FINID and the row's column ORGKEY; looked
  // up in the main data module's lists when there is one.
  static data::Field* AddStateNameLookup(data::DataSet& ds);
  static data::Field* AddOrgNameLookup(data::DataSet& ds, const QString& name, const QString& orgKey);
  // A date editor's text without a date: blank or the bare mask.
  static bool EmptyDateText(const QString& text);
  // Rolls the transaction back quietly; the error that led there is the one to report.
  static void RollbackQuietly(db::Transaction& tr);
  // A text editor of the descendant's own, locked or unlocked the way the window's data
  // editors are: read-only on the button face colour.
  void LockTextEditor(QPlainTextEdit* editor, bool locked);

 private:
  void lockEditors(bool locked);
  void paintLocked(QWidget* editor, bool locked);
  QVBoxLayout* client_;
  bool closing_ = false;
};
