#include <QTableView>
#include <gtest/gtest.h>

#include "data/query.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/test_database.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// FW_DOC in a grid over a query whose condition ends in the filter line.
class QueryGridTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();
  db::Transaction tr{dbase};
  data::Query q;
  data::DataSource ds{&q};
  TDBGridEh grid;
  QStringList trace;

  void SetUp() override {
    testsupport::EnsureApplication();
    exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (1, 'D1', 'note abc', 10.25)"));
    exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (2, 'D2', 'O''Neil', 20.50)"));
    exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (3, 'D3', 'ABCD', 0.01)"));
    exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (4, 'D4', 'Примечание', 7)"));
    exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (5, 'D5', NULL, NULL)"));
    q.Transaction = &tr;
    q.SetSQL(QStringList{"select ID, NUM, NOTE, SUMMA from FW_DOC", "where ID > :FROM_ID and", "  /*Filter*/ 1=1",
                         "order by ID"});
    q.ParamByName("FROM_ID").SetAsInteger(0);
    q.Open();
    grid.SetDataSource(&ds);
    dbase.setTraceHook([this](const QString& sql) { trace << sql; });
  }
  void exec(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  QList<int> ids() {
    QList<int> out;
    const data::Bookmark b = q.GetBookmark();
    for (q.First(); !q.Eof(); q.Next()) out << q.FieldByName("ID").AsInteger();
    if (q.BookmarkValid(b)) q.GotoBookmark(b);
    return out;
  }
  int note() {
    for (int i = 0; i < grid.Columns.Count(); ++i)
      if (grid.Columns[i]->FieldName() == "NOTE") return i;
    return -1;
  }
};

TEST_F(QueryGridTest, FilterRowRewritesTheFilterLineWithBoundValues) {
  testsupport::MessageBoxAnswerer boxes;
  grid.STFilter.SetVisible(true);
  grid.TypeFilterText(note(), "~abc");
  EXPECT_EQ(ids(), (QList<int>{1, 3}));
  ASSERT_FALSE(trace.isEmpty());
  // The pattern is bound with the length it needs, whatever the column's.
  EXPECT_TRUE(trace.last().contains("/*Filter*/ UPPER(NOTE) LIKE CAST(:GRDFLT1 AS VARCHAR(5))")) << trace.last().toStdString();
  grid.TypeFilterText(note(), u("~пРиМ"));
  EXPECT_EQ(ids(), QList<int>{4});
  // An apostrophe is a value like any other: it never reaches the statement's text.
  trace.clear();
  grid.TypeFilterText(note(), "O'Neil");
  EXPECT_EQ(ids(), QList<int>{2});
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_FALSE(trace.join('\n').contains("Neil"));
  EXPECT_TRUE(trace.last().contains("NOTE = :GRDFLT1"));
  grid.TypeFilterText(note(), "'%O%Neil%'");
  EXPECT_EQ(ids(), QList<int>{2});
  grid.TypeFilterText(note(), "=null");
  EXPECT_EQ(ids(), QList<int>{5});
  // Several cells, and the query's own parameter kept.
  grid.TypeFilterText(note(), "<>null");
  grid.TypeFilterText(note() + 1, "> 8");
  EXPECT_EQ(ids(), (QList<int>{1, 2}));
  EXPECT_EQ(q.ParamByName("FROM_ID").Value.toInt(), 0);
  grid.TypeFilterText(note() + 1, "");
  grid.TypeFilterText(note(), "");
  EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(q.SQL()[2], "/*Filter*/ 1=1");
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(QueryGridTest, GridFilterHandlerAndFilterBySelection) {
  testsupport::MessageBoxAnswerer boxes;
  TDMMnuGrdEh dm;
  grid.OnApplyFilter = &TDMMnuGrdEh::ApplyGridFilter;
  grid.TypeFilterText(note(), "~abc");
  EXPECT_EQ(grid.Columns[note()]->STFilter.ExpressionStr, "'%ABC%'");
  EXPECT_EQ(ids(), (QList<int>{1, 3}));
  grid.TypeFilterText(note(), u("~прим"));
  EXPECT_EQ(grid.Columns[note()]->STFilter.ExpressionStr, u("'%ПРИМ%'"));
  EXPECT_EQ(ids(), QList<int>{4});
  grid.TypeFilterText(note(), "~o'neil");
  EXPECT_EQ(grid.Columns[note()]->STFilter.ExpressionStr, "'%O''NEIL%'");
  EXPECT_EQ(ids(), QList<int>{2});
  grid.TypeFilterText(note(), "");
  EXPECT_EQ(ids().size(), 5);
  // By selection: the apostrophe becomes "%" and the like pattern finds the row.
  dm.AttachGrid(&grid, nullptr, {}, {}, {}, "ID");
  q.Locate("ID", 2);
  grid.SetSelectedIndex(note());
  dm.PopMnuGrdPopup(&grid);
  ASSERT_TRUE(dm.NAddFilter->isEnabled());
  trace.clear();
  grid.OnApplyFilter = nullptr;
  dm.NAddFilterClick();
  EXPECT_EQ(grid.Columns[note()]->STFilter.ExpressionStr, "'%O%Neil%'");
  EXPECT_EQ(ids(), QList<int>{2});
  EXPECT_FALSE(trace.join('\n').contains("Neil", Qt::CaseInsensitive));
  dm.PopMnuGrdPopup(&grid);
  dm.NClearFilterClick();
  EXPECT_EQ(ids().size(), 5);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(QueryGridTest, BadValueLeavesTheQueryAsItWas) {
  testsupport::MessageBoxAnswerer boxes;
  grid.TypeFilterText(note(), "~abc");
  const QStringList before = q.SQL();
  grid.TypeFilterText(note() + 1, "> 12x");
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains("12x"));
  EXPECT_EQ(q.SQL(), before);
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(ids(), (QList<int>{1, 3}));
}

// Values the column cannot hold: a number out of its range is refused with the box of an
// unreadable value, and the query stays as it was; a text longer than the column is compared
// whole, and a like pattern is bound with the length it needs.
TEST_F(QueryGridTest, ValuesTheColumnCannotHold) {
  testsupport::MessageBoxAnswerer boxes;
  exec(u("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (6, 'ДДДДДДДДДДДДДДДДДДДД', 'x', 1)"));
  q.Close();
  tr.commit();
  q.Open();
  const int id = 0, num = 1, summa = 3;
  grid.TypeFilterText(id, "> 2");
  const QStringList before = q.SQL();
  const struct {
    int column;
    const char* typed;
    const char* shown;
  } refused[] = {{id, "99999999999", "99999999999"},
                 {id, "<-2147483649", "-2147483649"},
                 {summa, "> 99999999999999999999", "99999999999999999999"}};
  for (const auto& r : refused) {
    const qsizetype asked = boxes.asked().size();
    grid.TypeFilterText(r.column, r.typed);
    ASSERT_EQ(boxes.asked().size(), asked + 1) << r.typed;
    const QString field = grid.Columns[r.column]->FieldName();
    EXPECT_EQ(boxes.asked().back().text.trimmed(), u("Значение \"%1\" не подходит для поля \"%2\"").arg(r.shown, field)) << r.typed;
    EXPECT_EQ(q.SQL(), before);
    EXPECT_EQ(ids(), (QList<int>{3, 4, 5, 6}));
    grid.TypeFilterText(r.column, r.column == id ? "> 2" : "");
  }
  grid.TypeFilterText(id, "2147483647");
  EXPECT_TRUE(ids().isEmpty()) << "the largest INTEGER is a value like any other";
  grid.TypeFilterText(id, "");
  const qsizetype asked = boxes.asked().size();
  const QString longer = QString(21, QChar(0x0414));
  const struct {
    QString typed;
    QList<int> found;
  } texts[] = {{u("=") + longer, {}},
               {u("<>") + longer, {1, 2, 3, 4, 5, 6}},
               {u(">") + longer, {}},
               {u("~") + QString(20, QChar(0x0414)), {6}},
               {u("!~") + QString(20, QChar(0x0414)), {1, 2, 3, 4, 5}},
               {u("~") + longer, {}}};
  for (const auto& t : texts) {
    grid.TypeFilterText(num, t.typed);
    EXPECT_EQ(ids(), t.found) << t.typed.toStdString();
  }
  EXPECT_EQ(boxes.asked().size(), asked) << boxes.asked().back().text.toStdString();
}

TEST_F(QueryGridTest, FooterSumEqualsTheDatabaseSum) {
  grid.SetFooterRowCount(1);
  grid.Columns[note() + 1]->Footer.ValueType = fvtSum;
  db::Statement s(tr, "select sum(SUMMA) from FW_DOC");
  s.open();
  ASSERT_TRUE(s.fetch());
  EXPECT_EQ(grid.FooterText(note() + 1), s.field(0).asString().replace('.', ','));
  EXPECT_EQ(grid.FooterText(note() + 1), "37,76");
}

}  // namespace
