#include "printserver/answer_form.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>

namespace brinly {

namespace {

NoticeHandler& noticeHandler() {
  static NoticeHandler handler;
  return handler;
}

// Headless platforms have no compositor to blend a window with.
bool canBlendWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != u"offscreen" && platform != u"minimal";
}

}  // namespace

TfrmAnswer::TfrmAnswer(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAnswer"));
  setWindowTitle(QStringLiteral("Внимание"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(512, 153);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setGeometry(0, 0, 512, 118);
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
  Memo1->setPalette(palette);

  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(218, 123, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TfrmAnswer::Button1Click);

  Button2 = new QPushButton(QStringLiteral("Открыть исходный документ в Excel"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(300, 123, 204, 25);
  Button2->setEnabled(false);
  Button2->hide();
}

void TfrmAnswer::SetLines(const QStringList& lines) { Memo1->setPlainText(lines.join(u'\n')); }

QStringList TfrmAnswer::Lines() const { return Memo1->toPlainText().split(u'\n'); }

void TfrmAnswer::Button1Click() { accept(); }

void TfrmAnswer::done(int result) {
  if (fading_) return;  // closed again while it fades
  if (isVisible() && canBlendWindows()) {
    fading_ = true;
    QPropertyAnimation fade(this, "windowOpacity");
    fade.setDuration(500);
    fade.setStartValue(1.0);
    fade.setEndValue(0.0);
    QEventLoop loop;
    connect(&fade, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    fade.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    fading_ = false;
  }
  QDialog::done(result);
  setWindowOpacity(1.0);
}

NoticeHandler SetNoticeHandler(NoticeHandler handler) {
  NoticeHandler previous = std::move(noticeHandler());
  noticeHandler() = std::move(handler);
  return previous;
}

void ShowNotice(const QStringList& lines) {
  if (noticeHandler()) {
    noticeHandler()(lines);
    return;
  }
  TfrmAnswer form;
  form.SetLines(lines);
  form.exec();
}

}  // namespace brinly
