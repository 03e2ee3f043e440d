#pragma once
// The mail exchange behind the core's view of it: the mail data module with its listeners,
// checks and folder monitor, and the FTP window. The received-message windows are reached
// through the main window's window openers.
#include "core/mail_services.h"

class OrvaneMailServices : public MailServices {
 public:
  MailListenerSettings* TreasuryListener() override;
  FtpSettingsBox* FtpWindow() override;

  void CreateMailData() override;
  bool MailDataExists() const override;
  void FreeMailData() override;
  bool MailExchangeBuilt() const override { return true; }
  void SetListenerProgress(ListenerProgressEvent event) override;
  bool TreasuryListenerBusy() const override;
  bool AnyListenerBusy() const override;
  QStringList TreasuryProcessedFiles() const override;
  void ResetListenerDomains() override;
  void SetYearToFile(bool value) override;

  bool CheckMail(bool flag) override;
  void CheckThirdPartyMail() override;
  bool ListOutgoingFiles(QStringList& files) override;
  void LoadBudgetOptions() override;
  void RefreshMailDocList() override;

  void CreateFolderMonitor() override;
  void StartMonitors() override;
  void QueueAllFolders(bool processNow) override;
  bool ProcessQueue() override;
  void CountFolderChanges() override;
  void CloseFolderMonitorData() override;

  void InitFtpClient(QWidget* mainWindow, bool show) override;
  bool FtpWindowExists() const override;
  bool FtpWindowVisible() const override;
  bool GetUseFtp() const override;
  bool SetUseFtp(bool value) override;
  bool ConnectFtp(bool dropFirst) override;
  void DisconnectFtp() override;
  std::unique_ptr<TFtpTransferThread> StartGetThread() override;
  std::unique_ptr<TFtpTransferThread> StartPutThread() override;
  int FtpGetPeriodSeconds() const override;
  void LoadLocalFolders() override;
  QString FtpLogFileName() const override;

 private:
  // The main window's log, for the listeners of the module made after it was bound.
  ListenerProgressEvent progress_;
};

// Installs the program's implementation for the rest of the run.
void InstallMailServices();
