#include "mail/ftp_transfer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimeZone>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ftp_state.h"
#include "core/secret.h"
#include "tools/testsupport/ftp_server.h"
#include "tools/testsupport/testsupport.h"

namespace {

// The lines of one log with their colours; lines may come from any thread.
class LogRecord {
 public:
  FtpLogLine sink() {
    return [this](const QString& text, std::uint32_t color) {
      QMutexLocker lock(&mutex_);
      lines_.append({text, color});
      if (onLine) onLine(text);
    };
  }
  QList<std::pair<QString, std::uint32_t>> lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
  }
  QStringList texts() const {
    QStringList out;
    for (const auto& l : lines()) out << l.first;
    return out;
  }
  bool has(const QString& text, std::uint32_t color) const { return lines().contains({text, color}); }
  bool hasStart(const QString& start, std::uint32_t color) const {
    for (const auto& l : lines())
      if (l.first.startsWith(start) && l.second == color) return true;
    return false;
  }
  std::function<void(const QString&)> onLine;

 private:
  mutable QMutex mutex_;
  QList<std::pair<QString, std::uint32_t>> lines_;
};

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class FtpTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok());
    ResetFtpState();
    AppClosing = false;
    for (const char* d : {"in", "out"}) QDir().mkpath(server.path(d));
    for (const char* d : {"in", "out"}) QDir().mkpath(local.file(d));
  }
  void TearDown() override {
    AppClosing = false;
    ResetFtpState();
  }
  TFtpOptions options() const {
    TFtpOptions o;
    o.Host = "127.0.0.1";
    o.Port = server.port();
    o.UserName = server.user();
    o.Password = server.password();
    o.FolderInFTP = "in";
    o.FolderOutFTP = "out\\";
    o.TempName = MakeTempFileName("WS-TEST");
    return o;
  }
  std::unique_ptr<TFtpTransfer> transfer() {
    auto t = std::make_unique<TFtpTransfer>(client, ftp.sink(), main.sink());
    t->Options = options();
    return t;
  }
  QString in() const { return local.file("in"); }
  QString out() const { return local.file("out"); }
  void serverFile(const QString& path, const QByteArray& bytes) {
    QFile f(server.path(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  testsupport::FtpServer server;
  testsupport::TempDir local;
  TFtpClient client;
  LogRecord ftp, main;
};

TEST(FtpTempName, IsStableAndHoldsNoCharacterAPeerCannotStore) {
  const QString name = MakeTempFileName("WS-BUH-01");
  EXPECT_EQ(name, MakeTempFileName("WS-BUH-01")) << "peers see it: it must not change from run to run";
  EXPECT_TRUE(name.endsWith(".~tmp"));
  QString expected = SecEncrypt("qzfo", "WS-BUH-01") + ".~tmp";
  for (const QChar c : QStringLiteral("\\/:*?<>|!")) {
    EXPECT_FALSE(name.contains(c)) << name.toStdString();
    expected.remove(c);
  }
  EXPECT_EQ(name, expected);
  EXPECT_EQ(MakeTempFileName("ABCDEFGHIJKLMNOPQ"), MakeTempFileName("ABCDEFGHIJKLMNO")) << "15 characters count";
  EXPECT_NE(MakeTempFileName("WS-BUH-02"), name);
}

TEST_F(FtpTransferTest, UploadSendsEveryPacketUnderItsNameAndLeavesOurTemporaryFilesAlone) {
  local.write("out/a.600", "packet a");
  local.write("out/b 2.600", QByteArray(70000, 'b'));
  local.write("out/c.600", "packet c");
  local.write("out/.d.600.~copy", "still being copied in");
  local.write("out/" + options().TempName, QByteArray(1024, 0x55));
  auto t = transfer();
  ASSERT_TRUE(t->PutFiles(out()));
  EXPECT_FALSE(FtpBusy);
  EXPECT_EQ(t->SentCount, 3);
  EXPECT_EQ(filesIn(server.path("out")), (QStringList{"a.600", "b 2.600", "c.600"}));
  EXPECT_EQ(readAll(server.path("out/b 2.600")), QByteArray(70000, 'b'));
  EXPECT_EQ(filesIn(out()), (QStringList{".d.600.~copy", options().TempName}));

  EXPECT_TRUE(ftp.has("Отправка файлов... ", ftpcolor::Plain));
  EXPECT_TRUE(ftp.has("Передача файла: " + out() + "/a.600 ... ", ftpcolor::Plain));
  EXPECT_TRUE(ftp.has("Файл передан: b 2.600", ftpcolor::Success));
  EXPECT_TRUE(ftp.has("FTP Connected", ftpcolor::Success));
  EXPECT_TRUE(ftp.has("host: 127.0.0.1 User: orvane", ftpcolor::Notice));
  EXPECT_TRUE(main.has("Ftp: файл передан в Ostrel: out\\c.600", ftpcolor::Done));
  EXPECT_EQ(main.lines().size(), 3);
}

TEST_F(FtpTransferTest, AnEmptyFolderSaysSoInBothLogs) {
  auto t = transfer();
  EXPECT_TRUE(t->PutFiles(out()));
  EXPECT_TRUE(ftp.has("Нет файлов для отправки. ", ftpcolor::Plain));
  EXPECT_TRUE(main.has("Ftp: Нет файлов для отправки. ", ftpcolor::Schedule));
}

TEST_F(FtpTransferTest, AFileIsNeverListedUnderItsNameBeforeItIsComplete) {
  const QByteArray big(400 * 1024, 'x');
  local.write("out/big.600", big);
  client.MaxSendSpeed = 400 * 1024;  // about a second
  auto t = transfer();
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread upload([&] {
    ok = t->PutFiles(out());
    done = true;
  });
  TFtpClient watcher;
  watcher.Host = "127.0.0.1";
  watcher.Port = server.port();
  watcher.UserName = server.user();
  watcher.Password = server.password();
  watcher.Connect();
  bool sawTemporary = false;
  while (!done) {
    for (const FtpListEntry& e : watcher.List("out")) {
      if (e.Name == "big.600") {
        EXPECT_EQ(e.Size, big.size()) << "visible under its name before it was complete";
      }
      if (e.Name == options().TempName && e.Size < big.size()) sawTemporary = true;
    }
  }
  upload.join();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(sawTemporary);
  EXPECT_EQ(readAll(server.path("out/big.600")), big);
}

TEST_F(FtpTransferTest, AnUploadStopsAtTheFirstFailingFile) {
  for (const char* name : {"a.600", "b.600", "c.600"}) local.write(QString("out/") + name, name);
  QDir().mkpath(server.path("out/b.600"));  // a folder of that name: the rename fails
  auto t = transfer();
  EXPECT_FALSE(t->PutFiles(out()));
  EXPECT_FALSE(FtpBusy);
  EXPECT_EQ(t->SentCount, 1);
  EXPECT_EQ(filesIn(out()), (QStringList{"b.600", "c.600"})) << "those not sent stay";
  EXPECT_TRUE(QFile::exists(server.path("out/a.600")));
  EXPECT_TRUE(main.hasStart("Ftp: ", ftpcolor::Error));
  int errors = 0;
  for (const auto& l : ftp.lines()) errors += l.second == ftpcolor::Error;
  EXPECT_EQ(errors, 1);
}

TEST_F(FtpTransferTest, NoTransferStartsWhileAnotherRunsOrTheProgramCloses) {
  local.write("out/a.600", "a");
  serverFile("in/b.600", "b");
  FtpBusy = true;
  EXPECT_FALSE(transfer()->PutFiles(out()));
  EXPECT_FALSE(transfer()->GetFiles(in()));
  EXPECT_TRUE(FtpBusy) << "the running transfer keeps its flag";
  FtpBusy = false;
  AppClosing = true;
  EXPECT_FALSE(transfer()->PutFiles(out()));
  EXPECT_FALSE(FtpBusy);
  EXPECT_TRUE(QFile::exists(out() + "/a.600"));
  EXPECT_TRUE(QFile::exists(server.path("in/b.600")));
}

TEST_F(FtpTransferTest, ClosingEndsEitherLoopAfterTheCurrentFile) {
  for (const char* name : {"a.600", "b.600"}) {
    local.write(QString("out/") + name, name);
    serverFile(QString("in/") + name, name);
  }
  ftp.onLine = [](const QString& text) {
    if (text.startsWith("Передача файла: ") || text.startsWith("Получение файла: ")) AppClosing = true;
  };
  EXPECT_TRUE(transfer()->PutFiles(out()));
  EXPECT_EQ(filesIn(server.path("out")), QStringList{"a.600"}) << "the current file is stored and renamed";
  EXPECT_EQ(filesIn(out()), QStringList{"b.600"}) << "and deleted; the rest waits";

  // The download checks the flag before each entry; it is cleared so that this one starts.
  AppClosing = false;
  auto t = transfer();
  EXPECT_TRUE(t->GetFiles(in()));
  EXPECT_EQ(filesIn(in()), QStringList{"a.600"});
  EXPECT_EQ(filesIn(server.path("in")), QStringList{"b.600"});
}

TEST_F(FtpTransferTest, DownloadMovesTheServerFilesIntoTheIncomingFolder) {
  serverFile("in/a.600", "packet a");
  serverFile("in/b b.600", QByteArray(100000, 'b'));
  auto t = transfer();
  ASSERT_TRUE(t->GetFiles(in()));
  EXPECT_EQ(t->ReceivedCount, 2);
  EXPECT_EQ(filesIn(in()), (QStringList{"a.600", "b b.600"}));
  EXPECT_EQ(readAll(in() + "/b b.600"), QByteArray(100000, 'b'));
  EXPECT_TRUE(filesIn(server.path("in")).isEmpty());
  EXPECT_TRUE(ftp.has("Получение файла: a.600 ... ", ftpcolor::Plain));
  EXPECT_TRUE(ftp.has("Получение файла: a.600 ... ", ftpcolor::Success));
  EXPECT_TRUE(main.has("Ftp: получение файла: a.600 ... ", ftpcolor::Schedule));
  EXPECT_TRUE(main.has("Ftp: Файл принят из Ostrel. Ftp:in\\b b.600", ftpcolor::Done));

  ASSERT_TRUE(transfer()->GetFiles(in()));
  EXPECT_TRUE(main.has("Ftp: Нет файлов для приема.", ftpcolor::Schedule));
}

struct SubFolderCase {
  const char* name;
  bool subFolders;
  QStringList expected;
};

void PrintTo(const SubFolderCase& c, std::ostream* os) { *os << c.name; }

class FtpSubFolders : public FtpTransferTest, public ::testing::WithParamInterface<SubFolderCase> {};

TEST_P(FtpSubFolders, AreEnteredOnlyForTheOwnersUnnCodes) {
  serverFile("in/top.600", "t");
  for (const char* d : {"in/190000001", "in/ab12", "in/777"}) QDir().mkpath(server.path(d));
  serverFile("in/190000001/own.600", "o");
  serverFile("in/ab12/case.600", "c");
  serverFile("in/777/other.600", "x");
  auto t = transfer();
  t->Options.SubFolders = GetParam().subFolders;
  t->Options.SubFolderNames = {"190000001", "AB12"};
  ASSERT_TRUE(t->GetFiles(in()));
  EXPECT_EQ(filesIn(in()), GetParam().expected);
  EXPECT_TRUE(QFile::exists(server.path("in/777/other.600")));
  EXPECT_EQ(ftp.has("Чтение каталога: 190000001 ... ", ftpcolor::Folder), GetParam().subFolders);
}

INSTANTIATE_TEST_SUITE_P(Cases, FtpSubFolders,
                         ::testing::Values(SubFolderCase{"Off", false, {"top.600"}},
                                           SubFolderCase{"On", true, {"case.600", "own.600", "top.600"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtpTransferTest, ALocalFileOfTheSameNameIsKeptAndTheServerCopyWaits) {
  local.write("in/p.600", "the earlier packet");
  serverFile("in/p.600", "a later packet of the same name");
  serverFile("in/q.600", "q");
  auto t = transfer();
  EXPECT_TRUE(t->GetFiles(in()));
  EXPECT_EQ(local.read("in/p.600"), "the earlier packet");
  EXPECT_TRUE(QFile::exists(server.path("in/p.600")));
  EXPECT_EQ(readAll(in() + "/q.600"), "q");
  EXPECT_TRUE(main.texts().contains("Ftp: файл p.600 уже есть во входящем каталоге, получение отложено."));
}

TEST_F(FtpTransferTest, ABrokenDownloadLeavesNoMailFileAndTheNextOneCompletesIt) {
  // A server that sends half of the file and is then killed.
  const qint64 size = 200000;
  testsupport::FakeFtpServer breaking("stall", "-rw-r--r-- 1 u g 200000 Jan 15 10:30 big.600\r\n", size);
  ASSERT_TRUE(breaking.ok());
  const QString partial = CopyTemporaryName(in() + "/big.600");
  auto t = transfer();
  t->Options.Port = breaking.port();
  t->Options.FolderInFTP.clear();
  bool ok = true;
  std::thread download([&] { ok = t->GetFiles(in()); });
  QElapsedTimer wait;
  wait.start();
  while (QFileInfo(partial).size() < size / 2 && wait.elapsed() < 10000) QThread::msleep(10);
  breaking.Kill();
  download.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(filesIn(in()), QStringList{QFileInfo(partial).fileName()}) << "no file under a mail name";
  EXPECT_EQ(QFileInfo(partial).size(), size / 2) << "the partial file stays for the next download";
  EXPECT_TRUE(main.hasStart("Ftp: ", ftpcolor::Error));

  // That server told no time of its file: the file the next server lists may be another one,
  // so it is received whole.
  serverFile("in/big.600", QByteArray(size, 'V'));
  ASSERT_TRUE(transfer()->GetFiles(in()));
  EXPECT_EQ(readAll(in() + "/big.600"), QByteArray(size, 'V'));
  EXPECT_EQ(filesIn(in()), QStringList{"big.600"}) << "no partial file and no record of it stays";
  EXPECT_FALSE(QFile::exists(server.path("in/big.600")));
}

// pyftpdlib with a script of its own (mail/ftp_scripted_server.py): names byte for byte, the
// names beyond ASCII listed first, the first download of each file broken after some bytes,
// or a name refused.
class ScriptedFtp {
 public:
  explicit ScriptedFtp(qint64 breakAfter = 0, const QByteArray& refuse = {}) {
    QDir().mkpath(root());
    QStringList arguments = {testsupport::SourceDir() + "/mail/ftp_scripted_server.py", "--root", root(), "--user", "u",
                             "--password", "p", "--log", dir.file("commands")};
    if (breakAfter > 0) arguments << "--break-after" << QString::number(breakAfter);
    if (!refuse.isEmpty()) arguments << "--refuse" << QString::fromUtf8(refuse);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/python3", arguments);
    if (!process.waitForStarted(10000)) return;
    while (process.canReadLine() || process.waitForReadyRead(20000)) {
      const QByteArray line = process.readLine().trimmed();
      if (line.startsWith("listening ")) {
        port = quint16(line.mid(10).toUInt());
        return;
      }
    }
  }
  ~ScriptedFtp() {
    process.kill();
    process.waitForFinished(5000);
  }
  QString root() const { return dir.file("root"); }
  // A file of the server's folder named by its bytes.
  void put(const QByteArray& rawName, const QByteArray& bytes, const QDateTime& modified = {}) const {
    const QByteArray path = QFile::encodeName(root()) + "/in/" + rawName;
    QDir().mkpath(root() + "/in");
    FILE* f = fopen(path.constData(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    fclose(f);
    if (modified.isValid()) {
      const timeval times[2] = {{time_t(modified.toSecsSinceEpoch()), 0}, {time_t(modified.toSecsSinceEpoch()), 0}};
      ASSERT_EQ(::utimes(path.constData(), times), 0);
    }
  }
  // A file of the folder named by its bytes (which need not be UTF-8).
  bool has(const QByteArray& rawName, const char* folder = "in") const {
    return ::access((QFile::encodeName(root()) + '/' + folder + '/' + rawName).constData(), F_OK) == 0;
  }
  QStringList commands() const { return QString::fromUtf8(dir.read("commands")).split('\n', Qt::SkipEmptyParts); }

  testsupport::TempDir dir;
  QProcess process;
  quint16 port = 0;
};

TEST_F(FtpTransferTest, AWindows1251NameListedFirstIsReceivedAndTheRestFollows) {
  const QByteArray cp1251 = "\xCF\xEB\xE0\xF2\xE5\xE6.600";  // "Платеж.600"
  ScriptedFtp scripted;
  ASSERT_NE(scripted.port, 0);
  scripted.put(cp1251, QByteArray(70000, 'P'));
  scripted.put("a.600", "packet a");
  auto t = transfer();
  t->Options.Port = scripted.port;
  t->Options.UserName = "u";
  t->Options.Password = "p";
  ASSERT_TRUE(t->GetFiles(in())) << main.texts().join("\n").toStdString();
  EXPECT_EQ(t->ReceivedCount, 2);
  EXPECT_EQ(filesIn(in()), (QStringList{"a.600", "Платеж.600"}));
  EXPECT_EQ(readAll(in() + "/Платеж.600"), QByteArray(70000, 'P'));
  EXPECT_FALSE(scripted.has(cp1251)) << "deleted on the server by its own bytes";
  EXPECT_FALSE(scripted.has("a.600"));
  const QStringList commands = scripted.commands();
  const qsizetype retr = commands.indexOf(QString::fromUtf8("RETR in/") + QString::fromUtf8("\\udccf\\udceb\\udce0\\udcf2\\udce5\\udce6.600"));
  EXPECT_GE(retr, 0) << commands.join(" | ").toStdString();
  EXPECT_LT(retr, commands.indexOf("RETR in/a.600")) << "listed first, received first";

  // A name of ours goes up in windows-1251 too: the server's listing is not UTF-8.
  QDir().mkpath(scripted.root() + "/out");
  local.write("out/Ответ.600", "answer");
  auto up = transfer();
  up->Options.Port = scripted.port;
  up->Options.UserName = "u";
  up->Options.Password = "p";
  ASSERT_TRUE(up->PutFiles(out())) << main.texts().join("\n").toStdString();
  EXPECT_TRUE(scripted.has("\xCE\xF2\xE2\xE5\xF2.600", "out"))
      << QDir(scripted.root() + "/out").entryList(QDir::Files).join(" | ").toStdString();
}

TEST_F(FtpTransferTest, ARefusedNameLeavesNoPartialFileAndStopsTheListing) {
  ScriptedFtp scripted(0, "refused.600");
  ASSERT_NE(scripted.port, 0);
  scripted.put("refused.600", "r");
  scripted.put("z.600", "z");
  auto t = transfer();
  t->Options.Port = scripted.port;
  t->Options.UserName = "u";
  t->Options.Password = "p";
  EXPECT_FALSE(t->GetFiles(in()));
  EXPECT_EQ(filesIn(in()), QStringList{}) << "neither a partial file nor its record stays";
  EXPECT_TRUE(scripted.has("refused.600"));
  EXPECT_TRUE(scripted.has("z.600")) << "the listing stops at the failing file";
  EXPECT_TRUE(main.hasStart("Ftp: Файл или каталог на сервере FTP недоступен", ftpcolor::Error)) << main.texts().join("\n").toStdString();
}

TEST_F(FtpTransferTest, OnlyTheFileThatWasBrokenOffIsResumed) {
  const qint64 size = 200000;
  const QDateTime first(QDate(2026, 3, 4), QTime(10, 0, 0), QTimeZone::utc());
  struct Case {
    const char* name;
    char second;          // the bytes the server holds at the second download
    QDateTime modified;   // and their time
    bool resumed;
  } cases[] = {
      {"the same file", 'U', first, true},
      {"another file of that name and size", 'V', first.addSecs(60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& f : filesIn(in())) QFile::remove(in() + "/" + f);
    ScriptedFtp scripted(size / 2);
    ASSERT_NE(scripted.port, 0);
    scripted.put("big.600", QByteArray(size, 'U'), first);
    auto t = transfer();
    t->Options.Port = scripted.port;
    t->Options.UserName = "u";
    t->Options.Password = "p";
    EXPECT_FALSE(t->GetFiles(in())) << "the server broke the first download off";
    EXPECT_FALSE(QFile::exists(in() + "/big.600"));
    EXPECT_EQ(QFileInfo(CopyTemporaryName(in() + "/big.600")).size(), size / 2) << "the partial file stays";

    if (c.second != 'U') scripted.put("big.600", QByteArray(size, c.second), c.modified);
    auto again = transfer();
    again->Options.Port = scripted.port;
    again->Options.UserName = "u";
    again->Options.Password = "p";
    ASSERT_TRUE(again->GetFiles(in())) << main.texts().join("\n").toStdString();
    EXPECT_EQ(readAll(in() + "/big.600"), QByteArray(size, c.second)) << "whole, never two files joined";
    EXPECT_EQ(filesIn(in()), QStringList{"big.600"}) << "nothing partial stays";
    EXPECT_FALSE(scripted.has("big.600"));
    EXPECT_EQ(scripted.commands().contains("REST 100000"), c.resumed) << scripted.commands().join(" | ").toStdString();
  }
}

TEST(FtpTransferNames, AServerNameThatLeavesTheFolderIsRefused) {
  const QByteArray listing = "-rw-r--r-- 1 u g 14 Jan 15 10:30 ../x\r\n"
                             "-rw-r--r-- 1 u g 14 Jan 15 10:30 a\\b\r\n"
                             "-rw-r--r-- 1 u g 14 Jan 15 10:30 ok.600\r\n";
  testsupport::FakeFtpServer fake("names", listing);
  ASSERT_TRUE(fake.ok());
  testsupport::TempDir root;
  QDir().mkpath(root.file("in"));
  ResetFtpState();
  TFtpClient client;
  LogRecord ftp, main;
  TFtpTransfer t(client, ftp.sink(), main.sink());
  t.Options.Host = "127.0.0.1";
  t.Options.Port = fake.port();
  t.Options.UserName = "u";
  t.Options.Password = "p";
  EXPECT_TRUE(t.GetFiles(root.file("in")));
  EXPECT_EQ(filesIn(root.file("in")), QStringList{"ok.600"});
  EXPECT_EQ(filesIn(root.path()), QStringList{}) << "nothing beside the incoming folder";
  EXPECT_FALSE(QFile::exists(root.file("x")));
  EXPECT_TRUE(main.has("Ftp: недопустимое имя файла на сервере: ../x", ftpcolor::Error));
  EXPECT_TRUE(ftp.has("Ftp: недопустимое имя файла на сервере: a\\b", ftpcolor::Error));
  const QStringList commands = fake.commands();
  EXPECT_TRUE(commands.contains("DELE ok.600")) << commands.join(" | ").toStdString();
  for (const QString& c : commands) EXPECT_FALSE(c.startsWith("DELE") && c != "DELE ok.600") << c.toStdString();
}

TEST_F(FtpTransferTest, TheConnectionTestWritesItsStepsAndLeavesBothFoldersAsTheyWere) {
  serverFile("in/keep.600", "k");
  auto t = transfer();
  int steps = 0;
  t->OnStep = [&] { ++steps; };
  t->TestConnection(out(), "in", "out");
  const QString file = out() + "/" + options().TempName;
  const QStringList expected = {
      "------------------",
      "FTP Connected",
      "host: 127.0.0.1 User: orvane",
      "Тестовый файл создан: " + file + " - Ok.",
      "",
      "Проверка каталога входящих сообщений: in",
      "ChDir: in\\",
      "Ftp PUT: From - " + file + " TO - " + options().TempName,
      "Ftp REN: From - in\\" + options().TempName + " TO - in\\$$$tst.txt",
      "Ftp DEFETE: $$$tst.txt",
      "Проверка успешно завершена.",
      "",
      "Проверка каталога исходящих сообщений: out",
      "ChDir: out\\",
      "Ftp PUT: From - " + file + " TO - " + options().TempName,
      "Ftp REN: From - out\\" + options().TempName + " TO - out\\$$$tst.txt",
      "Ftp DEFETE: $$$tst.txt",
      "Проверка успешно завершена.",
      "Тестовый файл удален: " + file + " - Ok.",
      "Тест закончен.",
      "------------------",
      ""};
  QStringList got;
  for (const QString& line : ftp.texts())
    if (!line.startsWith("Соединени")) got << line;  // the client's status lines
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(ftp.has("Тест закончен.", ftpcolor::Purple));
  EXPECT_TRUE(ftp.has("Проверка успешно завершена.", ftpcolor::Purple));
  EXPECT_TRUE(ftp.has("Ftp DEFETE: $$$tst.txt", ftpcolor::Success));
  EXPECT_EQ(steps, 10);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(filesIn(server.path("in")), QStringList{"keep.600"});
  EXPECT_TRUE(filesIn(server.path("out")).isEmpty());
  EXPECT_TRUE(filesIn(out()).isEmpty());
}

TEST_F(FtpTransferTest, AFailedTestSaysWhyAndRemovesItsFile) {
  auto t = transfer();
  t->TestConnection(out(), "nowhere", "out");
  const QStringList lines = ftp.texts();
  EXPECT_FALSE(lines.contains("Проверка успешно завершена."));
  EXPECT_TRUE(lines.contains("Тест закончен."));
  EXPECT_TRUE(ftp.hasStart("Файл или каталог на сервере FTP недоступен", ftpcolor::Error)) << lines.join("\n").toStdString();
  EXPECT_TRUE(filesIn(out()).isEmpty());
}

}  // namespace
