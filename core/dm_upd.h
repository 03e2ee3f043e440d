#pragma once
// The update module: brings the database and the program up to date from what the treasury
// sends. Database update packages ("*.ups", an SQL script scrambled with the secret
// scrambler) arriving in the treasury's incoming folder are confirmed by the administrator,
// unpacked into "UPDSQL/" beside the program and run as the database administrator, each
// applied script recorded in VERSIONLOG; scripts of the exclusive kinds run only while no
// other program is attached, with the database shut down around them. Program update
// packages are rows of ARCHIVEPACKETS: the one that follows the installed update number is
// written into the temporary folder for the main window to start. One instance, DmUpd.
#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/objectlist.h"
#include "core/fileutils.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/database.h"
#include "db/transaction.h"
#include "framework/change_object.h"
#include "framework/sib_sql_list.h"

class TDM;

class TDmUpd : public QObject {
  Q_OBJECT
 public:
  // Kind 1 is a notice, kind 2 an error.
  using TUpdLogEvent = std::function<void(int Kind, const QString& Text)>;

  explicit TDmUpd(TDM& dm, QObject* parent = nullptr);
  ~TDmUpd() override;

  // The administrator's connection: attachments, version log, package archive.
  db::Database IBDbUpd;
  db::Transaction TransactUPD;
  TFindFile FindFile;
  TSIBSqlList SqlUpdList;
  data::Query QrTemp;
  TListCol ListCol;
  data::Query ibqArchivePackets;
  TSIBSQLItem* CntAttach = nullptr;
  TSIBSQLItem* verslog = nullptr;
  TSIBSQLItem* archpack = nullptr;
  data::MemTable MtCntAttach, MtVersLog, MtArchPack;

  // Every log line of the module goes here, and only when it is assigned. The main window
  // assigns it when it is first shown.
  TUpdLogEvent OnLog;
  // Runs the main window's reconnect after a successful update run; set with OnLog.
  std::function<void()> MainWindow;
  // Where the lines that must not be lost (a package's checksum, a refused package name) go
  // while OnLog is not assigned yet (the main window's start-up messages); without it they go
  // to the day log, or to the program's log sink before the day log has its folder.
  std::function<void(const QString& Line)> OnStartupLog;
  // AppDir + "UPDSQL/".
  QString UpdSqlDir;

  // Unpacks the confirmed packages of the folder and runs the scripts the database has not
  // recorded yet.
  void ApplyPackages(const QString& Folder);
  // The folder exists and holds at least one "*.ups" file.
  bool HasPackages(const QString& Folder);
  // Writes the program package that follows the installed update number into the temporary
  // folder: "FileName=<path>" in List and true; "PrevVersion=<n>" when the next package
  // upgrades another installation.
  bool GetProgramUpdate(QStringList& List);
  // Runs a script text after the connect header; true when no statement failed.
  bool RunScriptStream(QIODevice& Stream);

  // Shows the administrator a package's name, update number and CRC-32 and asks whether to
  // install it; the checksum is logged either way. True on Yes.
  bool ConfirmPackage(const QString& Name, int Number, quint32 Crc);
  bool ConfirmPackageFile(const QString& FileName, int Number);
  // Starts the setup of a written program package after ConfirmPackageFile: made executable
  // for its owner and run with "/SETUPDIR=" + AppDir in AppDir, elevated in administrator
  // mode. False when declined or when it does not start.
  bool StartProgramUpdate(const QString& FileName, int Number);

  bool ConnectUpdDb(const QString& DatabaseName);
  // Attachments of other programs (see CountForeignAttachments); -1 when the count cannot be
  // read.
  int CountAttachments();
  bool CanGetExclusive() { return CountAttachments() == 0; }
  bool ShutdownDatabase();
  void BringDatabaseOnline();
  // Records an applied script in VERSIONLOG; false (logged) when the database refused it.
  bool RecordVersion(const QString& ScriptFile, const QString& Script);
  QString ScriptHeader() const;
  // Gives the program's role (ORVANE_USER) its working rights on what scripts added, through
  // the database's own SP_GRANT_WORKING_RIGHTS, as the administrator; false (logged) when
  // that could not be done.
  bool GrantWorkingRights();

  // The named scripts that switch automatic updates on and off.
  QString EnableUpdatesScript() { return namedText(QStringLiteral("EnableUpdates")); }
  QString DisableUpdatesScript() { return namedText(QStringLiteral("DisableUpdates")); }

  // The name recorded in VERSIONLOG: "_1." and "_0." of the file name become ".".
  static QString RecordedScriptName(const QString& FileName);
  // The update number recorded with a script: the last numeric value of the update number
  // file (its first line never), today's yyyymmdd without one.
  static int UpdateNumberOf(const QString& VrsFile, const QDate& Today);
  // The decimal number in the last 8 bytes of a package, 0 when there is none.
  static int PackageBaseVersion(const QByteArray& Package);
  // A package's content unscrambled into its script; false for one that does not decode or
  // decodes into what is no script text (control bytes other than TAB, CR and LF).
  static bool DecodePackage(const QByteArray& Content, QByteArray& Script);

 private:
  void log(int kind, const QString& text) const;
  void logNeverLost(int kind, const QString& line) const;
  QString namedText(const QString& name);
  bool unpackPackage(const QString& packageFile, const QString& sqlFile);
  int applyScriptFile(const QString& sqlFile, int& attempted, bool& aborted);
  bool runScriptFile(const QString& sqlFile, QString& fileText);
  void openConnections();
  void closeConnections();
  void onScriptError(const QString& statement, const QString& message, bool& answer);
  QString mainDatabaseName() const;

  TDM& dm_;
  TChangeObject changes_;
};

// The one instance; null before the program creates it.
extern TDmUpd* DmUpd;
