#include "core/ibdatabase_ini.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

#include "common/winutils.h"
#include "core/ini_file.h"
#include "common/program_folder.h"
#include "core/secret.h"
#include "db/database.h"
#include "tools/testsupport/test_database.h"

namespace {

// A "Hash21" value as another computer would store it.
QString storedOn(const QString& computer, const QString& password) {
  // Built by hand: the scrambler refuses a "!" in the text of a pass phrase.
  const QString phrase = RandomPhrase().chopped(1) + computer + u'!';
  return phrase + SecEncrypt(phrase, password + QChar(2) + computer + QChar(2) + RandomPhrase());
}

TEST(TIBDatabaseINI, ConnectsWithTheStoredLoginToTheServer) {
  ORVANE_REQUIRE_SERVER();
  testsupport::TestDatabase tdb(testsupport::DbMode::Server);
  testsupport::TempDir folder;
  SetProgramFolder(folder.path());
  IniFile ini(folder.file("orvane.ini"));
  ini.WriteString("DB Settings", "database", tdb.connectionString());
  ini.WriteString("DB Settings", "user_name", tdb.user());
  ini.WriteString("DB Settings", "Hash21", TIBDatabaseINI::EncodePassword(tdb.password()));
  ini.WriteString("DB Settings", "lc_ctype", "WIN1251");

  db::Database conn;
  TIBDatabaseINI binding;
  binding.SetDatabase(&conn);
  binding.SetSection("DB Settings");
  binding.SetFileName("ORVANE.INI");  // read in lower case from the program folder
  EXPECT_EQ(binding.Username(), tdb.user());
  // The main data module puts the decoded password in place before applying.
  binding.SetPassword(TIBDatabaseINI::DecodePassword(binding.Password()));
  EXPECT_EQ(binding.Password(), tdb.password());
  binding.ApplyToDatabase(&conn);
  EXPECT_EQ(conn.databaseName(), tdb.connectionString());
  conn.open();
  EXPECT_TRUE(conn.connected());
  EXPECT_EQ(conn.info().userNames.value(0).toUpper(), tdb.user().toUpper());
  conn.close();
}

TEST(TIBDatabaseINI, PasswordIsBoundToTheComputer) {
  const QString here = LocalComputerName();
  EXPECT_EQ(TIBDatabaseINI::DecodePassword(storedOn(here, "secret")), "secret");
  EXPECT_EQ(TIBDatabaseINI::DecodePassword(storedOn(here + "B", "secret")), "");
  EXPECT_EQ(TIBDatabaseINI::DecodePassword(storedOn("A!B", "secret")), "");  // a "!" breaks the phrase
  EXPECT_EQ(TIBDatabaseINI::DecodePassword("no phrase at all"), "");
  EXPECT_EQ(TIBDatabaseINI::DecodePassword(""), "");
  EXPECT_NE(TIBDatabaseINI::EncodePassword("same"), TIBDatabaseINI::EncodePassword("same"));
}

TEST(TIBDatabaseINI, PathsSectionsAndMissingFiles) {
  testsupport::TempDir folder;
  SetProgramFolder(folder.path());
  TIBDatabaseINI b;
  EXPECT_EQ(b.Section(), "Database Settings");
  EXPECT_EQ(b.ResolvedIniPath(), "");
  b.SetFileName("/elsewhere/Conf/ORVANE.INI");
  EXPECT_EQ(b.ResolvedIniPath(), folder.path() + "/orvane.ini");
  // The program folder's file in whatever letter case it has, as for the program's own files.
  folder.write("Orvane.Ini", "[Database Settings]\r\nuser_name=FromMixedCase\r\n");
  EXPECT_EQ(b.ResolvedIniPath(), folder.path() + "/Orvane.Ini");
  b.LoadFromIni();
  EXPECT_EQ(b.Username(), "FromMixedCase");
  QFile::remove(folder.file("Orvane.Ini"));
  b.SetUseAppPath(ipoPathRelative);
  EXPECT_EQ(b.ResolvedIniPath(), folder.path() + "//elsewhere/Conf/ORVANE.INI");
  b.SetUseAppPath(ipoPathNone);
  EXPECT_EQ(b.ResolvedIniPath(), "/elsewhere/Conf/ORVANE.INI");
  try {
    b.SetSection("");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Section name can not be empty");
  }
  // A missing file or section leaves the values as they were.
  b.SetUsername("kept");
  b.LoadFromIni();
  EXPECT_EQ(b.Username(), "kept");
  IniFile(folder.file("s.ini")).WriteString("Other", "user_name", "x");
  b.SetUseAppPath(ipoPathToServer);
  b.SetFileName("s.ini");
  EXPECT_EQ(b.Username(), "kept");
  // A present section replaces all five, missing keys with empty texts.
  IniFile(folder.file("s.ini")).WriteString("Database Settings", "user_name", "U");
  b.LoadFromIni();
  EXPECT_EQ(b.Username(), "U");
  EXPECT_EQ(b.CharacterSet(), "");
}

TEST(TIBDatabaseINI, ParametersAreReplacedNotDoubled) {
  db::Database conn;
  conn.setParams({"password=old", "user_name=SYSDBA"});
  TIBDatabaseINI b;
  b.SetDatabase(&conn);
  b.SetPassword("new");
  b.SetSQLRole("ADMIN");
  b.SetCharacterSet("WIN1251");
  conn.setDatabaseName("kept");
  b.ApplyToDatabase(&conn);  // empty name and user leave theirs alone
  EXPECT_EQ(conn.databaseName(), "kept");
  EXPECT_EQ(conn.params(), (QStringList{"password=new", "user_name=SYSDBA", "sql_role_name=ADMIN", "lc_ctype=WIN1251"}));
  b.SetParam("password", "  ");
  EXPECT_EQ(conn.params(), (QStringList{"user_name=SYSDBA", "sql_role_name=ADMIN", "lc_ctype=WIN1251"}));
  b.RemoveParam("sql_role");
  EXPECT_EQ(conn.params(), (QStringList{"user_name=SYSDBA", "lc_ctype=WIN1251"}));
  // Another connection than the bound one gets the values itself.
  db::Database other;
  b.ApplyToDatabase(&other);
  EXPECT_TRUE(other.params().contains("password=new"));
  EXPECT_FALSE(conn.params().contains("password=new"));
}

}  // namespace
