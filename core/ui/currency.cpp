#include "core/ui/currency.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/msgbox.h"
#include "core/dm.h"
#include "core/ui/ui_errors.h"
#include "data/dataset_routines.h"

TfrmCurrency::TfrmCurrency(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCurrency"));
  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet1"));
  pages->addTab(page, QStringLiteral("Валюта"));
  cbCurr = new QComboBox(page);
  cbCurr->setObjectName(QStringLiteral("cbCurr"));
  auto* row = new QHBoxLayout(page);
  row->addWidget(new QLabel(QStringLiteral("Валюта отображения:"), page));
  row->addWidget(cbCurr, 1);
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(OK, 0, Qt::AlignRight);
  FillIdNameList(DM->ibqCurrency, *cbCurr);
  cbCurr->setCurrentIndex(-1);
  connect(cbCurr, &QComboBox::activated, this, [this](int index) { CurrencyChosen(index); });
  if (QWidget* main = QApplication::activeWindow()) move(main->geometry().center() - rect().center());
}

void TfrmCurrency::showEvent(QShowEvent* event) {
  SelectCurrent();
  QDialog::showEvent(event);
}

void TfrmCurrency::SelectCurrent() {
  if (cbCurr->currentIndex() < 0) cbCurr->setCurrentIndex(cbCurr->findData(DM->CurrencyCode));
}

void TfrmCurrency::CurrencyChosen(int index) {
  if (index < 0) return;
  try {
    DM->SetCurrency({cbCurr->itemData(index).toInt(), 0, false});
  } catch (const std::exception& e) {
    MsgBox(ErrorText(e), QString(), mb::ICONERROR);
  }
}

bool SelectCurrency() {
  TfrmCurrency w;
  return w.exec() == QDialog::Accepted;
}
