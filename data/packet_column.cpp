#include "data/packet_column.h"

#include "data/field.h"

namespace data {

using namespace packet;

namespace {

PacketColumn column(quint32 typeWord, int width = -1, int decimals = -1, const QString& subType = {}) {
  PacketColumn c;
  c.typeWord = typeWord;
  c.width = width;
  c.decimals = decimals;
  c.subType = subType;
  return c;
}

quint32 prefixFor(int width) { return width <= kMaxShortWidth ? 1 : 2; }

PacketColumn blob(const QString& subType) { return column(TypeWord(kBytes, 4, kVarying), -1, -1, subType); }

}  // namespace

bool IsMemoSubType(const QString& s) {
  return s.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("Formatted"), Qt::CaseInsensitive) == 0 ||
         s.compare(QLatin1String("HMemo"), Qt::CaseInsensitive) == 0 || IsWideMemoSubType(s);
}

bool IsWideMemoSubType(const QString& s) { return s.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0; }

PacketColumn PacketColumnOf(const FieldDef& def) {
  if (def.packet.isSet()) return def.packet;
  switch (def.type) {
    case FieldType::String: return column(TypeWord(kZString, prefixFor(def.size), kVarying), def.size);
    case FieldType::Guid: {
      const int width = def.size > 0 ? def.size : 38;
      return column(TypeWord(kZString, prefixFor(width), kVarying), width, -1, QStringLiteral("Guid"));
    }
    case FieldType::WideString: return column(TypeWord(kUnicode, prefixFor(def.size * 2), kVarying), def.size * 2);
    case FieldType::Smallint: return column(TypeWord(kInt, 2));
    case FieldType::Integer: return column(TypeWord(kInt, 4));
    case FieldType::AutoInc: return column(TypeWord(kInt, 4), -1, -1, QStringLiteral("Autoinc"));
    case FieldType::LargeInt: return column(TypeWord(kInt, 8));
    case FieldType::Word: return column(TypeWord(kUInt, 2));
    case FieldType::Boolean: return column(TypeWord(kBool, 2));
    case FieldType::Float: return column(TypeWord(kFloat, 8));
    case FieldType::Currency: return column(TypeWord(kFloat, 8), -1, -1, QStringLiteral("Money"));
    case FieldType::BCD: {
      // Without a known source the column gets every digit of the layer's exact type.
      const int precision = def.precision > 0 ? qMin(def.precision, 32) : 20;
      const int scale = def.precision > 0 ? def.scale : 4;
      return column(TypeWord(kBcd, quint32(2 + (precision + 1) / 2)), precision, scale > 0 ? scale : -1);
    }
    case FieldType::Date: return column(TypeWord(kDate, 4));
    case FieldType::Time: return column(TypeWord(kTime, 4));
    case FieldType::DateTime:
    case FieldType::TimeStamp: return column(TypeWord(kTimeStamp, 8));
    case FieldType::Bytes: return column(TypeWord(kBytes, prefixFor(def.size), kVarying), def.size);
    case FieldType::Memo: return blob(QStringLiteral("Text"));
    case FieldType::FmtMemo: return blob(QStringLiteral("Formatted"));
    case FieldType::OraClob: return blob(QStringLiteral("HMemo"));
    case FieldType::Blob: return blob(QStringLiteral("Binary"));
    case FieldType::Graphic: return blob(QStringLiteral("Graphics"));
    case FieldType::OraBlob: return blob(QStringLiteral("HBinary"));
    case FieldType::Unknown: break;
  }
  return {};
}

FieldDef FieldDefOf(const QString& name, const PacketColumn& c) {
  FieldDef def;
  def.name = name;
  def.packet = c;
  def.required = c.attributes & kRequired;
  const quint32 size = c.size();
  const bool varying = c.varying();
  if (c.typeWord & (kArrayBit | kPseudo | kCompressed | kEmbedded)) return def;
  switch (c.base()) {
    case kInt:
      if (varying) break;
      if (size == 1 || size == 2) def.type = FieldType::Smallint;
      else if (size == 4) def.type = FieldType::Integer;
      else if (size == 8) def.type = FieldType::LargeInt;
      break;
    case kUInt:
      if (varying) break;
      if (size == 1) def.type = FieldType::Smallint;
      else if (size == 2) def.type = FieldType::Integer;
      else if (size == 4 || size == 8) def.type = FieldType::LargeInt;
      break;
    case kBool:
      if (!varying && (size == 1 || size == 2 || size == 4)) def.type = FieldType::Boolean;
      break;
    case kFloat:
      if (!varying && (size == 8 || size == 10)) def.type = FieldType::Float;
      break;
    case kSingle:
      if (!varying && size == 4) def.type = FieldType::Float;
      break;
    case kBcd:
    case kFmtBcd:
      if (varying) break;
      def.type = FieldType::BCD;
      def.precision = c.width > 0 ? c.width : 0;
      def.scale = c.decimals > 0 ? c.decimals : 0;
      break;
    case kDate:
      if (!varying && size == 4) def.type = FieldType::Date;
      break;
    case kTime:
      if (!varying && size == 4) def.type = FieldType::Time;
      break;
    case kTimeStamp:
      if (!varying && size == 8) def.type = FieldType::DateTime;
      break;
    case kSqlDateTime:
      if (!varying && size == 16) def.type = FieldType::DateTime;
      break;
    case kZString:
      if (varying && (size == 1 || size == 2 || size == 4)) {
        def.type = FieldType::String;
        def.size = qMax(c.width, 0);
      }
      break;
    case kUnicode:
      if (varying && (size == 1 || size == 2 || size == 4)) {
        def.type = FieldType::WideString;
        def.size = qMax(c.width, 0) / 2;
      }
      break;
    case kBytes:
      if (!varying) {
        def.type = FieldType::Bytes;
        def.size = int(size);
      } else if (size == 1 || size == 2) {
        def.type = FieldType::Bytes;
        def.size = qMax(c.width, 0);
      } else if (size == 4) {
        def.type = IsMemoSubType(c.subType) ? FieldType::Memo : FieldType::Blob;
      }
      break;
    default: break;
  }
  return def;
}

}  // namespace data
