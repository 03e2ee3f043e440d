// The contract-terms editor's small windows over a demo database: the classification picker
// with its lines, quarter, parameters and categories, and the check log.
#include <gtest/gtest.h>

#include <QPointer>
#include <QSet>
#include <QTest>

#include "contracts/article_group.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/ui/form_check_log.h"
#include "contracts/ui/spr_scores.h"
#include "data/field.h"
#include "tools/testsupport/pdf_words.h"

namespace {

TEST(ContractArticleGroups, TheCategoryOfAnArticleInEachBudget) {
  const struct {
    int budget;
    QVariant article;
    QVariant group;
  } cases[] = {
      {1, 45, 2}, {5, 45, {}}, {1, 90, 4}, {1, 100, 0}, {5, 2, 1},  {5, 8, 3},
      {1, 1, 1},  {1, 71, 3},  {1, 93, 5}, {1, 99, 6},  {1, {}, {}}, {1, QStringLiteral(" "), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.budget).arg(c.article.toString()).toStdString());
    const QVariant group = ContractArticleGroup(c.budget, c.article);
    EXPECT_EQ(group.isValid(), c.group.isValid());
    if (c.group.isValid()) {
      EXPECT_EQ(group.toInt(), c.group.toInt());
    }
  }
}

class ContractsUi : public ContractsFixture {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ContractsFixture::SetUp();
    dm->IBDB.open();
  }
  static QString Line(const data::DataSet& d) {
    QStringList codes;
    for (const char* code : {"CHAPTER", "SECTION", "SUBSECTION", "DVIEW", "PARAGRAPH", "PROGRAM", "SUBPROGRAM", "ARTICLE",
                             "SUBARTICLE", "ITEM"})
      codes << d.FieldByName(QLatin1String(code)).AsString();
    return codes.join(QLatin1Char('.'));
  }
};

TEST_F(ContractsUi, TheQuarterIsTheClosingOnesOrThatOfTheLaterOfTheServerDateAndTheContractDate) {
  const QDate server = dm->ReadServerDate();
  const int serverQuarter = (server.month() - 1) / 3 + 1;
  EXPECT_EQ(dm->DocQuarter(QDate()), serverQuarter);
  EXPECT_EQ(dm->DocQuarter(server.addYears(-1)), serverQuarter);
  const QDate later(server.year() + 1, 11, 1);
  EXPECT_EQ(dm->DocQuarter(later), 4);
  EXPECT_EQ(dm->DocQuarter(QDate(server.year() + 1, 2, 1)), 1);
  dm->IsClosingDB = true;
  EXPECT_EQ(dm->DocQuarter(QDate(server.year() + 1, 2, 1)), 4);
}

TEST_F(ContractsUi, ThePickerListsEachLineOnceAndGivesTheRowItsCodesAndCategory) {
  dm->Organization = 6300;  // the demo's organisation with a receipts plan
  TDMContractsAddInfo m(*dm);
  TFormPtr<TfrmContractsAddInfo_Spr_Scores> w = CreateForm<TfrmContractsAddInfo_Spr_Scores>();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор классификации"));
  w->SetParams(QDate(), QVariant());
  EXPECT_EQ(w->QrScores.ParamByName(QStringLiteral("Source")).Value.toInt(), 0);
  EXPECT_EQ(w->QrScores.ParamByName(QStringLiteral("Article")).Value.toInt(), -1);
  w->OpenScores();
  QStringList lines;
  for (w->QrScores.First(); !w->QrScores.Eof(); w->QrScores.Next()) lines << Line(w->QrScores);
  EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << lines.join(u' ').toStdString();
  EXPECT_EQ(lines.count(QStringLiteral("10.88.1.1.1.0.0.45.1.0")), 1) << "in both groupings, listed once";
  EXPECT_TRUE(lines.contains(QStringLiteral("10.88.1.1.2.0.0.90.1.0"))) << "the receipts plan's own line";
  EXPECT_EQ(lines.size(), 2);
  // Another source: the lines of that source's plan, and the receipts plan's.
  w->SetParams(QDate(), QStringLiteral("1"));
  EXPECT_EQ(w->QrScores.ParamByName(QStringLiteral("Source")).Value.toInt(), 1);
  w->OpenScores();
  EXPECT_EQ(w->QrScores.RecordCount(), 3);

  w->SetParams(QDate(), QString());
  w->OpenScores();
  w->show();
  ASSERT_TRUE(w->QrScores.Locate(QStringLiteral("ARTICLE"), 45));
  EXPECT_EQ(w->QrScores.FieldByName(QStringLiteral("GRP")).AsInteger(), 2);
  EXPECT_TRUE(w->grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) + QStringLiteral("/spr-scores.png")));
  m.NewContract();
  m.ItemContrItems->Append();
  ASSERT_TRUE(w->PickInto(m.MtContrItems));
  EXPECT_EQ(m.MtContrItems.FieldByName(QStringLiteral("SECTION")).AsInteger(), 88);
  EXPECT_EQ(m.MtContrItems.FieldByName(QStringLiteral("ARTICLE")).AsInteger(), 45);
  EXPECT_EQ(m.MtContrItems.FieldByName(QStringLiteral("PARAGRAPH")).AsInteger(), 1);
  EXPECT_EQ(m.MtContrItems.FieldByName(QStringLiteral("DCATEGORY")).AsInteger(), 2);
  EXPECT_FALSE(m.MtContrItems.Editing());
  ASSERT_TRUE(w->QrScores.Locate(QStringLiteral("ARTICLE"), 90));
  EXPECT_EQ(w->QrScores.FieldByName(QStringLiteral("GRP")).AsInteger(), 4);

  // In the social protection fund's budget the article 45 has no category.
  dm->Budget = 5;
  w->QrScores.Close();
  w->QrScores.Open();
  ASSERT_TRUE(w->QrScores.Locate(QStringLiteral("ARTICLE"), 45));
  EXPECT_TRUE(w->QrScores.FieldByName(QStringLiteral("GRP")).IsNull());
}

TEST_F(ContractsUi, TheCheckLogShowsTheReportOnTopAndClosingFreesIt) {
  QPointer<TfrmContractsAddInfoLog> log = new TfrmContractsAddInfoLog(nullptr, 10);
  log->Create();
  log->Log().WriteLine(QStringLiteral("Документ имеет ошибки."), 10, true, Qt::red);
  log->show();
  EXPECT_EQ(log->windowTitle(), QStringLiteral("Результат проверки документа"));
  EXPECT_EQ(log->BtnOk->text(), QStringLiteral("Закрыть"));
  EXPECT_TRUE(log->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(log->minimumSize(), QSize(227, 230));
  EXPECT_TRUE(log->RichEd->isReadOnly());
  EXPECT_TRUE(log->RichEd->toPlainText().contains(QStringLiteral("Документ имеет ошибки.")));
  EXPECT_NEAR(log->BtnOk->geometry().center().x(), log->width() / 2, 1);
  EXPECT_TRUE(log->grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) + QStringLiteral("/check-log.png")));
  QTest::mouseClick(log->BtnOk, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(log.isNull());
}

}  // namespace
