#include "core/readme_window.h"

#include <QHBoxLayout>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "core/form_services.h"

TFormShowReadme::TFormShowReadme(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("FormShowReadme"));
  setWindowTitle(QStringLiteral("Загружен пакет обновления следующего содержания"));
  setFont(QFont(QStringLiteral("Tahoma"), 10));
  resize(434, 297);

  LbReadmeFile = new QLabel(QStringLiteral("Установка обновления будет произведена при следующем\nзапуске программы."), this);
  LbReadmeFile->setObjectName(QStringLiteral("LbReadmeFile"));
  LbReadmeFile->setAlignment(Qt::AlignCenter);
  LbReadmeFile->setAutoFillBackground(true);
  QPalette yellow = LbReadmeFile->palette();
  yellow.setColor(QPalette::Window, Qt::yellow);
  LbReadmeFile->setPalette(yellow);

  RxRichEdit = new QTextEdit(this);
  RxRichEdit->setObjectName(QStringLiteral("RxRichEdit"));
  RxRichEdit->setFrameShape(QFrame::NoFrame);

  Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  Button2 = new QPushButton(QStringLiteral("Прекратить установку"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  Button2->hide();

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Button2);
  bottom->addWidget(Button1);
  bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LbReadmeFile);
  layout->addWidget(RxRichEdit, 1);
  layout->addLayout(bottom);

  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  FormServices::Instance().InitFormStorage(*FormStor);
}
