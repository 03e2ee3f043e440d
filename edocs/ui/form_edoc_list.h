#pragma once
// "Выбор ЭД": the e-documents that may be linked as children of the register's current row.
// The list leaves out what is linked to it already, the parent itself, the rows of its kind
// and the rows without a UID; the user ticks rows in its first column, filters by kind,
// receiving domain, dates, number and file name, and "ОК" returns the ticked rows' UIDs. The
// contract terms (kind 228) link only with the kinds of contracts: a tick against that rule
// keeps the dialog open with the caller's refusal text.
//
//   QStringList uids;
//   if (SelectEDocDialog(parentKind, params, refusalText, uids)) ...
//
// The register reaches it through SelectEDocHook, which RegisterEDocWindows installs.
#include <QStringList>
#include <QVariantMap>

#include "data/query.h"
#include "framework/ui/orvane_form.h"

class FormStorage;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class TDBGridEhList;
class TSDateEdit;

// Whether an e-document of kind rowKind may be linked under a parent of kind parentKind.
bool EDocLinkAllowed(int parentKind, int rowKind);
// Whether the number edit takes the typed character: backspace, "%", the apostrophe, "-", ".",
// "/", digits, Latin letters and the Cyrillic letters А to я (no Ё or ё).
bool EDocNumberKeyAllowed(QChar c);
// "%" + the upper-cased text + "%".
QString EDocLikePattern(const QString& text);

class TfrmEDocList : public TOrvaneForm {
  Q_OBJECT
 public:
  explicit TfrmEDocList(QWidget* owner = nullptr);
  ~TfrmEDocList() override;

  data::Query ibqMain;
  data::DataSource dsMain;
  TDBGridEh* dbgMain;
  TDBGridEhList* GridList = nullptr;
  FormStorage* FS;
  QGroupBox* gbFilter;
  QComboBox *cbEDocCode, *cbDomenTo, *cbYear;
  TSDateEdit *deBDocDate, *deEDocDate, *deBRegDate, *deERegDate;
  QLineEdit *eDocN, *eFileName;
  QPushButton *btnApply, *btnClear, *btnOK, *btnCancel;

  // The parent's kind (-1 until set); for 228 the kind list becomes the contract kinds.
  int ParentKind() const { return parentKind_; }
  void SetParentKind(int kind);
  // Shown when a ticked row may not be linked.
  QString RefusalText;
  // The UIDs that "ОК" accepted.
  QStringList Selected;

  // Every parameter of the query that params names (letter case not counting).
  void AssignParams(const QVariantMap& params);
  void btnApplyClick();
  void btnClearClick();
  // The ticked rows' UIDs into Selected and true, or the refusal shown and false.
  bool btnOKClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupColumns();
  void gridItemClick(QObject* sender);
  int parentKind_ = -1;
  bool columnsBuilt_ = false;
};

bool SelectEDocDialog(int parentKind, const QVariantMap& params, const QString& refusalText, QStringList& uids);
