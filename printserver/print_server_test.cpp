// The print server as a program, in this process: the command line, the service file, the jobs
// in turn, the method's body, the tray's actions and the shut-down rule. The bus is looked at
// from outside in brinly_program_test.cpp.
#include "printserver/print_server.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/process_fake.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "printserver/answer_form.h"
#include "printserver/brinly_object.h"
#include "printserver/default_error.h"
#include "printserver/test_pdf.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::CommandLine;
using brinly::PrintServer;
using brinly::StartMode;

TEST(PrintServerCommandLine, ModesAndTheInstallSwitch) {
  const struct {
    QStringList arguments;
    StartMode mode;
    bool install;
  } rows[] = {
      {{}, StartMode::StandAlone, false},
      {{QStringLiteral("-Embedding")}, StartMode::Automation, false},
      {{QStringLiteral("/embedding")}, StartMode::Automation, false},
      {{QStringLiteral("-AUTOMATION")}, StartMode::Automation, false},
      {{QStringLiteral("x"), QStringLiteral("/Automation")}, StartMode::Automation, false},
      {{QStringLiteral("/RegServer")}, StartMode::RegServer, false},
      {{QStringLiteral("-unregserver")}, StartMode::UnregServer, false},
      // Automation before registration, as the switches are looked for in that order.
      {{QStringLiteral("-regserver"), QStringLiteral("-embedding")}, StartMode::Automation, false},
      {{QStringLiteral("--embedding")}, StartMode::StandAlone, false},
      {{QStringLiteral("embedding")}, StartMode::StandAlone, false},
      {{QStringLiteral("/inst")}, StartMode::StandAlone, true},
      {{QStringLiteral("/Inst")}, StartMode::StandAlone, false},
      {{QStringLiteral("-inst")}, StartMode::StandAlone, false},
      {{QStringLiteral("x"), QStringLiteral("/inst")}, StartMode::StandAlone, false},
  };
  for (const auto& row : rows) {
    const CommandLine line = brinly::ParseCommandLine(row.arguments);
    EXPECT_EQ(line.mode, row.mode) << row.arguments.join(u' ').toStdString();
    EXPECT_EQ(line.install, row.install) << row.arguments.join(u' ').toStdString();
  }
}

TEST(PrintServerRegistration, TheServiceFileForTheUser) {
  testsupport::TempDir dir;
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.file(QStringLiteral("data"))));
  const QString path = dir.file(QStringLiteral("data/dbus-1/services/Brinly.EDocViewer.service"));
  EXPECT_EQ(brinly::ServiceFilePath(), path);

  brinly::RegisterServer(QStringLiteral("/opt/orvane/brinly"));
  EXPECT_EQ(dir.read(QStringLiteral("data/dbus-1/services/Brinly.EDocViewer.service")),
            QByteArray("[D-BUS Service]\nName=Brinly.EDocViewer\nExec=/opt/orvane/brinly -Embedding\n"));
  brinly::RegisterServer(QStringLiteral("/opt/my programs/brinly"));
  EXPECT_EQ(dir.read(QStringLiteral("data/dbus-1/services/Brinly.EDocViewer.service")),
            QByteArray("[D-BUS Service]\nName=Brinly.EDocViewer\nExec='/opt/my programs/brinly' -Embedding\n"));
  EXPECT_EQ(QDir(dir.file(QStringLiteral("data/dbus-1/services"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Brinly.EDocViewer.service")})
      << "no temporary file stays";
  brinly::UnregisterServer();
  EXPECT_FALSE(QFile::exists(path));
  brinly::UnregisterServer();  // nothing to remove

  // Quoting by the bus's rules; a line break cannot be written at all.
  EXPECT_EQ(brinly::ServiceExecWord(QStringLiteral("/opt/Программы/brinly-2.1")), QStringLiteral("/opt/Программы/brinly-2.1"));
  EXPECT_EQ(brinly::ServiceExecWord(QStringLiteral("/opt/it's/brinly")), QStringLiteral("'/opt/it'\\''s/brinly'"));
  EXPECT_EQ(brinly::ServiceExecWord(QStringLiteral("/opt/a\"b$c/brinly")), QStringLiteral("'/opt/a\"b$c/brinly'"));
  EXPECT_THROW(brinly::ServiceFileText(QStringLiteral("/opt/a\nb/brinly")), std::exception);

  // A folder that cannot be made.
  dir.write(QStringLiteral("file"), "x");
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.file(QStringLiteral("file"))));
  EXPECT_THROW(brinly::RegisterServer(QStringLiteral("/opt/orvane/brinly")), std::exception);
  // Without XDG_DATA_HOME, below the home folder.
  qunsetenv("XDG_DATA_HOME");
  EXPECT_EQ(brinly::ServiceFilePath(), QDir::homePath() + QStringLiteral("/.local/share/dbus-1/services/Brinly.EDocViewer.service"));
  qputenv("XDG_DATA_HOME", saved);
}

TEST(PrintServerJobs, AJobThatWaitsInAWindowNeverHasAnotherRunInside) {
  testsupport::EnsureApplication();
  brinly::PrintJobs jobs;
  QStringList order;
  QEventLoop done;
  jobs.Add([&] {
    order << QStringLiteral("first begins");
    // A call that arrives while the job waits in a modal window's loop.
    QEventLoop notice;
    QTimer::singleShot(0, [&] {
      jobs.Add([&] {
        order << QStringLiteral("arrived meanwhile");
        done.quit();
      });
    });
    QTimer::singleShot(50, &notice, &QEventLoop::quit);
    notice.exec();
    EXPECT_EQ(jobs.Waiting(), 3);
    order << QStringLiteral("first ends");
  });
  jobs.Add([&] { throw std::runtime_error("a job that raises does not stop the others"); });
  jobs.Add([&] { order << QStringLiteral("queued before"); });
  EXPECT_TRUE(order.isEmpty()) << "jobs start from the main loop";
  QTimer::singleShot(5000, &done, &QEventLoop::quit);
  done.exec();
  EXPECT_EQ(order.join(u'|'), QStringLiteral("first begins|first ends|queued before|arrived meanwhile"));
  EXPECT_FALSE(jobs.Busy());
}

// A program folder with the adapter library and the settings file, the working folder in a
// cache of the test's own, and the notices and message boxes taken.
class PrintServerInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("program"))));
    SetProgramFolder(dir.file(QStringLiteral("program")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache"))));
    previousNotice = brinly::SetNoticeHandler([this](const QStringList& lines) { notices.append(lines); });
    settings(QStringLiteral("PdfViewer=pdf-viewer\n"));
  }
  void TearDown() override {
    brinly::SetNoticeHandler(previousNotice);
    qputenv("XDG_CACHE_HOME", savedCache);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }

  void settings(const QString& common) const {
    dir.write(QStringLiteral("program/Brinly.ini"), win1251::fromUnicode(QStringLiteral("[Common]\n") + common));
  }
  static QString work() { return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/Brinly/"); }
  QByteArray pdfContainer(const QString& name) const {
    return testsupport::MakeEnvelope(AdapterLibrary(), {}, name, brinly_test::MakePdf(1));
  }
  // Lets the main loop run until the server has no job left.
  static void runJobs(PrintServer& server) {
    for (int i = 0; i < 2000 && (server.Jobs().Busy() || server.Jobs().Waiting() > 0); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  testsupport::TempDir dir;
  QList<QStringList> notices;
  brinly::NoticeHandler previousNotice;
  QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
};

TEST_F(PrintServerInProcess, TheMethodsBodyWithEmptyBadAndGoodTexts) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes;
  brinly::TfrmMain main;
  brinly::PrintJobs jobs;
  brinly::TEDocViewer viewer(main, jobs, QDBusConnection(QStringLiteral("none")));
  main.FormCreate();
  for (const QString& blank : {QString(), QStringLiteral(" \t\r\n ")}) viewer.EDocPrint(blank);
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(QDir(work()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing written for an empty text";

  viewer.EDocPrint(QStringLiteral("это не электронный документ"));
  const QStringList expected = {QString(), QStringLiteral("     Невозможно сформировать внешнее представление."), QString(),
                                QStringLiteral("     Проблемы с содержимым файла, вложенного в ЭД ")};
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], expected);

  // A container as the main program hands it over: its windows-1251 text as a string.
  viewer.EDocPrint(win1251::toUnicode(pdfContainer(QStringLiteral("счёт.pdf"))));
  EXPECT_EQ(notices.size(), 1);
  const QString pdf = work() + QStringLiteral("СЧЁТ_PDF~.pdf");
  EXPECT_EQ(brinly_test::ReadPdf(pdf).size(), 1);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{pdf});
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(PrintServerInProcess, FormCreateRemovesTheNumberedDocumentsOnly) {
  QDir().mkpath(work());
  for (const char* name : {"99999.xml", "99998.xml", "999.xml", "98999.xml", "a999.xml", "99999.pdf"})
    QFile(work() + QLatin1String(name)).open(QIODevice::WriteOnly);
  brinly::TfrmMain main;
  main.FormCreate();
  QStringList left = QDir(work()).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, QStringList({QStringLiteral("98999.xml"), QStringLiteral("99999.pdf"), QStringLiteral("a999.xml")}));
}

TEST_F(PrintServerInProcess, TrayMenuAndOpenFile) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes;
  testsupport::FileDialogAnswerer dialogs;
  PrintServer server(CommandLine{}, {}, true);
  ASSERT_TRUE(server.Start());
  ASSERT_NE(server.pmMain, nullptr);
  EXPECT_EQ(server.pmMain->objectName(), QStringLiteral("pmMain"));
  QStringList items;
  for (const QAction* a : server.pmMain->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + u' ' + a->text());
  EXPECT_EQ(items, QStringList({QStringLiteral("acOpenFile Открыть ЭД"), QStringLiteral("acTemp Временная папка"), QStringLiteral("-"),
                                QStringLiteral("acExit Выход")}));
  EXPECT_EQ(server.acOpenFile->parent()->objectName(), QStringLiteral("ActionList1"));
  EXPECT_EQ(server.rxTray, nullptr) << "offscreen there is no tray";

  // A fixture container is rendered; the dialog offers the XML files in either letter case.
  dir.write(QStringLiteral("doc.XML"), pdfContainer(QStringLiteral("акт.pdf")));
  dialogs.choose(dir.file(QStringLiteral("doc.XML")));
  server.acOpenFile->trigger();
  EXPECT_TRUE(dialogs.asked().isEmpty()) << "the job starts from the main loop";
  runJobs(server);
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked()[0].mode, FileDialogRequest::Open);
  EXPECT_EQ(dialogs.asked()[0].filter, QStringLiteral("(*.xml)|*.XML"));
  const QString pdf = work() + QStringLiteral("АКТ_PDF~.pdf");
  EXPECT_EQ(brinly_test::ReadPdf(pdf).size(), 1);
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{pdf});

  // A cancelled dialog does nothing.
  processes.calls.clear();
  dialogs.cancel();
  server.acOpenFile->trigger();
  runJobs(server);
  EXPECT_EQ(dialogs.asked().size(), 2);
  EXPECT_TRUE(processes.calls.isEmpty());
  EXPECT_TRUE(boxes.asked().isEmpty());

  // A file that is no envelope, and one that is gone: the default error box.
  dir.write(QStringLiteral("plain.xml"), "<?xml version=\"1.0\"?><Other/>");
  dialogs.choose(dir.file(QStringLiteral("plain.xml")));
  dialogs.choose(dir.file(QStringLiteral("gone.xml")));
  server.acOpenFile->trigger();
  server.acOpenFile->trigger();
  runJobs(server);
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Данный ФОРМАТ ЭД НЕ поддерживается!  "));
  EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Просмотр ЭД"));
  EXPECT_EQ(boxes.asked()[0].flags, mb::OK | mb::ICONERROR);
  EXPECT_TRUE(boxes.asked()[1].text.startsWith(QStringLiteral("Не удаётся открыть файл \"") + dir.file(QStringLiteral("gone.xml"))))
      << boxes.asked()[1].text.toStdString();
  EXPECT_TRUE(notices.isEmpty());

  // The working folder in the file manager.
  server.acTemp->trigger();
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("open"));
  EXPECT_EQ(processes.calls[0].program, work());
}

TEST_F(PrintServerInProcess, ExitEndsThroughFormDestroyAndANoticeDoesNotEndIt) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes;
  brinly::SetNoticeHandler({});  // the real notice window
  settings(QStringLiteral("CountViewer=1\n"));
  PrintServer server(CommandLine{}, {}, true);
  ASSERT_TRUE(server.Start());
  server.Main().ServerProgram = dir.file(QStringLiteral("program/brinly"));
  server.Main().Viewers.append({777, dir.file(QStringLiteral("program/lumbrel"))});
  processes.entries = {{100, QStringLiteral("brinly"), server.Main().ServerProgram, {}},
                       {777, QStringLiteral("lumbrel"), dir.file(QStringLiteral("program/lumbrel")), {}}};

  QString closedWindow;
  bool runningAfterTheNotice = false;
  server.Jobs().Add([] { brinly::ShowNotice({QStringLiteral("Уведомление")}); });
  auto* closer = new QTimer(&server);
  closer->setInterval(10);
  QObject::connect(closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    closer->stop();
    closedWindow = modal->objectName();
    modal->close();  // the close box
    QTimer::singleShot(300, &server, [&] {
      runningAfterTheNotice = true;
      server.acExit->trigger();
    });
  });
  closer->start();
  QTimer::singleShot(10000, &server, [] { QCoreApplication::exit(3); });
  EXPECT_EQ(server.Run(), 0);
  EXPECT_EQ(closedWindow, QStringLiteral("frmAnswer"));
  EXPECT_TRUE(runningAfterTheNotice) << "the closed notice ended the program";
  // FormDestroy ran: with CountViewer 1 and this one server the viewer was ended.
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("end"));
  EXPECT_EQ(processes.calls[0].pid, 777);
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(PrintServerInProcess, ShutDownEndsOnlyTheNewestRunningViewerOfThisServer) {
  const QString server = dir.file(QStringLiteral("program/brinly"));
  const QString viewer = dir.file(QStringLiteral("program/lumbrel"));
  const struct {
    const char* name;
    std::optional<QString> countViewer;  // none: no settings file
    int servers;
    bool ended;
    bool error;
  } rows[] = {
      {"no settings file, one server", std::nullopt, 1, false, false},
      {"no settings file, two servers", std::nullopt, 2, false, false},
      {"0, one server", QStringLiteral("0"), 1, false, false},
      {"0, two servers", QStringLiteral("0"), 2, false, false},
      {"1, one server", QStringLiteral("1"), 1, true, false},
      {"1, two servers", QStringLiteral("1"), 2, false, false},
      {"abc, one server", QStringLiteral("abc"), 1, false, true},
      {"abc, two servers", QStringLiteral("abc"), 2, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingProcessLayer processes;
    testsupport::MessageBoxAnswerer boxes;
    QFile::remove(dir.file(QStringLiteral("program/Brinly.ini")));
    if (row.countViewer) settings(QStringLiteral("CountViewer=") + *row.countViewer + u'\n');
    brinly::TfrmMain main;
    main.ServerProgram = server;
    // Started by this server: 300 still runs, 301 runs too and is the newest that does, 302's
    // id now belongs to another program. 400 is a viewer of another print server.
    main.Viewers = {{300, viewer}, {301, viewer}, {302, viewer}};
    processes.entries = {{300, QStringLiteral("lumbrel"), viewer, {}},
                         {301, QStringLiteral("lumbrel"), viewer, {}},
                         {302, QStringLiteral("other"), QStringLiteral("/usr/bin/other"), {}},
                         {400, QStringLiteral("lumbrel"), viewer, {}},
                         {500, QStringLiteral("brinly"), server, {}},
                         // Another user's print server: its program path cannot be read.
                         {600, QStringLiteral("brinly"), QString(), {}}};
    if (row.servers == 2) processes.entries.append({501, QStringLiteral("brinly"), server, {}});
    main.FormDestroy();
    QList<qint64> ended;
    for (const auto& call : processes.calls)
      if (call.kind == u"end") ended << call.pid;
    EXPECT_EQ(ended, row.ended ? QList<qint64>{301} : QList<qint64>{});
    if (row.error) {
      ASSERT_EQ(boxes.asked().size(), 1);
      EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("'abc' is not a valid integer value.  "));
      EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Просмотр ЭД"));
    } else {
      EXPECT_TRUE(boxes.asked().isEmpty());
    }
  }
}

TEST(PrintServerDefaultError, AFullStopAfterALetterOrDigit) {
  EXPECT_EQ(brinly::DefaultErrorText(QStringLiteral("Ошибка")), QStringLiteral("Ошибка."));
  EXPECT_EQ(brinly::DefaultErrorText(QStringLiteral("код 5")), QStringLiteral("код 5."));
  EXPECT_EQ(brinly::DefaultErrorText(QStringLiteral("Готово.")), QStringLiteral("Готово."));
  EXPECT_EQ(brinly::DefaultErrorText(QStringLiteral("Внимание!")), QStringLiteral("Внимание!"));
  EXPECT_EQ(brinly::DefaultErrorText(QString()), QString());
}

}  // namespace
