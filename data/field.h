#pragma once
// Fields of a dataset: one column's definition, display settings and typed access to the
// value of the dataset's current row (or of its edit buffer while editing).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "data/packet_column.h"

namespace data {

class DataSet;

// The error of the dataset layer; its message is the text shown to the user.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

enum class FieldType {
  Unknown,
  String,
  WideString,
  Smallint,
  Integer,
  Word,
  Boolean,
  Float,
  Currency,  // exact, 1/10000 units
  BCD,       // exact, 1/10000 units
  Date,
  Time,
  DateTime,
  TimeStamp,
  AutoInc,
  LargeInt,
  Blob,
  Memo,
  Graphic,
  FmtMemo,
  OraBlob,
  OraClob,
  Bytes,
  Guid,
};

enum class FieldKind { Data, Calculated, Lookup };
enum class Alignment { Left, Right, Center };

bool IsBlobType(FieldType t);       // blob, memo, graphic, formatted memo, Oracle blob/clob
bool IsTextBlobType(FieldType t);   // memo, formatted memo, Oracle clob
bool IsStringType(FieldType t);     // string, wide string, GUID
bool IsIntegerType(FieldType t);    // smallint, integer, word, auto-increment, large integer
bool IsExactNumberType(FieldType t);  // currency, BCD
bool IsDateTimeType(FieldType t);   // date, time, date-time, time stamp
QString FieldTypeName(FieldType t);

// A column of a dataset's storage.
struct FieldDef {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;
  bool required = false;
  // Exact numerics: digits the source holds (4, 9 or 18 for a database column on 16-, 32- or
  // 64-bit storage) and digits after the point; 0 when unknown.
  int precision = 0;
  int scale = 0;
  PacketColumn packet{};  // set when the column was read from a data packet
};

class Field {
 public:
  Field(DataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  virtual ~Field() = default;

  DataSet* dataSet() const { return dataSet_; }
  const QString& FieldName() const { return name_; }
  FieldType DataType() const { return type_; }
  int Size() const { return size_; }
  FieldKind Kind() const { return kind_; }
  bool IsBlob() const { return IsBlobType(type_); }
  int Index() const;  // position among the dataset's fields

  // Display settings
  QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
  void SetDisplayLabel(const QString& s) { label_ = s; }
  QString DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& s) { displayFormat_ = s; }
  QString EditFormat() const { return editFormat_; }
  void SetEditFormat(const QString& s) { editFormat_ = s; }
  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString& s) { editMask_ = s; }
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Float fields shown as money (two decimals, thousands separated).
  bool Currency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  // Characters the field wants in a grid: the size of strings, a fixed width for others.
  int DisplayWidth() const;
  void SetDisplayWidth(int w) { displayWidth_ = w; }

  // Lookup fields take ResultField of the row of LookupDataSet whose LookupKeyFields equal
  // this dataset's KeyFields (names separated by ";").
  DataSet* LookupDataSet = nullptr;
  QString KeyFields;
  QString LookupKeyFields;
  QString LookupResultField;

  // Value of the current row. A NULL value is an invalid QVariant.
  bool IsNull() const;
  QVariant Value() const;
  void SetValue(const QVariant& v);
  void Clear() { SetValue(QVariant()); }

  QString AsString() const;
  void SetAsString(const QString& s);
  int AsInteger() const;
  void SetAsInteger(int v) { SetValue(QVariant(v)); }
  qint64 AsLargeInt() const;
  void SetAsLargeInt(qint64 v) { SetValue(QVariant(v)); }
  double AsFloat() const;
  void SetAsFloat(double v) { SetValue(QVariant(v)); }
  qint64 AsCurrency() const;  // 1/10000 units
  void SetAsCurrency(qint64 v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v) { SetValue(QVariant(v)); }
  QDateTime AsDateTime() const;
  void SetAsDateTime(const QDateTime& v) { SetValue(QVariant(v)); }
  QDate AsDate() const { return AsDateTime().date(); }
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& v) { SetValue(QVariant(v)); }

  // Texts as a grid shows (display) and edits them; the hooks replace the conversions.
  QString DisplayText() const { return text(true); }
  QString Text() const { return text(false); }
  void SetText(const QString& s);
  std::function<void(Field& sender, QString& text, bool displayText)> OnGetText;
  std::function<void(Field& sender, const QString& text)> OnSetText;
  std::function<void(Field& sender)> OnValidate;
  std::function<void(Field& sender)> OnChange;

  // Turns a value of any type into this field's storage form; NULL stays NULL.
  QVariant Convert(const QVariant& v) const;
  // Storage form of a value read from the given row (by position in the dataset's view).
  QVariant ValueAt(int row) const;
  QString DisplayTextAt(int row) const;

 protected:
  QString text(bool display) const;
  QString textOf(const QVariant& v, bool display) const;

 private:
  friend class DataSet;
  friend class MemTable;
  DataSet* dataSet_;
  QString name_;
  FieldType type_;
  int size_;
  FieldKind kind_;
  int storage_ = -1;  // column of the dataset's storage (data fields) or of its calculated buffer
  QString label_, displayFormat_, editFormat_, editMask_;
  Alignment alignment_ = Alignment::Left;
  bool visible_ = true, required_ = false, readOnly_ = false, currency_ = false;
  int displayWidth_ = 0;
};

}  // namespace data
