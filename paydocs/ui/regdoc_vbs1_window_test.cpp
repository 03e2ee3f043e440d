// The ВБС ГО register window over the demo database, offscreen: what differs from the budget
// window on the screen, its group combo and remainder, the closing question whose "Yes" saves
// and keeps the window, the keys of a signed document, the date balloon and its entry points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include "common/colour.h"
#include "core/ini_file.h"
#include "common/winutils.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "paydocs/ui/paydocs_ui_test_helpers.h"
#include "paydocs/ui/regdoc_vbs1_window.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using payuitest::Then;

class Vbs1WindowTest : public payuitest::OffBudgetWindowTest<TfrmRegDocVBS1, 1> {
 protected:
  QMap<QString, QString> VariantColumns() const override { return {{"MASKFS", "2"}, {"VBSGRP", "1"}}; }
  static bool Key(QWidget* to, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    return static_cast<TfrmRegDocVBS1*>(to->window())->PreviewKey(&press);
  }
};

TEST_F(Vbs1WindowTest, TheWindowShowsTheGroupTheRemainderAndItsOwnTexts) {
  Choose(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS1"), QStringLiteral("OSTATOK"), QStringLiteral("1000"));
  OffBudgetDocument(9201);
  TfrmRegDocVBS1& w = Show(9201);
  EXPECT_EQ(w.objectName(), QStringLiteral("frmRegDocVBS1"));
  EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Регистрация расчетных документов (ВБС ГО):  "))) << w.windowTitle().toStdString();
  EXPECT_EQ(w.LbVbsGrp->text(), QStringLiteral("Код группы:"));
  QStringList groups;
  for (int i = 0; i < w.dbcbVbsGrp->count(); ++i) groups << w.dbcbVbsGrp->itemText(i);
  EXPECT_EQ(groups, (QStringList{"1", "2", "3"}));
  EXPECT_EQ(w.dbcbVbsGrp->currentText(), QStringLiteral("1"));
  EXPECT_EQ(w.EdComboBENEFICIARYSTATUS->itemText(1), QStringLiteral("Инд. предприниматель"));
  bool payerLabel = false;
  for (QLabel* label : w.findChildren<QLabel*>()) payerLabel |= label->buddy() == w.dbeUNP3 && label->text() == QStringLiteral("УНП за кого:");
  EXPECT_TRUE(payerLabel);
  EXPECT_TRUE(w.dbeOst->isVisible());
  EXPECT_FALSE(w.dbeAllSum->isVisible());
  EXPECT_TRUE(w.dbeOst->isReadOnly());
  EXPECT_EQ(w.ActShowDebugItems->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F12")));
  EXPECT_FALSE(w.ActPostScores->isVisible());
  QStringList items;
  for (QAction* a : w.PopupScores->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Обнулить строку", "Сохранить как шаблон...", "Загрузить из шаблона ...", "Выбор классификации"}));

  // Choosing group 2 rewrites the payment code and asks for its rest.
  w.dbcbVbsGrp->setCurrentText(QStringLiteral("2"));
  w.GroupComboChanged();
  EXPECT_EQ(w.Model().MtDoc.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).AsString(), QStringLiteral("02002"));
  EXPECT_TRUE(Calls("PAYDOC_GETEXTRABUDGET_FS1").contains(QStringLiteral("9201;1001;2")));
  EXPECT_EQ(w.Vbs1().Remainder(), 9900000);
  EXPECT_TRUE(w.dbeOst->text().startsWith(QStringLiteral("990"))) << w.dbeOst->text().toStdString();

  // An invalid typed date: the balloon at the editor.
  TAct act = actContinue;
  QDate date;
  w.dbdeDocDate->OnErrorValidDate(w.dbdeDocDate, ErrDay, QStringLiteral("32.01.2024"), act, date);
  EXPECT_TRUE(w.zBall->Shown());
  EXPECT_EQ(w.zBall->Prompt(), QStringList{QStringLiteral("Неверно указана дата")});
}

TEST_F(Vbs1WindowTest, YesToTheClosingQuestionSavesAndKeepsTheWindowOpen) {
  Choose(QStringLiteral("PAYDOC_GETEXTRABUDGET_FS1"), QStringLiteral("OSTATOK"), QStringLiteral("1000"));
  Choose(QStringLiteral("PAYDOC_CHECKANDUPDATE_FS1_FB"), QStringLiteral("RESULT"), QStringLiteral("1"));
  OffBudgetDocument(9211);
  testsupport::MessageBoxAnswerer boxes(mb::IDYES);
  TfrmRegDocVBS1& w = Show(9211);
  w.Model().MtDoc.Edit();
  w.Model().MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER")).SetAsInteger(6);
  ASSERT_TRUE(w.Model().IsModified());
  EXPECT_FALSE(w.CloseQuery());
  EXPECT_EQ(boxes.asked().first().text.trimmed(), QStringLiteral("Сохранить изменения?"));
  EXPECT_EQ(Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9211")).toInt(), 6);
  EXPECT_EQ(Calls("PAYDOC_CHECKANDUPDATE_FS1_FB").size(), 1);
  // Saved: nothing more to ask.
  const int asked = boxes.asked().size();
  if (w.Model().IsModified()) {
    w.Model().MtDoc.CheckBrowseMode();
    w.Model().Controls.PurposeModified = false;
    w.Model().FRowsModified = false;
  }
  EXPECT_TRUE(w.CloseQuery());
  EXPECT_EQ(boxes.asked().size(), asked);

  // No closes without saving; Cancel keeps the window.
  w.Model().MtDoc.Edit();
  w.Model().MtDoc.FieldByName(QStringLiteral("PERSONALNUMBER")).SetAsInteger(7);
  boxes.setAnswer(mb::IDCANCEL);
  EXPECT_FALSE(w.CloseQuery());
  boxes.setAnswer(mb::IDNO);
  EXPECT_TRUE(w.CloseQuery());
  EXPECT_EQ(Scalar(QStringLiteral("select PERSONALNUMBER from PAYMENTDOC where ID = 9211")).toInt(), 6);
}

TEST_F(Vbs1WindowTest, ASignedDocumentPastReadyTakesNoTyping) {
  OffBudgetDocument(9221, {{"STATEDOCCODE", "1"}});
  EDoc(9221, 1);
  TfrmRegDocVBS1& w = Show(9221);
  EXPECT_TRUE(Key(w.dbePersonalNumber, Qt::Key_A, QStringLiteral("a")));
  EXPECT_TRUE(Key(w.memAssign, Qt::Key_1, QStringLiteral("1")));
  w.dbePersonalNumber->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Key(w.dbePersonalNumber, Qt::Key_Return, QStringLiteral("\r")));  // moved on by the base window
  // An unsigned document takes typing.
  OffBudgetDocument(9222, {{"STATEDOCCODE", "1"}});
  TfrmRegDocVBS1& u = Show(9222);
  EXPECT_FALSE(Key(u.dbePersonalNumber, Qt::Key_A, QStringLiteral("a")));
}

TEST_F(Vbs1WindowTest, TheMainWindowsItemsAndTheBrowserOpenIt) {
  TfrmRegDocVBS1::RegisterOpeners();
  ASSERT_TRUE(TWindowOpeners::Instance().Has(QStringLiteral("TfrmRegDocVBS1")));
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  testsupport::ModalAnswerer modal;
  QList<TTypePayDoc> kinds;
  QList<TfrmRegDocVBS1*> shown;
  for (int i = 0; i < 2; ++i)
    Then<TfrmRegDocVBS1>(modal, [&](TfrmRegDocVBS1& w) {
      shown << &w;
      kinds << w.TypePayDoc();
      w.Model().Controls.PurposeModified = false;
      w.Model().FRowsModified = false;
      w.Model().MtDoc.CheckBrowseMode();
      w.reject();
    });
  for (TTypePayDoc kind : {TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers})
    TWindowOpeners::Instance().Open(QStringLiteral("TfrmRegDocVBS1"), {QStringLiteral("01"), 0, int(kind), true});
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(shown[0], TfrmRegDocVBS1::Shared());
  EXPECT_EQ(kinds, (QList<TTypePayDoc>{TTypePayDoc::tpdNalog, TTypePayDoc::tpdPers}));
  EXPECT_EQ(shown[0]->Model().MtDoc.FieldByName(QStringLiteral("MASKFS")).AsInteger(), 2);

  // An off-system order of the browser opens with the kind tpdVsys.
  OffBudgetDocument(9231, {{"VIEWOPERATION", "'99'"}, {"MASKFS", "1"}, {"DOCCODE", "3"}});
  Then<TfrmRegDocVBS1>(modal, [&](TfrmRegDocVBS1& w) {
    kinds << w.TypePayDoc();
    w.reject();
  });
  TfrmRegDocVBS1::EditDocument(9231);
  EXPECT_EQ(kinds.last(), TTypePayDoc::tpdVsys);
}

}  // namespace

namespace {

// The window's looks: the panel colour once shown, the signer in bold, the odd rows tinted
// (the current cell excepted), locked editors in the window's colour, and a placement that
// keeps no scroll mode.
TEST_F(Vbs1WindowTest, ItsColoursTintsAndPlacement) {
  OffBudgetDocument(9231);
  Exec(QStringLiteral("insert into PAYMENTDOCSCORES (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                      "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, FS, TOTALSUM, CURRENCYCODE) values (9231, 10, 9, 1, 1, 1, 0, 0, "
                      "1, 10, 4, 1, 20, 933)"));
  TfrmRegDocVBS1& w = Show(9231);
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(231, 235, 239));
  EXPECT_TRUE(w.StatusPanels[2]->font().bold());
  EXPECT_FALSE(w.StatusPanels[2]->autoFillBackground()) << "drawn on the status bar's own colour";
  EXPECT_EQ(w.sbMain->palette().color(QPalette::Window), QColor(231, 235, 239));
  // A font item refits the status bar to the window's text height plus 6.
  w.NFontLarge->trigger();
  EXPECT_EQ(w.sbMain->height(), QFontMetrics(w.font()).height() + 6);

  ASSERT_GE(w.dbgScores->Columns.Count(), 2);
  TColumnEh& second = *w.dbgScores->Columns[1];
  auto background = [&](TColumnEh& column, int row) {
    TColCellParamsEh p;
    p.Row = row;
    column.OnGetCellParams(column, false, p);
    return p.Background;
  };
  const QColor tint = ColorFromBGR(BlendColorsRev(ColorToBGR(w.dbgScores->palette().color(QPalette::Base)), 0xFFF9F9, 252));
  EXPECT_EQ(background(second, 0), tint) << "the first record";
  EXPECT_FALSE(background(second, 1).isValid()) << "the second record keeps the grid's colour";
  w.dbgScores->SetSelectedIndex(1);
  EXPECT_FALSE(background(second, w.dbgScores->Row()).isValid()) << "the current cell";
  w.Vbs1().Controls.GroupColumnCream = true;
  for (int i = 0; i < w.dbgScores->Columns.Count(); ++i)
    if (w.dbgScores->Columns[i]->FieldName() == QLatin1String("GRP")) {
      EXPECT_EQ(background(*w.dbgScores->Columns[i], 1), ColorFromBGR(0xF0FBFF));
    }

  // Locked, the editors take the window's colour.
  w.Model().SetLock(true);
  const QColor colour = w.palette().color(QPalette::Window);
  for (QWidget* e : std::initializer_list<QWidget*>{w.dbePersonalNumber, w.dbdeDocDate, w.dbgScores, w.memAssign, w.dbcbVbsGrp})
    EXPECT_EQ(e->palette().color(QPalette::Base), colour) << e->objectName().toStdString();
  EXPECT_FALSE(w.dbcbVbsGrp->isEnabled());
  w.Model().SetLock(false);
  w.LooksChanged(RegDocLook::Access);
  EXPECT_EQ(w.dbePersonalNumber->palette().color(QPalette::Base), QGuiApplication::palette().color(QPalette::Base));

  w.NHorizScrollB->setChecked(true);
  w.reject();
  window.reset();
  IniFile forms(FormsIniPath);
  EXPECT_TRUE(forms.ValueExists("TfrmRegDocVBS1", "FramePayDocRef.Width"));
  EXPECT_FALSE(forms.ValueExists("TfrmRegDocVBS1", "NHorizScrollB.Checked"));
}

// Leaving the beneficiary's UNP refreshes the bank's name; leaving the organisation editor
// reads the groups of the organisation typed there.
TEST_F(Vbs1WindowTest, LeavingTheUnpAndTheOrganisationEditors) {
  OffBudgetDocument(9241, {{"BANKCODEPROVIDER", "'153001749'"}, {"NAMEBANKPROVIDER", "'Не тот банк'"}});
  TfrmRegDocVBS1& w = Show(9241);
  QString bank;
  DM->GetBankName(QStringLiteral("153001749"), bank);
  ASSERT_FALSE(bank.isEmpty());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(w.dbeProviderUNN, &out);
  EXPECT_EQ(w.Model().MtDoc.FieldByName(QStringLiteral("NAMEBANKPROVIDER")).AsString().toUpper(), bank.toUpper());

  w.Model().MtDoc.Edit();
  w.Model().MtDoc.FieldByName(QStringLiteral("ORGANIZATION")).SetAsInteger(1002);
  ASSERT_EQ(w.dbeOrganization->text(), QStringLiteral("1002"));
  QApplication::sendEvent(w.dbeOrganization, &out);
  QStringList groups;
  for (int i = 0; i < w.dbcbVbsGrp->count(); ++i) groups << w.dbcbVbsGrp->itemText(i);
  EXPECT_EQ(groups, QStringList{"4"});
}

TEST_F(Vbs1WindowTest, TheHeaderEditorsTakeWhatTheirFieldsHold) {
  OffBudgetDocument(9291);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  payuitest::ExpectHeaderEditorsTakeWhatTheirFieldsHold(Show(9291));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

}  // namespace
