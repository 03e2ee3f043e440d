#pragma once
// "Исполнение договоров на <today>": the organisation's contracts of the current year with
// their sums, executed, declared and remaining amounts, laid against the annual plan of each
// budget classification, with a subtotal per classification (or per paragraph) and a grand
// total; the window's grid menu switches the grouping.
//
//   TfrmSharedData::Execute<TfrmContractClass>();
#include <QMenu>
#include <array>

#include "common/objectlist.h"
#include "data/query.h"
#include "framework/ui/form_shared_data.h"

struct TColCellParamsEh;

class TfrmContractClass : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmContractClass(QWidget* owner = nullptr);
  ~TfrmContractClass() override;

  data::Query ibqMain;
  // The named statements "GrClass" and "GrParagraph".
  TListCol ListCol;
  QMenu* pmGrid;
  QAction* acGrClass;
  QAction* acGrParagraph;

  // The eleven footer amounts, in this order.
  static const std::array<const char*, 11> kSumFields;
  using Sums = std::array<long double, 11>;
  // The footer's running sums over the rows as they stand: with a contract line (GROUPCODE
  // "1") among them, the lines give the contract amounts and the subtotals (GROUPCODE "2")
  // the plan amounts; without one every row gives every amount. Empty values give nothing;
  // the dataset's row and controls are as they were afterwards.
  static Sums ComputeFooterSums(data::DataSet& dataSet);
  // The running sums into the grid's footers.
  void RecalcFooterSums();
  const Sums& FooterSums() const { return sums_; }

  QString Grouping() const { return grouping_; }
  // Remembers the grouping, puts its statement into the query and opens it.
  void SetGrouping(const QString& groupingName);
  // The grouping action: the layout of the grouping left is kept, the column filters cleared,
  // the new grouping's statement opened under its own layout.
  void ChangeGrouping(const QString& groupingName);

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  QString layoutKey() const;
  void prepareColumns();
  void cellParams(TColCellParamsEh& params);
  void gridEntered();
  void applyFontSize(int size);
  void savePlacement();

  QString grouping_;
  Sums sums_{};
};
