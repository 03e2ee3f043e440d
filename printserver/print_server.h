#pragma once
// The print server as a program: its automation object on the session bus, the tray with its
// menu, the jobs in turn, and the end. An automation start serves only while it owns the bus
// name and ends, after its running job, when the last connection that called it has left the
// bus; a stand-alone start runs as a tray program, with the name when it is free, until
// "Выход", a termination signal or the end of the session.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "printserver/main_form.h"
#include "printserver/print_jobs.h"
#include "printserver/server_registration.h"

class QAction;
class QDBusConnection;
class QMenu;
class QSystemTrayIcon;

namespace brinly {

class ClientWatch;
class TEDocViewer;

class PrintServer : public QObject {
  Q_OBJECT
 public:
  // busAddress: empty for the session bus; noBus for a start without any bus.
  explicit PrintServer(const CommandLine& line, const QString& busAddress = {}, bool noBus = false,
                       QObject* parent = nullptr);
  ~PrintServer() override;

  // Takes the bus name, then makes the main window and the tray. False when an automation
  // start finds no bus or the name owned: such a start ends at once, before any window.
  bool Start();
  // The message loop, then the end through TfrmMain::FormDestroy; the loop's exit code.
  int Run();
  // The end without a message loop ("/inst"), or after it.
  void Shutdown();
  // "Выход", a termination signal, the end of the session: the loop ends now; a job that waits
  // in a window gets that window closed and ends first, and its conversion is ended (its
  // client gets an error answer).
  void RequestQuit();

  TfrmMain& Main() { return main_; }
  PrintJobs& Jobs() { return jobs_; }
  bool OwnsName() const { return ownsName_; }

  // The tray and its menu. rxTray exists only where the desktop has a tray.
  QObject* ActionList1 = nullptr;
  QAction* acOpenFile = nullptr;
  QAction* acTemp = nullptr;
  QAction* acExit = nullptr;
  QMenu* pmMain = nullptr;
  QSystemTrayIcon* rxTray = nullptr;

 private Q_SLOTS:
  void busDisconnected();

 private:
  bool connectBus();
  void makeTray();
  void endWithoutClients();

  CommandLine line_;
  QString busAddress_;
  bool noBus_;
  std::unique_ptr<QDBusConnection> bus_;
  TfrmMain main_;
  PrintJobs jobs_;
  TEDocViewer* viewer_ = nullptr;
  ClientWatch* watch_ = nullptr;
  bool ownsName_ = false;
  bool started_ = false;
  bool created_ = false;
  bool ended_ = false;
  bool quitOnLastWindowClosed_ = true;
};

// The program: the start mode, registration, the server and its loop; the exit code.
int RunPrintServer(int argc, char** argv);

}  // namespace brinly
