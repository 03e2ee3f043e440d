#include "contracts/contract_editor_rules.h"

#include <QFile>
#include <algorithm>

#include "common/codec.h"
#include "common/format.h"
#include "core/fileutils.h"
#include "data/field.h"
#include "data/memtable.h"
#include "framework/sib_sql_list.h"

namespace contract_editor {

namespace {

const char* const kCodes[] = {"CHAPTER", "SECTION",    "SUBSECTION", "DVIEW", "PARAGRAPH",
                              "PROGRAM", "SUBPROGRAM", "ARTICLE",    "SUBARTICLE", "ITEM"};

bool Blank(const data::DataSet& rows, const char* field) {
  const data::Field* f = rows.FindField(QLatin1String(field));
  return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}

template <class Pred>
int RemoveRows(data::DataSet& rows, Pred empty) {
  if (!rows.Active() || rows.IsEmpty()) return 0;
  if (rows.Editing()) rows.Post();
  int removed = 0;
  rows.First();
  while (!rows.Eof()) {
    if (empty(rows)) {
      rows.Delete();
      ++removed;
    } else {
      rows.Next();
    }
  }
  rows.First();
  return removed;
}

bool LocateText(data::DataSet& rows, const char* field, const QString& value) {
  const QString wanted = value.trimmed().toUpper();
  const data::Field* f = rows.FindField(QLatin1String(field));
  if (wanted.isEmpty() || !f) return false;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (f->AsString().trimmed().toUpper() == wanted) return true;
  return false;
}

}  // namespace

int StateAfterSave(int state, bool passed) {
  if (!passed) return -1;
  return state == -1 || state == -2 || state == -3 ? 0 : state;
}

int StateAfterCheck(int state, bool passed) {
  if (!passed) return -1;
  return state == -1 || state == -2 ? 0 : state;
}

bool SaveEnabled(bool modified, bool rowEditing, int state) { return modified || rowEditing || state == -1; }

bool SaveMarkedRows(TSIBSQLItem& item) {
  data::MemTable* rows = item.MemTable();
  if (!rows || !rows->Active()) return false;
  rows->CheckBrowseMode();
  if (rows->IsEmpty() || !rows->FindField(QStringLiteral("Action"))) return true;
  const data::Bookmark at = rows->GetBookmark();
  bool stored = true;
  rows->DisableControls();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (rows->FieldByName(QStringLiteral("Action")).AsString().isEmpty()) continue;
    if (!item.SaveRecord()) {
      stored = false;
      break;
    }
  }
  if (stored && rows->BookmarkValid(at)) rows->GotoBookmark(at);
  rows->EnableControls();
  return stored;
}

int PayPaneHeight(int scoresPaneHeight, int roomBelowCard) {
  if (scoresPaneHeight >= 150) return -1;
  return std::max(roomBelowCard / 2 - 80, 0);
}

int RemoveEmptyScoreRows(data::DataSet& rows) {
  return RemoveRows(rows, [](const data::DataSet& r) {
    for (const char* code : kCodes)
      if (!Blank(r, code)) return false;
    return true;
  });
}

int RemoveEmptyPayRows(data::DataSet& rows) {
  return RemoveRows(rows, [](const data::DataSet& r) {
    const data::Field* type = r.FindField(QStringLiteral("TYPE_PAY"));
    return type && type->AsString().trimmed() == QLatin1String("0") && Blank(r, "DATE_PAY") && Blank(r, "SUM_PAY");
  });
}

bool LocateProvider(data::DataSet& providers, const QString& unp, const QString& account, const QString& bankCode) {
  if (!providers.Active() || providers.IsEmpty()) return false;
  if (LocateText(providers, "UNNCODE", unp) || LocateText(providers, "ACCOUNTPROVIDER", account) ||
      LocateText(providers, "BANKCODEPROVIDER", bankCode))
    return true;
  providers.First();
  return true;
}

void ApplyProvider(const data::DataSet& providers, data::DataSet& record) {
  if (!record.Editing()) record.Edit();
  auto text = [&providers](const char* name) { return providers.FieldByName(QLatin1String(name)).AsString(); };
  record.FieldByName(QStringLiteral("PROVIDER_TITLE")).SetAsString(text("NAME").trimmed());
  record.FieldByName(QStringLiteral("PROVIDER_UNP")).SetAsString(text("UNNCODE"));
  record.FieldByName(QStringLiteral("PROVIDER_ACCOUNT")).SetAsString(text("ACCOUNTPROVIDER"));
  record.FieldByName(QStringLiteral("PROVIDER_BANKCODE")).SetAsString(text("BANKCODEPROVIDER"));
  record.FieldByName(QStringLiteral("PROVIDER_BANKNAME")).SetAsString(text("BANK_NAME").trimmed());
  record.Post();
}

QString GridTotal(data::DataSet& rows, const QString& field) {
  if (!rows.Active() || rows.IsEmpty() || rows.Editing()) return {};
  const data::Field* f = rows.FindField(field);
  if (!f) return {};
  const data::Bookmark here = rows.GetBookmark();
  rows.DisableControls();
  Currency sum = 0;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (!f->IsNull()) sum += CurrencyFromDouble(f->AsFloat());
  if (rows.BookmarkValid(here)) rows.GotoBookmark(here);
  rows.EnableControls();
  return FormatCurr(QStringLiteral(",0.00"), sum);
}

bool TPaymentTermsList::Add(const QString& text) {
  const QString entry = text.trimmed();
  if (entry.isEmpty() || Items.contains(entry)) return false;
  Items.prepend(entry);
  while (Items.size() > kMaxEntries) Items.removeLast();
  return true;
}

void TPaymentTermsList::Load(const QString& fileName) {
  Items.clear();
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return;
  for (QString line : win1251::toUnicode(f.readAll()).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.isEmpty()) Items << line;
  }
}

void TPaymentTermsList::Save(const QString& fileName) const {
  QByteArray bytes;
  for (const QString& line : Items) bytes += win1251::fromUnicode(line) + "\r\n";
  WriteFileAtomically(fileName, bytes);
}

}  // namespace contract_editor
