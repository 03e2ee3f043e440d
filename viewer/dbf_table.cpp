#include "viewer/dbf_table.h"

#include <QDate>
#include <QtEndian>
#include <algorithm>

#include "common/codec.h"
#include "data/data_packet.h"
#include "data/xml_data_packet.h"

namespace lumbrel {

EDbfError::EDbfError(const QString& fileName, const QString& what)
    : std::runtime_error("damaged dBase table"),
      message_(QStringLiteral("Таблица dBase \"%1\" не читается: %2").arg(fileName, what)) {}

namespace {

// A number as dBase writes it: blanks, an optional sign, digits and an optional point.
bool isNumberText(QByteArrayView b) {
  qsizetype i = 0, digits = 0;
  if (i < b.size() && (b[i] == '-' || b[i] == '+')) ++i;
  for (; i < b.size() && b[i] >= '0' && b[i] <= '9'; ++i) ++digits;
  if (i < b.size() && b[i] == '.')
    for (++i; i < b.size() && b[i] >= '0' && b[i] <= '9'; ++i) ++digits;
  return digits > 0 && i == b.size();
}

}  // namespace

DbfTable::DbfTable(QByteArray bytes, const QString& fileName) : bytes_(std::move(bytes)), fileName_(fileName) {
  const auto fail = [&](const QString& what) { throw EDbfError(fileName_, what); };
  const qsizetype size = bytes_.size();
  if (size < kDbfHeaderFixedPart + 1) fail(QStringLiteral("файл короче заголовка таблицы"));
  const auto* b = reinterpret_cast<const uchar*>(bytes_.constData());
  recordCount_ = qFromLittleEndian<quint32>(b + kDbfRecordCountAt);
  headerLength_ = qFromLittleEndian<quint16>(b + kDbfHeaderLengthAt);
  recordLength_ = qFromLittleEndian<quint16>(b + kDbfRecordLengthAt);
  languageDriver_ = b[kDbfLanguageDriverAt];
  ansi_ = languageDriver_ == 0xC9 || languageDriver_ == 0x57;
  if (headerLength_ < kDbfHeaderFixedPart + 1 || headerLength_ > size) fail(QStringLiteral("неверная длина заголовка"));
  if (recordLength_ < 1) fail(QStringLiteral("неверная длина записи"));

  int offset = 1;  // after the deletion flag
  for (int at = kDbfHeaderFixedPart; at + 32 <= headerLength_ && b[at] != 0x0D; at += 32) {
    const uchar* d = b + at;
    DbfField f;
    int nameLength = 0;
    while (nameLength < 11 && d[nameLength] != 0) ++nameLength;
    const QByteArrayView name(reinterpret_cast<const char*>(d), nameLength);
    f.name = (ansi_ ? win1251::toUnicode(name) : cp866::toUnicode(name)).trimmed();
    f.type = char(d[11]);
    f.length = d[16];
    f.decimals = d[17];
    f.offset = offset;
    if (f.name.isEmpty()) fail(QStringLiteral("поле без имени"));
    // The name becomes an attribute of the viewer's XML: letters, digits and "_", not a digit
    // first, and once only.
    const bool named = !f.name[0].isDigit() && std::all_of(f.name.begin(), f.name.end(), [](QChar c) {
      return c.isLetterOrNumber() || c == u'_';
    });
    if (!named) fail(QStringLiteral("недопустимое имя поля \"%1\"").arg(f.name));
    for (const DbfField& other : fields_)
      if (other.name == f.name) fail(QStringLiteral("два поля с именем %1").arg(f.name));
    if (f.length < 1) fail(QStringLiteral("поле %1 нулевой длины").arg(f.name));
    if (!QByteArrayView("CNFDLMBG").contains(f.type))
      fail(QStringLiteral("поле %1 неизвестного типа \"%2\"").arg(f.name, QString(QLatin1Char(f.type))));
    offset += f.length;
    if (offset > recordLength_) fail(QStringLiteral("поля не помещаются в запись"));
    fields_.push_back(std::move(f));
  }
  if (fields_.empty()) fail(QStringLiteral("в таблице нет полей"));
  const qint64 records = qint64(recordCount_) * recordLength_;
  if (headerLength_ + records > size) fail(QStringLiteral("файл короче записей, о которых говорит заголовок"));
}

std::vector<data::FieldDef> DbfTable::fieldDefs() const {
  std::vector<data::FieldDef> defs;
  defs.reserve(fields_.size());
  for (const DbfField& f : fields_) {
    data::FieldDef def;
    def.name = f.name;
    switch (f.type) {
      case 'C':
        def.type = data::FieldType::String;
        def.size = f.length;
        break;
      case 'N':
      case 'F':
        def.type = data::FieldType::BCD;
        def.precision = f.length;
        def.scale = f.decimals;
        break;
      case 'D': def.type = data::FieldType::Date; break;
      case 'L': def.type = data::FieldType::Boolean; break;
      case 'M': def.type = data::FieldType::Memo; break;
      case 'G': def.type = data::FieldType::Graphic; break;
      default: def.type = data::FieldType::Blob; break;
    }
    defs.push_back(std::move(def));
  }
  return defs;
}

QVariant DbfTable::value(const DbfField& field, const char* at) const {
  const QByteArrayView raw(at + field.offset, field.length);
  switch (field.type) {
    case 'C': {
      qsizetype n = raw.size();
      while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0')) --n;
      // A control byte is no text of a table and no character the viewer's XML can hold: it
      // reads as a blank.
      QByteArray text = raw.first(n).toByteArray();
      for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      return ansi_ ? win1251::toUnicode(text) : cp866::toUnicode(text);
    }
    case 'N':
    case 'F': {
      const QByteArrayView text = raw.trimmed();
      if (!isNumberText(text)) return {};
      return QString::fromLatin1(text);
    }
    case 'D': {
      // "YYYYMMDD"; anything else (blanks included) is no date.
      if (raw.size() != 8) return {};
      int n[8];
      for (int i = 0; i < 8; ++i) {
        if (raw[i] < '0' || raw[i] > '9') return {};
        n[i] = raw[i] - '0';
      }
      const QDate date(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
      return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'L': {
      const char c = raw[0];
      if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return true;
      if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return false;
      return {};
    }
    default: return {};
  }
}

void DbfTable::forEachRecord(const std::function<void(const std::vector<QVariant>&)>& visit) const {
  std::vector<QVariant> values(fields_.size());
  const char* record = bytes_.constData() + headerLength_;
  for (quint32 r = 0; r < recordCount_; ++r, record += recordLength_) {
    if (record[0] == '*') continue;
    for (std::size_t i = 0; i < fields_.size(); ++i) values[i] = value(fields_[i], record);
    visit(values);
  }
}

QByteArray DbfToDataPacket(const DbfTable& table, QByteArrayView lastChild) {
  data::XmlDataPacketWriter writer(table.fieldDefs());
  table.forEachRecord([&](const std::vector<QVariant>& values) { writer.AppendRow(values); });
  return writer.Finish(lastChild);
}

}  // namespace lumbrel
