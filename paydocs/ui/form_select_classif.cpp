#include "paydocs/ui/form_select_classif.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/colour.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/paydoc_rows.h"

TFormSelectClassif* FormSelectClassif = nullptr;

namespace {

constexpr std::uint32_t kGroupColour = 0xC1FFFF;  // light yellow, $00BBGGRR

const struct {
  const char* field;
  const char* title;  // UTF-8
} kTitles[] = {
    {"CHAPTER", "Гл"},      {"SECTION", "Рд"},   {"SUBSECTION", "ПРд"},  {"DVIEW", "Вид"},
    {"PARAGRAPH", "Пар"},   {"PROGRAM", "П"},    {"SUBPROGRAM", "ПП"},   {"ARTICLE", "Ст"},
    {"SUBARTICLE", "Пст"},  {"ITEM", "Эл"},      {"NAME", "Наименование"}, {"REESTRCODE", "Код реестра"},
    {"GROUPINGLEVEL", "Уровень"},
};

QString TitleOf(const QString& field) {
  for (const auto& t : kTitles)
    if (field.compare(QLatin1String(t.field), Qt::CaseInsensitive) == 0) return QString::fromUtf8(t.title);
  return field;
}

void LabelFields(data::DataSet& table) {
  for (int i = 0; i < table.FieldCount(); ++i) table.GetField(i)->SetDisplayLabel(TitleOf(table.GetField(i)->FieldName()));
}

TDBGridEh* DirectoryGrid(const QString& name, data::DataSource* source, QWidget* parent) {
  auto* g = new TDBGridEh(parent);
  g->setObjectName(name);
  g->SetReadOnly(true);
  g->SetDataSource(source);
  g->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::FilterMemTable(grid); };
  return g;
}

QWidget* Page(TDBGridEh*& grid, const QString& gridName, data::DataSource* source, const QString& pageName) {
  auto* page = new QWidget;
  page->setObjectName(pageName);
  grid = DirectoryGrid(gridName, source, page);
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(grid);
  return page;
}

}  // namespace

TFormSelectClassif::TFormSelectClassif(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("FormSelectClassif"));
  setWindowTitle(QStringLiteral("Выбор классификации из справочников"));

  MTClassif.Name = QStringLiteral("MTClassif");
  for (const QString& code : ClassificationFields()) MTClassif.AddFieldDef(code, data::FieldType::Smallint);
  MTClassif.CreateTable();
  MTClassif.Open();
  LabelFields(MTClassif);
  DsClassif.SetDataSet(&MTClassif);

  PageC = new QTabWidget(this);
  PageC->setObjectName(QStringLiteral("PageC"));
  PageC->addTab(TsChapter = Page(GrdChapter, QStringLiteral("GrdChapter"), &DsChapter, QStringLiteral("TsChapter")),
                QStringLiteral("Глава"));
  PageC->addTab(TsSect = Page(GrdSect, QStringLiteral("GrdSect"), &DsSect, QStringLiteral("TsSect")),
                QStringLiteral("Раздел/Подраздел/Вид/Параграф"));
  PageC->addTab(TsProg = Page(GrdProg, QStringLiteral("GrdProg"), &DsProg, QStringLiteral("TsProg")),
                QStringLiteral("Программа/Подпрограмма"));
  PageC->addTab(TsArticle = Page(GrdArticle, QStringLiteral("GrdArticle"), &DsArticle, QStringLiteral("TsArticle")),
                QStringLiteral("Статья/Подстатья/Элемент"));
  connect(PageC, &QTabWidget::currentChanged, this, [this] { PageCChange(); });

  GrdClassif = new TDBGridEh(this);
  GrdClassif->setObjectName(QStringLiteral("GrdClassif"));
  GrdClassif->SetReadOnly(true);
  GrdClassif->Columns.BeginUpdate();
  for (const QString& code : ClassificationFields()) {
    TColumnEh* c = GrdClassif->Columns.Add();
    c->SetFieldName(code);
    c->Title.Caption = TitleOf(code);
    c->Title.Alignment = data::Alignment::Center;
    c->SetAlignment(data::Alignment::Center);
    c->SetWidth(44);
    c->OnGetCellParams = [this](TColumnEh& column, bool, TColCellParamsEh& params) { GrdClassifGetCellParams(column, params); };
  }
  GrdClassif->Columns.EndUpdate();
  GrdClassif->SetDataSource(&DsClassif);
  GrdClassif->setFixedHeight(56);

  PnlSelect = new QWidget(this);
  PnlSelect->setObjectName(QStringLiteral("PnlSelect"));
  SpeedButton1 = new QPushButton(QStringLiteral("Выбрать"), PnlSelect);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  connect(SpeedButton1, &QPushButton::clicked, this, [this] {
    try {
      SpeedButton1Click();
    } catch (const std::exception& e) {
      HandleFormException(this, e);
    }
  });
  auto* select = new QHBoxLayout(PnlSelect);
  select->setContentsMargins(0, 0, 0, 0);
  select->addWidget(SpeedButton1);
  select->addStretch();

  TrBrFont = new QSlider(Qt::Horizontal, this);
  TrBrFont->setObjectName(QStringLiteral("TrBrFont"));
  TrBrFont->setRange(8, 12);
  TrBrFont->setValue(8);
  TrBrFont->setFixedWidth(100);
  connect(TrBrFont, &QSlider::valueChanged, this, [this] { TrBrFontChange(); });
  BtnOk = new QPushButton(QStringLiteral("Ok"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TrBrFont);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageC, 1);
  layout->addWidget(GrdClassif);
  layout->addWidget(PnlSelect);
  layout->addLayout(buttons);
  resize(780, 480);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
}

TFormSelectClassif::~TFormSelectClassif() {
  if (FormSelectClassif == this) FormSelectClassif = nullptr;
  for (TDBGridEh* g : directoryGrids()) g->SetDataSource(nullptr);
  GrdClassif->SetDataSource(nullptr);
}

TClassifDirectories& TFormSelectClassif::Dirs() const { return ClassifDirectories(); }

void TFormSelectClassif::bindDirectories() {
  TClassifDirectories& d = Dirs();
  const std::pair<data::DataSource*, data::MemTable*> pairs[] = {
      {&DsChapter, &d.MTChapter}, {&DsSect, &d.MTSect}, {&DsProg, &d.MTProg}, {&DsArticle, &d.MTArticle}};
  for (const auto& [source, table] : pairs) {
    if (table->Active()) LabelFields(*table);
    if (source->GetDataSet() != table) source->SetDataSet(table);
  }
}

void TFormSelectClassif::FormCreate() {
  FormServices::Instance().InitFormStorage(*FS);
  // The layouts first: the grids have no data yet.
  if (DMMnuGrdEh)
    for (TDBGridEh* g : directoryGrids()) DMMnuGrdEh->RestoreGridMerged(this, g, true, FS);
  Dirs().Load();
  bindDirectories();
  GridList = new TDBGridEhList(this);
  if (DM) {
    GridList->BudgetCode = quint8(DM->Budget);
    GridList->CurrencyCode = DM->CurrencyCode;
  }
  for (TDBGridEh* g : directoryGrids()) {
    GridList->AddGrid(g);
    connect(g, &TDBGridEh::entered, this, [g] {
      if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(g, nullptr, {}, {}, {}, QString());
    });
  }
}

void TFormSelectClassif::FormShow() {
  // The chapters follow the current budget; the other directories keep what was read first.
  Dirs().ReloadChapters();
  bindDirectories();
  PageC->setCurrentIndex(0);
  QTimer::singleShot(0, GrdChapter, [this] { GrdChapter->setFocus(); });
}

void TFormSelectClassif::FormClose() { FS->SavePlacementQuietly(); }

void TFormSelectClassif::hideEvent(QHideEvent* event) {
  TOrvaneForm::hideEvent(event);
  saveGrids();
}

void TFormSelectClassif::saveGrids() {
  if (!DMMnuGrdEh || !IsCreated()) return;
  for (TDBGridEh* g : directoryGrids()) DMMnuGrdEh->SaveGrid(this, g, true, FS);
}

void TFormSelectClassif::FormDestroy() {
  delete GridList;
  GridList = nullptr;
}

void TFormSelectClassif::SetMode(int mode) {
  if (mode == cgAll) {
    for (int i = 0; i < PageC->count(); ++i) PageC->setTabVisible(i, true);
    PageC->tabBar()->show();
    if (PageC->currentIndex() < 0) PageC->setCurrentIndex(0);
    GrdClassif->show();
    PnlSelect->show();
  } else if (mode >= cgChapter && mode <= cgArticle) {
    PageC->setCurrentIndex(mode);
    for (int i = 0; i < PageC->count(); ++i) PageC->setTabVisible(i, i == mode);
    PageC->tabBar()->hide();
    GrdClassif->hide();
    PnlSelect->hide();
  }
  QApplication::processEvents();
}

void TFormSelectClassif::SpeedButton1Click() {
  const int group = PageC->currentIndex();
  data::MemTable* dir = Dirs().GroupTable(group);
  if (!dir || !dir->Active() || dir->IsEmpty()) return;
  if (MTClassif.IsEmpty()) MTClassif.Append();
  if (MTClassif.State() == data::DataSetState::Browse) MTClassif.Edit();
  for (const QString& code : TClassifDirectories::GroupFields(group).split(QLatin1Char(';')))
    MTClassif.FieldByName(code).SetValue(dir->FieldByName(code).Value());
  MTClassif.Post();
  GrdClassif->Invalidate();
}

void TFormSelectClassif::PageCChange() {
  const QList<TDBGridEh*> grids = directoryGrids();
  const int i = PageC->currentIndex();
  if (i >= 0 && i < grids.size() && isVisible()) grids[i]->setFocus();
  GrdClassif->Invalidate();
}

void TFormSelectClassif::GrdClassifGetCellParams(const TColumnEh& column, TColCellParamsEh& params) const {
  params.Foreground = params.Text.trimmed() == QLatin1String("0") ? QColor(Qt::red) : QColor(Qt::black);
  const QStringList group = TClassifDirectories::GroupFields(PageC->currentIndex()).split(QLatin1Char(';'));
  bool inGroup = false;
  for (const QString& f : group)
    if (f.compare(column.FieldName(), Qt::CaseInsensitive) == 0) inGroup = true;
  params.Background = inGroup ? ColorFromBGR(kGroupColour) : QColor(Qt::white);
}

void TFormSelectClassif::TrBrFontChange() {
  const int size = TrBrFont->value();
  FormServices::Instance().SetFontSize(this, size, true);
  QList<TDBGridEh*> grids = directoryGrids();
  grids << GrdClassif;
  for (TDBGridEh* g : grids) {
    QFont title = g->TitleFont();
    title.setPointSize(size);
    g->SetTitleFont(title);
  }
}

TFormSelectClassif& SelectClassifForm() {
  if (!FormSelectClassif) {
    auto* w = new TFormSelectClassif();
    try {
      w->Create();
    } catch (...) {
      TOrvaneForm::Free(w);
      throw;
    }
    FormSelectClassif = w;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, [] { FreeSelectClassifForm(); });
  }
  return *FormSelectClassif;
}

void FreeSelectClassifForm() {
  TFormSelectClassif* w = FormSelectClassif;
  FormSelectClassif = nullptr;
  TOrvaneForm::Free(w);
}
