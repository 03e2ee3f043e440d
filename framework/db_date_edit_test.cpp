#include "framework/db_date_edit.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "data/memtable.h"

namespace {

TEST(DBDateEdit, ShowsTheRowsDateAndWritesACheckedOneBack) {
  data::MemTable t;
  t.AddFieldDef("ID", data::FieldType::Integer);
  t.AddFieldDef("D", data::FieldType::Date);
  t.CreateTable();
  t.Open();
  for (int i = 1; i <= 2; ++i) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(i);
    if (i == 1) t.FieldByName("D").SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    t.Post();
  }
  t.First();
  data::DataSource src(&t);
  QWidget form;
  auto* e = new TSDBDateEdit(&form);
  auto* other = new QLineEdit(&form);
  e->SetDataSource(&src);
  e->SetDataField("d");
  form.show();
  EXPECT_EQ(e->displayText(), "01.03.2024");
  t.Next();
  EXPECT_EQ(e->displayText(), QLatin1String(DateEditBase::kEmptyMask));

  // A bad date is not written; a good one puts the row into editing and is written.
  e->setFocus();
  e->setText("31042024");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(t.FieldByName("D").IsNull());
  EXPECT_EQ(t.State(), data::DataSetState::Browse);
  e->setFocus();
  e->setText("05062024");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(t.State(), data::DataSetState::Edit);
  EXPECT_EQ(t.FieldByName("D").AsDate(), QDate(2024, 6, 5));
  t.Post();
  t.First();
  EXPECT_EQ(e->displayText(), "01.03.2024");

  // The row going into editing while a date is being typed keeps the typed text for the check;
  // cancelling the edit shows the stored date again.
  e->setFocus();
  e->setText("31042024");
  t.Edit();
  EXPECT_EQ(e->displayText(), "31.04.2024");
  t.Cancel();
  EXPECT_EQ(e->displayText(), "01.03.2024");
}

}  // namespace
