#include "data/field.h"

#include <cmath>

#include "common/codec.h"
#include "data/dataset.h"
#include "data/row_layout.h"
#include "data/text_conv.h"

namespace data {

bool IsBlobType(FieldType t) {
  switch (t) {
    case FieldType::Blob:
    case FieldType::Memo:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
    case FieldType::OraBlob:
    case FieldType::OraClob: return true;
    default: return false;
  }
}

bool IsTextBlobType(FieldType t) {
  return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::OraClob;
}

bool IsStringType(FieldType t) {
  return t == FieldType::String || t == FieldType::WideString || t == FieldType::Guid;
}

bool IsIntegerType(FieldType t) {
  switch (t) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt: return true;
    default: return false;
  }
}

bool IsExactNumberType(FieldType t) { return t == FieldType::Currency || t == FieldType::BCD; }

bool IsDateTimeType(FieldType t) {
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime || t == FieldType::TimeStamp;
}

QString FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Unknown: return QStringLiteral("Unknown");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::WideString: return QStringLiteral("WideString");
    case FieldType::Smallint: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Word: return QStringLiteral("Word");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::BCD: return QStringLiteral("BCD");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::TimeStamp: return QStringLiteral("TimeStamp");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Graphic: return QStringLiteral("Graphic");
    case FieldType::FmtMemo: return QStringLiteral("FmtMemo");
    case FieldType::OraBlob: return QStringLiteral("OraBlob");
    case FieldType::OraClob: return QStringLiteral("OraClob");
    case FieldType::Bytes: return QStringLiteral("Bytes");
    case FieldType::Guid: return QStringLiteral("Guid");
  }
  return {};
}

Field::Field(DataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind)
    : dataSet_(dataSet), name_(name), type_(type), size_(size), kind_(kind) {
  if (IsIntegerType(type) || type == FieldType::Float || IsExactNumberType(type)) alignment_ = Alignment::Right;
  if (type == FieldType::Currency) currency_ = true;
}

int Field::Index() const {
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (dataSet_->GetField(i) == this) return i;
  return -1;
}

int Field::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  if (IsStringType(type_)) return size_ > 0 ? size_ : 10;
  switch (type_) {
    case FieldType::Boolean: return 5;
    case FieldType::Smallint:
    case FieldType::Word: return 6;
    case FieldType::Integer:
    case FieldType::AutoInc: return 11;
    case FieldType::LargeInt: return 15;
    case FieldType::Date: return 10;
    case FieldType::Time: return 10;
    case FieldType::DateTime:
    case FieldType::TimeStamp: return 18;
    default: return 10;
  }
}

QVariant Field::Convert(const QVariant& v) const { return ToStorage(type_, v, DisplayLabel()); }

bool Field::IsNull() const {
  const QVariant v = dataSet_->currentValue(*this);
  return !v.isValid() || v.isNull();
}

QVariant Field::Value() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (IsExactNumberType(type_) && v.isValid()) return QVariant(double(v.toLongLong()) / 10000.0);
  if (IsIntegerType(type_) && v.isValid() && type_ != FieldType::LargeInt) return QVariant(v.toInt());
  return v;
}

void Field::SetValue(const QVariant& v) { dataSet_->setCurrentValue(*this, Convert(v)); }

void Field::SetAsCurrency(qint64 v) {
  if (IsExactNumberType(type_)) dataSet_->setCurrentValue(*this, QVariant(qlonglong(v)));
  else SetValue(QVariant(double(v) / 10000.0));
}

QString Field::AsString() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return {};
  if (IsStringType(type_) || IsTextBlobType(type_)) return v.toString();
  if (type_ == FieldType::Blob || type_ == FieldType::Graphic || type_ == FieldType::OraBlob || type_ == FieldType::Bytes)
    return win1251::toUnicode(v.toByteArray());
  // As the class library: numbers in their general form whatever the formats say.
  if (type_ == FieldType::Float) return text::floatToStr(v.toDouble());
  if (type_ == FieldType::Currency) return text::floatToStr(double(v.toLongLong()) / 10000.0);
  if (type_ == FieldType::BCD) return text::currToStr(v.toLongLong());
  if (IsIntegerType(type_)) return QString::number(v.toLongLong());
  return textOf(v, false);
}

void Field::SetAsString(const QString& s) {
  if (s.isEmpty() && !IsStringType(type_) && !IsTextBlobType(type_)) Clear();
  else SetValue(QVariant(s));
}

int Field::AsInteger() const { return int(AsLargeInt()); }

qint64 Field::AsLargeInt() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return 0;
  if (IsExactNumberType(type_)) return std::llround(double(v.toLongLong()) / 10000.0);
  if (type_ == FieldType::Float) return std::llround(v.toDouble());
  if (IsStringType(type_) || IsTextBlobType(type_)) {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) throw DataError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return n;
  }
  return v.toLongLong();
}

double Field::AsFloat() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return 0;
  if (IsExactNumberType(type_)) return double(v.toLongLong()) / 10000.0;
  if (IsStringType(type_) || IsTextBlobType(type_)) {
    double d = 0;
    if (!text::strToFloat(v.toString().trimmed(), d))
      throw DataError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
  }
  return v.toDouble();
}

qint64 Field::AsCurrency() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return 0;
  if (IsExactNumberType(type_)) return v.toLongLong();
  return ToStorage(FieldType::Currency, v).toLongLong();
}

bool Field::AsBoolean() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return false;
  return ToStorage(FieldType::Boolean, v).toBool();
}

QDateTime Field::AsDateTime() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return {};
  return ToStorage(FieldType::DateTime, v).toDateTime();
}

QByteArray Field::AsBytes() const {
  const QVariant v = dataSet_->currentValue(*this);
  if (!v.isValid()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return win1251::fromUnicode(AsString());
}

QString Field::textOf(const QVariant& v, bool display) const {
  if (!v.isValid()) return {};
  const QString fmt = display ? displayFormat_ : (editFormat_.isEmpty() ? displayFormat_ : editFormat_);
  switch (type_) {
    case FieldType::Float:
      if (!fmt.isEmpty()) return text::formatFloat(fmt, v.toDouble());
      if (currency_) return text::currencyText(v.toDouble(), display);
      return text::floatToStr(v.toDouble());
    case FieldType::Currency:
    case FieldType::BCD:
      if (!fmt.isEmpty()) return text::formatCurr(fmt, v.toLongLong());
      if (currency_) return text::currencyText(double(v.toLongLong()) / 10000.0, display);
      return text::currToStr(v.toLongLong());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
      if (display && !fmt.isEmpty()) return text::formatDateTime(fmt, QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
      return text::dateToStr(v.toDate());
    case FieldType::Time:
      if (display && !fmt.isEmpty()) return text::formatDateTime(fmt, QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC));
      return text::timeToStr(v.toTime());
    case FieldType::DateTime:
    case FieldType::TimeStamp:
      if (display && !fmt.isEmpty()) return text::formatDateTime(fmt, v.toDateTime());
      return text::dateTimeToStr(v.toDateTime());
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OraBlob:
      return display ? QStringLiteral("(%1)").arg(FieldTypeName(type_)) : win1251::toUnicode(v.toByteArray());
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::OraClob:
      return display ? QStringLiteral("(%1)").arg(FieldTypeName(type_)) : v.toString();
    case FieldType::Bytes: return win1251::toUnicode(v.toByteArray());
    default:
      if (IsIntegerType(type_) && display && !fmt.isEmpty()) return text::formatFloat(fmt, double(v.toLongLong()));
      return v.toString();
  }
}

QString Field::text(bool display) const {
  if (OnGetText) {
    QString s;
    OnGetText(const_cast<Field&>(*this), s, display);
    return s;
  }
  return textOf(dataSet_->currentValue(*this), display);
}

void Field::SetText(const QString& s) {
  if (OnSetText) OnSetText(*this, s);
  else SetAsString(s);
}

QVariant Field::ValueAt(int row) const { return dataSet_->ViewValue(row, *this); }

QString Field::DisplayTextAt(int row) const {
  if (OnGetText) {
    const int saved = dataSet_->readRow_;
    dataSet_->readRow_ = row;
    QString s;
    try {
      OnGetText(const_cast<Field&>(*this), s, true);
    } catch (...) {
      dataSet_->readRow_ = saved;
      throw;
    }
    dataSet_->readRow_ = saved;
    return s;
  }
  return textOf(dataSet_->ViewValue(row, *this), true);
}

}  // namespace data
