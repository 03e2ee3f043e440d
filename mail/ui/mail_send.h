#pragma once
// "Исходящая почта": the documents and e-documents of the current data set and owner that
// can go to the treasury office, grouped by finance body and kind. The operator signs and
// unsigns them, includes them into the next packet and takes them out, one row or a whole
// group, opens a document in its editor and starts the forming of the packet files and
// requests. The rules live in MailSendEnabling and MailSendRowActions.
//
//   ShowMailSend();   // or TfrmSharedData::Execute<TfrmMailSend>()
#include <QSet>

#include "core/dm.h"
#include <memory>

#include "core/clock.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "framework/ui/form_shared_data.h"
#include "mail/ui/mail_send_rules.h"

class QMenu;
class QToolButton;
class TColumnEh;
struct TColCellParamsEh;

class TfrmMailSend : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmMailSend(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmMailSend() override;

  db::Transaction IBTransactSend;
  data::Query ibqMailSend;
  data::Query ibqMailTotal;
  data::Query IBQEcpOpt;
  data::MemTable MemT;
  QToolBar* tbrSelect;
  QToolButton* tbtnSend;
  QMenu* pmSend;
  QAction *acPrepare, *acUnPrepare, *acECP, *acUnEcp, *acOpenDoc, *acSend, *acSendRepeat, *acSendMail, *acSendMailBux;

  QMenu* NFont;
  QAction *NFontSmall, *NFontMedium, *NFontLarge;
  int FontSize = 8;

  bool CryptDocMode = false;
  QStringList IncludedIds;
  MailSendEnabling Rules{MemT};
  MailSendRowActions RowActions{*DM, ibqMailSend};

  bool SendingAllowed() const { return MailSendingAllowed(clock_.now().date()); }
  void ReloadCopy();
  void ClearFilterCache() { Rules.ClearFilterCache(); }
  // Opens the current row's document in its editor through the main window's openers; the
  // opener's name, or empty when nothing was asked for.
  QString OpenDocument();
  void acPrepareExecute();
  void acSendExecute();
  void dbgMainGetCellParams(TColumnEh& column, TColCellParamsEh& params);
  void UpdateActions() override;
  // The three font items (tags 8, 10, 12).
  void NFontSmallClick(int size);
  void FSSavePlacement();
  // The static footers: the groups' total sum and the number of document rows.
  void UpdateFooters();

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  QAction* newAction(const char* name, const QString& caption);
  void ibqMailSendBeforeOpen(data::DataSet& dataSet);
  void ibqMailSendAfterOpen(data::DataSet& dataSet);
  void reopen();
  const Clock& clock_;
};

void ShowMailSend();
