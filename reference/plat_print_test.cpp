// The older payment-order form on the demo database, read through the report layer's
// recording filter: the two modes, off-system orders, accounts, amounts, the purpose and the
// generated classification columns; the registry that the register windows call.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTemporaryDir>

#include "core/window_openers.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_filter.h"
#include "paydocs/paydocs_test_helpers.h"
#include "reference/plat_print.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/pdf_words.h"

namespace {

class PlatPrintTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    dm->CurrencyCode = 933;
  }
  // Prints the document through the registry as the register window does and reads the pages.
  std::unique_ptr<qrtest::RecordingFilter> Print(int docId, int mode) {
    std::unique_ptr<qrtest::RecordingFilter> out;
    const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString& ini) {
      sections << section + QLatin1Char(' ') + ini;
      orientations << int(printer.Orientation);
      printer.Generate();
      out = qrtest::Record(printer);
    });
    RegisterReferenceWindows();
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmPlatPrint"), {docId, mode}));
    SetQRPreviewOpener(previous);
    return out;
  }
  QStringList sections;
  QList<int> orientations;
};

TEST_F(PlatPrintTest, ModesOffSystemOrdersAccountsAmountsAndThePurposeAsTheFormPrintsThem) {
  // The demo order: three lines, a 28-character beneficiary account, 933, both codes.
  const auto full = Print(6501, 0);
  ASSERT_TRUE(full);
  const QStringList page = full->PageTexts(0);
  ASSERT_EQ(full->pages, 1) << page.join(u'|').toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №")));
  EXPECT_TRUE(page.contains(QStringLiteral("0401600031")));
  EXPECT_TRUE(page.contains(QStringLiteral("651")));
  EXPECT_TRUE(page.contains(QStringLiteral("09.05.2024")));
  EXPECT_TRUE(page.contains(QStringLiteral("1 800,00=")));
  EXPECT_TRUE(page.contains(QStringLiteral("BY11 AKBB 3012 0000 0000 0000 0001")));
  EXPECT_TRUE(full->FindPrefix(QStringLiteral("Назначение платежа: (OTHR, 1, 10101)  Оплата услуг связи по счету № 48 за")));
  EXPECT_TRUE(full->FindPrefix(QStringLiteral("Одна тысяча восемьсот")) || full->FindPrefix(QStringLiteral("Одна")));
  EXPECT_TRUE(page.contains(QStringLiteral("Гл")));
  EXPECT_TRUE(page.contains(QStringLiteral("Кт")));
  EXPECT_EQ(page.count(QStringLiteral("600,00")), 3);
  EXPECT_EQ(page.mid(page.indexOf(QStringLiteral("Эл")) + 1, 12).join(u' '), QStringLiteral("600,00 10 9 1 1 1 0 0 1 1 10 3"));
  EXPECT_FALSE(page.contains(QStringLiteral("Заполняется банком")));
  EXPECT_FALSE(page.contains(QStringLiteral("Подпись исполнителя ")));
  EXPECT_EQ(page.count(QStringLiteral("x")), 2);  // "Несрочный" and "ПЛ"
  EXPECT_EQ(sections, QStringList{QStringLiteral("DefaultPrinter ") + AppIniPath});
  EXPECT_EQ(orientations, QList<int>{0});

  // Without classification: the bank part and the signatures, no rows.
  const auto official = Print(6501, 2);
  const QStringList page2 = official->PageTexts(0);
  EXPECT_TRUE(page2.contains(QStringLiteral("Заполняется банком")));
  EXPECT_TRUE(page2.contains(QStringLiteral("Подпись исполнителя ")));
  EXPECT_FALSE(page2.contains(QStringLiteral("Гл")));
  EXPECT_FALSE(page2.contains(QStringLiteral("600,00")));

  // An off-system order without lines prints the bank part in mode 0; its purpose has no codes.
  const auto offSystem = Print(6503, 0);
  const QStringList page3 = offSystem->PageTexts(0);
  EXPECT_TRUE(page3.contains(QStringLiteral("Заполняется банком")));
  EXPECT_FALSE(page3.contains(QStringLiteral("Гл")));
  EXPECT_TRUE(offSystem->Find(QStringLiteral("Назначение платежа: Перечисление членских взносов ")));

  // 974: the amount as the field shows it, the words without kopecks; a 13-character account as stored.
  dm->CurrencyCode = 974;
  Exec(QStringLiteral("update PAYMENTDOC set ACCOUNTPROVIDER = '3012000000001', ALLSUMM = 1800.57 where ID = 6503"));
  const auto byn = Print(6503, 0);
  EXPECT_TRUE(byn->Find(QStringLiteral("3012000000001")));
  const qrtest::ExportedText* words = byn->FindPrefix(QStringLiteral("Одна тысяча восемьсот"));
  ASSERT_TRUE(words);
  EXPECT_FALSE(words->text.contains(QStringLiteral("коп")));
  EXPECT_FALSE(byn->FindPrefix(QStringLiteral("1 800,57")));

  // A register without a row asks for DocId 0: an empty order, and nothing raised.
  const auto none = Print(0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pages, 1);
  EXPECT_TRUE(none->Find(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №")));
}

TEST_F(PlatPrintTest, GeneratedColumnsStandInReportPixelsForBudgetOneAndTheSocialFund) {
  const auto columns = [](TfrmPlatPrint& f) {
    QStringList out;
    for (const auto& e : f.QRSubDetail1->Elements())
      if (auto* t = dynamic_cast<TQRDBText*>(e.get()))
        out << QStringLiteral("%1@%2+%3").arg(t->DataField).arg(qRound(t->Left * 96 / 25.4)).arg(qRound(t->Width * 96 / 25.4));
    return out;
  };
  const TQRPreviewOpener previous = SetQRPreviewOpener([](TQRPrinter&, const QString&, const QString&) {});
  TfrmPlatPrint older;
  older.PrintDoc(6501, 0);
  // 190 mm of band are 718 report pixels: SUMMITEM from 395 to 708.
  EXPECT_EQ(columns(older), (QStringList{"SUMMITEM@395+313", "CHAPTER@170+18", "SECTION@188+18", "SUBSECTION@206+18",
                                         "DVIEW@224+18", "PARAGRAPH@242+18", "PROGRAM@260+18", "SUBPROGRAM@278+18",
                                         "Grp@296+33", "ARTICLE@329+18", "SUBARTICLE@347+18", "ITEM@365+30"}));
  EXPECT_NEAR(older.qrlSumma->Left + older.qrlSumma->Width, older.qrdbSummItem->Left + older.qrdbSummItem->Width, 1e-9);
  EXPECT_EQ(older.qrlSumma->Alignment, TQRAlignment::taRightJustify);
  dm->Budget = 5;
  TfrmPlatPrint fund;
  fund.PrintDoc(6501, 0);
  const QStringList fundColumns = columns(fund);
  EXPECT_FALSE(fundColumns.join(u' ').contains(QStringLiteral("Grp")));
  EXPECT_TRUE(fundColumns.contains(QStringLiteral("ITEM@332+45")));
  SetQRPreviewOpener(previous);
}

TEST_F(PlatPrintTest, ThePdfStandsTheFormCodeWhereThePartPutsItAndTheFacesAreLiberation) {
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("older.pdf"));
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString&, const QString&) {
    printer.Generate();
    ASSERT_TRUE(printer.ExportToPdf(pdf));
    const QString folder = testsupport::TestOutputFolder(QStringLiteral("plat_print"));
    printer.PageImage(0, 4).save(folder + QStringLiteral("/older-page1.png"));
  });
  TfrmPlatPrint form;
  form.PrintDoc(6501, 0);
  SetQRPreviewOpener(previous);
  bool found = false;
  for (const auto& w : testsupport::PdfWords(pdf))
    if (w.text == QStringLiteral("0401600031")) {
      found = true;
      EXPECT_NEAR(w.xMin / testsupport::kPointsPerMm, 189, 1.5);
      EXPECT_NEAR(w.yMin / testsupport::kPointsPerMm, 15, 1.5);
    }
  EXPECT_TRUE(found);
  TQRFont times;
  times.Name = QStringLiteral("Times New Roman");
  TQRFont arial;
  arial.Name = QStringLiteral("Arial");
  EXPECT_EQ(QFontInfo(times.ToQFont()).family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(QFontInfo(arial.ToQFont()).family(), QStringLiteral("Liberation Sans"));
}

}  // namespace
