// The classification rows of the budget-funds register window after they are read, their
// remainders (plan, contract, contract less reserves), the check of the document total
// against the rows, and the error display: the error list, the field error report and the
// document's list of error codes.
#include <cmath>

#include "common/logsink.h"
#include "data/field.h"
#include "paydocs/regdoc_vbs0_model.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

// The rows' controls off and the current row kept while the rows are walked; both come back
// on every path.
class RowsWalk {
 public:
  explicit RowsWalk(data::MemTable& t) : t_(t), keep_(t.GetBookmark()) { t_.DisableControls(); }
  ~RowsWalk() {
    try {
      if (t_.Active() && keep_ && t_.BookmarkValid(keep_)) {
        t_.CheckBrowseMode();
        t_.GotoBookmark(keep_);
      }
    } catch (...) {
    }
    t_.EnableControls();
  }
  RowsWalk(const RowsWalk&) = delete;
  RowsWalk& operator=(const RowsWalk&) = delete;

 private:
  data::MemTable& t_;
  data::Bookmark keep_;
};

void writable(data::Field& f) {
  if (f.ReadOnly()) f.SetReadOnly(false);
}

bool hasEntry(const QString& list, const QString& entry) {
  for (const QString& code : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (code.trimmed() + QLatin1Char(';') == entry) return true;
  return false;
}

}  // namespace

// ---- rows after open

void RegDocVBS0Model::RowsAfterOpen() {
  FFillingRows = false;
  notify(RegDocLook::Rows);
  if (MtScores.Active() && !MtScores.IsEmpty()) {
    RowsWalk walk(MtScores);
    data::Field& article = MtScores.FieldByName(QStringLiteral("ARTICLE"));
    data::Field& group = MtScores.FieldByName(QStringLiteral("GRP"));
    for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
      MtScores.Edit();
      dm_.SetArticleGroup(article, group);
      MtScores.Post();
    }
  }
  FRowsModified = false;
  if (!FRowsItem->IsOpen(true)) return;
  FFillingRows = true;
  try {
    MtScores.Edit();
    CalcAllRowRests();
    CheckDocSumWithRows(true, true);
  } catch (...) {
    FFillingRows = false;
    throw;
  }
  FFillingRows = false;
}

// The operator's own posts of a row recompute its remainders; the model's walks over the
// rows (with the controls off) and its own fills do not.
void RegDocVBS0Model::RowsAfterPost() {
  if (FFillingRows || MtScores.ControlsDisabled()) return;
  FFillingRows = true;
  notify(RegDocLook::Rows);
  try {
    CalcRowRests();
  } catch (...) {
    FFillingRows = false;
    throw;
  }
  FFillingRows = false;
}

// ---- remainders

void RegDocVBS0Model::CalcRowRest(data::DataSet& row, QVariant& rest, QVariant& second) {
  const int organization = MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger();
  const qint64 possible = dm_.PossibleItemSum(row, FinId(), organization, row.FieldByName(QStringLiteral("CHAPTER")).AsInteger(),
                                              0, MtDoc.FieldByName(QStringLiteral("DOCDATE")).AsDate(),
                                              MtDoc.FieldByName(QStringLiteral("SOURCE")).AsInteger());
  rest = QVariant(qlonglong(possible - row.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency()));
  second = QVariant(qlonglong(0));
}

void RegDocVBS0Model::CalcRowContractRest(data::DataSet& row, QVariant& rest) {
  const int organization = MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).AsInteger();
  rest = QVariant(qlonglong(dm_.PossibleContractSum(row, organization) -
                            row.FieldByName(QStringLiteral("TOTALSUM")).AsCurrency()));
}

namespace {
void rowValues(RegDocVBS0Model& m, data::MemTable& rows, TDM& dm, bool remainders) {
  dm.SetArticleGroup(rows.FieldByName(QStringLiteral("ARTICLE")), rows.FieldByName(QStringLiteral("GRP")));
  if (!remainders) return;
  m.CalcRowRest(rows, m.FRowRest, m.FRowRestSecond);
  m.CalcRowContractRest(rows, m.FRowContractRest);
  m.FReserveSum = dm.ReserveSum(rows, dm.Organization);
  data::Field& plan = rows.FieldByName(QStringLiteral("OSTATOK"));
  data::Field& contract = rows.FieldByName(QStringLiteral("CONTROSTATOK"));
  data::Field& free = rows.FieldByName(QStringLiteral("FREEOSTATOK"));
  for (data::Field* f : {&plan, &contract, &free}) writable(*f);
  plan.SetAsCurrency(m.FRowRest.toLongLong());
  contract.SetAsCurrency(m.FRowContractRest.toLongLong());
  free.SetAsCurrency(m.FRowContractRest.toLongLong() - m.FReserveSum);
}
}  // namespace

void RegDocVBS0Model::CalcAllRowRests() {
  if (!FRowsItem->IsOpen(true) || StateDocCode() > 0) return;
  RowsWalk walk(MtScores);
  for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
    MtScores.Edit();
    rowValues(*this, MtScores, dm_, true);
    MtScores.Post();
  }
}

void RegDocVBS0Model::CalcRowRests() {
  if (!FRowsItem->IsOpen(true)) return;
  if (MtScores.State() == DataSetState::Browse) MtScores.Edit();
  rowValues(*this, MtScores, dm_, StateDocCode() <= 0);
  if (MtScores.Editing()) MtScores.Post();
}

qint64 RegDocVBS0Model::RowsFooterSum() const {
  if (!MtScores.Active()) return 0;
  const data::Field* total = MtScores.FindField(QStringLiteral("TOTALSUM"));
  if (!total) return 0;
  qint64 sum = 0;
  for (int r = 0; r < MtScores.ViewRowCount(); ++r) {
    const QVariant v = total->ValueAt(r);
    if (!v.isValid() || v.isNull()) continue;
    sum += data::IsExactNumberType(total->DataType()) ? v.toLongLong() : std::llround(v.toDouble() * 10000);
  }
  return sum;
}

void RegDocVBS0Model::CheckDocSumWithRows(bool fix, bool quiet) {
  if (ViewOperation == QLatin1String("99") || !headerHasRow() || StateDocCode() > 0 || !Controls.SaveEnabled) return;
  if (!HasSumFooter) {
    FRowsSum = 0;
    paydocs_detail::TempQuery tq(IBSqlListVBS0);
    if (tq) {
      static const QString kSum = QStringLiteral("select coalesce(sum(totalsum), 0) from paymentdocscores where masterId = ");
      data::Query& q = tq.prepare(kSum + QString::number(FDocId), kSum + QStringLiteral(":ID"), {{"ID", FDocId}});
      q.Open();
      if (!q.IsEmpty()) FRowsSum = q.GetField(0)->AsCurrency();
    }
  } else {
    FRowsSum = RowsFooterSum();
  }
  data::Field& total = MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
  if (total.AsCurrency() == FRowsSum) return;
  if (!quiet) LogLine(QStringLiteral("Сумма документа не совпадает с суммой детальных строк."));
  if (!fix) return;
  const bool began = MtDoc.State() == DataSetState::Browse;
  editHeader();
  total.SetAsCurrency(FRowsSum);
  if (began) MtDoc.Post();
}

// ---- error display

void RegDocVBS0Model::ErrorStackChange() {
  if (view_) view_->ShowInfo(errorStack_.isEmpty() ? QString() : errorStack_.last(), !errorStack_.isEmpty());
}

bool RegDocVBS0Model::RemoveError(const QString& text) {
  if (errorStack_.removeAll(text) == 0) return false;
  ErrorStackChange();
  return true;
}

void RegDocVBS0Model::PushError(const QString& text) {
  if (!RemoveError(text) && OnErrorBeep) OnErrorBeep();
  errorStack_.append(text);
  ErrorStackChange();
}

void RegDocVBS0Model::ClearErrors() {
  errorStack_.clear();
  ErrorStackChange();
}

void RegDocVBS0Model::SetErrorState(const QString& text, bool ok) {
  if (ok) RemoveError(text);
  else PushError(text);
}

void RegDocVBS0Model::ReportFieldError(const QString& control, const QString& text, QString& errors, bool show) {
  if (control.isEmpty()) return;
  if (!errors.isEmpty()) errors += QStringLiteral("\r\n");
  errors += text;
  if (show && view_) view_->ReportAt(control, text);
}

bool RegDocVBS0Model::AddErrorCode(int code, bool save, QString& errors, const QString& control) {
  return AddErrorCodeText(code, save, errors, QString(), QString(), control);
}

bool RegDocVBS0Model::AddErrorCodeText(int code, bool save, QString& errors, const QString& before,
                                       const QString& after, const QString& control) {
  const QString entry = QString::number(code) + QLatin1Char(';');
  QString text;
  dm_.ErrCodeText(code, text);
  bool stored = true;
  if (headerHasRow()) {
    const QString list = headerText("DATEGOODS");
    if (!hasEntry(list, entry)) {
      editHeader();
      MtDoc.FieldByName(QStringLiteral("DATEGOODS")).SetAsString(list + entry);
      MtDoc.Post();
      if (save) stored = FDocItem->ApplyUpdates();
    }
  }
  ReportFieldError(control, before + text + after, errors, save);
  return stored;
}
