#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "core/form_services.h"
#include "core/security.h"
#include "framework/sib_sql_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_grid_services.h"
#include "framework/ui/frm_sel_list.h"
#include "framework/ui/grid_test_data.h"
#include "tools/testsupport/testsupport.h"

namespace {

using gridtest::People;
using gridtest::u;

QStringList captions(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

struct MenuTest : ::testing::Test {
  void SetUp() override { testsupport::EnsureApplication(); }
  TDMMnuGrdEh dm;
};

TEST_F(MenuTest, WindowItemsComeFirstUntilAnotherGridIsAttached) {
  People p, other;
  QMenu own;
  QAction* a = own.addAction("A");
  a->setObjectName("ActA");
  QAction* b = own.addAction("B");
  b->setObjectName("ActB");
  own.addMenu("Sub")->addAction("inner");
  int clicked = 0;
  QObject::connect(a, &QAction::triggered, [&] { ++clicked; });
  bool asked = false;
  QObject::connect(&own, &QMenu::aboutToShow, [&] {
    asked = true;
    b->setEnabled(false);
  });
  dm.AttachGrid(&p.grid, &own, {}, {}, {}, QString());
  EXPECT_EQ(p.grid.PopupMenu(), dm.PopMnuGrd);
  const QStringList shown = captions(dm.PopMnuGrd);
  ASSERT_GE(shown.size(), 6);
  EXPECT_EQ(shown.mid(0, 5), (QStringList{"A", "B", "Sub", "-", u("Фильтр по выделенному")}));
  // The window's menu updates its items when the shared one opens; the copies follow.
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(dm.PopMnuGrd->actions()[1]->isEnabled());
  EXPECT_TRUE(dm.PopMnuGrd->actions()[2]->menu() == nullptr);
  dm.PopMnuGrd->actions()[0]->trigger();
  EXPECT_EQ(clicked, 1);
  dm.AttachGrid(&other.grid, nullptr, {}, {}, {}, QString());
  EXPECT_EQ(captions(dm.PopMnuGrd).first(), u("Фильтр по выделенному"));
  EXPECT_TRUE(dm.MergedItems.isEmpty());
  EXPECT_EQ(dm.CurrentGrid, nullptr);
}

TEST_F(MenuTest, ItemStatesFollowTheGrid) {
  People p;
  const quint16 rights = SecurityMgr.Rights;
  SecurityMgr.Rights = 0;
  dm.AttachGrid(&p.grid, nullptr, {}, {}, {}, QString());
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.NCopyToClip->isEnabled());
  EXPECT_FALSE(dm.MnuExport->isEnabled());
  SecurityMgr.Rights = quint16(1u << urExport);
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.MnuExport->isEnabled());
  SecurityMgr.Rights = rights;
  // A local filter row hides the filter commands.
  EXPECT_TRUE(dm.NAddFilter->isVisible());
  p.grid.STFilter.SetLocal(true);
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_FALSE(dm.NAddFilter->isVisible());
  EXPECT_FALSE(dm.NClearFilter->isVisible());
  // Font sizes: 10 ticks "Средний", 14 leaves the items as they were.
  QFont f = p.grid.font();
  f.setPointSize(10);
  p.grid.setFont(f);
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.NFontMedium->isChecked());
  f.setPointSize(14);
  p.grid.setFont(f);
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.NFontMedium->isChecked());
  // An empty table: nothing to copy, filter or export.
  People empty(false);
  dm.PopMnuGrdPopup(&empty.grid);
  EXPECT_FALSE(dm.NCopyToClip->isEnabled());
  EXPECT_FALSE(dm.NAddFilter->isEnabled());
  EXPECT_FALSE(dm.NSelectCols->isEnabled());
  // Another control: no current grid.
  QLabel label;
  dm.PopMnuGrdPopup(&label);
  EXPECT_EQ(dm.CurrentGrid, nullptr);
}

TEST_F(MenuTest, FilterBySelectionIsOffOnDateTimeAndCalculatedColumns) {
  data::MemTable t;
  t.AddFieldDef("NAME", data::FieldType::String, 20);
  t.AddFieldDef("STAMP", data::FieldType::DateTime);
  t.AddFieldDef("D", data::FieldType::Date);
  t.AddField("NAME", data::FieldType::String, 20);
  t.AddField("STAMP", data::FieldType::DateTime);
  t.AddField("D", data::FieldType::Date);
  t.AddField("CALC", data::FieldType::String, 20, data::FieldKind::Calculated);
  t.OnCalcFields = [](data::DataSet& ds) { ds.FieldByName("CALC").SetAsString("c"); };
  t.CreateTable();
  t.Open();
  t.Append();
  t.FieldByName("NAME").SetAsString("x");
  t.FieldByName("STAMP").SetAsDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
  t.Post();
  data::DataSource ds(&t);
  TDBGridEh grid;
  grid.SetDataSource(&ds);
  const struct {
    const char* field;
    bool enabled;
  } cases[] = {{"NAME", true}, {"STAMP", false}, {"D", true}, {"CALC", false}};
  for (const auto& c : cases) {
    grid.SetSelectedIndex(TDMMnuGrdEh::FindColumn(&grid, c.field)->Index());
    dm.PopMnuGrdPopup(&grid);
    EXPECT_EQ(dm.NAddFilter->isEnabled(), c.enabled) << c.field;
  }
}

TEST_F(MenuTest, FilterBySelectionOnAMemoryTableFindsTheRow) {
  People p;
  QStringList events;
  dm.AttachGrid(&p.grid, nullptr, [&](QObject*) { events << "before"; }, [&](QObject*) { events << "after"; }, {}, "ID");
  dm.PopMnuGrdPopup(&p.grid);
  p.t.Locate("ID", 2);
  p.grid.SetSelectedIndex(p.column("NAME"));
  dm.NAddFilterClick();
  EXPECT_EQ(p.grid.Columns[p.column("NAME")]->STFilter.ExpressionStr, "'O''Neil'");
  EXPECT_TRUE(p.grid.STFilter.Visible());
  EXPECT_EQ(p.ids(), QList<int>{2});
  EXPECT_EQ(events, (QStringList{"before", "after"}));
  // Clearing returns every row and stays on the row of the key fields.
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.NClearFilter->isEnabled());
  dm.NClearFilterClick();
  EXPECT_EQ(p.ids(), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(p.id(), 2);
  EXPECT_FALSE(p.grid.STFilter.Visible());
  // A null cell filters for null.
  p.t.Locate("ID", 4);
  p.grid.SetSelectedIndex(p.column("SUMMA"));
  dm.PopMnuGrdPopup(&p.grid);
  dm.NAddFilterClick();
  EXPECT_EQ(p.grid.Columns[p.column("SUMMA")]->STFilter.ExpressionStr, "=null");
  EXPECT_EQ(p.ids(), QList<int>{4});
}

TEST_F(MenuTest, FilterMemTableBuildsTheTablesFilter) {
  People p;
  p.grid.OnApplyFilter = &TDMMnuGrdEh::FilterMemTable;
  p.grid.Columns[p.column("AMOUNT")]->STFilter.ExpressionStr = "> 5";
  p.grid.Columns[p.column("NAME")]->STFilter.ExpressionStr = "= X";
  p.grid.ApplyFilter();
  // Column order decides, and every "]" is followed by two blanks.
  EXPECT_EQ(p.t.Filter(), "[NAME]  = 'X' and [AMOUNT]  > '5'");
  p.grid.Columns.Move(p.column("AMOUNT"), 0);
  p.grid.ApplyFilter();
  EXPECT_EQ(p.t.Filter(), "[AMOUNT]  > '5' and [NAME]  = 'X'");
  EXPECT_TRUE(p.t.Filtered());
  p.grid.Columns[p.column("AMOUNT")]->STFilter.ExpressionStr.clear();
  p.grid.TypeFilterText(p.column("NAME"), "O'Neil");
  EXPECT_EQ(p.t.Filter(), "[NAME]  = 'O''Neil'");
  EXPECT_EQ(p.ids(), QList<int>{2});
  p.grid.TypeFilterText(p.column("NAME"), "");
  EXPECT_EQ(p.t.Filter(), "");
  EXPECT_EQ(p.ids().size(), 4);
}

TEST_F(MenuTest, OptimalWidths) {
  People p;
  // Thirty pixels a character: the 40 characters of a long name are far over the limit.
  p.grid.TextWidth = [](const QString& s) { return int(s.size()) * 30; };
  p.t.Edit();
  p.t.FieldByName("NAME").SetAsString(QString(40, u'x'));
  p.t.Post();
  dm.FitColumnWidths(p.grid, false);
  EXPECT_EQ(p.grid.Columns[p.column("NAME")]->Width(), 810);
  EXPECT_EQ(p.grid.Columns[p.column("ID")]->Width(), 30 + 10 + 10);
  // Titles count with two wide letters more: "AMOUNT" and "ЩЩ" are wider than "-3".
  dm.FitColumnWidths(p.grid, true);
  EXPECT_EQ(p.grid.Columns[p.column("AMOUNT")]->Width(), 8 * 30 + 10);
  const struct {
    int widest;
    int width;
  } cases[] = {{0, 30}, {10, 30}, {15, 25}, {11, 21}, {800, 810}, {5000, 810}};
  for (const auto& c : cases) EXPECT_EQ(TDMMnuGrdEh::FittedWidth(c.widest), c.width) << c.widest;
  // The footer's sum counts like a row: 99 999 999,99 and more give a wider text than any cell.
  p.add(5, "x", 1, "99999999,99");
  p.grid.SetFooterRowCount(1);
  TColumnEh* summa = p.grid.Columns[p.column("SUMMA")];
  summa->Footer.ValueType = fvtSum;
  const QString sum = p.grid.FooterText(summa->Index());
  ASSERT_GT(sum.size(), summa->DisplayText(4).size()) << sum.toStdString();
  dm.FitColumnWidths(p.grid, false);
  EXPECT_EQ(summa->Width(), TDMMnuGrdEh::FittedWidth(int(sum.size()) * 30 + 10));
  // Texts of 5 pixels (plus the 10 of the margin) give 25; empty texts 30.
  People q;
  q.grid.TextWidth = [](const QString& s) { return s.isEmpty() ? 0 : 5; };
  dm.FitColumnWidths(q.grid, false);
  EXPECT_EQ(q.grid.Columns[q.column("NAME")]->Width(), 25);
  EXPECT_EQ(q.grid.Columns[q.column("D")]->Width(), 30);
}

TEST_F(MenuTest, NumbersAlignmentCopyAndFont) {
  People p;
  dm.AttachGrid(&p.grid, nullptr, {}, {}, {}, QString());
  dm.PopMnuGrdPopup(&p.grid);
  dm.NNumbers->setChecked(true);
  dm.NNumbersClick();
  EXPECT_TRUE(p.grid.OptionsEh() & dghShowRecNo);
  EXPECT_EQ(p.grid.FooterRowCount(), 1);
  dm.NNumbers->setChecked(false);
  dm.NNumbersClick();
  EXPECT_FALSE(p.grid.OptionsEh() & dghShowRecNo);
  EXPECT_EQ(p.grid.FooterRowCount(), 0);
  p.grid.SetSelectedIndex(p.column("NAME"));
  dm.NAlignLeftClick(dm.NAlignRight);
  EXPECT_EQ(p.grid.Columns[p.column("NAME")]->Alignment(), data::Alignment::Right);
  dm.PopMnuGrdPopup(&p.grid);
  EXPECT_TRUE(dm.NAlignRight->isChecked());
  p.t.Locate("ID", 2);
  dm.NCopyToClipClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "O'Neil");
  dm.NFontSmallClick(dm.NFontLarge);
  EXPECT_EQ(p.grid.font().pointSize(), 11);
  EXPECT_EQ(p.grid.TitleFont().pointSize(), 11);
  EXPECT_EQ(p.grid.FooterFont().pointSize(), 11);
}

TEST_F(MenuTest, ChooserAppliesVisibilityOrderAndTitles) {
  People p;
  dm.AttachGrid(&p.grid, nullptr, {}, {}, {}, QString());
  dm.PopMnuGrdPopup(&p.grid);
  p.grid.Columns[p.column("D")]->SetVisible(false);
  dm.RunSelList = [](TFrmSelList& f) {
    EXPECT_EQ(f.ListIn->count(), 1);
    EXPECT_EQ(f.ListOut->count(), 4);
    // Only NAME and D, in that order, with a new title for NAME.
    f.ListOut->item(1)->setText(u("Фамилия"));
    f.ListOut->item(1)->setSelected(false);
    for (int i : {0, 2, 3}) f.ListOut->item(i)->setSelected(true);
    f.BtnRemoveClick();
    f.ListIn->clearSelection();
    for (int i = 0; i < f.ListIn->count(); ++i) f.ListIn->item(i)->setSelected(f.ListIn->item(i)->text() == "D");
    f.BtnaddClick();
    return int(QDialog::Accepted);
  };
  dm.NSelectColsClick();
  QAbstractItemModel* m = p.grid.view()->model();
  ASSERT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u("Фамилия"));
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "D");
  EXPECT_FALSE(p.grid.Columns[p.column("ID")]->Visible());
}

TEST_F(MenuTest, AmountColumnsTakeTextWithoutBlanks) {
  People p;
  p.grid.SetOptions(p.grid.Options() | dgEditing);
  TDMMnuGrdEh::SetNumberInput(p.grid);
  EXPECT_TRUE(p.grid.Columns[p.column("AMOUNT")]->OnUpdateData);
  EXPECT_TRUE(p.grid.Columns[p.column("SUMMA")]->OnUpdateData);
  EXPECT_FALSE(p.grid.Columns[p.column("NAME")]->OnUpdateData);
  QAbstractItemModel* m = p.grid.view()->model();
  ASSERT_TRUE(m->setData(m->index(0, p.column("AMOUNT")), "1 234,50"));
  ASSERT_TRUE(m->setData(m->index(0, p.column("SUMMA")), "2 000,25"));
  p.t.Post();
  p.t.First();
  EXPECT_DOUBLE_EQ(p.t.FieldByName("AMOUNT").AsFloat(), 1234.5);
  EXPECT_EQ(p.t.FieldByName("SUMMA").AsCurrency(), 20002500);
  TColCellParamsEh params;
  params.Text = "1 234,50";
  TColumnEh& c = *p.grid.Columns[0];
  FloatCellEditText(c, false, params);
  EXPECT_EQ(params.Text, "1 234,50");
  params.TextEditing = true;
  FloatCellEditText(c, true, params);
  EXPECT_EQ(params.Text, "1234,50");
}

struct EditTest : MenuTest {
  TSIBSqlList list;
  TSIBSQLItem* item = list.Items.Add();
  data::MemTable table;
  data::DataSource source{&table};
  TDBGridEh grid;
  TSIBSqlList* previous = FormServices::Instance().IBList;
  void SetUp() override {
    MenuTest::SetUp();
    table.AddFieldDef("NAME", data::FieldType::String, 20);
    table.AddFieldDef("AMOUNT", data::FieldType::Float);
    table.CreateTable();
    table.Open();
    item->SetMemTable(&table);
    grid.SetDataSource(&source);
    FormServices::Instance().IBList = &list;
  }
  void TearDown() override { FormServices::Instance().IBList = previous; }
};

TEST_F(EditTest, BeginAndEndGridEdit) {
  BeginGridEdit(&grid);
  EXPECT_EQ(table.ViewRowCount(), 1);
  EXPECT_TRUE(table.State() == data::DataSetState::Insert || table.State() == data::DataSetState::Edit);
  EXPECT_TRUE(grid.Options() & dgEditing);
  EXPECT_TRUE(grid.Options() & dgAlwaysShowEditor);
  EXPECT_TRUE(grid.Columns[1]->OnGetCellParams);
  EXPECT_FALSE(grid.Columns[0]->OnGetCellParams);
  table.FieldByName("NAME").SetAsString("x");
  EndGridEdit(&grid);
  EXPECT_EQ(table.State(), data::DataSetState::Browse);
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_FALSE(grid.Options() & dgEditing);
  // A table with rows edits its current row; browse state posts nothing.
  BeginGridEdit(&grid);
  EXPECT_EQ(table.State(), data::DataSetState::Edit);
  EXPECT_EQ(table.RecordCount(), 1);
  table.Cancel();
  int posts = 0;
  table.BeforePost = [&](data::DataSet&) { ++posts; };
  EndGridEdit(&grid);
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(grid.Options() & dgAlwaysShowEditor);
  // Without the data list only the options change.
  FormServices::Instance().IBList = nullptr;
  BeginGridEdit(&grid);
  EXPECT_EQ(table.State(), data::DataSetState::Browse);
  EXPECT_TRUE(grid.Options() & dgEditing);
}

TEST_F(EditTest, CellEditorOfFloatsGetsTheBareNumber) {
  table.Append();
  table.FieldByName("NAME").SetAsString("x");
  table.FieldByName("AMOUNT").SetAsFloat(1234.5);
  table.Post();
  table.FieldByName("AMOUNT").SetDisplayFormat(",0.00");
  grid.resize(400, 200);
  grid.show();
  BeginGridEdit(&grid);
  QTableView* view = grid.view();
  view->setCurrentIndex(view->model()->index(0, 1));
  ASSERT_TRUE(grid.EditorMode());
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->model()->index(0, 1)));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), "1234,50");
  EXPECT_EQ(view->model()->data(view->model()->index(0, 1)).toString(), "1 234,50");
  // The cell takes what its field holds: an exponent is no part of an amount.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("1e3"));
  EXPECT_EQ(editor->text(), "13");
  // Ending the edit stores what the editor holds and posts it.
  editor->setText("99,5");
  EndGridEdit(&grid);
  EXPECT_EQ(table.State(), data::DataSetState::Browse);
  EXPECT_DOUBLE_EQ(table.FieldByName("AMOUNT").AsFloat(), 99.5);
  EXPECT_FALSE(grid.EditorMode());
}

TEST_F(EditTest, FontSizeReachesGridsOnlyWhenAsked) {
  QWidget window;
  auto* grid1 = new TDBGridEh(&window);
  grid1->SetDataSource(&source);
  auto* label = new QLabel("x", &window);
  QFont title = grid1->TitleFont();
  title.setPointSize(7);
  grid1->SetTitleFont(title);
  const QFont before = grid1->font();
  FormServices::Instance().SetFontSize(&window, 12, false);
  EXPECT_EQ(grid1->font(), before);
  EXPECT_FALSE(grid1->Columns[0]->FontAssigned());
  EXPECT_EQ(label->font().pointSize(), 12);
  FormServices::Instance().SetFontSize(&window, 10, true);
  EXPECT_EQ(grid1->font().pointSize(), 10);
  EXPECT_EQ(grid1->font().family(), "Tahoma");
  EXPECT_EQ(grid1->FooterFont().pointSize(), 10);
  EXPECT_EQ(grid1->Columns[0]->Font().pointSize(), 10);
  ASSERT_TRUE(grid1->Columns[1]->Title.Font);
  EXPECT_EQ(grid1->Columns[1]->Title.Font->pointSize(), 10);
  EXPECT_EQ(grid1->TitleFont().pointSize(), 7);
  EXPECT_EQ(FormServices::Instance().FontSize, 10);
}

}  // namespace

namespace {

TEST(AccountGetText, AccountsAndBankCodesInGroups) {
  data::MemTable t;
  for (const char* name : {"ACCOUNT", "AccountProvider", "ACCOUNTRECIPIENT", "BANKCODE", "PARENTBANKCODE",
                           "BANKCODERECIPIENT", "BANKCODEPROVIDER", "NAME"})
    t.AddFieldDef(QLatin1String(name), data::FieldType::String, 40);
  t.CreateTable();
  t.Open();
  for (int i = 0; i < t.FieldCount(); ++i) t.GetField(i)->OnGetText = &TDMMnuGrdEh::AccountGetText;
  const struct {
    const char* field;
    const char* value;
    const char* shown;
  } cases[] = {
      {"ACCOUNT", "3012000000001", "3012 0000 0000 1"},
      {"AccountProvider", " BY48AKBB30120000000000000001 ", "BY48 AKBB 3012 0000 0000 0000 0001"},
      {"ACCOUNTRECIPIENT", "30120000", "3012 0000"},
      {"BANKCODE", "153001749", "153 001 749"},
      {"PARENTBANKCODE", "AKBBBY2X", "AKB BBY 2X"},
      {"BANKCODERECIPIENT", "153001749", "153 001 749"},
      {"BANKCODEPROVIDER", "153 001749", "153 001749"},
      {"ACCOUNT", "3012 000000001", "3012 000000001"},
      {"NAME", "ОАО Банк", "ОАО Банк"},
      {"ACCOUNT", "", ""},
  };
  t.Append();
  for (const auto& c : cases) {
    data::Field& f = t.FieldByName(QLatin1String(c.field));
    f.SetAsString(QString::fromUtf8(c.value));
    EXPECT_EQ(f.DisplayText(), QString::fromUtf8(c.shown)) << c.field << " " << c.value;
    EXPECT_EQ(f.Text(), QString::fromUtf8(c.shown)) << c.field << " " << c.value;
  }
}

}  // namespace
