// The print-server program itself, run as a process of its own on a session bus of the test's
// own: the object and its calls, its life with the main program's client, registration and
// start by the bus. Its notices and message boxes are read through its test hook.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QXmlStreamReader>
#include <list>
#include <memory>
#include <optional>

#include "common/codec.h"
#include "common/process.h"
#include "common/sheet_editor_test_helpers.h"
#include "common/vossel.h"
#include "printserver/print_server_test_helpers.h"
#include "printserver/test_pdf.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/private_bus.h"
#include "tools/testsupport/testsupport.h"

namespace {

const QString kService = QStringLiteral("Brinly.EDocViewer");
const QString kPath = QStringLiteral("/EDocViewer");
const QString kInterface = QStringLiteral("Brinly.IEDocViewer");

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > ms) return false;
    QThread::msleep(20);
  }
  return true;
}

class BrinlyProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    // The program in a folder of the test's own (a blank in its path), so that the processes
    // of this test's print server are told from any other's by their program path.
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    const QByteArray built = QFile::encodeName(testsupport::BinDir() + QStringLiteral("/brinly"));
    if (::link(built.constData(), QFile::encodeName(brinly()).constData()) != 0) {
      ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), brinly()));
    }
    ASSERT_TRUE(QFile::link(testsupport::BinDir() + QStringLiteral("/libvossel.so"), programFolder() + QStringLiteral("/libvossel.so")));
    dir.write(QStringLiteral("pdf-viewer"), QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n")
                                                .arg(dir.file(QStringLiteral("pdf-viewer.args")))
                                                .toUtf8());
    QFile::setPermissions(dir.file(QStringLiteral("pdf-viewer")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.write(QStringLiteral("program files/Brinly.ini"),
              win1251::fromUnicode(QStringLiteral("[Common]\nPdfViewer=%1\n").arg(dir.file(QStringLiteral("pdf-viewer")))));

    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "BRINLY_TEST_LOG", "BRINLY_TEST_NOTICE_MS", "DBUS_SESSION_BUS_ADDRESS",
                             "TMPDIR"})
      saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.file(QStringLiteral("data"))));
    qputenv("BRINLY_TEST_LOG", QFile::encodeName(dir.file(QStringLiteral("brinly.log"))));
    qunsetenv("BRINLY_TEST_NOTICE_MS");
    startBus();
  }

  void TearDown() override {
    // No print server of this test outlives it.
    for (const qint64 pid : servers()) Processes().endProcess(pid, false, 2000);
    processes.clear();
    for (const QString& name : connections) QDBusConnection::disconnectFromBus(name);
    bus.reset();
    for (const auto& s : saved)
      if (s.set)
        qputenv(s.name, s.value);
      else
        qunsetenv(s.name);
    FreeAdapterLibrary();
  }

  // A bus started with the test's environment, which its activated services get too.
  void startBus() {
    connections.clear();
    bus.reset();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    bus.emplace();
    ASSERT_TRUE(bus->ok()) << "dbus-daemon did not start";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toLatin1());
  }

  QString programFolder() const { return dir.file(QStringLiteral("program files")); }
  QString brinly() const { return programFolder() + QStringLiteral("/brinly"); }
  QString work() const { return dir.file(QStringLiteral("cache/Brinly")); }

  // A connection of the test to the bus, as one more client.
  QDBusConnection connection(const QString& name) {
    const QString unique = name + u' ' + bus->address();
    connections << unique;
    return QDBusConnection::connectToBus(bus->address(), unique);
  }
  bool nameOwned() {
    QDBusConnection probe = connection(QStringLiteral("probe"));
    const QDBusReply<bool> owned = probe.interface()->isServiceRegistered(kService);
    return owned.isValid() && owned.value();
  }
  static QDBusMessage call(QDBusConnection& c, const QString& text, int timeoutMs = 30'000) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("EDocPrint"));
    m << text;
    return c.call(m, QDBus::Block, timeoutMs);
  }

  QProcess& run(const QString& program, const QStringList& arguments) {
    auto& p = *processes.emplace_back(std::make_unique<QProcess>());
    const QString out = dir.file(QStringLiteral("process-%1.out").arg(processes.size()));
    // Files, not pipes: a print server that a client starts inherits them and may outlive it.
    p.setStandardOutputFile(out);
    p.setStandardErrorFile(out);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForStarted());
    return p;
  }
  QProcess& server(const QStringList& arguments = {QStringLiteral("-Embedding")}) { return run(brinly(), arguments); }
  // The main program's client handing over the file's text; its outcome goes to "<file>.out".
  QProcess& client(const QString& file, int stayMs = 0) {
    return run(testsupport::BinDir() + QStringLiteral("/edoc-client"),
               {QStringLiteral("--program"), brinly(), QStringLiteral("--file"), dir.file(file), QStringLiteral("--out"),
                dir.file(file + QStringLiteral(".out")), QStringLiteral("--stay"), QString::number(stayMs)});
  }
  // "created", "returned" or "error" with the time or the text.
  QMap<QString, QString> outcome(const QString& file) const {
    QMap<QString, QString> result;
    for (const QString& line : QString::fromUtf8(dir.read(file + QStringLiteral(".out"))).split(u'\n', Qt::SkipEmptyParts))
      result.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    return result;
  }

  // The running processes of this test's print server.
  QList<qint64> servers() const {
    QList<qint64> pids;
    for (const ProcessEntry& e : serverEntries()) pids << e.pid;
    return pids;
  }
  QList<ProcessEntry> serverEntries() const {
    QList<ProcessEntry> entries;
    const QString program = QFileInfo(brinly()).canonicalFilePath();
    for (const ProcessEntry& e : Processes().processList())
      if (e.exePath == program) entries << e;
    return entries;
  }

  QList<QJsonObject> events() const {
    QList<QJsonObject> list;
    for (const QByteArray& line : dir.read(QStringLiteral("brinly.log")).split('\n'))
      if (!line.isEmpty()) list << QJsonDocument::fromJson(line).object();
    return list;
  }
  QStringList eventNames() const {
    QStringList names;
    for (const QJsonObject& e : events()) names << e.value(QStringLiteral("event")).toString();
    return names;
  }

  QByteArray pdfContainer(const QString& name) const {
    return testsupport::MakeEnvelope(AdapterLibrary(), {}, name, brinly_test::MakePdf(1));
  }

  testsupport::TempDir dir;
  std::optional<testsupport::PrivateBus> bus;
  QStringList connections;
  std::list<std::unique_ptr<QProcess>> processes;
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  QList<Saved> saved;
};

const QStringList kNotice = {QString(), QStringLiteral("     Невозможно сформировать внешнее представление."), QString(),
                             QStringLiteral("     Проблемы с содержимым файла, вложенного в ЭД ")};

// The arguments of a method or signal of an interface in the introspection data, each as
// "name type direction".
QStringList introspectedArguments(const QString& xml, const QString& interface, const QString& member) {
  QXmlStreamReader r(xml);
  QString currentInterface, currentMember;
  QStringList arguments;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto attribute = [&](const char* name) { return r.attributes().value(QLatin1StringView(name)).toString(); };
    const QString element = r.name().toString();
    if (element == u"interface") currentInterface = attribute("name");
    if (element == u"method" || element == u"signal") currentMember = element + u' ' + attribute("name");
    if (element == u"arg" && currentInterface == interface && currentMember == member)
      arguments << attribute("name") + u' ' + attribute("type") + u' ' + attribute("direction");
  }
  return arguments;
}

TEST_F(BrinlyProgram, TheObjectAnswersEveryCallAndShowsANoticeForABadText) {
  QProcess& first = server();
  ASSERT_TRUE(waitFor([&] { return nameOwned(); }, 10'000));
  std::optional<QDBusConnection> client = connection(QStringLiteral("client"));
  QDBusConnection& c = *client;

  QDBusMessage introspect = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                           QStringLiteral("Introspect"));
  const QDBusMessage data = c.call(introspect);
  ASSERT_EQ(data.type(), QDBusMessage::ReplyMessage);
  const QString xml = data.arguments().value(0).toString();
  EXPECT_EQ(introspectedArguments(xml, kInterface, QStringLiteral("method EDocPrint")),
            QStringList{QStringLiteral("aXMLText s in")});
  EXPECT_EQ(introspectedArguments(xml, QStringLiteral("Brinly.IEDocViewerEvents"), QStringLiteral("signal onEDocToPrint")),
            QStringList{QStringLiteral("aXMLText s out")})
      << xml.toStdString();

  // Empty and blank texts: success, and nothing in the working folder.
  for (const QString& text : {QString(), QStringLiteral("  \r\n\t ")}) {
    const QDBusMessage reply = call(c, text);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_TRUE(reply.arguments().isEmpty());
  }
  EXPECT_TRUE(QDir(work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_FALSE(eventNames().contains(QStringLiteral("job")));

  // A text that is no envelope: the notice, success, and the server goes on.
  const QDBusMessage bad = call(c, QStringLiteral("<Платёж>не конверт</Платёж>"));
  EXPECT_EQ(bad.type(), QDBusMessage::ReplyMessage) << bad.errorMessage().toStdString();
  EXPECT_TRUE(bad.arguments().isEmpty());
  QList<QJsonObject> notices;
  for (const QJsonObject& e : events())
    if (e.value(QStringLiteral("event")).toString() == u"notice") notices << e;
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].value(QStringLiteral("lines")).toVariant().toStringList(), kNotice);
  EXPECT_EQ(call(c, QString()).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(first.state(), QProcess::Running);

  // A second automation start while the name is owned ends at once, with code 0.
  QProcess& second = server();
  ASSERT_TRUE(second.waitForFinished(10'000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(c.interface()->servicePid(kService).value(), uint(first.processId()));

  // Its one client leaves: the server ends through its normal end.
  client.reset();
  QDBusConnection::disconnectFromBus(connections.takeAt(connections.indexOf(QStringLiteral("client ") + bus->address())));
  ASSERT_TRUE(first.waitForFinished(5'000)) << "the server outlived its last client";
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(eventNames().count(QStringLiteral("destroy")), 1) << "only the first reached its end";
}

TEST_F(BrinlyProgram, TheClientStartsTheServerWhichRendersAndEndsWithTheClient) {
  dir.write(QStringLiteral("contract.xml"), pdfContainer(QStringLiteral("contract.pdf")));
  QProcess& c = client(QStringLiteral("contract.xml"), 1500);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.file(QStringLiteral("contract.xml.out"))); }, 30'000));
  const auto result = outcome(QStringLiteral("contract.xml"));
  ASSERT_TRUE(result.contains(QStringLiteral("returned"))) << result.value(QStringLiteral("error")).toStdString();

  // Started for automation by the client.
  const QList<ProcessEntry> started = serverEntries();
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0].arguments.mid(1), QStringList{QStringLiteral("-Embedding")});
  // The PDF copy, opened in the PDF viewer.
  const QString pdf = work() + QStringLiteral("/CONTRACT_PDF~.pdf");
  EXPECT_EQ(brinly_test::ReadPdf(pdf).size(), 1);
  EXPECT_EQ(dir.read(QStringLiteral("pdf-viewer.args")), QFile::encodeName(pdf) + '\n');
  EXPECT_EQ(eventNames().mid(0, 1), QStringList{QStringLiteral("job")});

  ASSERT_TRUE(c.waitForFinished(10'000));
  QElapsedTimer after;
  after.start();
  ASSERT_TRUE(waitFor([&] { return servers().isEmpty(); }, 5'000)) << "the server outlived its client";
  EXPECT_LT(after.elapsed(), 5'000);
  EXPECT_EQ(eventNames().last(), QStringLiteral("destroy"));
}

TEST_F(BrinlyProgram, TwoClientsJobsRunInTurnBehindANoticeThatIsOpen) {
  qputenv("BRINLY_TEST_NOTICE_MS", "1500");
  QProcess& s = server();
  ASSERT_TRUE(waitFor([&] { return nameOwned(); }, 10'000));
  dir.write(QStringLiteral("bad.xml"), win1251::fromUnicode(QStringLiteral("<Платёж>не конверт</Платёж>")));
  dir.write(QStringLiteral("good.xml"), pdfContainer(QStringLiteral("act.pdf")));

  QProcess& first = client(QStringLiteral("bad.xml"));
  ASSERT_TRUE(waitFor([&] { return eventNames().contains(QStringLiteral("notice")); }, 20'000));
  QProcess& second = client(QStringLiteral("good.xml"));
  ASSERT_TRUE(first.waitForFinished(30'000));
  ASSERT_TRUE(second.waitForFinished(30'000));

  QStringList order;
  qint64 answered = 0;
  QList<qint64> jobs;
  for (const QJsonObject& e : events()) {
    const QString name = e.value(QStringLiteral("event")).toString();
    const qint64 at = qint64(e.value(QStringLiteral("at")).toDouble());
    if (name == u"answered") answered = at;
    if (name == u"job") jobs << at;
    if (name != u"box" && name != u"destroy") order << name;
  }
  EXPECT_EQ(order.join(u' ').toStdString(), "job notice answered job");
  ASSERT_EQ(jobs.size(), 2);
  EXPECT_GE(jobs[1], answered) << "the second job started inside the first one's notice";
  const auto bad = outcome(QStringLiteral("bad.xml"));
  const auto good = outcome(QStringLiteral("good.xml"));
  ASSERT_TRUE(bad.contains(QStringLiteral("returned")) && good.contains(QStringLiteral("returned")));
  EXPECT_GE(bad.value(QStringLiteral("returned")).toLongLong(), answered);
  EXPECT_GE(good.value(QStringLiteral("returned")).toLongLong(), answered);
  EXPECT_EQ(brinly_test::ReadPdf(work() + QStringLiteral("/ACT_PDF~.pdf")).size(), 1);

  // Both clients have gone.
  ASSERT_TRUE(s.waitForFinished(5'000));
  EXPECT_EQ(s.exitCode(), 0);
}

TEST_F(BrinlyProgram, AStandAloneServerOutlivesItsClientsAndEndsOnTermination) {
  QProcess& s = server({});
  ASSERT_TRUE(waitFor([&] { return nameOwned(); }, 10'000));
  dir.write(QStringLiteral("blank.xml"), " ");
  QProcess& c = client(QStringLiteral("blank.xml"));
  ASSERT_TRUE(c.waitForFinished(30'000));
  EXPECT_TRUE(outcome(QStringLiteral("blank.xml")).contains(QStringLiteral("returned")));
  QThread::msleep(1500);
  EXPECT_EQ(s.state(), QProcess::Running);
  EXPECT_TRUE(nameOwned());

  s.terminate();
  ASSERT_TRUE(s.waitForFinished(5'000));
  EXPECT_EQ(s.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(s.exitCode(), 0);
  EXPECT_EQ(eventNames(), QStringList{QStringLiteral("destroy")});
}

// A termination signal while a document waits for its conversion: the converter is ended
// with what it started, the job's temporary folders go, the client gets an error answer, and
// the server ends through its normal end; a second signal on the heels of the first changes
// nothing of that.
TEST_F(BrinlyProgram, TerminationDuringAConversionEndsItAndTheServerCleanly) {
  const QString office = brinly_test::FakeConverter(dir, QStringLiteral("hang"));
  dir.write(QStringLiteral("program files/Brinly.ini"),
            win1251::fromUnicode(QStringLiteral("[Common]\nPdfViewer=%1\nOffice=%2\n")
                                     .arg(dir.file(QStringLiteral("pdf-viewer")), office)));
  const QString book = dir.file(QStringLiteral("book.xlsx"));
  ASSERT_TRUE(xlsx_test::WriteWorkbook(book, [](lxw_workbook* b) {
    xlsx_test::WriteText(xlsx_test::AddSheet(b, QStringLiteral("Лист1")), 1, 1, QStringLiteral("отчет"));
  }));
  const QString document =
      win1251::toUnicode(testsupport::MakeEnvelope(AdapterLibrary(), {}, QStringLiteral("отчет.xlsx"), dir.read(QStringLiteral("book.xlsx"))));
  const QString temp = dir.file(QStringLiteral("temporary folder"));
  qputenv("TMPDIR", QFile::encodeName(temp));

  const struct {
    const char* name;
    int signals;
  } rows[] = {{"one SIGTERM", 1}, {"a second SIGTERM at once", 2}};
  int round = 0;
  for (const auto& row : rows) {
    QDir(temp).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(temp));
    for (const char* file : {"office-hang.pid", "office-hang.child", "brinly.log"}) QFile::remove(dir.file(QLatin1String(file)));
    QProcess& s = server();
    ASSERT_TRUE(waitFor([&] { return nameOwned(); }, 10'000)) << row.name;
    QDBusConnection c = connection(QStringLiteral("client %1").arg(++round));
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("EDocPrint"));
    m << document;
    QDBusPendingCall answer = c.asyncCall(m, 60'000);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.file(QStringLiteral("office-hang.child"))); }, 20'000)) << row.name;
    const qint64 shell = dir.read(QStringLiteral("office-hang.pid")).trimmed().toLongLong();
    const qint64 child = dir.read(QStringLiteral("office-hang.child")).trimmed().toLongLong();
    // The workbook's folder, the conversion's and the converter's profile (Qt keeps a folder of
    // its own there too).
    const auto temporaryFolders = [&] { return QDir(temp).entryList({QStringLiteral("brinly*")}, QDir::AllEntries | QDir::Hidden); };
    EXPECT_EQ(temporaryFolders().size(), 3) << row.name;

    QElapsedTimer ending;
    ending.start();
    for (int i = 0; i < row.signals; ++i) {
      if (i > 0) QThread::msleep(20);
      if (!testsupport::SignalProcess(s, SIGTERM)) {
        ASSERT_GT(i, 0) << row.name << ": the server ended before the signal";
      }
    }
    ASSERT_TRUE(s.waitForFinished(5'000)) << row.name << ": the server still runs";
    EXPECT_LT(ending.elapsed(), 5'000) << row.name;
    EXPECT_EQ(s.exitStatus(), QProcess::NormalExit) << row.name;
    EXPECT_EQ(s.exitCode(), 0) << row.name;

    answer.waitForFinished();
    EXPECT_TRUE(answer.isError()) << row.name;
    EXPECT_EQ(answer.error().name(), QStringLiteral("Brinly.Error.Failed")) << row.name;
    EXPECT_EQ(answer.error().message(), QStringLiteral("Невозможно сформировать внешнее представление.")) << row.name;
    EXPECT_FALSE(brinly_test::ProcessAlive(shell)) << row.name;
    EXPECT_FALSE(brinly_test::ProcessAlive(child)) << row.name << ": the converter's child";
    EXPECT_EQ(temporaryFolders(), QStringList()) << row.name;
    const QStringList names = eventNames();
    EXPECT_EQ(names, QStringList({QStringLiteral("job"), QStringLiteral("destroy")})) << row.name << ": nothing shown";
  }
}

TEST_F(BrinlyProgram, WithoutABusAutomationEndsAtOnceAndAStandAloneStartStays) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + dir.file(QStringLiteral("no-bus"))));
  QProcess& automation = server();
  ASSERT_TRUE(automation.waitForFinished(10'000));
  EXPECT_EQ(automation.exitCode(), 0);
  EXPECT_TRUE(eventNames().isEmpty()) << "ended before any window";

  QProcess& tray = server({});
  QThread::msleep(1000);
  EXPECT_EQ(tray.state(), QProcess::Running);
  tray.terminate();
  ASSERT_TRUE(tray.waitForFinished(5'000));
  EXPECT_EQ(tray.exitCode(), 0);
  EXPECT_EQ(eventNames(), QStringList{QStringLiteral("destroy")});
}

TEST_F(BrinlyProgram, RegistrationLetsTheBusStartTheServer) {
  const QString serviceFile = dir.file(QStringLiteral("data/dbus-1/services/Brinly.EDocViewer.service"));
  QProcess& install = server({QStringLiteral("/inst")});
  ASSERT_TRUE(install.waitForFinished(10'000)) << "a message loop ran";
  EXPECT_EQ(install.exitCode(), 0);
  EXPECT_EQ(dir.read(QStringLiteral("data/dbus-1/services/Brinly.EDocViewer.service")),
            (QStringLiteral("[D-BUS Service]\nName=Brinly.EDocViewer\nExec='") + brinly() + QStringLiteral("' -Embedding\n")).toUtf8());
  EXPECT_EQ(eventNames(), QStringList{QStringLiteral("destroy")});
  EXPECT_FALSE(nameOwned());

  // A bus started afterwards starts the server itself for a call to the name.
  startBus();
  {
    QDBusConnection c = connection(QStringLiteral("activating"));
    const QDBusMessage reply = call(c, QString());
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const QList<ProcessEntry> started = serverEntries();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].arguments.mid(1), QStringList{QStringLiteral("-Embedding")});
    EXPECT_EQ(c.interface()->servicePid(kService).value(), uint(started[0].pid));
  }
  QDBusConnection::disconnectFromBus(connections.takeLast());
  EXPECT_TRUE(waitFor([&] { return servers().isEmpty(); }, 5'000)) << "the started server outlived its client";

  // "/Inst" is no switch: a stand-alone start, which registers too and stays.
  QFile::remove(serviceFile);
  QProcess& notInstall = server({QStringLiteral("/Inst")});
  EXPECT_TRUE(waitFor([&] { return QFile::exists(serviceFile); }, 10'000));
  EXPECT_FALSE(notInstall.waitForFinished(1'000));
  notInstall.terminate();
  ASSERT_TRUE(notInstall.waitForFinished(5'000));

  QProcess& unregister = server({QStringLiteral("-unregserver")});
  ASSERT_TRUE(unregister.waitForFinished(10'000));
  EXPECT_EQ(unregister.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(serviceFile));

  // Registering where the folder cannot be made: the error box, and a failing exit code.
  const int before = int(events().size());
  dir.write(QStringLiteral("not-a-folder"), "x");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.file(QStringLiteral("not-a-folder"))));
  QProcess& failing = server({QStringLiteral("/RegServer")});
  ASSERT_TRUE(failing.waitForFinished(10'000));
  EXPECT_NE(failing.exitCode(), 0);
  const QList<QJsonObject> after = events().mid(before);
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after[0].value(QStringLiteral("event")).toString(), QStringLiteral("box"));
  EXPECT_EQ(after[0].value(QStringLiteral("caption")).toString(), QStringLiteral("Просмотр ЭД"));
  EXPECT_TRUE(after[0].value(QStringLiteral("text")).toString().contains(dir.file(QStringLiteral("not-a-folder"))));
}

}  // namespace

namespace {

// The built viewer in the program folder with its settings file and a stylesheet of the
// document's kind, as an installation holds it.
void installViewer(const testsupport::TempDir& dir, const QString& programFolder) {
  const QByteArray built = QFile::encodeName(testsupport::BinDir() + QStringLiteral("/lumbrel"));
  const QString lumbrel = programFolder + QStringLiteral("/lumbrel");
  if (::link(built.constData(), QFile::encodeName(lumbrel).constData()) != 0) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(built), lumbrel));
  }
  dir.write(QStringLiteral("program files/lumbrel.ini"), "[XSLFile]\r\n");
  ASSERT_TRUE(QDir().mkpath(programFolder + QStringLiteral("/XSL")));
  dir.write(QStringLiteral("program files/XSL/Doc.xslt"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><p><xsl:value-of select=\"//Org\"/></p>"
            "</body></html></xsl:template></xsl:stylesheet>");
}

}  // namespace

TEST_F(BrinlyProgram, AnXmlEDocumentInBatchModeGoesThroughTheRealViewer) {
  installViewer(dir, programFolder());
  const QByteArray data = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc><Org>\xd8\xea\xee\xeb\xe0</Org></Doc>";
  const QByteArray envelope = testsupport::WithSignatures(
      testsupport::MakeEnvelope(AdapterLibrary(), {}, QStringLiteral("letter.xml"), data), testsupport::SignedFixture(), 2);
  const QString batch = dir.file(QStringLiteral("batch out"));
  ASSERT_TRUE(QDir().mkpath(batch));
  dir.write(QStringLiteral("letter.txt"), envelope + "###" + QFile::encodeName(batch));
  QProcess& c = client(QStringLiteral("letter.txt"), 500);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.file(QStringLiteral("letter.txt.out"))); }, 30'000));
  const auto result = outcome(QStringLiteral("letter.txt"));
  ASSERT_TRUE(result.contains(QStringLiteral("returned"))) << result.value(QStringLiteral("error")).toStdString();
  // The viewer wrote the HTML of the container the print server left in its working folder.
  QString doc;
  ASSERT_TRUE(waitFor(
      [&] {
        const QStringList docs = QDir(batch).entryList({QStringLiteral("*.doc")}, QDir::Files);
        if (!docs.isEmpty()) doc = batch + u'/' + docs[0];
        return !docs.isEmpty();
      },
      30'000));
  ASSERT_TRUE(waitFor([&] { return dir.read(QFileInfo(doc).absoluteFilePath().mid(dir.path().size() + 1)).endsWith("\r\n"); }, 10'000));
  const QByteArray html = dir.read(QFileInfo(doc).absoluteFilePath().mid(dir.path().size() + 1));
  EXPECT_TRUE(html.startsWith("<html>")) << html.constData();
  EXPECT_TRUE(html.contains("\xd8\xea\xee\xeb\xe0"));
  EXPECT_TRUE(QFile::exists(work() + u'/' + QFileInfo(doc).completeBaseName() + QStringLiteral(".xml")));
  // No debug copy and no table file is left behind.
  EXPECT_TRUE(QDir(work()).entryList({QStringLiteral("aXml*"), QStringLiteral("*.DBF")}, QDir::Files).isEmpty());
  ASSERT_TRUE(c.waitForFinished(10'000));
}
