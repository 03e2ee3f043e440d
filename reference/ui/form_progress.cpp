#include "reference/ui/form_progress.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "common/msgbox.h"
#include "framework/gradient.h"

QPointer<TFormProgress> FormProgress;

namespace {

// The window the progress was last shown over, for the whole run.
QPointer<QWidget>& progressOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

}  // namespace

TFormProgress::TFormProgress(QWidget* parent, const Clock& clock)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), clock_(&clock) {
  setObjectName(QStringLiteral("FormProgress"));
  setFixedSize(266, 122);
  setCursor(Qt::WaitCursor);

  Background = new TGradient(this);
  Background->setObjectName(QStringLiteral("Gradient"));
  Background->SetStyle(gsLinearV);
  Background->SetColorBegin(QApplication::palette().color(QPalette::ToolTipBase));
  Background->SetColorEnd(Qt::white);
  Background->setGeometry(rect());

  LbMess = new QLabel(QStringLiteral("Формирование отчёта"), this);
  LbMess->setObjectName(QStringLiteral("LbMess"));
  LbMess->setAlignment(Qt::AlignCenter);
  LbMess->setWordWrap(true);
  LbMess->setGeometry(8, 6, 250, 30);

  LbInfo = new QLabel(QStringLiteral("Обработано записей: 0"), this);
  LbInfo->setObjectName(QStringLiteral("LbInfo"));
  LbInfo->setAlignment(Qt::AlignCenter);
  LbInfo->setGeometry(8, 38, 250, 18);

  PrBr = new QProgressBar(this);
  PrBr->setObjectName(QStringLiteral("PrBr"));
  PrBr->setTextVisible(false);
  PrBr->setRange(0, 0);
  PrBr->setGeometry(8, 60, 250, 16);

  LbTimePointer = new QLabel(QStringLiteral("00:00:00"), this);
  LbTimePointer->setObjectName(QStringLiteral("LbTimePointer"));
  LbTimePointer->setGeometry(10, 90, 90, 20);

  BtnCancel = new QPushButton(QStringLiteral("Прервать"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setGeometry(176, 86, 82, 28);
  BtnCancel->setCursor(Qt::ArrowCursor);
  BtnCancel->installEventFilter(this);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormProgress::askCancel);
}

QString TFormProgress::ElapsedText(qint64 seconds) {
  seconds = std::max<qint64>(0, seconds);
  const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
  const QString minutesSeconds = two(seconds / 60 % 60) + u':' + two(seconds % 60);
  return seconds < 3600 ? minutesSeconds : two(seconds / 3600) + u':' + minutesSeconds;
}

void TFormProgress::UpdateElapsed() {
  LbTimePointer->setText(ElapsedText(StartTime.secsTo(clock_->now())));
}

void TFormProgress::showEvent(QShowEvent* event) {
  StartTime = clock_->now();
  QWidget::showEvent(event);
}

bool TFormProgress::eventFilter(QObject* watched, QEvent* event) {
  // A caller's application-wide wait cursor covers the widgets' own: over the button it
  // becomes the arrow, so that the button looks clickable while the work runs.
  if (watched == BtnCancel && QApplication::overrideCursor()) {
    if (event->type() == QEvent::Enter && QApplication::overrideCursor()->shape() != Qt::ArrowCursor)
      QApplication::changeOverrideCursor(Qt::ArrowCursor);
    else if (event->type() == QEvent::Leave && QApplication::overrideCursor()->shape() != Qt::WaitCursor)
      QApplication::changeOverrideCursor(Qt::WaitCursor);
  }
  return QWidget::eventFilter(watched, event);
}

void TFormProgress::askCancel() {
  if (MsgBox(QStringLiteral("Прервать выполнение?"), QString(), mb::OKCANCEL | mb::ICONWARNING) == mb::IDOK)
    Cancelled = true;
}

void ShowProgress(QWidget* owner, const std::optional<QString>& text, const QColor& colour) {
  if (!FormProgress)
    FormProgress = new TFormProgress();
  else if (FormProgress->isVisible())
    FormProgress->hide();
  QApplication::processEvents();
  TFormProgress& form = *FormProgress;
  form.Cancelled = false;
  QPalette palette = form.LbMess->palette();
  palette.setColor(QPalette::WindowText, colour);
  form.LbMess->setPalette(palette);
  if (text) form.LbMess->setText(*text);
  QApplication::processEvents();
  progressOwner() = owner;
  if (owner) {
    const QRect r = owner->frameGeometry();
    form.move((r.left() + r.right() - form.width()) / 2, (r.top() + r.bottom() - form.height()) / 2);
  }
  form.PrBr->setRange(0, 0);
  form.PrBr->setValue(0);
  form.LbInfo->setText(QStringLiteral("Обработано записей: 0"));
  form.LbTimePointer->setText(QStringLiteral("00:00:00"));
  if (!form.isVisible()) {
    form.show();
    form.setUpdatesEnabled(true);
    QApplication::processEvents();
  }
}

void HideProgress() {
  if (FormProgress) FormProgress->hide();
  QApplication::processEvents();
  QWidget* owner = progressOwner();
  if (!owner) return;
  owner->raise();
  QApplication::processEvents();
  owner->activateWindow();
  QApplication::processEvents();
}
