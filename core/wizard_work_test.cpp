// The work procedures of the clearing, server configuration and crypto update wizards.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "common/process_fake.h"
#include "core/clear_db_work.h"
#include "core/cs_update_work.h"
#include "core/db_config_work.h"
#include "core/shared_sql.h"
#include "core/upd_test_helpers.h"
#include "db/statement.h"

namespace {

using testsupport::DbMode;

class ClearDbWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.SetId = 2;
    ctx.FinId = 90100;
    ctx.Budget = 1;
    ctx.Organization = 1001;
    ctx.TreasuryCode = 1300;
    ctx.OwnerUnp = QStringLiteral("190000001");
    SharedSql.Bind(&tdb.database(), &sqlTransaction, &ctx);
  }
  void TearDown() override { SharedSql.Bind(nullptr, nullptr, nullptr); }
  static int indexOf(const char* text) {
    const auto& tree = TClearDbWork::Tree();
    for (int i = 0; i < tree.size(); ++i)
      if (tree[i].Text == QString::fromUtf8(text)) return i;
    return -1;
  }
  QStringList calls() {
    return QStringList{dmtest::Scalar(tdb.database(), QStringLiteral("select list(ARGS, '/') from (select ARGS from CALL_LOG "
                                                                     "where PROC_NAME = 'UTILS_DELETE' order by ID)"))
                           .toString()};
  }

  testsupport::TestDatabase tdb{DbMode::Embedded, true};
  db::Transaction sqlTransaction{tdb.database()};
  WorkingContext ctx;
};

TEST_F(ClearDbWorkTest, TickedLeavesAreClearedInTreeOrder) {
  const QSet<int> ticked{indexOf("Реестр поставщиков"), indexOf("Платежные документы"), indexOf("Протокол")};
  TClearDbWork work;
  QStringList logged;
  work.OnLogLine = [&](const QString& line) { logged << line; };
  updtest::RecordingProgress progress;
  QStringList result;
  work.DoWork([&](int i) { return ticked.contains(i); }, progress, result);
  // The group node "Протокол" is not cleared itself: the check tree ticks its leaves.
  EXPECT_EQ(calls(), QStringList{QStringLiteral("40;2;90100;1;190000001/3;2;90100;1;190000001")});
  EXPECT_EQ(result, (QStringList{QStringLiteral("Удалены следующие данные:"), QStringLiteral(" - Платежные документы"),
                                 QStringLiteral(" - Реестр поставщиков")}));
  EXPECT_EQ(logged, (QStringList{QStringLiteral("Выполнена очистка данных: Платежные документы"),
                                 QStringLiteral("Выполнена очистка данных: Реестр поставщиков")}));
  EXPECT_EQ(progress.total, 22);
  EXPECT_EQ(progress.steps, 22);
  EXPECT_EQ(progress.comment, QStringLiteral("Идет удаление данных..."));
}

TEST_F(ClearDbWorkTest, NothingTickedLeavesTheHeadingAndCancelStops) {
  TClearDbWork work;
  work.OnLogLine = [](const QString&) {};
  updtest::RecordingProgress progress;
  QStringList result;
  work.DoWork([](int) { return false; }, progress, result);
  EXPECT_EQ(result, QStringList{QStringLiteral("Удалены следующие данные:")});

  updtest::RecordingProgress cancelling;
  cancelling.cancelAfter = 2;
  result.clear();
  work.DoWork([](int) { return true; }, cancelling, result);
  EXPECT_EQ(result.size(), 2) << "the first leaf is the third node; the run stops after it";
  EXPECT_EQ(TClearDbWork::Tree()[6].Text, QStringLiteral("Остатки  по договорам"));
  EXPECT_FALSE(TClearDbWork::HasChildren(2));
  EXPECT_TRUE(TClearDbWork::HasChildren(18));
}

TEST_F(ClearDbWorkTest, ReserveSumsAreClearedForTheOrganisation) {
  dmtest::Exec(tdb.database(), QStringLiteral("insert into GIASLTRESERVSUM (UNK, TKID, RSUM) values (1001, 1300, 5)"));
  dmtest::Exec(tdb.database(), QStringLiteral("insert into GIASLTRESERVSUM (UNK, TKID, RSUM) values (1002, 1300, 5)"));
  TClearDbWork work;
  work.OnLogLine = [](const QString&) {};
  updtest::RecordingProgress progress;
  QStringList result;
  const int gias = indexOf("Резервирование ГИАС");
  work.DoWork([&](int i) { return i == gias; }, progress, result);
  EXPECT_EQ(dmtest::Count(tdb.database(), QStringLiteral("select count(*) from GIASLTRESERVSUM")), 1);
}

TEST(DbConfigWork, DatabaseStringsAndTheServerPage) {
  DbAlias = QStringLiteral("Ostrel");
  struct Case {
    bool network;
    const char* name;
    const char* port;
    const char* expected;
  } cases[] = {
      {false, "", "3050", "LOCALHOST/3050:Ostrel"},
      {false, "ignored", "", "LOCALHOST:Ostrel"},
      {false, "", "0", "LOCALHOST:Ostrel"},
      {true, "  dbserver  ", "3051", "dbserver/3051:Ostrel"},
      {true, "   ", "3050", "LOCALHOST/3050:Ostrel"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TDbConfigWork::DatabaseString(TDbConfigWork::GetServerName(c.network, QString::fromUtf8(c.name)),
                                            QString::fromUtf8(c.port)),
              QString::fromUtf8(c.expected))
        << c.expected;
  EXPECT_TRUE(TDbConfigWork::NextEnabled(false, QString()));
  EXPECT_FALSE(TDbConfigWork::NextEnabled(true, QStringLiteral("  ")));
  EXPECT_TRUE(TDbConfigWork::NextEnabled(true, QStringLiteral("srv")));
  for (QChar k : {QChar(u'0'), QChar(u'9'), QChar(8), QChar(13)}) EXPECT_TRUE(TDbConfigWork::PortKeyAccepted(k));
  for (QChar k : {QChar(u'a'), QChar(u'-'), QChar(u' '), QChar(9)}) EXPECT_FALSE(TDbConfigWork::PortKeyAccepted(k));
}

TEST(DbConfigWork, SavesTheSettingAndTestsTheConnection) {
  ORVANE_REQUIRE_SERVER();
  updtest::Setting setting(DbMode::Server);
  AppIni->WriteString(QStringLiteral("ListBases"), QStringLiteral("archive/3052:Old"), QStringLiteral("1"));
  AppIni->WriteString(QStringLiteral("ListBases"), QStringLiteral("/local/path.fdb"), QString());
  AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), QStringLiteral("main-srv:Ostrel"));
  EXPECT_EQ(TDbConfigWork::KnownServers(), (QStringList{QStringLiteral("main-srv"), QStringLiteral("archive")}));

  // The test server listens on localhost at its own port.
  const QString port = testsupport::ServerName().section(u'/', 1);
  DbAlias = setting.tdb.path();
  TDbConfigWork work;
  updtest::RecordingProgress progress;
  QStringList result;
  work.SaveAndTest(TDbConfigWork::GetServerName(false, QString()), port, true, progress, result);
  const QString expected = QStringLiteral("LOCALHOST/") + port + u':' + setting.tdb.path();
  EXPECT_EQ(IniFile(AppIni->fileName()).ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString()), expected);
  EXPECT_EQ(result, (QStringList{QStringLiteral("Результат настройки БД:"), QStringLiteral("Настройка сохранена. Имя сервера LOCALHOST"),
                                 QStringLiteral("Соединение с БД прошло успешно.")}));
  EXPECT_EQ(progress.total, 2);
  EXPECT_EQ(progress.steps, 2);

  // A failed test keeps the setting and says why.
  result.clear();
  DbPassword = QStringLiteral("wrong");
  work.SaveAndTest(TDbConfigWork::GetServerName(false, QString()), port, true, progress, result);
  ASSERT_EQ(result.size(), 3);
  EXPECT_TRUE(result[2].startsWith(QStringLiteral("Ошибка соединения БД:\r\n"))) << result[2].toStdString();
  EXPECT_EQ(IniFile(AppIni->fileName()).ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString()), expected);
}

class CSUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::Database& d = tdb.database();
    for (const char* name : {"a.crl", "b.CER", "c.txt", "../x.crl", "e.cer"})
      updtest::AddVarietyFile(d, QString::fromUtf8(name), QByteArray("content of ") + name);
  }
  QString serviceFolder() const { return dir.path() + QStringLiteral("/Tessarin/"); }
  QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{DbMode::Embedded, true};
  db::Transaction read_{tdb.database(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")}};
};

TEST_F(CSUpdateTest, TheRunningServiceIsFoundByItsProgramNames) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer answer;
  int runs = 0;
  EXPECT_FALSE(TUpdateLogLogic::UpdateCS([&](const QString&) { return ++runs, true; }));
  ASSERT_EQ(answer.asked().size(), 1);
  EXPECT_EQ(answer.asked()[0].text, QStringLiteral("Модуль СКЗИ [Tessarin] не запущен!  "));
  EXPECT_EQ(answer.asked()[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(answer.asked()[0].flags, mb::ICONWARNING);
  EXPECT_EQ(runs, 0);

  QDir().mkpath(serviceFolder());
  processes.entries = {{10, QStringLiteral("bash"), QStringLiteral("/bin/bash"), {}},
                       {11, QStringLiteral("TESSARIN33"), serviceFolder() + QStringLiteral("TESSARIN33"), {}},
                       {12, QStringLiteral("Tessarin.exe"), QStringLiteral("/nowhere/Tessarin.exe"), {}}};
  EXPECT_EQ(TUpdateLogLogic::CryptoServiceFolder(), QStringLiteral("/nowhere/")) << "the first name of the list wins";
  processes.entries.removeLast();
  QString folder;
  EXPECT_TRUE(TUpdateLogLogic::UpdateCS([&](const QString& f) { return folder = f, true; }));
  EXPECT_EQ(folder, serviceFolder());
}

TEST_F(CSUpdateTest, ARunningProgramNamedTessarinIsTheService) {
  // A program of that name, started from a scratch folder of its own.
  updtest::CryptoServiceProcess service(serviceFolder());
  ASSERT_TRUE(service.Running());
  const QString folder = TUpdateLogLogic::CryptoServiceFolder();
  service.Stop();
  EXPECT_EQ(folder, serviceFolder());
}

TEST_F(CSUpdateTest, TickedFilesAreWrittenInflatedIntoTheirLoadingFolders) {
  const QString crl = TCSUpdateWork::CrlFolderOf(serviceFolder());
  const QString cer = TCSUpdateWork::CerFolderOf(serviceFolder());
  EXPECT_EQ(crl, serviceFolder() + QStringLiteral("CertificateStorage/ForCRLsLoading/"));
  TCSUpdateWork work(tdb.database(), read_);
  work.PathCRL = crl;
  work.PathCER = cer;
  EXPECT_FALSE(work.FoldersExist());
  QDir().mkpath(crl);
  QDir().mkpath(cer);
  EXPECT_TRUE(work.FoldersExist());

  work.LoadFiles();
  QStringList names;
  for (const auto& f : work.Files) names << f.Name;
  // The demo's certificate and the four crypto files; the text file is not offered.
  EXPECT_EQ(names, (QStringList{QStringLiteral("../x.crl"), QStringLiteral("TreasuryCA.cer"), QStringLiteral("a.crl"),
                                QStringLiteral("b.CER"), QStringLiteral("e.cer")}));
  EXPECT_FALSE(work.AnyChecked());
  for (auto& f : work.Files) f.Checked = f.Name != QLatin1String("e.cer");
  EXPECT_TRUE(work.AnyChecked());

  updtest::RecordingProgress progress;
  QStringList result;
  work.CopyFiles(progress, result);
  EXPECT_EQ(progress.total, 4);
  EXPECT_EQ(progress.steps, 4);
  EXPECT_EQ(read(crl + QStringLiteral("a.crl")), QByteArray("content of a.crl"));
  EXPECT_EQ(read(cer + QStringLiteral("b.CER")), QByteArray("content of b.CER"));
  EXPECT_EQ(read(crl + QStringLiteral("x.crl")), QByteArray("content of ../x.crl")) << "a received path lands in the folder";
  EXPECT_TRUE(read(cer + QStringLiteral("TreasuryCA.cer")).startsWith("-----BEGIN CERTIFICATE-----"));
  EXPECT_FALSE(QFile::exists(cer + QStringLiteral("e.cer")));
  EXPECT_FALSE(QFile::exists(serviceFolder() + QStringLiteral("CertificateStorage/x.crl")));
  ASSERT_EQ(result.size(), 5);
  EXPECT_EQ(result[0], QStringLiteral("Результат копирования файлов:"));
  EXPECT_EQ(result[1], QStringLiteral(">>> Фaйл \"%1x.crl\" - скопирован успешно.").arg(crl));
}

TEST_F(CSUpdateTest, DataThatDoNotInflateEndTheCopy) {
  dmtest::Exec(tdb.database(), QStringLiteral("update VARIETYFILES set FILEDATA = 'not zlib' where FILENAME = 'a.crl'"));
  TCSUpdateWork work(tdb.database(), read_);
  work.PathCRL = dir.path();
  work.PathCER = dir.path();
  work.LoadFiles();
  for (auto& f : work.Files) f.Checked = f.Name == QLatin1String("a.crl");
  updtest::RecordingProgress progress;
  QStringList result;
  EXPECT_THROW(work.CopyFiles(progress, result), std::exception);
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("a.crl"))));
}

TEST_F(CSUpdateTest, TheUpdateLogTabs) {
  EXPECT_EQ(TUpdateLogLogic::TabCaptions(),
            (QStringList{QStringLiteral("Пакеты обновлений"), QStringLiteral("Обновление БД"), QStringLiteral("Обновление СКЗИ")}));
  auto rows = [&](int tab) {
    db::Statement s(read_, TUpdateLogLogic::TabQuery(tab));
    int n = 0;
    for (s.open(); s.fetch();) ++n;
    s.close();
    read_.commit();
    return n;
  };
  EXPECT_EQ(rows(TUpdateLogLogic::tabPackets), 0);
  EXPECT_EQ(rows(TUpdateLogLogic::tabDbLog), 1) << "the demo's script";
  EXPECT_EQ(rows(TUpdateLogLogic::tabVarietyFiles), 6);
  for (int tab : {0, 1}) {
    EXPECT_FALSE(TUpdateLogLogic::CanDelete(tab));
    EXPECT_FALSE(TUpdateLogLogic::CanUpdateCS(tab, false));
  }
  EXPECT_TRUE(TUpdateLogLogic::CanDelete(2));
  EXPECT_TRUE(TUpdateLogLogic::CanUpdateCS(2, false));
  EXPECT_FALSE(TUpdateLogLogic::CanUpdateCS(2, true));
  EXPECT_EQ(TUpdateLogLogic::OperName(QStringLiteral("x.CeR")), QStringLiteral("Сертификат"));
  EXPECT_EQ(TUpdateLogLogic::OperName(QStringLiteral("x.crl")), QStringLiteral("Список СОС"));
  EXPECT_EQ(TUpdateLogLogic::OperName(QStringLiteral("x.cer.zip")), QStringLiteral("Данные"));

  db::Transaction write(tdb.database());
  const int id = dmtest::Scalar(tdb.database(), QStringLiteral("select ID from VARIETYFILES where FILENAME = 'c.txt'")).toInt();
  TUpdateLogLogic::DeleteVarietyFile(write, id);
  EXPECT_EQ(rows(TUpdateLogLogic::tabVarietyFiles), 5);
}

}  // namespace
