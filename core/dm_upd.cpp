#include "core/dm_upd.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/process.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/db_attachments.h"
#include "core/db_facts.h"
#include "core/dm.h"
#include "core/ibe_script.h"
#include "core/secret.h"
#include "data/field.h"
#include "db/error.h"
#include "db/service.h"
#include "db/sql_params.h"

TDmUpd* DmUpd = nullptr;

namespace {

const QString kEnableUpdates = QStringLiteral(
    "SET TERM ^ ;\r\n"
    "execute block as\r\n"
    "declare variable cnt integer;\r\n"
    "begin\r\n"
    "  select count(*) from RDB$RELATIONS\r\n"
    "  where RDB$RELATION_NAME = 'DBSETTINGS' and RDB$SYSTEM_FLAG = 0 and RDB$RELATION_TYPE = 0\r\n"
    "  into :cnt;\r\n"
    "  if (cnt > 0) then\r\n"
    "    execute statement 'delete from DBSETTINGS where PARAMNAME = ''AutoUpdate''';\r\n"
    "  else\r\n"
    "  begin\r\n"
    "    execute statement 'CREATE TABLE DBSETTINGS ( PARAMNAME   VARCHAR(25),  PARAMVALUE  VARCHAR(25))';\r\n"
    "    execute statement 'GRANT ALL ON DBSETTINGS TO MAIN';\r\n"
    "    execute statement 'GRANT ALL ON DBSETTINGS TO PUBLIC WITH GRANT OPTION';\r\n"
    "  end\r\n"
    "end^\r\n"
    "SET TERM ; ^\r\n"
    "commit;\r\n"
    "insert into DBSETTINGS (PARAMNAME, ParamValue) values ('AutoUpdate', '%1');\r\n"
    "commit;\r\n");

constexpr int kCrcBlock = 1048576;

// A quoted literal of the connect header.
QString quoted(const QString& s) { return u'\'' + QString(s).replace(u'\'', QLatin1String("''")) + u'\''; }

void processEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The hourglass while the module works, back to the default cursor on every way out.
class BusyCursor {
 public:
  BusyCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (on_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() { restore(); }
  void restore() {
    if (on_) QGuiApplication::restoreOverrideCursor();
    on_ = false;
  }

 private:
  bool on_;
};

QStringList listFiles(TFindFile& find, const QString& folder, const QString& mask) {
  find.Recurse = false;
  find.Filter = mask;
  find.SetDirectory(folder);
  find.Execute();
  return find.Files();
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

TDmUpd::TDmUpd(TDM& dm, QObject* parent) : QObject(parent), TransactUPD(IBDbUpd), FindFile(this), dm_(dm) {
  setObjectName(QStringLiteral("DmUpd"));
  IBDbUpd.setDatabaseName(DbConnectString);
  QrTemp.Name = QStringLiteral("QrTemp");
  QrTemp.Database = &IBDbUpd;
  QrTemp.Transaction = &TransactUPD;
  ibqArchivePackets.Name = QStringLiteral("ibqArchivePackets");
  ibqArchivePackets.Database = &IBDbUpd;
  ibqArchivePackets.Transaction = &TransactUPD;
  ibqArchivePackets.SetSQL(QStringList{
      QStringLiteral("select first 1 ID, NUMBER, FILENAME, PACKET, LOADDATE from ArchivePackets"),
      QStringLiteral("where Number > :Number"), QStringLiteral("order by Number")});

  ListCol.Add(QStringLiteral("CntAttach"), {ForeignAttachmentsSql()});
  ListCol.Add(QStringLiteral("verslog"), {QStringLiteral("select *"), QStringLiteral(" from versionlog vl"),
                                          QStringLiteral("where trim(Upper(scriptfile)) like 'UPD_%'"),
                                          QStringLiteral("order by 1")});
  ListCol.Add(QStringLiteral("archpack"), {QStringLiteral("select ID, NUMBER, FILENAME, PACKET, LOADDATE from ARCHIVEPACKETS")});
  ListCol.Add(QStringLiteral("EnableUpdates"), kEnableUpdates.arg(QLatin1Char('1')).split(QStringLiteral("\r\n")));
  ListCol.Add(QStringLiteral("DisableUpdates"), kEnableUpdates.arg(QLatin1Char('0')).split(QStringLiteral("\r\n")));

  SqlUpdList.Name = QStringLiteral("SqlUpdList");
  SqlUpdList.IBTransaction = &TransactUPD;
  SqlUpdList.IBQueryTemp = &QrTemp;
  auto item = [&](const QString& name, data::MemTable* table) {
    TSIBSQLItem* it = SqlUpdList.Items.Add();
    it->DisplayName = name;
    it->Name = name;
    it->IBDataSet = &QrTemp;
    it->SetMemTable(table);
    // The select text comes from the named list of the same name when there is one.
    it->OnItemBeforeOpen = [this](TSIBSQLItem& i) {
      if (TStringsItem* text = ListCol.FindList(i.DisplayName)) {
        i.SQL = text->List;
        i.IBDataSet->SetSQL(i.SQL);
      }
      if (i.IBDataSet->GetParams().FindParam(QStringLiteral("MAIN_ID")))
        i.IBDataSet->ParamByName(QStringLiteral("MAIN_ID")).SetAsInteger(AttachmentIdOf(dm_.IBDB));
    };
    it->OnItemError = [this](TSIBSQLItem& i, const QString& message) {
      log(2, i.DisplayName + QStringLiteral(": ") + message);
    };
    return it;
  };
  CntAttach = item(QStringLiteral("CntAttach"), &MtCntAttach);
  verslog = item(QStringLiteral("verslog"), &MtVersLog);
  verslog->TableName = QStringLiteral("versionlog");
  verslog->KeyName = QStringLiteral("ID");
  verslog->GeneratorName = QStringLiteral("GEN_VERSIONLOG_ID");
  archpack = item(QStringLiteral("archpack"), &MtArchPack);
  archpack->TableName = QStringLiteral("ARCHIVEPACKETS");
  archpack->KeyName = QStringLiteral("ID");
  archpack->GeneratorName = QStringLiteral("gen_archivepackets_id");

  UpdSqlDir = AppDir + QStringLiteral("UPDSQL/");
}

TDmUpd::~TDmUpd() {
  for (TSIBSQLItem* it : {CntAttach, verslog, archpack}) it->Close(true);
  ibqArchivePackets.Close();
  QrTemp.Close();
  IBDbUpd.close();
}

void TDmUpd::log(int kind, const QString& text) const {
  if (OnLog) OnLog(kind, text);
}

void TDmUpd::logNeverLost(int kind, const QString& line) const {
  if (OnLog) {
    OnLog(kind, line);
  } else if (OnStartupLog) {
    OnStartupLog(line);
  } else {
    try {
      // The day log lives in the mail archive folder, known once the mail module exists.
      if (!dm_.LogDirName().isEmpty()) {
        dm_.SlogFile.AddTimed(line);
        return;
      }
    } catch (const EInOutError&) {
    }
    LogLine(line);
  }
}

QString TDmUpd::namedText(const QString& name) {
  TStringsItem* item = ListCol.FindList(name);
  return item ? item->List.join(QStringLiteral("\r\n")) : QString();
}

QString TDmUpd::mainDatabaseName() const { return dm_.IBDB.databaseName(); }

QString TDmUpd::ScriptHeader() const {
  return QStringLiteral("SET NAMES WIN1251; SET SQL DIALECT 3; CONNECT ") + quoted(mainDatabaseName()) +
         QStringLiteral(" USER ") + quoted(DbUserName) + QStringLiteral(" PASSWORD ") + quoted(DbPassword) +
         QStringLiteral("; SET AUTODDL ON;\r\n");
}

QString TDmUpd::RecordedScriptName(const QString& FileName) {
  return ReplaceAll(ReplaceAll(FileName, QStringLiteral("_1."), QStringLiteral(".")), QStringLiteral("_0."),
                    QStringLiteral("."));
}

int TDmUpd::UpdateNumberOf(const QString& VrsFile, const QDate& Today) {
  QFile f(VrsFile);
  if (f.open(QIODevice::ReadOnly)) {
    const QStringList lines = win1251::toUnicode(f.readAll()).split(u'\n');
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
      const qsizetype eq = lines[i].indexOf(u'=');
      if (eq < 0) continue;
      const QString value = lines[i].mid(eq + 1).trimmed();
      bool ok = false;
      const int n = value.toInt(&ok);
      if (IsNumber(value) && ok) return n;
    }
  }
  return Today.toString(QStringLiteral("yyyyMMdd")).toInt();
}

int TDmUpd::PackageBaseVersion(const QByteArray& Package) {
  if (Package.size() <= 8) return 0;
  bool ok = false;
  const int n = QString::fromLatin1(Package.right(8)).trimmed().toInt(&ok);
  return ok ? n : 0;
}

bool TDmUpd::ConnectUpdDb(const QString& DatabaseName) {
  if (IBDbUpd.connected()) IBDbUpd.close();
  IBDbUpd.setDatabaseName(DatabaseName);
  IBDbUpd.setParams({QStringLiteral("user_name=") + DbUserName, QStringLiteral("password=") + DbPassword});
  try {
    IBDbUpd.open();
  } catch (const db::Error&) {
    IBDbUpd.setDatabaseName(mainDatabaseName());
    IBDbUpd.open();
  }
  return IBDbUpd.connected();
}

int TDmUpd::CountAttachments() {
  try {
    if (TransactUPD.active()) TransactUPD.commit();
    if (!ConnectUpdDb(DbConnectString)) return -1;
    return CountForeignAttachments(IBDbUpd, AttachmentIdOf(dm_.IBDB));
  } catch (const db::Error&) {
    return -1;
  }
}

bool TDmUpd::ShutdownDatabase() {
  // The server that holds the main connection's database, wherever that is.
  const ServerDatabase target = ServerDatabaseOf(mainDatabaseName());
  db::Service service;
  service.setServer(target.server);
  service.setUser(DbUserName);
  service.setPassword(DbPassword);
  try {
    service.attach();
    processEvents();
    // Multi-user shutdown: only the administrator, who runs the script, may attach.
    service.shutdown(target.database, 100, db::ShutdownMode::Multi);
    service.detach();
    return true;
  } catch (const db::Error& e) {
    service.detach();
    MsgBox(QStringLiteral("Error shutting down database: ") + e.text(), QString(), mb::OK);
    return false;
  }
}

void TDmUpd::BringDatabaseOnline() {
  const ServerDatabase target = ServerDatabaseOf(mainDatabaseName());
  db::Service service;
  service.setServer(target.server);
  service.setUser(DbUserName);
  service.setPassword(DbPassword);
  service.attach();
  service.bringOnline(target.database);
}

bool TDmUpd::HasPackages(const QString& Folder) {
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) return false;
  return !listFiles(FindFile, Folder, QStringLiteral("*.ups")).isEmpty();
}

bool TDmUpd::ConfirmPackage(const QString& Name, int Number, quint32 Crc) {
  const QString crc = QStringLiteral("%1").arg(Crc, 8, 16, QLatin1Char('0')).toUpper();
  logNeverLost(1, QStringLiteral("Пакет обновления %1, номер %2, CRC-32 %3").arg(Name, QString::number(Number), crc));
  const bool yes = AskYesNo(QStringLiteral("Получен пакет обновления:\r\n%1\r\nНомер обновления: %2\r\nCRC-32: %3\r\n\r\n"
                                           "Установить обновление?")
                                .arg(Name, QString::number(Number), crc),
                            QStringLiteral("Обновление"), /*secondDefault=*/true);
  if (!yes) logNeverLost(1, QStringLiteral("Установка пакета обновления %1 (CRC-32 %2) отклонена.").arg(Name, crc));
  return yes;
}

bool TDmUpd::ConfirmPackageFile(const QString& FileName, int Number) {
  return ConfirmPackage(fileNameOf(FileName), Number, changes_.FileCRC(FileName, kCrcBlock));
}

bool TDmUpd::StartProgramUpdate(const QString& FileName, int Number) {
  if (!ConfirmPackageFile(FileName, Number)) return false;
  QFile::setPermissions(FileName, QFile::permissions(FileName) | QFile::ExeOwner);
  const QString argument = QStringLiteral("/SETUPDIR=") + AppDir;
  if (dm_.IsAdminMode()) {
    // One argument, whatever the folder's name holds.
    RunElevated(FileName, u'\'' + QString(argument).replace(u'\'', QLatin1String("'\\''")) + u'\'');
    return true;
  }
  return Processes().startDetached(QFileInfo(FileName).absoluteFilePath(), {argument}, AppDir, nullptr);
}

bool TDmUpd::unpackPackage(const QString& packageFile, const QString& sqlFile) {
  QBuffer plain;
  bool decoded = false;
  try {
    decoded = SecDecodeFile(packageFile, plain);
  } catch (const std::exception&) {
    // A damaged package is reported like one that does not decode; the others still run.
    decoded = false;
  }
  if (!decoded) return false;
  // The package carries no checksum: a damaged one may still decode, into noise. A script is
  // text, so control bytes other than TAB, CR and LF mean damage, and nothing of it runs.
  for (const char c : plain.data())
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
  try {
    WriteFileAtomically(sqlFile, plain.data());
  } catch (const EWinAPIError& e) {
    MsgBox(e.message(), QString(), mb::OK);
    return false;
  }
  return true;
}

void TDmUpd::closeConnections() {
  if (IBDbUpd.connected()) IBDbUpd.close();
  if (dm_.IBDB.connected()) dm_.IBDB.close();
}

void TDmUpd::openConnections() {
  try {
    if (!dm_.IBDB.connected()) dm_.IBDB.open();
  } catch (const std::exception& e) {
    log(2, QString::fromUtf8(e.what()));
  }
  try {
    if (!IBDbUpd.connected()) IBDbUpd.open();
  } catch (const db::Error& e) {
    log(2, e.text());
  }
}

void TDmUpd::onScriptError(const QString& statement, const QString& message, bool& answer) {
  answer = true;
  log(2, db::MaskPasswords(statement));
  log(2, message);
}

bool TDmUpd::runScriptFile(const QString& sqlFile, QString& fileText) {
  QFile f(sqlFile);
  if (!f.open(QIODevice::ReadOnly)) {
    log(2, QStringLiteral("Не удалось прочитать файл: ") + sqlFile);
    return false;
  }
  fileText = win1251::toUnicode(f.readAll());
  log(1, QStringLiteral("Обновление базы: ") + sqlFile);
  return RunIBEScript(ScriptHeader() + fileText,
                      [this](const QString& s, const QString& m, bool& a) { onScriptError(s, m, a); });
}

bool TDmUpd::RecordVersion(const QString& ScriptFile, const QString& Script) {
  const QString name = RecordedScriptName(fileNameOf(ScriptFile));
  try {
    if (!verslog->IsOpen(false)) verslog->Open();
    data::MemTable& t = MtVersLog;
    data::Field* current = t.FindField(QStringLiteral("SCRIPTFILE"));
    if (t.RecordCount() == 0 || !current || current->AsString().compare(name, Qt::CaseInsensitive) != 0) verslog->Append();
    t.Edit();
    t.FieldByName(QStringLiteral("NUMBER"))
        .SetAsInteger(UpdateNumberOf(ProgramFilePath(ProgramBaseName() + QStringLiteral("Upd.vrs")), QDate::currentDate()));
    t.FieldByName(QStringLiteral("SCRIPTFILE")).SetAsString(name);
    t.FieldByName(QStringLiteral("LOADDATE")).SetValue(QDateTime::currentDateTime());
    t.FieldByName(QStringLiteral("HOST")).SetAsString(LocalComputerName().left(15));
    if (data::Field* crc = t.FindField(QStringLiteral("CRC32"))) crc->SetAsLargeInt(changes_.FileCRC(ScriptFile, kCrcBlock));
    // The script file's own text: the connect header with its password is not recorded.
    if (data::Field* sql = t.FindField(QStringLiteral("SQL"))) sql->SetAsString(Script);
    t.Post();
  } catch (const std::exception& e) {
    log(2, QStringLiteral("Обновление ") + name + QStringLiteral(" не записано в журнал версий: ") +
               QString::fromUtf8(e.what()));
    return false;
  }
  if (!SqlUpdList.SaveItem(verslog)) {
    log(2, QStringLiteral("Обновление ") + name + QStringLiteral(" не записано в журнал версий."));
    return false;
  }
  if (TransactUPD.active()) TransactUPD.commit();
  return true;
}

int TDmUpd::applyScriptFile(const QString& sqlFile, int& attempted, bool& aborted) {
  ++attempted;
  const QString kind = ExtractToken(FileNameNoExt(sqlFile), 4, u'_');
  QString text;
  if (kind != QLatin1String("1") && kind != QLatin1String("3")) {
    closeConnections();
    int result = 0;
    if (runScriptFile(sqlFile, text)) {
      openConnections();
      log(1, QStringLiteral(" - успешно."));
      RecordVersion(sqlFile, text);
    } else {
      result = 1;
      log(2, QStringLiteral(" - ошибка."));
    }
    openConnections();
    return result;
  }
  if (!CanGetExclusive()) {
    log(1, QStringLiteral("Для выполнения данного обновления ") + fileNameOf(sqlFile) +
               QStringLiteral(" необходимо отключение всех пользователей от базы."));
    log(2, QStringLiteral("Обновление прервано."));
    aborted = true;
    return -1;
  }
  closeConnections();
  if (!ShutdownDatabase()) return 0;
  int result = 0;
  const bool ok = runScriptFile(sqlFile, text);
  if (ok) {
    log(1, QStringLiteral(" - успешно."));
  } else {
    result = 1;
    log(2, QStringLiteral(" - ошибка."));
  }
  try {
    BringDatabaseOnline();
  } catch (const db::Error& e) {
    log(2, e.text());
  }
  openConnections();
  if (ok) {
    if (kind == QLatin1String("1")) {
      RecordVersion(sqlFile, text);
    } else {
      DeleteFileForce(sqlFile);
    }
  }
  if (!IBDbUpd.connected()) {
    try {
      BringDatabaseOnline();
    } catch (const db::Error& e) {
      log(2, e.text());
    }
  }
  return result;
}

void TDmUpd::ApplyPackages(const QString& Folder) {
  BusyCursor cursor;
  if (IBDbUpd.connected()) IBDbUpd.close();
  IBDbUpd.setDatabaseName(mainDatabaseName());

  QStringList packages = Folder.isEmpty() ? QStringList() : listFiles(FindFile, Folder, QStringLiteral("*.ups"));
  if (!packages.isEmpty()) {
    QDir().mkpath(UpdSqlDir);
    packages.sort();
    for (const QString& package : packages) {
      const QString stem = FileNameNoExt(package);
      bool numberOk = false;
      const int number = ExtractToken(stem, 2, u'_').toInt(&numberOk);
      // Nothing that came by mail runs as the administrator unless the administrator says so.
      if (!ConfirmPackageFile(package, numberOk ? number : 0)) continue;
      if (unpackPackage(package, UpdSqlDir + stem + QStringLiteral(".sql"))) {
        DeleteFileForce(package);
      } else {
        log(2, QStringLiteral("Ошибка распаковки файла: ") + package);
      }
    }
  }

  ConnectUpdDb(IBDbUpd.databaseName());
  verslog->Open();
  archpack->Open();

  QStringList scripts = listFiles(FindFile, UpdSqlDir, QStringLiteral("*.sql"));
  scripts.sort();
  const QString version = dm_.VersionBase();
  bool versionOk = false;
  int schemaVersion = version.toInt(&versionOk);
  if (!IsNumber(version) || !versionOk) schemaVersion = 9999;

  int attempted = 0;
  bool aborted = false;
  for (const QString& script : scripts) {
    const QString recorded = RecordedScriptName(fileNameOf(script).toUpper());
    const bool logged = MtVersLog.Active() &&
                        MtVersLog.Locate(QStringLiteral("SCRIPTFILE"), QVariant(recorded), data::LocateOptions{true, false});
    bool run = !logged;
    if (logged) {
      const QString part = ExtractToken(FileNameNoExt(script), 2, u'_');
      bool ok = false;
      const int n = part.toInt(&ok);
      run = IsNumber(part) && ok && n > schemaVersion;
    }
    if (run && applyScriptFile(script, attempted, aborted) < 0) break;
  }

  if (attempted > 0) GrantWorkingRights();
  if (attempted > 0 && !aborted) {
    log(1, QStringLiteral("Обновление завершено."));
    if (IBDbUpd.connected()) {
      if (TransactUPD.active()) TransactUPD.commit();
      IBDbUpd.close();
    }
    processEvents();
    cursor.restore();
    if (MainWindow) {
      MainWindow();
      return;
    }
  } else {
    if (attempted == 0) log(1, QStringLiteral("Нет новых обновлений."));
    if (IBDbUpd.connected()) {
      if (TransactUPD.active()) TransactUPD.commit();
      IBDbUpd.close();
    }
  }
  if (!dm_.IBDB.connected()) dm_.IBDB.open();
  dm_.ReadVersionBase();
}

bool TDmUpd::RunScriptStream(QIODevice& Stream) {
  struct Reopen {
    TDM& dm;
    ~Reopen() {
      try {
        if (!dm.IBDB.connected()) dm.IBDB.open();
      } catch (const std::exception&) {
      }
    }
  } reopen{dm_};
  ConnectUpdDb(DbConnectString);
  Stream.seek(0);
  const QString text = win1251::toUnicode(Stream.readAll());
  const bool ok = RunIBEScript(ScriptHeader() + text,
                               [this](const QString& s, const QString& m, bool& a) { onScriptError(s, m, a); });
  if (ok && TransactUPD.active()) TransactUPD.commit();
  if (ok) GrantWorkingRights();
  return ok;
}

bool TDmUpd::GrantWorkingRights() {
  QString error;
  try {
    if (!IBDbUpd.connected()) ConnectUpdDb(mainDatabaseName());
    if (::GrantWorkingRights(IBDbUpd, error)) return true;
  } catch (const db::Error& e) {
    error = e.text();
  }
  log(2, QStringLiteral("Права пользователей на новые объекты базы не выданы: ") + error);
  return false;
}

bool TDmUpd::GetProgramUpdate(QStringList& List) {
  auto setValue = [&List](const QString& name, const QString& value) {
    for (qsizetype i = 0; i < List.size(); ++i)
      if (List[i].section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
        List[i] = name + u'=' + value;
        return;
      }
    List.append(name + u'=' + value);
  };
  struct Close {
    TDmUpd& m;
    ~Close() {
      m.QrTemp.Close();
      m.ibqArchivePackets.Close();
      if (m.TransactUPD.active()) m.TransactUPD.commit();
      m.IBDbUpd.close();
    }
  } close{*this};

  if (!ConnectUpdDb(DbConnectString)) return false;
  // The target in the temporary folder: only the received name's own part, never a path.
  auto targetOf = [&](const QString& received, QString& target) {
    const QString name = ReceivedFileName(received);
    if (name.isEmpty()) {
      logNeverLost(2, QStringLiteral("Недопустимое имя файла пакета обновления: ") + received);
      return false;
    }
    const QFileInfo fi(name);
    const QString base = fi.suffix().isEmpty() ? name : name.left(name.size() - fi.suffix().size() - 1);
    target = TempFolder() + base + QStringLiteral(".exe");
    return true;
  };

  ibqArchivePackets.ParamByName(QStringLiteral("Number")).SetAsInteger(InstalledUpdateNumber);
  ibqArchivePackets.Open();
  if (!ibqArchivePackets.Eof()) {
    const int number = ibqArchivePackets.FieldByName(QStringLiteral("NUMBER")).AsInteger();
    QString target;
    if (!targetOf(ibqArchivePackets.FieldByName(QStringLiteral("FILENAME")).AsString(), target)) return false;
    const QByteArray packet = ibqArchivePackets.FieldByName(QStringLiteral("PACKET")).AsBytes();
    if (InstalledUpdateNumber < number) {
      const int base = PackageBaseVersion(packet);
      if (base == InstalledUpdateNumber) {
        WriteFileAtomically(target, packet);
        setValue(QStringLiteral("FileName"), target);
        return true;
      }
      setValue(QStringLiteral("PrevVersion"), QString::number(base));
    }
    return false;
  }

  bool result = false;
  QrTemp.SetSQL(QStringLiteral("select * from ArchivePackets where Number = :Number"));
  QrTemp.ParamByName(QStringLiteral("Number")).SetAsInteger(InstalledUpdateNumber);
  QrTemp.Open();
  if (!QrTemp.Eof()) {
    QString target;
    if (!targetOf(QrTemp.FieldByName(QStringLiteral("FILENAME")).AsString(), target)) return false;
    const QByteArray packet = QrTemp.FieldByName(QStringLiteral("PACKET")).AsBytes();
    if (!QFileInfo::exists(target)) {
      WriteFileAtomically(target, packet);
      setValue(QStringLiteral("FileName"), target);
      result = true;
    }
    if (packet.size() - QFileInfo(target).size() != 8) {
      QBuffer stream;
      stream.setData(packet);
      stream.open(QIODevice::ReadOnly);
      if (changes_.FileCRC(target, kCrcBlock) != changes_.StreamCRC(stream, kCrcBlock)) {
        WriteFileAtomically(target, packet);
        setValue(QStringLiteral("FileName"), target);
        result = true;
      }
    }
  }
  return result;
}
