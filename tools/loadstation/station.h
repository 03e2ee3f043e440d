#pragma once
// A workstation of the load run, headless: the program's own windows and data modules shown
// offscreen over an attachment of an ordinary user with the users' role, entering, editing,
// signing and including payment orders, forming the outgoing mail and taking in the incoming
// mail in a loop for a given time, as an operator does. Each finished step is journalled (see
// journal.h). The run steers a station through the lines it appends to the station's
// commands file: "pause POINT" stops the next step of that kind at the point (save-rows:
// between a save's header and its rows; form-written: the packet written, its records not yet
// committed; form-committed: committed, the packet not yet in place) and waits there to be
// killed; "enter-hold HOLDMS" enters a new document and keeps it open that long before the
// save, or until a file "release" appears in its folder (the document is not signed
// afterwards); "edit ID HOLDMS" opens the document for editing, holds it and saves; "form",
// "receive" run that step at once; "drain" forms and takes in until nothing is left; "stop" ends.
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/clock.h"
#include "tools/loadstation/journal.h"

class TDM;
class TDmEvents;
class TDMContractsAddInfo;
class TDMMnuGrdEh;
class TMailData;
class Vossel;
class IniFile;

namespace loadstation {

struct StationOptions {
  QString name;          // the workstation's name (its edit locks carry it)
  QString folder;        // its own folder: settings, log, journal, commands
  QString runFolder;     // the run's folder: every station's folder below it
  QString database;      // "localhost/PORT:path"
  QString user, password;          // the ordinary user's login
  QString dbaUser, dbaPassword;    // the administrator's, for the edit locks' holder question
  quint16 stubPort = 0;  // the crypto service stand-in
  QByteArray keyPassword;
  int seconds = 30;
  quint32 seed = 1;
  qint64 commandsFrom = 0;  // the commands file's bytes before this are a killed predecessor's
};

class Station {
 public:
  explicit Station(StationOptions options);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;
  // The loop; the process's exit code.
  int Run();

 private:
  struct StepLog;
  bool Connect(QString& error);
  void Reconnect(const QString& reason);
  void Step(const QString& step, int doc, const std::function<QString(StepLog&)>& work);
  void Commands();
  void Pause(const QString& point, int doc);
  // Tells the run, through the file "current" in the folder, which step runs now and on which
  // document ("idle 0" between steps), so that it can kill the station at a moment of its
  // choosing inside one.
  void Current(const QString& step, int doc);
  // Keeps the open document until the run puts a "release" file into the folder, at most ms.
  void Hold(int doc, int ms);
  QList<int> KnownDocuments();

  QString Enter(StepLog& log, int holdMs = 0);
  QString Edit(StepLog& log, int id, int holdMs);
  QString SignInclude(StepLog& log, int id);
  QString Form(StepLog& log);
  QString Receive(StepLog& log);

  StationOptions o_;
  QRandomGenerator random_;
  Journal journal_;
  std::unique_ptr<Vossel> library_;
  ManualClock clock_;
  std::unique_ptr<TDmEvents> events_;
  std::unique_ptr<TDM> dm_;
  std::unique_ptr<TDMContractsAddInfo> contracts_;
  std::unique_ptr<TDMMnuGrdEh> grids_;
  std::unique_ptr<TMailData> mail_;
  StepLog* current_ = nullptr;
  std::unique_ptr<QFile> currentFile_;
  QSet<QString> armed_;       // pause points of the next steps
  qint64 commandsRead_ = 0;   // bytes of the commands file read
  QList<int> entered_;        // this station's saved documents
  QList<int> toSign_;
  bool stop_ = false, drain_ = false;
  int round_ = 0;
};

}  // namespace loadstation
