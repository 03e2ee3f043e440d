#pragma once
// The rules of the mail wizards, apart from their windows: the treasury's limit on forming
// packets again, the item kinds of a finance body's documents, the period checks, the
// provider parameters and the data codes of a request with their parameter texts.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <set>

// The item kinds of a packet (the listener's TMailKinds).
using TWizardKinds = std::set<int>;

// The refusal text for a CHECK_RISENDING result; empty when the repeated sending is allowed
// (a result of 0 or less, or 90 and more).
QString ResendLimitText(int result);
// The ending of "мину..." for a number of minutes: "ту.", "ты." or "т.".
QString MinutesEnding(int minutes);

// The item kinds for the kind indexes of a finance body's document codes: 1 (payment order) -> 4,
// 3 (correction request) -> 26, 4 (purchase statement) -> 29, every other -> 28.
TWizardKinds CollectKinds(const QList<int>& kindIndexes);

// The period check of the requests wizard: empty when end - begin is 0..maxDays, else the text
// after the prompt ("Период запроса не должен превышать 7 календарных дней." for 6 days,
// "... 31 календарный день." for 30).
QString PeriodError(const QDate& begin, const QDate& end, int maxDays);
// The balloon's whole text for a period error.
QString PeriodBalloonText(const QString& error);
inline const QString kPeriodBalloonTitle = QStringLiteral("Ошибка задания периода");

// A provider's UNP of 9 characters, a bank code of 8, 9 or 11 and an account of more than 12
// (all trimmed).
bool ProviderParamsValid(const QString& unp, const QString& bankCode, const QString& account);

// The account-statement codes of "Все" for the current budget: 1, 5, 6 -> {5}; 2, 3, 4 -> {5, 23};
// 7 -> {22, 23}; others none.
std::set<int> AccountStatementAllCodes(int budget);

// What the option pages hold when the parameter texts are built.
struct QueryOptions {
  int setId = 0;
  int finId = 0;
  int organization = 0;
  QString repCurr = QStringLiteral("933");          // cbRepCurr (5, 13, 15, 22, 23)
  QString repFinCurr = QStringLiteral("933");       // cbRepFinCurr (6)
  QString repFinKartCurr = QStringLiteral("933");   // cbRepFinKartCurr (7)
  QString repContrCurr = QStringLiteral("933");     // cbRepContrCurr (9)
  bool withCurrentDay = false;                      // ChBoxRepBOWithDay
  QString par;                                      // edPar
  QString investCode;                               // EdComboInvest
  bool repFinPlan = false;                          // chbRepFinPlan (6)
  bool repFinKartPlan = false;                      // chbRepFinKartPlan (7)
  bool edocsPage = false;                           // the page of other parties' documents is current
  QVariant edocCode;                                // the kind chosen in "Вид ЭД:" (null: none)
  QString edocId;                                   // "№ в Ostrel:"
  bool edocByLoadDate = false;                      // "регистрации в Ostrel"
  bool providerAll = true;                          // "полный список "
  QString unp, bankCode, account;                   // cdsProviders
};

// The comma text of a request's parameters, "SetId" first.
QString BuildQueryParams(int code, int budget, const QueryOptions& o);

// The dates a request of the code sends: null where the code sends none, the current date and
// time for the ends of 9 and 19, the date value 0 for the begin of 17.
struct QueryDates {
  QVariant bdate, edate;
};
QueryDates QueryDatesOf(int code, const QDate& periodBegin, const QDate& periodEnd, const QDateTime& now);

class TDM;

// The treasury's resend limit for the current owner, budget and treasury office
// (CHECK_RISENDING): empty when the repeated forming is allowed, else the refusal text.
QString CheckResendLimit(TDM& dm);

// Registers one request through MAIL_INSERTQUERY on the write transaction, committed at once:
// the recipient's budget as FINID, packet number -1 and the current owner.
void InsertQuery(TDM& dm, int budget, int code, const QueryDates& dates, const QString& params);
