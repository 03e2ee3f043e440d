#include "data/memtable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/row_layout.h"

namespace data {

namespace {

const char kMagic[] = "ORVANE-TABLE";

// A stored value of one type in the stored form of another.
QVariant storedAs(FieldType from, const QVariant& v, FieldType to) {
  if (!v.isValid()) return {};
  if (IsExactNumberType(from)) {
    if (IsExactNumberType(to)) return v;
    return ToStorage(to, QVariant(double(v.toLongLong()) / 10000.0));
  }
  return ToStorage(to, v);
}

QString quoted(const QString& s) {
  QString out = QStringLiteral("\"");
  for (QChar c : s) {
    if (c == QLatin1Char('"')) out += QLatin1Char('"');
    out += c;
  }
  out += QLatin1Char('"');
  return out;
}

// Stream text of a stored value: NULL is nothing, everything else is quoted.
QString streamText(FieldType type, const QVariant& v) {
  if (!v.isValid()) return {};
  switch (type) {
    case FieldType::Float: return quoted(QString::number(v.toDouble(), 'g', 17));
    case FieldType::Date: return quoted(v.toDate().toString(Qt::ISODate));
    case FieldType::Time: return quoted(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    case FieldType::DateTime:
    case FieldType::TimeStamp: return quoted(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    case FieldType::Boolean: return quoted(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OraBlob:
    case FieldType::Bytes: return quoted(QString::fromLatin1(v.toByteArray().toBase64()));
    default: return quoted(v.toString());
  }
}

QVariant fromStreamText(FieldType type, const QString& s) {
  switch (type) {
    case FieldType::Float: {
      bool ok = false;
      const double d = s.toDouble(&ok);
      if (!ok) throw DataError(QStringLiteral("'%1' не является числом").arg(s));
      return d;
    }
    case FieldType::Date: {
      const QDate d = QDate::fromString(s, Qt::ISODate);
      if (!d.isValid()) throw DataError(QStringLiteral("'%1' не является датой").arg(s));
      return d;
    }
    case FieldType::Time: {
      const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
      if (!t.isValid()) throw DataError(QStringLiteral("'%1' не является временем").arg(s));
      return t;
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
      QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
      if (!dt.isValid()) throw DataError(QStringLiteral("'%1' не является датой и временем").arg(s));
      dt.setTimeSpec(Qt::UTC);
      return dt;
    }
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OraBlob:
    case FieldType::Bytes: return QByteArray::fromBase64(s.toLatin1());
    default:
      if (IsStringType(type) || IsTextBlobType(type)) return s;
      if (IsIntegerType(type) || IsExactNumberType(type)) {
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) throw DataError(QStringLiteral("'%1' не является целым числом").arg(s));
        return n;
      }
      return ToStorage(type, s);
  }
}

// Reads comma-separated records; a field is null when it is empty and unquoted.
struct CsvReader {
  const QString& text;
  qsizetype pos = 0;
  int line = 1;

  bool atEnd() const { return pos >= text.size(); }

  // One record: the values, with std::nullopt-like invalid QVariant for null fields.
  QList<QVariant> record() {
    QList<QVariant> out;
    for (;;) {
      if (pos < text.size() && text[pos] == QLatin1Char('"')) {
        QString v;
        ++pos;
        for (;;) {
          if (pos >= text.size()) throw DataError(QStringLiteral("Строка %1: кавычка не закрыта").arg(line));
          const QChar c = text[pos++];
          if (c == QLatin1Char('"')) {
            if (pos < text.size() && text[pos] == QLatin1Char('"')) {
              v += c;
              ++pos;
              continue;
            }
            break;
          }
          if (c == QLatin1Char('\n')) ++line;
          v += c;
        }
        out.append(v);
      } else {
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] != QLatin1Char(',') && text[pos] != QLatin1Char('\n') && text[pos] != QLatin1Char('\r')) ++pos;
        const QString raw = text.mid(start, pos - start);
        if (!raw.isEmpty()) throw DataError(QStringLiteral("Строка %2: значение '%1' не в кавычках").arg(raw, QString::number(line)));
        out.append(QVariant());
      }
      if (pos < text.size() && text[pos] == QLatin1Char(',')) {
        ++pos;
        continue;
      }
      if (pos < text.size() && text[pos] == QLatin1Char('\r')) ++pos;
      if (pos < text.size() && text[pos] == QLatin1Char('\n')) ++pos;
      ++line;
      return out;
    }
  }
};

}  // namespace

MemTable::MemTable() = default;

void MemTable::InternalOpen() {}

void MemTable::CreateTable() {
  if (Active()) Close();
  PrepareStorage();
  CreateFields();
}

void MemTable::DeleteTable() {
  Close();
  ClearFields();
  FieldDefs().clear();
  PrepareStorage();
}

void MemTable::EmptyTable() {
  if (!Active()) return;
  CheckBrowseMode();
  RemoveAllRows();
  ResetView();
  Notify(DataEvent::DataSetChange);
}

void MemTable::LoadFromDataSet(DataSet& source) {
  if (!source.Active()) throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  source.CheckBrowseMode();
  if (FieldDefs().empty() && FieldCount() == 0) {
    for (int i = 0; i < source.FieldCount(); ++i) {
      const Field* f = source.GetField(i);
      if (f->Kind() != FieldKind::Data) continue;
      // Precision, scale and a data packet's descriptor travel with the structure.
      FieldDef def = source.FieldDefs()[size_t(f->storage_)];
      def.name = f->FieldName();
      def.type = f->DataType();
      def.size = f->Size();
      def.required = false;
      FieldDefs().push_back(def);
    }
    CreateTable();
  }
  if (!Active()) Open();
  CheckBrowseMode();
  source.RecordCount();  // every row fetched

  // Columns by name; the same columns in the same order share the rows' bytes.
  const auto& defs = FieldDefs();
  std::vector<const Field*> from(defs.size(), nullptr);
  bool same = source.FieldDefs().size() == defs.size() && source.layout_ && layout().sameAs(*source.layout_);
  for (size_t c = 0; c < defs.size(); ++c) {
    from[c] = source.FindField(defs[c].name);
    if (!from[c] || from[c]->Kind() != FieldKind::Data || from[c]->storage_ != int(c) ||
        source.FieldDefs()[c].type != defs[c].type)
      same = false;
  }
  // Data columns of the same types: rows are copied as bytes (or shared when alike).
  std::vector<int> map(defs.size(), -1);
  bool byBytes = true;
  for (size_t c = 0; c < defs.size(); ++c) {
    if (!from[c]) continue;
    if (from[c]->Kind() != FieldKind::Data || source.FieldDefs()[size_t(from[c]->storage_)].type != defs[c].type) byBytes = false;
    else map[c] = from[c]->storage_;
  }
  byBytes = byBytes && source.layout_ && layout().canRemap(*source.layout_, map);
  if (same || byBytes) {
    const int n = source.viewCount();
    rows_.reserve(rows_.size() + size_t(n));
    for (int r = 0; r < n; ++r) {
      const QByteArray& bytes = source.rows_[size_t(source.storeIndex(r))].bytes;
      AppendRowBytes(same ? bytes : layout().remap(bytes, *source.layout_, map));
    }
  } else {
    const int n = source.viewCount();
    std::vector<QVariant> values(defs.size());
    for (int r = 0; r < n; ++r) {
      for (size_t c = 0; c < defs.size(); ++c)
        values[c] = from[c] ? storedAs(from[c]->DataType(), source.ViewValue(r, *from[c]), defs[c].type) : QVariant();
      AppendStoredRow(values);
    }
  }
  ResetView();
  Notify(DataEvent::DataSetChange);
}

void MemTable::SortOn(const QString& fields, bool descending, bool caseInsensitive) {
  SortFields = fields;
  SortDescending = descending;
  SortCaseInsensitive = caseInsensitive;
  SortRows(fields.split(QLatin1Char(';'), Qt::SkipEmptyParts), descending, caseInsensitive);
}

void MemTable::SaveToStream(QIODevice& out) {
  if (!Active()) throw DataError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  CheckBrowseMode();
  const auto& defs = FieldDefs();
  QString head = quoted(QString::fromLatin1(kMagic)) + QStringLiteral(",\"1\"\n");
  QStringList cols;
  for (const FieldDef& d : defs) cols << quoted(QStringLiteral("%1:%2:%3").arg(d.name, FieldTypeName(d.type), QString::number(d.size)));
  head += cols.join(QLatin1Char(',')) + QLatin1Char('\n');
  if (out.write(head.toUtf8()) < 0) throw DataError(out.errorString());
  for (int r = 0; r < viewCount(); ++r) {
    const Row& row = rows_[size_t(storeIndex(r))];
    QStringList values;
    for (size_t c = 0; c < defs.size(); ++c) values << streamText(defs[c].type, layout().decode(row.bytes, int(c)));
    const QByteArray line = (values.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    if (out.write(line) != line.size()) throw DataError(out.errorString());
  }
}

void MemTable::LoadFromStream(QIODevice& in) {
  const QString text = QString::fromUtf8(in.readAll());
  CsvReader reader{text};
  const QList<QVariant> magic = reader.record();
  if (magic.isEmpty() || magic[0].toString() != QLatin1String(kMagic))
    throw DataError(QStringLiteral("Данные не содержат сохраненной таблицы"));
  const QList<QVariant> header = reader.record();
  std::vector<FieldDef> streamDefs;
  for (const QVariant& h : header) {
    const QStringList parts = h.toString().split(QLatin1Char(':'));
    if (parts.size() != 3) throw DataError(QStringLiteral("Неверное описание колонки '%1' в сохраненной таблице").arg(h.toString()));
    FieldType type = FieldType::Unknown;
    for (int t = int(FieldType::Unknown); t <= int(FieldType::Guid); ++t)
      if (FieldTypeName(FieldType(t)) == parts[1]) type = FieldType(t);
    if (type == FieldType::Unknown) throw DataError(QStringLiteral("Неизвестный тип колонки '%1'").arg(parts[1]));
    streamDefs.push_back(FieldDef{parts[0], type, parts[2].toInt(), false});
  }
  // Everything is read before the table changes.
  std::vector<std::vector<QVariant>> rowsRead;
  while (!reader.atEnd()) {
    const QList<QVariant> rec = reader.record();
    if (rec.size() == 1 && !rec[0].isValid()) continue;  // blank line
    if (rec.size() != qsizetype(streamDefs.size()))
      throw DataError(QStringLiteral("В строке %1 сохраненной таблицы значений %2 вместо %3").arg(reader.line - 1).arg(rec.size()).arg(streamDefs.size()));
    std::vector<QVariant> values(streamDefs.size());
    for (size_t c = 0; c < streamDefs.size(); ++c)
      values[c] = rec[qsizetype(c)].isValid() ? fromStreamText(streamDefs[c].type, rec[qsizetype(c)].toString()) : QVariant();
    rowsRead.push_back(std::move(values));
  }
  if (!Active() && FieldDefs().empty() && FieldCount() == 0) {
    FieldDefs() = streamDefs;
    CreateTable();
  }
  if (!Active()) Open();
  CheckBrowseMode();
  const auto& defs = FieldDefs();
  std::vector<int> map(defs.size(), -1);
  for (size_t c = 0; c < defs.size(); ++c)
    for (size_t s = 0; s < streamDefs.size(); ++s)
      if (streamDefs[s].name.compare(defs[c].name, Qt::CaseInsensitive) == 0) map[c] = int(s);
  std::vector<std::vector<QVariant>> converted;
  converted.reserve(rowsRead.size());
  for (const auto& values : rowsRead) {
    std::vector<QVariant> row(defs.size());
    for (size_t c = 0; c < defs.size(); ++c)
      if (map[c] >= 0) row[c] = storedAs(streamDefs[size_t(map[c])].type, values[size_t(map[c])], defs[c].type);
    converted.push_back(std::move(row));
  }
  for (const auto& row : converted) AppendStoredRow(row);
  ResetView();
  Notify(DataEvent::DataSetChange);
}

bool MemTable::SaveToFile(const QString& fileName, QString* error) {
  QSaveFile file(fileName);
  try {
    if (!file.open(QIODevice::WriteOnly)) throw DataError(file.errorString());
    SaveToStream(file);
    if (!file.commit()) throw DataError(file.errorString());
    return true;
  } catch (const DataError& e) {
    file.cancelWriting();
    if (error) *error = QStringLiteral("Не удалось сохранить таблицу в %1: %2").arg(fileName, e.message());
    return false;
  }
}

void MemTable::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw DataError(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString()));
  LoadFromStream(file);
}

}  // namespace data
