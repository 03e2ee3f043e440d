#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "framework/qr_export.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_filter.h"
#include "framework/qr_test_report.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using qrtest::PaymentsReport;
using qrtest::RecordingFilter;

struct PlacedText {
  QString text;
  float x, y, w, h;
  TQRAlignment alignment;
};

std::vector<PlacedText> texts(const TQRPrinter& printer, int page) {
  std::vector<PlacedText> out;
  const TQRPreparedReport& r = printer.Report();
  for (const TQRPageItem& it : r.Pages.at(size_t(page)).Items)
    if (it.kind == TQRPageItem::Text)
      out.push_back({TQRPreparedReport::ItemText(it, page + 1, r.PageCount()), it.x, it.y, it.w, it.h, it.alignment});
  return out;
}

const PlacedText* find(const std::vector<PlacedText>& list, const QString& text) {
  for (const PlacedText& t : list)
    if (t.text == text) return &t;
  return nullptr;
}

QStringList textsOnly(const TQRPrinter& printer, int page) {
  QStringList out;
  for (const PlacedText& t : texts(printer, page)) out << t.text;
  return out;
}

struct Payments {
  data::MemTable table;
  explicit Payments(int rows, int groupSize = 10) { qrtest::FillPayments(table, rows, groupSize); }
};

QString outputFolder(const QString& name) { return testsupport::TestOutputFolder(name); }

TEST(ReportLayout, ListReportBreaksPagesRepeatsHeadersAndCarriesTheTotal) {
  Payments p(100);
  p.table.SetRecNo(5);
  PaymentsReport rep(&p.table);
  rep.Prepare();
  const TQRPrinter& printer = *rep.QRPrinter();
  ASSERT_EQ(printer.PageCount(), 3);

  const auto page1 = texts(printer, 0);
  const auto page2 = texts(printer, 1);
  const auto page3 = texts(printer, 2);
  for (const auto& page : {page1, page2, page3}) {
    EXPECT_TRUE(find(page, QStringLiteral("Список платежей")));
    EXPECT_TRUE(find(page, QStringLiteral("Получатель")));
  }
  // 41 rows of 6 mm fit between the headers (10 + 15 + 7 mm) and the footer.
  ASSERT_TRUE(find(page1, "41"));
  EXPECT_FALSE(find(page1, "42"));
  const PlacedText* first = find(page2, "42");
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->x, 10);
  EXPECT_FLOAT_EQ(first->y, 32.5f);
  const PlacedText* amount = find(page2, QStringLiteral("4 221,00"));
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->alignment, TQRAlignment::taRightJustify);
  EXPECT_FLOAT_EQ(amount->x + amount->w, 200);
  EXPECT_TRUE(find(page3, "100"));
  EXPECT_TRUE(find(page3, QStringLiteral("507 525,00")));  // 100,50 × (1 + … + 100)
  EXPECT_FALSE(find(page2, QStringLiteral("Итого")));
  // The footer's page macros are put in when a page is painted or exported.
  const PlacedText* footer = find(page2, QStringLiteral("стр. 2 - 3 "));
  ASSERT_TRUE(footer);
  EXPECT_FLOAT_EQ(footer->y, 297 - 10 - 8 + 1);
  EXPECT_EQ(p.table.RecNo(), 5);
}

TEST(ReportLayout, GroupsPrintTheirHeadersFootersAndOwnSums) {
  Payments p(25, 10);
  PaymentsReport rep(&p.table);
  TQRGroup* group = rep.AddGroup(QStringLiteral("GRP"), 6);
  group->Add<TQRDBText>(0, 0, 40, 5, QStringLiteral("GRP"));
  group->FooterBand = rep.AddBand(TQRBandType::rbGroupFooter, 6);
  TQRExpr* sum = group->FooterBand->Add<TQRExpr>(140, 0, 50, 5, QStringLiteral("SUM(AMOUNT)"));
  sum->Mask = QStringLiteral("#,##0.00");
  sum->ResetAfterPrint = true;
  TQRExpr* count = group->FooterBand->Add<TQRExpr>(100, 0, 30, 5, QStringLiteral("COUNT"));
  count->ResetAfterPrint = true;
  rep.Prepare();
  ASSERT_EQ(rep.QRPrinter()->PageCount(), 1);
  const QStringList all = textsOnly(*rep.QRPrinter(), 0);
  auto at = [&](const QString& s) { return all.indexOf(s); };
  // Header, its rows, its footer, then the next group.
  EXPECT_LT(at(QStringLiteral("Г1")), at("1"));
  EXPECT_LT(at("10"), at(QStringLiteral("5 527,50")));
  EXPECT_LT(at(QStringLiteral("5 527,50")), at(QStringLiteral("Г2")));
  EXPECT_LT(at(QStringLiteral("Г2")), at("11"));
  EXPECT_GE(at(QStringLiteral("15 577,50")), 0);
  EXPECT_LT(at("25"), at(QStringLiteral("11 557,50")));
  EXPECT_EQ(all.count("10"), 3);  // the row, and the counts of the first two groups
  EXPECT_EQ(all.count("5"), 2);   // the row, and the count of the last group
  EXPECT_GE(at(QStringLiteral("32 662,50")), 0);  // the summary is not reset
}

TEST(ReportLayout, GroupHeaderComesAgainOnANewPageWhenAskedTo) {
  Payments p(100, 60);
  PaymentsReport rep(&p.table);
  TQRGroup* group = rep.AddGroup(QStringLiteral("GRP"), 6);
  group->Add<TQRDBText>(0, 0, 40, 5, QStringLiteral("GRP"));
  group->ReprintOnNewPage = true;
  rep.Prepare();
  ASSERT_GE(rep.QRPrinter()->PageCount(), 2);
  const auto page2 = texts(*rep.QRPrinter(), 1);
  const PlacedText* header = find(page2, QStringLiteral("Г1"));
  ASSERT_TRUE(header);
  EXPECT_FLOAT_EQ(header->y, 32);  // right under the column header
}

TEST(ReportLayout, PageBreaksForcedTooTallAndStretchedBands) {
  {
    // A band taller than the page is split across pages: it starts under the row before it
    // and goes on under the next page's headers; nothing reaches into the page footer.
    Payments p(2);
    PaymentsReport rep(&p.table);
    rep.Detail->Height = 400;
    rep.Prepare();
    const TQRPreparedReport& r = rep.QRPrinter()->Report();
    ASSERT_EQ(r.PageCount(), 4);
    EXPECT_TRUE(find(texts(*rep.QRPrinter(), 0), "1"));
    EXPECT_TRUE(find(texts(*rep.QRPrinter(), 1), "2"));
    const float footerTop = 297 - 10 - 8;
    for (int page = 0; page < r.PageCount(); ++page)
      for (const TQRPageItem& it : r.Pages[size_t(page)].Items)
        EXPECT_TRUE(it.y >= footerTop - 0.01f || it.y + it.h <= footerTop + 0.01f) << "page " << page + 1 << " y " << it.y << " h " << it.h;
  }
  {
    // A forced new page leaves the first record with the page's headers and title.
    Payments p(4);
    PaymentsReport rep(&p.table);
    TQRBand* title = rep.AddBand(TQRBandType::rbTitle, 10);
    title->Add<TQRLabel>(0, 0, 100, 6, QStringLiteral("КОПИЯ"));
    rep.Detail->ForceNewPage = true;
    rep.Prepare();
    ASSERT_EQ(rep.QRPrinter()->PageCount(), 4);
    EXPECT_TRUE(find(texts(*rep.QRPrinter(), 0), QStringLiteral("КОПИЯ")));
    EXPECT_TRUE(find(texts(*rep.QRPrinter(), 0), "1"));
    EXPECT_FALSE(find(texts(*rep.QRPrinter(), 1), QStringLiteral("КОПИЯ")));
  }
  {
    // A word-wrapped field stretches its band, and the next row moves down with it.
    Payments p(2);
    PaymentsReport rep(&p.table);
    rep.Name->Width = TQRTextMeasure().Width(rep.Name->Font, QStringLiteral("Получатель")) + 1;
    rep.Name->WordWrap = true;
    rep.Name->AutoStretch = true;
    rep.Prepare();
    const auto page = texts(*rep.QRPrinter(), 0);
    const PlacedText* name = find(page, QStringLiteral("Получатель\n1"));
    ASSERT_TRUE(name);
    const PlacedText* second = find(page, "2");
    ASSERT_TRUE(second);
    EXPECT_GT(second->y - find(page, "1")->y, 6.5f);
    EXPECT_FLOAT_EQ(second->y - find(page, "1")->y, name->h + 0.5f);
  }
}

TEST(ReportLayout, EmptyDataSetAndEventsThatLeaveBandsOut) {
  {
    Payments p(0);
    PaymentsReport rep(&p.table);
    rep.Prepare();
    ASSERT_EQ(rep.QRPrinter()->PageCount(), 1);
    EXPECT_TRUE(find(texts(*rep.QRPrinter(), 0), QStringLiteral("0,00")));
    rep.PrintIfEmpty = false;
    rep.Prepare();
    EXPECT_EQ(rep.QRPrinter()->PageCount(), 0);
  }
  Payments p(10);
  PaymentsReport rep(&p.table);
  int seen = 0;
  rep.Detail->BeforePrint = [&](TQRBand&, bool& print) {
    ++seen;
    print = p.table.FieldByName("ID").AsInteger() % 2 == 0;
  };
  rep.Amount->OnPrint = [](TQRPrintable&, QString& value) { value = QStringLiteral("≈") + value; };
  rep.Prepare();
  const auto page = texts(*rep.QRPrinter(), 0);
  EXPECT_EQ(seen, 10);
  EXPECT_FALSE(find(page, "1"));
  EXPECT_TRUE(find(page, "2"));
  EXPECT_TRUE(find(page, QStringLiteral("≈201,00")));
  // Sums count only the rows that were printed.
  EXPECT_TRUE(find(page, QStringLiteral("3 015,00")));  // 100,50 × (2 + 4 + … + 10)
}

TEST(ReportLayout, ErrorsSayWhatIsWrongAndLeaveNoPages) {
  Payments p(3);
  PaymentsReport rep(&p.table);
  rep.Prepare();
  ASSERT_EQ(rep.QRPrinter()->PageCount(), 1);
  rep.Name->DataField = QStringLiteral("NOSUCH");
  try {
    rep.Prepare();
    FAIL() << "no error";
  } catch (const TQRError& e) {
    EXPECT_TRUE(e.message().contains("NOSUCH")) << e.message().toStdString();
  }
  EXPECT_EQ(rep.QRPrinter()->PageCount(), 0);
  rep.Name->DataField = QStringLiteral("NAME");
  rep.Total->Expression = QStringLiteral("SUM(NAME)");
  EXPECT_THROW(rep.Prepare(), TQRError);
  rep.Total->Expression = QStringLiteral("SUM(AMOUNT");
  EXPECT_THROW(rep.Prepare(), TQRError);
  rep.Total->Expression = QStringLiteral("MAX(AMOUNT)");
  p.table.Close();
  EXPECT_THROW(rep.Prepare(), TQRError);
}

TEST(ReportLayout, CompositeReportAppendsPagesAndNumbersThemThrough) {
  Payments a(100), b(10);
  PaymentsReport first(&a.table), second(&b.table);
  TQRCompositeReport composite;
  composite.ReportTitle = QStringLiteral("Сводный");
  composite.OnAddReports = [&](TQRCompositeReport& c) {
    c.Reports.push_back(&first);
    c.Reports.push_back(&second);
  };
  composite.Prepare();
  const TQRPrinter& printer = *composite.QRPrinter();
  ASSERT_EQ(printer.PageCount(), 4);
  EXPECT_TRUE(find(texts(printer, 3), QStringLiteral("стр. 4 - 4 ")));
  EXPECT_TRUE(find(texts(printer, 3), QStringLiteral("5 527,50")));
  // Prepared again, the list is made anew, not doubled.
  composite.Prepare();
  EXPECT_EQ(composite.QRPrinter()->PageCount(), 4);
}

TEST(ReportLayout, ChildBandsFollowTheirParentAndSubDetailsWithoutDataPrintOncePerRecord) {
  Payments p(3);
  PaymentsReport rep(&p.table);
  rep.Summary->Enabled = false;
  TQRBand* child = rep.AddChild(rep.Detail, 5);
  child->Add<TQRLabel>(0, 0, 40, 4, QStringLiteral("дочерняя"));
  TQRBand* grandChild = rep.AddChild(child, 5);
  grandChild->Add<TQRLabel>(0, 0, 40, 4, QStringLiteral("внучка"));
  EXPECT_THROW(rep.AddChild(rep.Detail, 5), TQRError);  // one child per band
  // A child has its own event; leaving it out keeps its child out too.
  int childCalls = 0;
  child->BeforePrint = [&](TQRBand&, bool& print) { print = ++childCalls != 2; };
  TQRSubDetail* once = rep.AddSubDetail(nullptr, 5);
  once->Add<TQRLabel>(0, 0, 40, 4, QStringLiteral("один раз"));
  rep.Prepare();
  const QStringList page = textsOnly(*rep.QRPrinter(), 0);
  const QStringList expected{"1", "Получатель 1", "100,50", "дочерняя", "внучка", "один раз",
                             "2", "Получатель 2", "201,00", "один раз",
                             "3", "Получатель 3", "301,50", "дочерняя", "внучка", "один раз"};
  const qsizetype start = page.indexOf("1");
  ASSERT_GE(start, 0);
  EXPECT_EQ(page.mid(start, expected.size()), expected);
  EXPECT_EQ(childCalls, 3);
}

TEST(ReportLayout, TextForSeveralPagesOnlyIsEmptyInAOnePageReportAndKeptInTheFile) {
  for (const int rows : {10, 100}) {
    Payments p(rows);
    PaymentsReport rep(&p.table);
    TQRLabel* sheet = rep.PageHeader->Add<TQRLabel>(150, 2, 40, 5, QStringLiteral("Лист: &[Page] Листов: &[Pages]"));
    sheet->Macros = true;
    sheet->MultiPageOnly = true;
    rep.Prepare();
    TQRPrinter& printer = *rep.QRPrinter();
    const auto filter = qrtest::Record(printer);
    if (rows == 10) {
      ASSERT_EQ(printer.PageCount(), 1);
      EXPECT_FALSE(filter->FindPrefix(QStringLiteral("Лист:")));
      continue;
    }
    ASSERT_EQ(printer.PageCount(), 3);
    EXPECT_TRUE(filter->Find(QStringLiteral("Лист: 1 Листов: 3"), 0));
    EXPECT_TRUE(filter->Find(QStringLiteral("Лист: 3 Листов: 3"), 2));
    // The report file keeps the flag: a loaded page of a three-page report prints the line.
    testsupport::TempDir dir;
    const QString file = dir.path() + QStringLiteral("/r.qrp");
    ASSERT_TRUE(printer.Save(file));
    TQRPrinter loaded;
    ASSERT_TRUE(loaded.Load(file));
    bool flagged = false;
    for (const TQRPageItem& it : loaded.Report().Pages[0].Items) flagged |= (it.flags & TQRPageItem::kMultiPageOnly) != 0;
    EXPECT_TRUE(flagged);
    loaded.Report().Pages.resize(1);
    EXPECT_FALSE(qrtest::Record(loaded)->FindPrefix(QStringLiteral("Лист:")));
  }
}

TEST(ReportFile, SavedReportLoadsBackPageForPageAndDamageIsRefused) {
  testsupport::TempDir dir;
  Payments p(100);
  PaymentsReport rep(&p.table);
  rep.Prepare();
  const QString file = dir.file("list.QRP");
  QString error;
  ASSERT_TRUE(rep.QRPrinter()->Save(file, &error)) << error.toStdString();

  TQRPrinter loaded;
  ASSERT_TRUE(loaded.Load(file, &error)) << error.toStdString();
  ASSERT_EQ(loaded.PageCount(), 3);
  EXPECT_EQ(loaded.Report().Title, QStringLiteral("Список платежей"));
  EXPECT_EQ(loaded.Report().Fonts.size(), rep.QRPrinter()->Report().Fonts.size());
  for (int i = 0; i < 3; ++i) {
    const auto a = texts(*rep.QRPrinter(), i);
    const auto b = texts(loaded, i);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].text, b[k].text);
      EXPECT_EQ(a[k].x, b[k].x);
      EXPECT_EQ(a[k].y, b[k].y);
    }
  }

  const QByteArray bytes = dir.read("list.QRP");
  struct Case {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"truncated", bytes.left(bytes.size() / 2)},
      {"not a report", QByteArray("PK\x03\x04 something else")},
      {"empty", QByteArray()},
      {"huge count", bytes.left(8) + QByteArray("\0\0\0\0\xff\xff\xff\xff", 8)},
  };
  for (const Case& c : cases) {
    dir.write("bad.QRP", c.content);
    EXPECT_FALSE(loaded.Load(dir.file("bad.QRP"), &error)) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
    EXPECT_EQ(loaded.PageCount(), 3) << c.name;
  }
  EXPECT_FALSE(loaded.Load(dir.file("missing.QRP"), &error));
}

using testsupport::kPointsPerMm;
using testsupport::PdfWord;

std::vector<PdfWord> pdfWords(const QString& pdf) { return testsupport::PdfWords(pdf); }

const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page) {
  return testsupport::FindPdfWord(words, text, page);
}

TEST(ReportPdf, TextsStandWhereTheReportPutsThemAndPagesCanBeLookedAt) {
  Payments p(100);
  PaymentsReport rep(&p.table);
  rep.Prepare();
  const QString folder = outputFolder(QStringLiteral("report-pdf"));
  const QString pdf = folder + QStringLiteral("/payments.pdf");
  QString error;
  ASSERT_TRUE(rep.QRPrinter()->ExportToPdf(pdf, &error)) << error.toStdString();
  const auto words = pdfWords(pdf);
  ASSERT_FALSE(words.empty());
  // Page numbers in the words' list start at 1 (what comes before the first page is 0).
  const PdfWord* title = findWord(words, QStringLiteral("Список"), 1);
  ASSERT_TRUE(title);
  EXPECT_NEAR(title->xMin, 10 * kPointsPerMm, 1.5);
  EXPECT_NEAR(title->yMin, 12 * kPointsPerMm, 2.5);
  const PdfWord* row = findWord(words, "42", 2);
  ASSERT_TRUE(row);
  EXPECT_NEAR(row->xMin, 10 * kPointsPerMm, 1.5);
  EXPECT_NEAR(row->yMin, 32.5 * kPointsPerMm, 2.5);
  // Right-aligned sums end at the column's right edge, 200 mm from the paper's left.
  const PdfWord* cents = findWord(words, QStringLiteral("221,00"), 2);
  ASSERT_TRUE(cents);
  EXPECT_NEAR(cents->xMax, 200 * kPointsPerMm, 1.5);
  const PdfWord* pages = findWord(words, "3", 3);
  ASSERT_TRUE(pages);
  EXPECT_NEAR(pages->yMin, 280 * kPointsPerMm, 2.5);

  QProcess png;
  png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                                         folder + QStringLiteral("/page")});
  ASSERT_TRUE(png.waitForFinished(30000));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/page-1.png")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/page-3.png")));
}

TEST(ReportPrint, PrintsTheChosenPagesAsManyTimesAsAskedAndNeedsAPrinter) {
  testsupport::TempDir dir;
  Payments p(100);
  PaymentsReport rep(&p.table);
  rep.Prepare();
  TQRPrinter& printer = *rep.QRPrinter();
  printer.FirstPage = 2;
  printer.LastPage = 3;
  printer.Copies = 2;
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  device.setOutputFileName(dir.file("printed.pdf"));
  QString error;
  ASSERT_TRUE(printer.PrintTo(device, &error)) << error.toStdString();
  const auto words = pdfWords(dir.file("printed.pdf"));
  EXPECT_TRUE(findWord(words, "42", 1));
  EXPECT_TRUE(findWord(words, "100", 2));
  EXPECT_TRUE(findWord(words, "42", 3));
  EXPECT_TRUE(findWord(words, "100", 4));
  EXPECT_FALSE(findWord(words, "1", 1));

  TQRSystemPrinter::OverridePrinters(TQRSystemPrinter::PrinterList{});
  printer.RefreshPrinters();
  EXPECT_FALSE(printer.Print(&error));
  EXPECT_EQ(error, QStringLiteral("Не выбран принтер для печати"));
  TQRSystemPrinter::OverridePrinters(std::nullopt);

  const QImage image = printer.PageImage(0, 2);
  EXPECT_EQ(image.size(), QSize(420, 594));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 500);
}

TEST(ReportExport, FilterGetsEveryTextWithItsAnchorFontAndAlignmentPageByPage) {
  Payments p(100);
  PaymentsReport rep(&p.table);
  rep.Name->Width = TQRTextMeasure().Width(rep.Name->Font, QStringLiteral("Получатель")) + 1;
  rep.Name->WordWrap = true;
  rep.Name->AutoStretch = true;
  rep.Prepare();
  RecordingFilter filter(QStringLiteral("x.rec"));
  QString error;
  ASSERT_TRUE(rep.QRPrinter()->ExportToFilter(filter, &error));
  const int pages = rep.QRPrinter()->PageCount();
  ASSERT_GE(pages, 3);
  EXPECT_EQ(filter.calls.front(), QStringLiteral("begin 2100x2970"));
  EXPECT_EQ(filter.calls.count(QStringLiteral("page")), pages);
  EXPECT_EQ(filter.calls.count(QStringLiteral("flush")), pages);
  EXPECT_EQ(filter.calls.back(), QStringLiteral("end"));
  ASSERT_TRUE(filter.Find(QStringLiteral("Список платежей")));
  EXPECT_TRUE(filter.Find(QStringLiteral("Список платежей"))->font.Bold);
  const qrtest::ExportedText* amount = filter.Find(QStringLiteral("100,50"));
  ASSERT_TRUE(amount);
  EXPECT_FLOAT_EQ(amount->x, 2000);  // right-aligned: the right edge
  EXPECT_FLOAT_EQ(amount->y, 325);
  // A broken text comes line by line, one line height apart.
  auto line1 = std::find_if(filter.added.begin(), filter.added.end(),
                            [](const qrtest::ExportedText& t) { return t.text == QStringLiteral("Получатель") && t.y == 325; });
  ASSERT_NE(line1, filter.added.end());
  EXPECT_FLOAT_EQ(line1->x, 350);
  const auto line2 = line1 + 1;
  ASSERT_NE(line2, filter.added.end());
  EXPECT_EQ(line2->text, "1");
  EXPECT_NEAR(line2->y - line1->y, TQRTextMeasure().LineHeight(rep.Name->Font) * 10, 0.01);
  EXPECT_TRUE(filter.Find(QStringLiteral("стр. 1 - %1 ").arg(pages)));
}

TEST(ReportExport, LibraryOffersTheReportFileFirstAndFiltersInTheirOrder) {
  TQRExportFilterLibrary& lib = TQRExportFilterLibrary::Instance();
  const size_t before = lib.Filters().size();
  lib.Add<RecordingFilter>();
  lib.Add({QStringLiteral("Другой"), QStringLiteral("OTH"), nullptr});
  ASSERT_EQ(lib.Filters().size(), before + 2);
  EXPECT_TRUE(lib.SaveDialogFilter().startsWith(QStringLiteral("Файлы отчета (*.QRP)|*.QRP")));
  EXPECT_TRUE(lib.SaveDialogFilter().endsWith(QStringLiteral("|Запись (*.REC)|*.REC|Другой (*.OTH)|*.OTH")));
  auto made = lib.Filters()[before].Create(QStringLiteral("out.rec"));
  EXPECT_EQ(made->FileName(), QStringLiteral("out.rec"));
  lib.Remove(QStringLiteral("Запись"));
  lib.Remove(QStringLiteral("Другой"));
  EXPECT_EQ(lib.Filters().size(), before);
}

}  // namespace
