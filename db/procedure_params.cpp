#include "db/procedure_params.h"

#include "db/transaction.h"

namespace db {

namespace {

// Firebird's codes of RDB$FIELDS.RDB$FIELD_TYPE.
FieldType typeOfCode(int code) {
  switch (code) {
    case 7: return FieldType::SmallInt;
    case 8: return FieldType::Integer;
    case 16: return FieldType::BigInt;
    case 10: return FieldType::Float;
    case 27: return FieldType::Double;
    case 12: return FieldType::Date;
    case 13: return FieldType::Time;
    case 35: return FieldType::Timestamp;
    case 14: return FieldType::Char;
    case 37: return FieldType::VarChar;
    case 261: return FieldType::Blob;
    case 23: return FieldType::Boolean;
    default: return FieldType::Unknown;
  }
}

}  // namespace

QList<ProcedureParameter> ProcedureParameters(Transaction& transaction, const QString& procedure) {
  const QString name = procedure.startsWith(u'"') ? procedure.mid(1, procedure.size() - 2) : procedure.toUpper();
  Statement s(transaction, QStringLiteral(
                               "select trim(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_NUMBER, P.RDB$PARAMETER_TYPE, "
                               "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, "
                               "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID "
                               "from RDB$PROCEDURE_PARAMETERS P join RDB$FIELDS F on F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                               "where P.RDB$PROCEDURE_NAME = :NAME and P.RDB$PACKAGE_NAME is null "
                               "order by P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER"));
  s.param(QStringLiteral("NAME")).setString(name);
  QList<ProcedureParameter> result;
  for (s.open(); s.fetch();) {
    ProcedureParameter p;
    p.name = s.field(0).asString();
    p.position = s.field(1).asInt();
    p.output = s.field(2).asInt() == 1;
    p.info.name = p.name;
    p.info.type = typeOfCode(s.field(3).asInt());
    p.info.subType = s.field(4).asInt();
    p.info.scale = s.field(5).asInt();
    p.info.size = s.field(7).isNull() ? s.field(6).asInt() : s.field(7).asInt();
    p.info.charSet = s.field(8).asInt();
    result.append(p);
  }
  return result;
}

}  // namespace db
