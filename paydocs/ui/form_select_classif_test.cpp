// "Выбор классификации из справочников" over the demo directories: what is read again when
// it is shown, its modes, the selection row and its colours.
#include <gtest/gtest.h>

#include <QTabBar>

#include "paydocs/ui/form_select_classif.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"

namespace {

class SelectClassifTest : public payuitest::WindowTest {
 protected:
  void TearDown() override {
    FreeSelectClassifForm();
    payuitest::WindowTest::TearDown();
  }
  static QList<int> Codes(data::MemTable& t, const char* field) {
    QList<int> codes;
    for (t.First(); !t.Eof(); t.Next()) codes << t.FieldByName(QLatin1String(field)).AsInteger();
    t.First();
    return codes;
  }
  static QList<int> Visible(TFormSelectClassif& w) {
    QList<int> pages;
    for (int i = 0; i < w.PageC->count(); ++i)
      if (w.PageC->isTabVisible(i)) pages << i;
    return pages;
  }
};

TEST_F(SelectClassifTest, ShownAgainAfterTheBudgetChangedItReadsTheChaptersOnly) {
  TFormSelectClassif& w = SelectClassifForm();
  EXPECT_EQ(&SelectClassifForm(), &w) << "one window, kept";
  EXPECT_EQ(w.windowTitle(), "Выбор классификации из справочников");
  EXPECT_EQ(Codes(w.MTChapter(), "CHAPTER"), (QList<int>{5, 8, 10})) << "read when the window was made";
  EXPECT_EQ(w.GrdChapter->DataSet(), &w.MTChapter());
  w.show();
  w.hide();

  Exec("INSERT INTO NSI_FUNCTIONAL (SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME) VALUES (4, 1, 1, 0, 'Новая группа')");
  Exec("INSERT INTO CHAPTER (CHAPTERCODE, NAME, BUDGET) VALUES (22, 'Новая глава', 2)");
  dm->Budget = 2;
  w.show();
  EXPECT_EQ(Codes(w.MTChapter(), "CHAPTER"), (QList<int>{20, 21, 22}));
  EXPECT_EQ(Codes(w.MTSect(), "SECTION"), (QList<int>{1, 9, 9})) << "the other directories keep their rows";
  EXPECT_EQ(w.PageC->currentIndex(), 0) << "the page of the chapters";
  w.hide();
  w.show();
  EXPECT_EQ(Codes(w.MTChapter(), "CHAPTER"), (QList<int>{20, 21, 22})) << "the same budget: nothing is read";
  w.hide();
}

TEST_F(SelectClassifTest, ModesShowOnePageOrAllPagesWithTheSelection) {
  TFormSelectClassif& w = SelectClassifForm();
  const QStringList captions = {"Глава", "Раздел/Подраздел/Вид/Параграф", "Программа/Подпрограмма", "Статья/Подстатья/Элемент"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.PageC->tabText(i), captions[i]);
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    w.SetMode(mode);
    EXPECT_EQ(Visible(w), QList<int>{mode});
    EXPECT_EQ(w.PageC->currentIndex(), mode);
    EXPECT_TRUE(w.PageC->tabBar()->isHidden());
    EXPECT_TRUE(w.GrdClassif->isHidden());
    EXPECT_TRUE(w.PnlSelect->isHidden());
  }
  w.SetMode(4);
  EXPECT_EQ(Visible(w), (QList<int>{0, 1, 2, 3}));
  EXPECT_FALSE(w.PageC->tabBar()->isHidden());
  EXPECT_FALSE(w.GrdClassif->isHidden());
  EXPECT_FALSE(w.PnlSelect->isHidden());
  EXPECT_EQ(w.SpeedButton1->text(), "Выбрать");
  EXPECT_EQ(w.BtnOk->text(), "Ok");
}

TEST_F(SelectClassifTest, ChoosingCopiesTheActiveGroupsCodesIntoTheSelection) {
  TFormSelectClassif& w = SelectClassifForm();
  w.SetMode(4);
  w.PageC->setCurrentIndex(3);
  ASSERT_TRUE(w.MTArticle().Locate("ARTICLE;SUBARTICLE;ITEM", QVariantList{1, 10, 4}));
  w.SpeedButton1->click();
  ASSERT_EQ(w.MTClassif.RecordCount(), 1);
  EXPECT_EQ(w.MTClassif.FieldByName("ARTICLE").AsInteger(), 1);
  EXPECT_EQ(w.MTClassif.FieldByName("SUBARTICLE").AsInteger(), 10);
  EXPECT_EQ(w.MTClassif.FieldByName("ITEM").AsInteger(), 4);
  EXPECT_TRUE(w.MTClassif.FieldByName("CHAPTER").IsNull());

  w.PageC->setCurrentIndex(0);
  ASSERT_TRUE(w.MTChapter().Locate("CHAPTER", 8));
  w.SpeedButton1->click();
  EXPECT_EQ(w.MTClassif.RecordCount(), 1) << "the one selection row";
  EXPECT_EQ(w.MTClassif.State(), data::DataSetState::Browse);
  EXPECT_EQ(w.MTClassif.FieldByName("CHAPTER").AsInteger(), 8);
  EXPECT_EQ(w.MTClassif.FieldByName("ITEM").AsInteger(), 4) << "the other groups stay";

  // The selection's colours follow the active page.
  TColCellParamsEh zero, chapter;
  zero.Text = "0";
  chapter.Text = "8";
  w.GrdClassifGetCellParams(*w.GrdClassif->Columns[0], chapter);
  w.GrdClassifGetCellParams(*w.GrdClassif->Columns[9], zero);
  EXPECT_EQ(chapter.Background, QColor(0xFF, 0xFF, 0xC1));
  EXPECT_EQ(chapter.Foreground, QColor(Qt::black));
  EXPECT_EQ(zero.Background, QColor(Qt::white));
  EXPECT_EQ(zero.Foreground, QColor(Qt::red));
}

TEST_F(SelectClassifTest, TheFontTrackBarSizesTheWindowTheGridsAndTheirTitles) {
  TFormSelectClassif& w = SelectClassifForm();
  w.TrBrFont->setValue(11);
  for (TDBGridEh* g : {w.GrdChapter, w.GrdArticle, w.GrdClassif}) {
    EXPECT_EQ(g->font().pointSize(), 11) << g->objectName().toStdString();
    EXPECT_EQ(g->TitleFont().pointSize(), 11);
  }
  EXPECT_EQ(w.BtnOk->font().pointSize(), 11);
  EXPECT_EQ(w.TrBrFont->minimum(), 8);
  EXPECT_EQ(w.TrBrFont->maximum(), 12);
}

TEST_F(SelectClassifTest, TheChecksOfTheWindowAreThoseOfTheDirectories) {
  TFormSelectClassif& w = SelectClassifForm();
  Read(1013);
  QString text, codes;
  EXPECT_TRUE(w.RowsClassifKnown(&Rows(), text, codes));
  Rows().Edit();
  Rows().FieldByName("SUBARTICLE").SetAsInteger(99);
  Rows().Post();
  EXPECT_FALSE(w.RowClassifKnown(&Rows(), text, codes));
  EXPECT_EQ(text, "Группа: \"Ст\", \"Пст\", \"Эл\" отсутствует в справочнике");
  EXPECT_EQ(codes, "-130;");
}

}  // namespace
