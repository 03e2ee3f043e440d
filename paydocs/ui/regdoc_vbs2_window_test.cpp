// The ВБС БО register window over the demo database, offscreen: what differs from the budget
// window on the screen, the chapter pick list of financial help, the closing question whose
// "Yes" saves and keeps the window, the deleted document that counts as changed, the rows'
// key filter and the entry points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>

#include "common/colour.h"
#include "common/winutils.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "paydocs/pay_doc_ref_edit.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "paydocs/ui/regdoc_vbs2_window.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using payuitest::Then;

class Vbs2WindowTest : public payuitest::OffBudgetWindowTest<TfrmRegDocVBS2, 2> {
 protected:
  void SetUp() override {
    OffBudgetWindowTest::SetUp();
    Choose(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS2"), QStringLiteral("OSTATOK"), QStringLiteral("1000"));
  }
  QMap<QString, QString> VariantColumns() const override { return {{"MASKFS", "4"}, {"NALOGFLAG", "0"}}; }
};

TEST_F(Vbs2WindowTest, TheWindowShowsTheRemainderAndItsOwnTexts) {
  OffBudgetDocument(9301);
  TfrmRegDocVBS2& w = Show(9301);
  EXPECT_EQ(w.objectName(), QStringLiteral("frmRegDocVBS2"));
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Регистрация расчетных документов (ВБС БО):  "))) << w.windowTitle().toStdString();
  EXPECT_EQ(w.EdComboBENEFICIARYSTATUS->itemText(1), QStringLiteral("Инд. предприниматель"));
  bool payerLabel = false;
  for (QLabel* label : w.findChildren<QLabel*>()) payerLabel |= label->buddy() == w.dbeUNP3 && label->text() == QStringLiteral("УНП за кого:");
  EXPECT_TRUE(payerLabel);
  EXPECT_TRUE(w.dbeOst->isVisible());
  EXPECT_TRUE(w.dbeOst->isReadOnly());
  EXPECT_FALSE(w.dbeAllSum->isVisible());
  EXPECT_FALSE(w.cbDocCode->isEnabled());
  EXPECT_EQ(w.ActShowDebugItems->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_FALSE(w.ActPostScores->isVisible());
  EXPECT_EQ(w.BtnSelClassif->toolTip(), QStringLiteral("Выбрать из справочника"));
  QStringList items;
  for (QAction* a : w.PopupScores->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Сохранить как шаблон...", "Загрузить из шаблона ...", "Выбор классификации"}));
  // While the document can be saved, the remainder is 1000 less the row's 10.
  w.Model().MtDoc.Edit();
  w.Vbs2().RowsFooterRecalculated();
  EXPECT_EQ(w.Vbs2().Remainder(), 9900000);
  EXPECT_TRUE(w.dbeOst->text().startsWith(QStringLiteral("990"))) << w.dbeOst->text().toStdString();
  // A full stop typed into a row's cell is the decimal separator.
  QChar key = QLatin1Char('.');
  w.dbgScores->OnKeyPress(*w.dbgScores, key);
  EXPECT_EQ(key, QLatin1Char(','));
  // The chapter opens the classification picker for this kind.
  TColumnEh* chapter = TDMMnuGrdEh::FindColumn(w.dbgScores, QStringLiteral("CHAPTER"));
  ASSERT_NE(chapter, nullptr);
  EXPECT_TRUE(chapter->PickList.isEmpty());
  EXPECT_TRUE(bool(chapter->OnEditButtonClick));
}

TEST_F(Vbs2WindowTest, FinancialHelpPicksTheChapterFromTheOrganisationsChapters) {
  TfrmRegDocVBS2::RegisterOpeners();
  EXPECT_TRUE(TWindowOpeners::Instance().Has(QStringLiteral("TfrmRegDocVBS2.EditDocument")))
      << "other windows open a stored document by its id";
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  testsupport::ModalAnswerer modal;
  QStringList picks;
  bool addEnabled = true, pickerEnabled = true, editButton = true;
  QString account;
  int mask = 0;
  Then<TfrmRegDocVBS2>(modal, [&](TfrmRegDocVBS2& w) {
    w.UpdateActions();
    TColumnEh* chapter = TDMMnuGrdEh::FindColumn(w.dbgScores, QStringLiteral("CHAPTER"));
    if (chapter) {
      picks = chapter->PickList;
      editButton = bool(chapter->OnEditButtonClick);
    }
    addEnabled = w.ActAddScores->isEnabled();
    pickerEnabled = w.BtnSelClassif->isEnabled();
    account = w.Model().MtDoc.FieldByName(QStringLiteral("ACCOUNTPROVIDER")).AsString();
    mask = w.Model().MtDoc.FieldByName(QStringLiteral("MASKFS")).AsInteger();
    w.Model().Controls.PurposeModified = false;
    w.Model().FRowsModified = false;
    w.Model().MtDoc.CheckBrowseMode();
    w.reject();
  });
  TWindowOpeners::Instance().Open(QStringLiteral("TfrmRegDocVBS2"), {QStringLiteral("01"), 0, int(TTypePayDoc::tpdVbs2Hlp), true});
  picks.sort();
  EXPECT_EQ(picks, (QStringList{"10", "5"}));
  EXPECT_FALSE(editButton);
  EXPECT_FALSE(addEnabled);
  EXPECT_FALSE(pickerEnabled);
  EXPECT_EQ(account, QStringLiteral("BY98AKBB36020000000000000060"));
  EXPECT_EQ(mask, 4);
  EXPECT_EQ(TfrmRegDocVBS2::Shared()->TypePayDoc(), TTypePayDoc::tpdVbs2Hlp);
}

TEST_F(Vbs2WindowTest, YesToTheClosingQuestionSavesAndKeepsTheWindowOpen) {
  Choose(QStringLiteral("PAYDOC_CHECKANDUPDATE_FS2_FB"), QStringLiteral("RESULT"), QStringLiteral("1"));
  OffBudgetDocument(9311);
  testsupport::MessageBoxAnswerer boxes(mb::IDYES);
  TfrmRegDocVBS2& w = Show(9311);
  w.Model().MtDoc.Edit();
  w.Model().MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER")).SetAsInteger(6);
  ASSERT_TRUE(w.Model().IsModified());
  EXPECT_FALSE(w.CloseQuery());
  EXPECT_EQ(boxes.asked().first().text.trimmed(), QStringLiteral("Сохранить изменения?"));
  EXPECT_EQ(Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9311")).toInt(), 6);
  EXPECT_EQ(Calls("PAYDOC_CHECKANDUPDATE_FS2_FB").size(), 1);
  // No closes without saving; Cancel keeps the window.
  w.Model().MtDoc.Edit();
  w.Model().MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER")).SetAsInteger(7);
  boxes.setAnswer(mb::IDCANCEL);
  EXPECT_FALSE(w.CloseQuery());
  boxes.setAnswer(mb::IDNO);
  EXPECT_TRUE(w.CloseQuery());
  EXPECT_EQ(Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9311")).toInt(), 6);
}

TEST_F(Vbs2WindowTest, ADocumentDeletedInItsOwnWindowCountsAsChanged) {
  OffBudgetDocument(9321);
  testsupport::MessageBoxAnswerer boxes(mb::IDYES);
  testsupport::ModalAnswerer modal;
  Then<TfrmRegDocVBS2>(modal, [&](TfrmRegDocVBS2& w) {
    w.Model().Controls.PurposeModified = false;
    w.Model().FRowsModified = false;
    w.Model().MtDoc.CheckBrowseMode();
    w.Model().FChanged = false;
    w.acDelete->setEnabled(true);
    w.acDelete->trigger();
    if (w.isVisible()) w.reject();
  });
  EXPECT_TRUE(TfrmRegDocVBS2::EditDocument(9321));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from PAYMENTDOC where ID = 9321")).toInt(), 0);
}

}  // namespace

namespace {

// Locked, the editors take the window's colour and the rows grid is disabled; unlocked, the
// actual beneficiary's editors open by kind and the grids are white.
TEST_F(Vbs2WindowTest, LockAndUnlockColourTheEditorsByKind) {
  OffBudgetDocument(9311);
  TfrmRegDocVBS2& w = Show(9311);
  const QColor white = QGuiApplication::palette().color(QPalette::Base);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  auto base = [](QWidget* e) { return e->palette().color(QPalette::Base); };

  w.Model().SetLock(true);
  const QColor colour = w.palette().color(QPalette::Window);
  for (QWidget* e : std::initializer_list<QWidget*>{w.dbePersonalNumber, w.dbdeDocDate, w.dbgScores, w.memAssign})
    EXPECT_EQ(base(e), colour) << e->objectName().toStdString();
  EXPECT_FALSE(w.dbgScores->isEnabled());
  w.UpdateActions();
  EXPECT_FALSE(w.BtnSetCurrDay->isEnabled());
  EXPECT_FALSE(w.Model().ActAddScoresEnabled());

  struct Case {
    TTypePayDoc kind;
    QColor unp, status, identif;
    bool lookup;
  };
  for (const Case& c : {Case{TTypePayDoc::tpdPayOther, face, face, face, true},
                        Case{TTypePayDoc::tpdNalog, white, white, face, true},
                        Case{TTypePayDoc::tpdVbs2Hlp, white, white, face, true},
                        // by UNP: the natural person's shaping leaves the identification shaded
                        Case{TTypePayDoc::tpdPers, white, white, face, false}}) {
    SCOPED_TRACE(int(c.kind));
    w.Model().SetLock(true);
    w.SetTypePayDoc(c.kind);
    w.Model().SetLock(false);
    w.LooksChanged(RegDocLook::Access);
    EXPECT_TRUE(w.dbgScores->isEnabled());
    EXPECT_EQ(base(w.dbgScores), white);
    EXPECT_EQ(base(w.FramePayDocRef->Grd), white);
    EXPECT_FALSE(w.EdFBENEF_UNN->isReadOnly());
    EXPECT_FALSE(w.EdFBENEF_NAME->isReadOnly());
    EXPECT_EQ(base(w.EdFBENEF_UNN), c.unp);
    EXPECT_EQ(base(w.EdFBENEF_NAME), c.unp);
    if (c.kind != TTypePayDoc::tpdPers) {
      EXPECT_EQ(base(w.ComboFBenef_Status), c.status);
    }
    EXPECT_EQ(base(w.EdFBENEF_IDENTIF), c.identif);
    EXPECT_EQ(w.FBenefLookup->isVisible(), c.lookup);
    EXPECT_EQ(w.PnlIdentif->isVisible(), c.kind == TTypePayDoc::tpdPers);
  }
  // The identification panel keeps its state when the document is locked.
  w.Model().SetLock(true);
  EXPECT_TRUE(w.PnlIdentif->isVisible());
}

}  // namespace

namespace {

// The page colour in the vertical mode (white in the horizontal), the scroll range of 1200,
// the bold signer on the window's colour, the sign button without a hint and the reference
// grid's odd records tinted while the frame's colour (the page's) is not the window's.
TEST_F(Vbs2WindowTest, ItsColoursScrollRangeHintsAndReferenceTint) {
  OffBudgetDocument(9321);
  for (const char* number : {"'1'", "'2'"})
    Exec(QStringLiteral("insert into PAYMENTDOC_REF (MASTER_ID, TYPE_DOC_REF, DATA_DOC_REF, NUMBER_DOC_REF) values (9321, 1, "
                        "CURRENT_DATE, %1)")
             .arg(QLatin1String(number)));
  TfrmRegDocVBS2& w = Show(9321);
  ASSERT_FALSE(w.NHorizScrollB->isChecked());
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0xE7, 0xEC, 0xE7));
  EXPECT_EQ(w.ScrollContent->minimumHeight(), 1200);
  EXPECT_TRUE(w.StatusPanels[2]->font().bold());
  EXPECT_EQ(w.StatusPanels[2]->font().pointSize(), w.sbMain->font().pointSize());
  EXPECT_FALSE(w.StatusPanels[2]->autoFillBackground());
  EXPECT_EQ(w.sbMain->palette().color(QPalette::Window), w.palette().color(QPalette::Window));

  // Whatever the action's changes do to the button's text, its hint never shows.
  w.acECP->setEnabled(!w.acECP->isEnabled());
  QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w.BtnECP->mapToGlobal(QPoint(1, 1)));
  EXPECT_TRUE(static_cast<QObject&>(w).eventFilter(w.BtnECP, &help));
  QHelpEvent elsewhere(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
  EXPECT_FALSE(static_cast<QObject&>(w).eventFilter(w.BtnSelClassif, &elsewhere));

  TDBGridEh& ref = *w.FramePayDocRef->Grd;
  ASSERT_GE(ref.Columns.Count(), 2);
  ASSERT_EQ(ref.DataSet()->RecordCount(), 2);
  TColumnEh& second = *ref.Columns[1];
  auto background = [&](int row) {
    TColCellParamsEh p;
    p.Row = row;
    second.OnGetCellParams(second, false, p);
    return p.Background;
  };
  EXPECT_FALSE(background(0).isValid()) << "the frame on the page, in the window's colour";
  // In the horizontal mode the window is white and the frame keeps the page's colour.
  w.NHorizScrollB->setChecked(true);
  w.ApplyScrollMode();
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
  ref.SetSelectedIndex(0);
  const QColor tint = ColorFromBGR(BlendColorsRev(ColorToBGR(ref.palette().color(QPalette::Base)), 0xF9FFF9, 252));
  EXPECT_EQ(background(0), tint) << "the first record";
  EXPECT_FALSE(background(1).isValid()) << "the second record";
}

}  // namespace

namespace {

// The kind box follows the header only when the whole record changes while it is browsing:
// a document code typed into the header's edit shows once the header is posted.
TEST_F(Vbs2WindowTest, TheKindBoxFollowsTheBrowsedHeader) {
  OffBudgetDocument(9331);
  TfrmRegDocVBS2& w = Show(9331);
  ASSERT_GE(w.cbDocCode->count(), 2);
  data::MemTable& header = w.Model().MtDoc;
  const int shown = ComboSelectedId(w.cbDocCode);
  ASSERT_EQ(shown, header.FieldByName(QStringLiteral("DOCCODE")).AsInteger());
  const int other = w.cbDocCode->itemData(w.cbDocCode->currentIndex() == 0 ? 1 : 0).toInt();
  header.CheckBrowseMode();
  header.Edit();
  header.FieldByName(QStringLiteral("DOCCODE")).SetAsInteger(other);
  EXPECT_EQ(ComboSelectedId(w.cbDocCode), shown) << "a field change in the edit";
  header.Post();
  EXPECT_EQ(ComboSelectedId(w.cbDocCode), other) << "the posted record";
}

}  // namespace

namespace {

// A reference added through the frame is stored only by the document's save, so the window
// counts as changed: the save is offered and closing asks.
TEST_F(Vbs2WindowTest, AnAddedReferenceKeepsTheDocumentChanged) {
  OffBudgetDocument(9341);
  TfrmRegDocVBS2& w = Show(9341);
  w.Model().Controls.PurposeModified = false;
  w.Model().FRowsModified = false;
  w.Model().MtDoc.CheckBrowseMode();
  ASSERT_FALSE(w.Model().IsModified());
  ASSERT_TRUE(w.FramePayDocRef->ActAddRefDoc->isEnabled());
  testsupport::ModalAnswerer modal;
  Then<TFormPayDocRefEdit>(modal, [](TFormPayDocRefEdit& e) { e.accept(); });
  w.FramePayDocRef->ActAddRefDoc->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_TRUE(w.Model().IsModified());
}

TEST_F(Vbs2WindowTest, TheHeaderEditorsTakeWhatTheirFieldsHold) {
  OffBudgetDocument(9291);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  payuitest::ExpectHeaderEditorsTakeWhatTheirFieldsHold(Show(9291));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

}  // namespace
