// The pick dialog of e-documents and the card masks window offscreen over the demo database:
// the kind rule, what the list leaves out, the filter with its key filter, ticking and
// choosing, linking through the register, and the cards written only by "Применить".
#include "edocs/ui/form_edoc_list.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/program_folder.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "edocs/ui/edoc_windows.h"
#include "edocs/ui/form_archive_ecp.h"
#include "edocs/ui/form_edoc_mask.h"
#include "edocs/ui/select_edoc.h"
#include "framework/date_edit.h"
#include "framework/db_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_sql_filter.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

// The demo's contract terms with two linked letters (1205, 1206), and its rows for the dialog.
const int kContract = 1204;
const QString kContractUid = QStringLiteral("{D0C00001-0000-4000-8000-000000001004}");
const QString kTermination = QStringLiteral("{D0C00076-0000-4000-8000-000000001302}");  // 232, "Р-12A3"
const QString kPurchase = QStringLiteral("{D0C00076-0000-4000-8000-000000001303}");     // 54
const QString kOtherTerms = QStringLiteral("{D0C00076-0000-4000-8000-000000001301}");   // 228

class PickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDbINI.SetParam(QStringLiteral("user_name"), tdb.user());
    dm->IBDbINI.SetParam(QStringLiteral("password"), tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SetId = 2;
    dm->Budget = 1;
    dm->FinId = 90100;
    dm->SetAdapter(&library);
    DMMnuGrdEh = &grids;
  }
  void TearDown() override {
    SelectEDocHook() = nullptr;
    DMMnuGrdEh = nullptr;
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  void Exec(const QString& sql) { dmtest::Exec(tdb.database(), sql); }
  int Count(const QString& sql) { return dmtest::Count(tdb.database(), sql); }

  // What the register passes for its current row.
  QVariantMap ParamsOf(int id) {
    data::Query q;
    q.Database = &dm->IBDB;
    q.Transaction = &dm->IBTransactRead;
    q.SetSQL(QStringLiteral("select EDOCCODE, UID, FINID from EDOCDATA where ID = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    q.Open();
    QVariantMap p;
    p.insert(QStringLiteral("SetId"), 2);
    p.insert(QStringLiteral("FinId"), q.FieldByName(QStringLiteral("FINID")).AsInteger());
    p.insert(QStringLiteral("OwnerId"), dm->GetOwnerId());
    p.insert(QStringLiteral("UserName"), dm->CurrentUserName());
    p.insert(QStringLiteral("Flag"), 1);
    for (const char* name : {"BDocDate", "EDocDate", "ERegDate"}) p.insert(QLatin1String(name), TfrmSqlFilter::EmptyDate());
    p.insert(QStringLiteral("BRegDate"), clock.now().date());
    p.insert(QStringLiteral("UID"), q.FieldByName(QStringLiteral("UID")).AsString());
    p.insert(QStringLiteral("EDocCode2"), q.FieldByName(QStringLiteral("EDOCCODE")).AsInteger());
    p.insert(QStringLiteral("DomenFrom"), -1);
    parentKind = q.FieldByName(QStringLiteral("EDOCCODE")).AsInteger();
    return p;
  }
  // The dialog as SelectEDocDialog prepares it, shown without its modal loop.
  TFormPtr<TfrmEDocList> Open(int parentId) {
    const QVariantMap params = ParamsOf(parentId);
    auto w = CreateForm<TfrmEDocList>();
    w->SetParentKind(parentKind);
    w->RefusalText = QStringLiteral("Нельзя связывать");
    w->AssignParams(params);
    w->ibqMain.ParamByName(QStringLiteral("DocN")).SetAsString(QStringLiteral("%%"));
    w->ibqMain.ParamByName(QStringLiteral("FileN")).SetAsString(QStringLiteral("%%"));
    w->ibqMain.Open();
    w->resize(1100, 520);
    w->show();
    QApplication::processEvents();
    return w;
  }
  static QStringList Column(data::DataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QLatin1String(field)).AsString().trimmed();
    return out;
  }
  // Clicks the tick box of the row with that UID, as the user does.
  static void Tick(TfrmEDocList& w, const QString& uid) {
    ASSERT_TRUE(w.ibqMain.Locate(QStringLiteral("UID"), uid)) << uid.toStdString();
    QTableView* view = w.dbgMain->view();
    const QModelIndex cell = view->model()->index(w.ibqMain.RecNo() - 1, 0);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  }
  static void Type(QWidget* edit, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
  }

  ManualClock clock{QDateTime::currentDateTime()};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
  int parentKind = -1;
};

// ---- the kind rule and the number's keys

TEST(EDocPickRules, ContractTermsLinkOnlyWithContractKinds) {
  const struct {
    int parent, row;
    bool allowed;
  } cases[] = {{228, 232, true}, {232, 228, false}, {1, 228, false}, {54, 228, true}, {228, 54, true},
               {228, 201, false}, {233, 228, true}, {228, 228, false}, {1, 201, true}, {209, 251, true}};
  for (const auto& c : cases) EXPECT_EQ(EDocLinkAllowed(c.parent, c.row), c.allowed) << c.parent << " " << c.row;
  EXPECT_EQ(EDocLikePattern(QStringLiteral("2a")), QStringLiteral("%2A%"));
}

TEST_F(PickTest, TheNumberEditTakesOnlyItsKeys) {
  auto w = Open(kContract);
  Type(w->eDocN, QStringLiteral("%'Яz/Ёё#+ а9-."));
  EXPECT_EQ(w->eDocN->text(), QStringLiteral("%'Яz/а9-."));
  QTest::keyClick(w->eDocN, Qt::Key_Backspace);
  EXPECT_EQ(w->eDocN->text(), QStringLiteral("%'Яz/а9-"));
}

// ---- the list and its filter

TEST_F(PickTest, TheListLeavesOutTheLinkedTheParentItsKindAndRowsWithoutUid) {
  Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUM, DOCDATE, STATEDOCCODE, "
                      "FILENAME, REGDATE) values (7690, 2, 90100, 190000001, 251, '', 'Б-1', CURRENT_DATE, 0, 'a.pdf', "
                      "CURRENT_TIMESTAMP)"));
  Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUM, DOCDATE, STATEDOCCODE, "
                      "FILENAME, REGDATE) values (7691, 2, 90100, 190000001, 251, null, 'Б-2', CURRENT_DATE, 0, 'b.pdf', "
                      "CURRENT_TIMESTAMP)"));
  auto w = Open(kContract);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Выбор ЭД"));
  const QStringList ids = Column(w->ibqMain, "ID");
  for (const char* gone : {"1204", "1205", "1206", "1301", "7690", "7691"}) EXPECT_FALSE(ids.contains(QLatin1String(gone))) << gone;
  for (const char* shown : {"1201", "1202", "1203", "1302", "1303", "1304"}) EXPECT_TRUE(ids.contains(QLatin1String(shown))) << shown;

  // The tick column: first, 25 wide, no title, check boxes over "1" and "0", nothing ticked.
  TColumnEh* flag = w->dbgMain->Columns[0];
  EXPECT_EQ(flag->FieldName().toUpper(), QStringLiteral("FLAG"));
  EXPECT_EQ(flag->Width(), 25);
  EXPECT_TRUE(flag->TitleCaption().trimmed().isEmpty());
  EXPECT_TRUE(flag->Checkboxes);
  EXPECT_EQ(flag->KeyList, (QStringList{"1", "0"}));
  TColCellParamsEh params;
  params.Row = 0;
  flag->OnGetCellParams(*flag, false, params);
  EXPECT_EQ(params.Background, w->dbgMain->palette().button().color());
  EXPECT_EQ(w->dbgMain->Columns[9]->FieldName(), QStringLiteral("STATEDOCCODENAME")) << "the state's name is the tenth";
  EXPECT_TRUE(w->dbgMain->Columns[1]->ReadOnly);

  // A parent of kind 228 chooses among the contract kinds, by code.
  QList<int> kinds;
  for (int i = 0; i < w->cbEDocCode->count(); ++i) kinds << w->cbEDocCode->itemData(i).toInt();
  EXPECT_EQ(kinds, QList<int>{54}) << "the demo's one contract kind";
  EXPECT_EQ(w->cbEDocCode->currentIndex(), -1);
  EXPECT_EQ(w->cbYear->currentData().toInt(), 2);
  EXPECT_FALSE(w->cbYear->isVisible());
  EXPECT_EQ(w->deBRegDate->Date(), clock.now().date());
}

TEST_F(PickTest, TheFilterFindsPartsOfNumbersAndNamesAndClearsByTheParentsKind) {
  auto w = Open(kContract);
  QTest::keyClicks(w->eDocN, QStringLiteral("2a"));
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  EXPECT_EQ(Column(w->ibqMain, "DOCNUM"), QStringList{"Р-12A3"});
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("DocN")).Value.toString(), QStringLiteral("%2A%"));
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("EDocCode")).Value.toInt(), -1);
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("EDocDate")).Value.toDate(), TfrmSqlFilter::EmptyDate());
  w->eDocN->clear();
  QTest::keyClicks(w->eFileName, QStringLiteral("CONTRACT_54"));
  w->cbEDocCode->setCurrentIndex(w->cbEDocCode->findData(54));
  w->cbDomenTo->setCurrentIndex(w->cbDomenTo->findData(25000));
  w->deEDocDate->SetDate(clock.now().date());
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  EXPECT_EQ(Column(w->ibqMain, "ID"), QStringList{"1304"});
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("EDocCode")).Value.toInt(), 54);
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("DomenTo")).Value.toInt(), 25000);
  EXPECT_EQ(w->ibqMain.ParamByName(QStringLiteral("EDocDate")).Value.toDate(), clock.now().date().addDays(1))
      << "the day given is part of the range";
  // Delete empties a kind's or a domain's selection.
  QTest::keyClick(w->cbDomenTo, Qt::Key_Delete);
  EXPECT_EQ(w->cbDomenTo->currentIndex(), -1);

  // "Очистить" for contract terms keeps the kind.
  w->cbDomenTo->setCurrentIndex(0);
  QTest::mouseClick(w->btnClear, Qt::LeftButton);
  EXPECT_EQ(w->cbEDocCode->currentData().toInt(), 54);
  EXPECT_EQ(w->cbDomenTo->currentIndex(), -1);
  EXPECT_TRUE(w->eFileName->text().isEmpty());
  EXPECT_FALSE(w->deEDocDate->Date().isValid());
  EXPECT_FALSE(w->deBRegDate->Date().isValid());

  // For another parent it clears every choice but the hidden year.
  auto other = Open(1201);
  other->cbEDocCode->setCurrentIndex(0);
  other->eDocN->setText(QStringLiteral("1"));
  QTest::mouseClick(other->btnClear, Qt::LeftButton);
  EXPECT_EQ(other->cbEDocCode->currentIndex(), -1);
  EXPECT_TRUE(other->eDocN->text().isEmpty());
  EXPECT_FALSE(other->deBRegDate->Date().isValid());
  EXPECT_EQ(other->cbYear->currentData().toInt(), 2);
  EXPECT_GT(other->cbEDocCode->count(), 1) << "the kinds that occur, not the contract kinds";
}

// ---- choosing

TEST_F(PickTest, ARefusedTickKeepsTheDialogOpenUntilItIsUnticked) {
  testsupport::MessageBoxAnswerer boxes;
  auto w = Open(1302);  // a termination (232): contract terms may not go under it
  EXPECT_TRUE(w->btnOKClick()) << "nothing ticked";
  EXPECT_TRUE(w->Selected.isEmpty());
  Tick(*w, kPurchase);
  Tick(*w, kOtherTerms);
  QTest::mouseClick(w->btnOK, Qt::LeftButton);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Нельзя связывать  "));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Selected.isEmpty());
  Tick(*w, kOtherTerms);
  QTest::mouseClick(w->btnOK, Qt::LeftButton);
  EXPECT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(w->Selected, QStringList{kPurchase});
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(PickTest, TheRegisterLinksTheTickedRowsAsChildren) {
  RegisterEDocWindows();
  auto reg = CreateForm<TfrmArchiveECP>(nullptr, clock);
  reg->ParamList = {QStringLiteral("EDocId=1204")};
  reg->resize(1000, 600);
  reg->show();
  reg->UpdateActions();
  ASSERT_TRUE(reg->acItemAddEdoc->isEnabled());
  testsupport::ModalAnswerer modal;
  int rows = -1;
  modal.then([&](QWidget* dialog) {
    auto* w = static_cast<TfrmEDocList*>(dialog);
    rows = w->ibqMain.RecordCount();
    Tick(*w, kTermination);
    Tick(*w, kPurchase);
    w->ibqMain.First();
    QApplication::processEvents();
    w->grab().save(testsupport::TestOutputFolder(QStringLiteral("edoc-windows")) + QStringLiteral("/edoc_pick.png"));
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
  });
  reg->acItemAddEdoc->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_GE(rows, 6);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1' and CHILD_UID in ('%2', '%3')")
                      .arg(kContractUid, kTermination, kPurchase)),
            2);

  // Cancel links nothing.
  const int links = Count(QStringLiteral("select count(*) from EDOCLINKS"));
  modal.then([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  reg->acItemAddEdoc->trigger();
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCLINKS")), links);
}

// ---- the card masks

class MaskTest : public PickTest {
 protected:
  TFormPtr<TfrmEDocMask> OpenMasks() {
    auto w = CreateForm<TfrmEDocMask>();
    w->OpenTable();
    w->resize(600, 460);
    w->show();
    QApplication::processEvents();
    return w;
  }
  QString MaskOf(int kind, int from, int to) {
    data::Query q;
    q.Database = &dm->IBDB;
    q.Transaction = &dm->IBTransactRead;
    q.SetSQL(QStringLiteral("select FILEMASK from V_EDOCDETAIL where EDOCCODE = :K and DOMENCODEFROM = :F and DOMENCODETO = :T"));
    q.ParamByName(QStringLiteral("K")).SetAsInteger(kind);
    q.ParamByName(QStringLiteral("F")).SetAsInteger(from);
    q.ParamByName(QStringLiteral("T")).SetAsInteger(to);
    q.Open();
    return q.IsEmpty() ? QStringLiteral("<none>") : q.FieldByName(QStringLiteral("FILEMASK")).AsString();
  }
  // Chooses the kind in the grid's cell as the user does: the cell's drop-down, and on.
  static void ChooseKind(TfrmEDocMask& w, const QString& name) {
    QTableView* view = w.dbgMask->view();
    const QModelIndex cell = view->model()->index(w.dbgMask->Row(), 0);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* combo = qobject_cast<QComboBox*>(view->indexWidget(cell));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findText(name));
    ASSERT_GE(combo->currentIndex(), 0) << name.toStdString();
    w.dbgMask->CommitEditor();
  }
  static void ChooseDomain(TDBLookupComboBox* box, int code) {
    const int at = box->findData(code);
    ASSERT_GE(at, 0) << code;
    box->setCurrentIndex(at);
    Q_EMIT box->activated(at);
  }
};

TEST_F(MaskTest, ANewCardIsWrittenOnlyByApplyWithTheGeneratorsId) {
  const int cards = Count(QStringLiteral("select count(*) from EDOCCARD"));
  {
    auto w = OpenMasks();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка шаблонов карточки ЭД"));
    EXPECT_EQ(w->ibdsMask.RecordCount(), cards);
    EXPECT_EQ(w->dbgMask->FooterText(1), QString::number(cards));
    EXPECT_EQ(w->dbgMask->Columns[0]->TitleCaption(), QStringLiteral("Вид ЭД"));
    EXPECT_EQ(w->dbgMask->Columns[1]->TitleCaption(), QStringLiteral("№"));
    EXPECT_FALSE(w->btnApply->isEnabled());
    w->acInsert->trigger();
    EXPECT_EQ(w->ibdsMask.FieldByName(QStringLiteral("DOMENCODEFROM")).AsInteger(), 25000);
    EXPECT_EQ(w->edFileMask->text(), QStringLiteral("*.???"));
    EXPECT_EQ(w->cbDomenFrom->currentData().toInt(), 25000);
    w->UpdateActions();
    EXPECT_TRUE(w->btnApply->isEnabled());
    ChooseKind(*w, QStringLiteral("Письмо"));
    ChooseDomain(w->cbDomenTo, 14);
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
  }
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCCARD")), cards) << "ОК without Применить stores nothing";

  auto w = OpenMasks();
  w->acInsert->trigger();
  ChooseKind(*w, QStringLiteral("Письмо"));
  EXPECT_EQ(w->ibdsMask.FieldByName(QStringLiteral("EDOCCODE")).AsInteger(), 201);
  ChooseDomain(w->cbDomenTo, 14);
  w->edFileMask->selectAll();
  QTest::keyClicks(w->edFileMask, QStringLiteral("*.doc"));
  const int next = Count(QStringLiteral("select gen_id(GEN_EDOCCARD_ID, 0) + 1 from RDB$DATABASE"));
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  EXPECT_FALSE(w->ibdsMask.UpdatesPending());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCCARD where ID = %1 and EDOCCODE = 201").arg(next)), 1);
  EXPECT_EQ(MaskOf(201, 25000, 14), QStringLiteral("*.doc")) << "the view carries the new card";
  EXPECT_EQ(w->ibdsMask.RecordCount(), cards + 1);
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("edoc-windows")) + QStringLiteral("/edoc_masks.png"));
}

TEST_F(MaskTest, TheKindOfAStoredCardStaysAndTheRequiredFieldsHold) {
  testsupport::MessageBoxAnswerer boxes;
  auto w = OpenMasks();
  ASSERT_TRUE(w->ibdsMask.Locate(QStringLiteral("EDOCCODE"), 251));
  ChooseKind(*w, QStringLiteral("Письмо"));
  ChooseDomain(w->cbDomenTo, 26000);
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCCARD where EDOCCODE = 251 and DOMENCODETO = 26000")), 1)
      << "the domain is written, the kind is not";
  EXPECT_EQ(w->ibdsMask.FieldByName(QStringLiteral("EDOCCODE")).AsInteger(), 251) << "the reopened grid's kind";
  EXPECT_EQ(w->dbgMask->Columns[0]->DisplayText(w->dbgMask->Row()), QStringLiteral("Письмо другого участника"));

  // A card without a receiver, then one without a kind, is not posted; nothing is written.
  const int cards = Count(QStringLiteral("select count(*) from EDOCCARD"));
  w->acInsert->trigger();
  ChooseKind(*w, QStringLiteral("Письмо"));
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("Домен получателя"))) << boxes.asked()[0].text.toStdString();
  EXPECT_TRUE(w->ibdsMask.Editing()) << "the user's row stays";
  w->ibdsMask.FieldByName(QStringLiteral("EDOCCODE")).Clear();
  ChooseDomain(w->cbDomenTo, 22000);
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_TRUE(boxes.asked()[1].text.contains(QStringLiteral("Вид ЭД")));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCCARD")), cards);

  // A deleted card goes with "Применить".
  w->ibdsMask.Cancel();
  ASSERT_TRUE(w->ibdsMask.Locate(QStringLiteral("EDOCCODE"), 250));
  w->acDelete->trigger();
  QTest::mouseClick(w->btnApply, Qt::LeftButton);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCCARD where EDOCCODE = 250")), 0);
  EXPECT_EQ(MaskOf(250, 25000, 1), QStringLiteral("<none>"));
}

TEST_F(MaskTest, TheOpenerShowsTheWindow) {
  RegisterEDocWindows();
  testsupport::ModalAnswerer modal;
  QString title;
  modal.then([&](QWidget* window) {
    title = window->windowTitle();
    static_cast<TfrmEDocMask*>(window)->btnOK->click();
  });
  QVariant result;
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowEDocMaskEditor"), {QStringLiteral("TfrmEDocMask")}, &result));
  EXPECT_EQ(title, QStringLiteral("Настройка шаблонов карточки ЭД"));
  EXPECT_TRUE(result.toBool());
  TWindowOpeners::Instance().Unregister(QStringLiteral("ShowEDocMaskEditor"));
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmArchiveECP"));
}

}  // namespace
