#pragma once
// The setting of the update and database-service tests: a program folder of its own with a
// settings file, the program's database settings pointing at a fresh demo database (embedded
// or on the test server) and the main data module connected to it.
#include <QDir>
#include <QString>
#include <memory>

#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "common/program_folder.h"
#include "core/wizard_progress.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace updtest {

// The administrator's password of the embedded tests: embedded Firebird takes any password,
// so this one only shows where a password could leak.
inline const QString kEmbeddedPassword = QStringLiteral("Pl0v'Secret");

class Setting {
 public:
  explicit Setting(testsupport::DbMode mode) : tdb(mode, /*demo=*/true) {
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramFolder(dir.path());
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
