// Names and files of the working folder, and the batch trailer.
#include "printserver/work_files.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "common/codec.h"
#include "common/file_errors.h"
#include "tools/testsupport/testsupport.h"

namespace {

using namespace brinly;

TEST(WorkFiles, NumberedAndFreeNames) {
  const testsupport::TempDir dir;
  const QString folder = dir.path() + u'/';
  EXPECT_EQ(NumberedFileName(folder), folder + QStringLiteral("99999.xml"));
  dir.write(QStringLiteral("99999.xml"), "x");
  EXPECT_EQ(NumberedFileName(dir.path()), folder + QStringLiteral("99998.xml"));

  // A file that can be deleted is; a folder cannot, so "1" goes before the extension.
  dir.write(QStringLiteral("b.pdf"), "old");
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("b.pdf")), folder + QStringLiteral("b.pdf"));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("b.pdf")));
  QDir(folder).mkdir(QStringLiteral("a.pdf"));
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("a.pdf")), folder + QStringLiteral("a1.pdf"));
  QDir(folder).mkdir(QStringLiteral("a1.pdf"));
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("a.pdf")), folder + QStringLiteral("a11.pdf"));
  QDir(folder).mkdir(QStringLiteral("noext"));
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("noext")), folder + QStringLiteral("noext1"));
  // A link is removed as a link, never followed.
  dir.write(QStringLiteral("target"), "kept");
  QFile::link(folder + QStringLiteral("target"), folder + QStringLiteral("link.pdf"));
  QFile::link(folder + QStringLiteral("missing"), folder + QStringLiteral("dangling.pdf"));
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("link.pdf")), folder + QStringLiteral("link.pdf"));
  EXPECT_EQ(MakeFreeFileName(folder + QStringLiteral("dangling.pdf")), folder + QStringLiteral("dangling.pdf"));
  EXPECT_FALSE(QFileInfo(folder + QStringLiteral("dangling.pdf")).isSymLink());
  EXPECT_EQ(dir.read(QStringLiteral("target")), QByteArray("kept"));
}

TEST(WorkFiles, NameRules) {
  EXPECT_EQ(ShortPdfName(QStringLiteral("/w/report.abcdef")), QStringLiteral("/w/REPORT.ABCDEF.PDF"));
  EXPECT_EQ(ShortPdfName(QStringLiteral("/w/") + QStringLiteral("отчет").repeated(8) + QStringLiteral(".abcdefgh")),
            QStringLiteral("/w/") + QStringLiteral("ОТЧЕТ").repeated(6) + QStringLiteral(".PDF"));
  EXPECT_EQ(ShortPdfName(QStringLiteral("/w/book.xlsx")), QStringLiteral("/w/book.xlsx"));
  EXPECT_EQ(ShortPdfName(QStringLiteral("/w.abcdefg/book")), QStringLiteral("/w.abcdefg/book"));
  EXPECT_EQ(UpperFileExt(QStringLiteral("/a.b/file.dbf")), QStringLiteral(".DBF"));
  EXPECT_EQ(UpperFileExt(QStringLiteral("/a.b/file")), QString());
  EXPECT_EQ(RemoveDashes(QStringLiteral("/a-b/c-d-e.pdf")), QStringLiteral("/a-b/cde.pdf"));
}

TEST(WorkFiles, NamesOfThePdfCopy) {
  const struct {
    QString path, source, copy, batchCopy;
  } cases[] = {
      // Blanks become "_" in the file name only: the folder stays as it is.
      {QStringLiteral("/my w/my doc.v2.pdf"), QStringLiteral("/my w/MY_DOC_V2_PDF.PDF"), QStringLiteral("/my w/my doc.v2~.pdf"),
       QStringLiteral("/out/my doc.v2~.pdf")},
      {QStringLiteral("/w/contract.docx"), QStringLiteral("/w/CONTRACT_DOCX.DOCX"), QStringLiteral("/w/contract~.pdf"),
       QStringLiteral("/out/contract~.pdf")},
      {QStringLiteral("/w-1/act-2-b.pdf"), QStringLiteral("/w-1/ACT-2-B_PDF.PDF"), QStringLiteral("/w-1/act2b~.pdf"),
       QStringLiteral("/out/act2b~.pdf")},
      {QStringLiteral("/w.x/README"), QStringLiteral("/w.x/README"), QStringLiteral("/w.x/README~.pdf"),
       QStringLiteral("/out/README~.pdf")},
      {QStringLiteral("/w/счёт.pdf"), QStringLiteral("/w/СЧЁТ_PDF.PDF"), QStringLiteral("/w/счёт~.pdf"), QStringLiteral("/out/счёт~.pdf")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfNameSource(c.path), c.source) << c.path.toStdString();
    EXPECT_EQ(CopyPdfPath(c.path, {}), c.copy) << c.path.toStdString();
    EXPECT_EQ(CopyPdfPath(c.path, QStringLiteral("/out/")), c.batchCopy) << c.path.toStdString();
  }
  // The copy named after the name source: dashes go, the extension becomes "~.pdf".
  EXPECT_EQ(CopyPdfPath(PdfNameSource(QStringLiteral("/my w/act-1.v2.pdf")), {}), QStringLiteral("/my w/ACT1_V2_PDF~.pdf"));
}

TEST(WorkFiles, SizeOfAFile) {
  const testsupport::TempDir dir;
  dir.write(QStringLiteral("f"), "12345");
  EXPECT_EQ(GetFileSizeOf(dir.file(QStringLiteral("f"))), 5);
  EXPECT_THROW(GetFileSizeOf(dir.file(QStringLiteral("none"))), EFOpenError);
}

TEST(WorkFiles, DailyCleanUp) {
  const testsupport::TempDir dir;
  const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
  const auto make = [&](const QString& name, bool old) {
    dir.write(name, "x");
    if (!old) return;
    QFile f(dir.file(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(yesterday, QFileDevice::FileModificationTime));
  };
  make(QStringLiteral("x.pdf"), true);
  make(QStringLiteral("old.EXE"), true);
  make(QStringLiteral(".hidden"), true);
  make(QStringLiteral("old.exe"), true);
  make(QStringLiteral("old.dll"), true);
  make(QStringLiteral("today.pdf"), false);
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  CleanWorkFolder(dir.path(), QDate::currentDate());
  QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(left, QStringList({QStringLiteral("old.dll"), QStringLiteral("old.exe"), QStringLiteral("sub"),
                               QStringLiteral("today.pdf")}));
  CleanWorkFolder(dir.file(QStringLiteral("missing")), QDate::currentDate());  // nothing to do, no error
}

TEST(WorkFiles, BatchTrailer) {
  const QByteArray xml = "<?xml version=\"1.0\"?><TEDoc/>";
  const QByteArray big = xml + QByteArray(300, ' ');
  const struct {
    const char* name;
    QByteArray text;
    qsizetype at;
    QString folder;
  } cases[] = {
      {"none", big, -1, {}},
      {"short text", xml + "###/home/u/out", xml.size(), QStringLiteral("/home/u/out")},
      {"at the end of a long text", big + "###/out", big.size(), QStringLiteral("/out")},
      {"ends at a NUL", xml + "###/out\0rest", xml.size(), QStringLiteral("/out")},
      // The window of 254 bytes leaves room for 251 characters after "###".
      {"251 characters", xml + "###" + QByteArray(251, 'f'), xml.size(), QString(251, u'f')},
      {"252 characters", xml + "###" + QByteArray(252, 'f'), -1, {}},
      {"Cyrillic folder", xml + "###" + win1251::fromUnicode(QStringLiteral("/дом")), xml.size(), QStringLiteral("/дом")},
      {"further than 254 bytes from the end", xml + "###/out" + QByteArray(260, ' '), -1, {}},
  };
  for (const auto& c : cases) {
    const BatchTrailer t = FindBatchTrailer(c.text);
    EXPECT_EQ(t.at, c.at) << c.name;
    EXPECT_EQ(t.folder, c.folder) << c.name;
  }
}

TEST(WorkFiles, RecordCountOfATable) {
  QByteArray header(32, '\0');
  header[4] = char(0xAD);
  header[5] = char(0x0D);
  header[6] = char(0x01);
  EXPECT_EQ(DbfRecordCount(header), 0x10DADu);
  EXPECT_EQ(DbfRecordCount("short"), 0u);
}

}  // namespace
