#pragma once
// A mail exchange for the tests of the main window and its timers: a treasury listener with
// settable folders and check settings, and an FTP transport whose transfers a test starts,
// finishes or leaves hanging. Every call is counted.
#include <QHash>
#include <QStringList>
#include <memory>

#include "core/ftp_state.h"
#include "core/mail_services.h"

namespace mailtest {

class FakeListener : public MailListenerSettings {
 public:
  QStringList In, Out;
  QString Archive, Error;
  bool AutoCheck = false;
  int AutoCheckInterval = 10;
  bool AllBudget = false;
  int Saved = 0;

  QStringList GetInFolders() const override { return In; }
  void SetInFolders(const QStringList& folders) override { In = folders; }
  QStringList GetOutFolders() const override { return Out; }
  void SetOutFolders(const QStringList& folders) override { Out = folders; }
  QString GetArchivePath() const override { return Archive; }
  void SetArchivePath(const QString& path) override { Archive = path; }
  QString GetErrorPath() const override { return Error; }
  void SetErrorPath(const QString& path) override { Error = path; }
  bool GetAutoCheck() const override { return AutoCheck; }
  bool SetAutoCheck(bool value) override { return AutoCheck = value; }
  int GetAutoCheckInterval() const override { return AutoCheckInterval; }
  void SetAutoCheckInterval(int minutes) override { AutoCheckInterval = minutes; }
  bool GetAllBudget() const override { return AllBudget; }
  void SetAllBudget(bool value) override { AllBudget = value; }
  void SaveSettings() override { ++Saved; }
};

// What happened to the workers of one fake transport.
struct WorkerLog {
  int started = 0;
  int reruns = 0;
  int abandoned = 0;
  int stopped = 0;
  int freed = 0;
};

// A worker whose transfer "runs" until the test says it ended: it sets its running flag and
// FtpBusy when started and clears both on Finish.
class FakeWorker : public TFtpTransferThread {
 public:
  FakeWorker(std::atomic<bool>& running, std::shared_ptr<WorkerLog> log) : running_(running), log_(std::move(log)) {
    running_ = true;
    FtpBusy = true;
  }
  ~FakeWorker() override { ++log_->freed; }
  void RunTransfer() override { ++log_->reruns; }
  void Abandon() override {
    ++log_->abandoned;
    delete this;
  }
  void Stop() override { ++log_->stopped; }
  // The transfer ends.
  void Finish() {
    running_ = false;
    FtpBusy = false;
  }

 private:
  std::atomic<bool>& running_;
  std::shared_ptr<WorkerLog> log_;
};

class FakeMail : public MailServices {
 public:
  FakeMail() : previous_(SetMailServices(this)) { ResetFtpState(); }
  ~FakeMail() override {
    SetMailServices(previous_);
    ResetFtpState();
  }
  FakeMail(const FakeMail&) = delete;
  FakeMail& operator=(const FakeMail&) = delete;

  FakeListener Listener;
  bool HasListener = true;
  bool Built = true;
  bool UseFtp = false;
  bool FtpVisible = false;
  bool ConnectSucceeds = false;
  bool ListenerBusy = false;
  int FtpPeriod = 300;
  QStringList Processed;
  QHash<QString, int> Calls;
  QStringList ShownMessages;
  QStringList MessageLists;
  std::shared_ptr<WorkerLog> GetLog = std::make_shared<WorkerLog>();
  std::shared_ptr<WorkerLog> PutLog = std::make_shared<WorkerLog>();
  FakeWorker* LastGet = nullptr;
  FakeWorker* LastPut = nullptr;
  ListenerProgressEvent Progress;

  int Count(const char* name) const { return Calls.value(QLatin1String(name)); }

  MailListenerSettings* TreasuryListener() override { return HasListener ? &Listener : nullptr; }
  FtpSettingsBox* FtpWindow() override { return nullptr; }
  bool MailExchangeBuilt() const override { return Built; }
  void CreateMailData() override { call("CreateMailData"); }
  bool MailDataExists() const override { return Calls.contains(QStringLiteral("CreateMailData")); }
  void SetListenerProgress(ListenerProgressEvent event) override { Progress = std::move(event); }
  bool TreasuryListenerBusy() const override { return ListenerBusy; }
  bool AnyListenerBusy() const override { return ListenerBusy; }
  QStringList TreasuryProcessedFiles() const override { return Processed; }
  void ResetListenerDomains() override { call("ResetListenerDomains"); }
  bool CheckMail(bool) override { return call("CheckMail"), false; }
  void CheckThirdPartyMail() override { call("CheckThirdPartyMail"); }
  void LoadBudgetOptions() override { call("LoadBudgetOptions"); }
  void RefreshMailDocList() override { call("RefreshMailDocList"); }
  void CreateFolderMonitor() override { call("CreateFolderMonitor"); }
  void StartMonitors() override { call("StartMonitors"); }
  void QueueAllFolders(bool) override { call("QueueAllFolders"); }
  bool ProcessQueue() override { return call("ProcessQueue"), false; }
  void CountFolderChanges() override { call("CountFolderChanges"); }
  void CloseFolderMonitorData() override { call("CloseFolderMonitorData"); }
  void InitFtpClient(QWidget*, bool show) override { call(show ? "ShowFtp" : "InitFtpClient"); }
  bool FtpWindowExists() const override { return Calls.contains(QStringLiteral("InitFtpClient")); }
  bool FtpWindowVisible() const override { return FtpVisible; }
  bool GetUseFtp() const override { return UseFtp; }
  bool SetUseFtp(bool value) override { return UseFtp = value; }
  bool ConnectFtp(bool) override { return call("ConnectFtp"), ConnectSucceeds; }
  void DisconnectFtp() override { call("DisconnectFtp"); }
  int FtpGetPeriodSeconds() const override { return FtpPeriod; }
  void LoadLocalFolders() override { call("LoadLocalFolders"); }
  std::unique_ptr<TFtpTransferThread> StartGetThread() override {
    if (FtpBusy) return nullptr;
    ++GetLog->started;
    auto worker = std::make_unique<FakeWorker>(FtpGetRunning, GetLog);
    LastGet = worker.get();
    return worker;
  }
  std::unique_ptr<TFtpTransferThread> StartPutThread() override {
    if (FtpBusy) return nullptr;
    ++PutLog->started;
    auto worker = std::make_unique<FakeWorker>(FtpPutRunning, PutLog);
    LastPut = worker.get();
    return worker;
  }
  void ShowMessageById(const QString& id) override { ShownMessages << id; }
  void CloseAllMessageForms() override { call("CloseAllMessageForms"); }

 private:
  void call(const char* name) { ++Calls[QLatin1String(name)]; }
  MailServices* previous_;
};

}  // namespace mailtest
