#include "core/main/folder_watcher.h"

#include <QDir>
#include <QDirIterator>

TFolderWatcher::TFolderWatcher(QObject* owner) : QObject(owner) {
  delay_.setSingleShot(true);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { delay_.start(Delay); });
  connect(&delay_, &QTimer::timeout, this, &TFolderWatcher::Changed);
}

void TFolderWatcher::SetFolder(const QString& folder) {
  folder_ = folder;
  if (active_) rewatch();
}

void TFolderWatcher::SetActive(bool on) {
  active_ = on;
  rewatch();
}

void TFolderWatcher::rewatch() {
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  delay_.stop();
  if (!active_ || folder_.isEmpty() || !QDir(folder_).exists()) return;
  QStringList folders{folder_};
  if (WatchSubTree) {
    QDirIterator it(folder_, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) folders << it.next();
  }
  watcher_.addPaths(folders);
}
