// The payment order's spreadsheet export from the budget-funds register window over the test
// database, offscreen: the values in their cells, the copied reference and classification
// rows, the row heights, the window's rows kept, and the copy handed to the desktop.
#include "reference/dm_exp_xls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/process_fake.h"
#include "common/sheet_editor.h"
#include "core/window_openers.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "paydocs/ui/regdoc_vbs0_window.h"
#include "paydocs/ui/regdoc_vbs1_window.h"
#include "paydocs/ui/regdoc_vbs2_window.h"
#include "reference/dm_xls.h"
#include "reference/reference_windows.h"

namespace {

class ExportPayDocTest : public payuitest::WindowTest {
 protected:
  void SetUp() override {
    payuitest::WindowTest::SetUp();
    QFile::remove(FormsIniPath);
    DMContractsAddInfo = contracts.get();
    model.reset();
    QDir().mkpath(GetTemplateFolder());
    QFile::remove(GetTemplateFolder() + QStringLiteral("PP.shb"));
    ASSERT_TRUE(QFile::copy(testsupport::BinDir() + QStringLiteral("/ShablonDoc/PP.shb"), GetTemplateFolder() + QStringLiteral("PP.shb")));
    QDir(TempSubFolder(QStringLiteral("ORVANETEMP"))).removeRecursively();
    RegisterReferenceWindows();
  }
  void TearDown() override {
    TfrmRegDocVBS0::FreeShared();
    window.reset();
    DMContractsAddInfo = nullptr;
    payuitest::WindowTest::TearDown();
  }
  TfrmRegDocVBS0& Show(int id) {
    window.reset(new TfrmRegDocVBS0(std::make_unique<RegDocVBS0Model>(*dm, contracts.get()), nullptr));
    window->Create();
    window->LocateById(id);
    window->show();
    QApplication::processEvents();
    return *window;
  }
  void Ref(int docId, int id, int type, const QString& number) {
    Exec(QStringLiteral("insert into PAYMENTDOC_REF (ID, MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) "
                        "values (%1, %2, %3, '2026-03-0%4', '%5')")
             .arg(id)
             .arg(docId)
             .arg(type)
             .arg(id % 9 + 1)
             .arg(number));
  }
  // The export's copy, read back.
  std::unique_ptr<xlsx::Workbook> Result() {
    const QString copy = TempSubFolder(QStringLiteral("ORVANETEMP")) + QStringLiteral("PP0.xlsx");
    if (!QFile::exists(copy)) return nullptr;
    return std::make_unique<xlsx::Workbook>(copy);
  }
  QString Document(int id, const QString& orgName, const QMap<QString, QString>& more = {}) {
    QMap<QString, QString> columns = {
        {QStringLiteral("ALLSUMM"), QStringLiteral("1234567.5")},
        {QStringLiteral("NAMEORG"), QLatin1Char('\'') + orgName + QLatin1Char('\'')},
        {QStringLiteral("UNN2"), QStringLiteral("'190000001'")},
        {QStringLiteral("ACCOUNTPROVIDER"), QStringLiteral("'BY20AKBB36029110100040000000'")},
        {QStringLiteral("BANKCODEPROVIDER"), QStringLiteral("'AKBBBY2X'")},
        {QStringLiteral("NAMEPROVIDER"), QStringLiteral("'ООО \"Поставщик\"'")},
        {QStringLiteral("UNPPROVIDER"), QStringLiteral("'100000002'")},
        {QStringLiteral("BENEFICIARYSTATUS"), QStringLiteral("'1'")},
        {QStringLiteral("ASSIGNMENTSYMBOL"), QStringLiteral("'40901'")},
        {QStringLiteral("ASSIGNMENT1"), QStringLiteral("'Оплата'")},
        {QStringLiteral("ASSIGNMENT2"), QStringLiteral("'по договору'")},
    };
    for (auto it = more.cbegin(); it != more.cend(); ++it) columns.insert(it.key(), it.value());
    paytest::ModelTest::Document(id, columns);
    return orgName;
  }

  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes{mb::IDOK};
  TFormPtr<TfrmRegDocVBS0> window;
};

TEST_F(ExportPayDocTest, ADocumentWithoutReferencesAndOneClassificationRow) {
  Document(9301, QString(231, u'О'), {{QStringLiteral("DATECOMMIDITY"), QStringLiteral("'2026-03-15'")}});
  Row(9301, QStringLiteral("1234567.5"), 90);
  TfrmRegDocVBS0& w = Show(9301);
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TDmExpXls::ExportPayDoc"), {QVariant::fromValue<QObject*>(&w)}));

  auto book = Result();
  ASSERT_NE(book, nullptr);
  xlsx::Sheet& s = book->ActiveSheet();
  EXPECT_EQ(s.Text(5, 14), QStringLiteral("1 234 567,50"));
  EXPECT_TRUE(s.Text(7, 1).startsWith(QStringLiteral("Один миллион"))) << s.Text(7, 1).toStdString();
  EXPECT_EQ(s.Text(10, 58), QStringLiteral("INN190000001"));
  EXPECT_EQ(s.Text(48, 72), QStringLiteral("INN 190000001"));
  EXPECT_EQ(s.Text(27, 62), QStringLiteral("BY20 AKBB 3602 9110 1000 4000 0000"));
  EXPECT_EQ(s.Text(24, 62), QStringLiteral("AKB BBY 2X"));
  EXPECT_EQ(s.Text(27, 39), QStringLiteral("1100000002"));
  EXPECT_EQ(s.Text(51, 24), QStringLiteral("40901")) << "text without its apostrophe";
  EXPECT_EQ(s.Text(3, 80), QStringLiteral("15.03.2026"));
  EXPECT_EQ(s.Text(31, 11), QStringLiteral("Оплата по договору"));
  EXPECT_EQ(s.Text(18, 15), QStringLiteral(" - "));
  EXPECT_EQ(s.Text(42, 26), QString()) << "no reference";
  EXPECT_EQ(s.RowHeight(43), 2.0);
  EXPECT_EQ(s.Text(39, 60), QStringLiteral("90"));
  EXPECT_EQ(s.Text(39, 56), QStringLiteral("4")) << "article 90 outside the social fund";
  EXPECT_EQ(s.Text(39, 81), QStringLiteral("1 234 567,50"));
  EXPECT_EQ(s.Text(40, 16), QString()) << "one row inserts no row";
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 90; ++c) EXPECT_FALSE(s.Text(r, c).contains(u'$')) << r << "," << c;

  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("open"));
  EXPECT_TRUE(processes.calls[0].program.endsWith(QStringLiteral("/ORVANETEMP/PP0.xlsx")));
  EXPECT_EQ(w.Model().MtDoc.FieldByName(QStringLiteral("ID")).AsInteger(), 9301);
}

TEST_F(ExportPayDocTest, ThreeReferencesAndFourClassificationRowsAreCopiedDown) {
  Document(9302, QString(230, u'О'));
  dm->Budget = 5;
  Row(9302, QStringLiteral("10"), 5);
  Row(9302, QStringLiteral("20"), 120);
  Row(9302, QStringLiteral("30"), 2);
  Row(9302, QStringLiteral("40"), 9);
  Ref(9302, 93021, 1, QStringLiteral("А-1"));
  Ref(9302, 93022, 2, QStringLiteral("Б-2"));
  Ref(9302, 93023, 3, QStringLiteral("В-3"));
  TfrmRegDocVBS0& w = Show(9302);
  w.Model().MtScores.SetRecNo(2);
  w.Model().MTRef.SetRecNo(3);
  DmExpXls = new TDmExpXls();
  DmExpXls->ExportPayDoc(&w);
  delete DmExpXls;

  auto book = Result();
  ASSERT_NE(book, nullptr);
  xlsx::Sheet& s = book->ActiveSheet();
  // Three classification rows went in at 40, so the references stand from row 45.
  const QStringList articles = {QStringLiteral("5"), QStringLiteral("120"), QStringLiteral("2"), QStringLiteral("9")};
  const QStringList groups = {QStringLiteral("2"), QString(), QStringLiteral("1"), QStringLiteral("3")};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.Text(39 + k, 60), articles[k]) << k;
    EXPECT_EQ(s.Text(39 + k, 56), groups[k]) << k;
  }
  EXPECT_EQ(s.Text(45, 7), QStringLiteral("Ссылочный документ:"));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(s.Text(45 + k, 26).startsWith(QString::number(k + 1) + u' ')) << s.Text(45 + k, 26).toStdString();
    if (k > 0) {
      EXPECT_EQ(s.Text(45 + k, 7), QString()) << k;
    }
  }
  EXPECT_TRUE(s.Text(45, 26).contains(QStringLiteral("А-1")));
  EXPECT_EQ(s.RowHeight(12), 12.5) << "230 characters, and no payer row";
  EXPECT_EQ(w.Model().MtScores.RecNo(), 2) << "the items are back on their rows";
  EXPECT_EQ(w.Model().MTRef.RecNo(), 3);
  dm->Budget = 1;
}

TEST_F(ExportPayDocTest, TheOffBudgetWindowsExportAsWell) {
  struct Case {
    int id;
    const char* mask;
    std::function<TFormPtr<TfrmRegDocVBS0>()> make;
  };
  const Case cases[] = {
      {9311, "2", [] { return TFormPtr<TfrmRegDocVBS0>(TfrmRegDocVBS1::Make().release()); }},
      {9312, "4", [] { return TFormPtr<TfrmRegDocVBS0>(TfrmRegDocVBS2::Make().release()); }},
  };
  for (const Case& c : cases) {
    QDir(TempSubFolder(QStringLiteral("ORVANETEMP"))).removeRecursively();
    processes.calls.clear();
    Document(c.id, QStringLiteral("Внебюджет"), {{QStringLiteral("MASKFS"), QLatin1String(c.mask)}, {QStringLiteral("VBSGRP"), QStringLiteral("1")}});
    Row(c.id, QStringLiteral("1234567.5"), 40);
    TFormPtr<TfrmRegDocVBS0> w = c.make();
    w->LocateById(c.id);
    w->show();
    QApplication::processEvents();
    ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TDmExpXls::ExportPayDoc"), {QVariant::fromValue<QObject*>(w.get())}));
    auto book = Result();
    ASSERT_NE(book, nullptr) << c.id;
    EXPECT_EQ(book->ActiveSheet().Text(9, 14), QStringLiteral("Внебюджет")) << c.id;
    EXPECT_EQ(book->ActiveSheet().Text(39, 56), QStringLiteral("2")) << c.id;
    EXPECT_EQ(processes.calls.size(), 1) << c.id;
    w.reset();
  }
  TfrmRegDocVBS1::FreeShared();
  TfrmRegDocVBS2::FreeShared();
}

TEST_F(ExportPayDocTest, AnotherWindowGetsNoExportAndABadTemplateIsTold) {
  QWidget other;
  TDmExpXls exports;
  exports.ExportPayDoc(&other);
  EXPECT_EQ(Result(), nullptr);
  EXPECT_TRUE(processes.calls.isEmpty());

  QFile shb(GetTemplateFolder() + QStringLiteral("PP.shb"));
  ASSERT_TRUE(shb.open(QIODevice::WriteOnly));
  shb.write("no phrase here");
  shb.close();
  Document(9303, QStringLiteral("Org"));
  TfrmRegDocVBS0& w = Show(9303);
  exports.ExportPayDoc(&w);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Ошибка распаковки шаблона  "));
  EXPECT_EQ(Result(), nullptr);
  EXPECT_TRUE(processes.calls.isEmpty());
}

}  // namespace
