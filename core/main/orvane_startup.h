#pragma once
// The main program's start-up, apart from main() so that tests run it in-process: the loading
// notice, the settings, the single-instance test, the data modules and the main window in
// their fixed order, and the message loop. It ends in one of four ways: another instance runs
// (it was asked to the front and nothing was made), start-up was stopped, a program update was
// started, or the main window was closed. Everything it made is freed at its end.
//
// The program folder (SetProgramFolder) and the arguments (SetProgramArguments) are set by
// the caller; a QApplication exists.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/report_modules.h"

class TDM;
class TDMMnuGrdEh;
class TDmEvents;
class TDmUpd;
class TfrmMain;
class TDMContractsAddInfo;
class MainProgramAdapter;
class RegDocCheckService;
class Clock;

class TOrvaneStartup {
 public:
  enum Outcome { SecondInstance, Stopped, UpdateStarted, Ready };

  // The clock of the data modules and the main window's timers (tests give their own).
  explicit TOrvaneStartup(const Clock* clock = nullptr);
  ~TOrvaneStartup();
  TOrvaneStartup(const TOrvaneStartup&) = delete;
  TOrvaneStartup& operator=(const TOrvaneStartup&) = delete;

  // Everything before the message loop: Ready when the main window may be shown.
  Outcome Start();
  TfrmMain* MainWindow() const { return main_.get(); }
  // The modules made, in their order: "DM", "DMMnuGrdEh", "DmEvents", "DmUpd", "frmMain",
  // the reports' modules ("DmXls", "DmExpXls", "FormProgress" once the reports registered
  // them), "DMContractsAddInfo", "MailData".
  QStringList Created;

 private:
  const Clock* clock_;
  std::unique_ptr<TDM> dm_;
  std::unique_ptr<TDMMnuGrdEh> grids_;
  std::unique_ptr<TDmEvents> events_;
  std::unique_ptr<TDmUpd> upd_;
  std::unique_ptr<MainProgramAdapter> adapter_;
  std::unique_ptr<TfrmMain> main_;
  std::vector<ReportModule> reports_;
  std::unique_ptr<TDMContractsAddInfo> contracts_;
  std::unique_ptr<RegDocCheckService> budgetCheck_;
  std::unique_ptr<RegDocCheckService> vbsGoCheck_;
  std::unique_ptr<RegDocCheckService> vbsBoCheck_;
};

// The whole start-up and the message loop; the process's exit code: the loop's, or 0 when
// start-up ended without it. The modules made go to created when asked for.
int RunOrvane(QStringList* created = nullptr);

// SIGTERM (a logout, a kill) and SIGINT close the main window as "Выход" does; a second
// signal ends the program at once.
void CloseOnTerminationSignals(TfrmMain* window);

// Runs once the main window is shown and the message loop runs (tests and the benchmark look
// at the window there); null by default.
extern std::function<void(TfrmMain* window)> OnMainWindowShown;
