#pragma once
// What the core's windows need of the mail exchange, which stands above the core: the
// settings of the treasury listener, the FTP window, and for the main window the mail checks,
// the folder monitor, the FTP transfers and the received-message windows. The mail library
// implements these and the program installs its implementation at start; until then (and in
// a build without mail) the core sees none and leaves the mail settings alone.
//
// A piece the mail library does not build yet keeps the default below: the main window then
// behaves as a program whose FTP transport is switched off and whose mail check is not
// configured, and tells the user once per command that the mail exchange is not part of this
// build.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/ftp_state.h"

class QWidget;


// A mail listener's folders and automatic-check settings.
class MailListenerSettings {
 public:
  virtual ~MailListenerSettings() = default;

  virtual QStringList GetInFolders() const = 0;
  virtual void SetInFolders(const QStringList& folders) = 0;
  virtual QStringList GetOutFolders() const = 0;
  virtual void SetOutFolders(const QStringList& folders) = 0;
  virtual QString GetArchivePath() const = 0;
  virtual void SetArchivePath(const QString& path) = 0;
  virtual QString GetErrorPath() const = 0;
  virtual void SetErrorPath(const QString& path) = 0;
  virtual bool GetAutoCheck() const = 0;
  virtual bool SetAutoCheck(bool value) = 0;
  virtual int GetAutoCheckInterval() const = 0;  // minutes
  virtual void SetAutoCheckInterval(int minutes) = 0;
  virtual bool GetAllBudget() const = 0;
  virtual void SetAllBudget(bool value) = 0;
  // Writes the settings to the user's registry values.
  virtual void SaveSettings() = 0;
};

// The FTP settings window as the additional options see it.
class FtpSettingsBox {
 public:
  virtual ~FtpSettingsBox() = default;
  // Reads the named section of the program's settings file into the window.
  virtual void LoadSettings(const QString& section) = 0;
  // Ticks or clears the box "Используется" and runs its click handler.
  virtual void SetUseFtpBox(bool checked) = 0;
};

// Progress of a mail listener: kind 0 information, 1 warning, 2 error.
using ListenerProgressEvent = std::function<void(int kind, const QString& text)>;

class MailServices {
 public:
  virtual ~MailServices() = default;
  // The treasury listener of the mail data module; null while the module does not exist.
  virtual MailListenerSettings* TreasuryListener() = 0;
  // The FTP window; null before it was created.
  virtual FtpSettingsBox* FtpWindow() = 0;

  // ---- The main window's view. Defaults: the piece is not part of this build.

  // The mail checks, the folder monitor and the message windows are built.
  virtual bool MailExchangeBuilt() const { return false; }

  // The mail data module: made by the main routine as the last module of the start-up.
  virtual void CreateMailData() {}
  virtual bool MailDataExists() const { return false; }
  // Frees the mail data module and the FTP window, at the program's end.
  virtual void FreeMailData() {}
  // Binds every listener's progress to the main window (the module's CreateListener).
  virtual void SetListenerProgress(ListenerProgressEvent event) { (void)event; }
  // A folder check of the treasury listener runs.
  virtual bool TreasuryListenerBusy() const { return false; }
  // A check of any of the three listeners (treasury, accounting program, other senders) runs.
  virtual bool AnyListenerBusy() const { return false; }
  // The files that the treasury listener's last check processed (names as it recorded them).
  virtual QStringList TreasuryProcessedFiles() const { return {}; }
  // The three listeners back to the domains 24000, 11000 and 25000 (after a change of
  // database), and the module's IsYearToFile.
  virtual void ResetListenerDomains() {}
  virtual void SetYearToFile(bool value) { (void)value; }

  // The mail data module's checks: true when files were loaded.
  virtual bool CheckMail(bool flag) { (void)flag; return false; }
  virtual void CheckThirdPartyMail() {}
  // The files "*.<owner UNP>" of the treasury listener's outgoing folders; true when any.
  virtual bool ListOutgoingFiles(QStringList& files) { files.clear(); return false; }
  virtual void LoadBudgetOptions() {}
  virtual void RefreshMailDocList() {}

  // The folder monitor module, made when the main window is first shown.
  virtual void CreateFolderMonitor() {}
  virtual void StartMonitors() {}
  virtual void QueueAllFolders(bool processNow) { (void)processNow; }
  virtual bool ProcessQueue() { return false; }
  // Raises the change counter of every watched folder of the domains 24000 and 11000.
  virtual void CountFolderChanges() {}
  // Closes the monitor's mail-path and domain data sets (before a change of database).
  virtual void CloseFolderMonitorData() {}

  // The FTP transport. Without it the transport is off: a connection always fails.
  virtual void InitFtpClient(QWidget* mainWindow, bool show) { (void)mainWindow; (void)show; }
  virtual bool FtpWindowExists() const { return false; }
  virtual bool FtpWindowVisible() const { return false; }
  virtual bool GetUseFtp() const { return false; }
  virtual bool SetUseFtp(bool value) { return value; }
  // Connects the FTP client, dropping a live connection first when asked; false on failure.
  virtual bool ConnectFtp(bool dropFirst) { (void)dropFirst; return false; }
  // Drops the FTP client's connection when it has one.
  virtual void DisconnectFtp() {}
  // The FTP window's download period (its track bar), seconds.
  virtual int FtpGetPeriodSeconds() const { return 30; }
  virtual void LoadLocalFolders() {}
  // A download (upload) worker started on its own thread; null while a transfer runs.
  virtual std::unique_ptr<TFtpTransferThread> StartGetThread() { return nullptr; }
  virtual std::unique_ptr<TFtpTransferThread> StartPutThread() { return nullptr; }
  // The FTP window's log file; empty without the window.
  virtual QString FtpLogFileName() const { return {}; }

  // The received-message windows.
  virtual void ShowMessageById(const QString& id) { (void)id; }
  virtual void CloseAllMessageForms() {}
};

// The installed implementation, null when none is; Set returns the previous one.
MailServices* InstalledMailServices();
MailServices* SetMailServices(MailServices* services);
// Shorthands that give null without an implementation.
MailListenerSettings* TreasuryListenerSettings();
FtpSettingsBox* FtpSettingsWindow();
// The installed implementation, or one that has nothing of the mail exchange.
MailServices& MailExchange();
