#include "framework/qr_rtf_export.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "common/rtf_text.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_report.h"
#include "tools/testsupport/testsupport.h"

namespace {

const std::vector<TQRRTFExportFilter::FontFace> kFonts{{"Arial", 2}, {"Courier New", 3}, {"Times New Roman", 1}};

struct FixedFonts {
  FixedFonts() { TQRRTFExportFilter::OverrideFonts(kFonts); }
  ~FixedFonts() { TQRRTFExportFilter::OverrideFonts(std::nullopt); }
};

const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deftab720\\margl720\\margr720\\margt720\\margb720"
    "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}{\\f2\\froman Times New Roman;}}\r\n"
    "{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;\\red128\\green128\\blue0;"
    "\\red0\\green0\\blue128;\\red128\\green0\\blue128;\\red0\\green128\\blue128;\\red128\\green128\\blue128;"
    "\\red192\\green192\\blue192;\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;\\red192\\green192\\blue192;"
    "\\red128\\green128\\blue128;\\red255\\green255\\blue255;}\r\n"
    "\\deflang1033\r\n";

TQRFont font(const char* name = "Arial", double size = 10) {
  TQRFont f;
  f.Name = QString::fromLatin1(name);
  f.Size = size;
  return f;
}

// One export of an A4 page sequence; `pages` calls AddText for the page it is given.
QByteArray exportPages(const QString& file, int pageCount, const std::function<void(TQRRTFExportFilter&, int)>& page) {
  TQRRTFExportFilter filter(file);
  filter.BeginDocument(2100, 2970, TQRFont());
  for (int i = 0; i < pageCount; ++i) {
    filter.BeginPage();
    page(filter, i);
    filter.FlushPage();
  }
  filter.EndDocument();
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

TEST(RtfExport, WritesThePagesRowsTabStopsAndRunsByteForByte) {
  FixedFonts fixed;
  testsupport::TempDir dir;
  const QString file = dir.file(QStringLiteral("r.rtf"));
  using F = TQRRTFExportFilter;
  const QString prefix = QString(QChar(1)) + QChar(2) + QChar(3) + QChar(2) + QChar(1) + QStringLiteral("$$$_");
  struct Case {
    const char* name;
    int pages;
    std::function<void(F&, int)> add;
    QByteArray body;
  };
  const Case cases[] = {
      {"two written pages, one page break", 2,
       [](F& f, int i) { f.AddText(100, 200, font(), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("p%1").arg(i + 1)); },
       "\\pard\\plain\\sb364\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs20 p1{\\fs1\\par}}\r\n{\\page }\r\n"
       "\\pard\\plain\\sb364\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs20 p2{\\fs1\\par}}\r\n"},
      {"X order within a row, own tab stops; Y of the same point share a row", 1,
       [](F& f, int) {
         f.AddText(100, 300, font(), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("b"));
         f.AddText(50, 300.9, font(), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("a"));
       },
       "\\pard\\plain\\sb936\\tql\\tx-417\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs20 a\\tab\\plain\\f0\\fs20 b{\\fs1\\par}}\r\n"},
      {"bold red right-aligned 10 pt", 1,
       [](F& f, int) {
         TQRFont red = font("Times New Roman");
         red.Bold = true;
         red.Color = QColor(255, 0, 0);
         f.AddText(1000, 127, red, QColor(), TQRAlignment::taRightJustify, QStringLiteral("Итого"));
       },
       "\\pard\\plain\\tqr\\tx4969\r\n{\\plain\\tab\\plain\\f2\\fs20\\b\\cf9  \\'c8\\'f2\\'ee\\'e3\\'ee{\\fs1\\par}}\r\n"},
      {"black and unknown colours and an unknown face get no reference; centred 9 pt italic underlined", 1,
       [](F& f, int) {
         TQRFont odd = font("Nowhere Sans", 9);
         odd.Italic = odd.Underline = odd.StrikeOut = true;
         odd.Color = QColor(1, 2, 3);
         f.AddText(500, 500, odd, QColor(), TQRAlignment::taCenter, QStringLiteral("x"));
       },
       "\\pard\\plain\\sb2065\\tqc\\tx2135\r\n{\\plain\\tab\\plain\\fs18\\i\\ul\\strike x{\\fs1\\par}}\r\n"},
      {"prefixed text and a text below the page are dropped", 1,
       [&](F& f, int) {
         f.AddText(100, 200, font(), QColor(), TQRAlignment::taLeftJustify, prefix + QStringLiteral("скрыто"));
         f.AddText(100, 2980, font(), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("ниже"));
       },
       ""},
      {"an empty page after a written one still breaks", 2,
       [](F& f, int i) {
         if (i == 0) f.AddText(100, 200, font("Courier New"), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("a{b}\\c"));
       },
       "\\pard\\plain\\sb364\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f1\\fs20 a\\{b\\}\\\\c{\\fs1\\par}}\r\n{\\page }\r\n"},
      {"an empty first page writes no break", 2,
       [](F& f, int i) {
         if (i == 1) f.AddText(100, 200, font(), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("p2"));
       },
       "\\pard\\plain\\sb364\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs20 p2{\\fs1\\par}}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exportPages(file, c.pages, c.add).toStdString(), (kHeader + c.body + "\\par }\r\n").toStdString());
  }
}

TEST(RtfExport, SpaceAboveARowCountsTheLargestSizeMetOnThePage) {
  FixedFonts fixed;
  testsupport::TempDir dir;
  const QByteArray out = exportPages(dir.file(QStringLiteral("r.rtf")), 1, [](TQRRTFExportFilter& f, int) {
    f.AddText(100, 200, font("Arial", 20), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("big"));
    f.AddText(100, 260, font("Arial", 8), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("one"));
    f.AddText(100, 500, font("Arial", 8), QColor(), TQRAlignment::taLeftJustify, QStringLiteral("two"));
  });
  // 60 tenths below the big text: 340 twips less its 40 half-points × 10 and 50: no space.
  EXPECT_TRUE(out.contains("\\pard\\plain\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs16 one"));
  // 240 tenths further: nearest(1360.6) - 400 - 50 = 911.
  EXPECT_TRUE(out.contains("\\pard\\plain\\sb911\\tql\\tx-133\r\n{\\plain\\tab\\plain\\f0\\fs16 two"));
}

TEST(RtfExport, FontListNamesTheReportFacesAndIsSortedWithoutRegardToCase) {
  const auto fonts = TQRRTFExportFilter::InstalledFonts();
  ASSERT_FALSE(fonts.empty());
  for (size_t i = 1; i < fonts.size(); ++i)
    EXPECT_LT(QString::compare(fonts[i - 1].Name, fonts[i].Name, Qt::CaseInsensitive), 0) << fonts[i].Name.toStdString();
  auto classOf = [&](const char* name) {
    for (const auto& f : fonts)
      if (f.Name == QLatin1String(name)) return f.FamilyClass;
    return -1;
  };
  EXPECT_EQ(classOf("Times New Roman"), 1);
  EXPECT_EQ(classOf("Arial"), 2);
  EXPECT_EQ(classOf("Courier New"), 3);
  EXPECT_EQ(classOf("Liberation Serif"), 1);
}

TEST(RtfExport, RegisteredFilterExportsAReportThatAReaderCanOpen) {
  FixedFonts fixed;
  TQRExportFilterLibrary lib;
  lib.Add<TQRRTFExportFilter>();
  ASSERT_EQ(lib.Filters().size(), 1u);
  EXPECT_EQ(lib.SaveDialogFilter(), QStringLiteral("Файлы отчета (*.QRP)|*.QRP|RTF File (*.RTF)|*.RTF"));
  data::MemTable t;
  qrtest::FillPayments(t, 100);
  qrtest::PaymentsReport rep(&t);
  rep.Prepare();
  testsupport::TempDir dir;
  const QString file = dir.file(QStringLiteral("list.rtf"));
  auto filter = lib.Filters()[0].Create(file);
  QString error;
  ASSERT_TRUE(rep.QRPrinter()->ExportToFilter(*filter, &error)) << error.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_EQ(rtf.count("{\\page }\r\n"), rep.QRPrinter()->PageCount() - 1);
  EXPECT_TRUE(rtf.contains(RtfEscape(QStringLiteral("Получатель 100"))));
  EXPECT_TRUE(rtf.endsWith("\\par }\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.rtf"});
}

// A file-size limit makes the disk refuse part of the file, as a full disk would.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit lim = old;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST(RtfExport, AFailedWriteReportsTheErrorKeepsTheOlderFileAndLeavesNoTemporary) {
  FixedFonts fixed;
  data::MemTable t;
  qrtest::FillPayments(t, 3000);
  qrtest::PaymentsReport rep(&t);
  rep.Prepare();
  testsupport::TempDir dir;
  const QString file = dir.file(QStringLiteral("list.rtf"));
  dir.write(QStringLiteral("list.rtf"), "older");
  QString error;
  {
    FileSizeLimit limit(100 * 1024);
    TQRRTFExportFilter filter(file);
    EXPECT_FALSE(rep.QRPrinter()->ExportToFilter(filter, &error));
  }
  EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл"))) << error.toStdString();
  EXPECT_EQ(dir.read(QStringLiteral("list.rtf")), "older");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.rtf"});
  // A folder that does not exist fails at once.
  TQRRTFExportFilter nowhere(dir.file(QStringLiteral("no/such.rtf")));
  EXPECT_FALSE(rep.QRPrinter()->ExportToFilter(nowhere, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось создать файл"))) << error.toStdString();
}

}  // namespace
