#include "core/app_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <zlib.h>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/packing.h"
#include "common/winutils.h"
#include "common/logsink.h"
#include "core/fileutils.h"
#include "common/program_folder.h"
#include "core/secret.h"
#include "orvane_version.h"

std::unique_ptr<IniFile> AppIni;
QString AppIniPath;
QString ExeDir;
QString AppDir;
QString FormsIniPath;
QString ColumnsIniPath;
QString FormsRegKeyFmt = QStringLiteral("\\Software\\Halmorn\\%s\\Forms\\");
QString VersionRegKeyFmt = QStringLiteral("\\Software\\Halmorn\\%s\\Version\\");
QDateTime WorkDate = QDateTime(QDate::currentDate(), QTime(0, 0));
TFormatSettings AppFormatSettings;
int IniSetId = 0;
bool UseMailCommand = false;
int ShowUnkSetting = 0;
QString DbConnectString;
QString DbServerHost = QStringLiteral("LOCALHOST");
QString DbAlias = QStringLiteral("Ostrel");
int DbPort = 3050;
QString DbUserName;
QString DbPassword;
int InstalledUpdateNumber = 1;
QDate NewAccountFormatDate;
QString StartDbString;

namespace {
QString& baseNameOverride() {
  static QString name;
  return name;
}
std::unique_ptr<QStringList>& argsOverride() {
  static std::unique_ptr<QStringList> args;
  return args;
}
}  // namespace

QString ProgramBaseName() {
  if (!baseNameOverride().isEmpty()) return baseNameOverride();
  if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  return QStringLiteral("orvane");
}

void SetProgramBaseName(const QString& name) { baseNameOverride() = name; }

QStringList ProgramArguments() {
  if (argsOverride()) return *argsOverride();
  return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
}

void SetProgramArguments(const QStringList& args) { argsOverride() = std::make_unique<QStringList>(args); }

QString ProgramFilePath(const QString& name) {
  const QDir folder(ProgramFolder());
  if (folder.exists(name)) return folder.filePath(name);
  for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
  return folder.filePath(name);
}

QString GetTemplateFolder() {
  QString folder = ProgramFolder();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("ShablonDoc/");
}

void SetProgramPaths() {
  ExeDir = ProgramFolder();
  if (!ExeDir.endsWith(u'/')) ExeDir += u'/';
  const QString name = ProgramBaseName();
  AppIniPath = ExeDir + name + QStringLiteral(".ini");
  FormsIniPath = ExeDir + name + QStringLiteral("_forms.ini");
  ColumnsIniPath = ExeDir + name + QStringLiteral("Columns.ini");
  const QString product = GetAppProductName();
  FormsRegKeyFmt = QStringLiteral("\\Software\\Halmorn\\%1\\Forms\\").arg(product);
  VersionRegKeyFmt = QStringLiteral("\\Software\\Halmorn\\%1\\Version\\").arg(product);
}

void SetAppFormatSettings() {
  AppFormatSettings = DefaultLocaleFormatSettings();
  AppFormatSettings.DecimalSeparator = u',';
  AppFormatSettings.ThousandSeparator = u',';
  AppFormatSettings.DateSeparator = u'.';
  AppFormatSettings.TimeSeparator = u':';
  AppFormatSettings.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
}

ConnectStringParts SplitConnectString(const QString& connectString) {
  ConnectStringParts p;
  const qsizetype colon = connectString.indexOf(u':');
  if (colon < 0) {
    p.alias = connectString;
  } else {
    p.host = connectString.left(colon);
    p.alias = connectString.mid(colon + 1);
  }
  const qsizetype slash = p.host.indexOf(u'/');
  if (slash >= 0) {
    bool ok = false;
    const int port = p.host.mid(slash + 1).toInt(&ok);
    if (ok) p.port = port;
  }
  return p;
}

QString DateToStrDMY(const QDate& date) { return FormatDateTime(QStringLiteral("dd.mm.yyyy"), date, AppFormatSettings); }

void AppendLineToFile(const QString& fileName, const QString& line) {
  const QFileInfo info(fileName);
  QDir().mkpath(info.absolutePath());
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  f.write(win1251::fromUnicode(line) + "\r\n");
}

QString UnpCheckDigit(const QString& text) {
  if (text.size() != 9) return {};
  for (int i = 2; i < 9; ++i)
    if (text[i] < u'0' || text[i] > u'9') return {};
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  int v1 = 0, v2 = 0;
  if (isDigit(text[0]) && isDigit(text[1])) {
    v1 = text[0].unicode() - '0';
    v2 = text[1].unicode() - '0';
  } else {
    static const QString first = QStringLiteral("ABCEHKM");
    static const QString second = QStringLiteral("ABCEHKMOPT");
    if (!first.contains(text[0]) || !second.contains(text[1])) return {};
    v1 = text[0].unicode() - 55;
    v2 = int(second.indexOf(text[1]));
  }
  const int weights[] = {19, 17, 13, 7, 5, 3};
  int sum = v1 * 29 + v2 * 23;
  for (int i = 0; i < 6; ++i) sum += (text[2 + i].unicode() - '0') * weights[i];
  const int r = sum % 11;
  if (r == 10) return {};
  return QString(QChar(u'0' + r));
}

bool IsUnpValid(const QString& text) {
  const QString d = UnpCheckDigit(text);
  return !d.isEmpty() && d[0] == text[8];
}

namespace {
QString subFolder(const QString& name) {
  const QString path = AppDir + name + u'/';
  QDir().mkpath(path);
  return path;
}
}  // namespace

QString TempFolder() { return subFolder(QStringLiteral("Temp")); }
QString SqlFolder() { return subFolder(QStringLiteral("SQL")); }

bool ParamValue(const QStringList& args, const QString& prefix, QString& value) {
  for (const QString& a : args)
    if (a.contains(prefix)) {
      value = a.mid(prefix.size());
      return true;
    }
  return false;
}

bool ParamValue(const QString& prefix, QString& value) { return ParamValue(ProgramArguments(), prefix, value); }

bool HideArgumentValue(const QString& prefix) {
  // The kernel shows the arguments from the memory that begins with the program's name, one
  // after the other, each ended by a zero byte: the same bytes /proc/self/cmdline gives.
  QFile file(QStringLiteral("/proc/self/cmdline"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray shown = file.readAll();
  char* memory = program_invocation_name;
  if (!memory || shown.isEmpty() || std::memcmp(memory, shown.constData(), size_t(shown.size())) != 0) return false;
  const QByteArray wanted = prefix.toUtf8();
  qsizetype start = std::strlen(memory) + 1;  // past the program's name
  while (start < shown.size()) {
    const qsizetype length = qsizetype(std::strlen(memory + start));
    if (QByteArray::fromRawData(memory + start, length).contains(wanted)) {
      if (length > wanted.size()) std::memset(memory + start + wanted.size(), 0, size_t(length - wanted.size()));
      return true;
    }
    start += length + 1;
  }
  return false;
}

void ZCompressStream(QIODevice& source, QIODevice& destination) {
  const QByteArray input = source.readAll();
  uLongf size = compressBound(uLong(input.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.constData()), uLong(input.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("Ошибка сжатия данных");
  out.truncate(qsizetype(size));
  destination.write(out);
}

void ZDecompressStream(QIODevice& source, QIODevice& destination) {
  // One stream and no more: the source stays right after it, and a cut stream is refused.
  destination.write(ZInflate(source));
}

QString ReadAppFile(const QString& fileName) {
  QFile f(ProgramFilePath(fileName));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return win1251::toUnicode(f.readAll());
}

double RoundMoney(double amount) {
  // From 2^52 on every double is a whole number: nothing is left to round.
  if (!std::isfinite(amount) || std::fabs(amount) >= 0x1p52) return amount;
  // Four places first, then two on the exact count of ten-thousandths, each with halves
  // going to the even digit. The whole part and the fraction (both exact) are counted
  // apart, so that large amounts lose nothing to the division; the count (under 2^66)
  // fits a 128-bit integer.
  const double whole = std::trunc(amount);
  const double fraction = std::nearbyint((amount - whole) / 0.0001);
  const __int128 units = static_cast<__int128>(whole) * 10000 + static_cast<__int128>(fraction);
  if (units != 0 && (units < 0 ? -units : units) < 100) return units < 0 ? -0.01 : 0.01;
  __int128 cents = units / 100;
  const __int128 rest = units % 100;  // same sign as units
  if (rest > 50 || (rest == 50 && (cents % 2) != 0)) ++cents;
  else if (rest < -50 || (rest == -50 && (cents % 2) != 0)) --cents;
  // One correctly rounded division while the count is exact as a double.
  constexpr __int128 exact = __int128(1) << 53;
  if (cents > -exact && cents < exact) return double(static_cast<long long>(cents)) / 100;
  return double(static_cast<long long>(cents / 100)) + double(static_cast<long long>(cents % 100)) / 100;
}

QString AccountEditMask(const QDate& date) {
  return date >= QDate(2017, 7, 1) ? QStringLiteral("aaaa aaaa aaaa aaaa aaaa aaaa aaaa;0;_") : QStringLiteral("9999 99999 999 9;0;_");
}

QString ResolveMailPath(const QString& path) {
  // Stored folders may come from the original platform with "\" separators.
  QString p = path;
  p.replace(u'\\', u'/');
  static const QStringList defaults = {QStringLiteral("./MailIn"), QStringLiteral("./MailOut"), QStringLiteral("./MailArchive"),
                                       QStringLiteral("./MailArch"), QStringLiteral("./MailError"),
                                       QStringLiteral("./MailErr")};
  QString result = p;
  if (defaults.contains(p)) {
    QString dir = ProgramFolder();
    if (!dir.endsWith(u'/')) dir += u'/';
    result = dir + p;
  }
  result.replace(QStringLiteral("/./"), QStringLiteral("/"));
  result.remove(u'"');
  return result;
}

int ReadInstalledUpdateNumber() {
  const IniFile vrs(ProgramFilePath(ProgramBaseName() + QStringLiteral("Upd.vrs")));
  QStringList values;
  for (const QString& kv : vrs.ReadSectionValues(QStringLiteral("Orvane_UPD"))) values << kv.mid(kv.indexOf(u'=') + 1);
  if (values.isEmpty()) return InstalledUpdateNumber;
  std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
  bool ok = false;
  const int n = values.back().trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(values.back()));
  return n;
}

QString AppTitle;

std::function<void(int ms)> AppWaitMs = [](int ms) { WaitMs(ms); };
std::function<void(int code)> AppHalt = [](int code) { std::exit(code); };

SingleInstance& AppInstance() {
  static SingleInstance* instance = [] {
    auto* s = new SingleInstance(QCoreApplication::instance());
    QObject::connect(s, &SingleInstance::activateRequested, [] {
      // Another start of the program asks this one to the front.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() && !w->isMinimized()) continue;
        if (w->windowType() != Qt::Window) continue;
        if (w->isMinimized()) w->showNormal();
        w->raise();
        w->activateWindow();
      }
    });
    return s;
  }();
  return *instance;
}

void SetApplicationTitle(const QString& title) {
  AppTitle = title;
  QGuiApplication::setApplicationDisplayName(title);
  if (!AppInstance().Title().isNull() && AppInstance().Title() != title) AppInstance().Retitle(title);
}

void OpenAppIni() {
  AppIni.reset();
  if (AppIniPath.isEmpty()) SetProgramPaths();
  auto ini = std::make_unique<IniFile>(AppIniPath);
  const QString error = ini->readError();
  if (!error.isEmpty()) {
    MsgBox(QStringLiteral("Невозможно открыть файл настроек программы:\r%1.\r\rСообщение об ошибке:\r%2")
               .arg(QDir::toNativeSeparators(AppIniPath), error),
           QString(), mb::ICONERROR);
    AppHalt(1);
    return;
  }
  AppIni = std::move(ini);
}

QString DeploymentFilePath() { return ProgramFilePath(ProgramBaseName() + QStringLiteral("_deploy.ini")); }

QString DefaultDbaPassword() {
  const QString fromFile = IniFile(DeploymentFilePath()).ReadString(QStringLiteral("Deployment"), QStringLiteral("DbaPassword"), QString());
  return fromFile.isEmpty() ? QStringLiteral(ORVANE_DEFAULT_DBA_PASSWORD) : fromFile;
}

QString MainAccountPassword() {
  const QString fromFile =
      IniFile(DeploymentFilePath()).ReadString(QStringLiteral("Deployment"), QStringLiteral("MainPassword"), QString());
  return fromFile.isEmpty() ? QStringLiteral(ORVANE_DEFAULT_MAIN_PASSWORD) : fromFile;
}

bool RunMailCommand() {
  QDir::setCurrent(AppDir);
  QString command = AppIni->ReadString(QStringLiteral("Transport"), QStringLiteral("cmdMail"), QString());
  if (command.isEmpty()) command = AppIni->ReadString(QStringLiteral("Transport"), QStringLiteral("cmdMailIn"), QString());
  if (command.isEmpty()) return false;
  return RunCommandWait(command, 1) != 0;
}

namespace {
// The administrator's password in the settings file: scrambled, and bound to this computer by
// its name in front of it.
void loadDbaPassword() {
  IniFile ini(AppIniPath);
  const QString stored = ini.ReadString(QStringLiteral("DataStamp"), QStringLiteral("Cat"), QStringLiteral("-1"));
  const QString computer = LocalComputerName();
  DbPassword.clear();
  if (stored == QLatin1String("-1")) {
    DbPassword = DefaultDbaPassword();
    try {
      ini.WriteString(QStringLiteral("DataStamp"), QStringLiteral("Cat"), SecEncode(computer + DbPassword));
    } catch (const IniFileError& e) {
      LogLine(e.message());
    }
    return;
  }
  QString plain;
  bool read = false;
  try {
    read = SecDecode(stored, plain);
  } catch (const std::exception&) {
    read = false;  // a damaged value: as one from another computer, the user is asked
  }
  if (!read) {
    // The value itself stays out of the log.
    LogLine(QStringLiteral("Сохранённый пароль администратора базы данных ([DataStamp] Cat в %1) не удалось прочитать; "
                           "пароль будет запрошен")
                .arg(QDir::toNativeSeparators(AppIniPath)));
    return;
  }
  // Only this computer's name as the leading prefix: a value from another computer, or one
  // whose password merely contains the name, gives no password and the user is asked.
  if (plain.startsWith(computer)) DbPassword = plain.mid(computer.size());
}
}  // namespace

bool LoadAppSettings(const QString& appClassName, const QString& defaultTitle) {
  Q_UNUSED(appClassName);  // windows are found by title alone here
  OpenAppIni();
  if (!AppIni) return false;
  SetAppFormatSettings();
  const QString title = AppIni->ReadString(QStringLiteral("Titles"), QStringLiteral("App"), defaultTitle);

  QString joined;
  for (const QString& a : ProgramArguments()) joined += AnsiUpperCase(a) + u';';
  if (joined.contains(QLatin1String("DELAY"))) AppWaitMs(2000);

  if (AppInstance().ActivatePrevious(title)) return false;

  SetApplicationTitle(title);
  IniSetId = AppIni->ReadInteger(QStringLiteral("Common"), QStringLiteral("SetID"), IniSetId);
  UseMailCommand = AppIni->ReadString(QStringLiteral("Common"), QStringLiteral("Transport"), QStringLiteral("???")).trimmed().toUpper() ==
                   QLatin1String("TRUE");
  DbConnectString = AppIni->ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QStringLiteral("LOCALHOST/3050:Ostrel"));
  InstalledUpdateNumber = ReadInstalledUpdateNumber();
  AppDir = ExeDir;
  ShowUnkSetting = AppIni->ReadInteger(QStringLiteral("Common"), QStringLiteral("ShowUNK"), -1);
  DbUserName = QStringLiteral("SYSDBA");
  loadDbaPassword();
  const ConnectStringParts parts = SplitConnectString(DbConnectString);
  DbServerHost = parts.host;
  DbAlias = parts.alias;
  DbPort = parts.port;
  NewAccountFormatDate = QDate(2017, 7, 1);
  return true;
}
