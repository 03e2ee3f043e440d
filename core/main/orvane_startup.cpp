#include "core/main/orvane_startup.h"

#include <signal.h>

#include <QApplication>
#include <QTimer>

#include "common/termination_signals.h"
#include "core/adapter_startup.h"
#include "core/alert_window.h"
#include "core/clock.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/dm_upd.h"
#include "core/log_thread.h"
#include "core/mail_services.h"
#include "core/main/main_window.h"
#include "contracts/contract_balances.h"
#include "contracts/dm_contracts_add_info.h"
#include "contracts/ui/contracts_add_info.h"
#include "contracts/ui/contracts_add_info_search.h"
#include "db/embedded.h"
#include "edocs/ui/edoc_registrar.h"
#include "edocs/ui/edoc_windows.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/qr_rtf_export.h"
#include "framework/ui/qr_orvane_preview.h"
#include "paydocs/regdoc_check.h"
#include "paydocs/regdoc_vbs1_model.h"
#include "paydocs/regdoc_vbs2_model.h"
#include "paydocs/ui/regdata_windows.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "paydocs/ui/regdoc_vbs1_window.h"
#include "paydocs/ui/regdoc_vbs2_window.h"

std::function<void(TfrmMain* window)> OnMainWindowShown;

namespace {
const QString kProductName = QStringLiteral("Orvane");
}

TOrvaneStartup::TOrvaneStartup(const Clock* clock) : clock_(clock ? clock : &SystemClock::instance()) {}

TOrvaneStartup::~TOrvaneStartup() {
  // The kept register window reads through the data modules: it goes first.
  TfrmRegDocVBS0::FreeShared();
  TfrmRegDocVBS1::FreeShared();
  TfrmRegDocVBS2::FreeShared();
  // The reverse order of creation.
  if (MainLog) MainLog->Stop();
  MailExchange().FreeMailData();
  // The mail's registrar of received e-documents reads through DM.
  TEDocRegistrar::ForgetHidden();
  vbsBoCheck_.reset();
  vbsGoCheck_.reset();
  budgetCheck_.reset();
  contracts_.reset();
  while (!reports_.empty()) reports_.pop_back();
  main_.reset();
  adapter_.reset();
  if (DmUpd == upd_.get()) DmUpd = nullptr;
  upd_.reset();
  events_.reset();
  grids_.reset();
  dm_.reset();
  StopAllAlerts();
}

TOrvaneStartup::Outcome TOrvaneStartup::Start() {
  StopStartup = false;
  ProgramUpdateStarted = false;
  AppClosing = false;

  SetProgramPaths();
  ShowAlert(8888, 1, 5, QStringLiteral("Подождите... Идет загрузка \"%1\"").arg(kProductName), nullptr, 0x0098FFFF, 190,
            QStringLiteral("8888"), 0);
  if (!LoadAppSettings(QStringLiteral("TApplication"), kProductName)) return SecondInstance;
  QApplication::setApplicationName(kProductName);
  // The embedded engine's own security database gets the administrator's default password.
  db::SetEmbeddedSecurityPassword(DefaultDbaPassword());

  dm_ = std::make_unique<TDM>(nullptr, clock_);
  DM = dm_.get();
  Created << QStringLiteral("DM");
  grids_ = std::make_unique<TDMMnuGrdEh>();
  Created << QStringLiteral("DMMnuGrdEh");
  events_ = std::make_unique<TDmEvents>(*clock_);
  Created << QStringLiteral("DmEvents");
  upd_ = std::make_unique<TDmUpd>(*dm_);
  DmUpd = upd_.get();
  Created << QStringLiteral("DmUpd");
  // The adapter library, before the main window, until the program ends.
  adapter_ = std::make_unique<MainProgramAdapter>();
  // The program's report preview, and the RTF files its save dialog offers.
  InstallOrvanePreview();
  TQRExportFilterLibrary::Instance().Add<TQRRTFExportFilter>();
  // The windows that the main window's commands open.
  RegisterRegDataWindows();
  RegisterEDocWindows();
  TfrmRegDocVBS0::RegisterOpeners();
  TfrmRegDocVBS1::RegisterOpeners();
  TfrmRegDocVBS2::RegisterOpeners();
  TfrmContracts::RegisterOpeners();
  TDMContractsAddInfo::RegisterOpeners();
  TfrmContractsAddInfo::RegisterOpeners();
  main_ = std::make_unique<TfrmMain>(*clock_);
  Created << QStringLiteral("frmMain");
  main_->FormCreate();
  if (StopStartup) return Stopped;
  reports_ = MakeReportModules();
  for (const ReportModule& m : reports_) Created << m.name;

  contracts_ = std::make_unique<TDMContractsAddInfo>(*dm_);
  Created << QStringLiteral("DMContractsAddInfo");
  TfrmContractsAddInfoSearch::Install(*contracts_, *clock_);
  // The silent check of stored budget-funds documents, for the mail intake and the browser.
  budgetCheck_ = InstallBudgetDocumentCheck(*dm_, contracts_.get());
  vbsGoCheck_ = InstallVbsGoDocumentCheck(*dm_, contracts_.get());
  vbsBoCheck_ = InstallVbsBoDocumentCheck(*dm_, contracts_.get());
  MailServices& mail = MailExchange();
  if (!ProgramUpdateStarted) {
    mail.CreateMailData();
    // It puts the day log into the treasury listener's archive folder.
    Created << QStringLiteral("MailData");
  }
  if (ProgramUpdateStarted) return UpdateStarted;
  return main_->ShowMainFormAllowed() ? Ready : Stopped;
}

void CloseOnTerminationSignals(TfrmMain* window) {
  OnTerminationSignals(window, [window] { window->close(); }, {SIGTERM, SIGINT});
}

int RunOrvane(QStringList* created) {
  TOrvaneStartup startup;
  const TOrvaneStartup::Outcome outcome = startup.Start();
  if (created) *created = startup.Created;
  if (outcome != TOrvaneStartup::Ready) return 0;
  TfrmMain* window = startup.MainWindow();
  CloseOnTerminationSignals(window);
  window->show();
  if (OnMainWindowShown) QTimer::singleShot(0, window, [window] { OnMainWindowShown(window); });
  return QApplication::exec();
}
