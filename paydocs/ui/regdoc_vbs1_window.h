#pragma once
// "Регистрация расчетных документов" of the off-budget funds of government bodies (ВБС ГО,
// fund mask 2): the budget register window over RegDocVBS1Model, with the group combo
// dbcbVbsGrp, the remainder dbeOst of MTOstatok, the rows' popup menu PopupScores (zeroing a
// row, row templates, the classification picked from the directories) and its own closing
// question and keys.
//
//   TfrmRegDocVBS1::EditDocument(id);   // a window of its own; true when the document changed
//   TfrmRegDocVBS1::OpenDocument(id);   // the kept window ("RegDocVBS1" of the main window)
#include "paydocs/regdoc_vbs1_model.h"
#include "paydocs/ui/regdoc_vbs0_window.h"

class TFrmVbs2Sh;
class TFormSelectClassif;

class TfrmRegDocVBS1 : public TfrmRegDocVBS0 {
  Q_OBJECT

 public:
  explicit TfrmRegDocVBS1(QWidget* owner = nullptr);

  // ---- entry points
  static TFormPtr<TfrmRegDocVBS1> Make(QWidget* owner = nullptr);
  static bool EditDocument(int id);
  static void NewDocument(const QString& viewOperation);
  static void OpenDocument(int id);
  static void OpenDocumentByNumber(const QString& numberText, int id);
  static TfrmRegDocVBS1* Shared();
  static void FreeShared();
  // "TfrmRegDocVBS1" in the window registry with the main window's (ViewOperation, Source,
  // kind, kept).
  static void RegisterOpeners();

  RegDocVBS1Model& Vbs1() const { return static_cast<RegDocVBS1Model&>(Model()); }

  // ---- components of this window
  QLabel* LbVbsGrp;
  QComboBox* dbcbVbsGrp;
  data::DataSource DSOstatok;
  QMenu* PopupScores;
  QAction *ActClearRow, *NSaveSh, *NAddFromSh;  // ActClearRow is the menu item N9
  QMenu* NClassif;
  QAction *N12, *N13, *N14, *N15, *NSelClassifAll;

  // ---- the view
  std::optional<QString> EditorText(const QString& editor) override;
  void LooksChanged(RegDocLook what) override;

  // ---- handlers
  void UpdateActions() override;
  // "Сохранить изменения?": Yes saves (silently) and keeps the window open.
  bool CloseQuery() override;
  // A signed document past ready takes no typing; Enter still moves on.
  bool PreviewKey(QKeyEvent* event) override;
  void PopupScoresPopup();
  void NSaveShClick();
  void NAddFromShClick();
  void N12Click(int tag);
  // The group combo's change (the operator's choice or typing).
  void GroupComboChanged();
  // What the template window and the directory picker do when shown (tests answer them).
  std::function<bool(TFrmVbs2Sh&)> ShowTemplates;
  std::function<bool(TFormSelectClassif&)> ShowClassifPicker;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QColor ScrollModeColour(bool horizontal) const override;
  // The scroll mode is not kept between windows.
  bool KeepsScrollMode() const override { return false; }

 private:
  void buildGroup();
  void buildPopup();
  void applyGroup();
  void reqToCancel();
  void applyLockColours();
  void hookRowTints();
  void scoresTint(TColumnEh& column, TColCellParamsEh& params);
  void refTint(TColumnEh& column, TColCellParamsEh& params);
  bool remainderShown_ = false;
};
