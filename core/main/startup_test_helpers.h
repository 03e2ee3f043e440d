#pragma once
// The setting of the start-up and main-window tests: a program folder of its own whose
// settings file names a fresh demo database and a window title no other test uses, the
// program's arguments, and small waits that let the event loop run.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "common/winutils.h"
#include "core/ini_file.h"
#include "core/secret.h"
#include "core/main/main_window.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace starttest {

using testsupport::WaitFor;

inline QString PaneText(const TfrmMain& w) { return w.reMainLog->toPlainText(); }

class ProgramSetting {
 public:
  explicit ProgramSetting(const QStringList& args = {}, testsupport::DbMode mode = testsupport::DbMode::Embedded)
      : tdb(mode, /*demo=*/true),
        title(QStringLiteral("Orvane-%1-%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate())) {
    testsupport::EnsureApplication();
    // A modal window that no test answers is rejected, so that no test hangs on one.
    modal = std::make_unique<testsupport::ModalAnswerer>();
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramFolder(dir.path());
    SetProgramArguments(args);
    AppIniPath.clear();
    SetProgramPaths();
    IniFile ini(dir.file(QStringLiteral("orvane.ini")));
    ini.WriteString(QStringLiteral("Titles"), QStringLiteral("App"), title);
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), tdb.connectionString());
    // On the server, the administrator's password as a previous start stored it.
    if (mode == testsupport::DbMode::Server)
      ini.WriteString(QStringLiteral("DataStamp"), QStringLiteral("Cat"), SecEncode(LocalComputerName() + tdb.password()));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("user_name"), QStringLiteral("MAIN"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("sql_role"), QStringLiteral("ORVANE_USER"));
    ini.WriteString(QStringLiteral("DB Settings"), QStringLiteral("lc_ctype"), QStringLiteral("WIN1251"));
    // The day log and the mail folders of the demo lie below the program folder.
    QDir::setCurrent(dir.path());
  }
  ~ProgramSetting() {
    AppIni.reset();
    QDir::setCurrent(QDir::tempPath());
  }
  void Ini(const QString& section, const QString& key, const QString& value) {
    IniFile(dir.file(QStringLiteral("orvane.ini"))).WriteString(section, key, value);
  }
  // A statement on an attachment of its own, committed.
  void Exec(const QString& sql) {
    auto d = tdb.newAttachment();
    d->open();
    d->executeImmediate(sql);
  }
  QString IniValue(const QString& section, const QString& key) const {
    return IniFile(dir.file(QStringLiteral("orvane.ini"))).ReadString(section, key, QString());
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb;
  QString title;
  std::unique_ptr<testsupport::ModalAnswerer> modal;
};

}  // namespace starttest
