#include "mail/ui/mail_wizard_rules.h"

#include "common/strutils.h"

QString MinutesEnding(int n) {
  const int tens = n / 10, ones = n % 10;
  if (n == 1 || (tens >= 2 && ones == 1)) return QStringLiteral("ту.");
  if ((n >= 2 && n <= 4) || (tens >= 2 && ones >= 2 && ones <= 4)) return QStringLiteral("ты.");
  return QStringLiteral("т.");
}

QString ResendLimitText(int result) {
  if (result <= 0 || result >= 90) return {};
  const int n = 90 - result;
  return QStringLiteral("Действует ограничение, установленное казначейским органом.\n\r"
                        "Функция будет доступна через   ") +
         QString::number(n) + QStringLiteral(" мину") + MinutesEnding(n) +
         QStringLiteral("\n\r\n\rДля однократного снятия ограничения обратитесь в казначейский орган.");
}

TWizardKinds CollectKinds(const QList<int>& kindIndexes) {
  TWizardKinds kinds;
  for (int k : kindIndexes) {
    switch (k) {
      case 1: kinds.insert(4); break;
      case 3: kinds.insert(26); break;
      case 4: kinds.insert(29); break;
      default: kinds.insert(28); break;
    }
  }
  return kinds;
}

QString PeriodError(const QDate& begin, const QDate& end, int maxDays) {
  const qint64 d = (begin.isValid() && end.isValid()) ? begin.daysTo(end) : -1;
  if (d >= 0 && d <= maxDays) return {};
  return maxDays > 6 ? QStringLiteral("Период запроса не должен превышать 31 календарный день.")
                     : QStringLiteral("Период запроса не должен превышать 7 календарных дней.");
}

QString PeriodBalloonText(const QString& error) { return QStringLiteral("Внимание !\n\r\n\r") + error; }

bool ProviderParamsValid(const QString& unp, const QString& bankCode, const QString& account) {
  const qsizetype bank = bankCode.trimmed().size();
  return unp.trimmed().size() == 9 && (bank == 8 || bank == 9 || bank == 11) && account.trimmed().size() > 12;
}

std::set<int> AccountStatementAllCodes(int budget) {
  switch (budget) {
    case 1: case 5: case 6: return {5};
    case 2: case 3: case 4: return {5, 23};
    case 7: return {22, 23};
    default: return {};
  }
}

namespace {
QString digitsOnly(const QString& s) {
  QString r;
  for (QChar c : s)
    if (c.isDigit()) r += c;
  return r;
}
}  // namespace

QString BuildQueryParams(int code, int budget, const QueryOptions& o) {
  if (code == 14 && o.providerAll) return {};
  QStringList p{QStringLiteral("SetId=%1").arg(o.setId)};
  auto add = [&](const char* name, const QString& value) { p << QString::fromLatin1(name) + u'=' + value; };
  switch (code) {
    case 5: case 22: case 23:
      add("CurrencyCode", o.repCurr);
      if (budget == 7) add("Par", o.withCurrentDay ? QStringLiteral("1") : QStringLiteral("-1"));
      else if (!digitsOnly(o.par).isEmpty()) add("Par", digitsOnly(o.par));
      add("FS", code == 5 ? QStringLiteral("0") : code == 22 ? QStringLiteral("1") : QStringLiteral("2"));
      break;
    case 6: add("CurrPlan", o.repFinPlan ? QStringLiteral("1") : QStringLiteral("0")); add("CurrencyCode", o.repFinCurr); break;
    case 7: add("CurrPlan", o.repFinKartPlan ? QStringLiteral("1") : QStringLiteral("0")); add("CurrencyCode", o.repFinKartCurr); break;
    case 9: add("CurrencyCode", o.repContrCurr); break;
    case 13: case 15: add("CurrencyCode", o.repCurr); break;
    case 12:
      if (o.edocsPage) {
        if (!o.edocCode.isNull()) add("EDocCode", o.edocCode.toString());
        if (!o.edocId.trimmed().isEmpty()) add("EDocId", o.edocId.trimmed());
        else if (o.edocByLoadDate) add("EDocLoad", QStringLiteral("1"));
      }
      break;
    case 14: add("UNP", o.unp); add("BankCode", o.bankCode); add("AccountCode", o.account); break;
    case 18: {
      const QString c = o.investCode.trimmed();
      add("Par", c.isEmpty() ? QStringLiteral("-1") : c);
      add("FinID", QString::number(o.finId));
      add("UNK", QString::number(o.organization));
      break;
    }
    case 19: add("FinID", QString::number(o.finId)); add("Organization", QString::number(o.organization)); break;
    case 20: add("FinID", QString::number(o.finId)); break;
    default: break;
  }
  return JoinCommaText(p);
}

QueryDates QueryDatesOf(int code, const QDate& b, const QDate& e, const QDateTime& now) {
  QueryDates d{QVariant(b), QVariant(e)};
  const QVariant nullDate{QMetaType::fromType<QDate>()};
  switch (code) {
    case 1: case 2: case 3: case 8: case 14: d = {nullDate, nullDate}; break;
    case 6: d.bdate = nullDate; break;
    case 9: case 19: d = {nullDate, QVariant(now)}; break;
    case 17: d.bdate = QVariant(QDate(1899, 12, 30)); break;
    default: break;
  }
  return d;
}

#include "core/db_facts.h"
#include "core/dm.h"
#include "db/statement.h"

QString CheckResendLimit(TDM& dm) {
  return ResendLimitText(dm.spRisending(dm.OwnerUnp.toInt(), dm.Budget, dm.TreasuryCode));
}

void InsertQuery(TDM& dm, int budget, int code, const QueryDates& dates, const QString& params) {
  db::Transaction& t = dm.IBTransactWrite;
  if (!t.active()) t.start();
  try {
    db::Statement s(t, QStringLiteral("execute procedure MAIL_INSERTQUERY (:FINID, :DataCode, :BDate, :EDate, "
                                      ":PACKETNUMBER, :OwnerId, :Params)"));
    s.param(QStringLiteral("FINID")).setInt(budget);
    s.param(QStringLiteral("DataCode")).setInt(code);
    for (auto [name, value] : {std::pair{QStringLiteral("BDate"), dates.bdate}, std::pair{QStringLiteral("EDate"), dates.edate}}) {
      if (value.isNull()) s.param(name).setNull();
      else if (value.typeId() == QMetaType::QDateTime) s.param(name).setDate(value.toDateTime().date());
      else s.param(name).setDate(value.toDate());
    }
    s.param(QStringLiteral("PACKETNUMBER")).setInt(-1);
    s.param(QStringLiteral("OwnerId")).setInt(dm.GetOwnerId());
    s.param(QStringLiteral("Params")).setString(params);
    s.execute();
    CommitIfActive(t);
  } catch (...) {
    if (t.active()) t.rollback();
    throw;
  }
}
