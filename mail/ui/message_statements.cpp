#include "mail/ui/message_statements.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/objectlist.h"
#include "data/query.h"

namespace {

QString Literal(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
      return v.toString();
    case QMetaType::QDateTime:
      return u'\'' + v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + u'\'';
    default: {
      QString s = v.toString();
      s.replace(u'\'', QStringLiteral("''"));
      return u'\'' + s + u'\'';
    }
  }
}

// The select of both list statements; only the join's condition and the row filter differ.
QStringList ListText(const QString& joinCondition, const QString& rowCondition) {
  return {
      QStringLiteral("select MR.ID, MR.WARN, MR.BGCOLOR, MR.UNN, MR.GUID, MR.DATE_RECEPTION, MR.DATE_CREATE,"),
      QStringLiteral("  MU.DATE_READ, MU.COMPUTER_NAME, MU.USER_NAME"),
      QStringLiteral("from Mess_RMail MR"),
      QStringLiteral("  left join mess_users_read MU on (MU.mess_rmail_id = MR.id)") + joinCondition,
      QStringLiteral("where ") + rowCondition + QStringLiteral(" and"),
      QStringLiteral("  /*FILTER*/ 1=1"),
      QStringLiteral("order by 'DATE_RECEPTION'"),
  };
}

LoggedStatement FromList(TListCol& lists, const QString& name, QList<QPair<QString, QVariant>> values) {
  const TStringsItem* item = lists.FindList(name);
  return {item ? item->List.join(u'\n') : QString(), std::move(values)};
}

}  // namespace

QString LoggedStatement::LogText() const {
  // One pass, so that a value that reads like a parameter stays as it is.
  static const QRegularExpression re(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
  QString out;
  qsizetype from = 0;
  for (auto it = re.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) {
      return v.first.compare(m.captured(1), Qt::CaseInsensitive) == 0;
    });
    if (value == values.end()) continue;
    out += text.mid(from, m.capturedStart() - from) + Literal(value->second);
    from = m.capturedEnd();
  }
  return out + text.mid(from);
}

void LoggedStatement::ApplyTo(data::Query& query) const {
  if (query.Active()) query.Close();
  query.SetSQL(text);
  for (const auto& [name, value] : values) query.ParamByName(name).SetValue(value);
}

void FillMessageLists(TListCol& lists) {
  lists.ListCollection().clear();
  // This user's condition belongs to the join: a message that only other users have read
  // is still listed, once, with empty read columns.
  lists.Add(QStringLiteral("byUnn"), ListText(QStringLiteral(" and (MU.USER_NAME = :USER_NAME)"), QStringLiteral("(MR.UNN = :UNN)")));
  lists.Add(QStringLiteral("ById"), ListText(QString(), QStringLiteral("(MR.ID = :ID)")));
  lists.Add(QStringLiteral("ByNew"));
}

LoggedStatement MessagesByUnn(TListCol& lists, const QString& unn, const QString& userName) {
  return FromList(lists, QStringLiteral("byUnn"), {{QStringLiteral("UNN"), unn}, {QStringLiteral("USER_NAME"), userName}});
}

LoggedStatement MessageById(TListCol& lists, int id) {
  return FromList(lists, QStringLiteral("ById"), {{QStringLiteral("ID"), id}});
}

LoggedStatement MessageBody(int id) {
  return {QStringLiteral("Select * from Mess_RData \r\n where MESS_RMail_Id = :ID and \r\n/*FILTER*/ 1=1"),
          {{QStringLiteral("ID"), id}}};
}

LoggedStatement CountReadRecords(int id, const QString& computerName, const QString& userName) {
  return {QStringLiteral("select count(*) from MESS_USERS_READ where MESS_RMAIL_ID = :ID and COMPUTER_NAME = "
                         ":COMPUTER_NAME and USER_NAME = :USER_NAME"),
          {{QStringLiteral("ID"), id}, {QStringLiteral("COMPUTER_NAME"), computerName}, {QStringLiteral("USER_NAME"), userName}}};
}

LoggedStatement InsertReadRecord(int id, const QDateTime& moment, const QString& computerName, const QString& userName) {
  return {QStringLiteral("INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, DATE_READ, COMPUTER_NAME, USER_NAME) VALUES (  "
                         ":ID, :DATE_READ, :COMPUTER_NAME, :USER_NAME)"),
          {{QStringLiteral("ID"), id},
           {QStringLiteral("DATE_READ"), moment},
           {QStringLiteral("COMPUTER_NAME"), computerName},
           {QStringLiteral("USER_NAME"), userName}}};
}
