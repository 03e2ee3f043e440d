#pragma once
// The selection dialog "Отбор" of the browse windows: editors placed by a descendant, each
// standing for one parameter of the window's main query. A control is an editor when the
// absolute value of its Tag is 100 or more; its index is that value mod 100, and
// ParamNames[index] names its parameter. An absolute Tag of 1000 or more makes a plain
// editor's value a text, below 1000 an integer; a negative Tag only changes the summary.
// Values that mean "no condition": -1 (check box without tick, combo box without item,
// numeric editor without a number), the empty text, the empty date.
//
//   class TfrmPlanFilter : public TfrmSqlFilter {
//     // constructor: editors with their Tags on pnlClient
//     void FormCreate() override {
//       TfrmSqlFilter::FormCreate();
//       ParamNames = {"BUDGET", "FINID"};
//     }
//   };
#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>

#include "framework/ui/orvane_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace data {
class DataSet;
class Params;
}  // namespace data

class TfrmSqlFilter : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmSqlFilter(QWidget* owner = nullptr);
  ~TfrmSqlFilter() override;

  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnClear;
  // Where descendants put their editors and labels (they give it a layout of their own).
  QWidget* pnlClient;

  // The editor of each index; gaps are null.
  QList<QWidget*> Editors;
  QStringList ParamNames;
  // 0 after creation; a new value from 1 to 99 each time the dialog is confirmed.
  int ChangeStamp = 0;

  // The display text of an editor: a check box's caption, a combo box's or an edit's text.
  virtual void GetControlText(QWidget* control, QString& text);
  // Enables or disables an editor with its label; a check tree's root nodes go grey.
  virtual void SetControlEnabled(QWidget* control, bool enabled);
  // Every control of the dialog whose absolute Tag is 100 or more.
  virtual void EnableControls(bool enabled);
  // Disables the editors whose parameter the list lacks (every editor for none).
  virtual void PrepareForParams(data::Params* params);
  // "Отбор: " followed by the chosen conditions; empty when none is chosen.
  virtual void GetFilterText(QString& text);
  // Runs the dialog for the parameters; true when the user confirmed it.
  virtual bool Execute(data::Params* params);
  // Relabels the budget-classification labels among the container's direct children: the
  // label named like the i-th of "lbChapter" ... "lbItem" gets the i-th caption.
  virtual void SetLabelCaptions(QWidget* container, const QStringList& captions);
  // The ten classification labels of the dialogs, "Глава:" ... "Элемент:", and their
  // captions in the social protection fund's budget.
  static QStringList ClassCaptions();
  static QStringList SocialFundClassCaptions();
  // The ten classification editors "edDChapter" ... "edDItem", Tags firstTag to firstTag + 9,
  // with their labels "lbChapter" ... "lbItem" in two columns of five on a grid layout of the
  // container's own; the labels go to labels when it is given.
  QList<QLineEdit*> AddClassificationEditors(QWidget* container, int firstTag, QList<QLabel*>* labels = nullptr);
  // "Признак средств: " with "Все" (checked), "Бюджет", "ВБС ГО" and "ВБС БО" (ChBAll ...
  // ChBVBS_BO); each button's "Tag" is the value its choice stands for.
  struct FundButtons {
    QGroupBox* Box = nullptr;
    QRadioButton *All = nullptr, *Budget = nullptr, *VbsGo = nullptr, *VbsBo = nullptr;
    // The Tag of the checked one of the three kinds; -1 for "Все".
    int Checked() const;
  };
  FundButtons AddFundButtons(QWidget* parent, int allTag, int budgetTag, int vbsGoTag, int vbsBoTag);
  // The dialogs over the current budget: the owner's finance bodies of that budget into the box
  // (the current one chosen), the social protection fund's captions on the container's
  // classification labels, and the kinds of funds the budget has: "ВБС ГО" in budget 7 only,
  // "ВБС БО" in budgets 2, 3, 4 and 7, "Бюджет" in all but 7.
  void PrepareForBudget(QComboBox* finIds, QWidget* classification, const FundButtons& funds);
  // Every editor to its "no condition" value.
  virtual void ClearEditors();
  // The editors' values into the parameters of the same names.
  virtual void AssignParams(data::Params* params);

  // An editor's value by the dialog's rules; an empty variant beyond the editors.
  QVariant GetEditorValue(int index) const;
  void SetEditorValue(int index, const QVariant& value);
  QVariant GetTextEditorValue(int index) const;
  void SetTextEditorValue(int index, const QVariant& value);
  // Writes the non-null fields of the dataset's current row into the editors of the same
  // names.
  void LoadFromDataSet(data::DataSet* dataSet);

  // A label's caption without its hot-key marks and one trailing ":".
  static QString CleanLabelCaption(const QString& caption);
  // The date a date editor reads when it holds none: the platform's day 0, 30.12.1899.
  static QDate EmptyDate();

  virtual void btnClearClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
};
