// The print server's settings file: sections, sub-sections, comments and quoted values.
#include "printserver/pellidor_ini_file.h"

#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/file_errors.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::TPellidorIniFile;

TEST(PellidorIniFile, ReadsByTheFilesRules) {
  const testsupport::TempDir dir;
  dir.write(QStringLiteral("Brinly.ini"), win1251::fromUnicode(QStringLiteral(
                                              "top=before any header\r\n"
                                              "[Common]\r\n"
                                              "  CountViewer   =   2   \r\n"
                                              "Zero=\"0\"\r\n"
                                              "Pair=\"\"\r\n"
                                              "Lone=\"\r\n"
                                              "Single='x'\r\n"
                                              "Mixed=\"x'\r\n"
                                              "Blank=\r\n"
                                              ";Comment=1\r\n"
                                              "; a=1\r\n"
                                              "Имя=Значение\r\n"
                                              "{sub}\r\n"
                                              "inner=in sub\r\n"
                                              "[COMMON]\r\n"
                                              "CountViewer=9\r\n"
                                              "Second=never read\r\n"
                                              "[Other]\n"
                                              "a=1\n"
                                              "a=2\n")));
  const TPellidorIniFile ini(dir.file(QStringLiteral("Brinly.ini")));
  const struct {
    const char* section;
    const char* name;
    const char* expected;
  } cases[] = {
      {"common", "countviewer", "2"},      // blanks around "=" and the value; case of both names
      {"Common", "Zero", "0"},             // quotes stripped
      {"Common", "Pair", ""},              // two quotes: empty, not the default
      {"Common", "Lone", ""},              // one quote: empty
      {"Common", "Single", "x"},
      {"Common", "Mixed", "\"x'"},         // unequal quotes stay
      {"Common", "Blank", "default"},      // an empty value gives the default
      {"Common", ";Comment", "default"},   // a comment line is never a setting
      {"Common", "; a", "default"},
      {"Common", "a", "default"},
      {"Common", "имя", "Значение"},
      {"Common", "Second", "default"},     // the second header's lines are not read
      {"Common.sub", "inner", "in sub"},   // a sub-section after [Common]
      {"Common", "inner", "default"},
      {"", "top", "before any header"},    // lines before any header
      {"Other", "a", "1"},                 // the first setting of the name
      {"Missing", "a", "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.name), QStringLiteral("default")),
              QString::fromUtf8(c.expected))
        << c.section << " / " << c.name;
  EXPECT_EQ(ini.sectionNames(), QStringList({QStringLiteral("Common"), QStringLiteral("Other")}));
}

TEST(PellidorIniFile, NoFileNameGivesNoSectionsAndAMissingFileRaises) {
  const TPellidorIniFile none;
  EXPECT_EQ(none.ReadString(QStringLiteral("Common"), QStringLiteral("CountViewer"), QStringLiteral("0")), u"0");
  const testsupport::TempDir dir;
  EXPECT_THROW(TPellidorIniFile(dir.file(QStringLiteral("absent.ini"))), EFOpenError);
}

TEST(PellidorIniFile, ValueByName) {
  const QStringList lines = {QStringLiteral("no setting"), QStringLiteral(" Key = a=b "), QStringLiteral("key=second")};
  EXPECT_EQ(brinly::GetValueByName(lines, QStringLiteral("KEY")), u" a=b ");
  EXPECT_EQ(brinly::GetValueByName(lines, QStringLiteral("other")), u"");
}

}  // namespace
