// The print-server client against a small print server on a bus of the test's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "core/clock.h"
#include "core/edoc_viewer_client.h"
#include "common/program_folder.h"
#include "tools/testsupport/private_bus.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString fakeServer() { return testsupport::BinDir() + QStringLiteral("/fake-edocviewer"); }

class EDocViewerClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
    // A server the client starts finds the bus where its own clients would.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
    connection.busAddress = bus.address();
    connection.clock = &clock;
    // Each look at the bus moves the test's clock by the slice and lets real time pass too.
    connection.pause = [this](int ms) {
      QThread::msleep(10);
      clock.advanceMs(ms);
    };
  }

  QString out() const { return dir.file(QStringLiteral("printed.txt")); }

  // The test server started by the test, owning the name once this returns.
  void startServer(const QStringList& extra = {}) {
    server.setProgram(fakeServer());
    server.setArguments(QStringList{QStringLiteral("--out"), out()} + extra);
    server.start();
    ASSERT_TRUE(server.waitForStarted());
    QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), QStringLiteral("probe ") + bus.address());
    for (int i = 0; i < 500 && !probe.interface()->isServiceRegistered(CoEDocViewer::kService).value(); ++i)
      QThread::msleep(10);
    ASSERT_TRUE(probe.interface()->isServiceRegistered(CoEDocViewer::kService).value());
  }

  // A program that the client starts with "-Embedding": the test server with its arguments.
  QString serverProgram(const QStringList& extra = {}) const {
    const QString path = dir.file(QStringLiteral("server.sh"));
    QString script = QStringLiteral("#!/bin/sh\nexec '%1' --out '%2'").arg(fakeServer(), out());
    for (const QString& a : extra) script += QStringLiteral(" '%1'").arg(a);
    script += QStringLiteral(" \"$@\"\n");
    dir.write(QStringLiteral("server.sh"), script.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  QString printed() const {
    QFile f(out());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testsupport::PrivateBus bus;
  testsupport::TempDir dir;
  ManualClock clock;
  const QDateTime start = clock.now();
  EDocViewerConnection connection;
  QProcess server;
};

TEST_F(EDocViewerClient, AServerOnTheBusGetsTheTextUnchanged) {
  startServer();
  const auto viewer = CoEDocViewer::Create(connection);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(clock.now(), start);
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc>");
  while (text.size() < 2 * 1024 * 1024) text += QStringLiteral("Платёжное поручение № 15 от 01.02.2026 «Ромашка»\r\n");
  text += QStringLiteral("</TEDoc>");
  viewer->EDocPrint(text);
  EXPECT_TRUE(printed() == text) << "the text did not arrive unchanged";
}

TEST_F(EDocViewerClient, AnAbsentServerIsStartedAsAnAutomationServer) {
  connection.program = serverProgram();
  const auto viewer = CoEDocViewer::Create(connection);
  ASSERT_TRUE(viewer);
  viewer->EDocPrint(QStringLiteral("<TEDoc>счёт</TEDoc>"));
  EXPECT_EQ(printed(), QStringLiteral("<TEDoc>счёт</TEDoc>"));
  QFile args(out() + QStringLiteral(".args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(args.readAll()).split(u'\n').contains(QStringLiteral("-Embedding")));
  EXPECT_LT(start.msecsTo(clock.now()), 10'000);
}

TEST_F(EDocViewerClient, NoServerAndNoProgramRaisesAtOnce) {
  dir.write(QStringLiteral("not-a-program"), "text");
  const QString programFolder = ProgramFolder();
  SetProgramFolder(dir.path());  // the default program, brinly in the program folder, is not there
  for (const QString& program :
       {dir.file(QStringLiteral("missing")), dir.file(QStringLiteral("not-a-program")), dir.path(), QString()}) {
    connection.program = program;
    try {
      CoEDocViewer::Create(connection);
      ADD_FAILURE() << "no exception for " << program.toStdString();
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Класс не зарегистрирован"));
    }
    EXPECT_EQ(clock.now(), start) << "waited for " << program.toStdString();
  }
  SetProgramFolder(programFolder);
}

TEST_F(EDocViewerClient, AServerThatNeverRegistersFailsAfterTenSeconds) {
  connection.program = serverProgram({QStringLiteral("--never-register")});
  try {
    CoEDocViewer::Create(connection);
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка при выполнении сервера"));
  }
  EXPECT_GE(start.msecsTo(clock.now()), 10'000);
  EXPECT_LT(start.msecsTo(clock.now()), 11'000);
}

TEST_F(EDocViewerClient, APrintServerThatEndsAtOnceIsNoServer) {
  // As a print server does that cannot take the name.
  dir.write(QStringLiteral("ends.sh"), "#!/bin/sh\nexit 0\n");
  connection.program = dir.file(QStringLiteral("ends.sh"));
  QFile::setPermissions(connection.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_THROW(CoEDocViewer::Create(connection), EOleSysError);
  EXPECT_LT(start.msecsTo(clock.now()), 10'000) << "the client waited although the program had ended";
}

TEST_F(EDocViewerClient, NoBusRaises) {
  connection.busAddress = QStringLiteral("unix:path=") + dir.file(QStringLiteral("no-bus"));
  connection.program = serverProgram();
  try {
    CoEDocViewer::Create(connection);
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Класс не зарегистрирован"));
  }
  EXPECT_EQ(clock.now(), start);
}

TEST_F(EDocViewerClient, AFailingCallRaisesWithTheServersText) {
  startServer({QStringLiteral("--fail")});
  const auto viewer = CoEDocViewer::Create(connection);
  try {
    viewer->EDocPrint(QStringLiteral("<TEDoc/>"));
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Печать не удалась: принтер недоступен"));
  }
}

TEST(ServerStartWait, StopsAtTheFirstOfNameEndAndTime) {
  ManualClock clock;
  const ServerStartWait wait(clock, 10'000);
  int looks = 0;
  const auto pause = [&](int ms) { clock.advanceMs(ms); };
  EXPECT_EQ(wait.wait([&] { return ++looks > 3; }, [] { return true; }, pause), ServerStartWait::Outcome::Registered);
  EXPECT_EQ(looks, 4);
  const QDateTime before = clock.now();
  EXPECT_EQ(wait.wait([] { return false; }, [] { return false; }, pause), ServerStartWait::Outcome::Ended);
  EXPECT_EQ(clock.now(), before);
  EXPECT_EQ(wait.wait([] { return false; }, [] { return true; }, pause), ServerStartWait::Outcome::TimedOut);
  EXPECT_EQ(before.msecsTo(clock.now()), 10'000);
}

}  // namespace
