#include "core/dm_rules.h"

#include <gtest/gtest.h>

using namespace dmrules;

TEST(DmRules, BudgetOfFinIdTakesTheFirstRuleThatApplies) {
  const struct { int finId, budget; } cases[] = {
      {90001, 5}, {90099, 7}, {91234, 1}, {90100, 1}, {10101, 6}, {11200, 3},
      {10500, 4}, {11000, 4}, {10100, 2}, {70000, 2}, {80000, 0}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BudgetOfFinId(c.finId), c.budget) << c.finId;
}

TEST(DmRules, BudgetOfLetterIgnoresCase) {
  const QString letters = QStringLiteral("LMDAUEV");
  for (int i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(BudgetOfLetter(letters[i]), i + 1);
    EXPECT_EQ(BudgetOfLetter(letters[i].toLower()), i + 1);
  }
  EXPECT_EQ(BudgetOfLetter(QLatin1Char('X')), -1);
  EXPECT_EQ(BudgetOfLetter(QChar(0x041B)), -1);  // Cyrillic Л is no mail letter
  for (int budget = 1; budget <= 7; ++budget) EXPECT_EQ(BudgetOfLetter(LetterOfBudget(budget)), budget);
  EXPECT_TRUE(LetterOfBudget(0).isNull());
  EXPECT_TRUE(LetterOfBudget(8).isNull());
}

TEST(DmRules, ArticleGroupByBudget) {
  const struct { int article, budget; std::optional<int> group; } cases[] = {
      {1, 1, 1},  {39, 1, 1},  {40, 1, 2},  {70, 1, 2},  {71, 1, 3},         {89, 1, 3},
      {90, 1, 4}, {91, 1, 5},  {94, 1, 5},  {95, 1, 6},  {99, 1, 6},         {0, 1, std::nullopt},
      {100, 1, std::nullopt},  {1, 5, 1},   {3, 5, 1},   {4, 5, 2},          {7, 5, 2},
      {8, 5, 3},  {9, 5, 3},   {10, 5, std::nullopt},    {0, 5, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ArticleGroup(c.article, c.budget), c.group) << c.article << " budget " << c.budget;
}

TEST(DmRules, SourceNames) {
  EXPECT_EQ(SourceName(0), QStringLiteral("Расходы"));
  EXPECT_EQ(SourceName(1), QStringLiteral("Ист.фин-я"));
  EXPECT_FALSE(SourceName(2).has_value());
}

TEST(DmRules, ReasonSplitCutsAfterTheLastBlankOfTheFirstLine) {
  const QString shortReason(71, QLatin1Char('a'));
  EXPECT_EQ(SplitReason(shortReason), std::make_pair(shortReason, QString()));

  const QString first = QString(60, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbb ");  // 71
  const QString reason = first + QStringLiteral("ccc ddd");
  EXPECT_EQ(SplitReason(reason), std::make_pair(first, QStringLiteral("ccc ddd")));

  // Without a blank the two lines still give the reason exactly once.
  const QString solid(100, QLatin1Char('x'));
  const auto [r1, r2] = SplitReason(solid);
  EXPECT_EQ(r1.size(), 71);
  EXPECT_EQ(r1 + r2, solid);
}

TEST(DmRules, CurrencyDateRule) {
  const QDate before(2016, 6, 30), day(2016, 7, 1), after(2016, 7, 2);
  EXPECT_TRUE(IsDateValidForCurrency(true, 974, before));
  EXPECT_FALSE(IsDateValidForCurrency(true, 974, day));
  EXPECT_FALSE(IsDateValidForCurrency(true, 974, after));
  EXPECT_FALSE(IsDateValidForCurrency(true, 933, before));
  EXPECT_TRUE(IsDateValidForCurrency(true, 933, day));
  EXPECT_TRUE(IsDateValidForCurrency(true, 933, after));
  for (const QDate& d : {before, day, after}) {
    EXPECT_TRUE(IsDateValidForCurrency(false, 974, d));
    EXPECT_TRUE(IsDateValidForCurrency(false, 933, d));
    EXPECT_TRUE(IsDateValidForCurrency(true, 840, d));
  }
}

TEST(DmRules, BracedGuidForm) {
  EXPECT_TRUE(IsBracedGuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")));
  EXPECT_FALSE(IsBracedGuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")));
  EXPECT_FALSE(IsBracedGuid(QStringLiteral("{6F9619FF-8B86-D011-B42D00C04FC964FF0}")));
  EXPECT_FALSE(IsBracedGuid(QString()));
}

TEST(DmRules, ProbeErrorsHaveDistinctCodes) {
  EXPECT_EQ(ClassifyProbeError(QStringLiteral("I/O error for file \"/x.fdb\"\nError while trying to open file")),
            ProbeFileFailed);
  EXPECT_EQ(ClassifyProbeError(QStringLiteral("Your user name and password are not defined. Ask your "
                                               "database administrator to set up a Firebird login.")),
            ProbeLoginFailed);
  EXPECT_EQ(ClassifyProbeError(QStringLiteral("Unable to complete network request to host")), ProbeOtherError);
  EXPECT_NE(ProbeOtherError, ProbeOk);
}
