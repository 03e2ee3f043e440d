// The contract-terms editor as a user drives it, offscreen over a demo database with the check
// log answered: the states a save and a check leave, the save button, the refused e-document
// of a record that now fails, and a refused store that keeps the edits and the window.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "contracts/contracts_test_helpers.h"
#include "core/app_settings.h"
#include "contracts/ui/form_check_log.h"
#include "contracts/ui/form_contract_edit.h"
#include "common/colour.h"
#include "common/format.h"
#include "common/winutils.h"
#include "data/field.h"
#include "framework/layout_switcher.h"
#include "framework/ui/dm_mnu_grd_eh.h"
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
    grids = std::make_unique<TDMMnuGrdEh>();
    module = std::make_unique<TDMContractsAddInfo>(*dm);
  }
  void TearDown() override {
    editor.reset();
    module.reset();
    grids.reset();
    ContractsFixture::TearDown();
  }
  TfrmContractsAddInfoEdit& Open(int id) {
    editor.reset();
    module->LastContractId = QString::number(id);
    module->ItemContr->Reopen();
    editor = CreateForm<TfrmContractsAddInfoEdit>();
    editor->ShowLog = [this](TfrmContractsAddInfoLog& log) { logs << log.RichEd->toPlainText(); };
    editor->show();
    // The keys and the focus go where a user puts them only in the active window.
    editor->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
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

  // The grid's cell editor of a row and field, the cell made current.
  static QWidget* EditCell(TDBGridEh* grid, int row, const QString& field) {
    int column = -1;
    for (int i = 0; i < grid->Columns.Count(); ++i)
      if (grid->Columns[i]->FieldName() == field) column = i;
    EXPECT_GE(column, 0) << field.toStdString();
    QTableView* view = grid->view();
    const QModelIndex cell = view->model()->index(row, column);
    view->setCurrentIndex(cell);
    // An open grid shows its editor on the current cell at once (F2 is the window's save).
    if (!view->indexWidget(cell)) view->edit(cell);
    return view->indexWidget(cell);
  }
  static QStringList Titles(TDBGridEh* grid) {
    QStringList titles;
    for (const auto& c : grid->Columns)
      if (c->Visible()) titles << c->Title.Caption;
    return titles;
  }
  static TColumnEh* Column(TDBGridEh* grid, const char* field) {
    for (const auto& c : grid->Columns)
      if (c->FieldName() == QLatin1String(field)) return c.get();
    return nullptr;
  }
  QString Typed(QWidget* edit, const QString& text) {
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
      line->selectAll();
      QTest::keyClick(line, Qt::Key_Delete);
      line->home(false);
    }
    QTest::keyClicks(edit, text);
    return text;
  }

  std::unique_ptr<TDMMnuGrdEh> grids;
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

TEST_F(ContractEditor, TheGridsAreEditedInPlaceWithTheirKeysAndTheirOwnSave) {
  TfrmContractsAddInfoEdit& w = Open(1001);
  EXPECT_EQ(Titles(w.GrdScores), QStringList({"ФО", "УНК", "Год", "Гл", "Рд", "Прд", "Вид", "ПП", "Пр", "Пар", "Кт", "Ст",
                                              "ПСт", "Эл", "Сумма"}))
      << "the module's default layout";
  EXPECT_EQ(Titles(w.GrdPay), QStringList({"Тип платежа", "Дата платежа", "Сумма"}));
  EXPECT_EQ(Column(w.GrdPay, "SUM_PAY")->Footer.Color, QColor(255, 255, 235));
  EXPECT_TRUE(Column(w.GrdScores, "CHAPTER")->AlwaysShowEditButton);
  EXPECT_FALSE(w.GrdPay->Options() & dgEditing) << "nothing is edited in place before the user asks";

  // Shift+Ins in the payment grid: a new row edited in place.
  w.GrdPay->view()->setFocus();
  EXPECT_EQ(TLayoutSwitcher::Requested(), "EN");
  const int pays = module->MtContrPay.RecordCount();
  QTest::keyClick(w.GrdPay->view(), Qt::Key_Insert, Qt::ShiftModifier);
  ASSERT_EQ(module->MtContrPay.RecordCount(), pays + 1);
  EXPECT_TRUE(w.GrdPay->Options() & dgEditing);
  const int row = w.GrdPay->Row();
  auto* type = qobject_cast<QComboBox*>(EditCell(w.GrdPay, row, "TYPE_PAY_TEXT"));
  ASSERT_NE(type, nullptr) << "the payment type is picked from its list";
  ASSERT_EQ(type->count(), 2);
  EXPECT_EQ(type->itemText(1), "Расчёт   ");
  type->setCurrentIndex(0);
  w.GrdPay->CommitEditor();
  // A date that is no date is refused at the cell with the balloon, which goes after 3 s.
  QWidget* date = EditCell(w.GrdPay, row, "DATE_PAY");
  ASSERT_NE(date, nullptr);
  Typed(date, "31.02.2025");
  w.GrdPay->CommitEditor();
  EXPECT_TRUE(module->zAPI.Shown());
  EXPECT_EQ(module->zAPI.Prompt(), QStringList{"Неверно указана дата: 31.02.2025"});
  EXPECT_TRUE(module->MtContrPay.FieldByName("DATE_PAY").IsNull());
  clock.advanceMs(3000);
  module->zAPI.Tick();
  EXPECT_FALSE(module->zAPI.Shown());
  Typed(EditCell(w.GrdPay, row, "DATE_PAY"), "15.03.2025");
  w.GrdPay->CommitEditor();
  EXPECT_EQ(module->MtContrPay.FieldByName("DATE_PAY").AsDateTime().date(), QDate(2025, 3, 15));
  Typed(EditCell(w.GrdPay, row, "SUM_PAY"), QStringLiteral("250") + FormatSettings().DecimalSeparator + "5");
  w.GrdPay->CommitEditor();
  EXPECT_DOUBLE_EQ(module->MtContrPay.FieldByName("SUM_PAY").AsFloat(), 250.5);

  // The grid's own save stores the row with its type code and ends the editing.
  w.UpdateActions();
  ASSERT_TRUE(w.ActSavePay->isEnabled());
  w.ActSavePay->trigger();
  EXPECT_FALSE(w.GrdPay->Options() & dgEditing);
  EXPECT_EQ(Scalar(Other(), "select TYPE_PAY from ORVANE_CONTRPAY where MASTER_ID = 1001 and SUM_PAY = 250.5").toInt(), 1);
  EXPECT_EQ(w.StBrPay->currentMessage(), QStringLiteral("Итого по платежам: 1 250,50"));

  // Shift with the arrows, Tab and Enter moves between the grids and the card.
  w.GrdPay->view()->setFocus();
  QTest::keyClick(w.GrdPay->view(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_TRUE(w.GrdScores->view()->hasFocus());
  QTest::keyClick(w.GrdScores->view(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(w.GrdPay->view()->hasFocus());
  QTest::keyClick(w.GrdPay->view(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_TRUE(w.EdCONTRACT_TITLE->hasFocus());
  EXPECT_EQ(TLayoutSwitcher::Requested(), "RU");
  w.GrdScores->view()->setFocus();
  QTest::keyClick(w.GrdScores->view(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(w.EdPROVIDER_ACCOUNT->hasFocus());

  // A double click edits the classification rows in place; leaving the grid ends that.
  QTableView* scores = w.GrdScores->view();
  const QRect cell = scores->visualRect(scores->model()->index(0, 14));
  QTest::mouseDClick(scores->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(w.GrdScores->Options() & dgEditing);
  EXPECT_TRUE(module->MtContrItems.Editing());
  EXPECT_TRUE(w.Modified);
  Typed(EditCell(w.GrdScores, 0, "TOTALSUM"), "1200");
  w.EdCONTRACT_NUM->setFocus();
  EXPECT_FALSE(w.GrdScores->Options() & dgEditing);
  EXPECT_FALSE(module->MtContrItems.Editing());
  EXPECT_DOUBLE_EQ(module->MtContrItems.FieldByName("TOTALSUM").AsFloat(), 1200);

  // Shift+Del asks and removes the row; Shift+Ins then Shift+Del on the new one.
  scores->setFocus();
  const qsizetype asked = boxes.asked().size();
  const int items = module->MtContrItems.RecordCount();
  QTest::keyClick(scores, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(module->MtContrItems.RecordCount(), items + 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_EQ(boxes.asked().size(), asked + 1);
  EXPECT_TRUE(boxes.asked().last().text.startsWith("Удалить запись?"));
  EXPECT_EQ(module->MtContrItems.RecordCount(), items);
}

TEST_F(ContractEditor, TheCardTakesItsDatesMaskAndAmountAsTypedAndSaysWhatIsWrong) {
  TfrmContractsAddInfoEdit& w = Open(1001);
  data::MemTable& c = module->MtContr;
  // Enter moves on; a date of four-digit year is taken when the field is left.
  Typed(w.EdCONTRACT_DATE, "05032025");
  QTest::keyClick(w.EdCONTRACT_DATE, Qt::Key_Return);
  EXPECT_TRUE(w.EdCONTRACT_EXECUTIONTERM->hasFocus());
  EXPECT_EQ(c.FieldByName("CONTRACT_DATE").AsDateTime().date(), QDate(2025, 3, 5));
  EXPECT_TRUE(w.Modified);
  // A date that does not exist stays in the field with the balloon; the record keeps its date.
  Typed(w.EdCONTRACT_DATE, "31022025");
  w.EdCONTRACT_NUM->setFocus();
  EXPECT_TRUE(module->zAPI.Shown());
  EXPECT_EQ(module->zAPI.Title(), "Ошибка");
  EXPECT_EQ(module->zAPI.Prompt(), QStringList{"Неверно указана дата: 31.02.2025"});
  EXPECT_EQ(c.FieldByName("CONTRACT_DATE").AsDateTime().date(), QDate(2025, 3, 5));
  clock.advanceMs(2999);
  module->zAPI.Tick();
  EXPECT_TRUE(module->zAPI.Shown());
  clock.advanceMs(1);
  module->zAPI.Tick();
  EXPECT_FALSE(module->zAPI.Shown()) << "the balloon closes by itself after 3 seconds";
  w.EdCONTRACT_DATE->DropDown();
  ASSERT_TRUE(w.EdCONTRACT_DATE->Calendar());
  EXPECT_EQ(w.EdCONTRACT_DATE->Calendar()->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::red));
  w.EdCONTRACT_DATE->CloseUp();

  // The bank code through its mask, in capitals, without the blanks between its groups.
  Typed(w.EdPROVIDER_BANKCODE, "akbbby2x");
  EXPECT_EQ(c.FieldByName("PROVIDER_BANKCODE").AsString(), "AKBBBY2X");
  EXPECT_EQ(w.EdPROVIDER_BANKCODE->displayText(), "AKB BBY 2X_ __");
  EXPECT_EQ(TLayoutSwitcher::Requested(), "EN");
  // The amount: "." is the decimal separator, a letter is refused.
  Typed(w.EdCONTRACT_PRICE, "1234.5x");
  EXPECT_DOUBLE_EQ(c.FieldByName("CONTRACT_PRICE").AsFloat(), 1234.5);
  w.ComboPaymentProc->setFocus();
  EXPECT_EQ(TLayoutSwitcher::Requested(), "RU");
}

TEST_F(ContractEditor, StatusBarReferenceMenuColoursAndPanes) {
  TfrmContractsAddInfoEdit& w = Open(1001);
  EXPECT_TRUE(w.Shown);
  EXPECT_TRUE(w.StatusSet->text().startsWith("Набор: 2 ("));
  EXPECT_EQ(w.StatusSet->width(), w.StatusSet->fontMetrics().horizontalAdvance(w.StatusSet->text()) + 15);
  EXPECT_TRUE(w.StatusLast->font().bold());
  QStringList references;
  for (QAction* a : w.TbSpr->menu()->actions()) references << a->text();
  EXPECT_EQ(references, QStringList({"НСИ", "Реестр поставщиков"}));

  // A click on a title sorts by its column, whose cells are shaded.
  TColumnEh* sum = Column(w.GrdScores, "TOTALSUM");
  ASSERT_NE(sum, nullptr);
  QHeaderView* header = w.GrdScores->view()->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(sum->Index()) + 5, header->height() / 2));
  EXPECT_NE(sum->Title.SortMarker, smNoneEh);
  TColCellParamsEh params;
  params.Row = 0;
  sum->OnGetCellParams(*sum, false, params);
  EXPECT_EQ(params.Background, ColorFromBGR(OffsetColor(ColorToBGR(w.GrdScores->palette().color(QPalette::Base)), 10)));
  TColCellParamsEh other;
  Column(w.GrdScores, "CHAPTER")->OnGetCellParams(*Column(w.GrdScores, "CHAPTER"), false, other);
  EXPECT_FALSE(other.Background.isValid());

  // The card's long fields end 10 before its edge; a low classification pane gives the
  // payments half the room below the card, less 80.
  w.resize(700, 760);
  QApplication::processEvents();
  EXPECT_EQ(w.GrBoxContr->width() - w.EdCONTRACT_TITLE->geometry().right() - 1, 10);
  EXPECT_EQ(w.BtnAddPaymentProc->height(), w.ComboPaymentProc->sizeHint().height());
  w.Rows->setSizes({100, 400});
  w.resize(700, 1000);
  QApplication::processEvents();
  const int room = w.height() - w.GrBoxContr->geometry().bottom();
  EXPECT_EQ(w.PanePay->height(), std::min(contract_editor::PayPaneHeight(100, room), w.Rows->height()));
  w.hide();
  EXPECT_FALSE(w.Shown);

  // The next editor opens with the payment pane as high as this one left it.
  w.show();
  w.Rows->setSizes({w.Rows->height() - 230, 230});
  const int pay = w.PanePay->height();
  w.close();
  TfrmContractsAddInfoEdit& next = Open(1001);
  QApplication::processEvents();
  EXPECT_EQ(next.size(), QSize(700, 1000)) << "the placement of the last editor";
  EXPECT_EQ(next.PanePay->height(), pay);
}

TEST_F(ContractEditor, AnEDocumentAfterARefusedStoreKeepsTheEditsAndTheWindow) {
  TfrmContractsAddInfoEdit& w = Open(1002);
  ASSERT_EQ(w.State(), 0);
  Exec(Other(), QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('ORVANE_CONTR', 1002)"));
  QTest::keyClicks(w.EdCONTRACT_TITLE, QStringLiteral(" /2"));
  ASSERT_TRUE(w.Modified);
  int dialogs = 0;
  module->ShowRegEDocDialog = [&dialogs](TfrmRegEDoc&) { return ++dialogs, false; };
  const qint64 edocs = dmtest::Count(Other(), QStringLiteral("select count(*) from EDOCDATA"));
  w.CreateEDoc();
  EXPECT_EQ(dialogs, 0) << "no e-document is made of a record that was not stored";
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Modified);
  EXPECT_EQ(dmtest::Count(Other(), QStringLiteral("select count(*) from EDOCDATA")), edocs);
  EXPECT_EQ(Stored(1002), 0);
  EXPECT_TRUE(module->MtContr.FieldByName("CONTRACT_TITLE").AsString().endsWith(QStringLiteral(" /2")));
  EXPECT_FALSE(w.LbIndicator->text().isEmpty());
}

}  // namespace
