#include "data/query.h"

#include <algorithm>
#include <utility>

#include "common/codec.h"
#include "data/row_layout.h"
#include "db/error.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace data {

const Param* Params::FindParam(const QString& name) const {
  for (const Param& p : items_)
    if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

Param* Params::FindParam(const QString& name) { return const_cast<Param*>(std::as_const(*this).FindParam(name)); }

Param& Params::ParamByName(const QString& name) {
  if (Param* p = FindParam(name)) return *p;
  throw DataError(QStringLiteral("Parameter '%1' not found").arg(name));
}

QStringList ParamNamesOf(const QString& sql) {
  QStringList names;
  const int n = int(sql.size());
  auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
  for (int i = 0; i < n; ++i) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      for (++i; i < n && sql[i] != c; ++i) {
      }
    } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
      const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
      i = end < 0 ? n : end + 1;
    } else if (c == QLatin1Char(':') && i + 1 < n && identChar(sql[i + 1])) {
      int j = i + 1;
      while (j < n && identChar(sql[j])) ++j;
      const QString name = sql.mid(i + 1, j - i - 1);
      bool seen = false;
      for (const QString& s : names)
        if (s.compare(name, Qt::CaseInsensitive) == 0) seen = true;
      if (!seen) names << name;
      i = j - 1;
    }
  }
  return names;
}

Query::Query() = default;
Query::~Query() { cursor_.reset(); }

void Query::SetSQL(const QStringList& lines) {
  if (Active()) Close();
  sql_ = lines;
  Params fresh;
  for (const QString& name : ParamNamesOf(Text())) {
    fresh.add(name);
    if (Param* old = params_.FindParam(name)) fresh.ParamByName(name) = *old;
  }
  params_ = std::move(fresh);
}

void Query::checkTransaction() const {
  if (!Transaction) throw DataError(QStringLiteral("%1: the query has no transaction").arg(Name.isEmpty() ? QStringLiteral("Query") : Name));
}

void BindParam(db::Param bound, const Param& p) {
  if (p.IsNull()) {
    bound.setNull();
  } else if (p.IsBlob || p.Value.typeId() == QMetaType::QByteArray) {
    bound.setBytes(p.Value.toByteArray());
  } else if (p.DataType == FieldType::Unknown || IsStringType(p.DataType)) {
    bound.setValue(p.DataType == FieldType::Unknown ? p.Value : QVariant(p.Value.toString()));
  } else {
    const QVariant v = ToStorage(p.DataType, p.Value);
    if (IsExactNumberType(p.DataType)) {
      const qlonglong n = v.toLongLong(), a = n < 0 ? -n : n;
      bound.setString(QStringLiteral("%1%2.%3").arg(n < 0 ? QStringLiteral("-") : QString()).arg(a / 10000).arg(a % 10000, 4, 10, QLatin1Char('0')));
    } else {
      bound.setValue(v);
    }
  }
}

void Query::bindParams(db::Statement& st) {
  for (int i = 0; i < params_.Count(); ++i) {
    const Param& p = params_[i];
    if (st.paramIndex(p.Name) < 0) continue;
    BindParam(st.param(p.Name), p);
  }
}

void Query::Prepare() {
  checkTransaction();
  auto st = std::make_unique<db::Statement>(*Transaction);
  st->prepare(Text());
  if (!KeepPrepared || Active()) return;
  cursor_ = std::move(st);
  preparedText_ = Text();
}

void Query::ExecSQL() {
  checkTransaction();
  if (Active()) Close();
  db::Statement st(*Transaction);
  st.prepare(Text());
  bindParams(st);
  st.execute();
  rowsAffected_ = int(st.rowsAffected());
}

namespace {

qint64 pow10(int n) {
  qint64 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// A fetched value as a field of the type stores it (exact numerics scaled by 10^4).
QVariant storedValue(const db::Field& f, FieldType type) {
  if (f.isNull()) return {};
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: return f.asString();
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::LargeInt: return qlonglong(f.asInt64());
    case FieldType::BCD: {
      // A column of 18 digits holds more than the exact type: such a value is told, never wrapped.
      qint64 units = 0;
      if (__builtin_mul_overflow(f.scaledValue(), pow10(4 + f.info().scale), &units))
        throw DataError(QStringLiteral("Значение %1 вне диапазона поля \"%2\": допустимо %3")
                            .arg(f.asString(), f.info().name, RangeText(FieldType::BCD)));
      return qlonglong(units);
    }
    case FieldType::Float: return f.asDouble();
    case FieldType::Date: return f.asDate();
    case FieldType::Time: return f.asTime();
    case FieldType::DateTime: {
      const QDateTime dt = f.asDateTime();
      return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    case FieldType::Boolean: return f.asBool();
    default: return f.asBytes();
  }
}

}  // namespace

FieldType FieldTypeOf(const db::FieldInfo& f) {
  switch (f.type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar: return f.charSet == 1 ? FieldType::Bytes : FieldType::String;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
      if (f.scale == 0) {
        if (f.type == db::FieldType::SmallInt) return FieldType::Smallint;
        if (f.type == db::FieldType::Integer) return FieldType::Integer;
        return FieldType::LargeInt;
      }
      // As the class library reads exact numerics: up to four decimals exactly, more as float.
      return f.scale >= -4 ? FieldType::BCD : FieldType::Float;
    case db::FieldType::Float:
    case db::FieldType::Double: return FieldType::Float;
    case db::FieldType::Date: return FieldType::Date;
    case db::FieldType::Time: return FieldType::Time;
    case db::FieldType::Timestamp: return FieldType::DateTime;
    case db::FieldType::Blob: return f.subType == 1 ? FieldType::Memo : FieldType::Blob;
    case db::FieldType::Boolean: return FieldType::Boolean;
    case db::FieldType::Unknown: break;
  }
  return FieldType::Unknown;
}

void AssignFromColumn(Field& field, const db::Field& column) {
  const QVariant v = storedValue(column, field.DataType());
  if (IsExactNumberType(field.DataType()) && v.isValid()) field.SetAsCurrency(v.toLongLong());
  else field.SetValue(v);
}

void Query::InternalOpen() {
  checkTransaction();
  const QString text = Text();
  if (!KeepPrepared || !cursor_ || !cursor_->prepared() || !cursor_->in(*Transaction) || preparedText_ != text) {
    cursor_.reset();
    cursor_ = std::make_unique<db::Statement>(*Transaction);
    cursor_->prepare(text);
    preparedText_ = text;
  }
  bindParams(*cursor_);
  cursor_->open();
  FieldDefs().clear();
  for (int i = 0; i < cursor_->fieldCount(); ++i) {
    const db::FieldInfo& f = cursor_->fieldInfo(i);
    const FieldType t = FieldTypeOf(f);
    AddFieldDef(f.name, t, IsStringType(t) ? f.size : 0);
    if (t == FieldType::BCD) {
      // Digits of the storage (not the declared precision) and the scale, for writers that
      // describe exact numerics.
      FieldDef& d = FieldDefs().back();
      d.precision = f.type == db::FieldType::SmallInt ? 4 : (f.type == db::FieldType::Integer ? 9 : 18);
      d.scale = -f.scale;
    }
  }
  PrepareStorage();
  blobColumns_.clear();
  blobIds_.clear();
  if (BlobsOnDemand) {
    for (int i = 0; i < int(FieldDefs().size()); ++i)
      if (IsBlobType(FieldDefs()[size_t(i)].type)) blobColumns_.push_back(i);
    if (!blobColumns_.empty()) {
      // The ids are read in this transaction: it may not end on its own with the cursor.
      held_ = Transaction;
      held_->cursorOpened();
    }
  }
  if (!FetchOnDemand) FetchAll();
}

namespace {

// What a row holds in place of a BLOB not read yet: texts no field would store.
const QString kBlobPendingText = QString(QChar(0xFDD0)) + QStringLiteral("BLOB");
const QByteArray kBlobPendingBytes = QByteArrayLiteral("\xEF\xB7\x90" "BLOB");

}  // namespace

QVariant Query::ResolveStored(const Row& row, int column, QVariant stored) const {
  if (blobColumns_.empty()) return stored;
  const auto at = std::find(blobColumns_.begin(), blobColumns_.end(), column);
  if (at == blobColumns_.end()) return stored;
  const bool text = FieldDefs()[size_t(column)].type == FieldType::Memo || IsTextBlobType(FieldDefs()[size_t(column)].type);
  if (text ? stored != QVariant(kBlobPendingText) : stored != QVariant(kBlobPendingBytes)) return stored;
  const auto ids = blobIds_.find(row.id);
  if (ids == blobIds_.end() || !Transaction) return {};
  const QByteArray& id = ids->second[size_t(at - blobColumns_.begin())];
  if (id.isEmpty()) return {};
  ++blobReads_;
  try {
    const QByteArray bytes = db::ReadBlob(*Transaction, id);
    return text ? QVariant(win1251::toUnicode(bytes)) : QVariant(bytes);
  } catch (const db::Error& e) {
    throw DataError(e.text());
  }
}

bool Query::FetchMore() {
  if (!cursor_ || !cursor_->isOpen()) return false;
  if (!cursor_->fetch()) {
    cursor_->close();
    return false;
  }
  const auto& defs = FieldDefs();
  std::vector<QVariant> values(defs.size());
  std::vector<QByteArray> ids;
  size_t nextBlob = 0;
  for (int i = 0; i < int(defs.size()); ++i) {
    const FieldType type = defs[size_t(i)].type;
    if (nextBlob < blobColumns_.size() && blobColumns_[nextBlob] == i) {
      ++nextBlob;
      const db::Field f = cursor_->field(i);
      ids.push_back(f.blobId());
      if (!f.isNull()) values[size_t(i)] = IsTextBlobType(type) ? QVariant(kBlobPendingText) : QVariant(kBlobPendingBytes);
      continue;
    }
    values[size_t(i)] = storedValue(cursor_->field(i), type);
  }
  AppendStoredRow(values);
  if (!ids.empty()) blobIds_[rows().back().id] = std::move(ids);
  return true;
}

void Query::FetchAll() {
  while (FetchMore()) {
  }
}

void Query::InternalClose() {
  if (KeepPrepared && cursor_)
    cursor_->close();
  else
    cursor_.reset();
  blobIds_.clear();
  if (db::Transaction* t = held_) {
    held_ = nullptr;
    t->cursorClosed();
  }
}

void Query::Refresh() {
  const int recNo = RecNo();
  Close();
  Open();
  if (recNo > 1) SetRecNo(recNo);
}

}  // namespace data
