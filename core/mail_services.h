#pragma once
// What the administration windows need of the mail exchange, which stands above the core: the
// settings of the treasury listener and the FTP window's switch. The mail library implements
// these and the program installs its implementation at start; until then (and in a build
// without mail) the core sees none and leaves the mail settings alone.
#include <QString>
#include <QStringList>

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

class MailServices {
 public:
  virtual ~MailServices() = default;
  // The treasury listener of the mail data module; null while the module does not exist.
  virtual MailListenerSettings* TreasuryListener() = 0;
  // The FTP window; null before it was created.
  virtual FtpSettingsBox* FtpWindow() = 0;
};

// The installed implementation, null when none is; Set returns the previous one.
MailServices* InstalledMailServices();
MailServices* SetMailServices(MailServices* services);
// Shorthands that give null without an implementation.
MailListenerSettings* TreasuryListenerSettings();
FtpSettingsBox* FtpSettingsWindow();
