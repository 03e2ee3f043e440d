// The program itself, as a session manager or a terminal ends it: started offscreen on a copy
// of the demo database, it ends on SIGTERM or SIGINT through its normal end.
#include <signal.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "core/ini_file.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

// A program folder with the program, the adapter library, the demo database's copy and the
// settings file ./dev run writes.
struct ProgramFolder {
  ProgramFolder() {
    const QString bin = testsupport::BinDir();
    for (const char* name : {"orvane", "libvossel.so"}) {
      const QString from = bin + u'/' + QLatin1String(name), to = dir.file(QLatin1String(name));
      // A link of the file itself, since the program finds its folder through its own path.
      if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) QFile::copy(from, to);
    }
    const QString db = dir.file(QStringLiteral("ORVANE_DEMO.FDB"));
    QFile::copy(testsupport::TemplateDatabase(/*demo=*/true), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    IniFile ini(dir.file(QStringLiteral("orvane.ini")));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), db);
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("user_name"), QStringLiteral("MAIN"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("sql_role"), QStringLiteral("ORVANE_USER"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("lc_ctype"), QStringLiteral("WIN1251"));
    ini.WriteString(QStringLiteral("Titles"), QStringLiteral("App"),
                    QStringLiteral("Orvane-end-%1").arg(QRandomGenerator::global()->generate()));
  }
  // The day log the program writes below its folder.
  QString DayLog() const {
    const QString name = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    QDirIterator it(dir.path(), {name}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return {};
    QFile f(it.next());
    return f.open(QIODevice::ReadOnly) ? win1251::toUnicode(f.readAll()) : QString();
  }
  testsupport::TempDir dir;
};

TEST(ProgramEnd, SigtermAndSigintEndTheProgramThroughItsNormalEndWithinFiveSeconds) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    ProgramFolder folder;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.dir.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(folder.dir.file(QStringLiteral("orvane")), {QStringLiteral("-Pdemo")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Shown and working: the first line of the working day is in the day log.
    QElapsedTimer started;
    started.start();
    while (!folder.DayLog().contains(QStringLiteral("Работа начата.")) && started.elapsed() < 60000 &&
           program.state() == QProcess::Running)
      program.waitForFinished(100);
    ASSERT_TRUE(folder.DayLog().contains(QStringLiteral("Работа начата."))) << program.readAll().toStdString();
    ASSERT_EQ(program.state(), QProcess::Running);
    const QString before = folder.DayLog();

    QElapsedTimer ending;
    ending.start();
    ASSERT_TRUE(testsupport::SignalProcess(program, signal)) << "the program ended before the signal";
    ASSERT_TRUE(program.waitForFinished(5000)) << "still running 5 s after the signal";
    EXPECT_LT(ending.elapsed(), 5000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by its own end, not by the signal";
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    // Nothing that was written is lost, and the day log is whole (its last line ended).
    const QString after = folder.DayLog();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith(QStringLiteral("\r\n")));
  }
}

}  // namespace
