#pragma once
// The item kinds of the mail packets: every item of a packet is one data set of one of 42
// kinds, told by its name. The names are texts of the exchange format and are compared as
// they stand; kinds 3 and 9 share one name, and the name of kind 37 begins with that of 23,
// so the first kind whose name begins an item's name wins.
#include <QString>
#include <array>

inline constexpr int kMailKindCount = 42;

// The kind names in UTF-8, index kind - 1.
extern const std::array<const char*, kMailKindCount> MailKindNames;

// The name of kind 1..42; empty for any other number.
QString MailKindName(int kind);

// What follows the kind name in the name of a kind's detail item.
inline constexpr char kMailDetailSuffix[] = " - детализация";

// The SELECT texts of the outgoing items, as MailSelectSql holds them: one text per kind at
// index kind - 1, and a second one at index kind + 39 for the kinds 3, 9, 12 to 15 and 31
// (what another receiver than the current treasury office gets). An empty entry means the
// kind makes no outgoing item.
inline constexpr int kMailSelectSqlCount = 71;
extern const std::array<const char*, kMailSelectSqlCount> MailSelectSql;
// The text of a kind 1..42 in the first or the second column; empty without one.
QString MailSelectSqlOf(int kind, bool secondColumn);
// The kinds that have a text in the second column.
bool HasSecondSelect(int kind);
