#include "mail/mail_services_impl.h"

#include <QSlider>

#include "mail/fold_mon.h"
#include "mail/ftp_window.h"
#include "mail/ftp_worker.h"
#include "mail/mail_data.h"

MailListenerSettings* OrvaneMailServices::TreasuryListener() { return MailData ? MailData->Mail() : nullptr; }

FtpSettingsBox* OrvaneMailServices::FtpWindow() { return FrmFtp; }

void OrvaneMailServices::CreateMailData() {
  if (MailData) return;
  auto* module = new TMailData();
  module->SetProgress(progress_);
}

bool OrvaneMailServices::MailDataExists() const { return MailData != nullptr; }

void OrvaneMailServices::FreeMailData() {
  delete FrmFtp;
  FrmFtp = nullptr;
  delete MailData;
}

void OrvaneMailServices::SetListenerProgress(ListenerProgressEvent event) {
  progress_ = std::move(event);
  if (MailData) MailData->SetProgress(progress_);
}

bool OrvaneMailServices::TreasuryListenerBusy() const { return MailData && MailData->Mail()->Busy; }

bool OrvaneMailServices::AnyListenerBusy() const { return MailData && MailData->AnyListenerBusy(); }

QStringList OrvaneMailServices::TreasuryProcessedFiles() const {
  return MailData ? MailData->TreasuryProcessedFiles : QStringList();
}

void OrvaneMailServices::ResetListenerDomains() {
  if (!MailData) return;
  MailData->Mail()->SetDomenCode(DomenTreasury);
  MailData->MailBuh()->SetDomenCode(DomenBuh);
  MailData->MailFreeDocs()->SetDomenCode(DomenFreeDocs);
  MailData->IsYearToFile = false;
}

bool OrvaneMailServices::CheckMail(bool flag) { return MailData && MailData->CheckMail(flag); }

void OrvaneMailServices::CheckThirdPartyMail() {
  if (MailData) MailData->CheckThirdPartyMail();
}

bool OrvaneMailServices::ListOutgoingFiles(QStringList& files) {
  files.clear();
  return MailData && MailData->ListOutgoingFiles(files);
}

void OrvaneMailServices::LoadBudgetOptions() {
  if (MailData) MailData->LoadBudgetOptions();
}

void OrvaneMailServices::RefreshMailDocList() {
  if (MailData) MailData->RefreshMailDocList();
}

void OrvaneMailServices::CreateFolderMonitor() {
  if (MailData) MailData->CreateFolderMonitor();
}

void OrvaneMailServices::StartMonitors() {
  if (MailData && MailData->FoldMon()) MailData->FoldMon()->StartMonitors();
}

void OrvaneMailServices::QueueAllFolders(bool processNow) {
  if (MailData && MailData->FoldMon()) MailData->FoldMon()->QueueAllFolders(processNow);
}

bool OrvaneMailServices::ProcessQueue() { return MailData && MailData->FoldMon() && MailData->FoldMon()->ProcessQueue(); }

void OrvaneMailServices::CountFolderChanges() {
  if (MailData) MailData->CountFolderChanges();
}

void OrvaneMailServices::CloseFolderMonitorData() {
  if (MailData && MailData->FoldMon()) MailData->FoldMon()->CloseData();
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
