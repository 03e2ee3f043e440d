#include "common/objectlist.h"

#include <gtest/gtest.h>

#include "common/codec.h"

namespace {

TEST(ObjectStringList, DataFollowsItsItem) {
  TObjectStringList list;
  auto* objC = new QObject;
  list.AddObjectData("c", objC, 3);
  list.AddData("a", 1);
  list.AddData("b", 2);
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  list.CustomSort([](const TObjectStringList& l, int i, int j) { return l.CompareStrings(l.Strings(i), l.Strings(j)); });
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), "a");
  EXPECT_EQ(list.Data(0), 1);
  EXPECT_EQ(list.Strings(2), "c");
  EXPECT_EQ(list.Data(2), 3);
  EXPECT_EQ(list.Objects(2), objC);
  EXPECT_EQ(list.IndexOfData(2), 1);
  EXPECT_EQ(list.IndexOfData(9), -1);

  list.Delete(0);
  EXPECT_EQ(list.Data(0), 2);
  EXPECT_EQ(list.Data(1), 3);
  list.Insert(0, "z");
  EXPECT_EQ(list.Data(0), 0);
  EXPECT_EQ(list.Data(1), 2);
  list.Exchange(0, 2);
  EXPECT_EQ(list.Strings(0), "c");
  EXPECT_EQ(list.Data(0), 3);
  EXPECT_EQ(list.DataCapacity(), list.Capacity());
  list.SetCapacity(50);
  EXPECT_EQ(list.DataCapacity(), 50);

  try {
    list.Data(3);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.message(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.SetData(-1, 0), EStringListError);
  EXPECT_THROW(list.Exchange(0, 7), EStringListError);
}

TEST(ObjectStringList, SortsManyItemsLikeTheOrderOfTheirTexts) {
  TObjectStringList list;
  const QStringList words = {"яблоко", "Арбуз", "banana", "apple", "Ёж", "жук", "Cherry", "apple", "дыня", "Banana"};
  for (int i = 0; i < words.size(); ++i) list.AddData(words[i], i);
  list.Sort();
  for (int i = 1; i < list.Count(); ++i) EXPECT_LE(AnsiCompareText(list.Strings(i - 1), list.Strings(i)), 0);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(words[list.Data(i)], list.Strings(i));
  list.SetSorted(true);
  EXPECT_EQ(list.IndexOf("ЯБЛОКО"), list.Count() - 1);
}

TEST(ListCol, FindListIgnoresCaseAndBlanks) {
  TListCol col;
  col.Add(QString::fromUtf8("Запрос"), {"select 1"});
  col.Add("Other");
  TStringsItem* found = col.FindList(QString::fromUtf8("  зАПРОС "));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->List, QStringList({"select 1"}));
  EXPECT_EQ(col.FindList("other")->DisplayName, "Other");
  EXPECT_EQ(col.FindList("missing"), nullptr);
}

}  // namespace
