#pragma once
// "Выписка из лицевого счета БО": the movements of the organisation's personal account as a
// grid, one row per statement line with its classification, beneficiary and purpose, with the
// debit and credit totals in the footer, chosen by "Отбор - Выписка из лицевого счета БО"
// (finance body, period, organisation, classification codes, kind of funds).
//
//   TfrmSharedData::ExecuteFiltered<TfrmRepAccBOStat>();
#include "data/query.h"
#include "framework/ui/form_shared_data.h"
#include "framework/ui/form_sql_filter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TColumnEh;
class TSDateEdit;
struct TColCellParamsEh;

class TfrmRepAccBOStatFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmRepAccBOStatFilter(QWidget* owner = nullptr);

  QComboBox* cbDFinID;
  QLineEdit *edDOrganization, *edDChapter, *edDSection, *edDSubSection, *edDDView, *edDParagraph, *edDProgram,
      *edDSubProgram, *edDArticle, *edDSubArticle, *edDItem;
  TSDateEdit *deDBDocDate, *deDEDocDate;
  QWidget* gbParams;
  QRadioButton *ChBAll, *ChBBudget, *ChBVBS_GO, *ChBVBS_BO;

  // The Tag of the checked kind, "Бюджет" 0, "ВБС БО" 2, "ВБС ГО" 1; -1 for "Все".
  int GetFundKind() const;
  void AssignParams(data::Params* params) override;

 protected:
  void FormCreate() override;

 private:
  FundButtons funds_;
};

class TfrmRepAccBOStat : public TfrmSharedData {
  Q_OBJECT
 public:
  explicit TfrmRepAccBOStat(QWidget* owner = nullptr);
  ~TfrmRepAccBOStat() override;

  data::Query ibqRepAccBO;
  static const char* const kCaption;

  // The totals of DEBITM and CREDITM: of the rows with a chapter when some row has one, else of
  // all rows; zero without rows. The dataset's row and controls are as they were afterwards.
  struct Totals {
    qint64 Debit = 0;   // 1/10000 units
    qint64 Credit = 0;
  };
  static Totals ComputeTotals(data::DataSet& dataSet);
  // The grid's footer recalculation: the totals into the footers of DEBITM and CREDITM.
  void RecalcFooters(TDBGridEh& grid);
  void dbgMainGetCellParams(TColumnEh& column, TColCellParamsEh& params);
  void dbgMainEnter();
  // "Сохранить таблицу": the file without the footer and with the plain account and bank code.
  void acExportExecute() override;

 protected:
  void FormCreate() override;
  void FormShow() override;

 private:
  void prepareColumns();
};
