#pragma once
// The setting of the update and database-service tests: a program folder of its own with a
// settings file, the program's database settings pointing at a fresh demo database (embedded
// or on the test server) and the main data module connected to it.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <memory>

#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/fileutils.h"
#include "common/program_folder.h"
#include "core/wizard_progress.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace updtest {

// The administrator's password of the embedded tests: embedded Firebird takes any password,
// so this one only shows where a password could leak.
inline const QString kEmbeddedPassword = QStringLiteral("Pl0v'Secret");

class Setting {
 public:
  explicit Setting(testsupport::DbMode mode) : tdb(mode, /*demo=*/true) {
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramFolder(dir.path());
    // The restore helper lies beside the program, as an installation has it.
    QFile::link(testsupport::BinDir() + QStringLiteral("/orvane-restore"), dir.file(QStringLiteral("orvane-restore")));
    SetProgramPaths();
    AppDir = ExeDir;
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    IniSetId = 2;
    DbConnectString = tdb.connectionString();
    const ConnectStringParts parts = SplitConnectString(DbConnectString);
    DbServerHost = parts.host;
    DbAlias = parts.alias;
    DbPort = parts.port;
    DbUserName = tdb.user();
    DbPassword = mode == testsupport::DbMode::Server ? tdb.password() : kEmbeddedPassword;
    dm = std::make_unique<TDM>(nullptr, &clock);
    dm->IBDB.setDatabaseName(DbConnectString);
    dm->IBDB.setUser(DbUserName);
    dm->IBDB.setPassword(DbPassword);
  }
  ~Setting() {
    dm.reset();
    AppIni.reset();
  }
  void Connect() { dm->IBDB.open(); }
  // A statement on an attachment of its own, committed.
  void Exec(const QString& sql) {
    auto d = tdb.newAttachment();
    d->open();
    dmtest::Exec(*d, sql);
  }
  QVariant Scalar(const QString& sql) {
    auto d = tdb.newAttachment();
    d->open();
    return dmtest::Scalar(*d, sql);
  }
  qint64 Count(const QString& sql) { return Scalar(sql).toLongLong(); }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb;
  ManualClock clock{QDateTime(QDate::currentDate(), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
};

// A file received by mail, as VARIETYFILES keeps it: its content compressed.
inline void AddVarietyFile(db::Database& d, const QString& name, const QByteArray& plain) {
  QBuffer in, out;
  in.setData(plain);
  in.open(QIODevice::ReadOnly);
  out.open(QIODevice::WriteOnly);
  ZCompressStream(in, out);
  db::Transaction t(d);
  db::Statement s(t, QStringLiteral("insert into VARIETYFILES (FILENAME, FILESIZE, FILEDATA) values (:F, :S, :D)"));
  s.param("F").setString(name);
  s.param("S").setInt(int(plain.size()));
  s.param("D").setBytes(out.data());
  s.execute();
  t.commit();
}

// An attachment of its own to the database the program's settings name, open.
inline std::unique_ptr<db::Database> AttachConfigured() {
  auto d = std::make_unique<db::Database>(DbConnectString);
  d->setUser(DbUserName);
  d->setPassword(DbPassword);
  d->open();
  return d;
}

// A running program named as the crypto service ("Tessarin"), started from the folder, which
// is made; it ends with the object.
class CryptoServiceProcess {
 public:
  explicit CryptoServiceProcess(const QString& folder) {
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("Tessarin"));
    if (!QFile::copy(QStringLiteral("/bin/sleep"), program)) return;
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    process_.start(program, {QStringLiteral("30")});
    process_.waitForStarted();
  }
  ~CryptoServiceProcess() { Stop(); }
  bool Running() const { return process_.state() == QProcess::Running; }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }

 private:
  QProcess process_;
};

// Marks in CALL_LOG that show which state of the database a restore brought back.
inline void Mark(db::Database& d, const QString& text) {
  dmtest::Exec(d, QStringLiteral("insert into CALL_LOG (PROC_NAME, ARGS) values ('mark', '%1')").arg(text));
}
inline QStringList Marks(db::Database& d) {
  db::Transaction t(d);
  db::Statement s(t, QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = 'mark' order by ID"));
  QStringList out;
  for (s.open(); s.fetch();) out << s.field(0).asString();
  return out;
}

// Records what a work procedure reports; cancels after the given number of steps.
class RecordingProgress : public TWizardProgress {
 public:
  void SetComment(const QString& text) override { comment = text; }
  void SetProgress(int p) override { position = p; }
  void SetTotal(int t) override { total = t; }
  void StepProgress() override { ++position, ++steps; }
  bool Cancelled() const override { return cancelAfter >= 0 && steps >= cancelAfter; }
  QString comment;
  int position = -1;
  int total = -1;
  int steps = 0;
  int cancelAfter = -1;
};

}  // namespace updtest
