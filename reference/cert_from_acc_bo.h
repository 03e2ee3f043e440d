#pragma once
// The parameter dialog of the statements and reports of the report menu, opened in one of
// seven modes: the statements of the personal account (budget funds, social protection fund,
// the two kinds of off-budget funds), the report on financing and balances (printed or as the
// table window) and the card of allocations and financing. It checks what was entered,
// remembers it for the next opening while the program runs, fills the report's query and
// previews the report, or writes the statement into the spreadsheet template.
#include <QDateTime>
#include <QDialog>
#include <QString>

#include "core/clock.h"
#include "common/objectlist.h"
#include "reference/dm_exp_xls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TSDateEdit;
class TzAPIBalloon;
namespace data {
class Query;
}

enum TCertReportMode {
  rmStatementBudget = 1,
  rmFinReport = 2,
  rmAllocCard = 3,
  rmStatementSocFund = 4,
  rmStatementVbsGO = 5,
  rmStatementVbsBO = 6,
  rmFinTable = 7,
};

// What the dialog offers again at its next opening, kept for the process only: the dates are
// today when first asked for.
struct CertReportParams {
  QString Organization, Chapter;
  bool ClassDetail = false;
  QDateTime BeginDate, EndDate;
  static CertReportParams& Instance();
  // Back to the program's start (tests).
  static void Reset();
};

class TfrmCertFromAccBo : public QDialog, public StatementDialog {
  Q_OBJECT
 public:
  explicit TfrmCertFromAccBo(QWidget* owner = nullptr, const Clock& clock = SystemClock::instance());
  ~TfrmCertFromAccBo() override;

  // Opens the dialog modally in the mode (1, 2, 3, 4 or 7) and frees it; true.
  static bool Execute(int mode);
  // The opening's steps without showing: the mode's page, caption and layout; `vbs` moves the
  // settings group onto the page of modes 5 and 6.
  void SetUpMode(int mode, bool vbs);
  int Mode() const { return mode_; }

  // "Отчет": the checks, then the mode's report.
  void acShowExecute();
  // The statement procedures' mode from the "БО:" page.
  int StatementModeCode() const;

  QString BeginDateText() const override;
  QString EndDateText() const override;
  QString FundCaption() const override { return FundCaptionText; }
  QWidget* DialogWindow() override { return this; }

  // The named statement texts "fs0", "fs1" and "fs2".
  TListCol ListCol;
  QString FundCaptionText;

  QGroupBox* gbPeriod;
  QLabel *lbBegin, *lbEnd;
  TSDateEdit *deDateWrBegin, *deDateWrEnd;
  QStackedWidget* pcnParams;
  QWidget *tbshBO, *tbshKart, *TShFS1, *TShFS2;
  QGroupBox *gbBO, *gbKind, *gbSettings, *gbClass, *GroupBox1;
  QLineEdit *edOrg, *edChapter, *edParagraph;
  QLabel* lbParagraph;
  QCheckBox *cbParagraph, *chbClass, *ChBToExcel, *cbPlan;
  QRadioButton *rb620, *rb621, *rb625, *rb496, *rb550;
  QLineEdit *edDOrganization, *edDChapter, *edDSection, *edDSubSection, *edDDView, *edDParagraph, *edDProgram,
      *edDSubProgram, *edDArticle, *edDSubArticle, *edDItem;
  QList<QLabel*> ClassLabels;
  QComboBox* ComboVBSGrp;
  QPushButton *btOK, *btnCancel;
  TzAPIBalloon* zBall;
  bool ShowEnabled = true;  // acShow

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool checks();
  bool statementGuard();
  void remember(bool classPage);
  int chapterCode() const;
  void setStatementParams(data::Query& q, int fs, int mode, bool group);
  void setClassParams(data::Query& q);
  void statementPrint(int mode);
  void excelStatement();
  void vbsGoExcel();
  void finReport();
  void allocCard();
  void finTable();
  void fillGroups();
  QLineEdit* chapterField() const;
  int mode_ = 0;
};

// Modes 5 and 6: the dialog with the settings group on the mode's page.
bool ExecuteVbsStatement(int mode);
