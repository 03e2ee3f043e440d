#include "mail/mail_listener.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/user_registry.h"
#include "mail/mail_data.h"
#include "mail/mail_services_impl.h"
#include "mail/orvane_mail_listener.h"
#include "tools/testsupport/testsupport.h"

namespace {

// The registry of the test's own: every process of the run has a home of its own.
QVariant RegistryValue(const QString& name) {
  UserRegistry reg;
  if (!reg.OpenKey(TMailListener::SettingsKey(), false) || !reg.ValueExists(name)) return {};
  return reg.ReadString(name);
}

void WriteRegistry(const QString& name, const QVariant& value) {
  UserRegistry reg;
  ASSERT_TRUE(reg.OpenKey(TMailListener::SettingsKey(), true));
  if (value.typeId() == QMetaType::Bool)
    reg.WriteBool(name, value.toBool());
  else if (value.typeId() == QMetaType::Int)
    reg.WriteInteger(name, value.toInt());
  else
    reg.WriteString(name, value.toString());
}

TEST(MailListener, DefaultsUntilTheRegistryHoldsValues) {
  TMailListener fresh;
  EXPECT_EQ(fresh.InFolders.Strings(), QStringList{".\\MailIn"});
  EXPECT_EQ(fresh.OutFolders.Strings(), QStringList{".\\MailOut"});
  EXPECT_EQ(fresh.ArchivePath, ".\\MailArchive");
  EXPECT_EQ(fresh.ErrorPath, ".\\MailError");
  EXPECT_FALSE(fresh.AutoCheck);
  EXPECT_FALSE(fresh.FoldersChanged);

  WriteRegistry("MailIn", "\"/srv/mail/in box\";/srv/mail/in2");
  WriteRegistry("MailArchive", " '/srv/arch' ");
  WriteRegistry("AutoCheck", true);
  WriteRegistry("AutoCheckInterval", 15);
  WriteRegistry("AllBudget", true);
  TMailListener read;
  EXPECT_EQ(read.InFolders.Strings(), (QStringList{"/srv/mail/in box", "/srv/mail/in2"}));
  EXPECT_EQ(read.OutFolders.Strings(), QStringList{".\\MailOut"}) << "a missing value keeps its default";
  EXPECT_EQ(read.ArchivePath, "/srv/arch");
  EXPECT_TRUE(read.AutoCheck);
  EXPECT_EQ(read.AutoCheckInterval, 15);
  EXPECT_TRUE(read.AllBudget);
  EXPECT_FALSE(read.FoldersChanged);
}

TEST(MailListener, FolderChangesAreUnquotedAndMarked) {
  TMailListener l;
  l.InFolders.Assign({"  \"/srv/in\"  ", "key=/srv/in2"});
  EXPECT_EQ(l.InFolders.Strings(), (QStringList{"/srv/in", "key=/srv/in2"}));
  EXPECT_TRUE(l.FoldersChanged);
  l.SaveSettings();
  EXPECT_FALSE(l.FoldersChanged);
  l.SetErrorPath(" \"/srv/err\" ");
  EXPECT_EQ(l.ErrorPath, "/srv/err");
  EXPECT_TRUE(l.FoldersChanged);
  EXPECT_TRUE(l.SetAutoCheck(true));
  EXPECT_TRUE(l.AutoCheck);
}

TEST(MailListener, SaveWritesFoldersOnlyWhenTheyChanged) {
  TMailListener l;
  l.AutoCheckInterval = 7;
  l.SaveSettings();
  EXPECT_FALSE(RegistryValue("MailIn").isValid()) << "unchanged folders are not written";
  EXPECT_EQ(RegistryValue("AutoCheckInterval").toInt(), 7);
  EXPECT_EQ(RegistryValue("AutoCheck").toInt(), 0);
  EXPECT_EQ(RegistryValue("AllBudget").toInt(), 0);

  l.OutFolders.Assign({"/srv/out one"});
  l.SetArchivePath("/srv/arch");
  l.SaveSettings();
  EXPECT_EQ(RegistryValue("MailOut").toString(), "\"/srv/out one\"");
  EXPECT_EQ(RegistryValue("MailArchive").toString(), "/srv/arch");
  EXPECT_EQ(TMailListener().OutFolders.Strings(), QStringList{"/srv/out one"}) << "read back by the next listener";
}

// The main data module's copy of the mail folders, without a database.
class TreasuryListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file("orvane.ini"));
    dm = std::make_unique<TDM>();
    DM = dm.get();
    data::MemTable& t = dm->cdsMailPath;
    t.AddFieldDef("DOMENNAME", data::FieldType::String, 100);
    t.AddFieldDef("DOMENCODE", data::FieldType::Integer);
    for (const char* f : {"MAILIN", "MAILOUT", "MAILARCH", "MAILERR"}) t.AddFieldDef(f, data::FieldType::String, 255);
    t.CreateTable();
    t.Open();
    row("Бухгалтерия", 11000, "/srv/buh/in", "", "/srv/buh/arch", "/srv/buh/err");
    row("Казначейство", 24000, ".\\MailIn", ".\\MailOut", ".\\MailArchive", ".\\MailErr");
    t.First();
  }
  void TearDown() override {
    dm.reset();
    AppIni.reset();
  }
  void row(const char* name, int code, const char* in, const char* out, const char* arch, const char* err) {
    data::MemTable& t = dm->cdsMailPath;
    t.Append();
    t.FieldByName("DOMENNAME").SetAsString(QString::fromUtf8(name));
    t.FieldByName("DOMENCODE").SetAsInteger(code);
    t.FieldByName("MAILIN").SetAsString(in);
    t.FieldByName("MAILOUT").SetAsString(out);
    t.FieldByName("MAILARCH").SetAsString(arch);
    t.FieldByName("MAILERR").SetAsString(err);
    t.Post();
  }
  testsupport::TempDir dir;
  std::unique_ptr<TDM> dm;
};

TEST_F(TreasuryListenerTest, DomainCodeLoadsTheDomainsFolders) {
  TOrvaneMailListener l;
  l.SetDomenCode(24000);
  EXPECT_EQ(l.InFolders.Strings(), QStringList{dir.path() + "/MailIn"});
  EXPECT_EQ(l.OutFolders.Strings(), QStringList{dir.path() + "/MailOut"});
  EXPECT_EQ(l.ArchivePath, dir.path() + "/MailArchive");
  EXPECT_EQ(l.ErrorPath, dir.path() + "/MailErr");
  EXPECT_FALSE(l.FoldersChanged);
  EXPECT_EQ(dm->cdsMailPath.FieldByName("DOMENCODE").AsInteger(), 11000) << "the shared copy stays on its row";

  l.SetDomenCode(11000);
  EXPECT_EQ(l.OutFolders.Count(), 0) << "an empty folder is not listed";
  l.SetDomenCode(26000);
  EXPECT_EQ(l.InFolders.Count(), 0);
  EXPECT_EQ(l.OutFolders.Count(), 0);
  EXPECT_EQ(l.DomenCode(), 26000);
}

TEST_F(TreasuryListenerTest, TheTreasuryListenerKeepsItsFoldersInTheDatabase) {
  TOrvaneMailListener l;
  l.SetDomenCode(24000);
  l.InFolders.Assign({"/elsewhere"});
  l.SetAllBudget(true);
  l.SaveSettings();
  EXPECT_FALSE(RegistryValue("MailIn").isValid());
  EXPECT_FALSE(RegistryValue("MailArchive").isValid());
  EXPECT_EQ(RegistryValue("AllBudget").toInt(), 1);
  EXPECT_FALSE(l.FoldersChanged);
}

TEST_F(TreasuryListenerTest, TheMailModuleHoldsTheTreasuryListener) {
  EXPECT_EQ(TreasuryListenerSettings(), nullptr) << "nothing before the implementation is installed";
  InstallMailServices();
  EXPECT_EQ(TreasuryListenerSettings(), nullptr) << "nothing before the module exists";
  {
    TMailData module;
    ASSERT_EQ(MailData, &module);
    EXPECT_EQ(module.Mail()->DomenCode(), 24000);
    EXPECT_EQ(TreasuryListenerSettings(), module.Mail());
    EXPECT_EQ(module.CreateListener(11000)->DomenCode(), 11000);
    EXPECT_EQ(module.CreateListener(25000)->DomenCode(), 24000) << "a domain without folders falls back";
  }
  EXPECT_EQ(MailData, nullptr);
  SetMailServices(nullptr);
}

}  // namespace
