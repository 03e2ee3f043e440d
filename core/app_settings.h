#pragma once
// The program's settings file, the paths of its other files, the program-wide format
// settings and the start-up values read from the settings file, with the small services
// that many windows share.
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "common/format.h"
#include "core/ini_file.h"
#include "core/single_instance.h"

extern std::unique_ptr<IniFile> AppIni;  // the settings file, open for the whole run
extern QString AppIniPath;               // program folder + program name + ".ini"
extern QString ExeDir;                   // program folder with a trailing "/"
extern QString AppDir;                   // the same, once LoadAppSettings has run
extern QString FormsIniPath;             // ExeDir + program name + "_forms.ini"
extern QString ColumnsIniPath;           // ExeDir + program name + "Columns.ini"
extern QString FormsRegKeyFmt;           // "\Software\Halmorn\<product>\Forms\"
extern QString VersionRegKeyFmt;         // "\Software\Halmorn\<product>\Version\"
extern QDateTime WorkDate;
extern TFormatSettings AppFormatSettings;
extern int IniSetId;
extern bool UseMailCommand;
extern int ShowUnkSetting;
extern QString DbConnectString;
extern QString DbServerHost;
extern QString DbAlias;
extern int DbPort;
extern QString DbUserName;
extern QString DbPassword;  // held in plain in memory only; never logged or shown
extern int InstalledUpdateNumber;
extern QDate NewAccountFormatDate;
extern QString AppTitle;  // the application title; a running instance is recognised by it
// [DB Settings] database as the main window's creation read it, before login.
extern QString StartDbString;

// The name the program's own files are named after ("orvane"); tests may set another.
QString ProgramBaseName();
void SetProgramBaseName(const QString& name);
// The arguments after the program name; tests may set others.
QStringList ProgramArguments();
void SetProgramArguments(const QStringList& args);

// A file of the program folder by its name in any letter case; the exact name when none is
// there.
QString ProgramFilePath(const QString& name);

// The folder of the Excel export templates (".shb"): the program folder followed by
// "ShablonDoc/", with its trailing "/".
QString GetTemplateFolder();

// Sets ExeDir, AppIniPath, FormsIniPath, ColumnsIniPath and the registry key paths.
void SetProgramPaths();
void SetAppFormatSettings();

struct ConnectStringParts {
  QString host;  // before the first ":", port included
  QString alias;
  int port = 3050;
};
ConnectStringParts SplitConnectString(const QString& connectString);

QString DateToStrDMY(const QDate& date);
// Appends the line and CR LF, making the file and its folder when needed; errors are
// swallowed.
void AppendLineToFile(const QString& fileName, const QString& line);
QString UnpCheckDigit(const QString& text);
bool IsUnpValid(const QString& text);
QString TempFolder();
QString SqlFolder();
// The first argument that contains the prefix anywhere (letter case counts); value is the
// rest of it after the prefix's length counted from its start.
bool ParamValue(const QString& prefix, QString& value);
bool ParamValue(const QStringList& args, const QString& prefix, QString& value);
// Blanks, in this process's own argument memory (what the process list shows), the rest of
// the first argument that contains the prefix, after the prefix's length, as ParamValue
// reads it: a password given on the command line is then no longer shown. The program's
// own copy of the arguments (ProgramArguments) keeps the value. False when the process
// shows no such argument.
bool HideArgumentValue(const QString& prefix);
void ZCompressStream(QIODevice& source, QIODevice& destination);
// Inflates the one zlib stream at the source's position (PackingError when it is damaged or
// cut) and leaves the source right after it.
void ZDecompressStream(QIODevice& source, QIODevice& destination);
QString ReadAppFile(const QString& fileName);
double RoundMoney(double amount);
QString AccountEditMask(const QDate& date);
QString ResolveMailPath(const QString& path);
// The number of the last installed program update in the update version file.
int ReadInstalledUpdateNumber();

// Opens AppIni on AppIniPath; a settings file that cannot be read is reported in a message
// box and ends the program.
void OpenAppIni();
// The start-up loader: false when another instance with the same title runs (it was asked to
// come to the front).
bool LoadAppSettings(const QString& appClassName, const QString& defaultTitle);
// Sets the application title; the running instance is then found by the new one.
void SetApplicationTitle(const QString& title);
SingleInstance& AppInstance();

// The deployment file beside the program, which an administrator may give the default
// password of the database administrator (section "Deployment", key "DbaPassword").
QString DeploymentFilePath();
// That password, or the build's default when the file does not set one.
QString DefaultDbaPassword();
// The password the built-in account "MAIN" is created with: key "MainPassword" of the same
// section, or the build's one-character default.
QString MainAccountPassword();

// Runs [Transport] cmdMail (or cmdMailIn) in the program folder and waits for it; true when
// its exit code is not 0.
bool RunMailCommand();

// Waiting and halting of the loader; tests replace them.
extern std::function<void(int ms)> AppWaitMs;
extern std::function<void(int code)> AppHalt;
