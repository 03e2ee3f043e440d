#include "core/main/orvane_startup.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "common/process.h"
#include "common/vossel.h"
#include "core/alert_window.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/main/startup_test_helpers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/ui/edoc_registrar.h"

namespace {

using starttest::ProgramSetting;

TEST(Startup, AnInstanceOfTheSameTitleIsRaisedAndNothingIsMade) {
  ProgramSetting setting;
  QProcess other;
  other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe"),
              {QStringLiteral("instance"), setting.title, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("20000")});
  ASSERT_TRUE(other.waitForStarted(5000));
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_EQ(QString::fromLatin1(other.readLine()).trimmed(), QStringLiteral("running"));

  QStringList created;
  EXPECT_EQ(RunOrvane(&created), 0);
  EXPECT_TRUE(created.isEmpty());
  EXPECT_EQ(DM, nullptr);
  ASSERT_TRUE(other.waitForFinished(20000));
  EXPECT_EQ(QString::fromLatin1(other.readAllStandardOutput()).trimmed(), QStringLiteral("activations 1"));
}

TEST(Startup, DelayInAnyLetterCaseWaitsTwoSecondsFirst) {
  for (const QString& arg : {QStringLiteral("DELAY"), QStringLiteral("xdElAyx")}) {
    ProgramSetting setting({arg, QStringLiteral("-Conf")});
    testsupport::MessageBoxAnswerer answers;
    QList<int> waits;
    const auto previous = AppWaitMs;
    AppWaitMs = [&waits](int ms) { waits << ms; };
    RunOrvane();
    AppWaitMs = previous;
    EXPECT_EQ(waits, QList<int>{2000}) << arg.toStdString();
  }
}

TEST(Startup, AServiceModeRunsOnlyItsWizardAndEndsWithoutTheMainWindow) {
  const struct {
    QStringList args;
    const char* wizard;
  } cases[] = {
      {{QStringLiteral("-Conf")}, "TfrmWizardConfig"},
      {{QStringLiteral("-DBService")}, "TfrmWizardDBService"},
      {{QStringLiteral("-DBService"), QStringLiteral("x-Confx")}, "TfrmWizardConfig"},
  };
  for (const auto& c : cases) {
    ProgramSetting setting(c.args);
    testsupport::MessageBoxAnswerer answers;
    QStringList windows;
    for (int i = 0; i < 2; ++i)
      setting.modal->then([&windows](QWidget* w) {
        windows << QString::fromLatin1(w->metaObject()->className());
        static_cast<QDialog*>(w)->reject();
      });
    bool shown = false;
    OnMainWindowShown = [&shown](TfrmMain*) { shown = true; };
    QStringList created;
    EXPECT_EQ(RunOrvane(&created), 0);
    OnMainWindowShown = nullptr;
    EXPECT_EQ(windows, QStringList{QLatin1String(c.wizard)}) << c.args.join(u' ').toStdString();
    EXPECT_FALSE(shown);
    EXPECT_EQ(created, (QStringList{"DM", "DMMnuGrdEh", "DmEvents", "DmUpd", "frmMain"}));
    EXPECT_TRUE(StopStartup);
  }
}

TEST(Startup, TheLoadingNoticeSlidesInWithTheProductNameAndItsColour) {
  ProgramSetting setting({QStringLiteral("-Conf")});
  testsupport::MessageBoxAnswerer answers;
  TOrvaneStartup startup;
  startup.Start();
  ASSERT_FALSE(AlertList().isEmpty());
  TShowAThread* notice = AlertList().first().second;
  EXPECT_EQ(AlertList().first().first, QStringLiteral("8888"));
  EXPECT_EQ(notice->MessageText, QStringLiteral("Подождите... Идет загрузка \"Orvane\""));
  ASSERT_TRUE(notice->Alert());
  EXPECT_EQ(notice->Alert()->Tag, 8888);
  EXPECT_EQ(notice->Alert()->palette().color(QPalette::Window), QColor(255, 255, 152));
}

// The mail's registrar of received e-documents reads through the DM of its start-up: the end
// of one start-up forgets it, so that the next start-up's files reach the next DM.
TEST(Startup, TheEndForgetsTheRegistrarOfReceivedEDocumentsBeforeDM) {
  Vossel library(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
  ASSERT_TRUE(library.loaded());
  const QByteArray letter = [] {
    QFile f(testsupport::SourceDir() + QStringLiteral("/edocs/ui/testdata/letter.EDI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(letter.isEmpty());
  const char* ids[] = {"{0F5C3B2A-1D4E-4A6B-9C8D-7E6F5A4B3C21}", "{0F5C3B2A-1D4E-4A6B-9C8D-7E6F5A4B3C22}"};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    ProgramSetting setting({QStringLiteral("-Pdemo")});
    {
      TOrvaneStartup startup;
      ASSERT_EQ(startup.Start(), TOrvaneStartup::Ready);
      DM->SetAdapter(&library);
      QByteArray received = letter;
      received.replace("{0F5C3B2A-1D4E-4A6B-9C8D-7E6F5A4B3C21}", id);
      setting.dir.write(QStringLiteral("letter.EDI"), received);
      EXPECT_GT(TEDocRegistrar::Hidden().RegisterEDocFile(setting.dir.file(QStringLiteral("letter.EDI"))), 0);
    }
    auto d = setting.tdb.newAttachment();
    d->open();
    EXPECT_EQ(dmtest::Count(*d, QStringLiteral("select count(*) from EDOCDATA where UID = '%1'").arg(QLatin1String(id))), 1);
  }
}

}  // namespace

namespace {

// Runs what the program would have started through pkexec as the program itself does: tests
// may run as root, where the setup goes through elevation.
class ElevationAsItself : public ProcessLayer {
 public:
  ElevationAsItself() : real_(Processes()) { SetProcessLayer(this); }
  ~ElevationAsItself() override { SetProcessLayer(nullptr); }
  ProcessResult runAndWait(const QString& p, const QStringList& a, int ms, const std::function<void(qint64)>& s) override {
    return real_.runAndWait(p, a, ms, s);
  }
  bool startDetached(const QString& p, const QStringList& a, const QString& f, int* e, qint64* pid) override {
    if (p == QLatin1String("pkexec")) return real_.startDetached(a.value(0), a.mid(1), f, e, pid);
    return real_.startDetached(p, a, f, e, pid);
  }
  QList<ProcessEntry> processList() override { return real_.processList(); }
  bool openWithDefault(const QString& path) override { return real_.openWithDefault(path); }
  bool showInFileManager(const QString& path) override { return real_.showInFileManager(path); }

 private:
  ProcessLayer& real_;
};

// A program update waiting in ARCHIVEPACKETS: a small setup that records its argument.
class ProgramUpdateStartup : public ::testing::Test {
 protected:
  void Prepare(testsupport::DbMode mode, int baseVersion) {
    setting = std::make_unique<ProgramSetting>(QStringList{QStringLiteral("-Pdemo")}, mode);
    setting->dir.write(QStringLiteral("orvaneUpd.vrs"), "[Orvane_UPD]\r\nN1=20240101\r\n");
    recorded = setting->dir.file(QStringLiteral("setup-argument.txt"));
    const QByteArray setup = "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(recorded) + "'\nexit 0\n" +
                             QByteArray::number(baseVersion);
    auto d = setting->tdb.newAttachment();
    d->open();
    db::Transaction t(*d);
    db::Statement s(t, QStringLiteral("insert into ARCHIVEPACKETS (NUMBER, FILENAME, PACKET) values (:N, :F, :P)"));
    s.param("N").setInt(20240202);
    s.param("F").setString(QStringLiteral("setup20240202.bin"));
    s.param("P").setBytes(setup);
    s.execute();
    t.commit();
  }
  std::unique_ptr<ProgramSetting> setting;
  QString recorded;
  ElevationAsItself elevation;
};

TEST_F(ProgramUpdateStartup, AConfirmedPackageStartsItsSetupAndEndsTheStartUp) {
  Prepare(testsupport::DbMode::Embedded, 20240101);
  testsupport::MessageBoxAnswerer answers(mb::IDYES);
  bool shown = false;
  OnMainWindowShown = [&shown](TfrmMain*) { shown = true; };
  QStringList created;
  EXPECT_EQ(RunOrvane(&created), 0);
  OnMainWindowShown = nullptr;
  EXPECT_TRUE(ProgramUpdateStarted);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(created.contains(QStringLiteral("MailData")));
  ASSERT_FALSE(answers.asked().isEmpty());
  EXPECT_TRUE(answers.asked()[0].text.contains(QStringLiteral("20240202"))) << answers.asked()[0].text.toStdString();
  ASSERT_TRUE(starttest::WaitFor([this] { return QFile::exists(recorded); }));
  QFile f(recorded);
  starttest::WaitFor([&f] { return f.open(QIODevice::ReadOnly) && f.size() > 0; });
  EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), QStringLiteral("/SETUPDIR=") + setting->dir.path() + u'/');
}

TEST_F(ProgramUpdateStartup, ADeclinedPackageLetsTheStartUpGoOn) {
  Prepare(testsupport::DbMode::Embedded, 20240101);
  testsupport::MessageBoxAnswerer answers(mb::IDNO);
  TOrvaneStartup startup;
  EXPECT_EQ(startup.Start(), TOrvaneStartup::Ready);
  EXPECT_FALSE(ProgramUpdateStarted);
  EXPECT_TRUE(startup.Created.contains(QStringLiteral("MailData")));
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(recorded));
}

TEST_F(ProgramUpdateStartup, APackageForAnotherBaseVersionIsToldInRedAtTheFirstShowing) {
  Prepare(testsupport::DbMode::Embedded, 20231111);
  testsupport::MessageBoxAnswerer answers(mb::IDYES);
  TOrvaneStartup startup;
  ASSERT_EQ(startup.Start(), TOrvaneStartup::Ready);
  TfrmMain* w = startup.MainWindow();
  w->show();
  const QString line = QStringLiteral(
      "Автоматическое обновление текущей версии 20240101 невозможно! Пакет обновления предназначен для версии 20231111 !!!");
  ASSERT_TRUE(starttest::WaitFor([w, &line] { return starttest::PaneText(*w).contains(line); }))
      << starttest::PaneText(*w).toStdString();
  EXPECT_FALSE(QFile::exists(recorded));
}

TEST_F(ProgramUpdateStartup, ALoggedPackageInstallsWhileAnotherProgramIsAttached) {
  ORVANE_REQUIRE_SERVER();
  Prepare(testsupport::DbMode::Server, 20240101);
  // Another program on the database: isql, attached until the test ends.
  QProcess other;
  other.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
  ASSERT_TRUE(other.waitForStarted(5000));
  other.write(QStringLiteral("connect '%1' user '%2' password '%3';\nselect 'attached' from rdb$database;\n")
                  .arg(setting->tdb.connectionString(), setting->tdb.user(), setting->tdb.password())
                  .toUtf8());
  ASSERT_TRUE(starttest::WaitFor([&other] {
    other.waitForReadyRead(50);
    return other.readAllStandardOutput().contains("attached");
  }));
  testsupport::MessageBoxAnswerer answers(mb::IDYES);
  {
    // Not in the version log: while another program is attached the setup waits, and start-up
    // goes on to the login window (cancelled here).
    TOrvaneStartup startup;
    EXPECT_EQ(startup.Start(), TOrvaneStartup::Stopped);
    EXPECT_FALSE(ProgramUpdateStarted);
    EXPECT_EQ(setting->modal->unexpected(), 1);
  }
  setting->Exec(QStringLiteral("insert into VERSIONLOG (NUMBER, SCRIPTFILE) values (20240202, 'setup20240202')"));
  // A start of its own title: this process still holds the first one's.
  setting->Ini(QStringLiteral("Titles"), QStringLiteral("App"), setting->title + QStringLiteral("-2"));
  TOrvaneStartup startup;
  EXPECT_EQ(startup.Start(), TOrvaneStartup::UpdateStarted);
  EXPECT_TRUE(ProgramUpdateStarted);
  EXPECT_TRUE(starttest::WaitFor([this] { return QFile::exists(recorded); }));
  other.closeWriteChannel();
  other.waitForFinished(5000);
}

}  // namespace
