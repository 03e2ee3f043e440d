#include "printserver/print_server.h"

#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <cstdio>

#include "common/process.h"
#include "common/termination_signals.h"
#include "core/edoc_viewer_client.h"
#include "orvane_version.h"
#include "printserver/adapter_binding.h"
#include "printserver/brinly_object.h"
#include "printserver/client_watch.h"
#include "printserver/default_error.h"
#include "printserver/test_hook.h"

namespace brinly {

namespace {

// A display to show a message box on, or a platform chosen explicitly.
bool haveDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QAtomicInteger<int> connectionSerial;

}  // namespace

PrintServer::PrintServer(const CommandLine& line, const QString& busAddress, bool noBus, QObject* parent)
    : QObject(parent), line_(line), busAddress_(busAddress), noBus_(noBus) {
  connect(&jobs_, &PrintJobs::JobStarted, this, [] { TestHookEvent(QStringLiteral("job")); });
}

PrintServer::~PrintServer() {
  Shutdown();
  ResumeJobs();
  delete rxTray;  // before the menu it shows
  delete pmMain;
  if (started_) QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
  if (bus_ && !busAddress_.isEmpty()) {
    const QString name = bus_->name();
    bus_.reset();
    QDBusConnection::disconnectFromBus(name);
  }
}

bool PrintServer::connectBus() {
  if (busAddress_.isEmpty()) {
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
  } else {
    const QString name = QStringLiteral("brinly-server-%1").arg(connectionSerial.fetchAndAddRelaxed(1));
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(busAddress_, name));
  }
  if (!bus_->isConnected()) return false;
  // The bus going away is the end of the session.
  bus_->connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), this, SLOT(busDisconnected()));
  // The object is there before the name: a client that sees the name may call at once.
  viewer_ = new TEDocViewer(main_, jobs_, *bus_, this);
  if (!bus_->registerObject(CoEDocViewer::kPath, viewer_, QDBusConnection::ExportAdaptors) ||
      !bus_->registerService(CoEDocViewer::kService)) {
    bus_->unregisterObject(CoEDocViewer::kPath);
    delete viewer_;
    viewer_ = nullptr;
    return false;
  }
  ownsName_ = true;
  if (line_.mode == StartMode::Automation) {
    watch_ = new ClientWatch(*bus_, this);
    connect(viewer_, &TEDocViewer::CalledBy, watch_, &ClientWatch::Add);
    connect(watch_, &ClientWatch::LastClientLeft, this, &PrintServer::endWithoutClients);
    connect(&jobs_, &PrintJobs::JobEnded, this, &PrintServer::endWithoutClients);
  }
  return true;
}

bool PrintServer::Start() {
  started_ = true;
  ResumeJobs();
  quitOnLastWindowClosed_ = QGuiApplication::quitOnLastWindowClosed();
  // No window of the print server is its main window: a closing notice must not end it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (!line_.install && !noBus_) connectBus();
  if (line_.mode == StartMode::Automation && !line_.install && !ownsName_) return false;
  main_.FormCreate();
  created_ = true;
  if (!line_.install) makeTray();
  return true;
}

void PrintServer::makeTray() {
  ActionList1 = new QObject(this);
  ActionList1->setObjectName(QStringLiteral("ActionList1"));
  const auto action = [this](const char* name, const QString& text) {
    auto* a = new QAction(text, ActionList1);
    a->setObjectName(QLatin1StringView(name));
    return a;
  };
  acOpenFile = action("acOpenFile", QStringLiteral("Открыть ЭД"));
  acTemp = action("acTemp", QStringLiteral("Временная папка"));
  acExit = action("acExit", QStringLiteral("Выход"));
  connect(acOpenFile, &QAction::triggered, this, [this] { jobs_.Add([this] { main_.acOpenFileExecute(); }); });
  connect(acTemp, &QAction::triggered, this, [this] { main_.acTempExecute(); });
  connect(acExit, &QAction::triggered, this, &PrintServer::RequestQuit);

  pmMain = new QMenu;
  pmMain->setObjectName(QStringLiteral("pmMain"));
  pmMain->addAction(acOpenFile);
  pmMain->addAction(acTemp);
  pmMain->addSeparator();
  pmMain->addAction(acExit);

  // Without a tray on the desktop (or headless) there is no icon; the bus is still served.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  rxTray = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), this);
  rxTray->setObjectName(QStringLiteral("rxTray"));
  rxTray->setToolTip(kApplicationTitle);
  rxTray->setContextMenu(pmMain);
  rxTray->show();
}

void PrintServer::endWithoutClients() {
  if (!watch_ || !watch_->HadClients() || watch_->Count() > 0 || jobs_.Busy()) return;
  // What still waits was asked for by clients that are gone.
  jobs_.Clear();
  RequestQuit();
}

void PrintServer::busDisconnected() { RequestQuit(); }

void PrintServer::RequestQuit() {
  InterruptJobs();
  QCoreApplication::exit(0);
}

int PrintServer::Run() {
  const int code = QCoreApplication::exec();
  Shutdown();
  return code;
}

void PrintServer::Shutdown() {
  if (!created_ || ended_) return;
  ended_ = true;
  jobs_.Clear();
  if (rxTray) rxTray->hide();
  // A successor may take the name while this one ends.
  if (bus_ && ownsName_) {
    bus_->unregisterService(CoEDocViewer::kService);
    bus_->unregisterObject(CoEDocViewer::kPath);
    ownsName_ = false;
  }
  TestHookEvent(QStringLiteral("destroy"));
  main_.FormDestroy();
}

int RunPrintServer(int argc, char** argv) {
  // No core file of the documents it prints; the other print servers still read its
  // executable to count the running ones.
  DisableCoreFiles();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const CommandLine line = ParseCommandLine(arguments);
  InstallTestHookFromEnvironment();
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();

  // Registration alone: no window, no message loop.
  if (line.mode == StartMode::RegServer || line.mode == StartMode::UnregServer) {
    try {
      if (line.mode == StartMode::RegServer)
        RegisterServer(program);
      else
        UnregisterServer();
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "brinly: %s\n", e.what());
      std::optional<QApplication> app;
      if (haveDisplay()) app.emplace(argc, argv);
      ShowDefaultError(e);
      return 1;
    }
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brinly"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION_TEXT));
  const PrintServerAdapter adapter;
  try {
    RegisterServer(program);
  } catch (const std::exception&) {
    // The earlier registration, if any, stays; only a registering start reports this.
  }

  PrintServer server(line);
  if (!server.Start()) return 0;
  if (line.install) {
    server.Shutdown();
    return 0;
  }
  // SIGTERM (the system, the session manager), SIGHUP (the end of the session) and SIGINT end
  // the program through its normal end.
  // SIGTERM (the system, the session manager), SIGHUP (the end of the session) and SIGINT end
  // the program through its normal end: the running job's conversion is ended at once, in the
  // signal itself, and the main loop then ends. Every further signal is taken the same way, so
  // that none ends the program half-way through its end.
  OnTerminationSignals(&server, [&server] { server.RequestQuit(); }, {SIGTERM, SIGHUP, SIGINT},
                       TerminationRepeat::SameWay, &InterruptJobs);
  return server.Run();
}

}  // namespace brinly
