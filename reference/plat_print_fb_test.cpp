// The payment order with actual payer and beneficiary on the demo database, read through the
// report layer's recording filter: sheets, the copy mark and the requested date, modes and
// off-system orders, the referred documents' band, a payer without a treasury account, the
// kept instance and an order that does not exist.
#include <gtest/gtest.h>

#include "core/window_openers.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_filter.h"
#include "paydocs/paydocs_test_helpers.h"
#include "reference/plat_print_fb.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/pdf_words.h"

namespace {

class PlatPrintFBTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    dm->CurrencyCode = 933;
    RegisterReferenceWindows();
  }
  void TearDown() override {
    ReleaseReferenceWindows();
    paytest::DemoDatabase::TearDown();
  }
  std::unique_ptr<qrtest::RecordingFilter> Print(int docId, int mode) {
    std::unique_ptr<qrtest::RecordingFilter> out;
    const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString&) {
      EXPECT_EQ(section, QStringLiteral("DefaultPrinter"));
      EXPECT_EQ(printer.Orientation, TPrinterOrientation::poPortrait);
      printer.Generate();
      out = qrtest::Record(printer);
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmPlatPrintFB"), {docId, mode}));
    SetQRPreviewOpener(previous);
    return out;
  }
  // A copy of the demo order of 10.05.2024 with `rows` classification lines and `refs`
  // referred documents.
  void Order(int id, int rows, int refs, const QString& viewOperation = QStringLiteral("01")) {
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, NAMEORG, DOCNUMBER, PERSONALNUMBER, "
                        "DOCDATE, DOCCODE, ALLSUMM, ASSIGNMENT1, ASSIGNMENT2, ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS, "
                        "BANKCODEPROVIDER, ACCOUNTPROVIDER, NAMEPROVIDER, UNPPROVIDER, NAMEBANKPROVIDER, VIEWOPERATION, "
                        "ORDERSYMBOL, DATECOMMIDITY, UNN2, BENEFICIARYSTATUS, KODPUR, KODKNP, FBENEF_UNN, FBENEF_STATUS, "
                        "FBENEF_NAME, CURRENCYCODE, SOURCE, STATEDOCCODE, USERNAME) select %1, SETID, FINID, OWNERID, "
                        "ORGANIZATION, NAMEORG, %1, %1, DOCDATE, DOCCODE, ALLSUMM, ASSIGNMENT1, ASSIGNMENT2, "
                        "ASSIGNMENTSYMBOL, NALOGFLAG, MASKFS, BANKCODEPROVIDER, ACCOUNTPROVIDER, NAMEPROVIDER, "
                        "UNPPROVIDER, NAMEBANKPROVIDER, '%2', ORDERSYMBOL, DATECOMMIDITY, UNN2, BENEFICIARYSTATUS, "
                        "KODPUR, KODKNP, FBENEF_UNN, FBENEF_STATUS, FBENEF_NAME, CURRENCYCODE, SOURCE, STATEDOCCODE, "
                        "USERNAME from PAYMENTDOC where ID = 6502")
             .arg(id)
             .arg(viewOperation));
    for (int i = 1; i <= rows; ++i)
      Exec(QStringLiteral("insert into PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, "
                          "PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM) values (%1, %2, 10, 9, 1, 1, 1, "
                          "0, 0, %3, 10, 3, 0, 10.00)")
               .arg(id * 100 + i)
               .arg(id)
               .arg(i));
    for (int i = 1; i <= refs; ++i)
      Exec(QStringLiteral("insert into PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) values "
                          "(%1, 1, '2024-05-02', 'Н%2')")
               .arg(id)
               .arg(i));
  }
};

TEST_F(PlatPrintFBTest, OnePageOrderHasNoSheetLineAndTheFormsTextsStandInIt) {
  const auto r = Print(6502, 0);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->pages, 1);
  const QStringList page = r->PageTexts(0);
  EXPECT_FALSE(r->FindPrefix(QStringLiteral("Лист:")));
  for (const char* t : {"Копия", "ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № :", "Дата :", "NORM", "BYN", "SLEV", "Счёт №:", "Статуc и УНП:",
                        "Запрашиваемая дата исполнения:", "Подписи плательщика:", "подпись уполномоченного лица"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t;
  EXPECT_TRUE(page.contains(QStringLiteral("1 800,00")));
  EXPECT_TRUE(page.contains(QStringLiteral("INN190000001")));  // the actual payer
  EXPECT_TRUE(page.contains(QStringLiteral("153 001 749")));   // the beneficiary's bank through its mask
  EXPECT_TRUE(page.contains(QStringLiteral("BY11 AKBB 3012 0000 0000 0000 0001")));
  EXPECT_TRUE(page.contains(QStringLiteral("153 001 749")));
  EXPECT_EQ(page.count(QStringLiteral("600,00")), 3);
  EXPECT_TRUE(r->FindPrefix(QStringLiteral("Одна тысяча восемьсот")));
  // "Статуc" with a Latin "c" for the payers, a Cyrillic "с" for the beneficiaries.
  EXPECT_EQ(page.count(QStringLiteral("Статуc и УНП:")), 2);
  EXPECT_EQ(page.count(QStringLiteral("Статус и УНП:")), 2);
}

TEST_F(PlatPrintFBTest, TwentyRowsRunToTwoSheetsWithTheCopyMarkOnBothAndTheDateOnTheFirst) {
  Order(7001, 20, 1);
  const auto r = Print(7001, 0);
  ASSERT_EQ(r->pages, 2);
  EXPECT_TRUE(r->Find(QStringLiteral("Лист: 1 Листов: 2"), 0));
  EXPECT_TRUE(r->Find(QStringLiteral("Лист: 2 Листов: 2"), 1));
  EXPECT_TRUE(r->Find(QStringLiteral("Копия"), 0));
  EXPECT_TRUE(r->Find(QStringLiteral("Копия"), 1));
  EXPECT_TRUE(r->Find(QStringLiteral("Запрашиваемая дата исполнения:"), 0));
  EXPECT_FALSE(r->Find(QStringLiteral("Запрашиваемая дата исполнения:"), 1));
  int rows = 0;
  for (const auto& t : r->added) rows += t.text == QStringLiteral("10,00");
  EXPECT_EQ(rows, 20);
  // The article groups of budget 1.
  EXPECT_TRUE(r->Find(QStringLiteral("1")));
}

TEST_F(PlatPrintFBTest, ModeTwoAndOffSystemOrdersPrintNoClassification) {
  Order(7002, 3, 0, QStringLiteral("99"));
  for (const auto& [id, mode] : {std::pair{6502, 2}, std::pair{7002, 0}}) {
    const auto r = Print(id, mode);
    SCOPED_TRACE(id);
    EXPECT_FALSE(r->Find(QStringLiteral("Гл")));
    EXPECT_FALSE(r->Find(QStringLiteral("600,00")));
    EXPECT_FALSE(r->Find(QStringLiteral("10,00")));
    EXPECT_TRUE(r->Find(QStringLiteral("Ссылочный документ:")));
    EXPECT_TRUE(r->Find(QStringLiteral("Подписи плательщика:")));
  }
}

TEST_F(PlatPrintFBTest, ReferredDocumentsSizeTheirBandAndTheKeptFormShowsTheLatestDocument) {
  const int expected[] = {64, 64, 45, 60, 75};
  for (int n = 1; n <= 5; ++n) {
    Order(7100 + n, 1, n);
    const auto r = Print(7100 + n, 0);
    SCOPED_TRACE(n);
    TfrmPlatPrintFB* form = frmPlatPrintFB();
    ASSERT_TRUE(form);
    EXPECT_NEAR(form->QRSubDetailRef->Height, ReportPixelsToMm(expected[n - 1]), 1e-9);
    EXPECT_NEAR(form->DivD->Height, form->QRSubDetailRef->Height, 1e-9);
    EXPECT_EQ(form->RdMemo->Lines.size(), n);
    EXPECT_TRUE(r->Find(QStringLiteral("1 Н%1 02.05.2024").arg(n)));
    EXPECT_TRUE(r->Find(QString::number(7100 + n)));
  }
  // One instance served every print.
  TfrmPlatPrintFB* kept = frmPlatPrintFB();
  Print(6502, 0);
  EXPECT_EQ(frmPlatPrintFB(), kept);
}

TEST_F(PlatPrintFBTest, APayerWithoutATreasuryAccountAndAMissingOrderPrintEmptyFields) {
  Exec(QStringLiteral("update TREASURYSACCOUNTS set STATECODE = 0 where FINID = 90100 and BUDGET = 1"));
  const auto r = Print(6502, 0);
  EXPECT_TRUE(r->Find(QStringLiteral("INN")));  // the payer's UNP is empty after its prefix
  EXPECT_FALSE(r->Find(QStringLiteral("Управление казначейства по г. Минску")));
  EXPECT_FALSE(r->FindPrefix(QStringLiteral("BY00")));
  const auto none = Print(0, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pages, 1);
  EXPECT_TRUE(none->Find(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № :")));
}

}  // namespace

namespace {

TEST_F(PlatPrintFBTest, ThePdfStandsTheCopyMarkAndTheTitleWhereThePartPutsThem) {
  testsupport::TempDir out;
  const QString pdf = out.file(QStringLiteral("newer.pdf"));
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString&, const QString&) {
    printer.Generate();
    ASSERT_TRUE(printer.ExportToPdf(pdf));
    printer.PageImage(0, 4).save(testsupport::TestOutputFolder(QStringLiteral("plat_print")) + QStringLiteral("/newer-page1.png"));
  });
  TWindowOpeners::Instance().Open(QStringLiteral("TfrmPlatPrintFB"), {6502, 0});
  SetQRPreviewOpener(previous);
  std::map<QString, std::pair<double, double>> at;
  for (const auto& w : testsupport::PdfWords(pdf))
    if (!at.count(w.text)) at[w.text] = {w.xMin / testsupport::kPointsPerMm, w.yMin / testsupport::kPointsPerMm};
  // Margin 20 mm left, none on top; the page header is 20 mm high.
  ASSERT_TRUE(at.count(QStringLiteral("Копия")));
  EXPECT_NEAR(at[QStringLiteral("Копия")].first, 187, 1.5);
  EXPECT_NEAR(at[QStringLiteral("Копия")].second, 3, 1.5);
  ASSERT_TRUE(at.count(QStringLiteral("ПЛАТЕЖНОЕ")));
  EXPECT_NEAR(at[QStringLiteral("ПЛАТЕЖНОЕ")].first, 21, 1.5);
  EXPECT_NEAR(at[QStringLiteral("ПЛАТЕЖНОЕ")].second, 20, 1.5);
}

}  // namespace
