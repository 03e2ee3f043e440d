#include <QApplication>
#include <QImage>
#include <QPainter>
#include <map>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_filter.h"
#include "framework/ui/grid_model.h"
#include "framework/ui/grid_parts.h"
#include "framework/ui/grid_test_data.h"
#include "tools/testsupport/testsupport.h"

namespace {

using gridtest::People;
using gridtest::u;

TEST(DBGridEh, DefaultColumnsFormatsAndTheCurrentRow) {
  testsupport::EnsureApplication();
  People p;
  ASSERT_EQ(p.grid.Columns.Count(), 5);
  EXPECT_TRUE(p.grid.Columns.DefaultColumns());
  QAbstractItemModel* m = p.grid.view()->model();
  EXPECT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "NAME");
  // A column's display format wins over the field's; a hidden column leaves the model.
  TColumnEh* amount = p.grid.Columns[p.column("AMOUNT")];
  amount->DisplayFormat = "0.00";
  amount->Title.Caption = u("Сумма");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "1,50");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), u("Сумма"));
  p.grid.Columns[0]->SetVisible(false);
  EXPECT_FALSE(p.grid.Columns.DefaultColumns());
  EXPECT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), "1,50");
  // The view follows the dataset and the dataset the view.
  p.t.Last();
  EXPECT_EQ(p.grid.Row(), 3);
  EXPECT_EQ(p.grid.view()->currentIndex().row(), 3);
  p.grid.view()->setCurrentIndex(m->index(1, 0));
  EXPECT_EQ(p.t.FieldByName("ID").AsInteger(), 2);
  p.grid.SetSelectedIndex(p.column("AMOUNT"));
  EXPECT_EQ(p.grid.SelectedField(), &p.t.FieldByName("AMOUNT"));
  EXPECT_EQ(p.grid.Col(), p.column("AMOUNT") + 1);
}

TEST(DBGridEh, FootersComeFromTheDataSetRows) {
  testsupport::EnsureApplication();
  People p;
  p.grid.SetFooterRowCount(1);
  TColumnEh* summa = p.grid.Columns[p.column("SUMMA")];
  summa->Footer.ValueType = fvtSum;
  TColumnEh* amount = p.grid.Columns[p.column("AMOUNT")];
  amount->Footer.ValueType = fvtAvg;
  TColumnEh* name = p.grid.Columns[p.column("NAME")];
  name->Footer.ValueType = fvtCount;
  TColumnEh* id = p.grid.Columns[p.column("ID")];
  id->Footer.ValueType = fvtStaticText;
  id->Footer.Value = u("Итого");
  EXPECT_EQ(p.grid.FooterValue(p.column("SUMMA")).toLongLong(), 302600);
  EXPECT_EQ(p.grid.FooterText(p.column("SUMMA")), "30,26");
  EXPECT_EQ(p.grid.FooterText(p.column("NAME")), "4");
  EXPECT_EQ(p.grid.FooterText(p.column("ID")), u("Итого"));
  EXPECT_NEAR(p.grid.FooterValue(p.column("AMOUNT")).toDouble(), 0.1885, 1e-9);
  // An edit shows in the sums at once; a filter sums the rows it leaves.
  p.t.First();
  p.t.Edit();
  p.t.FieldByName("SUMMA").SetAsString("11,25");
  p.t.Post();
  EXPECT_EQ(p.grid.FooterText(p.column("SUMMA")), "31,26");
  p.t.SetFilter("[ID] > 2");
  p.t.SetFiltered(true);
  EXPECT_EQ(p.grid.FooterText(p.column("SUMMA")), "0,01");
  EXPECT_EQ(p.grid.FooterText(p.column("NAME")), "2");
}

// A footer text that does not fit its cell is elided as the cells are: never cut at the edge
// into a text that reads as another number.
TEST(DBGridEh, FooterTextThatDoesNotFitIsElided) {
  testsupport::EnsureApplication();
  const QFontMetrics m(QApplication::font());
  const QString sum = QStringLiteral("375 288,00");
  const int whole = m.horizontalAdvance(sum);
  const struct {
    int width;
    bool whole;
  } cases[] = {{whole + 10, true}, {whole, true}, {whole - 1, false}, {whole / 2, false}, {3, false}, {0, false}, {-5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const QString shown = GridFooter::ShownText(m, sum, c.width);
    if (c.whole) {
      EXPECT_EQ(shown, sum);
      continue;
    }
    EXPECT_NE(shown, sum);
    EXPECT_LE(m.horizontalAdvance(shown), std::max(c.width, 0) + 1);
    if (!shown.isEmpty()) {
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    }
    if (!shown.isEmpty()) {
      EXPECT_FALSE(sum.endsWith(shown)) << "a cut number: " << shown.toStdString();
    }
  }
}

TEST(DBGridEh, RecordNumbersOfTheLastOfManyRows) {
  testsupport::EnsureApplication();
  data::MemTable t;
  t.AddFieldDef("N", data::FieldType::Integer);
  t.CreateTable();
  t.Open();
  for (int i = 1; i <= 100000; ++i) {
    t.Append();
    t.GetField(0)->SetAsInteger(i);
    t.Post();
  }
  t.First();
  data::DataSource ds(&t);
  TDBGridEh grid;
  grid.SetDataSource(&ds);
  grid.SetOptionsEh(dghShowRecNo);
  grid.resize(300, 200);
  grid.show();
  t.Last();
  EXPECT_EQ(grid.IndicatorText(grid.Row()), "100000");
  EXPECT_EQ(t.FieldByName("N").AsInteger(), 100000);
  // The indicator column is wide enough for the number.
  EXPECT_GE(grid.view()->verticalHeader()->width(), grid.fontMetrics().horizontalAdvance("100000"));
}

TEST(DBGridEh, CellParametersAndTheRowDetailPanel) {
  testsupport::EnsureApplication();
  People p;
  TColumnEh* name = p.grid.Columns[p.column("NAME")];
  name->OnGetText = [](TColumnEh&, int row, QString& text) { text = QString::number(row) + ":" + text; };
  QAbstractItemModel* m = p.grid.view()->model();
  EXPECT_EQ(m->data(m->index(1, p.column("NAME"))).toString(), "1:O'Neil");
  int painted = 0;
  name->OnGetCellParams = [&](TColumnEh&, bool editMode, TColCellParamsEh& params) {
    if (!editMode) ++painted;
    params.Background = Qt::yellow;
  };
  p.grid.resize(500, 300);
  p.grid.grab();
  EXPECT_GE(painted, 4);
  p.grid.RowDetailPanel.SetActive(true);
  p.grid.RowDetailPanel.SetHeight(80);
  p.grid.show();
  p.grid.RowDetailPanel.SetVisible(true);
  QWidget* panel = p.grid.RowDetailPanel.Panel();
  EXPECT_EQ(panel->objectName(), "RowDetailData");
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(p.grid.view()->rowHeight(0), p.grid.view()->rowHeight(1) + 80);
  p.t.Next();
  EXPECT_EQ(p.grid.view()->rowHeight(1), p.grid.view()->rowHeight(0) + 80);
  EXPECT_EQ(panel->geometry().top(), p.grid.view()->rowViewportPosition(1) + p.grid.view()->rowHeight(0));
  p.grid.RowDetailPanel.SetVisible(false);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(p.grid.view()->rowHeight(1), p.grid.view()->rowHeight(0));

  // A window may keep the panel from rows of its choice and hears it come and go.
  QList<int> shown;
  int hidden = 0;
  p.grid.RowDetailPanel.OnCheckRowHaveDetailPanel = [&](TDBGridEh&) { return p.id() != 3; };
  p.grid.RowDetailPanel.OnShow = [&](TDBGridEh&) { shown << p.id(); };
  p.grid.RowDetailPanel.OnHide = [&](TDBGridEh&) { ++hidden; };
  p.grid.RowDetailPanel.SetVisible(true);
  EXPECT_TRUE(panel->isVisible());
  p.t.Next();
  EXPECT_FALSE(panel->isVisible()) << "row 3 has none";
  p.t.Next();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(shown, (QList<int>{2, 4}));
  EXPECT_EQ(hidden, 1);
}

TEST(DBGridEh, AHideDuplicatesColumnShowsAValueOnlyWhereItDiffersFromTheRowAbove) {
  testsupport::EnsureApplication();
  People p(false);
  p.add(1, "A", 1, "");
  p.add(2, "A", 1, "");
  p.add(3, "B", 1, "");
  p.add(4, "A", 2, "");
  p.t.First();
  TColumnEh* name = p.grid.Columns[p.column("NAME")];
  name->HideDuplicates = true;
  QStringList shown, amounts;
  for (int r = 0; r < 4; ++r) {
    shown << name->DisplayText(r);
    amounts << p.grid.Columns[p.column("AMOUNT")]->DisplayText(r);
  }
  EXPECT_EQ(shown, (QStringList{"A", "", "B", "A"}));
  EXPECT_EQ(amounts.count(QString()), 0) << "other columns show every value";
  // The hook still sees the hidden text and may change it.
  name->OnGetText = [](TColumnEh&, int, QString& text) { text = "[" + text + "]"; };
  EXPECT_EQ(name->DisplayText(1), "[]");
}

TEST(DBGridEh, OnAfterDrawCellIsCalledOncePerPaintedCellWithItsRectangle) {
  testsupport::EnsureApplication();
  People p;
  p.grid.resize(600, 300);
  p.grid.show();
  QTableView* view = p.grid.view();
  std::map<std::pair<int, int>, int> calls;
  std::map<std::pair<int, int>, QRect> rects;
  p.grid.OnAfterDrawCell = [&](TDBGridEh& sender, TColumnEh& column, int row, QPainter& painter, const QRect& rect) {
    EXPECT_EQ(&sender, &p.grid);
    const std::pair<int, int> key{row, column.Index()};
    ++calls[key];
    rects[key] = rect;
    painter.fillRect(rect.adjusted(1, 1, -1, -1), Qt::red);
  };
  QImage image(view->viewport()->size(), QImage::Format_ARGB32);
  view->viewport()->render(&image);
  ASSERT_EQ(calls.size(), size_t(4 * p.grid.Columns.Count()));
  for (const auto& [key, n] : calls) {
    EXPECT_EQ(n, 1) << key.first << "," << key.second;
    const QModelIndex cell = view->model()->index(key.first, key.second);
    EXPECT_EQ(rects[key], view->visualRect(cell));
  }
  const QRect r = view->visualRect(view->model()->index(2, 1));
  EXPECT_EQ(QColor(image.pixel(r.center())), QColor(Qt::red)) << "what the hook draws stays over the cell";
}

TEST(DBGridEh, AnEditButtonOfAColumnRunsItsHandlerOnItsRowAndTheRestOfTheCellDoesNot) {
  testsupport::EnsureApplication();
  People p;
  TColumnEh* name = p.grid.Columns[p.column("NAME")];
  name->AlwaysShowEditButton = true;
  QStringList clicked;
  name->OnEditButtonClick = [&](TColumnEh& c) { clicked << c.Field()->AsString(); };
  p.grid.show();
  QTableView* view = p.grid.view();
  const QModelIndex cell = view->model()->index(1, p.column("NAME"));
  const QRect rect = view->visualRect(cell);
  const QRect button = TColumnEh::EditButtonRect(rect);
  EXPECT_EQ(button.right(), rect.right());
  EXPECT_LE(button.width(), 18);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
  EXPECT_EQ(clicked, QStringList{"O'Neil"});
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 3, rect.center().y()));
  EXPECT_EQ(clicked.size(), 1);
  p.grid.grab();
}

TEST(DBGridEh, LocalFilterRowTakesAnyText) {
  testsupport::EnsureApplication();
  testsupport::MessageBoxAnswerer boxes;
  People p;
  p.grid.STFilter.SetLocal(true);
  p.grid.STFilter.SetVisible(true);
  const int name = p.column("NAME");
  p.grid.TypeFilterText(name, "~abc");
  EXPECT_EQ(p.ids(), (QList<int>{3, 4}));
  p.grid.TypeFilterText(name, u("~ИВА"));
  EXPECT_EQ(p.ids(), (QList<int>{1, 3}));
  p.grid.TypeFilterText(name, "O'Neil");
  EXPECT_EQ(p.ids(), QList<int>{2});
  p.grid.TypeFilterText(name, "'O''Neil'");
  EXPECT_EQ(p.ids(), QList<int>{2});
  p.grid.TypeFilterText(p.column("SUMMA"), "=null");
  EXPECT_EQ(p.ids(), QList<int>{});
  p.grid.TypeFilterText(name, "");
  EXPECT_EQ(p.ids(), QList<int>{4});
  p.grid.TypeFilterText(p.column("SUMMA"), "> 15");
  EXPECT_EQ(p.ids(), QList<int>{2});
  // A value the column cannot take is told in the user's words and changes nothing.
  p.grid.TypeFilterText(p.column("AMOUNT"), "> abc");
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains("abc"));
  EXPECT_EQ(p.ids(), QList<int>{2});
  p.grid.TypeFilterText(p.column("AMOUNT"), "");
  p.grid.TypeFilterText(p.column("SUMMA"), "");
  EXPECT_EQ(p.ids(), (QList<int>{1, 2, 3, 4}));
  EXPECT_FALSE(p.t.Filtered());
  // As a user types it: a click into the cell under the title, the text, Enter.
  p.grid.show();
  QHeaderView* header = p.grid.view()->horizontalHeader();
  const int x = header->sectionViewportPosition(name) + 5;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 3));
  auto* editor = header->viewport()->findChild<QLineEdit*>("FilterEditor");
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->isVisible());
  QTest::keyClicks(editor, "~neil");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(p.grid.Columns[name]->STFilter.ExpressionStr, "~neil");
  EXPECT_EQ(p.ids(), QList<int>{2});
  EXPECT_EQ(p.grid.FilterColumn(), name);
}

TEST(DBGridEh, MarkedRowsComeInTheDataSetsOrderAndGoWithTheDataSet) {
  testsupport::EnsureApplication();
  People p;
  p.grid.SetOptions(p.grid.Options() | dgMultiSelect | dgRowSelect);
  p.grid.show();
  QTableView* view = p.grid.view();
  auto rowPoint = [&](int row) { return view->visualRect(view->model()->index(row, 1)).center(); };
  // Ctrl with a click marks rows 4 and 2 and makes each current; a plain click marks nothing.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(2));
  EXPECT_EQ(p.t.FieldByName("ID").AsInteger(), 3);
  auto ids = [&] {
    QList<int> out;
    const data::Bookmark keep = p.t.GetBookmark();
    for (data::Bookmark b : p.grid.SelectedRows()) {
      p.t.GotoBookmark(b);
      out << p.t.FieldByName("ID").AsInteger();
    }
    p.t.GotoBookmark(keep);
    return out;
  };
  EXPECT_EQ(ids(), (QList<int>{2, 4}));
  // Ctrl+Space on the current row marks it; again unmarks it.
  QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(ids(), (QList<int>{2, 3, 4}));
  QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(ids(), (QList<int>{2, 4}));
  // Sorting keeps the marks on their rows; a deleted row leaves the list.
  p.t.SortByFields("ID", true);
  EXPECT_EQ(ids(), (QList<int>{4, 2}));
  ASSERT_TRUE(p.t.Locate("ID", 4));
  p.t.Delete();
  EXPECT_EQ(ids(), (QList<int>{2}));
  p.t.Close();
  p.t.Open();
  EXPECT_TRUE(p.grid.SelectedRows().isEmpty()) << "the marks belonged to the closed rows";
  // Without the option a Ctrl click marks nothing.
  People plain;
  plain.grid.show();
  QTest::mouseClick(plain.grid.view()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    plain.grid.view()->visualRect(plain.grid.view()->model()->index(2, 1)).center());
  EXPECT_TRUE(plain.grid.SelectedRows().isEmpty());
  p.add(9, "Z", 1, "");
  p.grid.SelectRow(p.t.GetBookmark());
  EXPECT_EQ(p.grid.SelectedRows().size(), 1);
  p.grid.ClearSelection();
  EXPECT_TRUE(p.grid.SelectedRows().isEmpty());
}

TEST(DBGridEh, WindowsTakeOverTheDoubleClickAndTheTitleClick) {
  testsupport::EnsureApplication();
  People p(false);
  p.grid.show();
  int clicks = 0;
  QTest::mouseDClick(p.grid.view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(clicks, 0);
  p.grid.OnDblClick = [&](TDBGridEh& sender) {
    EXPECT_EQ(&sender, &p.grid);
    ++clicks;
  };
  QTest::mouseDClick(p.grid.view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(clicks, 1) << "also below the rows of an empty table";

  p.add(2, "B", 1, "");
  p.add(1, "A", 2, "");
  p.grid.SetOptionsEh(dghAutoSortMarking);
  for (const auto& c : p.grid.Columns) c->Title.TitleButton = true;
  QString clicked;
  p.grid.OnTitleBtnClick = [&](TDBGridEh&, TColumnEh& column) { clicked = column.FieldName(); };
  Q_EMIT p.grid.view()->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(clicked, "ID");
  EXPECT_EQ(p.ids(), (QList<int>{2, 1})) << "the automatic sort marking is left out";
  EXPECT_EQ(p.grid.Columns[0]->Title.SortMarker, smNoneEh);
}

}  // namespace

namespace {

// Accounts with a stored closed mark, the grid's check-box column over it.
struct Accounts {
  data::MemTable t;
  data::DataSource ds{&t};
  TDBGridEh grid;
  Accounts() {
    t.AddFieldDef("ID", data::FieldType::Integer);
    t.AddFieldDef("CLOSED", data::FieldType::Smallint);
    t.CreateTable();
    t.Open();
    for (int i = 0; i < 3; ++i) {
      t.Append();
      t.FieldByName("ID").SetAsInteger(i + 1);
      t.FieldByName("CLOSED").SetAsInteger(i == 1 ? 1 : 0);
      t.Post();
    }
    t.First();
    grid.SetDataSource(&ds);
    grid.resize(300, 200);
    TColumnEh* closed = grid.Columns[1];
    closed->Checkboxes = true;
    closed->KeyList = QStringList{"1", "0"};
    closed->Title.Caption = u("Закрыт");
    grid.show();
  }
  int closed(int recNo) {
    t.SetRecNo(recNo);
    return t.FieldByName("CLOSED").AsInteger();
  }
};

}  // namespace

TEST(DBGridEh, ACheckBoxColumnShowsItsStoredValuesAndTogglesThemWhereTheCellIsEditable) {
  testsupport::EnsureApplication();
  Accounts a;
  QTableView* view = a.grid.view();
  QAbstractItemModel* m = view->model();
  EXPECT_EQ(m->data(m->index(0, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(m->data(m->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), "") << "the box, not the stored text";
  EXPECT_TRUE(a.grid.Columns[1]->Checked(1));
  EXPECT_EQ(m->data(m->index(0, 0), Qt::CheckStateRole), QVariant()) << "other columns have no box";

  // A click ticks the first row's box and stores "1"; the space bar on the second unticks it.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(m->index(0, 1)).center());
  a.t.CheckBrowseMode();
  EXPECT_EQ(a.closed(1), 1);
  a.t.SetRecNo(2);
  view->setCurrentIndex(m->index(1, 1));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Space);
  a.t.CheckBrowseMode();
  EXPECT_EQ(a.closed(2), 0);
  EXPECT_FALSE(a.grid.EditorMode()) << "no text editor opens on a box";
  a.grid.grab();

  // Read-only: the grid's, the column's, and a grid without editing leave the values alone.
  const std::function<void(Accounts&)> readOnly[] = {
      [](Accounts& x) { x.grid.SetReadOnly(true); },
      [](Accounts& x) { x.grid.Columns[1]->ReadOnly = true; },
      [](Accounts& x) { x.grid.SetOptions(x.grid.Options() & ~dgEditing); },
  };
  for (const auto& make : readOnly) {
    Accounts r;
    make(r);
    QTableView* v = r.grid.view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 1)).center());
    v->setCurrentIndex(v->model()->index(1, 1));
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Space);
    r.t.CheckBrowseMode();
    EXPECT_EQ(r.closed(1), 0);
    EXPECT_EQ(r.closed(2), 1);
  }
}
