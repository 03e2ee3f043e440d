#pragma once
// What the e-document register's row actions decide without a window: which of them the current
// rows allow, and the signing walk over the register's rows (one row, a group under its header
// row, or the rows the user marked).
//
//   EDocSignWalk walk(ibqMain, services);
//   walk.SignOrUnsignRows(true, dbgMain->SelectedRows());
#include <QList>
#include <QString>

#include "data/dataset.h"

// The facts of one register row that the rules read; present is false without a row.
struct EDocRowSnapshot {
  bool present = false;
  int groupingLevel = 0;
  int stateDocCode = 0;
  int signCount = 0;
  int domenFrom = 0;
  int docId = 0;
  QString eDocCode;  // as text, as the rules compare it ("235")
};
// The current row of a register list (ID, EDOCCODE, GROUPINGLEVEL, STATEDOCCODE, SIGNCOUNT,
// DOMENFROM, DOCID; a field it lacks reads 0); not present when the list is closed or empty.
EDocRowSnapshot SnapshotOfRow(const data::DataSet& list);

struct EDocActionFacts {
  EDocRowSnapshot main, linked;  // linked: the linked list's current row
  bool mayRegister = false;      // the user's e-document register right
  bool cryptBudget = false;      // the main row's budget signs its documents
  bool printServer = false;      // the print server's object is there
};

// The register's actions whose enabling depends on the rows; the ones always enabled are not
// here, so that what a caller switched on them holds.
struct EDocActionStates {
  bool delEDoc = false, copyEDoc = false, saveToFile = false, saveDataToFile = false;
  bool sign = false, unEcp = false, checkEcp = false, addTTNAct = false, openDoc = false;
  bool itemCopyEDoc = false, itemSign = false, addTTNActFromLink = false;
};
EDocActionStates EDocActionRules(const EDocActionFacts& facts);

// The services one row's step uses; the register gives the main data module's.
class IEDocSignServices {
 public:
  virtual ~IEDocSignServices() = default;
  virtual bool IsCryptDocBudget(int budget) = 0;
  // False when the key password was not given.
  virtual bool SignEDoc(int eDocId) = 0;
  virtual void UpdateDocCRC(int docId) = 0;
  virtual void CreateDocEDoc(int docId, int eDocCode) = 0;
  virtual void RemoveEDocSigns(int eDocId) = 0;
};

// The walk over a register list whose rows carry ID, EDOCCODE, GROUPINGLEVEL, SIGNCOUNT,
// MAXSIGNCOUNT, DOCID and BUDGET. The list's controls are told nothing while it walks. The first
// error of a step ends the walk and passes on; the rows done before it stay done.
class EDocSignWalk {
 public:
  EDocSignWalk(data::DataSet& list, IEDocSignServices& services) : list_(list), services_(services) {}

  // Without marked rows the current row (or its group); else each marked row in turn. The
  // list stays where the walk ended.
  void SignOrUnsignRows(bool sign, const QList<data::Bookmark>& marked);
  // One row of level 0, or the level-0 rows of the same kind after a header row up to the next
  // header of its level.
  void ProcessGroupRow(bool sign);
  // The step on the current row.
  void SignOrUnsignOne(bool sign);
  // To the next row, and back when its kind differs: true when it did not.
  bool StepSameKind();

 private:
  int value(const char* field) const;

  data::DataSet& list_;
  IEDocSignServices& services_;
};
