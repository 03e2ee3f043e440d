#include <QDir>
#include <QLocalSocket>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "core/single_instance.h"
#include "core/user_registry.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(UserRegistry, KeyPathsMapOntoSettingsGroups) {
  testsupport::TempDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  const UserRegistry::Location l = UserRegistry::Locate("\\Software\\Halmorn\\Orvane\\Forms\\frmMain\\");
  EXPECT_EQ(l.organisation, "Halmorn");
  EXPECT_EQ(l.application, "Orvane");
  EXPECT_EQ(l.group, "Forms/frmMain");

  UserRegistry reg;
  ASSERT_FALSE(reg.OpenKey("\\Software\\Halmorn\\Orvane\\Forms\\frmMain", false));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Halmorn\\Orvane\\Forms\\frmMain", true));
  reg.WriteInteger("Budget", 3);
  reg.WriteString(QStringLiteral("Папка"), QStringLiteral("/srv/почта"));
  EXPECT_EQ(QSettings("Halmorn", "Orvane").value("Forms/frmMain/Budget").toInt(), 3);

  UserRegistry other;
  ASSERT_TRUE(other.OpenKey("\\Software\\Halmorn\\Orvane\\Forms", false));
  EXPECT_EQ(other.GetKeyNames(), QStringList{"frmMain"});
  ASSERT_TRUE(other.OpenKey("frmMain", false));  // below the open key
  EXPECT_EQ(other.ReadString(QStringLiteral("Папка")), QStringLiteral("/srv/почта"));
  EXPECT_EQ(other.ReadInteger("Missing", -5), -5);
  EXPECT_TRUE(other.DeleteValue("Budget"));
  EXPECT_FALSE(other.ValueExists("Budget"));
}

TEST(UserRegistry, MachineWideValuesAreSkipped) {
  testsupport::TempDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  RecordingLogSink log;
  UserRegistry machine(UserRegistry::LocalMachine);
  ASSERT_TRUE(machine.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane", true));
  machine.WriteString("DisplayVersion", "1.0");
  EXPECT_FALSE(machine.ValueExists("DisplayVersion"));
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines[0].contains("Uninstall\\Orvane\\DisplayVersion"));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

class TfrmPlaced : public QWidget {};

TEST(FormStorage, PlacementAndValuesLiveInTheWindowsSection) {
  testsupport::TempDir dir;
  const QString forms = dir.file("orvane_forms.ini");
  {
    QMainWindow w;
    FormStorage fs(&w);
    fs.SetIniFileName(forms);
    fs.SetIniSection("FMain");
    fs.SetActive(true);
    w.resize(700, 410);
    w.move(30, 40);
    fs.WriteInteger("Budget", 2);
    fs.WriteString("OutDir", "/srv/out");
    w.show();
    w.close();  // saves
  }
  IniFile ini(forms);
  EXPECT_EQ(ini.ReadInteger("FMain", "Width", 0), 700);
  EXPECT_EQ(ini.ReadInteger("FMain", "Height", 0), 410);
  EXPECT_EQ(ini.ReadInteger("FMain", "Budget", 0), 2);

  QMainWindow again;
  FormStorage fs(&again);
  fs.SetIniFileName(forms);
  fs.SetIniSection("FMain");
  fs.SetActive(true);
  again.show();  // restores
  EXPECT_EQ(again.size(), QSize(700, 410));
  EXPECT_EQ(fs.ReadString("OutDir"), "/srv/out");
  EXPECT_EQ(fs.ReadInteger("Missing", 1), 1);
}

TEST(FormStorage, InactiveStorageTouchesNothing) {
  testsupport::TempDir dir;
  QWidget w;
  FormStorage fs(&w);
  fs.SetIniFileName(dir.file("f.ini"));
  fs.WriteInteger("FormW", 10);
  EXPECT_EQ(fs.ReadInteger("FormW", 357), 357);
  EXPECT_FALSE(QFile::exists(dir.file("f.ini")));
  EXPECT_EQ(fs.IniSection(), "QWidget");  // the window's class name
}

TEST(SingleInstance, SecondInstanceRaisesTheFirstAndStops) {
  const QString title = QStringLiteral("Орване тест %1").arg(QCoreApplication::applicationPid());
  SingleInstance first;
  QSignalSpy raised(&first, &SingleInstance::activateRequested);
  EXPECT_FALSE(first.ActivatePrevious(title));
  SingleInstance second;
  EXPECT_TRUE(second.ActivatePrevious(title));
  EXPECT_TRUE(raised.wait(3000));

  // The restart gives up the title: a new instance with it runs.
  first.Retitle("3115");
  SingleInstance third;
  EXPECT_FALSE(third.ActivatePrevious(title));
  EXPECT_NE(SingleInstance::ServerName(title), SingleInstance::ServerName(title + "x"));
}

}  // namespace
