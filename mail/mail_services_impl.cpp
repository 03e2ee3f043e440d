#include "mail/mail_services_impl.h"

#include <QSlider>

#include "mail/ftp_window.h"
#include "mail/ftp_worker.h"
#include "mail/mail_data.h"

MailListenerSettings* OrvaneMailServices::TreasuryListener() { return MailData ? MailData->Mail() : nullptr; }

FtpSettingsBox* OrvaneMailServices::FtpWindow() { return FrmFtp; }

void OrvaneMailServices::CreateMailData() {
  if (!MailData) new TMailData();
}

bool OrvaneMailServices::MailDataExists() const { return MailData != nullptr; }

void OrvaneMailServices::FreeMailData() {
  delete FrmFtp;
  FrmFtp = nullptr;
  delete MailData;
}

bool OrvaneMailServices::TreasuryListenerBusy() const { return MailData && MailData->Mail()->Busy; }

void OrvaneMailServices::ResetListenerDomains() {
  if (MailData) MailData->Mail()->SetDomenCode(DomenTreasury);
}

void OrvaneMailServices::SetYearToFile(bool value) {
  if (MailData) MailData->IsYearToFile = value;
}

void OrvaneMailServices::InitFtpClient(QWidget* mainWindow, bool show) { ::InitFtpClient(mainWindow, show); }

bool OrvaneMailServices::FtpWindowExists() const { return FrmFtp != nullptr; }

bool OrvaneMailServices::FtpWindowVisible() const { return FrmFtp && FrmFtp->isVisible(); }

bool OrvaneMailServices::GetUseFtp() const { return FrmFtp && FrmFtp->GetUseFtp(); }

bool OrvaneMailServices::SetUseFtp(bool value) { return FrmFtp ? FrmFtp->SetUseFtp(value) : value; }

bool OrvaneMailServices::ConnectFtp(bool dropFirst) { return FrmFtp && FrmFtp->ConnectFtp(dropFirst); }

void OrvaneMailServices::DisconnectFtp() {
  if (FrmFtp) FrmFtp->DisconnectFtp();
}

std::unique_ptr<TFtpTransferThread> OrvaneMailServices::StartGetThread() {
  return FrmFtp ? FrmFtp->StartGetThread() : nullptr;
}

std::unique_ptr<TFtpTransferThread> OrvaneMailServices::StartPutThread() {
  return FrmFtp ? FrmFtp->StartPutThread() : nullptr;
}

int OrvaneMailServices::FtpGetPeriodSeconds() const { return FrmFtp ? FrmFtp->TrBrGet->value() : 30; }

void OrvaneMailServices::LoadLocalFolders() {
  if (FrmFtp) FrmFtp->LoadLocalFolders();
}

QString OrvaneMailServices::FtpLogFileName() const { return FrmFtp ? FrmFtp->LogFileName() : QString(); }

void InstallMailServices() {
  static OrvaneMailServices services;
  SetMailServices(&services);
}
