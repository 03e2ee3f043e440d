#include "core/dm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>
#include <QToolButton>
#include <optional>

#include "common/codec.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/objectlist.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm_rules.h"
#include "core/fileutils.h"
#include "core/form_services.h"
#include "core/log_thread.h"
#include "core/security.h"
#include "core/shared_sql.h"
#include "data/dataset_routines.h"
#include "data/field.h"
#include "db/error.h"
#include "db/statement.h"
#include "orvane_version.h"

TDM* DM = nullptr;
std::atomic<bool> AppClosing{false};
TFMask FMask;

const std::array<TFundClassLabel, 11> FundClassLabels = {{{"Chapter", "Гл"},
                                                          {"Section", "Рд"},
                                                          {"SubSection", "ПРд"},
                                                          {"DView", "Цель"},
                                                          {"Paragraph", "Вид"},
                                                          {"Program", "Пр"},
                                                          {"SubProgram", "Гр"},
                                                          {"Article", "ПГр"},
                                                          {"SubArticle", "Ст"},
                                                          {"Item", "ПСт+Эл"},
                                                          {"FS_TEXT", "Средства"}}};

namespace {

// Copies the rows of an open statement into a memory table of the same columns.
void CopyRows(db::Statement& s, data::MemTable& table) {
  table.DeleteTable();
  for (int i = 0; i < s.fieldCount(); ++i) {
    const db::FieldInfo& f = s.fieldInfo(i);
    const data::FieldType type = data::FieldTypeOf(f);
    table.AddFieldDef(f.name, type, data::IsStringType(type) ? qMax(f.size, 1) : 0);
  }
  table.CreateTable();
  table.Open();
  while (s.fetch()) {
    table.Append();
    for (int i = 0; i < s.fieldCount(); ++i) data::AssignFromColumn(*table.GetField(i), s.field(i));
    table.Post();
  }
  table.First();
}

TProgramVersion ReadProgramVersion() {
  return {ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR, ORVANE_VERSION_RELEASE, ORVANE_VERSION_BUILD,
          QStringLiteral(ORVANE_VERSION_TEXT)};
}

const QStringList kClassInputs = {
    QStringLiteral("FINID"),      QStringLiteral("ORGANIZATION"), QStringLiteral("CHAPTER"), QStringLiteral("SECTION"),
    QStringLiteral("SUBSECTION"), QStringLiteral("DVIEW"),        QStringLiteral("PARAGRAPH"), QStringLiteral("PROGRAM"),
    QStringLiteral("SUBPROGRAM"), QStringLiteral("ARTICLE"),      QStringLiteral("SUBARTICLE"), QStringLiteral("ITEM"),
    QStringLiteral("MODE")};

}  // namespace

TDM::TDM(QObject* parent, const Clock* clock)
    : QObject(parent),
      IBTransactRead(IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"),
                            QStringLiteral("read")}),
      IBTransactWrite(IBDB),
      IBTransactSQL(IBDB),
      IBTransactLoad(IBDB),
      IBTransactSign(IBDB),
      IBTransactLock(IBDB, EditLocks::TransactionParams()),
      TransactRMess(IBDB),
      VersionInfo(ReadProgramVersion()),
      clock_(clock),
      checksums_(IBDB, IBTransactSQL, IBTransactSign),
      locks_(IBDB, IBTransactLock),
      workstations_(IBTransactWrite),
      messages_(TransactRMess, IBTransactWrite) {
  IBTransactRead.setAutoCommit(true);
  TimerSettings.setSingleShot(true);
  connect(&TimerSettings, &QTimer::timeout, this, [this] {
    TimerSettings.stop();
    ResetFormatSettings();
  });
  SlogFile.LogSize = 0;
  SlogFile.UseTime = true;
  SlogFile.LimitStr = 32767;
  SlogFile.MaskDateTime = QStringLiteral("dd.mm.yyyy hh:mm:ss");
  SlogFile.SetClock(clock);
  SlogFile.OnGetLogName = [this](TSlogFile*, QString& name) {
    name = LogDirName() + clock_->now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
  };
  // The day log is written on the module's thread; a worker's statement is handed over to it.
  IBDB.setTraceHook([this](const QString& sql) {
    if (!sqlMonitor_) return;
    if (QThread::currentThread() == thread())
      SlogFile.AddNoTime(sql);
    else
      QMetaObject::invokeMethod(this, [this, sql] { SlogFile.AddNoTime(sql); }, Qt::QueuedConnection);
  });
  IBDB.setUser(QStringLiteral("SYSDBA"));
  if (SoundDeviceExists()) {
    Sound = std::make_unique<TAudioObject>();
    Sound->SetVolume(97);
    Sound->SetGlobalVolumes(97);
  }
  IBDB.setAfterConnect([this](db::Database&) { IBDBAfterConnect(); });
  SetId = IniSetId;
  OwnerUnp = QStringLiteral("0");
  BindSettings();
  DefaultUnp = AppIni ? AppIni->ReadInteger(QStringLiteral("DOP"), QStringLiteral("DefUnp"), 0) : 0;
  locks_.SetComputerName(LocalComputerName());
  locks_.SetUserName([this] { return CurrentUserName(); });
  auto log = [this](const QString& text) { LogError(text); };
  locks_.SetErrorLog(log);
  // The program's users see no other attachment; the administrator's login does.
  locks_.SetMonitorLogin([] { return EditLocks::MonitorLogin{DbUserName, DbPassword}; });
  workstations_.SetErrorLog(log);
  SharedSql.Bind(&IBDB, &IBTransactSQL, this);
  SetUpDataLists();
  SetUpQueries();
  SetUpEDocQueries();
  if (QCoreApplication::instance()) ProgramArguments = QCoreApplication::arguments().mid(1);
  // The pictures of the log pane's lines, when the program carries them.
  QByteArray picture;
  if (LoadResourceStream(QStringLiteral("GOOD"), picture)) LogPicGood = picture;
  if (LoadResourceStream(QStringLiteral("WARN"), picture)) LogPicWarn = picture;
  if (LoadResourceStream(QStringLiteral("ERR"), picture)) LogPicError = picture;
}

TDM::~TDM() {
  for (auto it = ownQueries_.begin(); it != ownQueries_.end(); ++it) {
    delete it.key();
    delete it.value();
  }
  if (SharedSql.BoundContext() == this) SharedSql.Bind(nullptr, nullptr, nullptr);
  if (DM == this) DM = nullptr;
}

void TDM::SetLogDirName(const QString& folder) {
  logDirName_ = folder;
  if (!logDirName_.isEmpty() && !logDirName_.endsWith(QLatin1Char('/'))) logDirName_ += QLatin1Char('/');
}

void TDM::BindSettings() {
  // The stored password is usable only on the computer that stored it; otherwise the
  // login window asks for one.
  IBDbINI.SetDatabase(&IBDB);
  IBDbINI.SetSection(QStringLiteral("DB Settings"));
  IBDbINI.SetUseAppPath(ipoPathToServer);
  if (AppIni) IBDbINI.SetFileName(AppIni->fileName());
  if (!IBDbINI.Password().isEmpty()) {
    QString password;
    try {
      password = TIBDatabaseINI::DecodePassword(IBDbINI.Password());
    } catch (...) {
      password.clear();
    }
    IBDbINI.SetPassword(password);
    if (password.isEmpty()) IBDbINI.RemoveParam(QStringLiteral("password"));
  }
  IBDbINI.ApplyToDatabase(&IBDB);
}

void TDM::LogError(const QString& text) const {
  if (MainLog)
    MainLog->AddError(text);
  else
    ::LogError(text);
}

QString TDM::CurrentUserName() const {
  for (const QString& p : IBDB.params()) {
    const int eq = p.indexOf(QLatin1Char('='));
    if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("user_name"), Qt::CaseInsensitive) == 0)
      return p.mid(eq + 1).trimmed();
  }
  return IBDB.user();
}

// ---------------------------------------------------------------- connection

void TDM::IBDBAfterConnect() {
  // A new attachment has a new id: locks taken with the old one would be deleted as stale.
  locks_.ForgetAttachment();
  IsClosingDB = false;
  LoadUserRights(CurrentUserName());

  int found = 0;
  bool switchTo = false;
  {
    struct Closer {
      data::Query& q;
      ~Closer() { q.Close(); }
    } closer{ibqDataSet};
    ibqDataSet.Open();
    if (ibqDataSet.Locate(QStringLiteral("DYEAR"), clock_->now().date().year())) {
      found = ibqDataSet.FieldByName(QStringLiteral("ID")).AsInteger();
      switchTo = found != SetId;
    }
  }
  if (switchTo) SetDataSet(found);

  LoadUnpList();
  ReloadMailPaths();
  AutoUpdateDB = ReadAutoUpdate();
  // Rebuilt on next use.
  for (TSIBSQLItem* item : {VBenefItem, BookPayTypeItem, OrganizationsItem}) item->Close(true);
}

void TDM::ForgetConnectionFacts() {
  versionEngine_.clear();
  workstations_.ForgetDBGUID();
  messages_.SetUseRMess(false);
  workstations_.SetUseWorkSt(false);
  locks_.SetUseLocks(false);
  locks_.ForgetAttachment();
}

int TDM::ProbeDatabaseFile(const QString& path, QString& info) {
  db::Database probe(path);
  probe.setUser(DbUserName);
  probe.setPassword(DbPassword);
  try {
    probe.open();
    info = probe.info().serverVersion;
    probe.close();
    return dmrules::ProbeOk;
  } catch (const db::Error& e) {
    info = e.text();
    // Firebird 3 words the file error "I/O error during ... operation for file": its code
    // says the same.
    constexpr std::intptr_t kIoError = 335544344;
    if (e.hasGdsCode(kIoError)) return dmrules::ProbeFileFailed;
    return dmrules::ClassifyProbeError(e.text());
  } catch (const std::exception& e) {
    info = QString::fromUtf8(e.what());
    return dmrules::ProbeOtherError;
  }
}

namespace {
class UsersTable : public UserRightsSource {
 public:
  explicit UsersTable(db::Transaction& t) : t_(t) {}
  std::optional<qint64> SharesOf(const QString& upperUserName) override {
    db::Statement s(t_, QStringLiteral("select * from USERS where USERNAME = :USERNAME"));
    s.param(QStringLiteral("USERNAME")).setString(upperUserName);
    s.open();
    if (!s.fetch()) return std::nullopt;
    return s.field(QStringLiteral("SHARES")).asInt64();
  }

 private:
  db::Transaction& t_;
};
}  // namespace

void TDM::LoadUserRights(const QString& userName) {
  UsersTable users(IBTransactRead);
  SecurityMgr.LoadRights(users, AnsiUpperCase(userName));
}

void TDM::LoadUnpList() {
  UnpList.clear();
  struct Done {
    TDM* dm;
    ~Done() {
      dm->ibqUnpList.Close();
      dm->UnpListChanged = true;
    }
  } done{this};
  CommitIfActive(IBTransactRead);
  ibqUnpList.Open();
  for (ibqUnpList.First(); !ibqUnpList.Eof(); ibqUnpList.Next())
    UnpList << ibqUnpList.FieldByName(QStringLiteral("UNN")).AsString().trimmed() + QLatin1Char('=') +
                   ibqUnpList.FieldByName(QStringLiteral("NAME")).AsString().trimmed();
}

void TDM::ReloadMailPaths() {
  ibqMailPath.Close();
  cdsMailPath.DeleteTable();
  ibqMailPath.Open();
  struct Closer {
    data::CachedDataSet& q;
    ~Closer() { q.Close(); }
  } closer{ibqMailPath};
  cdsMailPath.LoadFromDataSet(ibqMailPath);
  cdsMailPath.Open();
  cdsMailPath.First();
  cdsMailPath.FieldByName(QStringLiteral("DOMENNAME")).SetDisplayLabel(QStringLiteral("Домен"));
  cdsMailPath.FieldByName(QStringLiteral("DOMENCODE")).SetDisplayLabel(QStringLiteral("Код"));
}

// ---------------------------------------------------------------- working context

void TDM::SetDataSet(int setId) {
  SetId = setId;
  IsClosingDB = IsClosingTurnoverDB(setId);
  try {
    if (AppIni) AppIni->WriteInteger(QStringLiteral("Common"), QStringLiteral("SetID"), setId);
  } catch (const IniFileError& e) {
    LogError(QStringLiteral("Выбранный год не сохранён в настройках. ") + e.message());
  }
}

void TDM::LoadOptions() {
  cdsOptions.SetFiltered(false);
  db::Statement s(IBTransactRead, QStringLiteral(
                                      "select MO.ID, MO.BUDGET, MO.TREASURYCODE, MO.CRYPTFILE, MO.CRYPTDOC, MO.ENABLE, "
                                      "BL.NAME as SHORTNAME, MO.BUDGET || '-' || BL.NAME as NAME, MO.UNN, S.DATEDAY, "
                                      "MO.ORGANIZATION from MAINOPTIONS MO join BUDGETLEVEL BL on BL.BUDGET = MO.BUDGET "
                                      "left join V_SETTINGS S on S.UNN = MO.UNN order by MO.ID desc, MO.BUDGET"));
  s.open();
  CopyRows(s, cdsOptions);
}

void TDM::SelectBudget(int budget) {
  Budget = qint16(budget);
  LoadOptions();
  QString unp = OwnerUnp;
  unp.replace(QLatin1Char('\''), QStringLiteral("''"));
  cdsOptions.SetFilter(QStringLiteral("[UNN] = '") + unp + QLatin1Char('\''));
  cdsOptions.SetFiltered(true);

  const bool found = !cdsOptions.IsEmpty() && cdsOptions.Locate(QStringLiteral("BUDGET"), Budget);
  if (!found) cdsOptions.First();
  const bool hasRow = !cdsOptions.IsEmpty();
  auto value = [&](const char* name) { return hasRow ? cdsOptions.FieldByName(QLatin1String(name)).AsInteger() : 0; };
  const bool hasDay = hasRow && !cdsOptions.FieldByName(QStringLiteral("DATEDAY")).IsNull();
  WorkDate = hasDay ? QDateTime(cdsOptions.FieldByName(QStringLiteral("DATEDAY")).AsDateTime().date(), QTime())
                    : QDateTime();
  TreasuryCode = value("TREASURYCODE");
  Organization = value("ORGANIZATION");
  finIdBudgetParam_ = Budget;
  if (!found) return;

  // The finance bodies of the budget; a failure keeps the ones known.
  try {
    QStringList ids;
    db::Statement s(IBTransactRead, QStringLiteral(
                                        "select FinId as Id, FinId as Name, FinId from FinidToBudget where OwnerId = "
                                        ":OwnerId and (Budget = :Budget or :Budget = -1) group by FinId"));
    s.param(QStringLiteral("OwnerId")).setInt(GetOwnerId());
    s.param(QStringLiteral("Budget")).setInt(Budget);
    for (s.open(); s.fetch();) ids << s.field(QStringLiteral("FINID")).asString();
    FinIdList = ids;
    if (!ids.isEmpty() && !ids.contains(QString::number(FinId))) FinId = ids.first().toInt();
  } catch (const db::Error&) {
  }
}

void TDM::SetFinId(int finId) {
  FinId = finId;
  db::Statement s(IBTransactRead, QStringLiteral("select UNN, FINID, BUDGET, TREASURYCODE, TREASURYUNN, ORGANIZATION "
                                                 "from V_MAINOPTIONS where UNN = :UNN order by BUDGET"));
  s.param(QStringLiteral("UNN")).setString(OwnerUnp);
  for (s.open(); s.fetch();)
    if (!s.field(QStringLiteral("FINID")).isNull() && s.field(QStringLiteral("FINID")).asInt() == finId) {
      TreasuryCode = s.field(QStringLiteral("TREASURYCODE")).asInt();
      Organization = s.field(QStringLiteral("ORGANIZATION")).asInt();
      break;
    }
}

int TDM::TreasuryCodeOfFinId(int finId) {
  db::Statement s(IBTransactRead, QStringLiteral("select FINID, TREASURYCODE from V_MAINOPTIONS where UNN = :UNN "
                                                 "order by BUDGET"));
  s.param(QStringLiteral("UNN")).setString(OwnerUnp);
  for (s.open(); s.fetch();)
    if (!s.field(0).isNull() && s.field(0).asInt() == finId) return s.field(1).asInt();
  return TreasuryCode;
}

void TDM::SetCurrency(const TCurrencyChoice& currency) {
  CurrencyCode = currency.Code;
  CurrencyConnectionId = currency.ConnectionId;
  CurrencyActive = currency.IsActive;
  RegisterSession(currency.Code);
  db::Statement s(IBTransactRead, QStringLiteral("select CURRENCYCODE as ID, CURRENCYCODE, CONNECTIONID, ISACTIVE "
                                                 "from V_CURRENCY order by ISACTIVE desc"));
  for (s.open(); s.fetch();)
    if (s.field(QStringLiteral("CURRENCYCODE")).asInt() == currency.Code) {
      CurrencyConnectionId = s.field(QStringLiteral("CONNECTIONID")).asInt();
      CurrencyActive = s.field(QStringLiteral("ISACTIVE")).asInt() == 1;
      break;
    }
}

QString TDM::GetOrgName() const {
  if (!cdsOptions.Active() || cdsOptions.IsEmpty()) return QString();
  return cdsOptions.FieldByName(QStringLiteral("NAME")).AsString();
}

void TDM::FillFinIds(int budget, TObjectStringList* list) {
  if (!list) return;
  db::Statement s(IBTransactRead, QStringLiteral("select FinId from FinidToBudget where OwnerId = :OwnerId and "
                                                 "(Budget = :Budget or :Budget = -1) group by FinId"));
  s.param(QStringLiteral("OwnerId")).setInt(GetOwnerId());
  s.param(QStringLiteral("Budget")).setInt(budget);
  for (s.open(); s.fetch();) list->AddData(s.field(0).asString(), budget);
}

void TDM::GetBudgetLetters(QStringList* list, bool incoming) {
  if (!list) return;
  QStringList other;
  incoming ? GetBudgetLetters(list, &other) : GetBudgetLetters(&other, list);
}

void TDM::GetBudgetLetters(QStringList* incoming, QStringList* outgoing) {
  db::Statement s(IBTransactRead, QStringLiteral(
                                      "select list(BUDGET || '=' || CHR2, ',') as OUTCHRLIST, "
                                      "list(CHR || '=' || BUDGET, ',') as INCHRLIST from BUDGETLEVEL"));
  s.open();
  const bool found = s.fetch();
  const auto split = [&](int field) {
    const QString text = found ? s.field(field).asString() : QString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
  };
  if (incoming) *incoming = split(1);
  if (outgoing) *outgoing = split(0);
}

int TDM::BudgetOfLetter(QChar letter) { return dmrules::BudgetOfLetter(letter); }
int TDM::BudgetOfFinId(int finId) { return dmrules::BudgetOfFinId(finId); }

// ---------------------------------------------------------------- facts

QDate TDM::ReadServerDate() {
  QDate date;
  {
    db::Statement s(IBTransactSQL, QStringLiteral("select cast(CURRENT_DATE as date) Dt from RDB$Database"));
    s.open();
    if (s.fetch()) date = s.field(0).asDate();
  }
  CommitIfActive(IBTransactSQL);
  return date;
}

int TDM::DocQuarter(const QDate& docDate) {
  if (IsClosingDB) return 4;
  const QDate server = ReadServerDate();
  return DateQuarter(docDate.isValid() && docDate > server ? docDate : server);
}

QDate TDM::ServerDate() {
  // The held date serves until the local clock is more than a day past it.
  if (!serverDate_.isValid() || clock_->now() > QDateTime(serverDate_, QTime()).addDays(1))
    serverDate_ = ReadServerDate();
  return serverDate_;
}

QString TDM::VersionEngine() {
  if (versionEngine_.isEmpty() && IBDB.connected()) {
    try {
      {
        db::Statement s(IBTransactWrite, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS "
                                                        "ENGINE_VERSION FROM RDB$DATABASE"));
        s.open();
        if (s.fetch()) versionEngine_ = s.field(0).asString().trimmed();
      }
      CommitIfActive(IBTransactWrite);
    } catch (const db::Error&) {
      versionEngine_.clear();
      if (IBTransactWrite.active()) IBTransactWrite.rollback();
    }
  }
  return versionEngine_;
}

QString TDM::ReadVersionBase() {
  QString version = QStringLiteral("NO");
  if (!IBDB.connected()) return version;
  try {
    if (!UserTableExists(IBTransactRead, QStringLiteral("DBSETTINGS"))) {
      versionBase_.clear();
      return QString();
    }
    db::Statement s(IBTransactRead,
                    QStringLiteral("select ParamValue from dbsettings where Upper(Paramname) = 'VERSIONBASE'"));
    s.open();
    version = s.fetch() ? s.field(0).asString() : QString();
    versionBase_ = version;
  } catch (const db::Error&) {
    version = QStringLiteral("NO");
  }
  return version;
}

QString TDM::VersionBase() {
  if (versionBase_.isEmpty()) ReadVersionBase();
  return versionBase_ == QLatin1String("NO") ? QString() : versionBase_;
}

bool TDM::ReadAutoUpdate() {
  if (!IBDB.connected()) return false;
  try {
    if (!UserTableExists(IBTransactRead, QStringLiteral("DBSETTINGS"))) return false;
    db::Statement s(IBTransactRead,
                    QStringLiteral("select ParamValue from dbsettings where Upper(Paramname) = 'AUTOUPDATE'"));
    s.open();
    return s.fetch() && s.field(0).asString().trimmed() == QLatin1String("1");
  } catch (const db::Error&) {
    return false;
  }
}

bool TDM::UseSound() {
  if (!useSound_.tested()) {
    const QString value = AppIni ? AppIni->ReadString(QStringLiteral("Common"), QStringLiteral("UseSound"),
                                                      QStringLiteral("TRUE"))
                                 : QStringLiteral("TRUE");
    // Any other value stays untested, so it is read again next time.
    if (AnsiUpperCase(value) != QLatin1String("TRUE")) return false;
    useSound_.set(Sound != nullptr);
  }
  return useSound_.yes();
}

bool TDM::LoadResourceStream(const QString& name, QByteArray& bytes) {
  QFile f(QStringLiteral(":/") + name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  bytes = f.readAll();
  return true;
}

void TDM::PlayMessageSound() {
  if (!UseRMess()) return;
  if (!UseSound()) {
    // The sound is wanted, but the system has nothing to play it on: said once per run.
    if (useSound_.tested() && !Sound && !noSoundDeviceTold_) {
      noSoundDeviceTold_ = true;
      LogLine(NoSoundDeviceText());
    }
    return;
  }
  const QString folder = AppDataSubFolder(ProgramBaseName());
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("Sound.mp3");
  try {
    if (!QFile::exists(file)) {
      QByteArray sound;
      if (!LoadResourceStream(QStringLiteral("SNDMESS"), sound)) {
        LogError(QStringLiteral("Звук нового сообщения не найден в ресурсах программы"));
        return;
      }
      WriteFileAtomically(file, sound);
    }
    Sound->Play(file);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Звук нового сообщения не воспроизведён: ") + QString::fromUtf8(e.what()));
  }
}

bool TDM::IsAdminMode() {
  if (!adminMode_.tested()) adminMode_.set(IsUserAdmin());
  return adminMode_.yes();
}

void TDM::SetShowMnuReconnect(bool value) {
  if (value == showMnuReconnect_) return;
  showMnuReconnect_ = value;
  Q_EMIT ShowMnuReconnectChanged(value);
}

// ---------------------------------------------------------------- calculated fields

void TDM::SetArticleGroup(data::Field& article, data::Field& group) const {
  const std::optional<int> g = article.IsNull() ? std::nullopt : dmrules::ArticleGroup(article.AsInteger(), Budget);
  if (g)
    group.SetAsInteger(*g);
  else
    group.Clear();
}

void TDM::SetSourceName(data::Field& source, data::Field& sourceName) {
  const std::optional<QString> name = source.IsNull() ? std::nullopt : dmrules::SourceName(source.AsInteger());
  if (name)
    sourceName.SetAsString(*name);
  else
    sourceName.Clear();
}

void TDM::SetBudgetOfFinId(data::Field& finId, data::Field& budget) {
  budget.SetAsInteger(dmrules::BudgetOfFinId(finId.AsInteger()));
}

void TDM::CalcBudgetFields(data::DataSet& d) {
  data::Field* finId = d.FindField(QStringLiteral("FinId"));
  data::Field* budget = d.FindField(QStringLiteral("Budget"));
  if (finId && budget && !finId->IsNull()) SetBudgetOfFinId(*finId, *budget);
  data::Field* source = d.FindField(QStringLiteral("Source"));
  data::Field* sourceName = d.FindField(QStringLiteral("SourceName"));
  if (source && sourceName) SetSourceName(*source, *sourceName);
}

void TDM::SplitReason(data::Field& reason, data::Field& reason1, data::Field& reason2) {
  const auto [first, second] = dmrules::SplitReason(reason.AsString());
  reason1.SetAsString(first);
  reason2.SetAsString(second);
}

void TDM::ibqPlatPrintCalcFields(data::DataSet& d) const {
  SetArticleGroup(d.FieldByName(QStringLiteral("Article")), d.FieldByName(QStringLiteral("Grp")));
}

void TDM::ibqPrintNoticeCalcFields(data::DataSet& d) const {
  SetArticleGroup(d.FieldByName(QStringLiteral("Article")), d.FieldByName(QStringLiteral("GRP")));
  d.FieldByName(QStringLiteral("BudgetName")).SetAsString(GetOrgName());
}

void TDM::ibqPrintContStatCalcFields(data::DataSet& d) {
  SplitReason(d.FieldByName(QStringLiteral("Reason")), d.FieldByName(QStringLiteral("Reason1")),
              d.FieldByName(QStringLiteral("Reason2")));
}

void TDM::DrawToolButtonArrow(QPainter& toolBar, const QRect& button, bool pressed) const {
  const QPoint at = ToolButtonArrowPos(button, pressed);
  ImgList.Draw(toolBar, at.x(), at.y(), TImageList::kDropDownArrow);
}

void TDM::DrawToolButtonArrow(QPainter& toolBar, const QToolButton& button) const {
  DrawToolButtonArrow(toolBar, button.geometry(), button.isDown());
}

// ---------------------------------------------------------------- refresh

bool TDM::IsQueryEmpty(data::DataSet* d) { return !d || !d->Active() || (d->Bof() && d->Eof()); }

void TDM::RefreshQuery(data::DataSet* d) { Refresh(d, true); }
void TDM::RefreshDataSet(data::DataSet* d) { Refresh(d, false); }

void TDM::Refresh(data::DataSet* d, bool commit) {
  if (!d) return;
  try {
    if (d->Active() && d->RecordCount() > 1) {
      const int recNo = d->RecNo();
      d->DisableControls();
      if (auto* q = dynamic_cast<data::Query*>(d); commit && q && q->Transaction && q->Transaction->active())
        q->Transaction->commit();
      d->Close();
      d->Open();
      try {
        d->SetRecNo(recNo);
      } catch (...) {
      }
      d->EnableControls();
    } else {
      d->Close();
      d->Open();
    }
  } catch (const db::Error& e) {
    if (d->ControlsDisabled()) d->EnableControls();
    MsgBox(e.text(), QString(), mb::OK | mb::ICONERROR);
  }
}

void TDM::RefreshDataSetAt(data::DataSet* d, const QString& keyField) {
  if (!d) return;
  try {
    if (!d->Active() || d->IsEmpty()) {
      d->DisableControls();
      d->Close();
      d->Open();
      d->EnableControls();
      return;
    }
    data::Field* key = d->FindField(keyField);
    const QVariant value = key ? key->Value() : QVariant();
    d->Close();
    d->Open();
    if (key) d->Locate(keyField, value, data::LocateOptions{true, false});
  } catch (const db::Error& e) {
    while (d->ControlsDisabled()) d->EnableControls();
    MsgBox(e.text(), QString(), mb::OK | mb::ICONERROR);
  }
}

data::Query* TDM::NewQuery() {
  auto* q = new data::Query;
  auto* t = new db::Transaction(IBDB);
  q->Database = &IBDB;
  q->Transaction = t;
  ownQueries_.insert(q, t);
  return q;
}

void TDM::FreeQuery(data::Query*& q) {
  if (!q) return;
  q->Close();
  delete ownQueries_.take(q);
  delete q;
  q = nullptr;
}

// ---------------------------------------------------------------- look-ups and checks

bool TDM::IsDateValidForCurrency(const QDate& date) const {
  return dmrules::IsDateValidForCurrency(CurrencyActive, CurrencyCode, date);
}

namespace {

// Runs a selectable sum procedure with the line's fields as its parameters and the given
// overrides; the sum in 1/10000 units, 0 when it is null.
qint64 LineSum(db::Database& d, db::Transaction& t, const QString& sql, data::DataSet& line,
               const QList<QPair<QString, QVariant>>& overrides) {
  data::Query q;
  q.Database = &d;
  q.Transaction = &t;
  q.SetSQL(sql);
  data::CopyFieldsToParams(line, q.GetParams());
  for (const auto& [name, value] : overrides) q.ParamByName(name).SetValue(value);
  q.Open();
  const qint64 sum = q.IsEmpty() ? 0 : q.GetField(0)->AsCurrency();
  q.Close();
  return sum;
}

QVariant MasterIdOf(data::DataSet& line) {
  data::Field* f = line.FindField(QStringLiteral("MasterId"));
  return f ? f->Value() : QVariant();
}

}  // namespace

qint64 TDM::PossibleItemSum(data::DataSet& line, int finId, int organization, int chapter, int dType,
                            const QDate& docDate, int source) {
  const QDate serverDate = ReadServerDate();
  const QDate date = docDate.isValid() && docDate > serverDate ? docDate : serverDate;
  const int quarter = IsClosingDB ? 4 : DateQuarter(date);
  return LineSum(IBDB, IBTransactRead,
                 QStringLiteral("select DSUM from SP_GETPOSSIBLESUM(:SETID, :FINID, :DOCID, :CHAPTER, :ORGANIZATION, "
                                ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                ":SUBARTICLE, :ITEM, :KVARTAL, :DTYPE, :SOURCE)"),
                 line,
                 {{QStringLiteral("DOCID"), MasterIdOf(line)},
                  {QStringLiteral("SETID"), SetId},
                  {QStringLiteral("FINID"), finId},
                  {QStringLiteral("CHAPTER"), chapter},
                  {QStringLiteral("ORGANIZATION"), organization},
                  {QStringLiteral("KVARTAL"), quarter},
                  {QStringLiteral("DTYPE"), dType},
                  {QStringLiteral("SOURCE"), source}});
}

qint64 TDM::PossibleContractSum(data::DataSet& line, int organization) {
  return LineSum(IBDB, IBTransactRead,
                 QStringLiteral("select CONTROSTSUM from SP_GETPOSSIBLECONTRSUM(:DOCID, :CHAPTER, :ORGANIZATION, "
                                ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                ":SUBARTICLE, :ITEM)"),
                 line, {{QStringLiteral("DOCID"), MasterIdOf(line)}, {QStringLiteral("ORGANIZATION"), organization}});
}

qint64 TDM::ReserveSum(data::DataSet& line, int organization) {
  return LineSum(IBDB, IBTransactRead,
                 QStringLiteral("select RESERVSUM from SP_GETRESERVSUM(:SETID, :FINID, :CHAPTER, :ORGANIZATION, "
                                ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, :SUBPROGRAM, :ARTICLE, "
                                ":SUBARTICLE, :ITEM)"),
                 line,
                 {{QStringLiteral("SETID"), SetId},
                  {QStringLiteral("FINID"), FinId},
                  {QStringLiteral("ORGANIZATION"), organization}});
}

int TDM::spClass(const QVariantHash& values) {
  QVariantHash byName;
  for (auto it = values.cbegin(); it != values.cend(); ++it) byName.insert(it.key().toUpper(), it.value());
  db::Statement s(IBTransactRead, QStringLiteral("EXECUTE PROCEDURE SP_CLASS(:FINID, :ORGANIZATION, :CHAPTER, "
                                                 ":SECTION, :SUBSECTION, :DVIEW, :PARAGRAPH, :PROGRAM, "
                                                 ":SUBPROGRAM, :ARTICLE, :SUBARTICLE, :ITEM, :MODE)"));
  for (const QString& name : kClassInputs) s.param(name).setValue(byName.value(name));
  s.execute();
  return s.field(QStringLiteral("RESULT")).asInt();
}

int TDM::spClass(const data::DataSet& line, int finId, int mode) {
  QVariantHash values;
  for (const QString& name : kClassInputs)
    if (const data::Field* f = line.FindField(name)) values.insert(name, f->Value());
  values.insert(QStringLiteral("FINID"), finId);
  values.insert(QStringLiteral("MODE"), mode);
  return spClass(values);
}

int TDM::spRisending(int unn, int budget, int treasuryCode) {
  try {
    db::Statement s(IBTransactWrite,
                    QStringLiteral("EXECUTE PROCEDURE CHECK_RISENDING(:UNN, :BUDGET, :TREASURYCODE)"));
    s.param(QStringLiteral("UNN")).setString(QString::number(unn));
    s.param(QStringLiteral("BUDGET")).setInt(budget);
    s.param(QStringLiteral("TREASURYCODE")).setInt(treasuryCode);
    s.execute();
    const int result = s.field(QStringLiteral("RESULT")).asInt();
    CommitIfActive(IBTransactWrite);
    return result;
  } catch (...) {
    if (IBTransactWrite.active()) IBTransactWrite.rollback();
    throw;
  }
}

bool TDM::CheckUnk(const QString& unp) {
  db::Statement count(IBTransactRead, QStringLiteral("select count(*) from BO where UNN = :UNN and Budget = 1"));
  count.param(QStringLiteral("UNN")).setString(unp);
  count.open();
  if (!count.fetch() || count.field(0).asInt() != 1) return true;
  count.close();
  db::Statement diff(IBTransactRead, QStringLiteral(
                                         "select (select Organization from BO where UNN = :UNN and Budget = 1) - "
                                         "(select Organization from BO where UNN = :UNN and Budget = 7) as VBSGO_UNK "
                                         "from RDB$DATABASE"));
  diff.param(QStringLiteral("UNN")).setString(unp);
  diff.open();
  if (!diff.fetch() || diff.field(0).isNull()) return true;
  return diff.field(0).asString() == QLatin1String("0");
}

bool TDM::CheckFinBody(int finId) {
  if (finId == -1) {
    const QString text = QStringLiteral("Для данного бюджета финорган не опеределен!\r\nЗапросите справочную информацию!");
    LogError(text);
    throw std::runtime_error(text.toStdString());
  }
  int count = 0;
  {
    db::Statement s(IBTransactSQL, QStringLiteral("select Count(*) from BO where BO.Unn = :UNN and  BO.Finid = :FINID"));
    s.param(QStringLiteral("UNN")).setString(OwnerUnp);
    s.param(QStringLiteral("FINID")).setInt(FinId);
    s.open();
    if (s.fetch()) count = s.field(0).asInt();
  }
  CommitIfActive(IBTransactSQL);
  if (count != 0) return true;
  const QString text = QStringLiteral("Финорган ") + QString::number(FinId) +
                       QStringLiteral("  не опеределен для выбранного бюджета.");
  LogError(text);
  throw std::runtime_error(text.toStdString());
}

bool TDM::IsTreasuryPayerAccount(const QString& account) {
  int count = 0;
  {
    db::Statement s(IBTransactSQL, QStringLiteral(
                                       "select count(*) from treasurysaccounts TA where (TA.finid = :FINID) and "
                                       "(TA.todate is null or (TA.todate > current_date)) and (Ta.budget in (2, 3, 4)) "
                                       "and (TA.ACCOUNTPAYER = :ACCOUNT)"));
    s.param(QStringLiteral("FINID")).setInt(FinId);
    s.param(QStringLiteral("ACCOUNT")).setString(account);
    s.open();
    if (s.fetch()) count = s.field(0).asInt();
  }
  CommitIfActive(IBTransactSQL);
  return count > 0;
}

void TDM::FindBankCode(const QString& code, QString& result) {
  result.clear();
  db::Statement s(IBTransactRead, QStringLiteral("select * from BANKS where MFO = :BankCode and (FinishDate is null or "
                                                 "FinishDate >= current_date) order by FinishDate"));
  s.param(QStringLiteral("BankCode")).setString(code);
  s.open();
  if (s.fetch()) result = s.field(QStringLiteral("BANKCODE")).asString();
}

void TDM::GetBankName(const QString& code, QString& name) {
  if (!banksLoaded_) {
    db::Statement s(IBTransactRead, QStringLiteral("select BankCode, Name, ShortBankCode, FinishDate from V_BANKS "
                                                   "order by ShortBankCode, BankCode desc"));
    for (s.open(); s.fetch();) {
      const QString key = s.field(0).asString().trimmed();
      if (!banks_.contains(key)) banks_.insert(key, s.field(1).asString());
    }
    banksLoaded_ = true;
  }
  const QString key = code.trimmed();
  name = banks_.contains(key) ? banks_.value(key) : BankNameOf(code);
  name.replace(QLatin1Char('\''), QChar(0x201D));  // the closing quotation mark, byte 94 of the code page
  name = name.trimmed();
}

void TDM::SubstituteChapter(const QString& org, const QString& chapter, int finId, QString& result) {
  result.clear();
  db::Statement s(IBTransactRead, QStringLiteral(
                                      "select distinct BC.Chapter from BOCHAPTER BC join BO on BO.ID = BC.BOID "
                                      "where BO.ORGANIZATION = :Org and BO.FINID = :FinId and BC.FREEZE = 0 "
                                      "order by BC.Chapter desc"));
  s.param(QStringLiteral("Org")).setString(org);
  s.param(QStringLiteral("FinId")).setInt(finId);
  QString highest;
  for (s.open(); s.fetch();) {
    const QString c = s.field(0).asString().trimmed();
    if (highest.isEmpty()) highest = c;
    if (c == chapter.trimmed()) {
      result = c;
      return;
    }
  }
  result = highest;
}

void TDM::SetFundClassLabels(data::DataSet& d) const {
  if (!IsSocialFundBudget()) return;
  for (const TFundClassLabel& l : FundClassLabels)
    if (data::Field* f = d.FindField(QString::fromLatin1(l.Field))) f->SetDisplayLabel(QString::fromUtf8(l.Label));
}

void TDM::DocStateName(int state, QString& name) {
  if (!statesLoaded_) {
    db::Statement s(IBTransactRead, QStringLiteral(
                                        "select StateDocCode as Id, Name || '_' || StateDocCode as Name from FSTATESDOC "
                                        "where StateDocCode in (-1, 0, 2, 3, 4, 6, 9) order by 1"));
    for (s.open(); s.fetch();) states_.insert(s.field(0).asInt(), s.field(1).asString());
    statesLoaded_ = true;
  }
  name = states_.value(state);
}

void TDM::ErrMessage(int code, QString& text) {
  if (!errorsLoaded_) {
    db::Statement s(IBTransactRead, QStringLiteral("select ERRCODE, ERRNAME from ERRMESSAGES"));
    for (s.open(); s.fetch();) errors_.insert(s.field(0).asInt(), s.field(1).asString());
    errorsLoaded_ = true;
  }
  text = errors_.value(code).trimmed();
}

void TDM::ErrCodeText(int code, QString& text) {
  QString found;
  ErrMessage(code, found);
  text = errors_.contains(code) ? errors_.value(code) : QString::number(code);
}

void TDM::SetDocumentCheck(int maskFs, DocumentCheck check) { documentChecks_.insert(maskFs, std::move(check)); }

int TDM::CheckPaymentDoc(int docId, QString& errorText) {
  CommitIfActive(IBTransactSQL);
  int mask = 0;
  bool found = false;
  {
    db::Statement s(IBTransactSQL, QStringLiteral("Select MaskFS from PaymentDoc where id = :ID"));
    s.param(QStringLiteral("ID")).setInt(docId);
    s.open();
    if (s.fetch()) {
      found = true;
      mask = s.field(0).asInt();
    }
  }
  CommitIfActive(IBTransactSQL);
  if (!found) return -5;
  errorText.clear();
  const auto check = documentChecks_.constFind(mask);
  if ((mask != 1 && mask != 2 && mask != 4) || check == documentChecks_.constEnd() || !*check) return -5;
  return (*check)(docId, errorText);
}

void TDM::CheckTaxFlags() {
  auto notice = [](const QString& t) {
    if (MainLog) MainLog->AddNotice(t); else LogLine(t);
  };
  auto success = [](const QString& t) {
    if (MainLog) MainLog->AddSuccess(t); else LogLine(t);
    QCoreApplication::processEvents();
  };
  success(QStringLiteral("Контроль признака НАЛОГ для фактического бенефициара за 2024 год."));
  if (QApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);

  // The payment-type book as the item "bookpaytype" holds it; a code is found as a locate
  // finds it, by the type of the book's fields (a code "02" finds a numeric 2).
  CommitIfActive(IBTransactSQL);
  if (!BookPayTypeItem->IsOpen(true)) BookPayTypeItem->Open();
  const int year = clock_->now().date().year();
  QHash<QString, std::optional<int>> found;  // code of four digits -> F_VBS of its book row
  auto bookFlag = [&](const QString& code) -> std::optional<int> {
    const auto known = found.constFind(code);
    if (known != found.constEnd()) return *known;
    std::optional<int> flag;
    if (MtBookPayType.Active() &&
        MtBookPayType.Locate(QStringLiteral("SCT;SSCT;DYEAR"), {code.left(2), code.mid(2, 2), year}))
      flag = MtBookPayType.FieldByName(QStringLiteral("F_VBS")).AsInteger();
    found.insert(code, flag);
    return flag;
  };

  struct Doc {
    QString symbol;
    int flag;
    qint64 id;
  };
  QList<Doc> docs;
  CommitIfActive(IBTransactSQL);
  {
    db::Statement s(IBTransactSQL, QStringLiteral("Select AssignmentSymbol, NalogFlag, id from PaymentDoc where "
                                                  "docdate >= '2024-01-01' and statedoccode > 0"));
    for (s.open(); s.fetch();) docs.append({s.field(0).asString(), s.field(1).asInt(), s.field(2).asInt64()});
  }
  db::Statement update(IBTransactSQL, QStringLiteral("Update PaymentDoc set NalogFlag = :FLAG where Id = :ID"));
  auto setFlag = [&](const Doc& d, int flag, const QString& line) {
    try {
      update.param(QStringLiteral("FLAG")).setInt(flag);
      update.param(QStringLiteral("ID")).setInt(d.id);
      update.execute();
      success(line + QStringLiteral(" (") + QString::number(d.id) + QLatin1Char(')'));
    } catch (const db::Error& e) {
      LogError(e.text() + QStringLiteral(" (") + QString::number(d.id) + QLatin1Char(')'));
    }
  };
  int count = 0;
  for (const Doc& d : docs) {
    const QString idText = QStringLiteral(" (") + QString::number(d.id) + QLatin1Char(')');
    if (d.symbol.isEmpty()) {
      if (d.flag != 0) setFlag(d, 0, QStringLiteral("Стандартный платеж"));
    } else if (d.symbol.size() != 5) {
      LogError(QStringLiteral("код платежа неверной длины") + idText);
    } else if (!IsNumber(d.symbol.mid(1, 2)) || !IsNumber(d.symbol.mid(3, 2))) {
      LogError(QStringLiteral("код платежа содержит буквы") + idText);
    } else {
      const std::optional<int> fVbs = bookFlag(d.symbol.mid(1, 4));
      if (!fVbs)
        LogError(QStringLiteral("код платежа не найден в справочнике") + idText);
      else if (*fVbs == 0 && d.flag == 0)
        setFlag(d, 1, QStringLiteral("Платеж в бюджет"));
      else if (*fVbs != 0 && d.flag != 0)
        setFlag(d, 0, QStringLiteral("Стандартный платеж"));
    }
    if (++count % 100 == 0) {
      notice(QStringLiteral("Обработано ПП:") + QString::number(count));
      QCoreApplication::processEvents();
    }
  }
  notice(QStringLiteral("Обработано всего ПП:") + QString::number(count));
  CommitIfActive(IBTransactSQL);
  if (QApplication::instance()) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- workstations and messages

WorkstationIdentity TDM::CurrentWorkstation() {
  WorkstationIdentity id;
  id.FinId = FinId;
  id.AppVers = QString::number(VersionInfo.Build);
  id.FbVers = VersionEngine();
  id.DbGuid = DBGUID();
  id.ComputerName = ComputerName();
  id.WinVer = OsVersionText();
  id.Caption = MainCaption;
  id.Unn = OwnerUnp;
  return id;
}

void TDM::UpdateWorkstation() {
  if (!UseWorkSt()) return;
  workstations_.UpdateWorkstation(CurrentWorkstation());
}

void TDM::PollNewMessages(QStringList& shownMessages) {
  const QList<int> ids = messages_.PollNewMessages(OwnerUnp, CurrentUserName(), ComputerName());
  shownMessages.clear();
  for (int id : ids) shownMessages << QString::number(id);
}
