#include "mail/ui/mail_log_clear.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/date_edit.h"

bool MailLogClearDatesValid(const QString& beginText, const QString& endText, const QDateTime& now) {
  QDate b, e;
  if (CheckDateText(beginText, b) != ErrNone || CheckDateText(endText, e) != ErrNone) return false;
  return e > b && QDateTime(e, QTime(0, 0)) <= now && b >= kMailLogClearFirstDate;
}

void MailLogClearDefaults(QDate& begin, QDate& end, const QDate& today) {
  if (!begin.isValid()) begin = today;
  if (!end.isValid()) end = today.addDays(1 - today.day());
}

QDateTime MailLogClearBegin(const QDate& date) { return QDateTime(date, QTime(0, 0, 1)); }

QDateTime MailLogClearEnd(const QDate& date) { return QDateTime(date, QTime(23, 59, 59, 999)); }

TfrmMailLogClear::TfrmMailLogClear(QWidget* owner, const Clock& clock) : QDialog(owner), clock_(clock) {
  setObjectName(QStringLiteral("frmMailLogClear"));
  setWindowTitle(QStringLiteral("Очистка протоколов "));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setModal(true);
  deDateB = new TSDateEdit(this);
  deDateB->setObjectName(QStringLiteral("deDateB"));
  deDateB->setToolTip(QStringLiteral("Не ранее 10.10.2010"));
  deDateE = new TSDateEdit(this);
  deDateE->setObjectName(QStringLiteral("deDateE"));
  deDateE->setToolTip(QStringLiteral("Не позднее текущего дня"));
  btnOK = new QPushButton(QStringLiteral("Очистить"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Начальная дата:"), deDateB);
  form->addRow(QStringLiteral("Конечная дата:"), deDateE);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addLayout(buttons);
  setFixedSize(sizeHint());

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (TSDateEdit* edit : {deDateB, deDateE}) connect(edit, &QLineEdit::textChanged, this, [this] { deDateBChange(); });
  deDateBChange();
}

void TfrmMailLogClear::deDateBChange() {
  btnOK->setEnabled(MailLogClearDatesValid(deDateB->text(), deDateE->text(), clock_.now()));
}

bool ShowMailLogClear(QDate& begin, QDate& end, const Clock& clock) {
  TfrmMailLogClear dialog(qApp->activeWindow(), clock);
  dialog.deDateB->SetDate(begin);
  dialog.deDateE->SetDate(end);
  dialog.deDateBChange();
  if (dialog.exec() != QDialog::Accepted) return false;
  begin = dialog.deDateB->Date();
  end = dialog.deDateE->Date();
  return true;
}
