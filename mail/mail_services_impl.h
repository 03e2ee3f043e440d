#pragma once
// The mail exchange behind the core's view of it: the mail data module with its treasury
// listener, and the FTP window. The mail checks, the folder monitor, the FTP client and the
// message windows keep the core's defaults until they are built.
#include "core/mail_services.h"

class OrvaneMailServices : public MailServices {
 public:
  MailListenerSettings* TreasuryListener() override;
  FtpSettingsBox* FtpWindow() override;

  void CreateMailData() override;
  bool MailDataExists() const override;
  void FreeMailData() override;
  bool TreasuryListenerBusy() const override;
  bool AnyListenerBusy() const override { return TreasuryListenerBusy(); }
  void ResetListenerDomains() override;
  void SetYearToFile(bool value) override;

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
};

// Installs the program's implementation for the rest of the run.
void InstallMailServices();
