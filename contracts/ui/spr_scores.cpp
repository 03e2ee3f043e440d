#include "contracts/ui/spr_scores.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/wait_cursor.h"
#include "contracts/article_group.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "data/field.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

const char* const kCodes[] = {"CHAPTER", "SECTION",    "SUBSECTION", "DVIEW", "PARAGRAPH",
                              "PROGRAM", "SUBPROGRAM", "ARTICLE",    "SUBARTICLE", "ITEM"};

const struct {
  const char* field;
  const char* title;
  int width;
} kColumns[] = {
    {"CHAPTER", "Гл", 40},    {"SECTION", "Рд", 34},  {"SUBSECTION", "ПРд", 34}, {"DVIEW", "Вид", 34},
    {"PARAGRAPH", "Пар", 34}, {"PROGRAM", "Пр", 34},  {"SUBPROGRAM", "ППр", 34}, {"ARTICLE", "Ст", 34},
    {"SUBARTICLE", "ПСт", 34}, {"ITEM", "Эл", 34},     {"GRP", "Кт", 34},
};

const QString kColumnsKey = QStringLiteral("frmContractsAddInfo_Spr_Scores_GrdScores");

}  // namespace

// The two groupings are one union over the ten codes, so that a line both give is listed
// once; the remainder of the quarter belongs to the first grouping's condition.
const QStringList TfrmContractsAddInfo_Spr_Scores::kScoresSQL = {
    QStringLiteral("select CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM"),
    QStringLiteral("from TEMP_OST(:SetId, :FinId, :Chapter, :Organization, :Section, :SubSection, :DView, :Paragraph,"),
    QStringLiteral("  :Program, :SubProgram, :Article, :SubArticle, :Item, :OwnerId, :Source)"),
    QStringLiteral("group by CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM"),
    QStringLiteral("having sum(case cast(:Quarter as smallint) when 1 then QUARTER1 when 2 then QUARTER2"),
    QStringLiteral("  when 3 then QUARTER3 when 4 then QUARTER4 end) is not null"),
    QStringLiteral("union"),
    QStringLiteral("select CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM"),
    QStringLiteral("from VT_RPLAN"),
    QStringLiteral("where SECTION = 88 and SETID = :SetId and FINID = :FinId and ORGANIZATION = :Organization"),
    QStringLiteral("  and OWNERID = :OwnerId"),
    QStringLiteral("group by CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM"),
    QStringLiteral("order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"),
};

TfrmContractsAddInfo_Spr_Scores::TfrmContractsAddInfo_Spr_Scores(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmContractsAddInfo_Spr_Scores"));
  setWindowTitle(QStringLiteral("Выбор классификации"));
  QrScores.Name = QStringLiteral("QrScores");
  QrScores.SetSQL(kScoresSQL);
  if (DM) {
    QrScores.Database = &DM->IBDB;
    QrScores.Transaction = &DM->IBTransactRead;
  }
  for (const char* code : {"Chapter", "Section", "SubSection", "DView", "Paragraph", "Program", "SubProgram", "Article",
                           "SubArticle", "Item"})
    QrScores.ParamByName(QLatin1String(code)).SetAsInteger(-1);
  QrScores.AddField(QStringLiteral("GRP"), data::FieldType::Integer, 0, data::FieldKind::Calculated);
  QrScores.OnCalcFields = [](data::DataSet& d) {
    const QVariant group = ContractArticleGroup(DM ? DM->Budget : 0, d.FieldByName(QStringLiteral("ARTICLE")).Value());
    d.FieldByName(QStringLiteral("GRP")).SetValue(group);
  };
  DsScores.SetDataSet(&QrScores);

  GrdScores = new TDBGridEh(this);
  GrdScores->setObjectName(QStringLiteral("GrdScores"));
  GrdScores->SetReadOnly(true);
  GrdScores->SetOptionsEh(dghDialogFind | dghColumnResize | dghColumnMove | dghHighlightFocus);
  GrdScores->Columns.BeginUpdate();
  for (const auto& c : kColumns) {
    TColumnEh* col = GrdScores->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = QString::fromUtf8(c.title);
    col->Title.WordWrap = true;
    col->Title.Alignment = data::Alignment::Center;
    col->SetWidth(c.width);
  }
  GrdScores->Columns.EndUpdate();
  GrdScores->SetDataSource(&DsScores);
  GrdScores->OnDblClick = [this](TDBGridEh&) {
    if (QrScores.Active() && !QrScores.IsEmpty()) accept();
  };

  BtnOk = new QPushButton(QStringLiteral("Выбрать"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GrdScores, 1);
  layout->addLayout(buttons);
  resize(520, 380);
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
}

TfrmContractsAddInfo_Spr_Scores::~TfrmContractsAddInfo_Spr_Scores() {
  GrdScores->SetDataSource(nullptr);
  DsScores.SetDataSet(nullptr);
  QrScores.Close();
}

void TfrmContractsAddInfo_Spr_Scores::SetParams(const QDate& contractDate, const QVariant& source) {
  if (!DM) return;
  QrScores.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  QrScores.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  QrScores.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  QrScores.ParamByName(QStringLiteral("Organization")).SetAsInteger(DM->Organization);
  QrScores.ParamByName(QStringLiteral("Quarter")).SetAsInteger(DM->DocQuarter(contractDate));
  const QString text = source.isValid() && !source.isNull() ? source.toString().trimmed() : QString();
  bool ok = false;
  const int value = text.toInt(&ok);
  QrScores.ParamByName(QStringLiteral("Source")).SetAsInteger(ok ? value : 0);
}

void TfrmContractsAddInfo_Spr_Scores::OpenScores() {
  WaitCursor wait;
  QrScores.Close();
  QrScores.Open();
}

bool TfrmContractsAddInfo_Spr_Scores::PickInto(data::DataSet& row) {
  if (!QrScores.Active() || QrScores.IsEmpty()) return false;
  if (!row.Editing()) row.Edit();
  for (const char* code : kCodes)
    if (data::Field* f = row.FindField(QLatin1String(code))) f->SetValue(QrScores.FieldByName(QLatin1String(code)).Value());
  if (data::Field* category = row.FindField(QStringLiteral("DCATEGORY")))
    category->SetValue(QrScores.FieldByName(QStringLiteral("GRP")).Value());
  row.Post();
  return true;
}

void TfrmContractsAddInfo_Spr_Scores::FormCreate() {
  FormServices::Instance().InitFormStorage(*FormStor);
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  GridList->AddGrid(GrdScores);
  connect(FormStor, &FormStorage::restored, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->ApplyColumnLayout(kColumnsKey, GrdScores);
  });
  connect(FormStor, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveColumns(kColumnsKey, GrdScores);
  });
}

void TfrmContractsAddInfo_Spr_Scores::FormShow() {
  const int size = FormServices::Instance().FontSize;
  if (size > 0) {
    // Twice, the second time after the first one's layout has settled.
    FormServices::Instance().SetFontSize(this, size, true);
    QApplication::processEvents();
    FormServices::Instance().SetFontSize(this, size, true);
  }
}

void TfrmContractsAddInfo_Spr_Scores::FormClose() { FormStor->SavePlacementQuietly(); }
