#pragma once
// The work of the mail wizards, apart from their windows: forming the treasury packets of the
// finance bodies' documents, registering the requests of each recipient and forming its
// packet, and forming the accounting program's files. Each recipient is finished before the
// next one begins; a cancel keeps what was formed.
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <set>

#include "mail/ui/mail_wizard_rules.h"

class TDM;
class TMailData;
class TOrvaneMailListener;

// How a run reports: the formed files of each recipient (one trimmed text), one step after
// each recipient, and whether the user cancelled.
struct WizardRunHooks {
  std::function<void(const QString&)> AddInfo;
  std::function<void()> Step;
  std::function<bool()> Cancelled;
};

// The item kinds of the documents of a finance body to send in the mode (the distinct e-document
// codes of the outgoing list).
TWizardKinds CollectKindsOf(TDM& dm, int finId, int mode);

// The treasury packets of the finance bodies in order (domain 24000); budgetTreasuryOf gives a
// finance body's budget and treasury code (the current ones when it has none). False when cancelled.
bool FormDocPackets(TDM& dm, TOrvaneMailListener& mail, const QList<int>& finIds, int mode,
                    const std::function<std::pair<int, int>(int finId)>& budgetTreasuryOf, const WizardRunHooks& hooks);

// The requests: for every recipient (treasury code * 100000 + budget) the data codes in
// ascending order are registered, then its packet with the kind-24 item is formed. datesOf gives
// each code's dates; period is the current page's. False when cancelled.
bool FormRequests(TDM& dm, TOrvaneMailListener& mail, const QList<int>& recipients, const std::set<int>& codes,
                  const QueryOptions& options, const std::function<QueryDates(int code)>& datesOf, const QDate& periodBegin,
                  const QDate& periodEnd, const WizardRunHooks& hooks);

// What the accounting wizard forms.
struct AccountingRun {
  QList<int> rows;  // finance body * 1000
  TWizardKinds kinds;
  QDate begin, end;
  bool yearInName = false;
  bool vbsGroup = false;
  int numOstrel = 0;
};
// The accounting program's files through a temporary listener of the domain 11000; the year in
// the names only for this run, reset on every path. False when cancelled.
bool FormAccounting(TDM& dm, TMailData& mailData, const AccountingRun& run, const WizardRunHooks& hooks);
