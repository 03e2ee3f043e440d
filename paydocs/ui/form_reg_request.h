#pragma once
// What the two requests to the treasury office share (the cancellation of a payment order and
// the correction of cash expenses): each is an e-document row of its own kind, tag "FREE",
// that holds number, date and state, and the envelope stored in the same row carries the
// request's text, typed in the memo. The windows build their editors in their own order (the
// order is the keyboard's) with the building blocks below.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

#include "data/cached_updates.h"
#include "framework/db_date_edit.h"
#include "framework/ui/balloon.h"
#include "paydocs/ui/form_reg_data.h"

class TEDocBody;

class TfrmRegRequest : public TfrmRegData {
  Q_OBJECT
 public:
  explicit TfrmRegRequest(QWidget* owner = nullptr);
  ~TfrmRegRequest() override;

  // The request's row (provider ibqMainSel) with its changes held until the save.
  data::Query ibqMainSel;
  data::CachedDataSet ibqMain;

  QLabel* lblAssignment = nullptr;
  QPlainTextEdit* mmASSIGNMENT = nullptr;
  TzAPIBalloon* zBall = nullptr;
  // Where the last check message was shown (tests read it).
  QWidget* BalloonControl = nullptr;

  void acUnOnSignExecute() override;
  void acPrintExecute() override;

 protected:
  void FormCreate() override;

  // The main data set over SELECT with its MODIFY and DELETE, and its two lookups: the
  // state's name and, under ORGNAME, the organisation's name by FINID and the row's
  // organisation column ORGKEY.
  void SetUpMain(const QStringList& select, const QString& modify, const QString& remove, const QString& orgName,
                 const QString& orgKey);
  // The memo of the request's text with its caption, cut at its limit.
  void BuildAssignment(QWidget* client);
  // The window's error balloon.
  void BuildBalloon(const Clock& clock = SystemClock::instance());
  // The memo's text changed (after the cut).
  virtual void AssignmentChanged() { UpdateActions(); }
  // The check message at its control, which takes the focus.
  virtual void ShowBalloon(const QString& message, QWidget* control);
  // The request's date as typed into DATEEDIT: false after the balloon when it is missing or
  // wrong.
  bool CheckDate(TSDBDateEdit* dateEdit);

  // Registers a new e-document of the window's kind for payment document DOCID (-1: none)
  // through spRegNewDoc, committed; its id.
  int RegisterFreeEDoc(int docId);
  // Makes e-document ID a blank (state -1, no outer number), committed.
  void MakeBlank(int id);
  // Reads BODY from the envelope stored in the current row; a row without one leaves it as
  // it is.
  void LoadBody(TEDocBody& body);
  // The memo shows TEXT (nothing when it is blank) as unedited, quietly.
  void FillAssignment(const QString& text);
  // Builds the envelope of BODY (its attached file "<class>-<number>.xml") and stores it as
  // e-document EDOCID of document DOCID; raises when it is not stored.
  void StoreBody(TEDocBody& body, int fileNumber, int docId, int eDocId);
  // Deletes the current row (a blank that was never saved), committed.
  void DeleteBlank();
};
