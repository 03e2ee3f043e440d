#pragma once
// "Регистрация расчетных документов": the register window of payment documents of the budget
// funds. It shows one document of RegDocVBS0Model (the header in its editors, the
// classification rows in dbgScores, the referred documents in FramePayDocRef), forwards the
// operator's edits and commands to the model and shows what the model tells it: the looks,
// the balloon at a faulty editor, the info label. The window itself holds no data logic.
//
//   TfrmRegDocVBS0::EditDocument(id);         // a window of its own; true when the document changed
//   TfrmRegDocVBS0::OpenDocument(id);         // the kept window
//   auto w = TfrmRegDocVBS0::Make();          // or a caller's own window:
//   w->SetViewOperation("01"); w->SetSource(0); w->ceDocNumber->clear();
//   w->SetTypePayDoc(TTypePayDoc::tpdNalog); w->exec();   // registers a new document
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "core/form_storage.h"
#include "framework/db_date_edit.h"
#include "framework/db_edit.h"
#include "framework/gradient.h"
#include "framework/info_label.h"
#include "framework/ui/balloon.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/orvane_form.h"
#include "paydocs/pay_doc_ref_frame.h"
#include "paydocs/regdoc_vbs0_model.h"

Q_DECLARE_OPAQUE_POINTER(TSIBSqlList*)

class TfrmRegDocVBS0 : public TOrvaneForm, public RegDocView {
  Q_OBJECT
  Q_PROPERTY(int Budget READ Budget)
  Q_PROPERTY(QString DataSetName READ DataSetName)
  Q_PROPERTY(int DocCode READ DocCode)
  Q_PROPERTY(int DocNumber READ DocNumber)
  Q_PROPERTY(int DocQuarter READ DocQuarter)
  Q_PROPERTY(int EDocId READ EDocId)
  Q_PROPERTY(QStringList ErrorStack READ ErrorStack)
  Q_PROPERTY(int FinId READ FinId)
  Q_PROPERTY(bool Lock READ Lock WRITE SetLock)
  Q_PROPERTY(int OwnerId READ OwnerId)
  Q_PROPERTY(int RegLevel READ RegLevel)
  Q_PROPERTY(int SignCount READ SignCount)
  Q_PROPERTY(int Source READ Source WRITE SetSource)
  Q_PROPERTY(int StateDocCode READ StateDocCode)
  Q_PROPERTY(QString ViewOperation READ ViewOperation WRITE SetViewOperation)
  Q_PROPERTY(int TypePayDoc READ TypePayDocValue WRITE SetTypePayDocValue)
  Q_PROPERTY(TSIBSqlList* SqlList READ SqlList)
  Q_PROPERTY(bool FormLocked READ FormLocked WRITE SetFormLocked)

 public:
  explicit TfrmRegDocVBS0(QWidget* owner = nullptr);
  // A window over a model of the caller's (the off-budget windows' models, tests).
  TfrmRegDocVBS0(std::unique_ptr<RegDocVBS0Model> model, QWidget* owner);
  ~TfrmRegDocVBS0() override;

  // ---- entry points
  static TFormPtr<TfrmRegDocVBS0> Make(QWidget* owner = nullptr);
  // The document in a window of its own, shown modally: true when it changed in the database.
  static bool EditDocument(int id);
  // A new document of the view operation ("02": "01" of a financing source) in a window of its own.
  static void NewDocument(const QString& viewOperation);
  // The document in the kept window (made on first use, kept for the program's life).
  static void OpenDocument(int id);
  // The document of that number of the current finance body in a window of its own; a text
  // that is no number raises the conversion error.
  static void OpenDocumentByNumber(const QString& numberText, int id);
  static TFormPtr<TfrmRegDocVBS0> CreateNamed(QWidget* owner, const QString& name);
  // The kept window ("RegDocVBS0" of the main window's budget submenu); nullptr before its first use.
  static TfrmRegDocVBS0* Shared();
  static void FreeShared();
  // The register window's openers in the window registry: "TfrmRegDocVBS0" with the main
  // window's (ViewOperation, Source, kind, kept).
  static void RegisterOpeners();

  // ---- published properties
  int Budget() const { return model_->Budget(); }
  QString DataSetName() const { return model_->DataSetName(); }
  int DocCode() const { return model_->DocCode(); }
  int DocNumber() const { return model_->DocNumber(); }
  int DocQuarter() const { return model_->DocQuarter(); }
  int EDocId() const { return model_->EDocId(); }
  QStringList ErrorStack() const { return model_->ErrorStack(); }
  int FinId() const { return model_->FinId(); }
  bool Lock() const { return model_->Lock(); }
  void SetLock(bool on) { model_->SetLock(on); }
  int OwnerId() const { return model_->OwnerId(); }
  int RegLevel() const { return model_->RegLevel(); }
  int SignCount() const { return model_->SignCount(); }
  int Source() const { return model_->Source; }
  void SetSource(int source) { model_->Source = quint8(source); }
  int StateDocCode() const { return model_->StateDocCode(); }
  QString ViewOperation() const { return model_->ViewOperation; }
  void SetViewOperation(const QString& v) { model_->ViewOperation = v; }
  TTypePayDoc TypePayDoc() const { return model_->TypePayDoc(); }
  void SetTypePayDoc(TTypePayDoc kind) { model_->SetTypePayDoc(kind); }
  int TypePayDocValue() const { return int(TypePayDoc()); }
  void SetTypePayDocValue(int kind) { SetTypePayDoc(TTypePayDoc(kind)); }
  TSIBSqlList* SqlList() const { return model_->SqlList(); }
  bool FormLocked() const { return model_->FormLocked; }
  void SetFormLocked(bool on) { model_->FormLocked = on; }

  RegDocVBS0Model& Model() const { return *model_; }
  void LocateById(int id) {
    model_->LocateById(id);
    ceDocNumber->setText(model_->Controls.NumberText);
  }
  void LocateByNumber(int number, int finId) {
    model_->LocateByNumber(number, finId);
    ceDocNumber->setText(model_->Controls.NumberText);
  }
  bool FChanged() const { return model_->FChanged; }

  // ---- components (object names as the window's)
  QObject* alRegDoc;
  QAction *acNewDoc, *acSave, *acPrint, *acPrintOfficial, *acCopy, *acCopy2, *acECP, *aUnEcp, *acViewED, *ActPPtoExcel,
      *acShowNSI, *acShowOrg, *acShowProvider, *acShowPlan, *acOstDog, *acECPArchive, *acDocHistory, *acReqDocCancel,
      *acDelete, *ActAddScores, *ActDeleteScores, *ActPostScores, *ActCreateInBuxFile, *ActShowDebugItems, *ActSaveTemp;
  QToolBar* ToolBar1;
  QToolButton *BtnPrint, *BtnCopy, *BtnECP, *BtnSpr, *BtnService;
  QMenu *pmPrint, *pmCopy, *pmECP, *pmSpr, *pmService, *NFont;
  QActionGroup* FontGroup;
  QAction *NFontSmall, *NFontMedium, *NFontLarge, *NHorizScrollB;
  TGradient* PnlInfo;  // the info panel with its gradient
  QLabel* LbInfoForm;
  TInfoLabel* ilblInfo;
  QScrollArea* ScrollBox1;
  QWidget* ScrollContent;

  QLineEdit* ceDocNumber;
  TDBEdit* dbePersonalNumber;
  TSDBDateEdit* dbdeDocDate;
  QToolButton* BtnSetCurrDay;
  QComboBox* cbDocCode;
  TSDBDateEdit* dbdeDateCommidity;
  TDBEdit *dbeOrderSymbol, *dbeAssignmentSymbol, *dbeCurr, *dbeAllSum, *dbeOst;
  QLabel *LbAllSum, *LbOst;
  QGroupBox *GbPayer, *GbBenef, *GbFBenef;
  TDBEdit *dbeOrganization, *dbeFinId, *dbeUNP3, *dbeBankCodeProvider, *dbeAccountProvider, *dbeProviderUNN;
  TDBMemo *dbeOrganizationName, *dbeProviderBankName, *dbeProviderName;
  QAction* BankLookup;  // dbeBankCodeProvider's ellipsis
  QComboBox* EdComboBENEFICIARYSTATUS;
  QLabel* LbBenefStatus;
  TDBEdit *EdFBENEF_UNN, *EdFBENEF_NAME, *EdFBENEF_IDENTIF;
  QAction* FBenefLookup;  // EdFBENEF_UNN's ellipsis
  QComboBox* ComboFBenef_Status;
  QLabel *LbFBenefStatus, *LbFizL, *LbFBenefName, *LbIdentif;
  QWidget* PnlIdentif;
  QRadioButton *RBUnp, *RBIdentif;
  TDBComboBox *EdComboSTATPURP, *EdComboEpurpose;
  QToolButton *BtnSTATPURP, *BtnEpurpose;
  QWidget* PnlSource;  // holds the two source panels at their computed left
  QWidget *PnlTextFS, *PnlComboFS;
  TDBEdit* DBEdit1;
  QComboBox* ComboFS;
  QLabel* LbScores;
  QToolBar* ToolBarScores;
  TDBGridEh* dbgScores;
  QWidget* PnlRefMemo;
  TFramePayDocRef* FramePayDocRef;
  QWidget* PnlMemo;
  QPlainTextEdit* memAssign;
  QStatusBar* sbMain;
  QList<QLabel*> StatusPanels;
  TzAPIBalloon* zBall;
  FormStorage* FormStor;
  data::DataSource dsPayment, dsScores;

  // ---- the view of the model
  std::optional<QString> EditorText(const QString& editor) override;
  std::optional<bool> CheckDate(const QString& editor, bool ask) override;
  void FocusToolBar() override;
  void ReportAt(const QString& editor, const QString& text) override;
  void FocusEditor(const QString& editor) override;
  void ShowInfo(const QString& text, bool visible) override;
  void LooksChanged(RegDocLook what) override;
  void BeginGridEdit(const QString& grid) override;
  void EndGridEdit(const QString& grid) override;

  // A control by the name the model gives it ("dbgScores", "FramePayDocRef.Grd").
  QWidget* Control(const QString& name) const;

  // ---- handlers the tests drive as the operator does
  void UpdateActions() override;
  // The close question; true when the window may close.
  virtual bool CloseQuery();
  void PrintExecute(int mode);
  void ScoresTitleClick(TColumnEh& column);
  void PickClassification();
  void FontItemClick(int size);
  void ApplyScrollMode();
  void ApplyFontSize();
  void ApplyFont(int size);
  int FontSize() const { return fontSize_; }
  // The reference frame's add command as the window runs it.
  void RefAddExecute();
  // What a key press does in the window before the control has it: true when it was taken.
  virtual bool PreviewKey(QKeyEvent* event);
  // The purpose-code directories ("..." with tag 1 or 2).
  void PurposeDirectory(int tag);
  // The date the print threshold stands at.
  static QDate PrintThreshold();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  // The window's colour in the scroll mode (horizontal: white).
  virtual QColor ScrollModeColour(bool horizontal) const;
  // Whether the placement keeps the scroll mode between windows.
  virtual bool KeepsScrollMode() const { return true; }
  // The height the page scrolls over in the vertical mode.
  virtual int PageScrollRange() const { return 865; }
  // Whether a change of the header (field null: the whole record) selects the header's
  // document code in cbDocCode.
  virtual bool SelectsDocCode(const data::Field* field) const;
  // The tint of an odd record (the first, third, ...) of a grid towards a colour (BGR) from
  // the grid's own base colour, the current cell excepted; nothing while the grid's data set
  // is closed or empty.
  static void TintOddRow(TDBGridEh& grid, TColumnEh& column, TColCellParamsEh& params, std::uint32_t towards);
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildActions();
  void buildToolBar();
  void buildEditors();
  void buildRows();
  void buildLayout();
  void wireEditors();
  void applyAccess();
  void applyKind();
  void applyActualBeneficiary();
  void applyBeneficiaryStatus();
  void applyIdentification();
  void applyPurposeCodes();
  void applyPurpose();
  void applySource();
  void applyStatusBar();
  void applyRows();
  void applyMinimumSize();
  void placeSourcePanels();
  void fitStatusBar();
  void headerChanged(data::Field* field);
  void restorePlacement();
  void savePlacement();
  void activated();
  void runGuarded(const std::function<void()>& work);
  void runAction(QAction* action, std::function<void()> handler);
  void showInfoLabel();
  void wheelOverScrollBox(QWheelEvent* event, QWidget* over);
  void refPanelResized();
  void providerLookup(bool actual);
  void openerCommand(const QString& name, const QVariantList& args = {});
  void archiveExecute();
  void historyExecute();
  void excelExecute();
  void viewEDocExecute();
  void saveTestExecute();
  bool saveTestAllowed() const;
  void reqToCancelExecute();
  void deleteExecute();
  void scoresCellParams(TColumnEh& column, TColCellParamsEh& params);

  std::unique_ptr<RegDocVBS0Model> model_;
  int fontSize_ = 8;
  bool applying_ = false;  // the window writes the controls from the model
  bool closing_ = false;   // the close question was answered
  bool shownOnce_ = false;
  int appliedScrollMode_ = -1;  // NHorizScrollB's state the layout was last set up for
};
