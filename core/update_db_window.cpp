#include "core/update_db_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "core/app_settings.h"
#include "core/dm.h"

namespace {

TfrmUpdateDB::ShowModalHandler& showModalHandler() {
  static TfrmUpdateDB::ShowModalHandler handler;
  return handler;
}

// The window that answers the program-update questions: never shown, kept to the end.
TUpdateDbWork& sharedWork() {
  static TUpdateDbWork* work = new TUpdateDbWork(DM);
  return *work;
}

}  // namespace

TfrmUpdateDB::TfrmUpdateDB(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), Work(DM) {
  setObjectName(QStringLiteral("frmUpdateDB"));
  setWindowTitle(QStringLiteral("Обновление БД"));
  resize(520, 320);

  LbInfoDB = new QLabel(this);
  LbInfoDB->setObjectName(QStringLiteral("LbInfoDB"));
  mmLog = new QPlainTextEdit(this);
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  lbLog = new QLabel(this);
  lbLog->setObjectName(QStringLiteral("lbLog"));
  lbLog->setTextFormat(Qt::PlainText);
  BtnExit = new QPushButton(QStringLiteral("Закрыть"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  BtnExit->hide();
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::accept);
  tmStartTask = new QTimer(this);
  tmStartTask->setObjectName(QStringLiteral("tmStartTask"));
  tmStartTask->setSingleShot(true);
  connect(tmStartTask, &QTimer::timeout, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lbLog, 1);
  bottom->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LbInfoDB);
  layout->addWidget(mmLog, 1);
  layout->addLayout(bottom);

  Work.OnMemo = [this](const QString& line) { mmLog->appendPlainText(line); };
  Work.OnStatement = [this](const QString& statement) { lbLog->setText(statement.simplified().left(200)); };

  // A third of the way down and across the screen, kept on it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + std::max(0, area.width() / 3 - width() / 3), area.top() + std::max(0, area.height() / 3 - height() / 3));
  }
}

TfrmUpdateDB::~TfrmUpdateDB() = default;

TfrmUpdateDB::ShowModalHandler TfrmUpdateDB::SetShowModalHandler(ShowModalHandler handler) {
  ShowModalHandler previous = std::move(showModalHandler());
  showModalHandler() = std::move(handler);
  return previous;
}

void TfrmUpdateDB::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmUpdateDB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  // Once the window is on the screen, so that the user sees what runs.
  QTimer::singleShot(0, this, &TfrmUpdateDB::FormActivate);
}

void TfrmUpdateDB::FormActivate() {
  if (activated_) return;
  activated_ = true;
  LbInfoDB->setText(QStringLiteral("Обновление БД ") + DbConnectString);
  Work.RunLog.clear();
  mmLog->clear();
  mmLog->appendPlainText(QStringLiteral("Обновление БД ..."));
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
  Work.RunScripts();
  BtnExit->show();
  if (!Work.Failed()) tmStartTask->start(3000);
}

bool TfrmUpdateDB::RunPending() {
  TfrmUpdateDB form(nullptr);
  if (!form.Work.CollectScripts()) return false;
  if (showModalHandler()) {
    showModalHandler()(form);
  } else {
    form.exec();
  }
  return true;
}

int TfrmUpdateDB::CheckDbUser() {
  TUpdateDbWork work(DM);
  return work.CheckUsers();
}

int TfrmUpdateDB::ActiveProcessCount() { return sharedWork().CountActiveProcesses(); }

bool TfrmUpdateDB::IsUpdateLogged(int Number) { return sharedWork().HasVersionLog(Number); }
