#include "mail/ui/mail_wizard_run.h"

#include "core/dm.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "edocs/edoc_kinds.h"
#include "mail/mail_data.h"
#include "mail/orvane_mail_listener.h"
#include "mail/orvane_mail_packet.h"

namespace {

void addFiles(TOrvaneMailListener& mail, const WizardRunHooks& hooks) {
  if (hooks.AddInfo) hooks.AddInfo(mail.LoadedFiles.join(u'\n').trimmed());
}
// True when the loop must end.
bool stepOrCancel(const WizardRunHooks& hooks) {
  if (hooks.Cancelled && hooks.Cancelled()) return true;
  if (hooks.Step) hooks.Step();
  return false;
}

}  // namespace

TWizardKinds CollectKindsOf(TDM& dm, int finId, int mode) {
  db::Transaction t(dm.IBDB, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
  db::Statement s(t, QStringLiteral("select distinct EDOCCODE from sel_MailDocs(:SetId, :FinId, :OwnerId, -1, :Mode)"));
  s.param(QStringLiteral("SetId")).setInt(dm.SetId);
  s.param(QStringLiteral("FinId")).setInt(finId);
  s.param(QStringLiteral("OwnerId")).setInt(dm.GetOwnerId());
  s.param(QStringLiteral("Mode")).setInt(mode);
  s.open();
  QList<int> indexes;
  while (s.fetch()) indexes << EDocKindOf(s.field(0).value().toInt());
  s.close();
  t.commit();
  return CollectKinds(indexes);
}

bool FormDocPackets(TDM& dm, TOrvaneMailListener& mail, const QList<int>& finIds, int mode,
                    const std::function<std::pair<int, int>(int)>& budgetTreasuryOf, const WizardRunHooks& hooks) {
  for (int finId : finIds) {
    const TWizardKinds kinds = CollectKindsOf(dm, finId, mode);
    auto [budget, treasury] = budgetTreasuryOf ? budgetTreasuryOf(finId) : std::pair{dm.Budget, dm.TreasuryCode};
    mail.SetDomenCode(24000);
    mail.SendDataPacket(budget, treasury, TMailKinds(kinds.begin(), kinds.end()),
                        {QStringLiteral("SetId"), QStringLiteral("FinId"), QStringLiteral("OwnerId"), QStringLiteral("Mode")},
                        {dm.SetId, finId, dm.GetOwnerId(), mode});
    addFiles(mail, hooks);
    if (stepOrCancel(hooks)) return false;
  }
  return true;
}

bool FormRequests(TDM& dm, TOrvaneMailListener& mail, const QList<int>& recipients, const std::set<int>& codes,
                  const QueryOptions& options, const std::function<QueryDates(int)>& datesOf, const QDate& periodBegin,
                  const QDate& periodEnd, const WizardRunHooks& hooks) {
  const TMailKinds kinds = codes.empty() ? TMailKinds{} : TMailKinds{24};
  for (int recipient : recipients) {
    const int treasury = recipient / 100000, budget = recipient % 100000;
    for (int code : codes) InsertQuery(dm, budget, code, datesOf(code), BuildQueryParams(code, budget, options));
    mail.SetDomenCode(24000);
    mail.SendDataPacket(budget, treasury, kinds,
                        {QStringLiteral("SetID"), QStringLiteral("BDate"), QStringLiteral("EDate"), QStringLiteral("OwnerId")},
                        {dm.SetId, periodBegin, periodEnd, dm.GetOwnerId()});
    addFiles(mail, hooks);
    if (stepOrCancel(hooks)) return false;
  }
  return true;
}

bool FormAccounting(TDM& dm, TMailData& mailData, const AccountingRun& run, const WizardRunHooks& hooks) {
  std::unique_ptr<TOrvaneMailListener> mail = mailData.CreateListener(11000);
  // The packet names read the program-wide flag; the module's property mirrors it.
  mailData.IsYearToFile = ::IsYearToFile = run.yearInName;
  struct Reset {
    TMailData& m;
    TOrvaneMailListener* l;
    ~Reset() {
      m.IsYearToFile = ::IsYearToFile = false;
      if (l) l->OnProgress = nullptr;
    }
  } reset{mailData, mail.get()};
  const TMailKinds kinds(run.kinds.begin(), run.kinds.end());
  for (int row : run.rows) {
    const int finId = row / 1000;
    mail->SendDataPacket(TDM::BudgetOfFinId(finId), 1, kinds,
                         {QStringLiteral("SetId"), QStringLiteral("FinId"), QStringLiteral("BDate"), QStringLiteral("EDate"),
                          QStringLiteral("OwnerId"), QStringLiteral("VBSGR"), QStringLiteral("NUMOSTREL")},
                         {dm.SetId, finId, run.begin, run.end, dm.GetOwnerId(), run.vbsGroup ? 1 : 0, run.numOstrel});
    addFiles(*mail, hooks);
    if (stepOrCancel(hooks)) return false;
  }
  return true;
}
