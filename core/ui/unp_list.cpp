#include "core/ui/unp_list.h"

#include <QHBoxLayout>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "common/colour.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {
constexpr std::uint32_t kDefaultRowColor = 0x00EBF4EB;
constexpr std::uint32_t kOddRowColor = 0x00F8F8F8;

bool IsNumber(const QString& text, int* value = nullptr) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (ok && value) *value = v;
  return ok;
}

QString CurrentUnn(const data::DataSet& list) { return list.FieldByName(QStringLiteral("UNN")).AsString(); }
}  // namespace

TfrmUnpList::TfrmUnpList(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmUnpList"));
  setWindowTitle(QStringLiteral("Выберите УНП"));
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  dbgMain = new TDBGridEh(this);
  dbgMain->setObjectName(QStringLiteral("dbgMain"));
  dbgMain->SetReadOnly(true);
  dbgMain->Columns.BeginUpdate();
  const struct {
    const char* field;
    QString title;
    int width;
  } columns[] = {{"UNN", QStringLiteral("УНП"), 90}, {"NAME", QStringLiteral("Наименование"), 300}};
  for (const auto& c : columns) {
    TColumnEh* col = dbgMain->Columns.Add();
    col->SetFieldName(QLatin1String(c.field));
    col->Title.Caption = c.title;
    col->Title.Alignment = data::Alignment::Center;
    col->SetWidth(c.width);
    col->OnGetCellParams = [this](TColumnEh&, bool, TColCellParamsEh& params) {
      data::DataSet* list = dsMain.GetDataSet();
      data::Field* unn = list && list->Active() ? list->FindField(QStringLiteral("UNN")) : nullptr;
      if (!unn) return;
      const bool selectedFocused = params.Row == dbgMain->Row() && dbgMain->hasFocus();
      if (const auto colour = RowBackground(list->ViewValue(params.Row, *unn).toString(), params.Row + 1,
                                            selectedFocused, ColorToBGR(dbgMain->palette().color(QPalette::Base))))
        params.Background = ColorFromBGR(*colour);
    };
  }
  dbgMain->Columns[0]->SetAlignment(data::Alignment::Center);
  dbgMain->Columns.EndUpdate();
  dbgMain->SetDataSource(&dsMain);
  dbgMain->OnApplyFilter = [](TDBGridEh& grid) { TDMMnuGrdEh::ApplyGridFilter(grid); };
  connect(dbgMain, &TDBGridEh::entered, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(dbgMain, nullptr, {}, {}, {}, QStringLiteral("UNN"));
  });
  ChBDef = new QCheckBox(QStringLiteral("Установить по умолчанию"), this);
  ChBDef->setObjectName(QStringLiteral("ChBDef"));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ChBDef, &QCheckBox::toggled, this, [this](bool on) { DefTicked(on); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ChBDef);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(dbgMain, 1);
  layout->addLayout(buttons);
  resize(420, 320);

  FormStor = new FormStorage(this);
  FormServices::Instance().InitFormStorage(*FormStor);
  connect(FormStor, &FormStorage::restored, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->RestoreGrid(this, dbgMain, false, FormStor);
  });
  connect(FormStor, &FormStorage::saving, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->SaveGrid(this, dbgMain, false, FormStor);
  });
  dsMain.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (!field) RowChanged();
  };
}

TfrmUnpList::~TfrmUnpList() { dsMain.SetDataSet(nullptr); }

void TfrmUnpList::SetList(data::DataSet* list) {
  dsMain.SetDataSet(list);
  ChBDef->setVisible(!list || !DM || list == &DM->ibqUnpList);
  RowChanged();
}

bool TfrmUnpList::OwnersListed() const {
  return DM && dsMain.GetDataSet() == &DM->ibqUnpList && DM->ibqUnpList.Active() && !DM->ibqUnpList.IsEmpty();
}

void TfrmUnpList::RowChanged() {
  ChBDef->setChecked(OwnersListed() && CurrentUnn(DM->ibqUnpList) == QString::number(DM->DefaultUnp));
}

void TfrmUnpList::DefTicked(bool ticked) {
  int unn = 0;
  if (!ticked || !OwnersListed() || !IsNumber(CurrentUnn(DM->ibqUnpList), &unn)) return;
  // At once: a later Cancel leaves the main data module's default changed.
  DM->DefaultUnp = unn;
  DefUnp = unn;
  update();
}

void TfrmUnpList::btnOKClick() {
  if (ChBDef->isChecked() && OwnersListed()) {
    IsNumber(CurrentUnn(DM->ibqUnpList), &DefUnp);
    if (AppIni) {
      AppIni->WriteInteger(QStringLiteral("DOP"), QStringLiteral("DefUnp"), DefUnp);
      if (AppIni->SectionExists(QStringLiteral("ListBases"))) {
        QString key = DM->IBDB.databaseName();
        key.remove(QStringLiteral("LOCALHOST:"));
        AppIni->WriteInteger(QStringLiteral("ListBases"), key, DefUnp);
      }
    }
  }
  accept();
}

std::optional<std::uint32_t> TfrmUnpList::RowBackground(const QString& unn, int recNo, bool selectedFocused,
                                                        std::uint32_t baseColor) {
  if (selectedFocused) return std::nullopt;
  if (DM && unn == QString::number(DM->DefaultUnp)) return kDefaultRowColor;
  if (recNo % 2 == 1) return BlendColorsRev(baseColor, kOddRowColor, 252);
  return std::nullopt;
}

bool SelectOwnerUnp(int& unp, int& defUnp, QString& name) {
  TfrmUnpList w;
  DM->LoadUnpList();
  data::Query& list = DM->ibqUnpList;
  struct Close {
    TfrmUnpList& w;
    data::Query& q;
    ~Close() {
      q.Close();
      w.SetList(nullptr);
    }
  } close{w, list};
  list.Open();
  w.SetList(&list);
  if (!list.IsEmpty()) list.Locate(QStringLiteral("UNN"), QString::number(unp), data::LocateOptions{true, false});
  if (w.exec() != QDialog::Accepted) return false;
  if (!list.IsEmpty()) {
    IsNumber(CurrentUnn(list), &unp);
    name = list.FieldByName(QStringLiteral("NAME")).AsString();
  }
  defUnp = w.ChBDef->isChecked() ? w.DefUnp : -1;
  return true;
}

bool PickUserUnp(int& unp) {
  TfrmUnpList w;
  data::Query& list = DM->ibqUnpList2;
  struct Close {
    TfrmUnpList& w;
    data::Query& q;
    ~Close() {
      q.Close();
      w.SetList(nullptr);
    }
  } close{w, list};
  list.Open();
  w.SetList(&list);
  const bool ok = w.exec() == QDialog::Accepted;
  if (list.Active() && !list.IsEmpty()) unp = CurrentUnn(list).trimmed().toInt();
  return ok;
}
