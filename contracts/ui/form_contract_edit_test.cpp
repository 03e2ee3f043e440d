// The contract-terms editor as a user drives it, offscreen over a demo database with the check
// log answered: the states a save and a check leave, the save button, the refused e-document
// of a record that now fails, and a refused store that keeps the edits and the window.
#include <gtest/gtest.h>

#include <QTest>

#include "contracts/contracts_test_helpers.h"
#include "core/app_settings.h"
#include "contracts/ui/form_check_log.h"
#include "contracts/ui/form_contract_edit.h"
#include "data/field.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

using dmtest::Exec;
using dmtest::Scalar;

namespace {

class ContractEditor : public ContractsFixture {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ContractsFixture::SetUp();
    SetProgramPaths();  // the forms settings file in the test's program folder
    dm->IBDB.open();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
  }
  void TearDown() override {
    editor.reset();
    module.reset();
    ContractsFixture::TearDown();
  }
  TfrmContractsAddInfoEdit& Open(int id) {
    editor.reset();
    module->LastContractId = QString::number(id);
    module->ItemContr->Reopen();
    editor = CreateForm<TfrmContractsAddInfoEdit>();
    editor->ShowLog = [this](TfrmContractsAddInfoLog& log) { logs << log.RichEd->toPlainText(); };
    editor->show();
    return *editor;
  }
  int Stored(int id) {
    return Scalar(Other(), QStringLiteral("select STATECODE from ORVANE_CONTR where ID = %1").arg(id)).toInt();
  }
  // The user empties the number on the card.
  void ClearNumber(TfrmContractsAddInfoEdit& w) {
    w.EdCONTRACT_NUM->setFocus();
    w.EdCONTRACT_NUM->selectAll();
    QTest::keyClick(w.EdCONTRACT_NUM, Qt::Key_Delete);
    w.EdCONTRACT_TITLE->setFocus();
    if (module->MtContr.Editing()) module->MtContr.Post();
  }

  std::unique_ptr<TDMContractsAddInfo> module;
  TFormPtr<TfrmContractsAddInfoEdit> editor;
  QStringList logs;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(ContractEditor, SaveAndCheckLeaveTheStatesOfTheirRules) {
  // A working copy from a file that passes: the check keeps -3, the save makes it 0.
  TfrmContractsAddInfoEdit& w = Open(1007);
  const bool passes = module->CheckContract(nullptr, 8);
  ASSERT_TRUE(passes) << "the demo's working copy is complete";
  w.CheckDoc();
  EXPECT_EQ(w.State(), contract_editor::StateAfterCheck(-3, passes));
  EXPECT_EQ(Stored(1007), -3) << "a check stores nothing";
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(w.SaveDoc());
  EXPECT_EQ(Stored(1007), contract_editor::StateAfterSave(-3, passes));
  EXPECT_FALSE(w.Modified);
  w.UpdateActions();
  EXPECT_EQ(w.ActSaveDoc->isEnabled(), Stored(1007) == -1);

  // A record that fails is stored in -1, and the save stays enabled.
  ClearNumber(w);
  EXPECT_TRUE(w.Modified);
  w.UpdateActions();
  EXPECT_TRUE(w.ActSaveDoc->isEnabled());
  EXPECT_TRUE(w.SaveDoc());
  EXPECT_EQ(Stored(1007), -1);
  EXPECT_TRUE(module->MtContr.FieldByName(QStringLiteral("CONTRACT_NUM")).AsString().isEmpty());
  w.UpdateActions();
  EXPECT_TRUE(w.ActSaveDoc->isEnabled());
  EXPECT_EQ(w.LbIndicator->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(w.grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) + QStringLiteral("/editor.png")));

  // "Средний" is checked again in the next editor.
  EXPECT_TRUE(w.NFontSmall->isChecked());
  w.NFontMedium->trigger();
  EXPECT_EQ(module->FontSize, 10);
  TfrmContractsAddInfoEdit& next = Open(1007);
  EXPECT_TRUE(next.NFontMedium->isChecked());
  EXPECT_FALSE(next.NFontSmall->isChecked());
}

TEST_F(ContractEditor, ARecordThatNowFailsMakesNoEDocumentAndARefusedStoreKeepsTheEditsAndTheWindow) {
  TfrmContractsAddInfoEdit& w = Open(1002);
  ASSERT_EQ(w.State(), 0);
  w.UpdateActions();
  EXPECT_TRUE(w.ActCreateEDoc->isEnabled());
  ClearNumber(w);
  w.CreateEDoc();
  ASSERT_FALSE(logs.isEmpty());
  EXPECT_TRUE(logs.last().contains(QStringLiteral("Документ имеет ошибки. Создание ЭД невозможно."))) << logs.last().toStdString();
  EXPECT_EQ(Stored(1002), -1);
  EXPECT_TRUE(w.isVisible());

  Exec(Other(), QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('ORVANE_CONTR', 1009)"));
  TfrmContractsAddInfoEdit& v = Open(1009);
  QTest::keyClicks(v.EdCONTRACT_NUM, QStringLiteral("/2"));
  EXPECT_TRUE(v.Modified);
  EXPECT_FALSE(v.SaveDoc());
  EXPECT_TRUE(v.Modified) << "the edits are still not stored";
  EXPECT_EQ(Scalar(Other(), QStringLiteral("select CONTRACT_NUM from ORVANE_CONTR where ID = 1009")).toString(),
            QStringLiteral("9-НР"));
  // Closing with "OK" to the question tries the store again, which fails: the window stays.
  const qsizetype asked = boxes.asked().size();
  v.close();
  EXPECT_TRUE(v.isVisible());
  ASSERT_GT(boxes.asked().size(), asked);
  EXPECT_EQ(boxes.asked()[asked].text, QStringLiteral("Документ не сохранён.\r\n\r\n Сохранить?  "));
}

TEST_F(ContractEditor, RowsAreAddedDeletedCopiedAndPickedWithTheirTotals) {
  TfrmContractsAddInfoEdit& w = Open(1001);
  EXPECT_EQ(w.StBrScores->currentMessage(), QStringLiteral("Итого по классификациям: 1 000,00"));
  EXPECT_EQ(w.StBrPay->currentMessage(), QStringLiteral("Итого по платежам: 1 000,00"));
  const qint64 rows = dmtest::Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS"));
  // A row never stored goes from the grid only.
  w.ActAddScores->trigger();
  EXPECT_TRUE(module->MtContrItems.Editing());
  module->MtContrItems.FieldByName(QStringLiteral("TOTALSUM")).SetAsFloat(5);
  module->MtContrItems.Post();
  ASSERT_LT(module->MtContrItems.FieldByName(QStringLiteral("ID")).AsInteger(), 0);
  w.ActDeleteScores->trigger();
  EXPECT_EQ(module->MtContrItems.RecordCount(), 1);
  EXPECT_EQ(dmtest::Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS")), rows);
  // The stored row is copied, and pasted in an editor opened later; then deleted from the database.
  w.ActCopyToClipBoard->trigger();
  w.ActDeleteScores->trigger();
  EXPECT_EQ(dmtest::Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS where MASTER_ID = 1001")), 0);
  EXPECT_TRUE(w.StBrScores->currentMessage().endsWith(QStringLiteral(": ")));
  TfrmContractsAddInfoEdit& v = Open(1002);
  v.UpdateActions();
  EXPECT_FALSE(v.ActPasteFromClipBoard->isEnabled()) << "nothing to save yet";
  v.Modified = true;
  v.UpdateActions();
  ASSERT_TRUE(v.ActPasteFromClipBoard->isEnabled());
  v.ActPasteFromClipBoard->trigger();
  ASSERT_EQ(module->MtContrItems.RecordCount(), 2);
  EXPECT_EQ(module->MtContrItems.FieldByName(QStringLiteral("ARTICLE")).AsInteger(), 1);
  EXPECT_DOUBLE_EQ(module->MtContrItems.FieldByName(QStringLiteral("TOTALSUM")).AsFloat(), 1000);
  EXPECT_EQ(v.StBrScores->currentMessage(), QStringLiteral("Итого по классификациям: 1 500,00"));

  // The pickers: the classification line and the provider chosen with OK.
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click(); });
  v.ActPickClassification->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(module->MtContrItems.FieldByName(QStringLiteral("CHAPTER")).AsInteger(), 10);
  modal.then([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click(); });
  v.ActPickProvider->trigger();
  EXPECT_EQ(modal.answered(), 2);
  EXPECT_EQ(module->MtContr.FieldByName(QStringLiteral("PROVIDER_UNP")).AsString(), QStringLiteral("100000004"))
      << "the picker opened on the record's own provider";
  EXPECT_TRUE(v.Modified);
}

TEST_F(ContractEditor, TheResidencyChoiceSetsTheProvidersFieldsAndTheirLengths) {
  TfrmContractsAddInfoEdit& w = Open(1009);  // the demo's non-resident contract
  EXPECT_EQ(w.EdComboRes->currentIndex(), 1);
  EXPECT_EQ(w.EdPROVIDER_UNP->maxLength(), 20);
  EXPECT_FALSE(w.Modified) << "showing the record's own choices changes nothing";
  QTest::keyClick(w.EdComboRes, Qt::Key_Up);
  EXPECT_EQ(w.EdComboRes->currentIndex(), 0);
  EXPECT_EQ(module->MtContr.FieldByName(QStringLiteral("RESIDENT")).AsInteger(), 1);
  EXPECT_EQ(w.EdPROVIDER_UNP->maxLength(), 9);
  EXPECT_EQ(w.EdComboRes->palette().color(QPalette::Base), QColor(216, 255, 216));
  EXPECT_TRUE(w.Modified);
  w.NewDoc();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Краткая информация об условиях договора - НОВЫЙ"));
  EXPECT_EQ(module->MtContr.FieldByName(QStringLiteral("RESIDENT")).AsInteger(), -1);
  for (QWidget* e : std::initializer_list<QWidget*>{w.EdPROVIDER_UNP, w.EdPROVIDER_TITLE, w.EdPROVIDER_BANKCODE,
                                                    w.EdPROVIDER_BANKNAME, w.EdPROVIDER_ACCOUNT})
    EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
  EXPECT_FALSE(w.acCopy->isEnabled());
}

}  // namespace
