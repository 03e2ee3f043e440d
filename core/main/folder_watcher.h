#pragma once
// A watched folder that reports its changes once they have settled: every change restarts a
// delay, and one report follows the delay's end. Subfolders are watched as they were when the
// watcher was started, when asked for.
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class TFolderWatcher : public QObject {
  Q_OBJECT
 public:
  explicit TFolderWatcher(QObject* owner = nullptr);

  QString Folder() const { return folder_; }
  void SetFolder(const QString& folder);
  int Delay = 5000;  // ms
  bool WatchSubTree = false;
  bool Active() const { return active_; }
  void SetActive(bool on);

 Q_SIGNALS:
  void Changed();

 private:
  void rewatch();
  QFileSystemWatcher watcher_;
  QTimer delay_;
  QString folder_;
  bool active_ = false;
};
