#include "core/db_service_work.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

#include "core/upd_test_helpers.h"

namespace {

using testsupport::DbMode;

class DbServiceWorkTest : public ::testing::TestWithParam<DbMode> {
 protected:
  void SetUp() override {
    if (GetParam() == DbMode::Server && !testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    setting = std::make_unique<updtest::Setting>(GetParam());
    // The configured database lies in a DATA folder, as installations keep it.
    QDir().mkpath(setting->dir.file(QStringLiteral("DATA")));
    path = setting->dir.file(QStringLiteral("DATA/ORVANE.FDB"));
    ASSERT_TRUE(QFile::copy(setting->tdb.path(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    configure(path);
    setting->Connect();
  }
  void configure(const QString& database) {
    const bool server = GetParam() == DbMode::Server;
    DbServerHost = server ? testsupport::ServerName() : QString();
    DbAlias = database;
    DbConnectString = server ? DbServerHost + u':' + database : database;
    setting->dm->IBDB.setDatabaseName(DbConnectString);
  }
  std::unique_ptr<db::Database> attach() { return updtest::AttachConfigured(); }
  QStringList marks() { return updtest::Marks(*attach()); }
  void mark(const QString& text) { updtest::Mark(*attach(), text); }

  std::unique_ptr<updtest::Setting> setting;
  QString path;
};

INSTANTIATE_TEST_SUITE_P(Modes, DbServiceWorkTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto& info) { return info.param == DbMode::Server ? "Server" : "Embedded"; });

TEST_P(DbServiceWorkTest, BackupGoesToTheBackupFolderAndRestoreBringsItsRowsBack) {
  mark(QStringLiteral("до копии"));
  TDbServiceWork work(setting->dm.get());
  ASSERT_TRUE(work.ReadDbInfo());
  EXPECT_FALSE(setting->dm->IBDB.connected()) << "the main connection is closed for the service";
  EXPECT_EQ(work.DbInfoValue(QStringLiteral("DBFileName")), path);
  EXPECT_FALSE(work.DbInfoValue(QStringLiteral("UserNames")).contains(u','));

  const QDate today = QDate::currentDate();
  const QString backup = TDbServiceWork::BackupName(work.DbInfoValue(QStringLiteral("DBFileName")), today);
  EXPECT_EQ(backup, setting->dir.file(QStringLiteral("BACKUP/%1-ORVANE.FBK").arg(today.toString(QStringLiteral("yyyyMMdd")))));
  EXPECT_TRUE(TDbServiceWork::PathReady(backup)) << "the BACKUP folder is made";

  QStringList lines;
  work.OnServiceLine = [&](const QString& line) { lines << line; };
  updtest::RecordingProgress progress;
  QStringList result;
  ASSERT_TRUE(work.DoBackup(backup, progress, result)) << lines.join(u'\n').toStdString();
  EXPECT_EQ(result, (QStringList{QStringLiteral("Результат копирования БД:"),
                                 QStringLiteral("Фaйл \"%1\" - сформирован успешно...").arg(backup)}));
  EXPECT_TRUE(QFile::exists(backup));
  EXPECT_EQ(progress.total, 4096);
  EXPECT_EQ(progress.steps, lines.size());

  mark(QStringLiteral("после копии"));
  result.clear();
  lines.clear();
  ASSERT_TRUE(work.DoRestore(backup, progress, result)) << lines.join(u'\n').toStdString();
  EXPECT_EQ(result, (QStringList{QStringLiteral("Результат восстановления БД:"), QStringLiteral("БД восстановлена успешно...")}));
  EXPECT_EQ(marks(), QStringList{QStringLiteral("до копии")});
}

TEST_P(DbServiceWorkTest, ABackupTheServerCannotWriteIsAFailureWithTheServersLine) {
  const QString folder = setting->dir.file(QStringLiteral("DATA"));
  TDbServiceWork work(setting->dm.get());
  QStringList errors;
  work.OnErrorLine = [&](const QString& line) { errors << line; };
  updtest::RecordingProgress progress;
  QStringList result;
  EXPECT_FALSE(work.DoBackup(folder, progress, result));
  ASSERT_EQ(result.size(), 3);
  EXPECT_EQ(result[1], QStringLiteral("Ошибка копирования БД!"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(errors[0].isEmpty());
  EXPECT_EQ(result[2], QStringLiteral("Причина: сообщение сервера: ") + errors[0].trimmed()) << "the reason is on the result page";
}

TEST_P(DbServiceWorkTest, ACancelledBackupIsNoSuccess) {
  TDbServiceWork work(setting->dm.get());
  updtest::RecordingProgress progress;
  progress.cancelAfter = 0;
  QStringList result;
  EXPECT_FALSE(work.DoBackup(setting->dir.file(QStringLiteral("cancelled.fbk")), progress, result));
  EXPECT_EQ(result.mid(1), (QStringList{QStringLiteral("Ошибка копирования БД!"), QStringLiteral("Причина: операция прервана пользователем")}));
}

TEST_P(DbServiceWorkTest, ARestoreIsRefusedWhileAnotherConnectionIsOpen) {
  if (GetParam() == DbMode::Embedded) GTEST_SKIP() << "the embedded engine names only the asking attachment's user";
  TDbServiceWork work(setting->dm.get());
  const QString backup = setting->dir.file(QStringLiteral("x.fbk"));
  updtest::RecordingProgress progress;
  QStringList result;
  ASSERT_TRUE(work.DoBackup(backup, progress, result));
  mark(QStringLiteral("после копии"));
  auto other = attach();
  result.clear();
  EXPECT_FALSE(work.DoRestore(backup, progress, result));
  EXPECT_EQ(result, (QStringList{QStringLiteral("Результат восстановления БД:"), QStringLiteral("Восстановление не возможно!"),
                                 QStringLiteral("Есть активные соединения с БД!")}));
  other.reset();
  EXPECT_EQ(marks(), QStringList{QStringLiteral("после копии")}) << "nothing was restored";
}

TEST_P(DbServiceWorkTest, WithoutTheDatabaseFileTheRestoreRunsWithoutTheTest) {
  TDbServiceWork first(setting->dm.get());
  const QString backup = setting->dir.file(QStringLiteral("x.fbk"));
  updtest::RecordingProgress progress;
  QStringList result;
  ASSERT_TRUE(first.DoBackup(backup, progress, result));
  const QString missing = setting->dir.file(QStringLiteral("DATA/NEW.FDB"));
  configure(missing);
  TDbServiceWork work(setting->dm.get());
  EXPECT_FALSE(work.ReadDbInfo());
  result.clear();
  EXPECT_TRUE(work.DoRestore(backup, progress, result));
  EXPECT_TRUE(QFile::exists(missing));
  EXPECT_EQ(result.last(), QStringLiteral("БД восстановлена успешно..."));
}

// A backup of the database with a mark in it, damaged in each way measured in the field.
struct DamagedBackup {
  const char* name;
  std::function<QByteArray(const QByteArray& good)> damage;
  bool engineGoesDown = false;  // the engine's restore ends its process on it
};

QByteArray flipped(QByteArray b, qsizetype from, qsizetype length) {
  for (qsizetype i = from; i < std::min<qsizetype>(b.size(), from + length); ++i) b[i] = char(~b[i]);
  return b;
}

const DamagedBackup kDamagedBackups[] = {
    {"cut to half", [](const QByteArray& good) { return good.left(good.size() / 2); }},
    {"4 KB flipped in the middle", [](const QByteArray& good) { return flipped(good, good.size() / 2, 4096); }},
    // From the end of a view's text over its fields' records: the engine's restore overruns a
    // buffer of its own there and dies.
    {"a view's fields flipped",
     [](const QByteArray& good) {
       const QByteArray viewEnd("LEFT JOIN EDOCTODOC L ON L.EDOCID = E.ID");
       const qsizetype at = good.indexOf(viewEnd);
       return at < 0 ? QByteArray() : flipped(good, at + viewEnd.size(), 600);
     },
     true},
    {"empty", [](const QByteArray&) { return QByteArray(); }},
    {"junk", [](const QByteArray&) { return QByteArray("this is no backup of a database\n").repeated(300); }},
};

TEST_P(DbServiceWorkTest, ADamagedBackupLeavesTheLiveDatabaseOpenWithItsRows) {
  // Both ways of replacing: the file renamed here, and the server's own second run where
  // this computer cannot reach the server's files.
  for (const bool reachable : {true, false}) {
    TDbServiceWork first(setting->dm.get());
    const QString good = setting->dir.file(QStringLiteral("good.fbk"));
    QFile::remove(good);
    updtest::RecordingProgress progress;
    QStringList result;
    ASSERT_TRUE(first.DoBackup(good, progress, result));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    const QStringList before = marks() << QStringLiteral("после копии");
    mark(QStringLiteral("после копии"));
    const QFile::Permissions mode = QFile::permissions(path);

    for (const DamagedBackup& c : kDamagedBackups) {
      SCOPED_TRACE(std::string(c.name) + (reachable ? ", files reachable" : ", files out of reach"));
      const QString damaged = setting->dir.file(QStringLiteral("damaged.fbk"));
      QFile f(damaged);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.damage(bytes));
      f.close();
      TDbServiceWork work(setting->dm.get());
      if (!reachable) work.FileReachable = [](const QString&) { return false; };
      result.clear();
      EXPECT_FALSE(work.DoRestore(damaged, progress, result));
      ASSERT_GE(result.size(), 4) << result.join(u'\n').toStdString();
      EXPECT_EQ(result[1], QStringLiteral("Ошибка восстановления БД!"));
      EXPECT_TRUE(result[2].startsWith(QStringLiteral("Причина: "))) << result[2].toStdString();
      EXPECT_GT(result[2].size(), 12) << "the reason itself";
      if (c.engineGoesDown) {
        ASSERT_FALSE(c.damage(bytes).isEmpty()) << "the view's text is in the backup";
        EXPECT_EQ(result[2], QStringLiteral("Причина: копия БД повреждена, восстановление из нее прервано аварийно"));
      }
      EXPECT_EQ(result[3], QStringLiteral("База данных оставлена без изменений."));
      EXPECT_EQ(marks(), before) << "the live database opens with its rows";
      EXPECT_EQ(dmtest::Scalar(*attach(), QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE")).toInt(), 0)
          << "and is not shut down";
      EXPECT_EQ(QFile::permissions(path), mode);
      EXPECT_FALSE(QFile::exists(TDbServiceWork::RestoredCopyName(path))) << "the new file is removed";
    }

    // A good backup still replaces the database, keeping the file's mode where this computer
    // replaces the file.
    TDbServiceWork work(setting->dm.get());
    if (!reachable) work.FileReachable = [](const QString&) { return false; };
    QStringList lines;
    work.OnServiceLine = [&](const QString& line) { lines << line; };
    result.clear();
    EXPECT_TRUE(work.DoRestore(good, progress, result)) << result.join(u'\n').toStdString();
    EXPECT_EQ(result.last(), QStringLiteral("БД восстановлена успешно..."));
    EXPECT_EQ(marks(), before.mid(0, before.size() - 1));
    // (The server's own restore over the database makes the file anew, with its mode.)
    if (reachable) {
      EXPECT_EQ(QFile::permissions(path), mode);
    }
    EXPECT_FALSE(QFile::exists(TDbServiceWork::RestoredCopyName(path)));
    mark(QStringLiteral("после восстановления"));
  }
}

TEST_P(DbServiceWorkTest, WhenTheServersOwnRestoreFailsTheResultSaysWhereTheRestoredCopyIs) {
  TDbServiceWork first(setting->dm.get());
  const QString good = setting->dir.file(QStringLiteral("good.fbk"));
  updtest::RecordingProgress progress;
  QStringList result;
  ASSERT_TRUE(first.DoBackup(good, progress, result));
  // Out of this computer's reach, and someone attaches while the copy is restored: the
  // server will not restore over a database in use.
  TDbServiceWork work(setting->dm.get());
  work.FileReachable = [](const QString&) { return false; };
  std::unique_ptr<db::Database> other;
  work.OnServiceLine = [&](const QString&) {
    if (!other) other = attach();
  };
  result.clear();
  EXPECT_FALSE(work.DoRestore(good, progress, result));
  const QString copy = TDbServiceWork::RestoredCopyName(path);
  ASSERT_GE(result.size(), 4) << result.join(u'\n').toStdString();
  EXPECT_EQ(result[1], QStringLiteral("Ошибка восстановления БД!"));
  EXPECT_TRUE(result[2].startsWith(QStringLiteral("Причина: "))) << result[2].toStdString();
  EXPECT_EQ(result.last(), QStringLiteral("Восстановленная копия БД: ") + copy);
  EXPECT_TRUE(QFile::exists(copy)) << "the proven copy is kept";
  other.reset();
}

TEST(DbServiceNames, TheRestoredCopyIsAHiddenSiblingNoMaskTakes) {
  EXPECT_EQ(TDbServiceWork::RestoredCopyName(QStringLiteral("/data/DATA/ORVANE.FDB")), QStringLiteral("/data/DATA/.ORVANE.FDB.~restore"));
  EXPECT_EQ(TDbServiceWork::RestoredCopyName(QStringLiteral("C:\\DATA\\ORVANE.FDB")), QStringLiteral("C:\\DATA\\.ORVANE.FDB.~restore"));
  EXPECT_EQ(TDbServiceWork::RestoredCopyName(QStringLiteral("Ostrel")), QString());
}

TEST(DbServiceNames, TheBackupLiesBesideADatabaseOutsideADataFolder) {
  testsupport::TempDir dir;
  const QDate day(2026, 2, 3);
  EXPECT_EQ(TDbServiceWork::BackupName(dir.file(QStringLiteral("base/orvane.fdb")), day), dir.file(QStringLiteral("base/orvane.FBK")));
  EXPECT_EQ(TDbServiceWork::BackupName(dir.file(QStringLiteral("data/orvane.fdb")), day), dir.file(QStringLiteral("data/orvane.FBK")))
      << "the folder's name is matched as written";
  EXPECT_EQ(TDbServiceWork::BackupName(dir.file(QStringLiteral("DATA/orvane")), day),
            dir.file(QStringLiteral("BACKUP/20260203-orvane.FBK")));
  EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("BACKUP"))).isDir());
  EXPECT_FALSE(TDbServiceWork::PathReady(dir.file(QStringLiteral("nowhere/x.fbk"))));

  EXPECT_EQ(DBServiceMode, 0);
  EXPECT_EQ(TDbServiceWork::StepTexts(0).PathInfo, QStringLiteral("Укажите путь, куда хотите сохранить копию БД."));
  EXPECT_EQ(TDbServiceWork::StepTexts(1).PathInfo, QStringLiteral("Укажите файл, с копией  БД.")) << "two blanks";
  EXPECT_EQ(TDbServiceWork::StepTexts(1).ProgressCaption, QStringLiteral("Импорт файла"));
}

}  // namespace
