// The ".flt" files of the table report of financing: how a line is read, what is written, the
// default file made on first use, the line ends, and the like texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "common/codec.h"
#include "core/winapierror.h"
#include "reference/fin_table_filter.h"
#include "tools/testsupport/testsupport.h"

namespace {

TEST(FinTableFilterTest, LinesReadAsTheGridsFilterTexts) {
  struct Case {
    const char* line;
    std::optional<TColumnFilterLine> expected;
  };
  const Case cases[] = {
      {"PROGRAM==null", TColumnFilterLine{"PROGRAM", "=null"}},
      {"PARAGRAPH=<>null", TColumnFilterLine{"PARAGRAPH", "<>null"}},
      {"  ARTICLE= =5  ", TColumnFilterLine{"ARTICLE", "=5"}},
      {"ARTICLE=  =5", TColumnFilterLine{"ARTICLE", "=5"}},
      {"ITEM = >3 = rest", TColumnFilterLine{"ITEM", ">3"}},
      {"ORGNAME=школа 'a'; drop table X", TColumnFilterLine{"ORGNAME", "школа 'a'; drop table X"}},
      {"no equals sign", std::nullopt},
      {"=5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFilterLine(QString::fromUtf8(c.line)), c.expected) << c.line;
  EXPECT_EQ(FilterFileLines({{"PARAGRAPH", "<>null"}, {"PROGRAM", ""}, {"", "=1"}, {"PROGRAM", "=null"}}),
            QStringList({"PARAGRAPH=<>null", "PROGRAM==null"}));
  EXPECT_TRUE(FilterFileLines({{"PROGRAM", ""}}).isEmpty());
}

TEST(FinTableFilterTest, FilesAreMadeOnFirstUseAndWrittenWithCrLf) {
  testsupport::TempDir dir;
  const QString name = dir.file(QStringLiteral("FormTableRepFin.flt"));
  EXPECT_EQ(ReadFilterFile(name, DefaultFinTableFilter()), QStringList({"PARAGRAPH=<>null", "PROGRAM==null"}));
  QFile made(name);
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  EXPECT_EQ(made.readAll(), QByteArray("PARAGRAPH=<>null\r\nPROGRAM==null\r\n"));
  made.close();

  WriteFilterFile(name, {QStringLiteral("ORGNAME=ШКОЛА")});
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  EXPECT_EQ(made.readAll(), win1251::fromUnicode(u"ORGNAME=ШКОЛА\r\n"));
  made.close();
  EXPECT_EQ(ReadFilterFile(name, DefaultFinTableFilter()), QStringList({"ORGNAME=ШКОЛА"}));

  // A file written elsewhere with LF ends reads the same.
  ASSERT_TRUE(made.open(QIODevice::WriteOnly | QIODevice::Truncate));
  made.write("A=1\nB==2\n");
  made.close();
  EXPECT_EQ(ReadFilterFile(name, DefaultFinTableFilter()), QStringList({"A=1", "B==2"}));

  WriteFilterFile(name, {});
  EXPECT_EQ(QFileInfo(name).size(), 0) << "no filtered column: an empty file";
  EXPECT_THROW(WriteFilterFile(dir.file(QStringLiteral("missing/x.flt")), {QStringLiteral("A=1")}), EWinAPIError);
}

}  // namespace
