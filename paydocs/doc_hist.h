#pragma once
// "История документа": the states a payment document went through, oldest first, each row
// in the colour of its state. Opened with one parameter line "ID=<document id>" (the name in
// any letter case), shown modally and freed when closed:
//
//   ShowDocHistory(docId);   // TfrmSharedData::ExecuteWithParams<TfrmDocHist>({"ID=7"})
#include <QColor>
#include <QStringList>
#include <optional>

#include "data/query.h"
#include "framework/ui/form_shared_data.h"

struct TColCellParamsEh;

// The document named by the parameter "ID" (any letter case); -1 when it is missing or no number.
int DocHistoryMasterId(const QStringList& params);
// The text colour of a history row in a state; none for the states that keep the grid's own.
std::optional<QColor> HistoryStateColour(int stateCode);

class TfrmDocHist : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmDocHist(QWidget* owner = nullptr);
  ~TfrmDocHist() override;

  data::Query ibqMain;
  int MasterID = -1;

  void dbgMainGetCellParams(TColCellParamsEh& params);
  void dbgMainEnter();
  void SyncMenuChoice(QObject* item);
  void SyncFilterAction();
  void FSSavePlacement();

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void prepareFields(data::DataSet& dataSet);
  void applyGridFont();
};

void ShowDocHistory(int docId);
