#include "data/dataset_routines.h"

#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "data/memtable.h"
#include "data/query.h"

using namespace data;

namespace {
// Id / Name rows; another column to show a hidden one.
void fill(MemTable& t, bool withId = true) {
  if (withId) t.AddFieldDef("ID", FieldType::Integer);
  t.AddFieldDef("NAME", FieldType::String, 10);
  t.AddFieldDef("CODE", FieldType::String, 3);
  t.CreateTable();
  t.Open();
  const char* names[] = {"Бюджет", "ВБС", "Прочее"};
  for (int i = 0; i < 3; ++i) {
    t.Append();
    if (withId) t.FieldByName("ID").SetAsInteger(10 + i);
    t.FieldByName("NAME").SetAsString(QString::fromUtf8(names[i]));
    t.Post();
  }
}
}  // namespace

TEST(DataSetRoutines, IsEmptyOrClosed) {
  MemTable t;
  EXPECT_TRUE(IsEmptyOrClosed(&t));
  EXPECT_TRUE(IsEmptyOrClosed(nullptr));
  fill(t);
  t.Close();
  EXPECT_TRUE(IsEmptyOrClosed(&t));  // closed, even with a structure
  t.Open();
  EXPECT_TRUE(IsEmptyOrClosed(&t));
  t.Append();
  t.FieldByName("ID").SetAsInteger(1);
  t.Post();
  EXPECT_FALSE(IsEmptyOrClosed(&t));  // open on its only row
}

TEST(DataSetRoutines, ComboFromIdNameAndBack) {
  MemTable t;
  fill(t);
  QComboBox combo;
  combo.addItem("old");
  FillIdNameList(t, combo);
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(1), QString::fromUtf8("ВБС"));
  EXPECT_TRUE(t.Active());  // it was open and stays open
  t.SetRecNo(3);
  SelectComboById(combo, &t, "ID");
  EXPECT_EQ(ComboSelectedId(combo), 12);
  t.Edit();
  t.FieldByName("ID").Clear();
  SelectComboById(combo, &t, "ID");
  EXPECT_EQ(combo.currentIndex(), -1);
  SelectComboById(combo, nullptr, "ID");
  EXPECT_EQ(combo.currentIndex(), -1);
  combo.setCurrentIndex(0);
  SetFieldFromCombo(t.FieldByName("ID"), combo);
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), 10);
  combo.setCurrentIndex(-1);
  SetFieldFromCombo(t.FieldByName("ID"), combo);
  EXPECT_TRUE(t.FieldByName("ID").IsNull());
  EXPECT_EQ(ComboSelectedId(combo), -1);
  t.Cancel();
  // A closed query is closed again, also when it lacks a column
  MemTable noId;
  fill(noId, false);
  noId.Close();
  EXPECT_THROW(FillIdNameList(noId, combo), DataError);
  EXPECT_FALSE(noId.Active());
}

TEST(DataSetRoutines, ListViewFromQuery) {
  MemTable t;
  fill(t);
  t.FieldByName("CODE").SetVisible(false);
  t.FieldByName("NAME").SetDisplayLabel(QString::fromUtf8("Наименование"));
  QTreeWidget view;
  FillListViewFromQuery(view, t);
  ASSERT_EQ(view.columnCount(), 2);
  EXPECT_EQ(view.headerItem()->text(1), QString::fromUtf8("Наименование"));
  ASSERT_EQ(view.topLevelItemCount(), 3);
  EXPECT_EQ(view.topLevelItem(2)->text(0), "12");
  EXPECT_EQ(view.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 12);
  EXPECT_EQ(view.columnWidth(1), QFontMetrics(view.font()).horizontalAdvance(QString(10, QChar(0x0428))));
  EXPECT_TRUE(t.Active());
  MemTable noId;
  fill(noId, false);
  FillListViewFromQuery(view, noId);
  EXPECT_EQ(view.topLevelItem(0)->text(0), QString::fromUtf8("Бюджет"));
  EXPECT_EQ(view.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
}

TEST(DataSetRoutines, CopyFieldsToParams) {
  MemTable t;
  fill(t);
  t.SetRecNo(2);
  Params params;
  params.add("@Name");
  params.add("ID");
  params.add("Kept");
  params.add("CODE");
  params[1].DataType = FieldType::String;  // set before: stays
  params[2].SetValue(5);
  CopyFieldsToParams(t, params);
  EXPECT_EQ(params[0].Value.toString(), QString::fromUtf8("ВБС"));
  EXPECT_EQ(params[0].DataType, FieldType::String);
  EXPECT_EQ(params[1].Value.toInt(), 11);
  EXPECT_EQ(params[1].DataType, FieldType::String);
  EXPECT_EQ(params[2].Value.toInt(), 5);
  EXPECT_TRUE(params[3].IsNull());  // a null field gives a null parameter
  EXPECT_EQ(t.State(), DataSetState::Browse);
}
