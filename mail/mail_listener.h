#pragma once
// The mail listener, the engine of one exchange domain: its incoming and outgoing folders, its
// archive and error folders and the settings of the automatic mail check, read from the user's
// registry values when it is made and written back by SaveSettings.
#include <QString>
#include <QStringList>
#include <functional>

#include "core/mail_services.h"

// A list of folder entries written as one text with ";" between them (an entry with a blank,
// a ";" or a quote in double quotes); every change is reported.
class TMailFolderList {
 public:
  const QStringList& Strings() const { return items_; }
  int Count() const { return int(items_.size()); }
  QString operator[](int i) const { return items_[i]; }
  void Clear() { Assign({}); }
  void Add(const QString& entry) { Assign(items_ + QStringList{entry}); }
  void Assign(const QStringList& entries);
  QString DelimitedText() const;
  void SetDelimitedText(const QString& text);

  // Runs after every change; while it runs, its own changes report nothing.
  std::function<void()> OnChange;

 private:
  QStringList items_;
  bool notifying_ = false;
};

class TMailListener : public MailListenerSettings {
 public:
  TMailListener();
  ~TMailListener() override;
  TMailListener(const TMailListener&) = delete;
  TMailListener& operator=(const TMailListener&) = delete;

  // Entries of the incoming folders: a folder or key=folder; of the outgoing folders:
  // receiver=folder or a plain folder.
  TMailFolderList InFolders;
  TMailFolderList OutFolders;
  QString ArchivePath;
  QString ErrorPath;
  bool AutoCheck = false;
  int AutoCheckInterval = 0;  // minutes
  // Only the accounting-program files of the current budget are loaded.
  bool AllBudget = false;
  // A folder setting changed since the settings were last saved.
  bool FoldersChanged = false;
  // A folder check is running.
  bool Busy = false;

  // Store the path trimmed and without one pair of enclosing quotes.
  void SetArchivePath(const QString& path) override;
  void SetErrorPath(const QString& path) override;
  bool SetAutoCheck(bool value) override;
  // Writes the folders (when they changed) and the check settings to the registry key of
  // the window settings followed by "Common".
  void SaveSettings() override;

  // The registry key of the settings.
  static QString SettingsKey();

  QStringList GetInFolders() const override { return InFolders.Strings(); }
  void SetInFolders(const QStringList& folders) override { InFolders.Assign(folders); }
  QStringList GetOutFolders() const override { return OutFolders.Strings(); }
  void SetOutFolders(const QStringList& folders) override { OutFolders.Assign(folders); }
  QString GetArchivePath() const override { return ArchivePath; }
  QString GetErrorPath() const override { return ErrorPath; }
  bool GetAutoCheck() const override { return AutoCheck; }
  int GetAutoCheckInterval() const override { return AutoCheckInterval; }
  void SetAutoCheckInterval(int minutes) override { AutoCheckInterval = minutes; }
  bool GetAllBudget() const override { return AllBudget; }
  void SetAllBudget(bool value) override { AllBudget = value; }

 private:
  void FoldersChange(TMailFolderList& list);
  void LoadSettings();
};
