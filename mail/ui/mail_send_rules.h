#pragma once
// The rules of the outgoing-mail window, apart from the window so that tests drive them
// over a real list: which actions are enabled for the current row, the row actions that
// sign, unsign, include and exclude a document or a whole group (every state change
// committed at once, documents another user edits left alone), and the checks before
// including a contract-terms short information and before forming the packet files.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TDM;

namespace data {
class DataSet;
class Query;
}  // namespace data

// The states of the window's actions that the enabling rules set.
struct MailSendEnables {
  bool send = false;         // Сформировать файл
  bool ecp = false;          // Подписать
  bool prepare = false;      // Включить
  bool unEcp = false;        // Отменить подпись
  bool unPrepare = false;    // Исключить
  bool sendRepeat = false;   // Сформировать файл повторно
  bool sendMail = false;     // Формирование запросов
  bool sendMailBux = false;  // Сформировать файл для бухгалтерии
  bool openDoc = true;       // Открыть документ
};

struct MailSendRuleInputs {
  bool cryptDocMode = false;  // the owner's documents are signed (CRYPTDOC "1")
  bool rightSign = false;     // right 9
  bool rightUnsign = false;   // right 10
  bool hasIncluded = false;   // a row in state 1 was drawn
  bool sendingAllowed = true;
};

// The enabling rules. The group-row rules count rows of Copy (the unfiltered copy of the
// list) through a filter expression, applied only when it differs from the one last applied
// for that rule; otherwise the action keeps its state.
class MailSendEnabling {
 public:
  enum Rule { RuleEcp = 0, RulePrepare = 1, RuleUnEcp = 2, RuleUnPrepare = 3 };

  explicit MailSendEnabling(data::DataSet& copy) : copy_(copy) {}
  // Updates the states for the list's current row.
  void Update(const data::DataSet& list, const MailSendRuleInputs& in, MailSendEnables& states);
  void ClearFilterCache() { FilterCache.fill(QString()); }

  std::array<QString, 4> FilterCache;
  int FilterApplications = 0;  // how often an expression was set on the copy

 private:
  // Whether the copy holds a row matching the expression; unchanged when cached.
  void copyHolds(Rule rule, const QString& expression, bool& state);
  data::DataSet& copy_;
};

// Whether sending on the day of the clock is allowed: it is switched off on 01.07.2016.
bool MailSendingAllowed(const class QDate& today);

enum class MailRowMode { Include, Exclude, Sign, Unsign };

// The row actions over the list (the window's query, positioned on the row acted on).
class MailSendRowActions {
 public:
  MailSendRowActions(TDM& dm, data::DataSet& list) : dm_(dm), list_(list) {}

  // Reopens the list keeping its position (the window: TDM::RefreshQuery on the list).
  std::function<void()> RefreshList;
  // Reloads the copy of the list the enabling rules read.
  std::function<void()> ReloadCopy;
  // Disables and enables the list's controls around a walk.
  std::function<void(bool enabled)> EnableControls;
  // A line for the log in red; the main window's log unless set.
  std::function<void(const QString&)> LogRed;

  void ChangeRows(MailRowMode mode);
  void ProcessGroup();
  bool NextInGroup();
  void ProcessRow();
  // Sets the state of the current row's document by the action's kind, committed at once.
  void SetRowState(int state);
  bool IsRowLocked(int key, int lockType);

  // Before including: a contract-terms short information (kind 228) goes only when it is
  // linked to other e-documents and its data is in a contract-terms layout.
  bool CheckContractTerms();
  bool CheckContractTermsDoc(int eDocId);
  // The included payment orders of the current data set and finance body whose checksum is
  // broken, each written to the log; the ids found.
  QList<int> CheckIncludedCRC();

  QStringList LockedDocs;
  int ActionKind = -1;   // the kind of the row the action started on
  QStringList Executed;  // the statements run, as the log shows them

 private:
  void red(const QString& text);
  void enableControls(bool on) {
    if (EnableControls) EnableControls(on);
  }
  TDM& dm_;
  data::DataSet& list_;
  data::Query* query_ = nullptr;
  MailRowMode mode_ = MailRowMode::Include;
};

// The texts the rules show.
namespace mailsend {
extern const QString kLockWarning;
extern const QString kAlreadySigned;
extern const QString kNoContractLinks;
extern const QString kContractFormat;
QString CrcBrokenLine(int id);
// The list (ibqMailSend) and its totals (ibqMailTotal).
QString ListSQL();
QString TotalSQL();
}  // namespace mailsend
