#pragma once
// "Регистрация расчетных документов" of the off-budget funds of budget organisations (ВБС БО,
// fund mask 4): the budget register window over RegDocVBS2Model, with the remainder dbeOst of
// MTOstatok, the financial-help kind whose rows take their chapter from a pick list of the
// organisation's chapters, the rows' popup menu PopupScores (row templates, the classification
// picked from the directories), the picker button BtnSelClassif and its own closing question.
//
//   TfrmRegDocVBS2::EditDocument(id);   // a window of its own; true when the document changed
//   TfrmRegDocVBS2::OpenDocument(id);   // the kept window ("RegDocVBS2" of the main window)
#include "paydocs/regdoc_vbs2_model.h"
#include "paydocs/ui/regdoc_vbs0_window.h"

class TFrmVbs2Sh;
class TFormSelectClassif;

class TfrmRegDocVBS2 : public TfrmRegDocVBS0 {
  Q_OBJECT

 public:
  explicit TfrmRegDocVBS2(QWidget* owner = nullptr);

  // ---- entry points
  static TFormPtr<TfrmRegDocVBS2> Make(QWidget* owner = nullptr);
  static bool EditDocument(int id);
  static void NewDocument(const QString& viewOperation);
  static void OpenDocument(int id);
  static void OpenDocumentByNumber(const QString& numberText, int id);
  static TfrmRegDocVBS2* Shared();
  static void FreeShared();
  // "TfrmRegDocVBS2" in the window registry with the main window's (ViewOperation, Source,
  // kind, kept).
  static void RegisterOpeners();

  RegDocVBS2Model& Vbs2() const { return static_cast<RegDocVBS2Model&>(Model()); }

  // ---- components of this window
  data::DataSource DSOstatok;
  QToolButton* BtnSelClassif;
  QMenu* PopupScores;
  QAction *NSaveSh, *NAddFromSh;
  QMenu* NClassif;
  QAction *N12, *N13, *N14, *N15, *NSelClassifAll;

  // ---- the view
  void LooksChanged(RegDocLook what) override;

  // ---- handlers
  void UpdateActions() override;
  // "Сохранить изменения?": Yes saves (silently) and keeps the window open.
  bool CloseQuery() override;
  void PopupScoresPopup();
  void NSaveShClick();
  void NAddFromShClick();
  void N12Click(int tag);
  void BtnSelClassifClick();
  // What the template window and the directory picker do when shown (tests answer them).
  std::function<bool(TFrmVbs2Sh&)> ShowTemplates;
  std::function<bool(TFormSelectClassif&)> ShowClassifPicker;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QColor ScrollModeColour(bool horizontal) const override;
  int PageScrollRange() const override { return 1200; }
  // Only a whole-record change while the header is browsing selects the document code.
  bool SelectsDocCode(const data::Field* field) const override;

 private:
  void buildPopup();
  struct RefTint;
  void hookRefTint();
  void applyChapterColumn();
  void applyLockColours();
  void reqToCancel();
  bool remainderShown_ = false;
  std::function<void(TColumnEh&)> chapterPicker_;
};
