#pragma once
// "Обращение на аннулирование заявки": the request that asks the treasury office to cancel a
// payment order it has already accepted. The request has no table of its own: it is an
// e-document (kind 83, tag "FREE") tied to its payment order, whose text lives only in the
// e-document the window builds and stores at every save, linked to the payment order's own
// e-document.
#include <QLabel>
#include <memory>

#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "paydocs/ui/form_reg_request.h"

class TOrvaneReqDocCancel;

class TfrmRegReqToCancel : public TfrmRegRequest {
  Q_OBJECT
 public:
  explicit TfrmRegReqToCancel(QWidget* owner = nullptr);
  ~TfrmRegReqToCancel() override;

  // Opens the request of payment order DocId without a lock; a payment order without one
  // gets a new request.
  static bool ShowByPayDoc(int docId);
  // Opens request e-document Id without a lock; it works with the request's own payment
  // order. -1 is refused: a new request needs its payment order.
  static bool ShowDocument(int id);
  // The newest request e-document of the payment order; -1 when it has none.
  static int FindCancelEDocId(int docId);

  // The UIDs of the request's e-document (CHILD_UID) and of its payment order's (PARENT_UID).
  data::Query ibqUID;

  QLabel* lblNumber;
  TDBEdit* dbeNumber;
  QLabel* lblDocNum;
  TDBEdit* dbeDocNum;
  QLabel* lblDocDate;
  TSDBDateEdit* dbdeDocDate;
  QLabel* lblLink;
  QLabel* lblDocNumOstrel;
  TDBEdit* dbeDocNumOstrel;
  QLabel* lblFinId;
  TDBEdit* dbeFinId;
  QLabel* lblOperDate;
  TSDBDateEdit* deOperDate;

  // The request's body; read from the stored e-document at every load.
  std::unique_ptr<TOrvaneReqDocCancel> ReqDocCancel;
  int ExistingEDocId = 0;
  // The payment order the window works with: set by the entries before the load and from
  // the loaded request after it; -1 for none.
  int ReqToCancelDocId = -1;
  bool LockedByOther = false;
  bool ReadOnly = true;

  // The request e-document of ReqToCancelDocId, cached; -1 when it has none.
  int GetExistingEDocId();

  int RegisterNewDocument() override;
  bool ValidateDocument() override;
  void LoadDocument(int id) override;
  void LockForm() override;
  void UnlockForm() override;
  void SaveEDocument(int id) override;
  void acSaveExecute() override;
  void acDelExecute() override;
  bool FormCloseQuery() override;

  // Fills the body from the current row and the memo and stores its e-document.
  void BuildEDoc();
  // Links the request's e-document to its payment order's e-document, once.
  void LinkToPaymentEDoc();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void alMainUpdate() override;
  void acSaveUpdate() override {}
  void acDelUpdate() override {}
  void acOnSignUpdate() override {}
  void acUnOnSignUpdate() override {}
  // Shown only while the window is.
  void ShowBalloon(const QString& message, QWidget* control) override;

 private:
  friend bool ShowReqToCancel(int docId);
  // Opens request Id (-1: a new one for ReqToCancelDocId) in a window without a lock.
  static bool showUnlocked(int id, int docId);
  void ibqMainAfterOpen();
};

// Opens the cancellation request of payment order DocId with its document lock; a payment
// order without one gets a new request. Held by another user, the request opens read-only
// after the warning and its lock is left alone.
bool ShowReqToCancel(int docId);
