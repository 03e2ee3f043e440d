#include "db/statement.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/codec.h"
#include "db/database.h"
#include "db/fb_api.h"
#include "db/sql_params.h"
#include "db/transaction.h"

namespace db {

namespace {

// Text parameters go to the server as VARCHARs at least this long, so that a value compared
// with a short literal or column is not refused before the server sees it.
constexpr unsigned kMinTextParam = 1024;
constexpr unsigned kBlobChunk = 32768;
constexpr int kJulianDayOfBase = 2400001;  // 17 November 1858, day 0 of ISC_DATE

FieldType fieldType(unsigned sqlType) {
  switch (sqlType) {
    case SQL_TEXT: return FieldType::Char;
    case SQL_VARYING: return FieldType::VarChar;
    case SQL_SHORT: return FieldType::SmallInt;
    case SQL_LONG: return FieldType::Integer;
    case SQL_INT64: return FieldType::BigInt;
    case SQL_FLOAT: return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Double;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::Timestamp;
    case SQL_BLOB: return FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::Unknown;
  }
}

StatementType statementType(unsigned t) {
  switch (t) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_set_generator: return StatementType::SetGenerator;
    default: return StatementType::Other;
  }
}

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

qint64 power10(int n) {
  qint64 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// An exact numeric as decimal text: 1234 with scale -2 is "12.34".
QString scaledText(qint64 v, int scale) {
  if (scale >= 0) return QString::number(v * power10(scale));
  const bool negative = v < 0;
  const quint64 magnitude = negative ? quint64(0) - quint64(v) : quint64(v);
  QString digits = QString::number(magnitude).rightJustified(-scale + 1, u'0');
  digits.insert(digits.size() + scale, u'.');
  return negative ? u'-' + digits : digits;
}

// Decimal text to an integer with -scale fraction digits, rounding half away from zero.
bool parseScaled(const QString& text, int scale, qint64& out) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  const int fraction = -std::min(scale, 0);
  quint64 value = 0;
  int taken = -1;  // fraction digits taken, -1 before the point
  bool digits = false, roundUp = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if ((c == u'.' || c == u',') && taken < 0) {
      taken = 0;
      continue;
    }
    if (!c.isDigit()) return false;
    digits = true;
    if (taken >= fraction) {
      if (taken == fraction) roundUp = c.unicode() >= u'5';
      ++taken;
      continue;
    }
    if (value > (std::numeric_limits<quint64>::max() - 9) / 10) return false;
    value = value * 10 + quint64(c.unicode() - u'0');
    if (taken >= 0) ++taken;
  }
  if (!digits) return false;
  for (int k = std::max(taken, 0); k < fraction; ++k) {
    if (value > std::numeric_limits<quint64>::max() / 10) return false;
    value *= 10;
  }
  if (roundUp) ++value;
  if (value > quint64(std::numeric_limits<qint64>::max())) return false;
  out = negative ? -qint64(value) : qint64(value);
  return true;
}

ISC_DATE encodeDate(const QDate& d) { return ISC_DATE(d.toJulianDay() - kJulianDayOfBase); }
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kJulianDayOfBase); }
ISC_TIME encodeTime(const QTime& t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

QDate parseDate(const QString& s) {
  const QString t = s.trimmed();
  QDate d = QDate::fromString(t, Qt::ISODate);
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
  return d;
}

QDateTime parseDateTime(const QString& s) {
  const QString t = s.trimmed();
  QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  if (!d.isValid()) d = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy hh:mm"));
  if (!d.isValid()) d = QDateTime(parseDate(t), QTime(0, 0));
  return d;
}

[[noreturn]] void badValue(const FieldInfo& info, const QString& what) {
  throw Error(ErrorKind::BadValue, QStringLiteral("Параметр %1: %2").arg(info.name.isEmpty() ? QStringLiteral("?") : info.name, what));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field

const FieldInfo& Field::info() const { return s_->fields_[size_t(i_)]; }

const unsigned char* Field::data() const { return s_->outBuffer_.data() + info().offset; }

bool Field::isNull() const {
  return !s_->hasRow_ || load<short>(s_->outBuffer_.data() + info().nullOffset) != 0;
}

qint64 Field::scaledValue() const {
  if (isNull()) return 0;
  const FieldInfo& f = info();
  switch (f.sqlType) {
    case SQL_SHORT: return load<qint16>(data());
    case SQL_LONG: return load<qint32>(data());
    case SQL_INT64: return load<qint64>(data());
    default: return asInt64();
  }
}

QString Field::asString() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  const unsigned char* p = data();
  switch (f.sqlType) {
    case SQL_TEXT: return win1251::toUnicode(reinterpret_cast<const char*>(p), f.size);
    case SQL_VARYING: return win1251::toUnicode(reinterpret_cast<const char*>(p + 2), load<quint16>(p));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return scaledText(scaledValue(), f.scale);
    case SQL_FLOAT: return QString::number(asDouble(), 'g', 7);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QString::number(asDouble(), 'g', 15);
    case SQL_TYPE_DATE: return asDate().toString(QStringLiteral("dd.MM.yyyy"));
    case SQL_TYPE_TIME: return asTime().toString(QStringLiteral("hh:mm:ss"));
    case SQL_TIMESTAMP: return asDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case SQL_BOOLEAN: return *p ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_BLOB: return win1251::toUnicode(s_->readBlob(p));
    default: return {};
  }
}

qint64 Field::asInt64() const {
  if (isNull()) return 0;
  const FieldInfo& f = info();
  const unsigned char* p = data();
  switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const qint64 v = scaledValue();
      if (f.scale == 0) return v;
      if (f.scale > 0) return v * power10(f.scale);
      const qint64 d = power10(-f.scale);
      const qint64 q = v / d, r = v % d;
      return (2 * (r < 0 ? -r : r) >= d) ? q + (v < 0 ? -1 : 1) : q;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return qint64(std::llround(asDouble()));
    case SQL_BOOLEAN: return *p ? 1 : 0;
    default: {
      const QString s = asString().trimmed();
      qint64 v = 0;
      if (!parseScaled(s, 0, v)) throw Error(ErrorKind::BadValue, QStringLiteral("Поле %1: \"%2\" не целое число").arg(f.name, s));
      return v;
    }
  }
}

double Field::asDouble() const {
  if (isNull()) return 0;
  const FieldInfo& f = info();
  const unsigned char* p = data();
  switch (f.sqlType) {
    case SQL_FLOAT: return load<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return load<double>(p);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return f.scale < 0 ? double(scaledValue()) / double(power10(-f.scale)) : double(asInt64());
    case SQL_BOOLEAN: return *p ? 1 : 0;
    default: {
      const QString s = asString().trimmed();
      bool ok = false;
      const double d = QString(s).replace(u',', u'.').toDouble(&ok);
      if (!ok) throw Error(ErrorKind::BadValue, QStringLiteral("Поле %1: \"%2\" не число").arg(f.name, s));
      return d;
    }
  }
}

bool Field::asBool() const {
  if (isNull()) return false;
  const FieldInfo& f = info();
  if (f.sqlType == SQL_BOOLEAN) return *data() != 0;
  if (f.type == FieldType::Char || f.type == FieldType::VarChar) {
    const QString s = asString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == u"1";
  }
  return asInt64() != 0;
}

QDate Field::asDate() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  switch (f.sqlType) {
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: return decodeDate(load<ISC_DATE>(data()));
    case SQL_TEXT:
    case SQL_VARYING: return parseDate(asString());
    default: return {};
  }
}

QTime Field::asTime() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  switch (f.sqlType) {
    case SQL_TYPE_TIME: return decodeTime(load<ISC_TIME>(data()));
    case SQL_TIMESTAMP: return decodeTime(load<ISC_TIME>(data() + sizeof(ISC_DATE)));
    case SQL_TEXT:
    case SQL_VARYING: return parseDateTime(asString()).time();
    default: return {};
  }
}

QDateTime Field::asDateTime() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  switch (f.sqlType) {
    case SQL_TIMESTAMP:
      return QDateTime(decodeDate(load<ISC_DATE>(data())), decodeTime(load<ISC_TIME>(data() + sizeof(ISC_DATE))));
    case SQL_TYPE_DATE: return QDateTime(asDate(), QTime(0, 0));
    case SQL_TEXT:
    case SQL_VARYING: return parseDateTime(asString());
    default: return {};
  }
}

QByteArray Field::asBytes() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  const unsigned char* p = data();
  switch (f.sqlType) {
    case SQL_TEXT: return QByteArray(reinterpret_cast<const char*>(p), f.size);
    case SQL_VARYING: return QByteArray(reinterpret_cast<const char*>(p + 2), load<quint16>(p));
    case SQL_BLOB: return s_->readBlob(p);
    default: return win1251::fromUnicode(asString());
  }
}

QVariant Field::value() const {
  if (isNull()) return {};
  const FieldInfo& f = info();
  switch (f.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: return asString();
    case SQL_SHORT:
    case SQL_LONG:
      if (f.scale < 0) return asDouble();
      return int(asInt64());
    case SQL_INT64:
      if (f.scale < 0) return asDouble();
      return asInt64();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return asDouble();
    case SQL_TYPE_DATE: return asDate();
    case SQL_TYPE_TIME: return asTime();
    case SQL_TIMESTAMP: return asDateTime();
    case SQL_BOOLEAN: return asBool();
    case SQL_BLOB:
      if (f.subType == 1) return asString();
      return asBytes();
    default: return {};
  }
}

// ---------------------------------------------------------------------------------------------
// Param

namespace {

using detail::Slot;

void markNull(unsigned char* base, const Slot& slot, bool null) { store(base + slot.info.nullOffset, short(null ? -1 : 0)); }

bool fitsExact(unsigned sqlType, qint64 scaled) {
  if (sqlType == SQL_SHORT) return scaled >= std::numeric_limits<qint16>::min() && scaled <= std::numeric_limits<qint16>::max();
  if (sqlType == SQL_LONG) return scaled >= std::numeric_limits<qint32>::min() && scaled <= std::numeric_limits<qint32>::max();
  return true;
}

void storeExact(unsigned char* p, unsigned sqlType, qint64 scaled) {
  if (sqlType == SQL_SHORT) store(p, qint16(scaled));
  else if (sqlType == SQL_LONG) store(p, qint32(scaled));
  else store(p, scaled);
}

void putText(unsigned char* base, Slot& slot, const QByteArray& bytes) {
  const FieldInfo& f = slot.info;
  if (f.sqlType == SQL_BLOB) {
    slot.blob = bytes;
    slot.hasBlob = true;
    return;  // the BLOB is written and marked at execute
  }
  if (unsigned(bytes.size()) > unsigned(f.size))
    badValue(f, QStringLiteral("значение длиной %1 байт больше его длины %2").arg(bytes.size()).arg(f.size));
  unsigned char* p = base + f.offset;
  store(p, quint16(bytes.size()));
  std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
  markNull(base, slot, false);
}

void putString(unsigned char* base, Slot& slot, const QString& v) {
  const FieldInfo& f = slot.info;
  unsigned char* p = base + f.offset;
  switch (f.sqlType) {
    case SQL_VARYING:
    case SQL_BLOB: return putText(base, slot, win1251::fromUnicode(v));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      qint64 scaled = 0;
      if (!parseScaled(v, f.scale, scaled)) badValue(f, QStringLiteral("\"%1\" не число").arg(v));
      if (!fitsExact(f.sqlType, scaled)) badValue(f, QStringLiteral("%1 вне допустимых пределов").arg(v));
      storeExact(p, f.sqlType, scaled);
      break;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      bool ok = false;
      const double d = QString(v).trimmed().replace(u',', u'.').toDouble(&ok);
      if (!ok) badValue(f, QStringLiteral("\"%1\" не число").arg(v));
      if (f.sqlType == SQL_FLOAT) store(p, float(d));
      else store(p, d);
      break;
    }
    case SQL_TYPE_DATE: {
      const QDate d = parseDate(v);
      if (!d.isValid()) badValue(f, QStringLiteral("\"%1\" не дата").arg(v));
      store(p, encodeDate(d));
      break;
    }
    case SQL_TYPE_TIME: {
      const QTime t = parseDateTime(QStringLiteral("2000-01-01T") + v.trimmed()).time();
      if (!t.isValid()) badValue(f, QStringLiteral("\"%1\" не время").arg(v));
      store(p, encodeTime(t));
      break;
    }
    case SQL_TIMESTAMP: {
      const QDateTime d = parseDateTime(v);
      if (!d.isValid()) badValue(f, QStringLiteral("\"%1\" не дата и время").arg(v));
      store(p, encodeDate(d.date()));
      store(p + sizeof(ISC_DATE), encodeTime(d.time()));
      break;
    }
    case SQL_BOOLEAN: {
      const QString t = v.trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == u"1") *p = 1;
      else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == u"0") *p = 0;
      else badValue(f, QStringLiteral("\"%1\" не логическое значение").arg(v));
      break;
    }
    default: badValue(f, QStringLiteral("его тип не принимает текст"));
  }
  markNull(base, slot, false);
}

void putInt(unsigned char* base, Slot& slot, qint64 v) {
  const FieldInfo& f = slot.info;
  unsigned char* p = base + f.offset;
  switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const qint64 factor = power10(-std::min(f.scale, 0));
      if ((v > 0 && v > std::numeric_limits<qint64>::max() / factor) ||
          (v < 0 && v < std::numeric_limits<qint64>::min() / factor) || !fitsExact(f.sqlType, v * factor))
        badValue(f, QStringLiteral("%1 вне допустимых пределов").arg(v));
      storeExact(p, f.sqlType, v * factor);
      break;
    }
    case SQL_FLOAT: store(p, float(v)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: store(p, double(v)); break;
    case SQL_BOOLEAN: *p = v != 0; break;
    case SQL_VARYING:
    case SQL_BLOB: return putText(base, slot, QByteArray::number(v));
    default: badValue(f, QStringLiteral("его тип не принимает число"));
  }
  markNull(base, slot, false);
}

void putDouble(unsigned char* base, Slot& slot, double v) {
  const FieldInfo& f = slot.info;
  unsigned char* p = base + f.offset;
  if (!std::isfinite(v)) badValue(f, QStringLiteral("число не конечно"));
  switch (f.sqlType) {
    case SQL_FLOAT: store(p, float(v)); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: store(p, v); break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      // Through decimal text with a few digits more than the scale keeps, so that 0.1 + 0.2
      // into NUMERIC(15,2) is 0.30 and 2.675 is 2.68, as the decimal reading has them.
      const int fraction = -std::min(f.scale, 0);
      qint64 scaled = 0;
      if (!parseScaled(QString::number(v, 'f', std::min(fraction + 3, 15)), f.scale, scaled) || !fitsExact(f.sqlType, scaled))
        badValue(f, QStringLiteral("%1 вне допустимых пределов").arg(v));
      storeExact(p, f.sqlType, scaled);
      break;
    }
    case SQL_BOOLEAN: *p = v != 0; break;
    case SQL_VARYING:
    case SQL_BLOB: return putText(base, slot, QByteArray::number(v, 'g', 15));
    default: badValue(f, QStringLiteral("его тип не принимает число"));
  }
  markNull(base, slot, false);
}

void putDateTime(unsigned char* base, Slot& slot, const QDate& d, const QTime& t, bool hasDate, bool hasTime) {
  const FieldInfo& f = slot.info;
  unsigned char* p = base + f.offset;
  switch (f.sqlType) {
    case SQL_TIMESTAMP:
      if (!hasDate) badValue(f, QStringLiteral("время без даты"));
      store(p, encodeDate(d));
      store(p + sizeof(ISC_DATE), encodeTime(hasTime ? t : QTime(0, 0)));
      break;
    case SQL_TYPE_DATE:
      if (!hasDate) badValue(f, QStringLiteral("время не является датой"));
      store(p, encodeDate(d));
      break;
    case SQL_TYPE_TIME:
      if (!hasTime) badValue(f, QStringLiteral("дата не является временем"));
      store(p, encodeTime(t));
      break;
    case SQL_VARYING: {
      QString text;
      if (hasDate) text = d.toString(Qt::ISODate);
      if (hasDate && hasTime) text += u' ';
      if (hasTime) text += t.toString(QStringLiteral("hh:mm:ss.zzz"));
      return putText(base, slot, text.toLatin1());
    }
    default: badValue(f, QStringLiteral("его тип не принимает дату или время"));
  }
  markNull(base, slot, false);
}

}  // namespace

template <class F>
void Statement::forParam(int index, F&& f) {
  unsigned char* base = inBuffer_.data();
  for (Slot& slot : slots_)
    if (slot.param == index) f(base, slot);
}

void Param::setNull() {
  s_->forParam(i_, [](unsigned char* base, Slot& slot) {
    slot.hasBlob = false;
    slot.blob.clear();
    markNull(base, slot, true);
  });
}

void Param::setInt(qint64 v) {
  s_->forParam(i_, [v](unsigned char* base, Slot& slot) { putInt(base, slot, v); });
}

void Param::setDouble(double v) {
  s_->forParam(i_, [v](unsigned char* base, Slot& slot) { putDouble(base, slot, v); });
}

void Param::setBool(bool v) {
  s_->forParam(i_, [v](unsigned char* base, Slot& slot) { putInt(base, slot, v ? 1 : 0); });
}

void Param::setString(const QString& v) {
  s_->forParam(i_, [&v](unsigned char* base, Slot& slot) { putString(base, slot, v); });
}

void Param::setBytes(const QByteArray& v) {
  s_->forParam(i_, [&v](unsigned char* base, Slot& slot) {
    if (slot.info.sqlType == SQL_BLOB || slot.info.sqlType == SQL_VARYING) putText(base, slot, v);
    else putString(base, slot, win1251::toUnicode(v));
  });
}

void Param::setDate(const QDate& v) {
  if (!v.isValid()) return setNull();
  s_->forParam(i_, [&v](unsigned char* base, Slot& slot) { putDateTime(base, slot, v, QTime(), true, false); });
}

void Param::setTime(const QTime& v) {
  if (!v.isValid()) return setNull();
  s_->forParam(i_, [&v](unsigned char* base, Slot& slot) { putDateTime(base, slot, QDate(), v, false, true); });
}

void Param::setDateTime(const QDateTime& v) {
  if (!v.isValid()) return setNull();
  const QDate d = v.date();
  const QTime t = v.time();
  s_->forParam(i_, [&](unsigned char* base, Slot& slot) { putDateTime(base, slot, d, t, true, true); });
}

void Param::setValue(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return setNull();
  switch (v.typeId()) {
    case QMetaType::Bool: return setBool(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::UChar: return setInt(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return setString(v.toString());
      return setInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return setDouble(v.toDouble());
    case QMetaType::QDate: return setDate(v.toDate());
    case QMetaType::QTime: return setTime(v.toTime());
    case QMetaType::QDateTime: return setDateTime(v.toDateTime());
    case QMetaType::QByteArray: return setBytes(v.toByteArray());
    default: return setString(v.toString());
  }
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Transaction& transaction) : transaction_(&transaction), database_(&transaction.database()) {
  transaction_->add(this);
  database_->add(this);
}

Statement::Statement(Transaction& transaction, const QString& sql) : Statement(transaction) { prepare(sql); }

Statement::~Statement() {
  unprepareQuietly();
  if (transaction_) transaction_->remove(this);
  if (database_) database_->remove(this);
}

void Statement::detachFromTransaction() {
  transactionEnding();
  transaction_ = nullptr;
}

void Statement::detachFromDatabase() {
  unprepareQuietly();
  database_ = nullptr;
}

void Statement::releaseHandles() {
  fb::QuietStatus quiet;
  if (cursor_) {
    cursor_->close(&quiet);
    if (quiet.failed()) cursor_->release();
    cursor_ = nullptr;
  }
  if (stmt_) {
    stmt_->free(&quiet);
    if (quiet.failed()) stmt_->release();
    stmt_ = nullptr;
  }
  if (inMeta_) inMeta_->release();
  if (outMeta_) outMeta_->release();
  inMeta_ = outMeta_ = nullptr;
}

void Statement::unprepare() {
  const bool hadCursor = cursor_ != nullptr;
  releaseHandles();
  slots_.clear();
  fields_.clear();
  paramNames_.clear();
  upperParamNames_.clear();
  hasRow_ = eof_ = false;
  type_ = StatementType::Unknown;
  // Last: the auto-commit that closing the cursor brings may fail.
  if (hadCursor && transaction_) transaction_->cursorClosed();
}

void Statement::unprepareQuietly() noexcept {
  try {
    unprepare();
  } catch (const std::exception&) {
    // A statement that goes away (or whose attachment does) cannot report the auto-commit
    // that failed with it, the attachment lost; the transaction's own end rolls back.
  }
}

void Statement::transactionEnding() {
  if (!cursor_) return;
  fb::QuietStatus quiet;
  cursor_->close(&quiet);
  if (quiet.failed()) cursor_->release();
  cursor_ = nullptr;
  eof_ = true;
  hasRow_ = false;
}

void Statement::prepare(const QString& sql) {
  unprepare();
  if (!transaction_ || !database_) throw Error(ErrorKind::NoTransaction, QStringLiteral("У запроса нет транзакции"));
  sql_ = sql;
  traceText_ = MaskPasswords(sql);
  QList<int> named;
  QString text = sql;
  if (paramCheck_) {
    ParsedSql parsed = ParseNamedParams(sql);
    text = parsed.text;
    paramNames_ = parsed.names;
    named = parsed.positions;
  }
  transaction_->ensureActive();
  const QByteArray bytes = win1251::fromUnicode(text);
  fb::Status& st = database_->status();
  stmt_ = database_->attachment()->prepare(&st, transaction_->handle(), unsigned(bytes.size()), bytes.constData(), 3,
                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  try {
    type_ = statementType(stmt_->getType(&st));
    describe();
    // "?" written as such and every parameter of an unchecked text are positional: each has
    // an index (and an empty name) of its own.
    if (paramCheck_ && named.size() != qsizetype(slots_.size()))
      throw Error(ErrorKind::NotFound, QStringLiteral("В запросе %1 параметров, а в его тексте названо %2")
                      .arg(slots_.size())
                      .arg(named.size()));
    for (size_t k = 0; k < slots_.size(); ++k) {
      int p = paramCheck_ ? named[qsizetype(k)] : -1;
      if (p < 0) {
        p = int(paramNames_.size());
        paramNames_.append(QString());
      }
      slots_[k].param = p;
      slots_[k].info.name = paramNames_[p];
    }
    for (const QString& n : paramNames_) upperParamNames_.append(n.toUpper());
  } catch (...) {
    unprepare();
    throw;
  }
}

void Statement::describe() {
  fb::Status& st = database_->status();
  {
    Firebird::IMessageMetadata* server = stmt_->getInputMetadata(&st);
    const unsigned count = server->getCount(&st);
    Firebird::IMetadataBuilder* builder = server->getBuilder(&st);
    for (unsigned k = 0; k < count; ++k) {
      const unsigned t = server->getType(&st, k);
      if (t == SQL_TEXT || t == SQL_VARYING) {
        builder->setType(&st, k, SQL_VARYING);
        builder->setLength(&st, k, std::max(server->getLength(&st, k), kMinTextParam));
      }
    }
    server->release();
    inMeta_ = builder->getMetadata(&st);
    builder->release();
    inBuffer_.assign(inMeta_->getMessageLength(&st), 0);
    slots_.resize(count);
    for (unsigned k = 0; k < count; ++k) {
      FieldInfo& f = slots_[k].info;
      f.sqlType = inMeta_->getType(&st, k);
      f.type = fieldType(f.sqlType);
      f.size = int(inMeta_->getLength(&st, k));
      f.scale = inMeta_->getScale(&st, k);
      f.subType = inMeta_->getSubType(&st, k);
      f.charSet = int(inMeta_->getCharSet(&st, k));
      f.nullable = true;
      f.offset = inMeta_->getOffset(&st, k);
      f.nullOffset = inMeta_->getNullOffset(&st, k);
      setSlotNull(slots_[k], true);
    }
  }
  outMeta_ = stmt_->getOutputMetadata(&st);
  const unsigned count = outMeta_->getCount(&st);
  outBuffer_.assign(outMeta_->getMessageLength(&st), 0);
  fields_.resize(count);
  for (unsigned k = 0; k < count; ++k) {
    FieldInfo& f = fields_[k];
    f.name = win1251::toUnicode(QByteArrayView(outMeta_->getAlias(&st, k)));
    f.fieldName = win1251::toUnicode(QByteArrayView(outMeta_->getField(&st, k)));
    f.relation = win1251::toUnicode(QByteArrayView(outMeta_->getRelation(&st, k)));
    f.sqlType = outMeta_->getType(&st, k);
    f.type = fieldType(f.sqlType);
    f.size = int(outMeta_->getLength(&st, k));
    f.scale = outMeta_->getScale(&st, k);
    f.subType = outMeta_->getSubType(&st, k);
    f.charSet = int(outMeta_->getCharSet(&st, k));
    f.nullable = outMeta_->isNullable(&st, k);
    f.offset = outMeta_->getOffset(&st, k);
    f.nullOffset = outMeta_->getNullOffset(&st, k);
  }
}

void Statement::setSlotNull(Slot& slot, bool null) { markNull(inBuffer_.data(), slot, null); }

int Statement::paramIndex(const QString& name) const {
  if (name.isEmpty()) return -1;
  return int(upperParamNames_.indexOf(name.toUpper()));
}

Param Statement::param(const QString& name) {
  const int i = paramIndex(name);
  if (i < 0) throw Error(ErrorKind::NotFound, QStringLiteral("Параметр \"%1\" не найден").arg(name));
  return Param(this, i);
}

Param Statement::param(int index) {
  if (index < 0 || index >= paramNames_.size()) throw Error(ErrorKind::NotFound, QStringLiteral("Номер параметра %1 вне допустимых пределов").arg(index));
  return Param(this, index);
}

void Statement::clearParams() {
  for (Slot& slot : slots_) {
    slot.hasBlob = false;
    slot.blob.clear();
    setSlotNull(slot, true);
  }
}

int Statement::fieldIndex(const QString& name) const {
  for (size_t k = 0; k < fields_.size(); ++k)
    if (fields_[k].name == name) return int(k);
  for (size_t k = 0; k < fields_.size(); ++k)
    if (fields_[k].name.compare(name, Qt::CaseInsensitive) == 0) return int(k);
  return -1;
}

Field Statement::field(int index) const {
  if (index < 0 || index >= int(fields_.size())) throw Error(ErrorKind::NotFound, QStringLiteral("Номер поля %1 вне допустимых пределов").arg(index));
  return Field(this, index);
}

Field Statement::field(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw Error(ErrorKind::NotFound, QStringLiteral("Поле \"%1\" не найдено").arg(name));
  return Field(this, i);
}

void Statement::bindBlobs() {
  fb::Status& st = database_->status();
  for (Slot& slot : slots_) {
    if (!slot.hasBlob) continue;
    ISC_QUAD id{};
    Firebird::IBlob* blob = database_->attachment()->createBlob(&st, transaction_->handle(), &id, 0, nullptr);
    try {
      for (qsizetype pos = 0; pos < slot.blob.size(); pos += kBlobChunk) {
        const unsigned n = unsigned(std::min<qsizetype>(kBlobChunk, slot.blob.size() - pos));
        blob->putSegment(&st, n, slot.blob.constData() + pos);
      }
      blob->close(&st);
    } catch (...) {
      fb::QuietStatus quiet;
      blob->cancel(&quiet);
      if (quiet.failed()) blob->release();
      throw;
    }
    store(inBuffer_.data() + slot.info.offset, id);
    setSlotNull(slot, false);
  }
}

QByteArray Statement::readBlob(const unsigned char* quad) const {
  if (!transaction_ || !transaction_->active()) throw Error(ErrorKind::NoTransaction, QStringLiteral("BLOB читается вне своей транзакции"));
  return ReadBlob(*transaction_, QByteArray(reinterpret_cast<const char*>(quad), sizeof(ISC_QUAD)));
}

QByteArray Field::blobId() const {
  if (isNull() || info().sqlType != SQL_BLOB) return {};
  return QByteArray(reinterpret_cast<const char*>(data()), sizeof(ISC_QUAD));
}

QByteArray ReadBlob(Transaction& transaction, const QByteArray& blobId) {
  if (blobId.size() != qsizetype(sizeof(ISC_QUAD))) throw Error(ErrorKind::BadValue, QStringLiteral("Значение не является ссылкой на BLOB"));
  transaction.ensureActive();
  Database* database = &transaction.database();
  fb::Status& st = database->status();
  ISC_QUAD id = load<ISC_QUAD>(reinterpret_cast<const unsigned char*>(blobId.constData()));
  Firebird::IBlob* blob = database->attachment()->openBlob(&st, transaction.handle(), &id, 0, nullptr);
  QByteArray out;
  try {
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char info[16] = {};
    blob->getInfo(&st, sizeof items, items, sizeof info, info);
    if (info[0] == isc_info_blob_total_length) {
      const int n = int(fb::getInt(info + 1, 2));
      out.reserve(qsizetype(fb::getInt(info + 3, n)));
    }
    char chunk[kBlobChunk];
    for (;;) {
      unsigned got = 0;
      const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
      if (r == Firebird::IStatus::RESULT_NO_DATA) break;
      out.append(chunk, got);
    }
    blob->close(&st);
  } catch (...) {
    fb::QuietStatus quiet;
    blob->close(&quiet);
    if (quiet.failed()) blob->release();
    throw;
  }
  return out;
}

void Statement::execute() {
  if (!stmt_) throw Error(ErrorKind::NotPrepared, QStringLiteral("Запрос не подготовлен"));
  if (type_ == StatementType::Select || type_ == StatementType::SelectForUpdate) return open();
  if (!transaction_) throw Error(ErrorKind::NoTransaction, QStringLiteral("У запроса нет транзакции"));
  close();
  transaction_->ensureActive();
  database_->trace(traceText_);
  bindBlobs();
  fb::Status& st = database_->status();
  const bool inputs = !slots_.empty();
  const bool outputs = !fields_.empty();
  hasRow_ = false;
  stmt_->execute(&st, transaction_->handle(), inputs ? inMeta_ : nullptr, inputs ? inBuffer_.data() : nullptr,
                 outputs ? outMeta_ : nullptr, outputs ? outBuffer_.data() : nullptr);
  hasRow_ = outputs;
  transaction_->statementDone();
}

void Statement::open() {
  if (!stmt_) throw Error(ErrorKind::NotPrepared, QStringLiteral("Запрос не подготовлен"));
  if (!transaction_) throw Error(ErrorKind::NoTransaction, QStringLiteral("У запроса нет транзакции"));
  close();
  transaction_->ensureActive();
  database_->trace(traceText_);
  bindBlobs();
  fb::Status& st = database_->status();
  const bool inputs = !slots_.empty();
  cursor_ = stmt_->openCursor(&st, transaction_->handle(), inputs ? inMeta_ : nullptr,
                              inputs ? inBuffer_.data() : nullptr, outMeta_, 0);
  eof_ = hasRow_ = false;
  transaction_->cursorOpened();
}

bool Statement::fetch() {
  if (!cursor_) throw Error(ErrorKind::NotPrepared, QStringLiteral("У запроса нет открытого курсора"));
  if (eof_) return false;
  if (cursor_->fetchNext(&database_->status(), outBuffer_.data()) == Firebird::IStatus::RESULT_OK) {
    hasRow_ = true;
    return true;
  }
  eof_ = true;
  hasRow_ = false;
  return false;
}

void Statement::close() {
  if (!cursor_) return;
  fb::QuietStatus quiet;
  cursor_->close(&quiet);
  if (quiet.failed()) cursor_->release();
  cursor_ = nullptr;
  hasRow_ = false;
  if (transaction_) transaction_->cursorClosed();
}

quint64 Statement::rowsAffected() const {
  if (!stmt_) return 0;
  return stmt_->getAffectedRecords(&database_->status());
}

QString Statement::plan() const {
  if (!stmt_) return {};
  const char* p = stmt_->getPlan(&database_->status(), false);
  return p ? win1251::toUnicode(QByteArrayView(p)).trimmed() : QString();
}

}  // namespace db
