#include "reference/get_num.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/winutils.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "data/query.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "paydocs/ui/regdoc_vbs1_window.h"
#include "paydocs/ui/regdoc_vbs2_window.h"
#include "reference/typed_keys.h"

namespace {

const QString kFindByNumberSQL = QStringLiteral(
    "select Id, MaskFs from PaymentDoc where DocNumber = :DocNumber and SetId = :SetId and OwnerId = :OwnerId "
    "and Organization = :Organization and FinId = :FinId");

TPaymentDocOpener& opener() {
  static TPaymentDocOpener o;
  return o;
}

void openInRegister(int maskFs, const QString& numberText, int id) {
  switch (maskFs) {
    case 1: TfrmRegDocVBS0::OpenDocumentByNumber(numberText, id); break;
    case 2: TfrmRegDocVBS1::OpenDocumentByNumber(numberText, id); break;
    case 4: TfrmRegDocVBS2::OpenDocumentByNumber(numberText, id); break;
    default: break;
  }
}

}  // namespace

TFormGetNum::TFormGetNum(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("FormGetNum"));
  setWindowTitle(QStringLiteral("Укажите номер ПП"));
  setWindowFlag(Qt::Tool);
  auto* root = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Укажите номер ПП:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  EdNumpp = new QLineEdit(this);
  EdNumpp->setObjectName(QStringLiteral("EdNumpp"));
  Label1->setBuddy(EdNumpp);
  TypedKeyFilter::Install(EdNumpp, DigitsKeyPress);
  root->addWidget(Label1);
  root->addWidget(EdNumpp);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(QStringLiteral("Найти"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  BtnOk->setEnabled(false);
  Button2 = new QPushButton(QStringLiteral("Отмена"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(Button2);
  root->addLayout(buttons);
  connect(EdNumpp, &QLineEdit::textChanged, this, [this](const QString& text) { BtnOk->setEnabled(!text.isEmpty()); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TFoundPaymentDoc> LookUpPaymentDocByNumber(const QString& numberText) {
  bool ok = false;
  const int number = numberText.trimmed().toInt(&ok);
  if (!ok || !DM) return std::nullopt;
  data::Query& q = DM->DmQrTemp;
  q.Close();
  q.ClearSQL();
  if (q.Transaction) CommitIfActive(*q.Transaction);
  DM->LogStatement(kFindByNumberSQL);
  q.SetSQL(kFindByNumberSQL);
  q.ParamByName(QStringLiteral("DocNumber")).SetAsInteger(number);
  q.ParamByName(QStringLiteral("SetId")).SetAsInteger(DM->SetId);
  q.ParamByName(QStringLiteral("OwnerId")).SetAsInteger(DM->GetOwnerId());
  q.ParamByName(QStringLiteral("Organization")).SetAsInteger(DM->Organization);
  q.ParamByName(QStringLiteral("FinId")).SetAsInteger(DM->FinId);
  std::optional<TFoundPaymentDoc> found;
  q.Open();
  q.FetchAll();
  q.First();
  if (!q.Eof())
    found = TFoundPaymentDoc{q.FieldByName(QStringLiteral("Id")).AsInteger(), q.FieldByName(QStringLiteral("MaskFs")).AsInteger()};
  q.Close();
  return found;
}

void SetPaymentDocOpener(TPaymentDocOpener o) { opener() = std::move(o); }

void FindPaymentDocByNumber() {
  QString numberText;
  {
    auto dialog = CreateForm<TFormGetNum>();
    if (dialog->exec() != QDialog::Accepted) return;
    numberText = dialog->EdNumpp->text();
  }
  const std::optional<TFoundPaymentDoc> found = LookUpPaymentDocByNumber(numberText);
  if (!found) return;
  if (opener()) opener()(found->MaskFs, numberText, found->Id);
  else openInRegister(found->MaskFs, numberText, found->Id);
}
