#pragma once
// What the e-document tests share: a working context of their own and memory tables built
// from a list of columns.
#include <QVariant>
#include <initializer_list>
#include <utility>
#include <vector>

#include "common/vossel.h"
#include "data/memtable.h"
#include "edocs/orvane_bodies.h"

namespace edocstest {

// Owner "190000001" with an "&" in its name, treasury code 1300, 1301 for every finance body,
// and a signature count that tells the kinds apart.
class FakeContext : public IEDocCardContext {
 public:
  QString CardOwnerUnp() const override { return QStringLiteral("190000001"); }
  QString CardOwnerName() const override { return QStringLiteral("ГУ \"Ромашка & Ко\""); }
  int CardTreasuryCode() const override { return 1300; }
  int EDocSignCount(int code) override {
    asked.push_back(code);
    return code == 1 ? 2 : code == 83 ? 3 : code == 84 ? 4 : 9;
  }
  int TreasuryCodeOfFinId(int) override { return 1301; }
  std::vector<int> asked;
};

struct Column {
  const char* name;
  data::FieldType type;
  int size = 0;
};

// An open memory table with the columns and the rows (values in column order).
inline void FillTable(data::MemTable& t, std::initializer_list<Column> columns, const std::vector<std::vector<QVariant>>& rows) {
  for (const Column& c : columns) t.AddFieldDef(QLatin1String(c.name), c.type, c.size);
  t.CreateTable();
  t.Open();
  for (const auto& row : rows) {
    t.Append();
    for (int i = 0; i < int(row.size()); ++i) t.GetField(i)->SetValue(row[size_t(i)]);
    t.Post();
  }
  t.First();
}

}  // namespace edocstest
