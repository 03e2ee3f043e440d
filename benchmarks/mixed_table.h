#pragma once
// The table of the codec and mail packet benchmarks: 100,000 rows of 10 mixed columns (about
// 10 MB as a data packet), filled as the datasets of the layer fill theirs.
#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

#include "data/memtable.h"

namespace {

constexpr int kRows = 100000;

// A memory table that takes rows as stored values, as the datasets of the layer fill theirs.
class Filler : public data::MemTable {
 public:
  using data::DataSet::AppendStoredRow;
  using data::DataSet::ResetView;
};

inline void define(data::MemTable& t) {
  using data::FieldType;
  t.AddFieldDef("ID", FieldType::Integer);
  t.AddFieldDef("CODE", FieldType::String, 10);
  t.AddFieldDef("NAME", FieldType::String, 60);
  t.AddFieldDef("NOTE", FieldType::String, 40);
  t.AddFieldDef("QTY", FieldType::Smallint);
  t.AddFieldDef("N", FieldType::Integer);
  t.AddFieldDef("BIG", FieldType::LargeInt);
  t.AddFieldDef("SUMMA", FieldType::BCD);
  t.FieldDefs().back().precision = 18;
  t.FieldDefs().back().scale = 2;
  t.AddFieldDef("AMOUNT", FieldType::Float);
  t.AddFieldDef("D", FieldType::Date);
}

// The rows' values in the storage form of the layer.
inline const std::vector<std::vector<QVariant>>& values() {
  static const std::vector<std::vector<QVariant>> rows = [] {
    std::vector<std::vector<QVariant>> out;
    out.reserve(kRows);
    const QDate base(2015, 1, 1);
    for (int k = 0; k < kRows; ++k) {
      out.push_back({qlonglong(k), QString::fromUtf8("К%1").arg(k % 1000), QString::fromUtf8("Поставщик товаров номер %1").arg(k),
                     k % 4 == 0 ? QVariant() : QVariant(QString::fromUtf8("Примечание %1").arg(k % 97)), qlonglong(k % 300),
                     qlonglong(k * 3), qlonglong(k) * 100003, qlonglong(k) * 10000 / 7 / 100 * 100, k / 3.0,
                     base.addDays(k % 3650)});
    }
    return out;
  }();
  return rows;
}

}  // namespace
