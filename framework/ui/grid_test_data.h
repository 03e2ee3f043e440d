#pragma once
// Test data of the grid tests: a memory table of people with amounts and a grid over it.
#include <QString>

#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"

namespace gridtest {

inline QString u(const char* s) { return QString::fromUtf8(s); }

struct People {
  data::MemTable t;
  data::DataSource ds{&t};
  TDBGridEh grid;
  explicit People(bool fill = true) {
    t.Name = "MtPeople";
    grid.setObjectName("GrdPeople");
    t.AddFieldDef("ID", data::FieldType::Integer);
    t.AddFieldDef("NAME", data::FieldType::String, 40);
    t.AddFieldDef("AMOUNT", data::FieldType::Float);
    t.AddFieldDef("SUMMA", data::FieldType::BCD);
    t.AddFieldDef("D", data::FieldType::Date);
    t.CreateTable();
    t.Open();
    if (fill) {
      add(1, u("Иванов"), 1.5, "10,25");
      add(2, "O'Neil", 2.25, "20");
      add(3, u("ивашов abc"), 0.004, "0,01");
      add(4, u("Петров ABC"), -3, "");
      t.First();
    }
    grid.SetDataSource(&ds);
    grid.resize(500, 300);
  }
  void add(int id, const QString& name, double amount, const char* summa) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("NAME").SetAsString(name);
    t.FieldByName("AMOUNT").SetAsFloat(amount);
    if (*summa) t.FieldByName("SUMMA").SetAsString(summa);
    t.Post();
  }
  QList<int> ids() {
    QList<int> out;
    const data::Bookmark b = t.GetBookmark();
    for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName("ID").AsInteger();
    if (t.BookmarkValid(b)) t.GotoBookmark(b);
    return out;
  }
  int column(const char* name) {
    for (int i = 0; i < grid.Columns.Count(); ++i)
      if (grid.Columns[i]->FieldName() == name) return i;
    return -1;
  }
  int id() { return t.FieldByName("ID").AsInteger(); }
};

}  // namespace gridtest
