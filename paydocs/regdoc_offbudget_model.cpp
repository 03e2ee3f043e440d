#include "paydocs/regdoc_offbudget_model.h"

#include <QCoreApplication>
#include <QHash>
#include <cmath>

#include "common/format.h"
#include "data/field.h"
#include "paydocs/classif_directories.h"
#include "paydocs/paydoc_rows.h"
#include "paydocs/temp_query.h"

using data::DataSetState;

namespace {

const QString kRemainderField = QStringLiteral("AllSummOst");
const QString kRowsGrid = QStringLiteral("dbgScores");
const QString kRowsSum = QStringLiteral("select coalesce(sum(totalsum), 0) from paymentdocscores where masterId = ");

bool takesZero(data::FieldType type) {
  switch (type) {
    case data::FieldType::Smallint:
    case data::FieldType::Integer:
    case data::FieldType::Word:
    case data::FieldType::Float:
    case data::FieldType::Currency:
    case data::FieldType::BCD: return true;
    default: return false;
  }
}

void setRemainderLooks(data::MemTable& t) {
  if (data::Field* f = t.FindField(kRemainderField)) {
    f->SetCurrency(true);
    f->SetDisplayFormat(QStringLiteral(",0.00"));
    f->SetEditFormat(QStringLiteral(",0.00"));
  }
}

}  // namespace

void RegDocOffBudgetModel::UseOffBudgetList(const QString& listName) {
  IBSqlListVBS0.Name = listName;
  if (TStringsItem* doc = ListColVBS0.FindList(QStringLiteral("Doc")))
    for (QString& line : doc->List) line.replace(QStringLiteral(" F.ALLSUMMOST,"), QString());
  if (TStringsItem* rows = ListColVBS0.FindList(QStringLiteral("DocScores")))
    for (QString& line : rows->List)
      if (line.trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive)) line = QStringLiteral("order by ID");
  FDocItem->AddFields = QStringList{QStringLiteral("BUDGET, I, 0")};
  for (QString& line : FDocItem->FieldsSettings)
    if (line.startsWith(QLatin1String("ALLSUMMOST="), Qt::CaseInsensitive)) line = QStringLiteral("ALLSUMMOST===C===F");
  FDocItem->FieldsSettings.removeAll(QStringLiteral("ALLSUMM===C==="));
  FRowsItem->AddFields = QStringList{QStringLiteral("GRP, N, 0")};
  FRowsItem->FieldsSettings =
      QStringList{QStringLiteral("TOTALSUM===C==T=F"), QStringLiteral("FS_TEXT======T"), QStringLiteral("GRP======T")};
}

RegDocOffBudgetModel::RegDocOffBudgetModel(TDM& dm, TDMContractsAddInfo* contracts) : RegDocVBS0Model(dm, contracts) {
  MTOstatok.Name = QStringLiteral("MTOstatok");
  MTOstatok.AddFieldDef(kRemainderField, data::FieldType::Float);
  MTOstatok.AfterOpen = [](data::DataSet& t) { setRemainderLooks(static_cast<data::MemTable&>(t)); };
  MTOstatok.CreateTable();
  MTOstatok.Open();
  MTOstatok.Append();
  MTOstatok.FieldByName(kRemainderField).SetAsFloat(0);
  MTOstatok.Post();

  // The rows have no remainders: a posted row only changes the footer, which the total and
  // the remainder follow; a row's article gives its group before it is posted.
  FRowsItem->OnItemAfterPost = [this](TSIBSQLItem&) {
    if (FFillingRows || MtScores.ControlsDisabled()) return;
    RowsFooterRecalculated();
  };
  FRowsItem->OnItemBeforePost = [this](TSIBSQLItem&) {
    data::Field* article = MtScores.FindField(QStringLiteral("ARTICLE"));
    data::Field* group = MtScores.FindField(QStringLiteral("GRP"));
    if (article && group) dm_.SetArticleGroup(*article, *group);
  };
  auto afterDelete = FRowsItem->OnItemAfterDelete;
  FRowsItem->OnItemAfterDelete = [this, afterDelete](TSIBSQLItem& it) {
    if (afterDelete) afterDelete(it);
    RowsFooterRecalculated();
  };
}

qint64 RegDocOffBudgetModel::Remainder() const {
  if (!MTOstatok.Active() || MTOstatok.IsEmpty()) return 0;
  return std::llround(MTOstatok.FieldByName(kRemainderField).AsFloat() * 10000);
}

void RegDocOffBudgetModel::SetRemainder(qint64 value) {
  if (!MTOstatok.Active()) return;
  if (MTOstatok.IsEmpty()) {
    MTOstatok.Append();
  } else if (Remainder() == value && !MTOstatok.FieldByName(kRemainderField).IsNull()) {
    return;
  } else if (!MTOstatok.Editing()) {
    MTOstatok.Edit();
  }
  MTOstatok.FieldByName(kRemainderField).SetAsFloat(double(value) / 10000.0);
  MTOstatok.Post();
  notify(RegDocLook::Source);
}

// ---- the total and the remainder

void RegDocOffBudgetModel::SyncSumAndRest(bool fix, bool force) {
  // Saving is enabled as the window's idle update would show it now.
  if (StateDocCode() > 0 || (!force && !acSaveEnabled())) return;
  const qint64 rest = GetExtraBudgetRest();
  qint64 sum = 0;
  if (HasSumFooter) {
    sum = RowsFooterSum();
  } else {
    paydocs_detail::TempQuery tq(IBSqlListVBS0);
    if (tq) {
      data::Query& q = tq.prepare(kRowsSum + QString::number(FDocId), kRowsSum + QStringLiteral(":ID"), {{"ID", FDocId}});
      q.Open();
      if (!q.IsEmpty()) sum = q.GetField(0)->AsCurrency();
    }
  }
  FRowsSum = sum;
  if (fix && headerHasRow()) {
    data::Field& total = MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
    if (total.IsNull() || total.AsCurrency() != sum) {
      const bool began = MtDoc.State() == DataSetState::Browse;
      editHeader();
      total.SetAsCurrency(sum);
      if (began) MtDoc.Post();
    }
  }
  SetRemainder(rest - sum);
}

void RegDocOffBudgetModel::RowsFooterRecalculated() {
  notify(RegDocLook::Rows);
  if (MtScores.Active() && !MtScores.IsEmpty()) SyncSumAndRest(true, false);
}

// ---- rows

void RegDocOffBudgetModel::RowsAfterOpen() {
  FFillingRows = false;
  if (MtScores.Active() && !MtScores.IsEmpty()) {
    const data::Bookmark keep = MtScores.GetBookmark();
    MtScores.DisableControls();
    data::Field& article = MtScores.FieldByName(QStringLiteral("ARTICLE"));
    data::Field& group = MtScores.FieldByName(QStringLiteral("GRP"));
    for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
      MtScores.Edit();
      dm_.SetArticleGroup(article, group);
      MtScores.Post();
    }
    if (MtScores.BookmarkValid(keep)) MtScores.GotoBookmark(keep);
    MtScores.EnableControls();
  }
  RowsFooterRecalculated();
  FRowsModified = false;
}

void RegDocOffBudgetModel::RowsNewRecord() {
  // A document holds at most one empty row.
  if (LocateEmptyScoresRow(true)) {
    MtScores.Delete();
    return;
  }
  if (MtScores.State() == DataSetState::Browse) MtScores.Edit();
  MtScores.FieldByName(QStringLiteral("CURRENCYCODE")).SetValue(MtDoc.FieldByName(QStringLiteral("CURRENCYCODE2")).Value());
  MtScores.FieldByName(QStringLiteral("FS")).SetAsInteger(NewRowFS());
  for (int i = 0; i < MtScores.FieldCount(); ++i) {
    data::Field* f = MtScores.GetField(i);
    if (f->Kind() != data::FieldKind::Data || !f->IsNull() || !takesZero(f->DataType()) ||
        f->FieldName().compare(QLatin1String("GRP"), Qt::CaseInsensitive) == 0)
      continue;
    const bool readOnly = f->ReadOnly();
    f->SetReadOnly(false);
    f->SetValue(0);
    f->SetReadOnly(readOnly);
  }
  MtScores.Post();
}

void RegDocOffBudgetModel::ActAddScoresExecute() {
  if (!MtScores.Active()) return;
  if (MtScores.Editing()) MtScores.Post();
  if (LocateEmptyScoresRow(false)) {
    MtScores.Edit();
  } else {
    FRowsItem->Append();
    FRowsModified = true;
    LocateEmptyScoresRow(false);
    if (View()) View()->BeginGridEdit(kRowsGrid);
    if (MtScores.State() == DataSetState::Browse && !MtScores.IsEmpty()) MtScores.Edit();
  }
  if (View()) View()->FocusEditor(kRowsGrid);
}

bool RegDocOffBudgetModel::ActClearRowEnabled() const {
  return Controls.RowsGridEditable && MtScores.Active() && !MtScores.IsEmpty();
}

void RegDocOffBudgetModel::ActClearRowExecute() {
  if (!MtScores.Active() || MtScores.IsEmpty()) return;
  if (MtScores.Editing()) MtScores.Post();
  MtScores.Edit();
  for (const QString& name : ClassificationFields())
    if (data::Field* f = MtScores.FindField(name)) f->SetAsString(QStringLiteral("0"));
  MtScores.Post();
  FRowsModified = true;
}

bool RegDocOffBudgetModel::SaveTemplateEnabled() const { return MtScores.Active() && !MtScores.IsEmpty(); }

void RegDocOffBudgetModel::MergeTemplateRows(data::DataSet& items) {
  if (!MtScores.Active() || !items.Active()) return;
  if (MtScores.Editing()) MtScores.Post();
  QStringList names;
  for (int i = 0; i < items.FieldCount(); ++i)
    if (items.GetField(i)->Kind() == data::FieldKind::Data) names << items.GetField(i)->FieldName();
  if (names.isEmpty()) return;
  const QString keys = names.join(QLatin1Char(';'));
  bool changed = false;
  for (items.First(); !items.Eof(); items.Next()) {
    QVariantList values;
    for (const QString& name : names) values << items.FieldByName(name).Value();
    // A row whose codes the document has already stays as it is.
    if (MtScores.Locate(keys, values, data::LocateOptions{true, false})) continue;
    // The empty row takes the template's first new row; every further one is appended.
    if (!LocateEmptyScoresRow(false)) {
      FRowsItem->Append();
      QCoreApplication::processEvents();
    }
    if (MtScores.State() == DataSetState::Browse) MtScores.Edit();
    for (const QString& name : names)
      if (data::Field* f = MtScores.FindField(name)) f->SetValue(items.FieldByName(name).Value());
    MtScores.Post();
    changed = true;
  }
  if (changed) FRowsModified = true;
}

bool RegDocOffBudgetModel::ApplyClassifPick(int tag, data::DataSet& picked) {
  if (tag < 1 || tag > 5 || !MtScores.Active() || MtScores.IsEmpty() || !picked.Active()) return false;
  const QStringList fields = tag == 5 ? ClassificationFields()
                                      : TClassifDirectories::GroupFields(tag - 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  FRowsItem->SaveKeyPosition();
  if (MtScores.State() == DataSetState::Browse) MtScores.Edit();
  for (const QString& name : fields) {
    data::Field* to = MtScores.FindField(name.trimmed());
    const data::Field* from = picked.FindField(name.trimmed());
    if (to && from) to->SetValue(from->Value());
  }
  MtScores.Post();
  FRowsItem->RestoreKeyPosition();
  // The window counts as changed.
  Controls.PurposeModified = true;
  return true;
}

void RegDocOffBudgetModel::FillClassifSelection(data::MemTable& selection) {
  if (!MtScores.Active() || MtScores.IsEmpty() || !selection.Active()) return;
  if (selection.IsEmpty()) selection.Append();
  else selection.Edit();
  for (const QString& name : ClassificationFields()) {
    data::Field* to = selection.FindField(name);
    const data::Field* from = MtScores.FindField(name);
    if (to && from) to->SetValue(from->Value());
  }
  selection.Post();
}

// ---- the save routine's shared pieces

void RegDocOffBudgetModel::SetErrorCodes(bool interactive, const QString& codes, QString& errors, const QString& text) {
  editHeader();
  MtDoc.FieldByName(QStringLiteral("DATEGOODS")).SetAsString(codes);
  MtDoc.Post();
  ReportFieldError(kRowsGrid, text, errors, interactive);
  if (interactive) FDocItem->ApplyUpdates();
}

bool RegDocOffBudgetModel::prepareRowsCommon(SaveRun& run) {
  data::Field& total = MtDoc.FieldByName(QStringLiteral("ALLSUMM"));
  if (total.IsNull()) {
    editHeader();
    total.SetAsCurrency(0);
  }
  if (MtScores.Active() && MtScores.Editing()) MtScores.Post();
  SyncSumAndRest(true, !run.Interactive);
  storeRowsFundsAndZeros();
  return true;
}

// Every row's funds become those of the window, and "0" goes into every empty code. The rows
// are edited with their controls on, so that the data list stores what changed.
void RegDocOffBudgetModel::storeRowsFundsAndZeros() {
  if (!MtScores.Active() || MtScores.IsEmpty()) return;
  const int fs = FundMask() >> 1;
  const bool filling = FFillingRows;
  FFillingRows = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{FFillingRows, filling};
  const data::Bookmark keep = MtScores.GetBookmark();
  data::Field& funds = MtScores.FieldByName(QStringLiteral("FS"));
  for (MtScores.First(); !MtScores.Eof(); MtScores.Next()) {
    QList<data::Field*> empty;
    for (const QString& name : ClassificationFields())
      if (data::Field* f = MtScores.FindField(name); f && f->AsString().trimmed().isEmpty()) empty << f;
    if (!funds.IsNull() && funds.AsInteger() == fs && empty.isEmpty()) continue;
    MtScores.Edit();
    funds.SetAsInteger(fs);
    for (data::Field* f : empty) f->SetAsString(QStringLiteral("0"));
    MtScores.Post();
  }
  if (MtScores.BookmarkValid(keep)) MtScores.GotoBookmark(keep);
}

bool RegDocOffBudgetModel::SaveCheckRemainder(SaveRun& run) {
  if (Remainder() >= 0) return true;
  const bool goOn = SaveCode(run, -137, QStringLiteral("dbeOst"));
  if (run.StoreFailed) return false;
  if (run.Interactive) {
    // The operator corrects the rows; the routine ends here.
    if (View()) View()->FocusEditor(kRowsGrid);
    return false;
  }
  return goOn;
}

int RegDocOffBudgetModel::JudgeServerResult(int result, QString& text, QString& editor) {
  dm_.ErrMessage(result, text);
  editor.clear();
  if (result == 1) return 3;
  if (result == 0) return 0;
  if (result == -19) {
    text.clear();
    return 3;
  }
  static const QHash<int, QString> editors = [] {
    QHash<int, QString> e;
    auto put = [&e](std::initializer_list<int> codes, const char* name) {
      for (int c : codes) e.insert(c, QLatin1String(name));
    };
    put({-1}, "dbePersonalNumber");
    put({-2}, "dbeOrganization");
    put({-3}, "dbdeDocDate");
    put({-6, -7, -51}, "dbeAccountProvider");
    put({-8, -13, -50}, "dbeBankCodeProvider");
    put({-12, -121, -122, -123, -124}, "dbeAssignmentSymbol");
    put({-15, -16, -17, -18, -30, -31, -151}, "dbgScores");
    put({-20, -21}, "dbdeDateCommidity");
    put({-32}, "dbeUNP3");
    put({-60}, "memAssign");
    return e;
  }();
  editor = editors.value(result);
  return result;
}

void RegDocOffBudgetModel::ReportOverdraft(SaveRun& run, const QString& text, bool tab) {
  const double overdraft = -double(Remainder()) / 10000.0;
  const QString message = (tab ? QStringLiteral("\t") : QString()) + text + QLatin1Char(' ') + FloatToStr(overdraft);
  ReportFieldError(QStringLiteral("dbeOst"), message, run.ErrorText, run.Interactive);
}

void RegDocOffBudgetModel::appendText(QString& text, const QString& line) const {
  if (!text.isEmpty()) text += QStringLiteral("\r\n");
  text += line;
}
