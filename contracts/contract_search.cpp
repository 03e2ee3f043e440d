// The contract search of the contracts data module: the condition that the criteria row
// makes, the criteria file between runs of the program, and the two "Отбор" actions.
#include <QBuffer>
#include <QFile>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/winapierror.h"
#include "data/field.h"

namespace {

bool IsSearchText(data::FieldType t) {
  using data::FieldType;
  return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo || t == FieldType::FmtMemo;
}
bool IsSearchNumber(data::FieldType t) {
  using data::FieldType;
  return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD;
}
bool IsSearchInteger(data::FieldType t) {
  using data::FieldType;
  return t == FieldType::Integer || t == FieldType::Smallint || t == FieldType::Word;
}
bool IsSearchDate(data::FieldType t) {
  using data::FieldType;
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

QString Joined(const QString& text, const QString& part) {
  return text.isEmpty() ? part : text + QStringLiteral(" and ") + part;
}

}  // namespace

QString TDMContractsAddInfo::AgreementSearchSuffix() {
  return QStringLiteral(" and ((C.PARENTCONTRGUID IS NOT NULL) AND (C.PARENTCONTRGUID <>  ''))");
}

TContractCondition TDMContractsAddInfo::BuildSearchCondition(bool currentSet) {
  TContractCondition c;
  if (MtSearch.Editing()) MtSearch.Post();
  if (!ItemContrSearch || !ItemContrSearch->IsOpen(true)) return c;
  for (int i = 0; i < MtSearch.FieldCount(); ++i) {
    const data::Field& f = *MtSearch.GetField(i);
    if (f.FieldName().compare(QLatin1String("ACTION"), Qt::CaseInsensitive) == 0) continue;
    const QString value = f.AsString();
    if (value.isEmpty()) continue;
    const data::FieldType type = f.DataType();
    const QString param = QStringLiteral("SRCH%1").arg(c.Params.size() + 1);
    QString text;
    QVariant bound;
    if (IsSearchText(type)) {
      text = QStringLiteral("(") + f.FieldName() + QStringLiteral("'%") + value + QStringLiteral("%')");
      // The column is compared upper case, so is the value.
      bound = QStringLiteral("%") + value.toUpper() + QStringLiteral("%");
    } else if (IsSearchNumber(type)) {
      text = QStringLiteral("(") + f.FieldName() + QLatin1Char('\'') + QString(value).replace(QLatin1Char(','), QLatin1Char('.')) +
             QStringLiteral("')");
      bound = f.AsFloat();
    } else if (IsSearchInteger(type)) {
      text = QStringLiteral("(") + f.FieldName() + QLatin1Char('\'') + value + QStringLiteral("')");
      bound = f.AsInteger();
    } else if (IsSearchDate(type)) {
      text = QStringLiteral("(") + f.FieldName() + QLatin1Char('\'') + value + QStringLiteral("')");
      bound = type == data::FieldType::Date ? QVariant(f.AsDate()) : QVariant(f.AsDateTime());
    } else {
      continue;
    }
    c.Text = Joined(c.Text, text);
    c.Fragment = Joined(c.Fragment, QStringLiteral("(") + f.FieldName() + QStringLiteral(" :") + param + QStringLiteral(")"));
    c.Params.emplace_back(param, bound);
  }
  if (currentSet) {
    c.Text = Joined(c.Text, QStringLiteral(" (c.SetId = %1)").arg(dm_.SetId));
    c.Fragment = Joined(c.Fragment, QStringLiteral(" (c.SetId = :SRCH_SETID)"));
    c.Params.emplace_back(QStringLiteral("SRCH_SETID"), dm_.SetId);
  }
  c.Text = Joined(c.Text, QStringLiteral(" (c.FINID = %1) and (c.OWNERID = %2)").arg(dm_.FinId).arg(dm_.OwnerUnp));
  c.Fragment = Joined(c.Fragment, QStringLiteral(" (c.FINID = :SRCH_FINID) and (c.OWNERID = :SRCH_OWNERID)"));
  c.Params.emplace_back(QStringLiteral("SRCH_FINID"), dm_.FinId);
  c.Params.emplace_back(QStringLiteral("SRCH_OWNERID"), dm_.GetOwnerId());
  return c;
}

bool TDMContractsAddInfo::ApplySearchCondition(QStringList& lines, const QString& condition, bool agreements) {
  if (condition.isEmpty()) return false;
  for (QString& line : lines) {
    if (line.trimmed() != QLatin1String("1=1")) continue;
    line.replace(QStringLiteral("1=1"), agreements ? condition + AgreementSearchSuffix() : condition);
    return true;
  }
  return false;
}

void TDMContractsAddInfo::ClearSearchCriteria() {
  if (!ItemContrSearch || !ItemContrSearch->IsOpen(false)) return;
  if (MtSearch.Editing()) MtSearch.Cancel();
  MtSearch.EmptyTable();
  MtSearch.Append();
}

bool TDMContractsAddInfo::LoadSearchCriteria() {
  if (!ItemContrSearch || !ItemContrSearch->IsOpen(false)) return false;
  if (MtSearch.Editing()) MtSearch.Post();
  if (QFile::exists(ContractSearchFile)) {
    try {
      // Loading into the open table keeps its own columns: a column of the file that the
      // item does not define is skipped. The file's rows replace the table's.
      MtSearch.EmptyTable();
      MtSearch.LoadFromFile(ContractSearchFile);
    } catch (const data::DataError& e) {
      MsgBox(QStringLiteral("Не удалось прочитать условия поиска из файла \"%1\": %2\nПоиск начнётся с пустыми условиями.")
                 .arg(ContractSearchFile, QString::fromUtf8(e.what())),
             QStringLiteral("Ошибка"), mb::OK | mb::ICONERROR);
      MtSearch.EmptyTable();
    }
  }
  if (MtSearch.IsEmpty()) {
    MtSearch.Append();
  } else {
    MtSearch.First();
    MtSearch.Edit();
  }
  return true;
}

bool TDMContractsAddInfo::SaveSearchCriteria(QString* error) {
  if (!ItemContrSearch || !ItemContrSearch->IsOpen(true)) return true;
  if (MtSearch.Editing()) MtSearch.Post();
  try {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    MtSearch.SaveToStream(buffer);
    WriteFileAtomically(ContractSearchFile, buffer.data(), WriteDurability::Unsynced);
    return true;
  } catch (const std::runtime_error& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
}

int TDMContractsAddInfo::SearchContracts() {
  if (!ListCol.FindList(QStringLiteral("contrview"))) return -1;
  if (Listener) Listener->BeforeSearch();
  KeepViewSql = false;
  const QString key = ItemContr->IsOpen(true) ? MtContr.FieldByName(QStringLiteral("ID")).AsString() : QString();
  int result = -1;
  bool currentSet = true;
  LoadSearchCriteria();
  const bool ok = ShowSearchWindow && ShowSearchWindow(false, currentSet);
  SaveSearchCriteria();
  if (ok) {
    result = 0;
    ContractCondition = BuildSearchCondition(currentSet);
    RefreshContracts();
  } else if (!ItemContr->IsOpen(false)) {
    RefreshContracts();
  }
  if (!key.isEmpty() && ItemContrView->IsOpen(true) &&
      MtContrView.Locate(QStringLiteral("ID"), QVariant(key.toLongLong())) && key != MtContr.FieldByName(QStringLiteral("ID")).AsString()) {
    LastContractId = key;
    ItemContr->Reopen();
  }
  if (Listener) Listener->AfterSearch();
  return result;
}

int TDMContractsAddInfo::SearchAgreements() {
  if (!ListCol.FindList(QStringLiteral("contrviewdop"))) return -1;
  if (Listener) Listener->BeforeSearch();
  KeepViewSql = false;
  const QString key = ItemContrViewDop->IsOpen(true) ? MtContrViewDop.FieldByName(QStringLiteral("ID")).AsString() : QString();
  int result = -1;
  bool currentSet = true;
  LoadSearchCriteria();
  const bool ok = ShowSearchWindow && ShowSearchWindow(true, currentSet);
  SaveSearchCriteria();
  if (ok) {
    result = 0;
    ItemContrView->Close(false);
    ContractCondition.Clear();
    ContractCondition.Text = ContractCondition.Fragment = QStringLiteral(" c.ID = -1");
    ItemContrView->Open();
    AgreementCondition = BuildSearchCondition(currentSet);
    AgreementCondition.Text += AgreementSearchSuffix();
    AgreementCondition.Fragment += AgreementSearchSuffix();
    ItemContrViewDop->Reopen();
    // The first agreement becomes the current record.
    DrivingItem = ItemContrViewDop;
    MtContrViewDop.First();
    LastContractId = ItemContrViewDop->IsOpen(true) ? MtContrViewDop.FieldByName(QStringLiteral("ID")).AsString() : QString();
    TimerMode = 2;
    ShowDelay.Restart();
    SyncCurrentRecord();
  } else {
    if (!ItemContr->IsOpen(false)) RefreshContracts();
    if (!key.isEmpty() && ItemContrViewDop->IsOpen(true))
      MtContrViewDop.Locate(QStringLiteral("ID"), QVariant(key.toLongLong()));
  }
  if (Listener) Listener->AfterSearch();
  return result;
}
