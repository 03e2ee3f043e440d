#pragma once
// The stored encoding of a row: a NULL bitmap, fixed-width slots and the variable-length
// values behind them. Texts that fit windows-1251 take one byte a character (the database's
// own form), other texts two. Values come back in the field type's storage form:
//   integers, Booleans -> qlonglong / bool; float -> double; currency, BCD -> qlonglong
//   (1/10000); date -> QDate; time -> QTime; date-time, time stamp -> QDateTime (UTC, no
//   zone conversion); texts -> QString; binary BLOBs, bytes -> QByteArray.
#include <QByteArray>
#include <QVariant>
#include <optional>
#include <vector>

#include "data/field.h"

namespace data {

class RowLayout {
 public:
  explicit RowLayout(const std::vector<FieldDef>& defs);
  int columns() const { return int(cols_.size()); }
  QByteArray encode(const std::vector<QVariant>& values) const;
  QVariant decode(const QByteArray& row, int column) const;
  bool isNull(const QByteArray& row, int column) const;
  // Bytes of the value as the row holds it (for comparisons without decoding).
  FieldType type(int column) const { return cols_[size_t(column)].type; }
  bool sameAs(const RowLayout& other) const;
  // A row of another layout in this one without decoding: map[c] is the other layout's
  // column for column c (same storage kind), or -1 for NULL.
  bool canRemap(const RowLayout& from, const std::vector<int>& map) const;
  QByteArray remap(const QByteArray& row, const RowLayout& from, const std::vector<int>& map) const;

  // Raw access for format codecs, without a QVariant: integers, Booleans and exact numerics
  // as integers, dates as Julian days, times as milliseconds of the day, date-times as
  // milliseconds from the start of Julian day 0; floats; texts and bytes as the row holds
  // them, texts in windows-1251 or, when *wide is set, in UTF-16.
  qint64 intAt(const QByteArray& row, int column) const;
  double floatAt(const QByteArray& row, int column) const;
  QByteArrayView bytesAt(const QByteArray& row, int column, bool* wide) const;

  // Builds rows in this encoding from the same raw forms. Every column is given once, in
  // column order; take() returns the row and starts the next one.
  class Builder;

 private:
  enum class Kind : unsigned char { I8, I16, U16, I32, I64, F64, Date, Time, Stamp, Text, Bytes };
  struct Col {
    FieldType type;
    Kind kind;
    int offset;    // of the slot
    int varIndex;  // among the variable-length columns, -1 for fixed ones
  };
  int width(const Col& c) const;
  std::vector<Col> cols_;
  std::vector<int> varCols_;
  int nullBytes_ = 0;
  int fixedEnd_ = 0;
};

class RowLayout::Builder {
 public:
  explicit Builder(const RowLayout& layout);
  void setNull(int column);
  void setInt(int column, qint64 v);
  void setFloat(int column, double v);
  void setBytes(int column, const char* bytes, qsizetype n, bool wide = false);
  // A text from UTF-16: kept in windows-1251 when the code page holds every character.
  void setUtf16(int column, const char16_t* text, qsizetype n);
  QByteArray take();

 private:
  void setEnd(const Col& c, bool wide);
  const RowLayout& l_;
  QByteArray buf_;
};

// A value of any type in the storage form of a field type; NULL stays NULL. Raises
// DataError when a text does not read as the type, and when a number lies outside what the
// type holds ("Значение … вне диапазона поля …", naming fieldName when given): whole numbers
// and exact numbers are never narrowed.
QVariant ToStorage(FieldType type, const QVariant& v, const QString& fieldName = {});

// The whole numbers a whole-number type holds; none for other types.
struct WholeRange {
  qint64 lo, hi;
};
std::optional<WholeRange> WholeRangeOf(FieldType type);
// The range of a whole or exact number type as the messages say it ("от -32768 до 32767").
QString RangeText(FieldType type);

}  // namespace data
