#include "edocs/ui/form_archive_ecp_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "data/query.h"
#include "framework/date_edit.h"

void FillComboFromQuery(QComboBox* box, data::Query& q, bool sorted) {
  box->clear();
  const bool wasOpen = q.Active();
  if (!wasOpen) q.Open();
  for (q.First(); !q.Eof(); q.Next())
    box->addItem(q.FieldByName(QStringLiteral("NAME")).AsString(), q.FieldByName(QStringLiteral("ID")).AsInteger());
  if (!wasOpen) q.Close();
  if (sorted) box->model()->sort(0);
  box->setCurrentIndex(-1);
}

namespace {

void writeShowUnk(int value) {
  ShowUnkSetting = value;
  if (AppIni) AppIni->WriteInteger(QStringLiteral("Common"), QStringLiteral("ShowUNK"), value);
}

}  // namespace

TfrmArchiveECPFilter::TfrmArchiveECPFilter(QWidget* owner) : TfrmSqlFilter(owner) {
  setObjectName(QStringLiteral("frmArchiveECPFilter"));
  setWindowTitle(QStringLiteral("Отбор электронных документов"));
  auto* root = new QVBoxLayout(pnlClient);
  auto* grid = new QGridLayout;
  root->addLayout(grid);
  int row = 0;
  auto label = [&](const char* name, const char* caption, QWidget* buddy, int r, int c) {
    auto* l = new QLabel(QString::fromUtf8(caption), pnlClient);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    grid->addWidget(l, r, c);
  };
  auto combo = [&](const char* name, const char* caption, int tag, bool clearable) {
    auto* box = new QComboBox(pnlClient);
    box->setObjectName(QLatin1String(name));
    SetControlTag(box, tag);
    if (clearable) box->installEventFilter(this);
    label((QByteArray("lb") + (name + 2)).constData(), caption, box, row, 0);
    grid->addWidget(box, row++, 1, 1, 3);
    return box;
  };
  auto dates = [&](const char* lbName, const char* caption, const char* from, const char* to, int tag,
                   TSDateEdit*& first, TSDateEdit*& second) {
    first = new TSDateEdit(pnlClient);
    first->setObjectName(QLatin1String(from));
    SetControlTag(first, tag);
    second = new TSDateEdit(pnlClient);
    second->setObjectName(QLatin1String(to));
    SetControlTag(second, tag + 1);
    label(lbName, caption, first, row, 0);
    grid->addWidget(first, row, 1);
    label((QByteArray(lbName) + "To").constData(), "по", second, row, 2);
    grid->addWidget(second, row++, 3);
  };
  cbFinId = combo("cbFinId", "Финорган:", 100, false);
  cbEDocCode = combo("cbEDocCode", "Вид ЭД:", 101, true);
  cbEDocCode->setMaxVisibleItems(10);
  cbDomenFrom = combo("cbDomenFrom", "Домен:", 102, true);
  dates("lbDocDate", "Дата док.:", "deBDocDate", "deEDocDate", 103, deBDocDate, deEDocDate);
  cbEDocType = combo("cbEDocType", "Тип ЭД:", 105, true);
  dates("lbRegDate", "Дата рег.:", "deBRegDate", "deERegDate", 106, deBRegDate, deERegDate);
  cbStateDocCode = combo("cbStateDocCode", "Состояние:", 108, true);

  auto* number = new QGroupBox(QStringLiteral("Номер ЭД"), pnlClient);
  number->setObjectName(QStringLiteral("gbNumber"));
  auto* numberLayout = new QGridLayout(number);
  EdNumber = new QLineEdit(number);
  EdNumber->setObjectName(QStringLiteral("EdNumber"));
  numberLayout->addWidget(EdNumber, 0, 0, 1, 2);
  const std::tuple<QRadioButton**, const char*, const char*> radios[] = {
      {&RbNumCont, "RbNumCont", "Содержит"},
      {&RbNumEq, "RbNumEq", "Точно"},
      {&RbNumBefo, "RbNumBefo", "Начинается С.."},
      {&RbNumEnd, "RbNumEnd", "Заканчивается НА..."}};
  int i = 0;
  for (const auto& [radio, name, caption] : radios) {
    *radio = new QRadioButton(QString::fromUtf8(caption), number);
    (*radio)->setObjectName(QLatin1String(name));
    numberLayout->addWidget(*radio, 1 + i / 2, i % 2);
    ++i;
  }
  RbNumCont->setChecked(true);
  root->addWidget(number);
  cbUNK = new QCheckBox(QStringLiteral("Показать УНК документов"), pnlClient);
  cbUNK->setObjectName(QStringLiteral("cbUNK"));
  root->addWidget(cbUNK);

  connect(cbEDocType, &QComboBox::activated, this, [this] { cbEDocTypeChange(); });
  disconnect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

void TfrmArchiveECPFilter::FormCreate() {
  TfrmSqlFilter::FormCreate();
  ParamNames = {QStringLiteral("FinId"),    QStringLiteral("EDocCode"), QStringLiteral("DomenFrom"),
                QStringLiteral("BDocDate"), QStringLiteral("EDocDate"), QStringLiteral("EDocType"),
                QStringLiteral("BRegDate"), QStringLiteral("ERegDate"), QStringLiteral("StateDocCode")};
  DM->ibqFinIdToBudget.Close();
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(DM->Budget);
  FillComboFromQuery(cbFinId, DM->ibqFinIdToBudget, true);
  DM->ibqFinIdToBudget.ParamByName(QStringLiteral("Budget")).SetAsInteger(-1);
  selectCurrentFinId();
  DM->ibqEDocTypeFilter.Close();
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(-1);
  FillComboFromQuery(cbEDocCode, DM->ibqEDocTypeFilter, true);
  FillComboFromQuery(cbDomenFrom, DM->ibqDomen, true);
  FillComboFromQuery(cbStateDocCode, DM->ibqFStatesDoc2, false);
  cbEDocType->clear();
  cbEDocType->addItem(QStringLiteral("Расходы"), 1);
  cbEDocType->addItem(QStringLiteral("Доходы"), 0);
  cbEDocType->model()->sort(0);
  cbEDocType->setCurrentIndex(-1);
  deBDocDate->SetDate(DM->GetClock().now().date());
  if (ShowUnkSetting == -1) writeShowUnk(0);
  cbUNK->setChecked(ShowUnkSetting != 0);
}

void TfrmArchiveECPFilter::selectCurrentFinId() {
  cbFinId->setCurrentIndex(cbFinId->findText(QString::number(DM->FinId)));
}

void TfrmArchiveECPFilter::cbEDocTypeChange() {
  const int type = cbEDocType->currentIndex() < 0 ? -1 : cbEDocType->currentData().toInt();
  DM->ibqEDocTypeFilter.Close();
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(type);
  FillComboFromQuery(cbEDocCode, DM->ibqEDocTypeFilter, true);
  DM->ibqEDocTypeFilter.ParamByName(QStringLiteral("EDocType")).SetAsInteger(-1);
  cbEDocCode->setCurrentIndex(-1);
}

void TfrmArchiveECPFilter::AssignParams(data::Params* params) {
  TfrmSqlFilter::AssignParams(params);
  if (!params) return;
  const std::pair<const char*, QComboBox*> objects[] = {{"FinId", cbFinId},
                                                        {"EDocCode", cbEDocCode},
                                                        {"EDocType", cbEDocType},
                                                        {"DomenFrom", cbDomenFrom},
                                                        {"StateDocCode", cbStateDocCode}};
  for (const auto& [name, box] : objects)
    if (data::Param* p = params->FindParam(QLatin1String(name)); p && box->currentIndex() >= 0)
      p->SetAsInteger(box->currentData().toInt());
}

void TfrmArchiveECPFilter::btnClearClick() {
  TfrmSqlFilter::btnClearClick();
  selectCurrentFinId();
  EdNumber->clear();
}

void TfrmArchiveECPFilter::btnOKClick() {
  const bool ticked = cbUNK->isChecked();
  if ((ticked && ShowUnkSetting == 0) || (!ticked && ShowUnkSetting == 1)) writeShowUnk(1 - ShowUnkSetting);
  accept();
}

bool TfrmArchiveECPFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (auto* box = qobject_cast<QComboBox*>(watched); box && (key == Qt::Key_Clear || key == Qt::Key_Delete)) {
      box->setCurrentIndex(-1);
      return true;
    }
  }
  return TfrmSqlFilter::eventFilter(watched, event);
}
