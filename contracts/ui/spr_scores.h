#pragma once
// "Выбор классификации": the classification picker of the contract-terms editor. It lists the
// classification lines that have plan remainders for the organisation (TEMP_OST) together
// with the receipts plan's lines of section 88 (VT_RPLAN), each line once, with the category
// of its article in Grp. On OK the editor's classification row takes the line (PickInto).
#include <QPushButton>

#include "core/form_storage.h"
#include "data/query.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/orvane_form.h"

class TfrmContractsAddInfo_Spr_Scores : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmContractsAddInfo_Spr_Scores(QWidget* owner = nullptr);
  ~TfrmContractsAddInfo_Spr_Scores() override;

  static const QStringList kScoresSQL;

  data::Query QrScores;
  data::DataSource DsScores;
  TDBGridEh* GrdScores;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  FormStorage* FormStor;
  TDBGridEhList* GridList = nullptr;

  // The parameters as the editor gives them for a classification row: the working context's
  // set, budget code, owner and organisation, the quarter of the contract date (TDM's rule),
  // and the row's SOURCE, 0 when it has none. The ten codes restrict nothing (-1).
  void SetParams(const QDate& contractDate, const QVariant& source);
  // Opens the lines under the wait cursor.
  void OpenScores();
  // The ten codes of the current line into the row, DCATEGORY from Grp; the row is posted.
  // False without a current line.
  bool PickInto(data::DataSet& row);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
};
