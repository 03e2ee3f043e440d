// The checks of a contract-terms record: its header, its classification rows and its payment
// schedule, with the coloured report of what failed.
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

#include "contracts/contract_check_log.h"
#include "contracts/dm_contracts_add_info.h"
#include "data/field.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

class Report {
 public:
  Report(IContractCheckLog* log, int size) : log_(log), size_(size) {}
  void Line(const QString& text, const QColor& color = kBlack) {
    if (log_) log_->WriteLine(text, size_, false, color);
  }
  void Error(const QString& text) { Line(text, kRed); }
  void Big(const QString& text, bool bold, const QColor& color) {
    if (log_) log_->WriteLine(text, size_ + 1, bold, color);
  }
  IContractCheckLog* log() const { return log_; }
  int size() const { return size_; }

 private:
  IContractCheckLog* log_;
  int size_;
};

// A value of the current row as text, empty without the field or the row.
QString Text(const data::DataSet& t, const char* field) {
  if (!t.Active() || t.IsEmpty()) return {};
  const data::Field* f = t.FindField(QLatin1String(field));
  return f ? f->AsString() : QString();
}

// Rounded half away from zero to two decimals, as the "#.##" and "0.00" formats round.
double Round2(double v) { return std::round(v * 100.0 + (v >= 0 ? 1e-9 : -1e-9)) / 100.0; }

// Posts a pending edit, keeps the current row and the display still while the rows are walked.
class RowWalk {
 public:
  explicit RowWalk(data::DataSet& t) : t_(t) {
    if (t_.Editing()) t_.Post();
    here_ = t_.GetBookmark();
    t_.DisableControls();
  }
  ~RowWalk() {
    if (t_.Active() && !t_.IsEmpty() && t_.BookmarkValid(here_)) t_.GotoBookmark(here_);
    t_.EnableControls();
  }

 private:
  data::DataSet& t_;
  data::Bookmark here_ = 0;
};

struct CodeRule {
  const char* field;
  int most;
  const char* message;
};

const CodeRule kCodeRules[] = {
    {"CHAPTER", 3, ": поле \"Гл\" должно быть не более 3 цифр."},
    {"SECTION", 2, ": поле \"Рд\" должно быть не более 2 цифр."},
    {"SUBSECTION", 2, ": поле \"ПРд\" должно быть не более 2 цифр."},
    {"DVIEW", 2, ": поле \"Вид\" должно быть не более 2 цифр."},
    {"PARAGRAPH", 3, ": поле \"Пар\" должно быть не более 3 цифр."},
    {"PROGRAM", 2, ": поле \"Пр\" должно быть не более 2 цифр."},
    {"SUBPROGRAM", 2, ": поле \"ПП\" должно быть не более 2 цифр."},
    {"DCATEGORY", 1, ": поле \"Кт\" должно быть не более 1 цифры."},
    // The article and subarticle labels are written with a Latin C, as the office's texts are.
    {"ARTICLE", 2, ": поле \"Cт\" должно быть не более 2 цифр."},
    {"SUBARTICLE", 2, ": поле \"ПCт\" должно быть не более 2 цифр."},
    {"ITEM", 2, ": поле Эл должно быть не более 2 цифр."},
};

const char* const kDuplicateFields[] = {"UNK",     "FINYEAR",    "CHAPTER",    "SECTION", "SUBSECTION",
                                        "DVIEW",   "PARAGRAPH",  "PROGRAM",    "SUBPROGRAM", "DCATEGORY",
                                        "ARTICLE", "SUBARTICLE", "ITEM"};

}  // namespace

void WriteLogLine(QTextEdit* logEdit, const QString& text, int size, bool bold, const QColor& color) {
  if (!logEdit) return;
  QTextCursor cursor(logEdit->document());
  cursor.movePosition(QTextCursor::End);
  const QTextCharFormat previous = logEdit->currentCharFormat();
  QTextBlockFormat block;
  block.setTextIndent(10);
  if (!logEdit->document()->isEmpty()) cursor.insertBlock(block);
  else cursor.setBlockFormat(block);
  QTextCharFormat format;
  format.setForeground(color);
  format.setFontPointSize(size);
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  cursor.insertText(text, format);
  logEdit->setTextCursor(cursor);
  logEdit->setCurrentCharFormat(previous);
  logEdit->ensureCursorVisible();
  if (QScrollBar* bar = logEdit->verticalScrollBar()) bar->setValue(bar->maximum());
}

bool TDMContractsAddInfo::CheckRequiredFields(TSIBSQLItem* item, IContractCheckLog* log, int size) {
  if (!item || !item->IsOpen(false)) return true;
  data::MemTable& t = *item->MemTable();
  try {
    if (t.Editing()) t.Post();
  } catch (const std::exception&) {
    // A refused post leaves the row as it is; its values are checked all the same.
  }
  QString listName = item->DisplayName + QStringLiteral("_NotNull");
  if (t.FindField(QStringLiteral("RESIDENT"))) {
    QString resident;
    if (!t.IsEmpty()) {
      RowWalk walk(t);
      t.First();
      resident = t.FieldByName(QStringLiteral("RESIDENT")).AsString().trimmed();
    }
    if (resident != QLatin1String("1")) listName = item->DisplayName + QStringLiteral("_NonRes_NotNull");
  }
  TStringsItem* list = ListCol.FindList(listName);
  if (!list) return false;
  const bool verbose = ListCol.FindList(QStringLiteral("Log")) != nullptr;
  const bool child = item->GetMasterItem() != nullptr;
  Report report(log, size);
  bool ok = true;
  RowWalk walk(t);
  int n = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    ++n;
    for (const QString& line : list->List) {
      const int comma = line.indexOf(QLatin1Char(','));
      const QString name = (comma >= 0 ? line.left(comma) : line).trimmed();
      const data::Field* f = name.isEmpty() ? nullptr : t.FindField(name);
      if (!f || !f->AsString().trimmed().isEmpty()) continue;
      ok = false;
      if (!verbose) continue;
      const QString label = comma >= 0 ? line.mid(comma + 1) : QString();
      const QString text = QStringLiteral("Поле: ") + label + QStringLiteral(" - должно быть заполнено.");
      report.Error(child ? QStringLiteral("Строка %1: ").arg(n) + text : text);
    }
  }
  return ok;
}

bool TDMContractsAddInfo::CheckNonZeroSums(const QString& field, TSIBSQLItem* item, IContractCheckLog* log, int size) {
  if (!item || !item->IsOpen(false)) return false;
  data::MemTable& t = *item->MemTable();
  Report report(log, size);
  bool ok = true;
  RowWalk walk(t);
  int n = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    ++n;
    const data::Field* f = t.FindField(field);
    if (!f || f->IsNull() || f->AsString().trimmed().isEmpty() || f->AsFloat() != 0.0) continue;
    report.Error(QStringLiteral("Строка %1: Поле СУММА должно быть больше нуля .").arg(n));
    ok = false;
  }
  return ok;
}

void TDMContractsAddInfo::SyncPayTypeCodes() {
  if (!MtContrPay.Active() || MtContrPay.IsEmpty()) return;
  const TStringsItem* types = ListCol.FindList(QStringLiteral("TypePay"));
  const QStringList list = types ? types->List : QStringList();
  RowWalk walk(MtContrPay);
  for (MtContrPay.First(); !MtContrPay.Eof(); MtContrPay.Next()) {
    const QString letter = Text(MtContrPay, "Action").trimmed().toUpper();
    if (letter != QLatin1String("A") && letter != QLatin1String("E")) continue;
    const int code = int(list.indexOf(Text(MtContrPay, "TYPE_PAY_TEXT"))) + 1;
    MtContrPay.Edit();
    MtContrPay.FieldByName(QStringLiteral("TYPE_PAY")).SetAsInteger(code);
    MtContrPay.Post();
  }
}

bool TDMContractsAddInfo::CheckContract(IContractCheckLog* log, int size) {
  Report report(log, size);
  const double price = Text(MtContr, "CONTRACT_PRICE").isEmpty() ? 0.0
                                                                   : MtContr.FieldByName(QStringLiteral("CONTRACT_PRICE")).AsFloat();

  // The header.
  report.Line(QString());
  report.Line(QString());
  report.Line(QStringLiteral("Договор:"));
  bool contractOk = CheckRequiredFields(ItemContr, log, size);
  const QString term = Text(MtContr, "CONTRACT_EXECUTIONTERM").trimmed();
  const QString days = Text(MtContr, "CONTRACT_EXECUTIONTERMDAYS").trimmed();
  if (term.isEmpty() && days.isEmpty()) {
    report.Error(QStringLiteral("Срок исполнения договора или календарные дни должны быть заполнены."));
    contractOk = false;
  } else if (!term.isEmpty() && !days.isEmpty()) {
    report.Error(QStringLiteral("Должно быть заполнено только одно поле. «Срок исполнения договора» или «количество дней»"));
    contractOk = false;
  }
  if (days == QLatin1String("0")) {
    report.Error(QStringLiteral("Срок исполнения договора (календарные дни) - должен быть больше нуля."));
    contractOk = false;
  }
  const int resident = Text(MtContr, "RESIDENT").trimmed().toInt();
  if (resident > 1 || resident < 0) {
    report.Error(QStringLiteral("Не заполнен признак \"РЕЗИДЕНТ\"."));
    contractOk = false;
  }
  if (term.isEmpty() && !days.isEmpty()) {
    const QString typeDays = Text(MtContr, "TYPE_DAYS").trimmed();
    if (typeDays != QLatin1String("1") && typeDays != QLatin1String("2")) {
      report.Error(QStringLiteral("Не заполнен признак \"тип дней\"."));
      contractOk = false;
    }
  }
  if (resident == 1) {
    if (!ItemSprProviders->IsOpen(true)) ItemSprProviders->Open();
    const QVariantList wanted = {Text(MtContr, "PROVIDER_UNP"), Text(MtContr, "PROVIDER_ACCOUNT"),
                                 Text(MtContr, "PROVIDER_BANKCODE")};
    bool found = false;
    if (MtSpr_Providers.Active() && !MtSpr_Providers.IsEmpty()) {
      RowWalk walk(MtSpr_Providers);
      found = MtSpr_Providers.Locate(QStringLiteral("UNNCODE;ACCOUNTPROVIDER;BANKCODEPROVIDER"), wanted,
                                     data::LocateOptions{true, false});
    }
    if (!found) {
      report.Error(QStringLiteral("Комбинация: УНП-СЧЁТ-КОД БАНКА не найдена в справочнике поставщиков."));
      contractOk = false;
    }
  } else {
    const std::pair<const char*, const char*> fields[] = {
        {"PROVIDER_TITLE", "Поле \"НАИМЕНОВАНИЕ\" должно быть заполнено."},
        {"PROVIDER_BANKCODE", "Поле \"БАНК ПОСТАВЩИКА\" должно быть заполенено."},
        {"PROVIDER_BANKNAME", "Наименование банка поставщика должно быть заполнено."},
        {"PROVIDER_ACCOUNT", "Поле \"СЧЁТ ПОСТАВЩИКА\" должно быть заполнено."},
    };
    for (const auto& [field, message] : fields)
      if (Text(MtContr, field).trimmed().isEmpty()) {
        report.Error(QString::fromUtf8(message));
        contractOk = false;
      }
  }
  if (contractOk) report.Line(QStringLiteral("--успешно --"), kGreen);

  // The classification rows.
  report.Line(QString());
  report.Line(QStringLiteral("Классификация:"));
  bool itemsOk = CheckRequiredFields(ItemContrItems, log, size);
  const bool itemsOpen = ItemContrItems->IsOpen(false);
  if (!itemsOpen) {
    itemsOk = false;
  } else if (MtContrItems.IsEmpty()) {
    report.Error(QStringLiteral("Не указана классификация "));
    itemsOk = false;
  }
  if (itemsOpen && !MtContrItems.IsEmpty()) {
    RowWalk walk(MtContrItems);
    int n = 0;
    for (MtContrItems.First(); !MtContrItems.Eof(); MtContrItems.Next()) {
      ++n;
      const QString row = QStringLiteral("Строка %1").arg(n);
      if (Text(MtContrItems, "FINID").trimmed().size() != 5) {
        report.Error(row + QStringLiteral(": неверно указан код бюджета (5 знаков)."));
        itemsOk = false;
      }
      if (Text(MtContrItems, "FINYEAR").trimmed().size() != 4) {
        report.Error(row + QStringLiteral(": неверно указан год."));
        itemsOk = false;
      }
      for (const CodeRule& rule : kCodeRules)
        if (Text(MtContrItems, rule.field).trimmed().size() > rule.most) {
          report.Error(row + QString::fromUtf8(rule.message));
          itemsOk = false;
        }
    }
  }
  if (!CheckNonZeroSums(QStringLiteral("TOTALSUM"), ItemContrItems, log, size)) itemsOk = false;
  if (itemsOpen && !MtContrItems.IsEmpty()) {
    // Positive sums are rounded in place to what the office receives; a sum that rounds to
    // nothing counts as 0.
    double total = 0;
    RowWalk walk(MtContrItems);
    for (MtContrItems.First(); !MtContrItems.Eof(); MtContrItems.Next()) {
      data::Field& sum = MtContrItems.FieldByName(QStringLiteral("TOTALSUM"));
      const double value = sum.IsNull() ? 0.0 : sum.AsFloat();
      if (value <= 0) continue;
      const double rounded = Round2(value);
      if (rounded != value) {
        MtContrItems.Edit();
        sum.SetAsFloat(rounded);
        MtContrItems.Post();
      }
      total += rounded;
    }
    if (Round2(total) != Round2(price)) {
      report.Error(QStringLiteral("Сумма по классификации должна быть равна сумме договора."));
      itemsOk = false;
    }
  } else {
    itemsOk = false;
  }
  if (itemsOpen && !MtContrItems.IsEmpty()) {
    std::vector<QStringList> keys;
    {
      RowWalk walk(MtContrItems);
      for (MtContrItems.First(); !MtContrItems.Eof(); MtContrItems.Next()) {
        QStringList key;
        for (const char* field : kDuplicateFields) key << Text(MtContrItems, field);
        keys.push_back(key);
      }
    }
    for (size_t i = 0; i < keys.size(); ++i)
      for (size_t j = 0; j < keys.size(); ++j)
        if (i != j && keys[i] == keys[j]) {
          report.Error(QStringLiteral("Дублирование строки: %1").arg(i + 1));
          itemsOk = false;
          break;
        }
  }
  if (itemsOk) report.Line(QStringLiteral("- успешно --"), kGreen);

  // The payment schedule.
  report.Line(QString());
  report.Line(QStringLiteral("График платежей:"));
  bool payOk = CheckRequiredFields(ItemContrPay, log, size);
  if (!CheckNonZeroSums(QStringLiteral("SUM_PAY"), ItemContrPay, log, size)) payOk = false;
  SyncPayTypeCodes();
  if (ItemContrPay->IsOpen(true)) {
    double advances = 0;
    RowWalk walk(MtContrPay);
    for (MtContrPay.First(); !MtContrPay.Eof(); MtContrPay.Next())
      if (Text(MtContrPay, "TYPE_PAY").trimmed() == QLatin1String("1"))
        advances += MtContrPay.FieldByName(QStringLiteral("SUM_PAY")).AsFloat();
    if (Round2(advances) > Round2(price)) {
      report.Error(QStringLiteral("Сумма авансовых платежей не должна превышать сумму договора."));
      payOk = false;
    }
  }
  if (payOk) report.Line(QStringLiteral("--успешно --"), kGreen);

  const bool ok = contractOk && itemsOk && payOk;
  report.Line(QString());
  report.Big(QStringLiteral("Документ в состоянии: "), false, kBlack);
  report.Big(ok ? QStringLiteral("   \"БЕЗ ОШИБОК\"") : QStringLiteral("   \"ОШИБОЧНЫЙ\""), true, ok ? kGreen : kRed);
  return ok;
}

int TDMContractsAddInfo::CheckBeforeEDoc() {
  if (!MtContr.Active() || MtContr.IsEmpty()) return csNew;
  const int state = MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger();
  if (state != csChecked) return state;
  if (CheckContract(nullptr, 8)) return csChecked;
  MtContr.Edit();
  MtContr.FieldByName(QStringLiteral("STATECODE")).SetAsInteger(csNew);
  MtContr.Post();
  IBList.SaveItem(ItemContr);
  RememberLoadedContract();
  return csNew;
}
