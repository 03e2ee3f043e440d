#pragma once
// "Обращение на корректировку кассовых расходов": the request to the treasury office to
// correct (restore) cash expenses. It has no document behind it: its e-document row (kind 84,
// tag "FREE") holds number, date and state, and the envelope stored in the same row carries
// the request's text. Every lock call uses the kind's code as the lock type.
//
//   ShowReqCashEdit(id);                  // an existing request, under its lock
//   TfrmReqCashEdit::ShowDocument(-1);    // a new one
#include <QLabel>
#include <memory>

#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "paydocs/ui/form_reg_request.h"

class TOrvaneReqCashEdit;

// What the request window's actions read, and what they allow.
struct ReqCashFacts {
  bool open = false;          // the main query is open
  bool row = false;           // and has the request's row
  bool editing = false;       // the row is being edited or holds unsaved changes
  bool memoChanged = false;
  bool memoEmpty = true;
  bool numberAndDate = false;  // DOCNUM and DOCDATE are not empty
  bool dateShown = false;      // the date edit shows a date, not its bare mask
  bool bodyText = false;       // the stored body's text is not empty
  bool formLocked = true;
  bool lockedByOther = false;
  int state = -1;
  int signCount = -1;
};
struct ReqCashActions {
  bool save = false, sign = false, unsign = false, print = false, del = false, create = false;
};
ReqCashActions ReqCashActionRules(const ReqCashFacts& facts);

class TfrmReqCashEdit : public TfrmRegRequest {
  Q_OBJECT
 public:
  explicit TfrmReqCashEdit(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmReqCashEdit() override;

  // The lock type: the code of the cash-correction kind.
  static int LockType();
  // A new request (-1 only): registered, locked, shown modally, released; true.
  static bool ShowDocument(int id);

  // The blank request of the data set, finance body and owner (state -1, no envelope).
  data::Query ibqEDocFind;
  static const QString kMainSQL;
  static const QString kFindSQL;

  QLabel* lblNumber;
  TDBEdit* dbeNumber;
  QLabel* lblDocDate;
  TSDBDateEdit* dbdeDocDate;
  QLabel* lblFinId;
  TDBEdit* dbeFinId;
  QLabel* lblOrganization;
  TDBEdit* dbeOrganization;
  QLabel* lblOrgCaption;
  QLabel* lblOrgName;
  QLabel* lblDocNum;
  TDBEdit* dbeDocNum;

  std::unique_ptr<TOrvaneReqCashEdit> ReqCashEdit;
  // Read-only because another user holds the request's lock.
  bool LockedByOther = false;
  bool FormLocked = true;
  // The memo's text differs from the stored body's (typed, or emptied for a new request).
  bool MemoChanged = false;

  int RegisterNewDocument() override;
  bool ValidateDocument() override;
  void LoadDocument(int id) override;
  void LockForm() override;
  void UnlockForm() override;
  void SaveEDocument(int id) override;
  void acNewExecute() override;
  void acSaveExecute() override;
  void acDelExecute() override;
  void acOnSignExecute() override;
  bool FormCloseQuery() override;

  // Takes the request's lock, or after the warning opens it read-only; unlocks the form when
  // this user may edit it.
  void TakeLockAndLoad(int id, bool fresh);
  // Releases this user's lock when held.
  void ReleaseLock();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void alMainUpdate() override;
  void acSaveUpdate() override {}
  void acDelUpdate() override {}
  void acOnSignUpdate() override {}
  void acUnOnSignUpdate() override {}
  void AssignmentChanged() override;

 private:
  void fillMemoFromBody();
  ReqCashFacts facts();
};

// Opens request Id under its lock (-1 registers a new one): held by another user, it opens
// read-only after the warning. Always true.
bool ShowReqCashEdit(int id);
