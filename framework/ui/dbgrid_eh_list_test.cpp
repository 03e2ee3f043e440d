#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_sel_list.h"
#include "framework/ui/grid_find_dialog.h"
#include "framework/ui/grid_test_data.h"
#include "tools/testsupport/testsupport.h"

namespace {

using gridtest::People;
using gridtest::u;

// Types the characters as key presses with their text (QTest knows only ASCII keys).
void type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

struct Surnames : ::testing::Test {
  data::MemTable t;
  data::DataSource ds{&t};
  TDBGridEh grid;
  TDBGridEhList list;
  void SetUp() override {
    testsupport::EnsureApplication();
    t.AddFieldDef("NAME", data::FieldType::String, 30);
    t.AddFieldDef("D", data::FieldType::Date);
    t.CreateTable();
    t.Open();
    for (const char* name : {"Петров", "Сидоров", "ивашов", "Иванов", "Кузнецов"}) {
      t.Append();
      t.FieldByName("NAME").SetAsString(u(name));
      t.FieldByName("D").SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC));
      t.Post();
    }
    t.First();
    grid.SetDataSource(&ds);
    grid.resize(300, 200);
    list.AddGrid(&grid);
  }
  void TearDown() override {
    if (TFdbgSearch* s = TFdbgSearch::Current()) s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString name() { return t.FieldByName("NAME").AsString(); }
};

TEST_F(Surnames, TypingFindsTheFirstRowThatBeginsSoAndEscapeGoesBack) {
  EXPECT_EQ(list.GetActiveGrid(), &grid);
  EXPECT_EQ(grid.Tag, 0);
  type(grid.view(), u("И"));
  TFdbgSearch* search = TFdbgSearch::Current();
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(search->Edit->text(), u("И"));
  EXPECT_EQ(search->lblSearch->text(), u("Поиск:"));
  EXPECT_EQ(name(), u("ивашов"));
  type(search->Edit, u("ван"));
  EXPECT_EQ(name(), u("Иванов"));
  QTest::keyClick(search->Edit, Qt::Key_Escape);
  EXPECT_EQ(name(), u("Петров"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TFdbgSearch::Current(), nullptr);
  // Enter keeps the row found; an empty text goes to the first row.
  type(grid.view(), u("к"));
  search = TFdbgSearch::Current();
  ASSERT_TRUE(search);
  EXPECT_EQ(name(), u("Кузнецов"));
  QTest::keyClick(search->Edit, Qt::Key_Backspace);
  EXPECT_EQ(name(), u("Петров"));
  type(search->Edit, u("С"));
  QTest::keyClick(search->Edit, Qt::Key_Return);
  EXPECT_EQ(name(), u("Сидоров"));
}

TEST_F(Surnames, DateColumnsTakeDigitsAndEditedGridsNoSearch) {
  grid.SetSelectedIndex(1);
  type(grid.view(), "0");
  TFdbgSearch* search = TFdbgSearch::Current();
  ASSERT_TRUE(search);
  type(search->Edit, "1x.");
  EXPECT_EQ(search->Edit->text(), "01.");
  search->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(FieldAcceptsChar(t.FieldByName("D"), '5'));
  EXPECT_FALSE(FieldAcceptsChar(t.FieldByName("D"), 'x'));
  EXPECT_TRUE(FieldAcceptsChar(t.FieldByName("NAME"), 'x'));
  // While the row is being edited typed characters stay the grid's.
  t.Edit();
  QChar key = u'a';
  list.GridKeyPress(grid, key);
  EXPECT_EQ(key, u'a');
  EXPECT_EQ(TFdbgSearch::Current(), nullptr);
  t.Cancel();
  key = QChar(13);
  list.GridKeyPress(grid, key);
  EXPECT_EQ(TFdbgSearch::Current(), nullptr);
}

TEST_F(Surnames, PopupNearTheScreenBottomOpensAboveTheGrid) {
  const QRect screen = grid.screen()->geometry();
  grid.move(10, screen.height() - grid.height() - 5);
  grid.show();
  QCoreApplication::processEvents();
  QChar key = u'П';
  list.GridKeyPress(grid, key);
  TFdbgSearch* search = TFdbgSearch::Current();
  ASSERT_TRUE(search);
  EXPECT_LE(search->geometry().bottom(), grid.mapToGlobal(QPoint(0, 0)).y());
  const QRect cell = GetGridCellRect(&grid, grid.Col(), grid.Row());
  EXPECT_EQ(search->width(), cell.width() + search->Edit->x() + search->Edit->y() + 2);
  EXPECT_EQ(search->Edit->width(), cell.width() + 2);
}

TEST_F(Surnames, FindFilterRowFooterAndSort) {
  TGridFindDialog::Options options;
  int row = -1, column = -1;
  EXPECT_TRUE(TGridFindDialog::FindNext(grid, u("ОВ"), options, -1, row, column));
  EXPECT_EQ(row, 0);
  options.match = TGridFindDialog::Beginning;
  EXPECT_TRUE(TGridFindDialog::FindNext(grid, u("иван"), options, 0, row, column));
  EXPECT_EQ(row, 3);
  options.matchCase = true;
  EXPECT_FALSE(TGridFindDialog::FindNext(grid, u("иван"), options, 0, row, column));
  // The dialog starts with the current cell's text and column.
  t.Locate("NAME", u("Сидоров"));
  QString seen;
  auto& show = TGridFindDialog::ShowModal();
  const auto previous = show;
  show = [&](TGridFindDialog& d) {
    seen = d.EdText->text() + "|" + d.CbColumn->currentText();
    d.EdText->setText(u("Куз"));
    d.FindClick();
    return 0;
  };
  list.Find();
  show = previous;
  EXPECT_EQ(seen, u("Сидоров|NAME"));
  EXPECT_EQ(name(), u("Кузнецов"));
  EXPECT_TRUE(grid.OptionsEh() & dghDialogFind);
  // Filter row and footer of the active grid.
  list.ShowFilterRow(true);
  EXPECT_TRUE(grid.STFilter.Visible());
  grid.TypeFilterText(0, u("~ов"));
  EXPECT_EQ(t.RecordCount(), 5);
  grid.TypeFilterText(0, u("~ИВ"));
  EXPECT_EQ(t.RecordCount(), 2);
  list.ShowFilterRow(false);
  EXPECT_EQ(t.RecordCount(), 5);
  EXPECT_TRUE(grid.Columns[0]->STFilter.ExpressionStr.isEmpty());
  list.ShowFooter(true);
  EXPECT_EQ(grid.FooterRowCount(), 1);
  list.ShowFooter(false);
  EXPECT_EQ(grid.FooterRowCount(), 0);
  // Sort markers: 1 ascending, 2 descending.
  list.SetColumnSort(grid.Columns[0], smDownEh);
  t.First();
  EXPECT_EQ(name(), u("Иванов"));
  list.SetColumnSort(grid.Columns[0], smUpEh);
  t.First();
  EXPECT_EQ(name(), u("Сидоров"));
  EXPECT_TRUE(grid.OptionsEh() & dghAutoSortMarking);
  EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
  list.SetColumnSort(nullptr, smUpEh);
}

struct Chooser : ::testing::Test {
  void SetUp() override { testsupport::EnsureApplication(); }
  static QStringList texts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
};

TEST_F(Chooser, ButtonsFollowTheLists) {
  TFrmSelList f;
  EXPECT_EQ(f.windowTitle(), u("Установка полей таблицы"));
  for (const char* n : {"A", "B", "C"}) TFrmSelList::AddEntry(f.ListIn, n, nullptr);
  f.UpdateButtons();
  EXPECT_FALSE(f.BtnOk->isEnabled());
  EXPECT_FALSE(f.BtnRemoveAll->isEnabled());
  EXPECT_TRUE(f.BtnAddAll->isEnabled());
  EXPECT_FALSE(f.Btnadd->isEnabled());
  for (const char* n : {"X", "Y", "Z"}) TFrmSelList::AddEntry(f.ListOut, n, nullptr);
  f.ListOut->item(0)->setSelected(true);
  f.ListOut->item(2)->setSelected(true);
  f.UpdateButtons();
  EXPECT_TRUE(f.BtnOk->isEnabled());
  EXPECT_FALSE(f.BtnMoveUp->isEnabled());
  EXPECT_FALSE(f.BtnMoveDown->isEnabled());
  EXPECT_TRUE(f.BtnRemove->isEnabled());
  f.ListOut->clearSelection();
  f.ListOut->setCurrentRow(0);
  f.UpdateButtons();
  EXPECT_FALSE(f.BtnMoveUp->isEnabled());
  EXPECT_TRUE(f.BtnMoveDown->isEnabled());
  f.BtnMoveDownClick();
  EXPECT_EQ(texts(f.ListOut), (QStringList{"Y", "X", "Z"}));
  EXPECT_TRUE(f.BtnMoveUp->isEnabled());
  // The whole list back and forth.
  f.BtnRemoveAllClick();
  EXPECT_EQ(f.ListOut->count(), 0);
  EXPECT_FALSE(f.BtnOk->isEnabled());
  EXPECT_EQ(texts(f.ListIn), (QStringList{"Y", "X", "Z", "A", "B", "C"}));
  f.BtnAddAllClick();
  EXPECT_EQ(f.ListIn->count(), 0);
  EXPECT_EQ(texts(f.ListOut), (QStringList{"Y", "X", "Z", "A", "B", "C"}));
}

TEST_F(Chooser, DraggedEntriesLandBeforeTheEntryUnderTheDrop) {
  TFrmSelList f;
  for (const char* n : {"A", "B", "C", "D"}) TFrmSelList::AddEntry(f.ListIn, n, nullptr);
  for (const char* n : {"X", "Y"}) TFrmSelList::AddEntry(f.ListOut, n, nullptr);
  f.show();
  QCoreApplication::processEvents();
  for (int i : {0, 1, 3}) f.ListIn->item(i)->setSelected(true);
  f.ListDragDrop(f.ListOut, f.ListIn, f.ListOut->visualItemRect(f.ListOut->item(1)).center());
  EXPECT_EQ(texts(f.ListOut), (QStringList{"X", "A", "B", "D", "Y"}));
  EXPECT_EQ(texts(f.ListIn), QStringList{"C"});
  // Within a list the current entry moves to the entry under the point, or to the end.
  f.ListOut->setCurrentRow(0);
  f.ListDragDrop(f.ListOut, f.ListOut, QPoint(5, f.ListOut->viewport()->height() - 2));
  EXPECT_EQ(texts(f.ListOut), (QStringList{"A", "B", "D", "Y", "X"}));
  // Title edit: nothing before an entry was taken, then the taken one.
  f.EdColumn->setText("new");
  f.SpeedButton1Click();
  EXPECT_EQ(texts(f.ListOut).last(), "X");
  f.ListOut->clearSelection();
  f.ListOut->item(1)->setSelected(true);
  f.ActSetEditExecute();
  EXPECT_TRUE(f.PnlEdit->isVisible());
  EXPECT_EQ(f.EdColumn->text(), "B");
  EXPECT_EQ(f.EditIndex, 1);
  f.EdColumn->setText(u("Би"));
  f.SpeedButton1Click();
  EXPECT_EQ(f.ListOut->item(1)->text(), u("Би"));
}

}  // namespace
