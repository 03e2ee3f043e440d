#include "reference/dm_exp_xls.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "common/format.h"
#include "common/msgbox.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/log_thread.h"
#include "core/secret.h"
#include "data/memtable.h"
#include "data/query_prefetch.h"
#include "framework/db_glue.h"
#include "framework/sib_sql_list.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "reference/dm_xls.h"
#include "reference/money/money_service.h"
#include "reference/progress_pace.h"
#include "reference/ui/form_progress.h"

QPointer<TDmExpXls> DmExpXls;

namespace {

constexpr int kShowNormal = 1;

// Puts a dataset back on the row it stood on.
class RowKeeper {
 public:
  explicit RowKeeper(data::DataSet& set) : set_(set), active_(set.Active()) {
    if (active_) mark_ = set.GetBookmark();
  }
  ~RowKeeper() {
    try {
      if (active_ && set_.Active() && set_.BookmarkValid(mark_)) set_.GotoBookmark(mark_);
    } catch (...) {
    }
  }
  RowKeeper(const RowKeeper&) = delete;
  RowKeeper& operator=(const RowKeeper&) = delete;

 private:
  data::DataSet& set_;
  bool active_;
  data::Bookmark mark_{};
};

// The controls of a dataset stay quiet while the export walks its rows.
struct QuietControls {
  explicit QuietControls(data::DataSet& s) : set(s) { set.DisableControls(); }
  ~QuietControls() { set.EnableControls(); }
  data::DataSet& set;
};

QString fieldText(const data::DataSet& set, const char* name) {
  const data::Field* f = set.FindField(QLatin1String(name));
  return f ? f->AsString() : QString();
}

double numberOf(const QString& text) {
  QString plain = text.trimmed();
  plain.replace(FormatSettings().DecimalSeparator, u'.');
  return plain.toDouble();
}

// A number as the statement writes it before formatting: two decimals, the program's separator.
QString plainNumber(double value) {
  return QString::number(value, 'f', 2).replace(u'.', FormatSettings().DecimalSeparator);
}

QString moneyText(const QString& text) { return FormatMoneyText(text, u','); }

double rowHeight(const QString& text, double longer, double otherwise) { return text.size() > 230 ? longer : otherwise; }

}  // namespace

// The breakdown is opened again for every line of a statement (on copies that keep this).
TDmExpXls::TDmExpXls(QObject* parent) : QObject(parent) { QrClassDetail.KeepPrepared = true; }

void TDmExpXls::DeleteOldCopies() { ::DeleteOldCopies(); }

QString TDmExpXls::ArticleGroup(const QString& article, int budget) {
  bool ok = false;
  const int a = article.trimmed().toInt(&ok);
  if (!ok) return {};
  struct Range {
    int first, last;
    const char* group;
  };
  static const Range social[] = {{1, 3, "1"}, {4, 7, "2"}, {8, 9, "3"}};
  static const Range other[] = {{1, 39, "1"}, {40, 70, "2"}, {71, 89, "3"}, {90, 90, "4"}, {91, 94, "5"}, {95, 99, "6"}};
  const auto find = [a](const auto& ranges) -> QString {
    for (const Range& r : ranges)
      if (a >= r.first && a <= r.last) return QString::fromLatin1(r.group);
    return {};
  };
  return budget == 5 ? find(social) : find(other);
}

QString TDmExpXls::PayerInfoSql() {
  return QStringLiteral(
      "select first 1 t.unn as unncodepayer, t.name as namepayer, b.name as banknamepayer, ta.bankcodepayer, "
      "ta.accountpayer\n"
      "from TreasurysAccounts TA\n"
      "join PaymentDoc P on P.finid = TA.finid\n"
      "join MainOptions MO on MO.unn = P.ownerid and MO.treasurycode = TA.treasurycode and MO.budget = TA.budget\n"
      "left join v_ttreasury t on t.treasurycode = TA.treasurycode\n"
      "left join banks b on b.bankcode = TA.bankcodepayer\n"
      "where P.id = :ID and ta.statecode = 1\n"
      "and P.docdate between coalesce(ta.FROMDATE, '01.01.1900') and coalesce(TA.TODATE, '01.01.3000')");
}

void TDmExpXls::ExportPayDoc(QObject* registerForm) {
  DeleteOldCopies();
  QBuffer decoded;
  if (!SecDecodeFile(GetTemplateFolder() + QStringLiteral("PP.shb"), decoded)) {
    MsgBox(QStringLiteral("Ошибка распаковки шаблона"), QString(), mb::OK | mb::ICONERROR);
    return;
  }
  const QString xlsxName = TempSubFolder(QStringLiteral("ORVANETEMP")) + QStringLiteral("PP.xlsx");
  WriteFileAtomically(xlsxName, decoded.data(), WriteDurability::Unsynced);

  auto* window = qobject_cast<TfrmRegDocVBS0*>(registerForm);
  if (!window) return;
  RegDocVBS0Model& model = window->Model();
  data::MemTable& doc = model.MtDoc;
  data::MemTable& scores = model.MtScores;
  data::MemTable& refs = model.MTRef;
  RowKeeper keepDoc(doc), keepScores(scores), keepRefs(refs);

  QString copyName;
  std::unique_ptr<TDmXls> xls = OpenExcelCopy(xlsxName, copyName);
  if (!xls) return;
  TDmXls& x = *xls;
  const auto put = [&](int row, int col, const char* placeholder, const QString& value, int rowCount = 3, int colCount = 3) {
    return x.ReplaceText(row, rowCount, col, colCount, QString::fromUtf8(placeholder), value, true);
  };
  const auto has = [&](const char* name) { return doc.FindField(QLatin1String(name)) != nullptr; };
  const auto docText = [&](const char* name) { return doc.FieldByName(QLatin1String(name)).AsString(); };

  if (has("ALLSUMM")) put(5, 14, "$AllSumm", FormatMoneyText(docText("ALLSUMM"), u','));
  if (has("PERSONALNUMBER")) put(4, 30, "$PERSONALNUMBER", docText("PERSONALNUMBER"));
  if (has("DOCDATE")) put(4, 50, "$DOCDATE", docText("DOCDATE"));
  if (has("ALLSUMM")) put(7, 1, "$SUMPROPIS", money::AmountInWords(doc.FieldByName(QStringLiteral("ALLSUMM")).AsFloat()));
  if (has("CURRENCYCODE")) put(8, 83, "$CURRENCYCODE", docText("CURRENCYCODE"));
  if (has("NAMEORG")) {
    const QString name = docText("NAMEORG");
    if (put(9, 14, "$NAMEORG", name)) x.SetRowHeight(12, rowHeight(name, 18.1, 12.5));
  }
  put(10, 58, "$INN+UNN2", QStringLiteral("INN") + docText("UNN2"));
  put(48, 72, "$INN+UNN2", QStringLiteral("INN ") + docText("UNN2"));

  // The payer: the data list's temporary query, its text kept for the log.
  data::Query* payer = model.SqlList()->IBQueryTemp;
  bool payerRow = false;
  if (payer) {
    payer->Close();
    payer->SetSQL(PayerInfoSql());
    payer->ParamByName(QStringLiteral("ID")).SetValue(doc.FieldByName(QStringLiteral("ID")).Value());
    TrStart(payer->Transaction);
    payer->Open();
    payerRow = !payer->IsEmpty();
  }
  const auto payerText = [&](const char* name) { return payerRow ? payer->FieldByName(QLatin1String(name)).AsString() : QString(); };
  put(14, 39, "$INN+UNNCODEPAYER", payerRow ? QStringLiteral("INN") + payerText("UNNCODEPAYER") : QString());
  put(48, 23, "$INN+UNNCODEPAYER", payerRow ? QStringLiteral("INN ") + payerText("UNNCODEPAYER") : QString());
  put(14, 62, "$ACCOUNTPAYER", payerRow ? SplitIntoGroups(payerText("ACCOUNTPAYER"), 4) : QString());
  put(17, 62, "$BANKCODEPAYER", SplitIntoGroups(payerText("BANKCODEPAYER"), 3));
  {
    const QString name = payerText("NAMEPAYER");
    if (put(12, 14, "$NAMEPAYER", name)) x.SetRowHeight(12, rowHeight(name, 18.1, 12.5));
  }
  put(15, 16, "$BANKNAMEPAYER", payerText("BANKNAMEPAYER"));
  if (payer) payer->Close();

  if (has("NAMEBANKPROVIDER")) put(21, 15, "$NAMEBANKPROVIDER", docText("NAMEBANKPROVIDER"));
  if (has("BANKCODEPROVIDER")) put(24, 62, "$BANKCODEPROVIDER", SplitIntoGroups(docText("BANKCODEPROVIDER"), 3));
  if (has("NAMEPROVIDER")) {
    const QString name = docText("NAMEPROVIDER");
    if (put(25, 11, "$NAMEPROVIDER", name)) x.SetRowHeight(25, rowHeight(name, 18.1, 13.5));
  }
  if (has("ACCOUNTPROVIDER")) put(27, 62, "$ACCOUNTPROVIDER", SplitIntoGroups(docText("ACCOUNTPROVIDER"), 4));
  put(27, 39, "$BENEFST+UNPPROV", docText("BENEFICIARYSTATUS") + docText("UNPPROVIDER"));
  if (has("FBENEF_NAME")) {
    const QString name = docText("FBENEF_NAME");
    if (put(28, 11, "$FBENEF_NAME", name)) x.SetRowHeight(28, rowHeight(name, 15.1, 10.5));
  }
  put(30, 59, "$FBENEFST+FBENEFUNP", docText("FBENEF_STATUS") + docText("FBENEF_UNN"));
  put(48, 47, "$FBENEFST+FBENEFUNP", docText("FBENEF_STATUS") + u' ' + docText("FBENEF_UNN"));
  {
    const QString purpose = docText("ASSIGNMENT1") + u' ' + docText("ASSIGNMENT2");
    if (put(31, 11, "$lblNazPlat", purpose)) x.SetRowHeight(31, rowHeight(purpose, 8.1, 6.5));
  }
  if (has("KODPUR")) put(44, 26, "$KODPUR", docText("KODPUR"));
  if (has("KODKNP")) put(44, 62, "$KODKNP", docText("KODKNP"));
  if (has("ASSIGNMENTSYMBOL")) put(51, 24, "$ASSIGNMENTSYMBOL", docText("ASSIGNMENTSYMBOL"));
  if (has("DATECOMMIDITY")) {
    const data::Field& date = doc.FieldByName(QStringLiteral("DATECOMMIDITY"));
    put(3, 80, "$DATECOMM", date.IsNull() ? QString() : date.AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
  }
  put(18, 15, "dbtBankRecipient", QStringLiteral(" - "));

  // References from row 42: the row copied down once per further reference.
  const int refCount = refs.Active() ? refs.RecordCount() : 0;
  if (refCount > 0) {
    for (int i = 0; i < refCount - 2; ++i) x.InsertRow(43);
    x.CopyRow(42);
    for (int r = 43; r <= 41 + refCount; ++r) x.PasteSpecialRow(r);
    QuietControls quiet(refs);
    int row = 42;
    for (refs.First(); !refs.Eof(); refs.Next(), ++row)
      put(row, 26, "$REF",
          fieldText(refs, "TYPE_DOC_REF") + u' ' + fieldText(refs, "NUMBER_DOC_REF") + u' ' + fieldText(refs, "DATA_DOC_REF"));
  } else {
    put(42, 26, "$REF", QString());
    x.SetRowHeight(43, 2);
  }
  for (int r = 43; r <= 41 + refCount; ++r) put(r, 7, "Ссылочный документ:", QString());

  // Classification from row 39, one set per row.
  static const char* const kClass[] = {"$CHAPTER", "$SECTION", "$SUBSECTION", "$DVIEW", "$PARAGRAPH", "$PROGRAM",
                                       "$SUBPROGRAM", "$KT", "$ARTICLE", "$SUBARTICLE", "$ITEM", "$TOTALSUM"};
  static const char* const kColumns[] = {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM",
                                         "SUBPROGRAM", nullptr, "ARTICLE", "SUBARTICLE", "ITEM", "TOTALSUM"};
  static const int kWalk[] = {15, 21, 26, 32, 38, 44, 49, 56, 60, 65, 71, 79};
  static const int kEmpty[] = {16, 21, 26, 32, 38, 44, 49, 56, 60, 65, 71, 81};
  const int classCount = scores.Active() ? scores.RecordCount() : 0;
  if (classCount > 0) {
    if (classCount >= 2)
      for (int i = 0; i < classCount - 1; ++i) x.InsertRow(40);
    x.CopyRow(39);
    for (int r = 40; r <= 38 + classCount; ++r) x.PasteSpecialRow(r);
    QuietControls quiet(scores);
    const int budget = DM ? DM->Budget : 0;
    int k = 0;
    for (scores.First(); !scores.Eof(); scores.Next(), ++k) {
      for (int i = 0; i < 12; ++i) {
        const int row = 38 + k;
        if (i == 7) {
          put(row, kWalk[i], kClass[i], ArticleGroup(fieldText(scores, "ARTICLE"), budget), 3, 1);
          continue;
        }
        if (!scores.FindField(QLatin1String(kColumns[i]))) continue;
        if (i == 11)
          put(row, kWalk[i], kClass[i], FormatMoneyText(fieldText(scores, kColumns[i]), u','), 3, 3);
        else
          put(row, kWalk[i], kClass[i], fieldText(scores, kColumns[i]), 3, 1);
      }
    }
  } else {
    for (int i = 0; i < 12; ++i) put(38, kEmpty[i], kClass[i], QString());
  }

  x.CopyRow(1);
  x.PasteSpecialRow(1);
  x.SaveWorkbook();
  x.CloseWorkbook();
  x.QuitExcel();
  xls.reset();
  if (QFileInfo::exists(copyName)) ShellExecuteFile(copyName, QString(), QString(), kShowNormal);
}

bool TDmExpXls::cancelled() const { return FormProgress && FormProgress->Cancelled; }

bool TDmExpXls::statementText(TDmXls& x, int row, int col, const char* placeholder, const QString& value) {
  const QString name = QString::fromUtf8(placeholder);
  const bool found = x.ReplaceText(row, 3, col, 3, name, value, true);
  if (!found && MainLog) MainLog->AddError(name);
  return found;
}

void TDmExpXls::writeStatementLine(TDmXls& x, int p, bool debit, bool shown, double& total) {
  if (FormProgress && shown) FormProgress->UpdateElapsed();
  const data::Query& q = QrRepAccBO;
  const auto text = [&](const char* name) { return fieldText(q, name); };
  // Each field looked up once: a placeholder is written only when its field exists.
  const auto put = [&](const char* name, int col, const char* placeholder) {
    if (const data::Field* f = q.FindField(QLatin1String(name))) statementText(x, p, col, placeholder, f->AsString());
  };
  put("DATEBANK", 1, "$DATEBANK");
  if (const data::Field* f = q.FindField(QStringLiteral("DOCNUMBER"))) {
    const QString number = text("VIEWOPERATION").trimmed() == u"01"
                               ? text("TKNUMBER") + u'(' + text("DOCNUMBERTK") + QStringLiteral(", ") + f->AsString() + u')'
                               : f->AsString();
    statementText(x, p, 12, "$DOCNUMBER", number);
  }
  put("VIEWOPERATION", 30, "$VO");
  put("BANKCODE", 35, "$BANKCODE");
  put("ACCOUNT", 46, "$ACCOUNT");
  put("UNNPAYER", 77, "$UNNPAYER");
  const auto amount = [&](const char* field, const char* placeholder) {
    const data::Field* f = q.FindField(QLatin1String(field));
    if (!f) return;
    QString value = f->AsString();
    if (IsDecimalNumber(value))
      total += numberOf(value);
    else
      value = QStringLiteral("0");
    statementText(x, p, 105, placeholder, moneyText(value));
  };
  if (debit) {
    put("UNN2", 88, "$UNN2");
    amount("DEBITM", "$DEBITM");
    put("ASSIGNMENTSYMBOL", 99, "$ASSIGNMENTSYMBOL");
  } else {
    statementText(x, p, 88, "$UNN3", QString());
    amount("CREDITM", "$CREDITM");
    statementText(x, p, 99, "$BUDGETCODE", QString());
  }
}

void TDmExpXls::writeClassDetailRows(TDmXls& x, data::Query& d, int p, int t, bool debit, ProgressPace& pace, int& c) {
  if (!d.Active() || d.IsEmpty()) return;
  d.First();
  const char* amountField = debit ? "DEBIT" : "KREDIT";
  // The rows with an amount.
  while (!d.Eof()) {
    if (pace.Due()) QApplication::processEvents();
    const data::Field* amount = d.FindField(QLatin1String(amountField));
    if (!amount) return;
    if (amount->IsNull()) break;
    ++c;
    x.InsertRow(p + c);
    x.CopyRow(t + 1);
    x.PasteSpecialRow(p + c);
    statementText(x, p + c, 3, "$STRCLASSIF", fieldText(d, "NAME"));
    statementText(x, p + c, 105, debit ? "$SUMDEBIT" : "$SUMCREDIT", moneyText(amount->AsString()));
    if (cancelled()) return;
    d.Next();
  }
  if (d.Eof()) return;
  const auto block = [&](int first, const char* placeholder, double upTo124, double upTo230, double longer) {
    for (int i = 1; i <= 3; ++i) x.InsertRow(p + c + i);
    c += 3;
    x.CopyRows(first, first + 2);
    const int r = p + c - 2;
    x.SetRange(QStringLiteral("A") + QString::number(r), QString());
    x.PasteRows(r);
    const QString name = fieldText(d, "NAME");
    if (statementText(x, r, 3, placeholder, name))
      x.SetRowHeight(r, name.size() <= 124 ? upTo124 : name.size() <= 230 ? upTo230 : longer);
  };
  if (pace.Due()) QApplication::processEvents();
  if (cancelled()) return;
  if (debit) {
    block(t + 2, "$BENEFNAME", 4.5, 5.5, 8.1);
    d.Next();
    if (d.Eof()) return;
  }
  if (pace.Due()) QApplication::processEvents();
  if (cancelled()) return;
  block(t + 5, "$NAZN", 4.4, 10.3, 12.5);
}

void TDmExpXls::ExportStatement(StatementDialog& dialog, bool withClassDetail) {
  DeleteOldCopies();
  ShowProgress(dialog.DialogWindow(), std::nullopt, Qt::black);
  struct Hide {
    ~Hide() { HideProgress(); }
  } hide;
  const QString shb = GetTemplateFolder() + QStringLiteral("RepAccBO.shb");
  if (!QFileInfo::exists(shb)) {
    MsgBox(QStringLiteral("Не найден файл шаблона: ") + shb, QString(), mb::OK | mb::ICONERROR);
    return;
  }
  QBuffer decoded;
  if (!SecDecodeFile(shb, decoded)) {
    MsgBox(QStringLiteral("Ошибка распаковки шаблона"), QString(), mb::OK | mb::ICONERROR);
    return;
  }
  const QString xlsxName = TempSubFolder(QStringLiteral("ORVANETEMP")) + QStringLiteral("RepAccBO.xlsx");
  WriteFileAtomically(xlsxName, decoded.data(), WriteDurability::Unsynced);
  QString copyName;
  std::unique_ptr<TDmXls> xls = OpenExcelCopy(xlsxName, copyName);
  if (!xls) return;
  TDmXls& x = *xls;
  TFormProgress& progress = *FormProgress;
  data::Query& q = QrRepAccBO;

  if (q.Active() && !q.IsEmpty()) {
    q.FetchAll();
    progress.PrBr->setMaximum(q.RecordCount());
    q.First();
    const auto text = [&](const char* name) { return fieldText(q, name); };
    statementText(x, 4, 3, "$TREASURYCODE", text("TREASURYCODE"));
    statementText(x, 4, 10, "$TREASURYNAME", text("TREASURYNAME"));
    statementText(x, 8, 1, "$BONAME", text("BONAME"));
    statementText(x, 13, 21, "$ORGANIZATION", text("ORGANIZATION"));
    statementText(x, 16, 36, "$DATELASTMOVING", text("DATELASTMOVING"));
    statementText(x, 25, 45, "$DATEBEGIN", dialog.BeginDateText());
    statementText(x, 25, 69, "$DATEEND", dialog.EndDateText());
    statementText(x, 13, 101, "$YEAR", dialog.EndDateText().split(u'.').value(2));
    statementText(x, 28, 4, "$FS", dialog.FundCaption());
    const QString rest = text("OUTOSTATOK");
    statementText(x, 30, 24, "$OUTOSTATOK", moneyText(IsDecimalNumber(rest) ? plainNumber(numberOf(rest)) : rest));
  }

  // One walk over the statement rows for each side. The window shows the count, the elapsed
  // time and the pending events at the pace's steps and at the last row, not at every row.
  ProgressPace pace(progress.GetClock());
  // The breakdown's parameters that its text names, with where each takes its value from: the
  // data module, the current line, or the statement's own parameter.
  struct Bound {
    QString name;
    const data::Field* field;
    const data::Param* from;
    QVariant value;
  };
  std::vector<Bound> bound;
  if (withClassDetail) {
    const auto add = [&](const char* name, const data::Field* field, const data::Param* from, const QVariant& value) {
      if (QrClassDetail.GetParams().FindParam(QLatin1String(name))) bound.push_back({QLatin1String(name), field, from, value});
    };
    add("SETID", nullptr, nullptr, DM ? DM->SetId : 0);
    add("FINID", nullptr, nullptr, DM ? DM->FinId : 0);
    add("OWNERID", nullptr, nullptr, DM ? DM->GetOwnerId() : 0);
    for (const char* name : {"DOCNUMBER", "VIEWOPERATION", "CHAPTER", "ORGANIZATION"})
      if (const data::Field* f = q.FindField(QLatin1String(name))) add(name, f, nullptr, {});
    if (const data::Param* mode = q.GetParams().FindParam(QStringLiteral("MODE"))) add("MODE", nullptr, mode, {});
  }
  // A line is written when its side's amount is above 0.001.
  const auto written = [&](bool debit) {
    const QString value = fieldText(q, debit ? "DEBITM" : "CREDITM");
    return IsDecimalNumber(value) && numberOf(value) > 0.001;
  };
  // The breakdowns of one side's written lines, read ahead of the walk.
  const auto breakdowns = [&](bool debit) -> std::unique_ptr<data::QueryPrefetch> {
    if (!withClassDetail || !q.Active()) return nullptr;
    QStringList names;
    for (const Bound& b : bound) names << b.name;
    std::vector<std::vector<QVariant>> runs;
    for (q.First(); !q.Eof(); q.Next()) {
      if (!written(debit)) continue;
      std::vector<QVariant> values;
      values.reserve(bound.size());
      for (const Bound& b : bound) values.push_back(b.field ? b.field->Value() : b.from ? b.from->Value : b.value);
      runs.push_back(std::move(values));
    }
    return std::make_unique<data::QueryPrefetch>(QrClassDetail, names, std::move(runs));
  };
  const auto walk = [&](int& p, int t, bool debit, double& total) {
    const std::unique_ptr<data::QueryPrefetch> details = breakdowns(debit);
    int n = 0, line = 0;
    const int rows = q.Active() ? q.RecordCount() : 0;
    for (q.First(); !q.Eof(); q.Next()) {
      ++n;
      const bool shown = pace.Due() || n == rows;
      if (debit && shown) {
        progress.LbInfo->setText(QStringLiteral("Обработано записей: %1 из %2").arg(n).arg(progress.PrBr->maximum()));
        QApplication::processEvents();
      }
      if (cancelled()) break;
      if (!written(debit)) continue;
      progress.PrBr->setValue(std::min(progress.PrBr->value() + 1, progress.PrBr->maximum()));
      x.InsertRow(p);
      x.CopyRows(t, t);
      x.SetRange(QStringLiteral("A") + QString::number(p), QString());
      x.PasteRows(p);
      if (cancelled()) break;
      writeStatementLine(x, p, debit, shown, total);
      if (cancelled()) break;
      int c = 0;
      if (details) writeClassDetailRows(x, details->Take(line++), p, t, debit, pace, c);
      p = p + c + 1;
    }
  };
  const auto closeBlock = [&](int& p, int t) {
    for (int i = 0; i < 9; ++i) {
      x.DeleteRow(t);
      --p;
    }
    x.DeleteRow(p + 1);
    x.DeleteRow(p + 1);
    ++p;
  };

  int p = 49;
  double debitTotal = 0;
  walk(p, 40, true, debitTotal);
  closeBlock(p, 40);
  statementText(x, p, 88, "$ALLSUMDEBET", moneyText(plainNumber(debitTotal)));
  const bool stopped = cancelled();
  if (!stopped) {
    const int t = p + 11;
    p += 20;
    double creditTotal = 0;
    walk(p, t, false, creditTotal);
    if (!cancelled()) {
      closeBlock(p, t);
      statementText(x, p, 88, "$ALLSUMCREDIT", moneyText(plainNumber(creditTotal)));
      const QString rest = fieldText(q, "OUTOSTATOK");
      statementText(x, p + 2, 26, "$ISXOST", moneyText(plainNumber(numberOf(rest) + debitTotal - creditTotal)));
      x.CopyRow(1);
      x.PasteSpecialRow(1);
      x.SetRange(QStringLiteral("A1"), QString());
    }
  }
  x.SaveWorkbook();
  x.CloseWorkbook();
  x.QuitExcel();
  xls.reset();
  if (!QFileInfo::exists(copyName)) return;
  if (stopped || cancelled())
    QFile::remove(copyName);
  else
    ShellExecuteFile(copyName, QString(), QString(), kShowNormal);
}
