// The change-notice form on the demo database: each mode's title, operation kinds, columns
// and amounts, the "Основание:" text, the return's own organisation, the amount column's edge,
// and the orientation the settings file keeps against the caller's.
#include <gtest/gtest.h>

#include "core/window_openers.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_filter.h"
#include "paydocs/paydocs_test_helpers.h"
#include "reference/print_alt.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/pdf_words.h"

namespace {

class PrintAltTest : public paytest::DemoDatabase {
 protected:
  void SetUp() override {
    paytest::DemoDatabase::SetUp();
    dm->CurrencyCode = 933;
    RegisterReferenceWindows();
  }
  // Previews through the registry as the browser does; the pages as a filter reads them.
  std::unique_ptr<qrtest::RecordingFilter> Print(int mode, int docId, int orientation = 1) {
    std::unique_ptr<qrtest::RecordingFilter> out;
    const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString&) {
      EXPECT_EQ(section, QStringLiteral("DefaultPrinter"));
      printer.Generate();
      orientations << int(printer.Report().Pages.front().Orientation);
      out = qrtest::Record(printer);
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmPrintAlt"), {mode, docId, orientation}));
    SetQRPreviewOpener(previous);
    return out;
  }
  QList<int> orientations;
};

TEST_F(PrintAltTest, EachModePrintsItsTitleLinesColumnsAndAmounts) {
  const auto posting = Print(0, 6501);
  ASSERT_TRUE(posting);
  EXPECT_TRUE(posting->Find(QStringLiteral("Извещение на изменение №")));
  // The kind is the database's fixed-width text: "Списано" keeps its padding blanks.
  EXPECT_TRUE(posting->FindPrefix(QStringLiteral("Списано")));
  EXPECT_TRUE(posting->Find(QStringLiteral("Зачислено")));
  EXPECT_TRUE(posting->Find(QStringLiteral("-250,00")));
  EXPECT_TRUE(posting->Find(QStringLiteral("КПБ")));
  EXPECT_TRUE(posting->Find(QStringLiteral("Пст")));
  EXPECT_FALSE(posting->Find(QStringLiteral("Группа")));  // budget 1
  EXPECT_TRUE(posting->Find(QStringLiteral("933")));
  EXPECT_TRUE(posting->Find(QStringLiteral("Перераспределение ассигнований между статьями")));
  EXPECT_EQ(orientations, QList<int>{1});

  const auto financing = Print(1, 6501);
  EXPECT_TRUE(financing->Find(QStringLiteral("Финансирование от ГГК №")));
  EXPECT_TRUE(financing->Find(QStringLiteral("ПСт")));
  EXPECT_FALSE(financing->Find(QStringLiteral("КПБ")));
  EXPECT_TRUE(financing->Find(QStringLiteral("1 234,50")));

  // A return prints its own organisation, not its line's.
  const auto ret = Print(2, 6501);
  EXPECT_TRUE(ret->Find(QStringLiteral("Возврат средств")));
  EXPECT_TRUE(ret->Find(QStringLiteral("1001")));
  EXPECT_FALSE(ret->Find(QStringLiteral("9999")));
  EXPECT_TRUE(ret->Find(QStringLiteral("ГУ \"Демонстрационное учреждение\"")));

  // 974: one decimal place where the amount has one; a zero prints empty.
  dm->CurrencyCode = 974;
  Exec(QStringLiteral("update VT_ALTCONSTRACTITEM set TOTALSUM = 0 where ID = 6502"));
  EXPECT_TRUE(Print(1, 6501)->Find(QStringLiteral("1 234,5")));
  const auto zero = Print(0, 6501);
  QStringList amounts;  // the texts anchored at the amount column's right edge
  for (const auto& t : zero->added)
    if (std::abs(t.x - (15 + ReportPixelsToMm(601, 0.6)) * 10) < 1 && t.text != QStringLiteral("Сумма")) amounts << t.text;
  EXPECT_EQ(amounts, QStringList{QStringLiteral("-250")});
}

TEST_F(PrintAltTest, ColumnsGroupsTheSocialFundAndTheAmountsEdge) {
  const TQRPreviewOpener previous = SetQRPreviewOpener([](TQRPrinter&, const QString&, const QString&) {});
  const auto units = [](double mm) { return mm * 96.0 * 0.6 / 25.4; };
  const auto column = [&](TfrmPrintAlt& f, const char* field) -> std::pair<int, int> {
    for (const auto& e : f.ItemBand->Elements())
      if (auto* t = dynamic_cast<TQRDBText*>(e.get()); t && t->DataField == QLatin1String(field))
        return {qRound(units(t->Left)), qRound(units(t->Width))};
    return {-1, -1};
  };
  for (const int budget : {1, 7, 5}) {
    dm->Budget = budget;
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(QStringLiteral("budget %1 mode %2").arg(budget).arg(mode).toStdString());
      TfrmPrintAlt form;
      form.PreviewDoc(mode, 6501, TPrinterOrientation::poLandscape);
      EXPECT_EQ(column(form, "CHAPTER"), std::make_pair(243, 10));
      EXPECT_NEAR(units(form.qrdbAllSum->Left + form.qrdbAllSum->Width), 601, 1e-6);
      EXPECT_NEAR(form.qrlSumma->Left, form.qrdbAllSum->Left, 1e-9);
      EXPECT_EQ(column(form, "VBSGRP").first >= 0, budget == 7 && mode != 1);
      EXPECT_EQ(column(form, "Grp").first >= 0, budget != 5);
      EXPECT_EQ(column(form, "ITEM").second, budget == 5 ? 46 : 10);
    }
  }
  SetQRPreviewOpener(previous);
}

TEST_F(PrintAltTest, AssignmentTextAndTheKeptOrientation) {
  Exec(QStringLiteral("update ALTCONSTRACT set ASSIGNMENT = '   ' where ID = 6501"));
  Exec(QStringLiteral("update FREFFDOCS set REASON = '  с отступом' where ID = 6501"));
  const auto blank = Print(0, 6501);
  EXPECT_TRUE(blank->Find(QStringLiteral(" ")));
  EXPECT_TRUE(Print(1, 6501)->Find(QStringLiteral("  с отступом")));

  AppIni->WriteInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), 1);
  TfrmPrintAlt portrait;
  EXPECT_EQ(portrait.QuickRep.Page.Orientation, TPrinterOrientation::poPortrait);
  AppIni->WriteInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), 7);
  TfrmPrintAlt design;
  EXPECT_EQ(design.QuickRep.Page.Orientation, TPrinterOrientation::poLandscape);
  // The caller's orientation wins over the kept one.
  AppIni->WriteInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), 1);
  orientations.clear();
  Print(2, 6501, 1);
  EXPECT_EQ(orientations, QList<int>{1});
}

}  // namespace

namespace {

TEST_F(PrintAltTest, ThePdfStandsTheTitleWhereThePartPutsItOnALandscapePage) {
  testsupport::TempDir out;
  const QString pdf = out.file(QStringLiteral("notice.pdf"));
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString&, const QString&) {
    printer.Generate();
    ASSERT_TRUE(printer.ExportToPdf(pdf));
    printer.PageImage(0, 4).save(testsupport::TestOutputFolder(QStringLiteral("print_alt")) + QStringLiteral("/notice-page1.png"));
  });
  TWindowOpeners::Instance().Open(QStringLiteral("TfrmPrintAlt"), {0, 6501, 1});
  SetQRPreviewOpener(previous);
  bool found = false;
  for (const auto& w : testsupport::PdfWords(pdf))
    if (w.text == QStringLiteral("Извещение")) {
      found = true;
      EXPECT_NEAR(w.xMin / testsupport::kPointsPerMm, 15 + 86.4, 1.5);  // left margin and the title's place
      EXPECT_NEAR(w.yMin / testsupport::kPointsPerMm, 10 + 6.2, 1.5);
    }
  EXPECT_TRUE(found);
}

}  // namespace
