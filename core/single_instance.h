#pragma once
// One running instance per user and application title. The instance that holds a title holds
// a lock file named by the user and a hash of the title in the user's runtime folder, and
// listens on a local socket of the same name; a later start with that title asks it to
// restore and raise its window and then stops. Starts at the same moment take the lock in
// turns, so exactly one of them runs.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

class AdvisoryFileLock;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when an instance with this title runs and was asked to come to the front (or holds
  // the title and does not answer within a few seconds); otherwise this object takes the
  // title, giving up the one it held, and listens for later instances.
  bool ActivatePrevious(const QString& title);
  // Gives up the current title and takes another one when no other instance holds it (the
  // restart gives up its title so that the new instance does not find it).
  void Retitle(const QString& title);
  QString Title() const { return title_; }

  static QString ServerName(const QString& title);
  static QString LockFileName(const QString& title);

 Q_SIGNALS:
  void activateRequested();

 private:
  void release();
  // Takes the title when its lock is free: a socket left by an instance that ended without
  // giving it up is removed then.
  bool take(const QString& title);

  QLocalServer server_;
  std::unique_ptr<AdvisoryFileLock> lock_;
  QString title_;
};
