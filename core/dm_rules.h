#pragma once
// The rules of the main data module that need no database: budget of a finance body or
// of a mail letter, group of an economic article, the split of a long reason for the
// print form, the currency date rule, the form of a database identifier and the
// classification of a failed probe of the database file.
#include <QDate>
#include <QString>
#include <optional>
#include <utility>

namespace dmrules {

// The budget of the social protection fund: its own article groups and class labels.
constexpr int SocialFundBudget = 5;
constexpr int SocialFundFinId = 90001;

int BudgetOfFinId(int finId);
// L 1, M 2, D 3, A 4, U 5, E 6, V 7 in either letter case; -1 otherwise.
int BudgetOfLetter(QChar letter);
// The other way round: the upper-case letter of budgets 1 to 7; no character for any other.
QChar LetterOfBudget(int budget);
// No group (the field is cleared) for an article outside the budget's ranges.
std::optional<int> ArticleGroup(int article, int budget);
// Source 0 and 1 have a name; any other value has none.
std::optional<QString> SourceName(int source);

// The reason of a purchase statement on two print lines of 71 characters: cut after the
// last blank among the first 71 characters, or at the 71st character when there is none.
std::pair<QString, QString> SplitReason(const QString& reason);

// 974 before the redenomination of 1 July 2016, 933 from that day on; an inactive or
// other currency accepts every date.
bool IsDateValidForCurrency(bool currencyActive, int currencyCode, const QDate& date);

// A database identifier as the program writes it: 38 characters, braced, four hyphens.
bool IsBracedGuid(const QString& value);

// ProbeDatabaseFile's answers to a failed attach.
constexpr int ProbeOk = 0;
constexpr int ProbeLoginFailed = -1;
constexpr int ProbeFileFailed = -2;
constexpr int ProbeOtherError = -3;
int ClassifyProbeError(const QString& errorText);

}  // namespace dmrules
