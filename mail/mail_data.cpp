#include "mail/mail_data.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include "common/strutils.h"
#include "core/app_settings.h"
#include "data/memtable.h"
#include "mail/fold_mon.h"
#include "mail/edoc_card_text.h"
#include "mail/mail_procedures.h"

TMailData* MailData = nullptr;

// The folder monitor's view of the module.
class TMailData::FoldMonBinding : public TFoldMonMail {
 public:
  explicit FoldMonBinding(TMailData& data) : data_(data) {}
  bool AnyListenerBusy() const override { return data_.AnyListenerBusy(); }
  void ReportProgress(const QString& domainName) override { data_.Mail()->DoProgress(lmInfo, domainName); }
  bool CheckTreasuryMail() override {
    data_.TreasuryProcessedFiles.clear();
    return data_.FolderCheck(*data_.Mail(), data_.DefaultMasks(), true, &data_.TreasuryProcessedFiles);
  }
  bool CheckThirdPartyMail() override { return data_.CheckThirdPartyMail(); }
  bool PrepareAccountingMail() override {
    accountingMasks_ = data_.accountingMasks();
    return data_.MailBuh()->DomenCode() == DomenBuh;
  }
  bool CheckAccountingMail() override { return data_.FolderCheck(*data_.MailBuh(), accountingMasks_, true, nullptr); }

 private:
  TMailData& data_;
  QString accountingMasks_;
};

namespace {

// The hourglass for the length of a check, where there is a screen to show it on.
class WaitCursor {
 public:
  WaitCursor() : on_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (on_) QApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool on_;
};

// The folder of an entry "receiver=folder" or "folder", resolved.
QString entryFolder(const QString& entry) {
  const qsizetype eq = entry.indexOf(u'=');
  return ResolveMailPath(eq >= 0 ? entry.mid(eq + 1).trimmed() : entry.trimmed());
}

}  // namespace

TMailData::TMailData(QObject* owner, const Clock& clock) : QObject(owner), clock_(clock) {
  if (!MailData) MailData = this;
  OtherWindowActive = [] {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (QApplication::activeModalWidget()) return true;
    const QWidget* active = QApplication::activeWindow();
    if (!active || active->objectName() == QLatin1String("frmMain")) return false;
    // Notices that slide in beside the work (tool windows shown without taking the focus) do
    // not count.
    return active->windowType() != Qt::Tool && active->windowType() != Qt::ToolTip &&
           !active->testAttribute(Qt::WA_ShowWithoutActivating);
  };
  DefaultMasks = [] { return TOrvaneMailListener::GetDefaultMasks(); };
  FolderCheck = [](TOrvaneMailListener& listener, const QString& masks, bool verbose, QStringList* processed) {
    listener.MaskFiles = masks;
    const bool result = listener.CheckMail(verbose);
    if (processed) *processed << listener.ProcessedFiles;
    return result;
  };
  ibqEDocCardTheMask.SetSQL(QStringLiteral(
      "select d.ID, d.EDOCCODE, d.DOMENCODEFROM, d.DOMENCODETO, d.VIEWCODE, d.COUNTSIGN, d.FILEMASK,\n"
      "       m.MAILIN, m.MAILOUT, m.MAILARCH, m.MAILERR\n"
      "from V_EDOCDETAIL d join MAILPATH m on m.DOMENCODE = d.DOMENCODEFROM\n"
      "where m.DOMENCODE = :DOMENCODE and coalesce(d.FILEMASK, '') <> ''\n"
      "order by d.DOMENCODETO, d.EDOCCODE"));
  if (DM) {
    procedures_ = std::make_unique<TMailProcedures>(DM->IBDB);
    ibqEDocCardTheMask.Database = &DM->IBDB;
    ibqEDocCardTheMask.Transaction = &DM->IBTransactRead;
  }
  mail_ = CreateListener(DomenTreasury);
  mailBuh_ = CreateListener(DomenBuh);
  mailFreeDocs_ = CreateListener(DomenFreeDocs);
  // The accounting program's files follow the treasury listener's AllBudget setting.
  mailBuh_->TreasuryListener = mail_.get();
  binding_ = std::make_unique<FoldMonBinding>(*this);
  LoadBudgetOptions();
  // The day log lies in the treasury listener's archive folder.
  if (DM && !mail_->ArchivePath.isEmpty()) DM->SetLogDirName(ResolveMailPath(mail_->ArchivePath));
}

TMailData::~TMailData() {
  FreeFolderMonitor();
  // The main data module's own options answer again.
  if (DM && DM->BudgetCryptSource() == this) DM->SetBudgetCryptSource(nullptr);
  if (MailData == this) MailData = nullptr;
}

std::unique_ptr<TOrvaneMailListener> TMailData::CreateListener(int domain) {
  auto listener = std::make_unique<TOrvaneMailListener>();
  bool known = domain == DomenTreasury;
  if (!known && DM && DM->cdsMailPath.Active())
    known = DM->cdsMailPath.Lookup(QStringLiteral("DOMENCODE"), {domain}, QStringLiteral("DOMENCODE")).isValid();
  listener->SetClock(clock_);
  listener->SetProcedures(procedures_.get());
  listener->SetDomenCode(known ? domain : DomenTreasury);
  listener->OnProgress = [this](TMailListener&, int kind, const QString& message) {
    if (!AppClosing && progress_) progress_(kind, message);
  };
  listener->OnReloadBudgetOptions = [this] { LoadBudgetOptions(); };
  // A document of other parties is wrapped with the card of the file mask being checked.
  listener->FreeDocCardText = [this] {
    return DM ? MakeEDocCardText(*DM, EDocMaskRowOf(ibqEDocCardTheMask), clock_.now().date()) : QString();
  };
  return listener;
}

QString TMailData::accountingMasks() const {
  return TDMFoldMon::AccountingMasks(DM ? DM->OwnerUnp.trimmed().toInt() : 0);
}

// ---------------------------------------------------------------- budget options

void TMailData::LoadBudgetOptions() {
  if (!DM || !DM->IBDB.connected()) return;
  DM->SelectBudget(DM->Budget);
  std::vector<TBudgetOption> options;
  data::MemTable& rows = DM->cdsOptions;
  if (rows.Active()) {
    // The options are shared: their current row goes back to the current budget.
    rows.DisableControls();
    struct Restore {
      data::MemTable& t;
      ~Restore() {
        if (!t.IsEmpty() && !t.Locate(QStringLiteral("BUDGET"), DM->Budget)) t.First();
        t.EnableControls();
      }
    } restore{rows};
    for (rows.First(); !rows.Eof(); rows.Next())
      options.push_back({rows.FieldByName(QStringLiteral("BUDGET")).AsInteger(),
                         rows.FieldByName(QStringLiteral("CRYPTFILE")).AsInteger() == 1,
                         rows.FieldByName(QStringLiteral("CRYPTDOC")).AsInteger() == 1});
  }
  mail_->BudgetOptions = std::move(options);
  DM->SetBudgetCryptSource(this);
}

std::optional<TBudgetCryptOptions> TMailData::BudgetCryptOptions(int budget) const {
  for (const TBudgetOption& o : mail_->BudgetOptions)
    if (o.Budget == budget) return TBudgetCryptOptions{o.Budget, o.CryptFile ? 1 : 0, o.CryptDoc ? 1 : 0};
  return std::nullopt;
}

// ---------------------------------------------------------------- checks

bool TMailData::CheckMail(bool verbose) {
  if (OtherWindowActive && OtherWindowActive()) return false;
  bool result = false;
  {
    WaitCursor wait;
    if (!mail_->Busy) {
      TreasuryProcessedFiles.clear();
      result = FolderCheck(*mail_, DefaultMasks(), verbose, &TreasuryProcessedFiles);
    }
    CheckAccountingMail();
    RefreshMailDocList();
  }
  QCoreApplication::processEvents();
  return result;
}

bool TMailData::CheckAccountingMail() {
  std::unique_ptr<TOrvaneMailListener> listener = CreateListener(DomenBuh);
  listener->TreasuryListener = mail_.get();
  struct Unbind {
    TOrvaneMailListener& l;
    ~Unbind() { l.OnProgress = nullptr; }
  } unbind{*listener};
  if (listener->DomenCode() != DomenBuh) return false;
  return FolderCheck(*listener, accountingMasks(), true, nullptr);
}

bool TMailData::CheckThirdPartyMail() {
  if (!DM || !DM->IBDB.connected()) return false;
  std::unique_ptr<TOrvaneMailListener> listener = CreateListener(DomenFreeDocs);
  data::Query& kinds = ibqEDocCardTheMask;
  struct Done {
    TOrvaneMailListener& l;
    data::Query& q;
    ~Done() {
      q.Close();
      l.OnProgress = nullptr;
    }
  } done{*listener, kinds};
  kinds.Close();
  kinds.ParamByName(QStringLiteral("DOMENCODE")).SetAsInteger(DomenFreeDocs);
  kinds.Open();
  const bool any = !kinds.IsEmpty();
  const bool budgetOne = DM->Budget == 1;
  for (kinds.First(); !kinds.Eof(); kinds.Next()) {
    const bool toOne = kinds.FieldByName(QStringLiteral("DOMENCODETO")).AsInteger() == 1;
    if (toOne != budgetOne) continue;
    FolderCheck(*listener, kinds.FieldByName(QStringLiteral("FILEMASK")).AsString(), true, nullptr);
  }
  return any;
}

bool TMailData::ListOutgoingFiles(QStringList& list) {
  list.clear();
  const QString mask = QStringLiteral("*.") + (DM ? DM->OwnerUnp.trimmed() : QString());
  for (const QString& entry : mail_->OutFolders.Strings()) {
    const QString folder = entryFolder(entry);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) FindMailFiles(folder, mask, list);
  }
  return !list.isEmpty();
}

bool TMailData::RefreshMailDocList() {
  if (mail_->Busy) return false;
  QStringList files;
  for (const QString& entry : mail_->InFolders.Strings()) {
    const QString folder = TMailListener::GetInFolderPath(entry);
    if (QFileInfo(folder).isDir()) FindMailFiles(folder, QStringLiteral("*.doc*;*.xls*"), files);
  }
  if (!files.contains(MailDocList.SelectedFile)) MailDocList.SelectedFile.clear();
  MailDocList.setStringList(files);
  MailDocList.Visible = !files.isEmpty();
  if (MailDocList.OnChanged) MailDocList.OnChanged(MailDocList);
  return false;
}

// ---------------------------------------------------------------- folder monitor

void TMailData::CreateFolderMonitor() {
  if (foldMon_ || !DM) return;
  foldMon_ = std::make_unique<TDMFoldMon>(*binding_, DM->ibqMailPath, &DM->ibqDomen, clock_);
}

void TMailData::FreeFolderMonitor() { foldMon_.reset(); }

void TMailData::CountFolderChanges() {
  if (!foldMon_) return;
  for (int i = 0; i < foldMon_->FolderCount(); ++i) {
    TFoldMon* folder = foldMon_->Folder(i);
    if (folder->DomainCode() == DomenTreasury || folder->DomainCode() == DomenBuh) folder->FolderChange();
  }
}

bool TMailData::AnyListenerBusy() const { return mail_->Busy || mailBuh_->Busy || mailFreeDocs_->Busy; }
