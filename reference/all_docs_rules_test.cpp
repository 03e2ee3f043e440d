// The all-documents browser's rules without the window.
#include <gtest/gtest.h>

#include "reference/all_docs_rules.h"

namespace {

QStringList Tabs(int budget) {
  QStringList out;
  for (const QString& c : AllDocsKindCaptions(budget))
    if (!c.isEmpty()) out << c;
  return out;
}

TEST(AllDocsRules, KindTabsByBudget) {
  const QStringList common = {"Возвраты", "Финансирование", "Проводки", "Бухгалтерские документы", "Заявки на корректировку",
                              "Заявления о закупках"};
  const struct {
    int budget;
    const char* first;
    const char* last;  // nullptr: none
  } cases[] = {
      {1, "Расчётные документы (Бюджет)", nullptr},
      {5, "Расчётные документы (Бюджет)", nullptr},
      {6, "Расчётные документы (Бюджет)", "Внесистемные п/п"},
      {2, "Расчётные документы (Бюджет и ВБС БО)", nullptr},
      {3, "Расчётные документы (Бюджет и ВБС БО)", nullptr},
      {4, "Расчётные документы (Бюджет и ВБС БО)", nullptr},
      {7, "Расчётные документы (ВБС БО)", "Внесистемные п/п (ВБС ГО)"},
  };
  for (const auto& c : cases) {
    QStringList expected = QStringList{QString::fromUtf8(c.first)} + common;
    if (c.last) expected << QString::fromUtf8(c.last);
    EXPECT_EQ(Tabs(c.budget), expected) << c.budget;
    EXPECT_EQ(AllDocsKindCaptions(c.budget).size(), 8) << "the kind is the caption's position";
  }
  EXPECT_TRUE(Tabs(0).isEmpty());
  EXPECT_TRUE(Tabs(8).isEmpty());
}

TEST(AllDocsRules, StateTabsByKind) {
  EXPECT_EQ(AllDocsStatePositions(adkPayDocs), (QList<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(AllDocsStatePositions(adkNonSystem), (QList<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(AllDocsStatePositions(adkBux), (QList<int>{0, 1}));
  EXPECT_EQ(AllDocsStatePositions(adkNotices), (QList<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(AllDocsStatePositions(adkContrStat), (QList<int>{0, 1, 2, 3, 5}));
  for (int kind : {adkReturns, adkFinancing, adkPostings}) EXPECT_TRUE(AllDocsStatePositions(kind).isEmpty());
  const QStringList captions = {"Подготовленные", "Ошибочные", "Заявленные", "Отвергнутые", "Проплаченные", "Все"};
  const QList<int> groups = {1, -1, 0, 11, 9, -7};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(AllDocsStateCaption(i), captions[i]);
    EXPECT_EQ(AllDocsStateGroup(i), groups[i]);
  }
}

TEST(AllDocsRules, InfoLines) {
  const auto known = [](QList<int> codes) {
    return [codes](int code, QString& text) {
      if (!codes.contains(code)) return false;
      text = QStringLiteral("текст %1").arg(code);
      return true;
    };
  };
  EXPECT_EQ(AllDocsInfoLines(";12;15", -1, known({12, 15})), (QStringList{"12. текст 12", "15. текст 15"}));
  EXPECT_EQ(AllDocsInfoLines(";15;12", 0, known({12, 15})), (QStringList{"12. текст 12", "15. текст 15"})) << "sorted";
  EXPECT_EQ(AllDocsInfoLines(";12;15", -1, known({12})), QStringList{"12. текст 12"});
  EXPECT_EQ(AllDocsInfoLines(";12;15", -1, known({})), QStringList{";12;15"});
  EXPECT_EQ(AllDocsInfoLines(";12;15", 3, known({12, 15})), QStringList{";12;15"});
  EXPECT_EQ(AllDocsInfoLines("", -1, known({12})), QStringList{""});
}

TEST(AllDocsRules, DeletingAsThePaymentRegisterItselfWould) {
  const auto row = [](int signs, int state, const char* user) {
    AllDocsRow r;
    r.hasRows = true;
    r.signCount = signs;
    r.hasState = true;
    r.state = state;
    r.userName = QString::fromUtf8(user);
    return r;
  };
  const struct {
    const char* name;
    int kind;
    AllDocsRow row;
    bool others;
    bool expected;
  } cases[] = {
      {"own prepared document", adkPayDocs, row(0, 0, "MAIN"), false, true},
      {"own erroneous document", adkNonSystem, row(0, -1, "main"), false, true},
      {"signed", adkPayDocs, row(1, 0, "MAIN"), true, false},
      {"another user's without the right", adkPayDocs, row(0, 0, "IVANOV"), false, false},
      {"another user's with the right", adkBux, row(0, 0, "IVANOV"), true, true},
      {"sent, unsigned budget", adkPayDocs, row(0, 2, "MAIN"), true, false},
      {"correction request of another user, sent", adkNotices, row(0, 2, "IVANOV"), false, true},
      {"purchase statement signed", adkContrStat, row(1, 0, "MAIN"), false, false},
      {"returns are never deleted here", adkReturns, row(0, 0, "MAIN"), true, false},
      {"no rows", adkPayDocs, AllDocsRow{}, true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(AllDocsCanDelete(c.kind, c.row, "MAIN", c.others), c.expected) << c.name;
}

TEST(AllDocsRules, WhereOpenGoes) {
  const struct {
    int kind, id, mask, budget;
    const char* opener;
    QVariantList args;
    bool refresh;
  } cases[] = {
      {adkPayDocs, 5, 2, 1, "TfrmRegDocVBS1.OpenDocument", {5}, true},
      {adkPayDocs, 5, 4, 1, "TfrmRegDocVBS2.OpenDocument", {5}, true},
      {adkPayDocs, 5, 1, 1, "TfrmRegDocVBS0.OpenDocument", {5}, true},
      {adkReturns, 5, 0, 1, "TfrmPrintAlt", {2, 5, 1}, false},
      {adkFinancing, 5, 0, 1, "TfrmPrintAlt", {1, 5, 1}, false},
      {adkPostings, 0, 0, 1, "TfrmPrintAlt", {0, 0, 1}, false},
      {adkBux, 5, 4, 1, "TfrmRegDocVBS2.EditDocument", {5}, true},
      {adkNotices, 5, 0, 1, "TfrmRegNotice", {5}, true},
      {adkContrStat, 5, 0, 1, "ShowContrStat", {5}, true},
      {adkNonSystem, 5, 1, 6, "TfrmRegDocVBS0.EditDocument", {5}, true},
      {adkNonSystem, 5, 2, 7, "TfrmRegDocVBS1.EditDocument", {5}, true},
      {adkPayDocs, 0, 1, 1, "", {}, false},
      {adkNotices, 0, 1, 1, "", {}, false},
  };
  for (const auto& c : cases) {
    const AllDocsOpenCall call = AllDocsOpenCallFor(c.kind, c.id, c.mask, c.budget);
    EXPECT_EQ(call.opener, QString::fromUtf8(c.opener)) << c.kind << " " << c.mask;
    EXPECT_EQ(call.args, c.args) << c.kind;
    EXPECT_EQ(call.refresh, c.refresh) << c.kind;
  }
}

TEST(AllDocsRules, LayoutAfterAResize) {
  AllDocsPanes p;
  p.windowWidth = 1000;
  p.windowHeight = 700;
  p.toolBarHeight = 40;
  p.detailHeight = 250;
  p.itemsWidth = 400;
  p.infoWidth = 300;
  p.infoHeight = 250;
  p.purposeHeight = 100;
  p.linksHeight = 100;
  p.linksVisible = true;
  // Room enough: nothing moves.
  AllDocsPanes r = AllDocsLayout(p);
  EXPECT_EQ(r.detailHeight, 250);
  EXPECT_EQ(r.linksHeight, 100);
  EXPECT_EQ(r.itemsWidth, 400);
  // Lower: the detail panel a third, the links two thirds of the error pane.
  p.windowHeight = 500;
  r = AllDocsLayout(p);
  EXPECT_EQ(r.detailHeight, 460 / 3);
  EXPECT_EQ(r.linksHeight, 153 / 3 * 2);
  EXPECT_EQ(r.purposeHeight, 100) << "100 is not above 153 - 20";
  // The purpose pane higher than its room less 20, and one lower than 20.
  p.windowHeight = 700;
  p.purposeHeight = 240;
  EXPECT_EQ(AllDocsLayout(p).purposeHeight, 215);
  p.purposeHeight = 10;
  EXPECT_EQ(AllDocsLayout(p).purposeHeight, 35);
  // The hidden link panel keeps its height.
  p.linksVisible = false;
  p.windowHeight = 500;
  EXPECT_EQ(AllDocsLayout(p).linksHeight, 100);
  // Narrow: half and a quarter of the width.
  p.windowWidth = 750;
  r = AllDocsLayout(p);
  EXPECT_EQ(r.itemsWidth, 375);
  EXPECT_EQ(r.infoWidth, 187);
}

}  // namespace
