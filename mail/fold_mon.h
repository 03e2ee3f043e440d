#pragma once
// The folder monitor: it watches the incoming folders of the treasury (24000) and of the
// accounting program (11000), queues a folder when it changes and, from the main window's
// timer, runs the mail check of the folder's domain while no listener is busy.
//
// Each folder has one QFileSystemWatcher. Its reports wait for a quiet spell (a restartable
// one-shot on the injected clock), so that a burst of copies is one change; a folder waits in
// the queue at most twice. The monitor reaches the listeners of the mail data module only
// through TFoldMonMail.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/change_delay.h"
#include "core/clock.h"

namespace data {
class DataSet;
}

// What the monitor needs of the mail data module and its three listeners.
class TFoldMonMail {
 public:
  virtual ~TFoldMonMail() = default;
  // A check of the treasury, accounting-program or other-parties listener runs.
  virtual bool AnyListenerBusy() const = 0;
  // The treasury listener reports the start of a check (position 0, the domain's name).
  virtual void ReportProgress(const QString& domainName) = 0;
  // Lets the pending window messages run (the default processes the thread's events).
  virtual void ProcessPendingEvents();
  // The treasury listener with its default masks checks its folders: true when it loaded files.
  virtual bool CheckTreasuryMail() = 0;
  // The check of the other parties' documents.
  virtual bool CheckThirdPartyMail() = 0;
  // The accounting-program listener gets the masks AccountingMasks(UNN); true when it serves
  // the domain 11000, and only then is it checked.
  virtual bool PrepareAccountingMail() = 0;
  virtual bool CheckAccountingMail() = 0;
};

class TDMFoldMon;

// One watched folder.
class TFoldMon : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kChangeDelayMs = 3000;

  TFoldMon(TDMFoldMon& monitor, int domainCode, const QString& path, const Clock& clock);

  QString Path() const { return path_; }
  int DomainCode() const { return domainCode_; }
  QString DomainName, MailOut, MailArch, MailErr;
  // Queue entries of this folder still waiting (0, 1 or 2 from changes).
  int Tag = 0;

  bool WatcherActive() const { return !watcher_.directories().isEmpty(); }
  void SetWatcherActive(bool on);
  // A change the watcher saw: the report waits for the delay.
  void WatcherChanged();
  bool ChangePending() const { return delay_.Pending(); }
  // The delayed report: the folder is queued while fewer than two of its entries wait.
  void FolderChange();
  // Forwards the time: a delay that ran out reports.
  void Tick();

 private:
  TDMFoldMon& monitor_;
  int domainCode_;
  QString path_;
  QFileSystemWatcher watcher_;
  TChangeDelay delay_;
};

class TDMFoldMon : public QObject {
  Q_OBJECT
 public:
  // The mail-path data set has DOMENCODE, DOMENNAME, MAILIN, MAILOUT, MAILARCH and MAILERR;
  // it and the domain data set (may be null) are opened when closed.
  TDMFoldMon(TFoldMonMail& mailData, data::DataSet& mailPathData, data::DataSet* domainData,
             const Clock& clock = SystemClock::instance(), QObject* owner = nullptr);
  ~TDMFoldMon() override;

  // The masks of the accounting-program listener for an organisation's UNN.
  static QString AccountingMasks(int unn);

  // The watched folders in order; Queue holds their numbers (positions, decimal), first in,
  // first out.
  int FolderCount() const { return int(folders_.size()); }
  TFoldMon* Folder(int index) const { return folders_[size_t(index)].get(); }
  QStringList Folders() const;
  int IndexOfFolder(const TFoldMon* folder) const;
  QStringList Queue;

  // The incoming folders of the domains 24000 and 11000 from the mail-path rows, each once:
  // two rows naming one folder (the same canonical path) give the first row's domain.
  void GetListInPaths(QStringList& paths, QStringList& domains);
  // Drops every watcher and watches the listed folders that exist, each from 0.
  void StartMonitors();
  void AddFolderMonitor(int domainCode, const QString& path);
  // Queues every folder (its watcher switched on), then processes the queue when asked.
  void QueueAllFolders(bool processNow);
  // Forwards the time to the folders' delays, then, unless a listener is busy, runs the check
  // of each queued folder's domain; true when a check loaded files. The main window calls it
  // on every tick of its timer.
  bool ProcessQueue();
  void Tick();
  // Closes the two data sets (before the program changes its database).
  void CloseData();

  // Canonical path of a folder, without a trailing "/": the same folder gives the same key,
  // however it is spelled; letter case counts.
  static QString FolderKey(const QString& path);

 private:
  TFoldMonMail& mail_;
  data::DataSet& mailPathData_;
  data::DataSet* domainData_;
  const Clock& clock_;
  std::vector<std::unique_ptr<TFoldMon>> folders_;
};
