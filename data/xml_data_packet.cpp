#include "data/xml_data_packet.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <array>

#include "common/codec.h"
#include "common/format.h"
#include "common/xml_dom.h"
#include "data/data_packet.h"
#include "data/packet_codec.h"

namespace data {

using namespace packet;

struct XmlDataPacketWriter::Column {
  FieldDef def;
  PacketColumn column;
  ColumnCode code;
  QByteArray attrName;  // windows-1251
  QByteArray fieldType;
};

namespace {

// The characters the engine escapes in attribute values.
void putValue(QByteArray& out, QStringView text) {
  const QByteArray bytes = win1251::fromUnicode(text);
  static const std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> t{};
    for (char c : QByteArrayView("&<>\"'\r\n\t\\")) t[uchar(c)] = true;
    return t;
  }();
  qsizetype from = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!kSpecial[uchar(c)]) continue;
    out.append(bytes.constData() + from, i - from);
    from = i + 1;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r': out += "&#013;"; break;
      case '\n': out += "&#010;"; break;
      case '\t': out += "&#009;"; break;
      default: out += "&#092;"; break;
    }
  }
  out.append(bytes.constData() + from, bytes.size() - from);
}

QByteArray xmlTypeOf(const ColumnCode& code, const PacketColumn& column) {
  switch (code.codec) {
    case Codec::Int: return 'i' + QByteArray::number(code.size);
    case Codec::UInt: return "ui" + QByteArray::number(code.size);
    case Codec::Bool: return "boolean";
    case Codec::Float8:
    case Codec::Float10: return "r8";
    case Codec::Single: return "r4";
    case Codec::Bcd: return column.base() == kFmtBcd ? "fixedFMT" : "fixed";
    case Codec::Date: return "date";
    case Codec::Time: return "time";
    case Codec::Stamp: return "dateTime";
    case Codec::SqlStamp: return "SQLdateTime";
    case Codec::ZString: return "string";
    case Codec::Unicode: return "string.uni";
    case Codec::FixedBytes:
    case Codec::VarBytes:
    case Codec::Memo:
    case Codec::WideMemo:
    case Codec::Blob: return "bin.hex";
    case Codec::Nested: break;
  }
  return {};
}

// The name as an attribute name: blanks and ( ) # * ! $ % ? become "_".
QString attributeName(const QString& name) {
  QString out = name;
  for (QChar& c : out)
    if (QStringView(u" ()#*!$%?").contains(c)) c = u'_';
  return out;
}

// A decimal text: optional sign, digits, optionally a point and more digits.
bool isDecimalText(QStringView s) {
  qsizetype i = 0, digits = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) ++digits;
  if (i < s.size() && s[i] == u'.') {
    for (++i; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) ++digits;
  }
  return digits > 0 && i == s.size();
}

// 1/10000 units as the shortest exact decimal text.
QString unitsText(qint64 units) {
  const bool negative = units < 0;
  const quint64 magnitude = negative ? 0 - quint64(units) : quint64(units);
  QString text = QString::number(magnitude / 10000);
  QString fraction = QString::number(magnitude % 10000).rightJustified(4, u'0');
  while (fraction.endsWith(u'0')) fraction.chop(1);
  if (!fraction.isEmpty()) text += u'.' + fraction;
  return negative ? u'-' + text : text;
}

void appendDigits(QString& out, int value, int width) {
  char16_t d[12];
  for (int i = width - 1; i >= 0; --i, value /= 10) d[i] = char16_t(u'0' + value % 10);
  out.append(QStringView(d, width));
}

// "HH:MM:SSmmm"
QString timeText(const QTime& t) {
  QString out;
  out.reserve(11);
  appendDigits(out, t.hour(), 2);
  out += u':';
  appendDigits(out, t.minute(), 2);
  out += u':';
  appendDigits(out, t.second(), 2);
  appendDigits(out, t.msec(), 3);
  return out;
}

// "YYYYMMDD"
QString dateText(const QDate& d) {
  int year = 0, month = 0, day = 0;
  d.getDate(&year, &month, &day);
  QString out;
  out.reserve(8);
  appendDigits(out, qBound(0, year, 9999), 4);
  appendDigits(out, month, 2);
  appendDigits(out, day, 2);
  return out;
}

}  // namespace

XmlDataPacketWriter::XmlDataPacketWriter(const std::vector<FieldDef>& fields) {
  columns_.reserve(fields.size());
  for (const FieldDef& def : fields) {
    Column c;
    c.def = def;
    c.column = PacketColumnOf(def);
    if (!c.column.isSet())
      throw DataPacketError(QStringLiteral("тип поля %1 не поддерживается").arg(FieldTypeName(def.type)), FieldsSection(),
                            def.name, -1);
    QString reason;
    c.code = CodeOf(c.column, &reason);
    c.fieldType = xmlTypeOf(c.code, c.column);
    if (reason.isEmpty() && c.fieldType.isEmpty()) reason = QStringLiteral("вложенные таблицы не поддерживаются");
    if (!reason.isEmpty()) throw DataPacketError(reason, FieldsSection(), def.name, -1);
    if (def.name.isEmpty()) throw DataPacketError(QStringLiteral("пустое имя поля"), FieldsSection(), def.name, -1);
    c.attrName = win1251::fromUnicode(attributeName(def.name));
    columns_.push_back(std::move(c));
  }
}

XmlDataPacketWriter::~XmlDataPacketWriter() = default;

void XmlDataPacketWriter::AppendRow(const std::vector<QVariant>& values) {
  const qsizetype start = rowData_.size();
  ++rows_;
  try {
    appendRow(values);
  } catch (...) {
    // A refused row leaves nothing of itself.
    rowData_.truncate(start);
    --rows_;
    throw;
  }
}

void XmlDataPacketWriter::appendRow(const std::vector<QVariant>& values) {
  rowData_ += "<ROW";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    const QVariant v = i < values.size() ? values[i] : QVariant();
    if (!v.isValid() || v.isNull()) continue;
    const auto fail = [&](const QString& what) { throw DataPacketError(what, RowSection(rows_), c.def.name, -1); };
    QString text;
    switch (c.code.codec) {
      case Codec::Int:
      case Codec::UInt: text = QString::number(v.toLongLong()); break;
      case Codec::Bool: text = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
      case Codec::Float8:
      case Codec::Float10:
      case Codec::Single: {
        static const TFormatSettings fs = [] {
          TFormatSettings f = DefaultLocaleFormatSettings();
          f.DecimalSeparator = u'.';
          return f;
        }();
        const double d = IsExactNumberType(c.def.type) ? double(v.toLongLong()) / 10000.0 : v.toDouble();
        text = FloatToStr(d, fs);
        break;
      }
      case Codec::Bcd:
        if (v.typeId() == QMetaType::QString) {
          text = v.toString();
          if (!isDecimalText(text)) fail(QStringLiteral("значение \"%1\" не является числом").arg(text));
        } else {
          text = unitsText(v.toLongLong());
        }
        break;
      case Codec::Date: text = dateText(v.toDate()); break;
      case Codec::Time: text = timeText(v.toTime()); break;
      case Codec::Stamp:
      case Codec::SqlStamp: {
        const QDateTime dt = v.toDateTime();
        text = dateText(dt.date());
        if (dt.time() != QTime(0, 0)) text += u'T' + timeText(dt.time());
        break;
      }
      case Codec::ZString:
      case Codec::Unicode:
      case Codec::Memo:
      case Codec::WideMemo: text = v.toString(); break;
      case Codec::FixedBytes:
      case Codec::VarBytes:
      case Codec::Blob: text = QString::fromLatin1(v.toByteArray().toBase64()); break;
      case Codec::Nested: break;
    }
    rowData_ += ' ';
    rowData_ += c.attrName;
    rowData_ += "=\"";
    putValue(rowData_, text);
    rowData_ += '"';
  }
  rowData_ += "/>";
}

QByteArray XmlDataPacketWriter::Finish(QByteArrayView lastChild) {
  QByteArray out;
  out.reserve(rowData_.size() + qsizetype(columns_.size()) * 80 + lastChild.size() + 256);
  out += kXmlDeclaration;
  out += "\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const Column& c : columns_) {
    out += "<FIELD attrname=\"";
    putValue(out, win1251::toUnicode(c.attrName));
    out += '"';
    if (win1251::toUnicode(c.attrName) != c.def.name) {
      out += " fieldname=\"";
      putValue(out, c.def.name);
      out += '"';
    }
    out += " fieldtype=\"" + c.fieldType + '"';
    const PacketColumn& pc = c.column;
    if (!pc.subType.isEmpty()) {
      out += " SUBTYPE=\"";
      putValue(out, pc.subType);
      out += '"';
    }
    if (pc.decimals > 0) out += " DECIMALS=\"" + QByteArray::number(pc.decimals) + '"';
    if (pc.width >= 0) out += " WIDTH=\"" + QByteArray::number(pc.width) + '"';
    if (pc.attributes & kReadOnly) out += " readonly=\"true\"";
    if (pc.attributes & kRequired || c.def.required) out += " required=\"true\"";
    if (pc.attributes & kHidden) out += " hidden=\"true\"";
    if (pc.attributes & kLink) out += " linkfield=\"true\"";
    out += "/>";
  }
  out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  out += rowData_;
  out += "</ROWDATA>";
  out += lastChild;
  out += "</DATAPACKET>";
  return out;
}

}  // namespace data
