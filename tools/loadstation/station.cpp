#include "tools/loadstation/station.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <ctime>
#include <functional>

#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "mail/mail_data.h"
#include "mail/mail_listener.h"
#include "mail/orvane_mail_listener.h"
#include "mail/ui/mail_send.h"
#include "mail/ui/mail_wizard_run.h"
#include "paydocs/classif_directories.h"
#include "paydocs/ui/form_class.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "reference/ui/provider_find.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"

namespace loadstation {

namespace {

constexpr int kOwner = 190000001;
constexpr int kFinId = 90100;
constexpr char kProviderAccount[] = "BY90AKBB30120000000000000021";

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->setText(text);
  Q_EMIT edit->textEdited(text);
}

QString Money(qint64 cents) { return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')); }

void Events(int ms) {
  QElapsedTimer t;
  t.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 20);
  while (t.elapsed() < ms);
}

// A dialog that OK did not close (nothing to take) is cancelled, as the operator would.
void CloseIfOpen(QWidget* shown) {
  if (auto* dialog = qobject_cast<QDialog*>(shown); dialog && dialog->isVisible()) dialog->reject();
}

// The CPU time this process has used, in ms: a step's share of its wall time tells whether the
// station itself or what it waits for (the server, the crypto service) takes the time.
qint64 CpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long this thread has waited for a processor while it could run, in ms (the scheduler's
// run-queue time): on a busy machine a step's wall time holds that too.
qint64 QueuedMs() {
  QFile f(QStringLiteral("/proc/thread-self/schedstat"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readAll().split(' ').value(1).toLongLong() / 1000000;
}

QString ErrorText(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->text();
  return QString::fromUtf8(e.what());
}

}  // namespace

// What one step met: the message boxes it showed, the error lines of the log, and the texts
// that the mail's progress reported as errors.
struct Station::StepLog {
  int doc = 0;  // the document the step made, when it did not know it before
  QStringList boxes;
  QStringList errors;
  bool failed() const { return !boxes.isEmpty() || !errors.isEmpty(); }
  QString text() const { return (boxes + errors).join(QStringLiteral(" | ")).simplified().left(300); }
};

namespace {

// The station's log: every line the program logs, every message box it shows, with the time.
class FileLog : public LogSink {
 public:
  explicit FileLog(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly | QIODevice::Append); }
  void writeLine(const QString& line) override { write(line); }
  void writeError(const QString& line) override {
    write(QStringLiteral("ОШИБКА: ") + line);
    if (onError) onError(line);
  }
  void write(const QString& line) {
    file_.write((QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz ")) + line.simplified() + u'\n').toUtf8());
    file_.flush();
  }
  std::function<void(const QString&)> onError;

 private:
  QFile file_;
};

FileLog* stationLog = nullptr;

void Say(const QString& line) {
  if (stationLog) stationLog->write(line);
}

}  // namespace

Station::Station(StationOptions options)
    : o_(std::move(options)),
      random_(o_.seed),
      journal_(o_.folder + QStringLiteral("/journal")),
      clock_(QDateTime::currentDateTime().addSecs(3600)),
      commandsRead_(o_.commandsFrom) {}

Station::~Station() {
  TfrmRegDocVBS0::FreeShared();
  mail_.reset();
  DMMnuGrdEh = nullptr;
  grids_.reset();
  DMContractsAddInfo = nullptr;
  contracts_.reset();
  ForgetClassifDirectories();
  DM = nullptr;
  dm_.reset();
  DmEvents = nullptr;
  events_.reset();
  AppIni.reset();
  SetLogSink(nullptr);
  SetMessageBoxHandler(nullptr);
}

bool Station::Connect(QString& error) {
  try {
    if (dm_->IBDB.connected()) dm_->IBDB.close();
  } catch (const std::exception&) {
  }
  dm_->ForgetConnectionFacts();
  try {
    dm_->IBDB.setDatabaseName(o_.database);
    dm_->IBDB.setUser(o_.user);
    dm_->IBDB.setPassword(o_.password);
    dm_->IBDB.setRole(QStringLiteral("ORVANE_USER"));
    dm_->IBDbINI.SetParam(QStringLiteral("user_name"), o_.user);
    dm_->IBDbINI.SetParam(QStringLiteral("password"), o_.password);
    dm_->IBDB.open();
    dm_->LoadUserRights(o_.user);
    dm_->OwnerUnp = QString::number(kOwner);
    dm_->SelectBudget(1);
    dm_->SetId = 2;
    dm_->FinId = kFinId;
    dm_->Organization = 1001;
    dm_->CurrencyActive = true;
    dm_->CurrencyCode = 933;
    dm_->ReloadMailPaths();
    return true;
  } catch (const std::exception& e) {
    error = ErrorText(e);
    return false;
  }
}

void Station::Reconnect(const QString& reason) {
  QElapsedTimer t;
  t.start();
  Say(QStringLiteral("Соединение с базой данных потеряно: %1").arg(reason));
  journal_.Write(QStringLiteral("fault"), 0, QStringLiteral("lost-attachment"), 0, reason.simplified().left(200));
  QString error;
  int tries = 0;
  while (!Connect(error)) {
    ++tries;
    if (t.elapsed() > 120000) {
      Say(QStringLiteral("Новое подключение к базе данных не удалось: %1").arg(error));
      journal_.Write(QStringLiteral("reconnect"), 0, QStringLiteral("failed"), t.elapsed(), error.simplified().left(200));
      stop_ = true;
      return;
    }
    QThread::msleep(300);
  }
  Say(QStringLiteral("Новое подключение к базе данных установлено (попыток: %1)").arg(tries + 1));
  journal_.Write(QStringLiteral("reconnect"), 0, QStringLiteral("done"), t.elapsed(), QStringLiteral("tries=%1").arg(tries + 1));
}

void Station::Step(const QString& step, int doc, const std::function<QString(StepLog&)>& work) {
  StepLog log;
  current_ = &log;
  clock_.set(QDateTime::currentDateTime().addSecs(3600));
  Current(step, doc);
  QElapsedTimer t;
  t.start();
  const qint64 cpuStart = CpuMs(), queuedStart = QueuedMs();
  QString detail;
  QString result = QStringLiteral("done");
  try {
    detail = work(log);
    if (detail.startsWith(u'!')) {  // the step's own verdict: "!result detail"
      result = detail.mid(1).section(u' ', 0, 0);
      detail = detail.mid(1).section(u' ', 1);
    } else if (log.failed()) {
      result = QStringLiteral("failed");
    }
  } catch (const std::exception& e) {
    log.errors << ErrorText(e);
    result = QStringLiteral("failed");
  }
  current_ = nullptr;
  if (result == QLatin1String("failed") && log.failed()) detail = (detail + u' ' + log.text()).trimmed();
  detail = QStringLiteral("cpu=%1 queued=%2 ").arg(CpuMs() - cpuStart).arg(QueuedMs() - queuedStart) + detail;
  Current(QStringLiteral("idle"), 0);
  if (doc == 0) doc = log.doc;
  // A step that failed may have met a lost attachment: the user reads it and logs in again.
  if (result != QLatin1String("done") && !dm_->IBDB.answers()) {
    journal_.Write(step, doc, QStringLiteral("failed"), t.elapsed(), detail);
    Reconnect(log.text().isEmpty() ? detail : log.text());
    return;
  }
  journal_.Write(step, doc, result, t.elapsed(), detail);
}

void Station::Current(const QString& step, int doc) {
  if (!currentFile_) {
    currentFile_ = std::make_unique<QFile>(o_.folder + QStringLiteral("/current"));
    currentFile_->open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  currentFile_->seek(0);
  currentFile_->write(QStringLiteral("%1 %2").arg(step).arg(doc).leftJustified(24).toUtf8());
  currentFile_->flush();
}

void Station::Hold(int doc, int ms) {
  journal_.Write(QStringLiteral("holding"), doc, QStringLiteral("done"), 0);
  const QString release = o_.folder + QStringLiteral("/release");
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms && !QFile::exists(release)) Events(50);
  QFile::remove(release);
}

void Station::Pause(const QString& point, int doc) {
  if (!armed_.remove(point)) return;
  Say(QStringLiteral("Остановка в точке %1 (документ %2)").arg(point).arg(doc));
  journal_.Write(QStringLiteral("pause"), doc, point, 0);
  // The run kills the station here; without a kill it goes on after a while.
  QThread::sleep(60);
  journal_.Write(QStringLiteral("pause"), doc, QStringLiteral("timeout"), 60000, point);
}

QList<int> Station::KnownDocuments() {
  QList<int> ids;
  QDirIterator it(o_.runFolder, {QStringLiteral("journal")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    for (const JournalLine& l : ReadJournal(path, QString()))
      if ((l.step == QLatin1String("enter")) && l.result == QLatin1String("done") && l.doc > 0) ids << l.doc;
  }
  return ids;
}

void Station::Commands() {
  QFile f(o_.folder + QStringLiteral("/commands"));
  if (!f.open(QIODevice::ReadOnly)) return;
  if (f.size() <= commandsRead_) return;
  f.seek(commandsRead_);
  const QByteArray bytes = f.readAll();
  const qsizetype end = bytes.lastIndexOf('\n');
  if (end < 0) return;
  commandsRead_ += end + 1;
  for (const QByteArray& raw : bytes.left(end).split('\n')) {
    const QStringList c = QString::fromUtf8(raw).split(u' ', Qt::SkipEmptyParts);
    if (c.isEmpty()) continue;
    Say(QStringLiteral("Команда: ") + c.join(u' '));
    if (c[0] == QLatin1String("pause") && c.size() > 1) armed_.insert(c[1]);
    else if (c[0] == QLatin1String("edit") && c.size() > 2) Step(QStringLiteral("edit"), c[1].toInt(), [&](StepLog& l) { return Edit(l, c[1].toInt(), c[2].toInt()); });
    else if (c[0] == QLatin1String("enter-hold") && c.size() > 1) Step(QStringLiteral("enter"), 0, [&](StepLog& l) { return Enter(l, c[1].toInt()); });
    else if (c[0] == QLatin1String("form")) Step(QStringLiteral("form"), 0, [this](StepLog& l) { return Form(l); });
    else if (c[0] == QLatin1String("receive")) Step(QStringLiteral("receive"), 0, [this](StepLog& l) { return Receive(l); });
    else if (c[0] == QLatin1String("drain")) drain_ = true;
    else if (c[0] == QLatin1String("stop")) stop_ = true;
  }
}

// ---- the steps, through the program's windows

namespace {
// The classification picker of the rows grid's first row, its first line chosen.
void PickRow(TfrmRegDocVBS0& w) {
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* shown) {
    // A list that could not be read offers nothing to take: the operator cancels.
    if (auto* picker = qobject_cast<TfrmClass*>(shown))
      if (picker->btnOK->isEnabled()) picker->btnOK->click();
    CloseIfOpen(shown);
  });
  w.dbgScores->SetSelectedIndex(0);
  w.PickClassification();
}
}  // namespace

QString Station::Enter(StepLog& log, int holdMs) {
  auto w = TfrmRegDocVBS0::Make();
  w->SetViewOperation(QStringLiteral("01"));
  w->SetSource(0);
  w->ceDocNumber->clear();
  w->show();
  QApplication::processEvents();
  const int id = w->Model().FDocId;
  if (id <= 0) return QStringLiteral("!failed no document registered");
  log.doc = id;
  Current(QStringLiteral("enter"), id);
  Type(w->dbePersonalNumber, QString::number(100 + random_.bounded(800)));
  {
    testsupport::ModalAnswerer modal;
    modal.then([](QWidget* shown) {
      if (auto* find = qobject_cast<TfrmProviderFind*>(shown)) {
        DM->MtVBenef.Locate(QStringLiteral("ACCOUNT"), QLatin1String(kProviderAccount));
        if (find->btnOK->isEnabled()) find->btnOK->click();
      }
      CloseIfOpen(shown);
    });
    w->BankLookup->trigger();
  }
  w->dbdeDateCommidity->DropDown();
  if (auto* calendar = w->dbdeDateCommidity->findChild<QCalendarWidget*>()) Q_EMIT calendar->clicked(clock_.now().date());
  w->memAssign->setFocus();
  w->memAssign->setPlainText(QStringLiteral("Оплата по счёту %1 станции %2").arg(random_.bounded(100000)).arg(o_.name));
  PickRow(*w);
  data::MemTable& rows = w->Model().MtScores;
  if (rows.RecordCount() != 1) return QStringLiteral("!failed rows=%1 after the classification picker").arg(rows.RecordCount());
  const qint64 cents = 100 + random_.bounded(5000);
  rows.Edit();
  rows.FieldByName(QStringLiteral("TOTALSUM")).SetValue(QVariant(double(cents) / 100.0));
  rows.Post();
  w->UpdateActions();
  if (!w->acSave->isEnabled()) return QStringLiteral("!failed save disabled");
  if (holdMs > 0) Hold(id, holdMs);
  // The save stops between its header and its rows when the run asks for it.
  TSIBSQLItem* rowsItem = w->Model().FRowsItem;
  auto previous = rowsItem ? rowsItem->OnItemBeforeInsert : TSIBSQLItem::ItemEvent{};
  if (rowsItem)
    rowsItem->OnItemBeforeInsert = [this, id, previous](TSIBSQLItem& it) {
      Pause(QStringLiteral("save-rows"), id);
      if (previous) previous(it);
    };
  w->acSave->trigger();
  if (rowsItem) rowsItem->OnItemBeforeInsert = previous;
  const int state = w->Model().StateDocCode();
  const QString detail = QStringLiteral("sum=%1 rows=1 state=%2").arg(Money(cents)).arg(state);
  const bool balloon = w->zBall->Shown();
  const QString told = w->zBall->Prompt().join(u' ');
  w->reject();
  if (state != 0 || balloon) return QStringLiteral("!failed ") + detail + QStringLiteral(" not saved as new: ") + told;
  entered_ << id;
  if (holdMs <= 0) toSign_ << id;
  return detail;
}

QString Station::Edit(StepLog& log, int id, int holdMs) {
  auto w = TfrmRegDocVBS0::Make();
  w->LocateById(id);
  w->show();
  QApplication::processEvents();
  RegDocVBS0Model& m = w->Model();
  if (m.FDocId != id) return QStringLiteral("!failed not found");
  if (m.FAccessMode == 2) {
    // Told who holds it: the lock warning names the workstation.
    const QString told = log.boxes.join(u' ').simplified();
    log.boxes.clear();
    w->reject();
    return QStringLiteral("!locked ") + told.left(200);
  }
  if (m.FAccessMode != 1) {
    log.boxes.clear();
    w->reject();
    return QStringLiteral("!readonly state=%1").arg(m.StateDocCode());
  }
  if (holdMs > 0) Hold(id, holdMs);
  data::MemTable& rows = m.MtScores;
  // A document whose save ended before its rows (the station killed) gets its row again.
  if (rows.RecordCount() < 1) PickRow(*w);
  if (rows.RecordCount() < 1) return QStringLiteral("!failed lock=1 no rows");
  const qint64 cents = 100 + random_.bounded(5000);
  rows.First();
  rows.Edit();
  rows.FieldByName(QStringLiteral("TOTALSUM")).SetValue(QVariant(double(cents) / 100.0));
  rows.Post();
  w->memAssign->setFocus();
  w->memAssign->setPlainText(QStringLiteral("Исправлено станцией %1").arg(o_.name));
  w->UpdateActions();
  if (!w->acSave->isEnabled()) return QStringLiteral("!failed lock=1 save disabled");
  w->acSave->trigger();
  const int state = m.StateDocCode();
  const int count = rows.RecordCount();
  const QString detail = QStringLiteral("lock=1 sum=%1 rows=%2 state=%3").arg(Money(cents)).arg(count).arg(state);
  const bool balloon = w->zBall->Shown();
  const QString told = w->zBall->Prompt().join(u' ');
  w->reject();
  if (state != 0 || balloon) return QStringLiteral("!failed ") + detail + u' ' + told;
  return detail;
}

namespace {
bool GoRow(TfrmMailSend& w, int id) {
  data::Query& q = w.ibqMailSend;
  for (q.First(); !q.Eof(); q.Next())
    if (q.FieldByName(QStringLiteral("GROUPINGLEVEL")).AsInteger() == 0 && q.FieldByName(QStringLiteral("ID")).AsInteger() == id &&
        q.FieldByName(QStringLiteral("EDOCCODE")).AsInteger() == 1)
      return true;
  return false;
}
}  // namespace

QString Station::SignInclude(StepLog& log, int id) {
  (void)log;
  testsupport::KeyPasswordAnswerer password{o_.keyPassword};
  auto w = CreateForm<TfrmMailSend>(nullptr, clock_);
  w->resize(1100, 500);
  w->show();
  QApplication::processEvents();
  w->UpdateActions();
  if (!GoRow(*w, id)) return QStringLiteral("!failed not in the outgoing mail");
  w->UpdateActions();
  if (!w->acECP->isEnabled()) return QStringLiteral("!failed cannot sign");
  w->acECP->trigger();
  if (!GoRow(*w, id)) return QStringLiteral("!failed gone after signing");
  w->UpdateActions();
  if (!w->acPrepare->isEnabled()) return QStringLiteral("!failed signed, cannot include");
  w->acPrepare->trigger();
  if (!GoRow(*w, id)) return QStringLiteral("!failed gone after including");
  const int state = w->ibqMailSend.FieldByName(QStringLiteral("STATEDOCCODE")).AsInteger();
  if (state != 1) return QStringLiteral("!failed state=%1 after including").arg(state);
  return QStringLiteral("state=1");
}

QString Station::Form(StepLog& log) {
  (void)log;
  TOrvaneMailListener& listener = *mail_->Mail();
  listener.LoadedFiles.clear();
  listener.OnSendStep = [this](TMailListener::SendStep step) {
    if (step == TMailListener::SendStep::Written) Pause(QStringLiteral("form-written"), 0);
    if (step == TMailListener::SendStep::Committed) Pause(QStringLiteral("form-committed"), 0);
  };
  struct Reset {
    TOrvaneMailListener& l;
    ~Reset() { l.OnSendStep = nullptr; }
  } reset{listener};
  QStringList files;
  FormDocPackets(*dm_, listener, {kFinId}, 1, nullptr, {[&files](const QString& info) { files << info; }, nullptr, nullptr});
  return QStringLiteral("files=") + files.join(u',').simplified().replace(u' ', u',');
}

QString Station::Receive(StepLog& log) {
  (void)log;
  const bool loaded = mail_->CheckMail(true);
  return QStringLiteral("loaded=%1").arg(loaded ? 1 : 0);
}

// ---- the loop

int Station::Run() {
  QDir().mkpath(o_.folder);
  auto fileLog = std::make_unique<FileLog>(o_.folder + QStringLiteral("/station.log"));
  stationLog = fileLog.get();
  fileLog->onError = [this](const QString& line) {
    if (current_) current_->errors << line;
  };
  SetLogSink(fileLog.get());
  SetMessageBoxHandler([this](const MessageBoxRequest& r) {
    Say(QStringLiteral("Сообщение: ") + r.text);
    if (current_) current_->boxes << r.text.simplified();
    return mb::IDNO;
  });
  if (!journal_.ok()) return 2;
  journal_.Write(QStringLiteral("start"), 0, QStringLiteral("done"), 0, QStringLiteral("name=%1 pid=%2").arg(o_.name).arg(QCoreApplication::applicationPid()));

  SetProgramFolder(o_.folder);
  SetProgramBaseName(QStringLiteral("orvane"));
  SetProgramPaths();
  AppIni = std::make_unique<IniFile>(o_.folder + QStringLiteral("/orvane.ini"));
  WorkDate = QDateTime(clock_.now().date(), QTime(9, 0));
  DbUserName = o_.dbaUser;
  DbPassword = o_.dbaPassword;
  library_ = std::make_unique<Vossel>(QCoreApplication::applicationDirPath() + QStringLiteral("/libvossel.so"));
  if (!library_->loaded()) {
    Say(QStringLiteral("Библиотека Vossel не загружена"));
    return 2;
  }
  library_->SetServiceAddress(QStringLiteral("127.0.0.1"), o_.stubPort);
  events_ = std::make_unique<TDmEvents>(clock_);
  DmEvents = events_.get();
  dm_ = std::make_unique<TDM>(nullptr, &clock_);
  DM = dm_.get();
  dm_->SetComputerName(o_.name);
  QString error;
  if (!Connect(error)) {
    Say(QStringLiteral("Подключение к базе данных не удалось: ") + error);
    journal_.Write(QStringLiteral("end"), 0, QStringLiteral("failed"), 0, error.simplified().left(200));
    return 3;
  }
  dm_->SetAdapter(library_.get());
  contracts_ = std::make_unique<TDMContractsAddInfo>(*dm_);
  DMContractsAddInfo = contracts_.get();
  grids_ = std::make_unique<TDMMnuGrdEh>();
  DMMnuGrdEh = grids_.get();
  mail_ = std::make_unique<TMailData>(nullptr, clock_);
  mail_->OtherWindowActive = [] { return false; };
  mail_->SetProgress([this](int kind, const QString& text) {
    Say((kind == 2 ? QStringLiteral("Почта, ошибка: ") : QStringLiteral("Почта: ")) + text);
    if (kind == 2 && current_) current_->errors << text.simplified();
  });

  QElapsedTimer t;
  t.start();
  const int phase = int(random_.bounded(4));
  while (!stop_ && !drain_ && t.elapsed() < qint64(o_.seconds) * 1000) {
    Commands();
    if (stop_ || drain_) break;
    ++round_;
    Step(QStringLiteral("enter"), 0, [this](StepLog& l) { return Enter(l); });
    if (!toSign_.isEmpty() && random_.bounded(10) < 8) {
      const int id = toSign_.takeFirst();
      Step(QStringLiteral("sign"), id, [this, id](StepLog& l) { return SignInclude(l, id); });
    }
    Commands();
    if (random_.bounded(10) < 3) {
      const QList<int> known = KnownDocuments();
      if (!known.isEmpty()) {
        const int id = known[int(random_.bounded(int(known.size())))];
        Step(QStringLiteral("edit"), id, [this, id](StepLog& l) { return Edit(l, id, 0); });
      }
    }
    // A send asked to stop at a point is tried each round until one has something to send.
    const bool formArmed = armed_.contains(QStringLiteral("form-written")) || armed_.contains(QStringLiteral("form-committed"));
    if (formArmed || (round_ + phase) % 4 == 0) Step(QStringLiteral("form"), 0, [this](StepLog& l) { return Form(l); });
    if ((round_ + phase) % 3 == 0) Step(QStringLiteral("receive"), 0, [this](StepLog& l) { return Receive(l); });
    Events(50);
  }
  // The time is up: the run says whether this station ends or sends what is left.
  for (QElapsedTimer wait; !stop_ && !drain_ && (!wait.isValid() || wait.elapsed() < 60000);) {
    if (!wait.isValid()) wait.start();
    Commands();
    Events(200);
  }
  // The end of the day: what this station included goes out, and what came in is taken in.
  while (drain_ && !stop_) {
    Step(QStringLiteral("form"), 0, [this](StepLog& l) { return Form(l); });
    Events(1500);
    Step(QStringLiteral("receive"), 0, [this](StepLog& l) { return Receive(l); });
    Events(300);
    Commands();
  }
  journal_.Write(QStringLiteral("end"), 0, QStringLiteral("done"), t.elapsed(), QStringLiteral("rounds=%1").arg(round_));
  stationLog = nullptr;
  SetLogSink(nullptr);
  return 0;
}

}  // namespace loadstation
