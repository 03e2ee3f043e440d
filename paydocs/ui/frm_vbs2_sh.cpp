#include "paydocs/ui/frm_vbs2_sh.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/paydoc_rows.h"

namespace {

const QStringList kCodeTitles = {QStringLiteral("Гл"), QStringLiteral("Рд"), QStringLiteral("ПРд"), QStringLiteral("Вид"),
                                 QStringLiteral("Пар"), QStringLiteral("П"),  QStringLiteral("ПП"),  QStringLiteral("Ст"),
                                 QStringLiteral("Пст"), QStringLiteral("Эл")};

void LabelCodes(data::MemTable& t) {
  for (int i = 0; i < ClassificationFields().size(); ++i)
    if (data::Field* f = t.FindField(ClassificationFields()[i])) f->SetDisplayLabel(kCodeTitles[i]);
}

TDBGridEh* Grid(const QString& name, data::DataSource* source, QWidget* parent) {
  auto* g = new TDBGridEh(parent);
  g->setObjectName(name);
  g->SetReadOnly(true);
  g->SetDataSource(source);
  return g;
}

}  // namespace

TFrmVbs2Sh::TFrmVbs2Sh(QWidget* owner) : TOrvaneForm(owner), MTListSh(Templates.MTListSh) {
  MTItems.Name = QStringLiteral("MTItems");
  MtNewCl.Name = QStringLiteral("MtNewCl");
  TRowTemplates::DefineRows(MTItems);
  TRowTemplates::DefineRows(MtNewCl);
  LabelCodes(MTItems);
  LabelCodes(MtNewCl);
  DsListSh.SetDataSet(&MTListSh);
  DsItems.SetDataSet(&MTItems);
  DsNewCl.SetDataSet(&MtNewCl);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Label1 = new QLabel(QStringLiteral("Наименование шаблона:"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  EdNameSh = new QLineEdit(Panel1);
  EdNameSh->setObjectName(QStringLiteral("EdNameSh"));
  EdNameSh->setMaxLength(255);
  GrdNewSh = Grid(QStringLiteral("GrdNewSh"), &DsNewCl, Panel1);
  GrdNewSh->setMinimumHeight(90);
  auto* top = new QVBoxLayout(Panel1);
  top->setContentsMargins(0, 0, 0, 0);
  auto* name = new QHBoxLayout;
  name->addWidget(Label1);
  name->addWidget(EdNameSh, 1);
  top->addLayout(name);
  top->addWidget(GrdNewSh, 1);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ActAddSh = ToolBar1->addAction(QStringLiteral("Добавить"));
  ActAddSh->setObjectName(QStringLiteral("ActAddSh"));
  ActDeleteSh = ToolBar1->addAction(QStringLiteral("Удалить"));
  ActDeleteSh->setObjectName(QStringLiteral("ActDeleteSh"));
  ActSave = ToolBar1->addAction(QStringLiteral("Сохранить"));
  ActSave->setObjectName(QStringLiteral("ActSave"));
  OnExecute(ActAddSh, [this] { ActAddShExecute(); });
  OnExecute(ActDeleteSh, [this] { ActDeleteShExecute(); });
  OnExecute(ActSave, [this] { ActSaveExecute(); });

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  GrdSh = Grid(QStringLiteral("GrdSh"), &DsListSh, Splitter1);
  GrdItems = Grid(QStringLiteral("GrdItems"), &DsItems, Splitter1);
  Splitter1->addWidget(GrdSh);
  Splitter1->addWidget(GrdItems);
  Splitter1->setSizes({200, 240});

  TrBr = new QSlider(Qt::Horizontal, this);
  TrBr->setObjectName(QStringLiteral("TrBr"));
  TrBr->setRange(8, 12);
  TrBr->setValue(10);
  TrBr->setFixedWidth(100);
  connect(TrBr, &QSlider::valueChanged, this, [this] { TrBrChange(); });
  BtnSel = new QPushButton(QStringLiteral("Выбрать"), this);
  BtnSel->setObjectName(QStringLiteral("BtnSel"));
  BtnSel->setDefault(true);
  BtnExit = new QPushButton(QStringLiteral("Отмена"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  // "Выбрать" only closes the window with OK; the caller takes the rows.
  connect(BtnSel, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TrBr);
  buttons->addStretch();
  buttons->addWidget(BtnSel);
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(ToolBar1);
  layout->addWidget(Splitter1, 1);
  layout->addLayout(buttons);
  setMinimumSize(445, 455);
  resize(520, 480);

  FS = new FormStorage(this);
  FS->setObjectName(QStringLiteral("FS"));
  MTListSh.AfterScroll = [this](data::DataSet& d) {
    if (d.State() == data::DataSetState::Browse) ShowTemplateRows();
  };
}

TFrmVbs2Sh::~TFrmVbs2Sh() {
  MTListSh.AfterScroll = nullptr;
  for (TDBGridEh* g : {GrdNewSh, GrdSh, GrdItems}) g->SetDataSource(nullptr);
}

QString TFrmVbs2Sh::gridKey(const TDBGridEh* grid) const {
  return objectName() + QLatin1Char('_') + (grid->DataSet() ? grid->DataSet()->Name : QString());
}

void TFrmVbs2Sh::FormCreate() {
  FormServices::Instance().InitFormStorage(*FS);
  connect(FS, &FormStorage::restored, this, [this] {
    TrBr->setValue(FS->ReadInteger(QStringLiteral("TrBr.Position"), TrBr->value()));
    const int width = FS->ReadInteger(QStringLiteral("GrdSh.Width"), 0);
    if (width > 0) {
      const QList<int> sizes = Splitter1->sizes();
      const int total = sizes.value(0) + sizes.value(1);
      Splitter1->setSizes({width, qMax(total - width, 1)});
    }
  });
  connect(FS, &FormStorage::saving, this, [this] {
    FS->WriteInteger(QStringLiteral("TrBr.Position"), TrBr->value());
    FS->WriteInteger(QStringLiteral("GrdSh.Width"), GrdSh->width());
  });
  if (DMMnuGrdEh)
    for (TDBGridEh* g : {GrdNewSh, GrdSh, GrdItems}) DMMnuGrdEh->ApplyColumnLayout(gridKey(g), g);
  if (DM) Templates.UserName = DM->CurrentUserName();
  Templates.Open();
  ShowTemplateRows();
}

void TFrmVbs2Sh::FormClose() {
  if (DMMnuGrdEh)
    for (TDBGridEh* g : {GrdNewSh, GrdSh, GrdItems}) DMMnuGrdEh->SaveColumns(gridKey(g), g);
  FS->SavePlacementQuietly();
}

void TFrmVbs2Sh::PrepareSave(data::DataSet& rows) {
  SetNewTemplateRows(rows);
  setWindowTitle(QStringLiteral("Сохранение шаблона"));
  BtnSel->hide();
  BtnExit->setText(QStringLiteral("Выход"));
}

void TFrmVbs2Sh::PrepareChoice() {
  setWindowTitle(QStringLiteral("Выбор шаблона классификации"));
  Panel1->hide();
}

void TFrmVbs2Sh::SetNewTemplateRows(data::DataSet& rows) {
  MtNewCl.Open();
  MtNewCl.EmptyTable();
  if (rows.Active()) {
    rows.CheckBrowseMode();
    const data::Bookmark at = rows.IsEmpty() ? 0 : rows.GetBookmark();
    rows.DisableControls();
    struct Back {
      data::DataSet& d;
      data::Bookmark at;
      ~Back() {
        if (at && d.BookmarkValid(at)) d.GotoBookmark(at);
        d.EnableControls();
      }
    } back{rows, at};
    for (rows.First(); !rows.Eof(); rows.Next()) {
      MtNewCl.Append();
      for (int i = 0; i < MtNewCl.FieldCount(); ++i) {
        data::Field* to = MtNewCl.GetField(i);
        const data::Field* from = rows.FindField(to->FieldName());
        if (!from || from->IsNull()) continue;
        to->SetAsString(from->AsString());
      }
      MtNewCl.Post();
    }
  }
  MtNewCl.First();
}

void TFrmVbs2Sh::ShowTemplateRows() {
  const QString items = MTListSh.Active() && !MTListSh.IsEmpty() ? MTListSh.FieldByName(QStringLiteral("Items")).AsString() : QString();
  if (items.trimmed().isEmpty() || !TRowTemplates::DecodeRows(items, MTItems)) {
    MTItems.Close();
    return;
  }
  LabelCodes(MTItems);
}

void TFrmVbs2Sh::saveFailed(const QString& error) { MsgBox(error, QString(), mb::OK | mb::ICONERROR); }

void TFrmVbs2Sh::ActAddShExecute() {
  if (!MtNewCl.Active() || MtNewCl.IsEmpty() || EdNameSh->text().trimmed().isEmpty()) return;
  MtNewCl.CheckBrowseMode();
  Templates.Append(EdNameSh->text(), MtNewCl);
  QString error;
  if (!Templates.Save(&error)) saveFailed(error);
  ShowTemplateRows();
  GrdSh->setFocus();
}

void TFrmVbs2Sh::ActDeleteShExecute() {
  if (!MTListSh.Active() || MTListSh.IsEmpty()) return;
  const QString name = MTListSh.FieldByName(QStringLiteral("NameSh")).AsString();
  if (MsgBox(QStringLiteral("Удалить шаблон \r\n") + name, QStringLiteral("Подтверждение"), mb::OKCANCEL | mb::ICONQUESTION) !=
      mb::IDOK)
    return;
  // The file is written by the next "Добавить" or "Сохранить".
  MTListSh.Delete();
  ShowTemplateRows();
}

void TFrmVbs2Sh::ActSaveExecute() {
  QString error;
  if (!Templates.Save(&error)) saveFailed(error);
}

void TFrmVbs2Sh::TrBrChange() { FormServices::Instance().SetFontSize(this, TrBr->value(), true); }

void TFrmVbs2Sh::UpdateActions() {
  ActAddSh->setEnabled(MtNewCl.Active() && !MtNewCl.IsEmpty() && !EdNameSh->text().trimmed().isEmpty());
  ActDeleteSh->setEnabled(MTListSh.Active() && !MTListSh.IsEmpty());
  BtnSel->setEnabled(MTItems.Active() && !MTItems.IsEmpty());
}
