#pragma once
// One running instance per user and application title. The first instance listens on a
// local socket named by the user and a hash of the title; a later one with the same title
// asks it to restore and raise its window and then stops.
#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when an instance with this title runs and was asked to come to the front; otherwise
  // this object takes the title and listens for later instances.
  bool ActivatePrevious(const QString& title);
  // Gives up the current title and listens under another one (the restart gives up its
  // title so that the new instance does not find it).
  void Retitle(const QString& title);
  QString Title() const { return title_; }

  static QString ServerName(const QString& title);

 Q_SIGNALS:
  void activateRequested();

 private:
  void listen(const QString& title);

  QLocalServer server_;
  QString title_;
};
