#include "reference/ui/vbs_group_find.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

#include "core/dm.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

const struct {
  const char* field;
  const char* title;
} kColumns[] = {{"VBSGRP", "Код группы"}, {"CPB", "Код платежа"}, {"ISDOHOD", "Доходы "}};

}  // namespace

TfrmVbsGroupFind::TfrmVbsGroupFind(QWidget* owner) : TOrvaneForm(owner) {
  setWindowTitle(QStringLiteral("Справочник групп"));
  ibqVbsGroup.Name = QStringLiteral("ibqVbsGroup");
  ibqVbsGroup.SetSQL(
      QStringLiteral("select VBSGRP, CPB, ISDOHOD from vbsgroup where SETID = :SETID and ORGANIZATION = :ORGANIZATION"));
  dbgVbsGroup = new TDBGridEh(this);
  dbgVbsGroup->setObjectName(QStringLiteral("dbgVbsGroup"));
  dbgVbsGroup->SetReadOnly(true);
  dbgVbsGroup->SetDataSource(&dsVbsGroup);
  dbgVbsGroup->SetAutoFitColWidths(true);
  // The list filters nothing.
  dbgVbsGroup->OnApplyFilter = [](TDBGridEh&) {};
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
  layout->addWidget(dbgVbsGroup, 1);
  layout->addLayout(buttons);
  resize(320, 240);
}

TfrmVbsGroupFind::~TfrmVbsGroupFind() {
  dbgVbsGroup->SetDataSource(nullptr);
  dsVbsGroup.SetDataSet(nullptr);
}

bool TfrmVbsGroupFind::Execute(data::DataSet* dataSet) {
  TFormPtr<TfrmVbsGroupFind> w = CreateForm<TfrmVbsGroupFind>();
  w->DataSet = dataSet;
  return w->exec() == QDialog::Accepted;
}

QString TfrmVbsGroupFind::AssignmentSymbolOf(const QVariant& cpb) {
  const QString text = cpb.isValid() && !cpb.isNull() ? cpb.toString().trimmed() : QString();
  return text.size() == 4 ? u'0' + text : text;
}

void TfrmVbsGroupFind::FormCreate() {
  GridList = new TDBGridEhList(this);
  GridList->AddGrid(dbgVbsGroup);
  if (DM) {
    ibqVbsGroup.Database = &DM->IBDB;
    ibqVbsGroup.Transaction = &DM->IBTransactRead;
  }
  connect(dbgVbsGroup, &TDBGridEh::entered, this, [this] {
    if (DMMnuGrdEh) DMMnuGrdEh->AttachGrid(dbgVbsGroup, nullptr, {}, {}, {}, QString());
  });
}

void TfrmVbsGroupFind::FormShow() {
  centreOnMainWindow();
  try {
    openGroups();
  } catch (const std::exception& e) {
    HandleFormException(this, e);
  }
  prepareColumns();
}

void TfrmVbsGroupFind::openGroups() {
  if (ibqVbsGroup.Active()) ibqVbsGroup.Close();
  if (!DataSet || !ibqVbsGroup.Database) return;
  for (const char* name : {"SETID", "ORGANIZATION"}) {
    const data::Field& from = DataSet->FieldByName(QLatin1String(name));
    data::Param& p = ibqVbsGroup.ParamByName(QLatin1String(name));
    if (from.IsNull()) p.Clear();
    else p.SetAsInteger(from.AsInteger());
  }
  ibqVbsGroup.Open();
  ibqVbsGroup.FetchAll();
}

void TfrmVbsGroupFind::prepareColumns() {
  if (!ibqVbsGroup.Active()) return;
  dbgVbsGroup->Columns.BeginUpdate();
  dbgVbsGroup->Columns.Clear();
  for (const auto& c : kColumns) {
    TColumnEh* column = dbgVbsGroup->Columns.Add();
    column->SetFieldName(QLatin1String(c.field));
    column->Title.Caption = QString::fromUtf8(c.title);
    column->Title.Alignment = data::Alignment::Center;
    column->Title.TitleButton = true;
  }
  dbgVbsGroup->Columns.EndUpdate();
  // Sorted by the group, with the marker on its title.
  GridList->SetColumnSort(dbgVbsGroup->Columns[0], smDownEh);
  ibqVbsGroup.First();
}

void TfrmVbsGroupFind::btnOKClick() {
  if (!DataSet || !ibqVbsGroup.Active() || ibqVbsGroup.IsEmpty()) return;
  if (!DataSet->Editing()) DataSet->Edit();
  DataSet->FieldByName(QStringLiteral("VBSGRP")).SetValue(ibqVbsGroup.FieldByName(QStringLiteral("VBSGRP")).Value());
  DataSet->FieldByName(QStringLiteral("ASSIGNMENTSYMBOL"))
      .SetAsString(AssignmentSymbolOf(ibqVbsGroup.FieldByName(QStringLiteral("CPB")).Value()));
}

void TfrmVbsGroupFind::centreOnMainWindow() {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
      main = w;
      break;
    }
  const QRect around = main ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
  if (around.isValid()) move(around.center() - QPoint(width() / 2, height() / 2));
}
