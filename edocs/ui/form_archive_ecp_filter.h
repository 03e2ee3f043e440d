#pragma once
// "Отбор электронных документов": the selection of the e-document register. Besides the tagged
// editors of the base (finance body, kind, domain, document and registration dates, type,
// state), the number condition that the register reads itself and the choice of showing the
// organisation codes, kept as [Common] ShowUNK of the program's settings file.
#include "framework/ui/form_sql_filter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TSDateEdit;
namespace data {
class Query;
}

// The rows of a list query (ID, NAME) as the combo box's items, their IDs as the items'
// objects, sorted by name when asked; no item selected.
void FillComboFromQuery(QComboBox* box, data::Query& q, bool sorted);

class TfrmArchiveECPFilter : public TfrmSqlFilter {
  Q_OBJECT
 public:
  explicit TfrmArchiveECPFilter(QWidget* owner = nullptr);

  QComboBox *cbFinId, *cbEDocCode, *cbDomenFrom, *cbEDocType, *cbStateDocCode;
  TSDateEdit *deBDocDate, *deEDocDate, *deBRegDate, *deERegDate;
  QLineEdit* EdNumber;
  QRadioButton *RbNumCont, *RbNumEq, *RbNumBefo, *RbNumEnd;
  QCheckBox* cbUNK;

  // The kinds of the chosen type, the kind's choice cleared.
  void cbEDocTypeChange();
  // The base's values, then the combo boxes' objects in place of their positions.
  void AssignParams(data::Params* params) override;
  void btnClearClick() override;
  void btnOKClick();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectCurrentFinId();
};

