// The register's record operations: the one routine that runs the editor in all its modes,
// duplicates in the same and into the next data set, new supplementary agreements, turning a
// contract into an agreement of another contract and back, and the contract of a found agreement.
#include <QApplication>

#include "common/msgbox.h"
#include "contracts/ui/contracts_add_info.h"
#include "contracts/ui/form_contract_edit.h"
#include "contracts/ui/select_contracts_add_info.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "data/field.h"
#include "db/error.h"
#include "common/logsink.h"

using namespace contract_register;

namespace {

QVariant KeyOf(const QString& key) {
  bool ok = false;
  const qlonglong id = key.trimmed().toLongLong(&ok);
  return ok ? QVariant(id) : QVariant(key);
}

}  // namespace

// ---- the record operations

void TfrmContractsAddInfo::OpenEditor(EditorMode mode) {
  ResetFormatSettings();
  if (!m_.ItemContr) return;
  const bool agreement = IsAgreementMode(mode);
  // The details' grids leave the rows while the editor has them, and come back on every path;
  // the window is the module's listener again once the editor is gone.
  GrdScores->SetDataSource(nullptr);
  GrdPay->SetDataSource(nullptr);
  struct Reattach {
    TfrmContractsAddInfo& w;
    ~Reattach() {
      w.GrdScores->SetDataSource(&w.m_.DSContrItems);
      w.GrdPay->SetDataSource(&w.m_.DSPay);
      w.m_.Listener = &w;
    }
  } reattach{*this};
  const QString remembered = m_.LastContractId;
  bool stored = false;
  {
    TFormPtr<TfrmContractsAddInfoEdit> editor = CreateForm<TfrmContractsAddInfoEdit>(this);
    editor->setWindowTitle(EditorCaption(mode));
    data::MemTable& c = m_.MtContr;
    auto set = [&c](const char* field, const QVariant& value) {
      if (!c.Editing()) c.Edit();
      c.FieldByName(QLatin1String(field)).SetValue(value);
    };
    switch (mode) {
      case EditorMode::NewContract:
        m_.LastContractId.clear();
        editor->acCopy->setEnabled(false);
        m_.SetXmlTemplate(m_.ItemContr);
        m_.ItemContr->Reopen();
        m_.ItemContr->Append();
        break;
      case EditorMode::EditContract:
      case EditorMode::EditAgreement: break;
      case EditorMode::CopyContract:
        set("STATECODE", int(csChecked));
        c.Post();
        break;
      case EditorMode::CopyAgreement:
        set("STATECODE", int(csChecked));
        set("PARENTCONTRGUID", m_.MtContrViewDop.FieldByName(QStringLiteral("PARENTCONTRGUID")).AsString());
        c.Post();
        break;
      case EditorMode::NewAgreement:
        set("STATECODE", int(csChecked));
        set("PARENTCONTRGUID", m_.MtContrView.FieldByName(QStringLiteral("CONTR_GUID")).AsString());
        c.Post();
        break;
    }
    const bool record = m_.ItemContr->IsOpen(true);
    if (record && !c.Editing()) c.Edit();
    editor->ShowStateIndicator();
    if (record) m_.LastContractId = c.FieldByName(QStringLiteral("ID")).AsString();
    if (mode == EditorMode::NewContract && record) {
      set("RESIDENT", -1);
      set("TYPE_DAYS", -1);
    }
    editor->LbTypeContr->setText(KindLabel(mode));
    editor->LbTypeContr->setAutoFillBackground(true);
    QPalette p = editor->LbTypeContr->palette();
    p.setColor(QPalette::Window, KindColor(mode));
    editor->LbTypeContr->setPalette(p);
    for (data::MemTable* t : {&m_.MtContr, &m_.MtContrItems, &m_.MtContrPay}) {
      t->SortFields.clear();
      t->ClearSortOptions();
    }
    editor->Modified = record && c.FieldByName(QStringLiteral("STATECODE")).AsInteger() == csFromFile;
    if (RunEditor) RunEditor(*editor);
    else editor->exec();
  }
  bool ok = false;
  stored = m_.LastContractId.trimmed().toLongLong(&ok) > 0 && ok;
  (void)remembered;
  if (stored) reopenStored(agreement);
  else Refresh(agreement ? GrdViewDop : GrdView);
}

void TfrmContractsAddInfo::reopenStored(bool agreements) {
  const QString key = m_.LastContractId;
  TDBGridEh* grid = agreements ? GrdViewDop : GrdView;
  TSIBSQLItem* item = itemOf(grid);
  data::MemTable& t = tableOf(grid);
  const QString sortFields = t.SortFields;
  const bool descending = t.SortDescending, caseInsensitive = t.SortCaseInsensitive;
  m_.DrivingItem = item;
  enableLists(false);
  struct Enable {
    TfrmContractsAddInfo& w;
    ~Enable() { w.enableLists(true); }
  } enable{*this};
  if (m_.MtContr.Active() && m_.MtContr.Editing()) m_.MtContr.Cancel();
  try {
    if (!agreements) {
      m_.TimerMode = 1;
      m_.SyncAgreements = false;
      const bool keep = m_.KeepViewSql;
      m_.KeepViewSql = true;
      struct Back {
        TDMContractsAddInfo& m;
        bool keep;
        ~Back() {
          m.SyncAgreements = true;
          m.KeepViewSql = keep;
        }
      } back{m_, keep};
      item->Reopen();
    } else {
      m_.TimerMode = 2;
      item->Reopen();
    }
  } catch (const db::Error& e) {
    LogError(e.text());
    return;
  }
  if (!sortFields.isEmpty() && t.Active()) t.SortOn(sortFields, descending, caseInsensitive);
  m_.LastContractId = key;
  if (t.Active()) t.Locate(QStringLiteral("ID"), KeyOf(key));
  m_.LastContractId = key;
  m_.TimerMode = agreements ? 2 : 1;
  m_.ShowDelay.Restart();
  m_.TimerShow.start();
}

void TfrmContractsAddInfo::Duplicate(TDBGridEh* grid) {
  if (!hasRows(grid)) return;
  const bool agreements = grid == GrdViewDop;
  SyncCurrentRecord(grid);
  const QString key = currentKey(grid);
  if (!m_.CopyContractThroughXml(true, !agreements, true)) return;
  OpenEditor(agreements ? EditorMode::CopyAgreement : EditorMode::CopyContract);
  ShowStateColors();
  if (agreements) {
    LocateSavedAgreement(key);
    return;
  }
  bool ok = false;
  if (m_.LastContractId.toLongLong(&ok) < 0 && ok && m_.MtContrView.Active())
    m_.MtContrView.Locate(QStringLiteral("ID"), KeyOf(key));
  SyncCurrentRecord(GrdView);
}

void TfrmContractsAddInfo::DuplicateNextYear(TDBGridEh* grid) {
  if (!hasRows(grid) || !DM) return;
  const bool agreements = grid == GrdViewDop;
  const int next = m_.TargetSetId(false);
  if (next == DM->SetId) return;
  m_.ItemYears->Reopen();
  const int year = m_.YearOfSet(next);
  SyncCurrentRecord(grid);
  const QString key = currentKey(grid);
  if (!m_.CopyContractThroughXml(true, !agreements, false)) return;
  m_.MtContr.Edit();
  m_.MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(csNew);
  m_.MtContr.Post();
  // A store that fails has shown the server's error and leaves nothing of the copy.
  if (m_.StoreReplacing(QString()))
    MsgBox(QStringLiteral("Копия документа создана в ") + QString::number(year) + QStringLiteral(" году.") +
               QStringLiteral("\r\n") + QStringLiteral("№ (ID) = ") + m_.MtContr.FieldByName(QStringLiteral("ID")).AsString() +
               QStringLiteral(" в состоянии \"ОШИБОЧНЫЙ\"."),
           QString(), mb::OK | mb::ICONINFORMATION);
  data::MemTable& t = tableOf(grid);
  if (t.Active()) t.Locate(QStringLiteral("ID"), KeyOf(key));
  SyncCurrentRecord(grid);
  ShowStateColors();
}

void TfrmContractsAddInfo::NewAgreement() {
  if (!hasRows(GrdView) || !AgreementsAllowed(rowState(GrdView))) return;
  if (hasRows(GrdViewDop)) {
    // A copy of the latest agreement: by contract date, the higher key on the same date.
    m_.MtContrViewDop.SortOn(QStringLiteral("CONTRACT_DATE;ID"), false, true);
    m_.MtContrViewDop.Last();
    SyncCurrentRecord(GrdViewDop);
    const QString key = currentKey(GrdViewDop);
    m_.SetXmlTemplate(m_.ItemContr);
    if (!m_.CopyContractThroughXml(true, true, true)) return;
    OpenEditor(EditorMode::CopyAgreement);
    ShowStateColors();
    LocateSavedAgreement(key);
    return;
  }
  SyncCurrentRecord(GrdView);
  if (!m_.CopyContractThroughXml(true, true, true)) return;
  OpenEditor(EditorMode::NewAgreement);
  ShowStateColors();
  LocateSavedAgreement(QString());
  SyncCurrentRecord(hasRows(GrdViewDop) ? GrdViewDop : GrdView);
}

void TfrmContractsAddInfo::LocateSavedAgreement(const QString& oldKey) {
  const QString last = m_.LastContractId.trimmed();
  bool ok = false;
  const qlonglong id = last.toLongLong(&ok);
  if (!last.isEmpty() && ok && id >= 0) {
    if (m_.MtContrViewDop.Active() && m_.MtContrViewDop.Locate(QStringLiteral("ID"), id)) {
      SyncCurrentRecord(GrdViewDop);
      return;
    }
    Refresh(GrdView);
    if (m_.MtContrView.Active()) m_.MtContrView.Locate(QStringLiteral("ID"), id);
    SyncCurrentRecord(GrdView);
    return;
  }
  if (ok && id < 0 && !oldKey.isEmpty()) {
    if (m_.MtContrViewDop.Active()) m_.MtContrViewDop.Locate(QStringLiteral("ID"), KeyOf(oldKey));
    SyncCurrentRecord(GrdViewDop);
  }
}

void TfrmContractsAddInfo::SaveAsAgreement() {
  if (!m_.ItemContr->IsOpen(true)) return;
  const QString id = m_.MtContr.FieldByName(QStringLiteral("ID")).AsString();
  QString guid, chosenId;
  if (PickContract) PickContract(id, guid, chosenId);
  else TfrmSelectContractsAddInfo::SelectContract(id, guid, chosenId);
  if (!guid.isEmpty()) {
    m_.MtContr.Edit();
    m_.MtContr.FieldByName(QStringLiteral("PARENTCONTRGUID")).SetAsString(guid);
    m_.MtContr.Post();
    // A refused store leaves the record a contract: the refresh shows what the database holds.
    m_.IBList.SaveItem(m_.ItemContr);
    m_.LastContractId = chosenId;
    Refresh(GrdView);
    SyncCurrentRecord(GrdView);
    if (m_.MtContrView.Active() && m_.MtContrView.Locate(QStringLiteral("ID"), KeyOf(chosenId))) {
      SyncCurrentRecord(GrdView);
      if (m_.MtContrViewDop.Active()) m_.MtContrViewDop.Locate(QStringLiteral("ID"), KeyOf(id));
    }
  }
  SyncCurrentRecord(GrdViewDop);
}

void TfrmContractsAddInfo::SaveAsContract() {
  if (!m_.ItemContr->IsOpen(true)) return;
  const QString id = m_.MtContr.FieldByName(QStringLiteral("ID")).AsString();
  m_.MtContr.Edit();
  m_.MtContr.FieldByName(QStringLiteral("PARENTCONTRGUID")).Clear();
  m_.MtContr.Post();
  m_.IBList.SaveItem(m_.ItemContr);
  Refresh(GrdView);
  if (hasRows(GrdView)) {
    m_.MtContrView.Locate(QStringLiteral("ID"), KeyOf(id));
    SyncCurrentRecord(GrdView);
    return;
  }
  Refresh(GrdViewDop);
  SyncCurrentRecord(GrdViewDop);
}

void TfrmContractsAddInfo::GotoContract() {
  const bool rows = hasRows(GrdViewDop);
  const QString key = rows ? currentKey(GrdViewDop) : QString();
  const QString parent = rows ? m_.MtContrViewDop.FieldByName(QStringLiteral("PARENTCONTRGUID")).AsString() : QString();
  // The GUID came with a file: it is bound, and only the log shows it in the text.
  m_.KeepContractOfGuid(parent);
  ClearGridFilter(GrdView);
  m_.KeepViewSql = true;
  m_.ItemContrView->Reopen();
  SyncCurrentRecord(GrdView);
  if (!key.isEmpty() && m_.MtContrViewDop.Active()) m_.MtContrViewDop.Locate(QStringLiteral("ID"), KeyOf(key));
}
