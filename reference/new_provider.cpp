#include "reference/new_provider.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "db/statement.h"

TfrmNewProvider::TfrmNewProvider(QWidget* owner) : TOrvaneForm(owner) {
  setObjectName(QStringLiteral("frmNewProvider"));
  setWindowTitle(QStringLiteral("Новый поставщик"));
  auto* group = new QGroupBox(QStringLiteral("Организация"), this);
  group->setObjectName(QStringLiteral("gbOrganization"));
  edName = new QLineEdit(group);
  edName->setObjectName(QStringLiteral("edName"));
  edName->setMaxLength(255);
  edUnp = new QLineEdit(group);
  edUnp->setObjectName(QStringLiteral("edUnp"));
  edUnp->setMaxLength(9);
  // Digits only; Backspace and Enter act as they do in any edit.
  edUnp->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edUnp));
  auto* fields = new QVBoxLayout(group);
  const struct {
    const char* caption;
    QLineEdit* edit;
  } rows[] = {{"&Название:", edName}, {"&УНП:", edUnp}};
  for (const auto& r : rows) {
    auto* label = new QLabel(QString::fromUtf8(r.caption), group);
    label->setBuddy(r.edit);
    fields->addWidget(label);
    fields->addWidget(r.edit);
  }
  btnOK = new QPushButton(QStringLiteral("ОК"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  resize(360, 170);
}

void TfrmNewProvider::done(int result) {
  if (result != QDialog::Rejected) {
    if (edName->text().trimmed().isEmpty()) {
      edName->setFocus();
      MsgBox(QStringLiteral("Укажите наименование поставщика."), QString(), mb::OK | mb::ICONWARNING);
      return;
    }
    const QString unp = edUnp->text().trimmed();
    if (unp.isEmpty() || !IsUnpValid(edUnp->text())) {
      edUnp->setFocus();
      MsgBox(QStringLiteral("Некорректный код УНП."), QString(), mb::OK | mb::ICONWARNING);
      return;
    }
  }
  TOrvaneForm::done(result);
}

bool TfrmNewProvider::Execute(const QString& bankCode, const QString& account, const QString& providerName, const QString& providerUnp) {
  QString name, unp;
  {
    auto dialog = CreateForm<TfrmNewProvider>();
    dialog->edName->setText(providerName);
    dialog->edUnp->setText(providerUnp);
    if (dialog->exec() != QDialog::Accepted) return false;
    name = dialog->edName->text();
    unp = dialog->edUnp->text();
  }
  // The dialog is gone: an error of the procedure reaches the caller.
  db::Transaction& tr = DM->IBTransactWrite;
  tr.ensureActive();
  try {
    db::Statement st(tr, QStringLiteral("EXECUTE PROCEDURE SP_INSERTNEWPROVIDER(:PROVIDERUNP, :PROVIDERNAME, :BANKCODEPROVIDER, :ACCOUNTPROVIDER)"));
    st.param(QStringLiteral("PROVIDERUNP")).setString(unp);
    st.param(QStringLiteral("PROVIDERNAME")).setString(name);
    st.param(QStringLiteral("BANKCODEPROVIDER")).setString(bankCode);
    st.param(QStringLiteral("ACCOUNTPROVIDER")).setString(account);
    st.execute();
  } catch (...) {
    if (tr.active()) tr.rollback();
    throw;
  }
  if (tr.active()) tr.commit();
  return true;
}
