#include "paydocs/ui/form_class.h"

#include <QHBoxLayout>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include "common/wait_cursor.h"
#include "common/winutils.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/paydoc_rows.h"

namespace {

const QStringList kClassSql = {
    QStringLiteral("select CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM,"),
    QStringLiteral("  cast(sum(case cast(:Quarter as smallint) when 1 then QUARTER1 when 2 then QUARTER2"),
    QStringLiteral("    when 3 then QUARTER3 when 4 then QUARTER4 end) as double precision) as OSTATOK"),
    QStringLiteral("from Temp_Ost_FS (:SetId, :FinId, :Chapter, :Organization, :Section, :SubSection, :DView, :Paragraph,"),
    QStringLiteral("  :Program, :SubProgram, :Article, :SubArticle, :Item, :OwnerId, :Source)"),
    QStringLiteral("where /*Filter*/ 1=1"),
    QStringLiteral("group by CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM"),
    QStringLiteral("order by 1"),
};

const struct {
  const char* field;
  const char* title;  // UTF-8
  int width;
} kColumns[] = {
    {"CHAPTER", "Гл", 40},   {"SECTION", "Рд", 34},    {"SUBSECTION", "ПРд", 34}, {"DVIEW", "Вид", 34},
    {"PARAGRAPH", "Пар", 34}, {"PROGRAM", "П", 34},     {"SUBPROGRAM", "ПП", 34},  {"ARTICLE", "Ст", 34},
    {"SUBARTICLE", "Пст", 34}, {"ITEM", "Эл", 34},      {"OSTATOK", "Остаток", 110},
};

// One classification value as both sides compare it: numbers by their value, other texts
// trimmed, an empty value as nothing.
QString CodeText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  const QString text = v.toString().trimmed();
  bool number = false;
  const qlonglong n = text.toLongLong(&number);
  return number ? QString::number(n) : text;
}

// The ten codes of every row of a dataset, read without moving its cursor (a row being
// inserted counts).
QSet<QString> DocumentLines(const data::DataSet& rows) {
  QSet<QString> lines;
  if (!rows.Active()) return lines;
  std::vector<const data::Field*> fields;
  for (const QString& name : ClassificationFields()) fields.push_back(rows.FindField(name));
  for (int r = 0; r < rows.ViewRowCount(); ++r) {
    QStringList codes;
    for (const data::Field* f : fields) codes << (f ? CodeText(rows.ViewValue(r, *f)) : QString());
    lines.insert(codes.join(QLatin1Char('|')));
  }
  return lines;
}

// Deletes from the lines every one that the document holds.
void RemoveDocumentLines(data::MemTable& lines, const data::DataSet& rows) {
  const QSet<QString> held = DocumentLines(rows);
  if (held.isEmpty() || !lines.Active()) return;
  std::vector<data::Field*> fields;
  for (const QString& name : ClassificationFields()) fields.push_back(lines.FindField(name));
  lines.DisableControls();
  struct Enable {
    data::MemTable& t;
    ~Enable() { t.EnableControls(); }
  } enable{lines};
  lines.First();
  while (!lines.Eof()) {
    QStringList codes;
    for (const data::Field* f : fields) codes << (f ? CodeText(f->Value()) : QString());
    if (held.contains(codes.join(QLatin1Char('|'))))
      lines.Delete();
    else
      lines.Next();
  }
  lines.First();
}

}  // namespace

TfrmClass::TfrmClass(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Выберите классификацию"));
  ibqClass.Name = QStringLiteral("ibqClass");
  ibqClass.SetSQL(kClassSql);
  cdsClass.Name = QStringLiteral("cdsClass");
  MemTClass.Name = QStringLiteral("MemTClass");
  dsClass.SetDataSet(&cdsClass);

  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetReadOnly(true);
  dbgMain->SetFooterRowCount(1);
  dbgMain->Columns.BeginUpdate();
  for (const auto& c : kColumns) {
    TColumnEh* col = dbgMain->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = QString::fromUtf8(c.title);
    col->Title.WordWrap = true;
    col->Title.Alignment = data::Alignment::Center;
    col->SetWidth(c.width);
  }
  TColumnEh* rest = dbgMain->Columns[dbgMain->Columns.Count() - 1];
  rest->DisplayFormat = QStringLiteral("#,##0.00");
  rest->Footer.ValueType = fvtSum;
  rest->Footer.DisplayFormat = QStringLiteral("#,##0.00");
  dbgMain->Columns[0]->Footer.ValueType = fvtCount;
  dbgMain->Columns.EndUpdate();
  dbgMain->SetDataSource(&dsClass);
  // The filter row of this grid has no effect.
  dbgMain->OnApplyFilter = [](TDBGridEh&) {};

  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  AcceptAfter(this, btnOK, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  resize(620, 400);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
}

TfrmClass::~TfrmClass() {
  dsClass.SetDataSet(nullptr);
  dbgMain->SetDataSource(nullptr);
}

bool TfrmClass::Execute(int organization, quint8 source, data::DataSet* requestRows, const QDate& date) {
  TFormPtr<TfrmClass> w = CreateForm<TfrmClass>();
  w->Organization = organization;
  w->Source = source;
  w->RequestRows = requestRows;
  w->DocDate = date;
  return w->exec() == QDialog::Accepted;
}

void TfrmClass::FormCreate() {
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(dbgMain);
  FormServices::Instance().InitFormStorage(*FS);
  connect(FS, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, true, FS);
  });
  connect(dbgMain, &TDBGridEh::entered, this, [this] {
    if (DMMnuGrdEh)
      DMMnuGrdEh->AttachGrid(dbgMain, nullptr, {}, {}, [this](QObject* sender) { gridItemClick(sender); }, QString());
  });
}

int TfrmClass::Quarter() {
  if (!DM) return DateQuarter(DocDate.isValid() && DocDate > QDate::currentDate() ? DocDate : QDate::currentDate());
  return DM->DocQuarter(DocDate);
}

void TfrmClass::ibqClassBeforeOpen() {
  ibqClass.Database = &DM->IBDB;
  ibqClass.Transaction = &DM->IBTransactRead;
  for (const char* code : {"Chapter", "Section", "SubSection", "DView", "Paragraph", "Program", "SubProgram", "Article",
                           "SubArticle", "Item"})
    ibqClass.ParamByName(QLatin1String(code)).SetAsInteger(-1);
  ibqClass.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  ibqClass.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  ibqClass.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  ibqClass.ParamByName(QStringLiteral("Organization")).SetAsInteger(Organization);
  ibqClass.ParamByName(QStringLiteral("Source")).SetAsInteger(Source);
  ibqClass.ParamByName(QStringLiteral("Quarter")).SetAsInteger(Quarter());
}

void TfrmClass::OfferLines() {
  WaitCursor wait;
  ibqClassBeforeOpen();
  ibqClass.Open();
  struct Close {
    data::Query& q;
    ~Close() { q.Close(); }
  } close{ibqClass};
  cdsClass.Close();
  cdsClass.DeleteTable();
  cdsClass.LoadFromDataSet(ibqClass);
  cdsClass.FieldByName(QStringLiteral("OSTATOK")).SetCurrency(true);
  if (RegisterRows) {
    MemTClass.Close();
    MemTClass.DeleteTable();
    MemTClass.LoadFromDataSet(cdsClass);
    RemoveDocumentLines(MemTClass, *RegisterRows);
    MemTClass.First();
    dsClass.SetDataSet(&MemTClass);
  } else {
    if (RequestRows) RemoveDocumentLines(cdsClass, *RequestRows);
    cdsClass.First();
    dsClass.SetDataSet(&cdsClass);
  }
}

void TfrmClass::FormShow() {
  // A list that cannot be read is reported and stays empty: the user can only cancel.
  try {
    OfferLines();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  if (DMMnuGrdEh) DMMnuGrdEh->RestoreGridMerged(this, dbgMain, true, FS);
  QTimer::singleShot(0, dbgMain, [this] { dbgMain->setFocus(); });
}

void TfrmClass::FormClose() { FS->SavePlacementQuietly(); }

void TfrmClass::UpdateActions() {
  const data::DataSet* offered = Offered();
  btnOK->setEnabled(offered && offered->Active() && !offered->IsEmpty());
}

void TfrmClass::btnOKClick() {
  data::DataSet* offered = Offered();
  if (!offered || !offered->Active() || offered->IsEmpty()) return;
  if (RegisterRows) {
    data::DataSet& rows = *RegisterRows;
    if (!rows.Active() || rows.IsEmpty()) return;
    if (rows.State() == data::DataSetState::Browse) rows.Edit();
    for (int i = 0; i < rows.FieldCount() - 1; ++i) {
      data::Field* target = rows.GetField(i);
      const data::Field* from = MemTClass.FindField(target->FieldName());
      if (!from || !from->Visible() || target->Kind() != data::FieldKind::Data) continue;
      const bool readOnly = target->ReadOnly();
      target->SetReadOnly(false);
      struct Restore {
        data::Field* f;
        bool readOnly;
        ~Restore() { f->SetReadOnly(readOnly); }
      } restore{target, readOnly};
      target->SetAsString(from->AsString());
    }
    if (rows.State() == data::DataSetState::Edit) rows.Post();
    return;
  }
  if (!RequestRows) return;
  data::DataSet& rows = *RequestRows;
  if (!rows.Active()) return;
  if (rows.State() == data::DataSetState::Browse) {
    if (rows.IsEmpty()) return;
    rows.Edit();
  }
  for (int i = 0; i < cdsClass.FieldCount() - 1; ++i) {
    const data::Field* from = cdsClass.GetField(i);
    if (!from->Visible()) continue;
    if (data::Field* target = rows.FindField(from->FieldName())) target->SetValue(from->Value());
  }
}

void TfrmClass::gridItemClick(QObject* sender) {
  if (!DMMnuGrdEh) return;
  auto* action = qobject_cast<QAction*>(sender);
  if (action && (action == DMMnuGrdEh->NFontSmall || action == DMMnuGrdEh->NFontMedium || action == DMMnuGrdEh->NFontLarge))
    FormServices::Instance().SetFontSize(this, action->data().toInt(), true);
}
