#include "contracts/ui/form_check_log.h"

#include <QResizeEvent>

#include "core/form_services.h"

TfrmContractsAddInfoLog::TfrmContractsAddInfoLog(QWidget* owner, int fontSize) : TOrvaneForm(owner), fontSize_(fontSize) {
  setObjectName(QStringLiteral("frmContractsAddInfoLog"));
  setWindowTitle(QStringLiteral("Результат проверки документа"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  RichEd = new QTextEdit(this);
  RichEd->setObjectName(QStringLiteral("RichEd"));
  RichEd->setReadOnly(true);
  RichEd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEd->setLineWrapMode(QTextEdit::NoWrap);
  QFont face = RichEd->font();
  face.setFamily(QStringLiteral("Tahoma"));
  face.setPixelSize(12);
  RichEd->setFont(face);
  BtnOk = new QPushButton(QStringLiteral("Закрыть"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::close);
  setMinimumSize(227, 230);
  resize(420, 320);
  FormStor = new FormStorage(this);
  FormStor->setObjectName(QStringLiteral("FormStor"));
  log_ = std::make_unique<TTextEditCheckLog>(RichEd);
}

void TfrmContractsAddInfoLog::FormCreate() { FormServices::Instance().InitFormStorage(*FormStor); }

void TfrmContractsAddInfoLog::FormShow() {
  if (fontSize_ > 0) FormServices::Instance().SetFontSize(BtnOk, fontSize_, false);
  placeButton();
}

void TfrmContractsAddInfoLog::FormClose() { FormStor->SavePlacementQuietly(); }

void TfrmContractsAddInfoLog::resizeEvent(QResizeEvent* event) {
  TOrvaneForm::resizeEvent(event);
  placeButton();
}

// The report above, the button centred below it.
void TfrmContractsAddInfoLog::placeButton() {
  const int margin = 6;
  const QSize button = BtnOk->sizeHint().expandedTo(QSize(90, 25));
  BtnOk->setGeometry((width() - button.width()) / 2, height() - margin - button.height(), button.width(), button.height());
  RichEd->setGeometry(margin, margin, width() - 2 * margin, BtnOk->y() - 2 * margin);
}
