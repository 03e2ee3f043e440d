// The contract-terms register as a user drives it, offscreen over a demo database: the enabling
// of its actions, the state colours, saving a record to a file and loading files, the e-document
// register, the duplicates and agreements with the editor answered, the re-attaching through the
// pick dialog, and the pick dialog itself.
#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "common/file_dialog.h"
#include "common/message_queue.h"
#include "contracts/contract_register_rules.h"
#include "contracts/contracts_test_helpers.h"
#include "contracts/ui/contracts_add_info.h"
#include "contracts/ui/form_check_log.h"
#include "contracts/ui/form_contract_edit.h"
#include "contracts/ui/select_contracts_add_info.h"
#include "core/app_settings.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "edocs/ui/form_archive_ecp.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;
using namespace contract_register;

namespace {

const QString kGuid1001 = QStringLiteral("{C0D01001-0000-4000-8000-000000001001}");
const QString kGuid1002 = QStringLiteral("{C0D01002-0000-4000-8000-000000001002}");
const QString kGuid1006 = QStringLiteral("{C0D01006-0000-4000-8000-000000001006}");
const QString kGuid74001 = QStringLiteral("{C0D74001-0000-4000-8000-000000074001}");

QString TestFile(const char* name) {
  return testsupport::SourceDir() + QStringLiteral("/contracts/testdata/") + QLatin1String(name);
}

class ContractRegister : public ContractsFixture {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    ContractsFixture::SetUp();
    SetProgramPaths();
    dm->IBDB.open();
    grids = std::make_unique<TDMMnuGrdEh>();
  }
  void TearDown() override {
    SetFileDialogHandler(nullptr);
    w.reset();
    module.reset();
    grids.reset();
    ContractsFixture::TearDown();
  }
  // The opener's steps, shown without a modal loop.
  TfrmContractsAddInfo& Open() {
    if (!module) module = std::make_unique<TDMContractsAddInfo>(*dm);
    w = CreateForm<TfrmContractsAddInfo>();
    EXPECT_GE(module->OpenContractList(), 0);
    if (!module->ItemContr->IsOpen(false)) module->RefreshContracts();
    w->ShowStateColors();
    module->RememberCurrentContract();
    w->show();
    w->UpdateActions();
    return *w;
  }
  bool On(QAction* a) {
    w->UpdateActions();
    return a->isEnabled();
  }
  // The user puts the list on the row; the current record follows.
  void Row(TDBGridEh* grid, int id) {
    auto* table = dynamic_cast<data::MemTable*>(grid->DataSet());
    ASSERT_TRUE(table->Locate(QStringLiteral("ID"), id)) << id;
    w->SyncCurrentRecord(grid);
    ASSERT_EQ(module->MtContr.FieldByName(QStringLiteral("ID")).AsInteger(), id);
    w->UpdateActions();
  }
  int Stored(int id, const char* field = "STATECODE") {
    return Scalar(Other(), QStringLiteral("select %1 from ORVANE_CONTR where ID = %2").arg(QLatin1String(field)).arg(id)).toInt();
  }
  QString StoredText(int id, const char* field) {
    return Scalar(Other(), QStringLiteral("select %1 from ORVANE_CONTR where ID = %2").arg(QLatin1String(field)).arg(id))
        .toString();
  }
  // The newest record the generator gave (the demo's own keys from 74000 stand above it).
  int Newest() { return Scalar(Other(), QStringLiteral("select max(ID) from ORVANE_CONTR where ID < 74000")).toInt(); }
  qint64 Records() { return Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR")); }
  QString Current() { return module->MtContr.FieldByName(QStringLiteral("ID")).AsString(); }
  QStringList Texts() {
    QStringList t;
    for (const MessageBoxRequest& r : boxes.asked()) t << r.text;
    return t;
  }

  std::unique_ptr<TDMMnuGrdEh> grids;
  std::unique_ptr<TDMContractsAddInfo> module;
  TFormPtr<TfrmContractsAddInfo> w;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(ContractRegister, TheActionsFollowTheListsAndTheStatesAndClosingForgetsTheSearch) {
  // Nothing in the data set: only "Новый", "Загр. из файла" and "Отбор" act.
  dm->SetId = 7;
  Open();
  EXPECT_FALSE(module->ItemContrView->IsOpen(true));
  EXPECT_TRUE(On(w->AcNew));
  EXPECT_TRUE(On(w->ActLoadXml));
  for (QAction* a : {w->ActRefresh, w->ActSearch, w->ActFilter, w->ActEdit, w->ActDelete, w->ActCopyKI, w->ActNewDop,
                     w->ActShowReestr, w->ActGotoContr})
    EXPECT_FALSE(On(a)) << a->objectName().toStdString();
  w.reset();

  dm->SetId = 2;
  TfrmContractsAddInfo& r = Open();
  EXPECT_FALSE(r.NextYearAllowed) << "the current data set is the newest";
  const struct {
    int id, state;
  } rows[] = {{1002, 0}, {1003, 1}, {1004, 4}, {1005, 6}, {1006, 9}, {1007, -3}, {1001, -1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    Row(r.GrdView, row.id);
    EXPECT_EQ(On(r.ActNewDop), AgreementsAllowed(row.state));
    EXPECT_EQ(On(r.ActShowReestr), RegisterState(row.state));
    EXPECT_EQ(On(r.ActSaveToXMLFile), row.state == 0);
    EXPECT_EQ(On(r.ActEdit), row.state <= 0);
    EXPECT_EQ(On(r.ActSaveAsDop), KindChangeAllowed(row.state) && row.id != 1001) << "1001 has an agreement";
    EXPECT_FALSE(On(r.ActCopyKINextYear));
    EXPECT_FALSE(On(r.ActGotoContr));
  }
  for (int state : {-3, -1, 6}) EXPECT_FALSE(AgreementsAllowed(state));

  // 1001 has the agreement 1010: it is deleted (Cancel first keeps it), and 1001 may go then.
  ASSERT_EQ(Column(module->MtContrViewDop, QStringLiteral("ID")), QStringList{QStringLiteral("1010")});
  EXPECT_FALSE(On(r.ActDelete));
  EXPECT_TRUE(On(r.ActDeleteDop));
  boxes.setAnswer(mb::IDCANCEL);
  r.ActDeleteDop->trigger();
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1010")), 1);
  boxes.setAnswer(mb::IDOK);
  r.ActDeleteDop->trigger();
  EXPECT_EQ(Texts().last(), QStringLiteral("Удалить запись?  "));
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1010")), 0);
  Row(r.GrdView, 1001);
  EXPECT_TRUE(On(r.ActDelete));

  // Closing forgets the current record and both searches.
  module->ContractCondition.Text = module->ContractCondition.Fragment = QStringLiteral(" c.ID = 1002");
  module->AgreementCondition.Text = module->AgreementCondition.Fragment = QStringLiteral(" c.ID = 1010");
  r.close();
  EXPECT_TRUE(module->LastContractId.isEmpty());
  EXPECT_TRUE(module->ContractCondition.IsEmpty());
  EXPECT_TRUE(module->AgreementCondition.IsEmpty());
  EXPECT_FALSE(module->ItemContrView->IsOpen(false));
}

TEST_F(ContractRegister, TheOpenerShowsTheRegisterColouredByTheCurrentRecordAndFreesIt) {
  module = std::make_unique<TDMContractsAddInfo>(*dm);
  TfrmContractsAddInfo::RegisterOpeners();
  module->LastContractId = QStringLiteral("1004");
  module->ItemContr->Reopen();
  testsupport::ModalAnswerer modal;
  QStringList shot, titles;
  QColor pane, row;
  modal.then([&](QWidget* window) {
    auto* r = qobject_cast<TfrmContractsAddInfo*>(window);
    ASSERT_TRUE(r);
    EXPECT_EQ(frmContractsAddInfo, r);
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Краткая информация об условиях договора"));
    EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1004) << "on the current contract";
    pane = r->PanelMain->palette().color(QPalette::Window);
    // The default layout's titles.
    if (TColumnEh* days = TDMMnuGrdEh::FindColumn(r->GrdView, QStringLiteral("CONTRACT_EXECUTIONTERMDAYS")))
      titles << days->TitleCaption();
    if (TColumnEh* sum = TDMMnuGrdEh::FindColumn(r->GrdScores, QStringLiteral("TOTALSUM"))) titles << sum->TitleCaption();
    // The row's cell as the grid paints it.
    TColumnEh* column = r->GrdView->Columns[0];
    TColCellParamsEh params;
    params.Row = module->MtContrView.RecNo() - 1;
    column->OnGetCellParams(*column, false, params);
    row = params.Background;
    for (int tab = 0; tab < r->PageControl1->count(); ++tab) {
      r->PageControl1->setCurrentIndex(tab);
      const QString file = testsupport::TestOutputFolder(QStringLiteral("contracts")) +
                           QStringLiteral("/register_tab%1.png").arg(tab + 1);
      if (r->grab().save(file)) shot << file;
    }
    r->close();
  });
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmContractsAddInfo"), {QVariant::fromValue<QObject*>(nullptr)}));
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(pane, DetailsLook(4).background);
  EXPECT_EQ(row, ListRowLook(4, false).background);
  EXPECT_EQ(shot.size(), 4);
  EXPECT_EQ(titles, QStringList({"Срок исполн. (дни)", "Сумма"}));
  EXPECT_EQ(frmContractsAddInfo, nullptr);
  EXPECT_TRUE(module->LastContractId.isEmpty());
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmContractsAddInfo"));
}

TEST_F(ContractRegister, TheRowsAndTheDetailsTakeTheColoursOfTheirStates) {
  TfrmContractsAddInfo& r = Open();
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set RESIDENT = 0 where ID = 1003"));
  r.Refresh(r.GrdView);
  TColumnEh* column = r.GrdView->Columns[1];
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009}) {
    SCOPED_TRACE(id);
    Row(r.GrdView, id);
    const int state = module->MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger();
    const bool nonResident = module->MtContrView.FieldByName(QStringLiteral("RESIDENT")).AsString() == QStringLiteral("НЕТ");
    TColCellParamsEh params;
    params.Row = module->MtContrView.RecNo() - 1;
    column->OnGetCellParams(*column, false, params);
    EXPECT_EQ(params.Background, ListRowLook(state, nonResident).background);
    EXPECT_EQ(params.Foreground, ListRowLook(state, nonResident).font);
    EXPECT_EQ(r.PanelMain->palette().color(QPalette::Window), DetailsLook(state).background);
    EXPECT_EQ(r.EdState->palette().color(QPalette::Text), DetailsLook(state).font);
  }
  // The agreements' filter goes when the agreements of another contract open.
  Row(r.GrdView, 1001);
  r.ActFilterDop->setChecked(true);
  r.SwitchFilter(r.GrdViewDop, true);
  EXPECT_TRUE(r.GrdViewDop->STFilter.Visible());
  EXPECT_EQ(r.ActFilterDop->toolTip(), QStringLiteral("Снять фильтр"));
  Row(r.GrdView, 1002);
  EXPECT_FALSE(r.GrdViewDop->STFilter.Visible());
  EXPECT_FALSE(r.ActFilterDop->isChecked());
  EXPECT_EQ(r.ActFilterDop->toolTip(), QStringLiteral("Включить фильтр"));
  // The sorted column's cell is offset.
  module->SortGridByColumn(r.GrdView, column);
  Row(r.GrdView, 1004);
  TColCellParamsEh params;
  params.Row = module->MtContrView.RecNo() - 1;
  column->OnGetCellParams(*column, false, params);
  EXPECT_EQ(params.Background, SortedCellBackground(ListRowLook(4, false).background, QColor()));
  EXPECT_EQ(r.GrdView->palette().color(QPalette::Base), QColor(253, 248, 236));
  // A printable character opens the search box; Shift+Down goes to the agreements.
  int numberColumn = -1;
  TDMMnuGrdEh::FindColumn(r.GrdView, QStringLiteral("CONTRACT_NUM"), &numberColumn);
  ASSERT_GE(numberColumn, 0);
  r.GrdView->SetSelectedIndex(numberColumn);
  QTest::keyClick(r.GrdView->view(), Qt::Key_7);
  ASSERT_TRUE(TFdbgSearch::Current());
  TFdbgSearch::Current()->close();
  r.activateWindow();
  if (QTest::qWaitForWindowActive(&r)) {
    r.GrdView->setFocus();
    QTest::keyClick(r.GrdView->view(), Qt::Key_Down, Qt::ShiftModifier);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == r.GrdViewDop || r.GrdViewDop->isAncestorOf(focus));
  }
  EXPECT_EQ(r.GrdViewDop->palette().color(QPalette::Base), QColor(241, 247, 241));
}

TEST_F(ContractRegister, ARefreshThatFailsGivesTheListsTheirControlsBack) {
  TfrmContractsAddInfo& r = Open();
  Row(r.GrdView, 1003);
  module->ListCol.FindList(QStringLiteral("contrview"))->List = {QStringLiteral("select NOTHING from NOWHERE where 1=1")};
  r.ActRefresh->trigger();
  EXPECT_FALSE(module->MtContrView.ControlsDisabled());
  EXPECT_FALSE(module->MtContrViewDop.ControlsDisabled());
  EXPECT_FALSE(boxes.asked().isEmpty()) << "the data list told the error";
  EXPECT_FALSE(On(r.ActEdit));
  EXPECT_TRUE(On(r.AcNew));
}

TEST_F(ContractRegister, SavingToAFileProposesAFreeNameAsksBeforeReplacingAndWritesNoGuids) {
  TfrmContractsAddInfo& r = Open();
  r.XmlFolder = dir.path();
  Row(r.GrdView, 1003);
  EXPECT_FALSE(On(r.ActSaveToXMLFile)) << "state 1";
  Row(r.GrdView, 1002);
  ASSERT_TRUE(On(r.ActSaveToXMLFile));
  QList<FileDialogRequest> asked;
  QString answer;
  SetFileDialogHandler([&](const FileDialogRequest& q) -> std::optional<FileDialogResult> {
    asked << q;
    if (answer.isNull()) return std::nullopt;
    return FileDialogResult{answer.isEmpty() ? q.fileName : answer};
  });
  const QString first = dir.file(QStringLiteral("KI_1900000010001.xml"));
  answer = QStringLiteral("");
  r.ActSaveToXMLFile->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].fileName, first);
  EXPECT_EQ(asked[0].filter, QStringLiteral("*.xml|*.xml|*.*|*.*"));
  ASSERT_TRUE(QFileInfo::exists(first));
  QFile written(first);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  written.close();
  EXPECT_TRUE(bytes.contains("<ContrGUID/>")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("<ParentContrGUID/>"));
  EXPECT_FALSE(bytes.contains(kGuid1002.toLatin1()));
  EXPECT_EQ(Texts().last(), QStringLiteral("Документ сохранен в файл: \r\n") + first + QStringLiteral("  "));

  // The next proposal is 0002; the existing file chosen asks, and Cancel writes nothing.
  QFile mark(first);
  ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
  mark.write("kept");
  mark.close();
  answer = first;
  boxes.setAnswer(mb::IDCANCEL);
  r.ActSaveToXMLFile->trigger();
  EXPECT_EQ(asked[1].fileName, dir.file(QStringLiteral("KI_1900000010002.xml")));
  EXPECT_EQ(boxes.asked().last().text,
            QStringLiteral("Файл ") + first + QStringLiteral(" уже существует.\n\rЗаменить?  "));
  EXPECT_EQ(boxes.asked().last().flags & mb::ICONWARNING, mb::ICONWARNING);
  QFile kept(first);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("kept"));
  boxes.setAnswer(mb::IDOK);

  // A name without the extension gets it; a folder that is gone becomes the program folder.
  answer = dir.file(QStringLiteral("chosen"));
  r.ActSaveToXMLFile->trigger();
  EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("chosen.xml"))));
  r.XmlFolder = dir.file(QStringLiteral("gone"));
  answer = QString();
  r.ActSaveToXMLFile->trigger();
  EXPECT_EQ(asked.last().initialDir, ProgramFolder());
}

TEST_F(ContractRegister, LoadingThreeFilesLogsEachAndLeavesTheOwnersRecordCurrent) {
  TfrmContractsAddInfo& r = Open();
  MessageQueue.Reset();
  QList<std::pair<int, QString>> lines;
  MessageQueue.SetSink([&lines](int kind, const QString& text) { lines << std::pair{kind, text}; });
  MessageQueue.Start();
  // The filter row was on before the load.
  r.ActFilter->setChecked(true);
  r.SwitchFilter(r.GrdView, true);
  const QStringList files = {TestFile("ki_owner.1300"), TestFile("ki_other.1300"), TestFile("ki_not_contract.1300")};
  FileDialogRequest asked;
  SetFileDialogHandler([&](const FileDialogRequest& q) -> std::optional<FileDialogResult> {
    asked = q;
    return FileDialogResult{files.first(), 1, files};
  });
  const qint64 before = Records();
  ASSERT_TRUE(On(r.ActLoadXml));
  r.ActLoadXml->trigger();
  MessageQueue.Drain();
  MessageQueue.Reset();
  EXPECT_TRUE(asked.multiple);
  EXPECT_EQ(asked.filter, QStringLiteral("*.1300|*.1300|*.*|*.*"));
  const QString other = QStringLiteral("Файл не загружен.\n\rПредназначен для другой организации.");
  const QString format = QStringLiteral("Файл не загружен.\n\rНеверный формат загружаемого документа.");
  // The main log's kinds: 1 notice, 0 plain, 2 error.
  const QList<std::pair<int, QString>> expected = {
      {1, LoadNoticeLine(files[0])}, {0, QStringLiteral(" - успешно.")}, {1, LoadNoticeLine(files[1])},
      {2, other},                    {1, LoadNoticeLine(files[2])},       {2, format},
  };
  EXPECT_EQ(lines, expected);
  QStringList errors;
  for (const MessageBoxRequest& b : boxes.asked())
    if (b.flags & mb::ICONERROR) errors << b.text;
  EXPECT_EQ(errors, QStringList({other + QStringLiteral("  "), format + QStringLiteral("  ")}));
  EXPECT_EQ(Records(), before + 1);
  EXPECT_EQ(module->MtContr.FieldByName(QStringLiteral("CONTRACT_NUM")).AsString(), QStringLiteral("KI-1"));
  EXPECT_EQ(module->MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger(), -3);
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsString(), Current());
  EXPECT_FALSE(r.GrdView->STFilter.Visible());
  EXPECT_FALSE(module->MtContrView.Filtered());
  EXPECT_FALSE(r.ActFilter->isChecked());
  EXPECT_EQ(r.ActFilter->toolTip(), QStringLiteral("Включить фильтр"));

  // A cancelled dialog loads nothing.
  SetFileDialogHandler([](const FileDialogRequest&) -> std::optional<FileDialogResult> { return std::nullopt; });
  r.ActLoadXml->trigger();
  EXPECT_EQ(Records(), before + 1);
}

TEST_F(ContractRegister, TheRegisterOfTheEDocumentOrItsAbsenceOnTheRowTheUserChose) {
  TfrmContractsAddInfo& r = Open();
  // 1003 has no e-document: its checks pass, it goes back to 0.
  Row(r.GrdView, 1003);
  ASSERT_TRUE(On(r.ActShowReestr));
  r.ActShowReestr->trigger();
  EXPECT_EQ(Stored(1003), 0);
  EXPECT_EQ(Texts().last(), QStringLiteral("ЭД отсутствует в базе !!!  "));
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1003) << "refreshed on its row";

  // A row move and at once "Реестр ЭД": the record of the new row, one that now fails.
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set CONTRACT_NUM = null where ID = 1006"));
  r.Refresh(r.GrdView);
  Row(r.GrdView, 1004);
  ASSERT_TRUE(module->MtContrView.Locate(QStringLiteral("ID"), 1006));
  EXPECT_EQ(Current(), QStringLiteral("1004")) << "the details still show the row before";
  r.ShowReestr(r.GrdView);
  EXPECT_EQ(Stored(1006), -1);
  EXPECT_EQ(Stored(1004), 4) << "the record shown before the move is left alone";

  // With the e-document there, the register opens on that one e-document.
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set CONTR_GUID = '{D0C00001-0000-4000-8000-000000001004}' where ID = 1005"));
  r.Refresh(r.GrdView);
  int shown = 0, rows = -1;
  module->ShowArchiveWindow = [&](TfrmArchiveECP& a) {
    ++shown;
    if (!a.ibqMain.Active()) a.ibqMain.Open();
    rows = a.ibqMain.RecordCount();
  };
  Row(r.GrdView, 1005);
  ASSERT_TRUE(On(r.ActShowReestr));
  r.ActShowReestr->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Stored(1005), 6);
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1005);
}

TEST_F(ContractRegister, DuplicatesOpenTheEditorOrAreStoredIntoTheNextYear) {
  TfrmContractsAddInfo& r = Open();
  QStringList captions;
  bool store = false;
  QString guid = QStringLiteral("-"), parent = QStringLiteral("-");
  int state = 99, items = -1;
  r.RunEditor = [&](TfrmContractsAddInfoEdit& e) {
    captions << e.windowTitle();
    state = module->MtContr.FieldByName(QStringLiteral("STATECODE")).AsInteger();
    guid = module->MtContr.FieldByName(QStringLiteral("CONTR_GUID")).AsString();
    parent = module->MtContr.FieldByName(QStringLiteral("PARENTCONTRGUID")).AsString();
    items = module->MtContrItems.RecordCount();
    e.ShowLog = [](TfrmContractsAddInfoLog&) {};
    if (store) {
      EXPECT_TRUE(e.SaveDoc());
    }
  };
  const qint64 before = Records();
  Row(r.GrdView, 1002);
  r.ActCopyKI->trigger();
  ASSERT_EQ(captions.size(), 1);
  EXPECT_EQ(captions[0], QStringLiteral("Краткая информация об условиях договора - НОВЫЙ (Копия)"));
  EXPECT_EQ(state, 0);
  EXPECT_TRUE(guid.isEmpty());
  EXPECT_TRUE(parent.isEmpty());
  EXPECT_EQ(items, 1);
  EXPECT_EQ(Records(), before) << "not stored";
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1002);
  EXPECT_EQ(Current(), QStringLiteral("1002"));
  store = true;
  r.ActCopyKI->trigger();
  EXPECT_EQ(Records(), before + 1);
  const int copy = Newest();
  EXPECT_GT(copy, 1010);
  EXPECT_FALSE(StoredText(copy, "CONTR_GUID").isEmpty());
  EXPECT_NE(StoredText(copy, "CONTR_GUID"), kGuid1002);
  EXPECT_EQ(StoredText(copy, "CONTRACT_NUM"), QStringLiteral("2"));
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), copy) << "the list on the stored copy";

  // The next year: a set after the current one.
  Exec(Other(), QStringLiteral("insert into DATASET (SETID, DYEAR, NAME, BUDGET) values (3, EXTRACT(YEAR FROM CURRENT_DATE) + 1, 'Следующий год', 0)"));
  w.reset();
  TfrmContractsAddInfo& n = Open();
  n.RunEditor = r.RunEditor;
  ASSERT_TRUE(n.NextYearAllowed);
  Row(n.GrdView, 1002);
  ASSERT_TRUE(On(n.ActCopyKINextYear));
  const int editors = captions.size();
  n.ActCopyKINextYear->trigger();
  EXPECT_EQ(captions.size(), editors) << "no editor";
  const int next = Newest();
  EXPECT_EQ(Stored(next, "SETID"), 3);
  EXPECT_EQ(Stored(next), -1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS where MASTER_ID = %1").arg(next)), 1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRPAY where MASTER_ID = %1").arg(next)), 2);
  const int year = QDate::currentDate().year() + 1;
  EXPECT_EQ(Texts().last(), QStringLiteral("Копия документа создана в %1 году.\r\n№ (ID) = %2 в состоянии \"ОШИБОЧНЫЙ\".  ")
                                .arg(year)
                                .arg(next));
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1002) << "the list stays on its row";
  EXPECT_EQ(Current(), QStringLiteral("1002"));

  // A refused store shows no message and leaves no record.
  Exec(Other(), QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('ORVANE_CONTR', 0)"));
  const qint64 stored = Records();
  const qsizetype asked = boxes.asked().size();
  n.ActCopyKINextYear->trigger();
  EXPECT_EQ(Records(), stored);
  for (qsizetype i = asked; i < boxes.asked().size(); ++i)
    EXPECT_FALSE(boxes.asked()[i].text.startsWith(QStringLiteral("Копия документа"))) << boxes.asked()[i].text.toStdString();
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1002);
}

TEST_F(ContractRegister, TheEditorOpensInEachModeWithItsCaptionAndKindAndTheFontIsKept) {
  TfrmContractsAddInfo& r = Open();
  struct Seen {
    QString caption, kind;
    QColor colour;
    QVariant resident, typeDays;
    bool modified;
  };
  QList<Seen> seen;
  bool store = false;
  r.RunEditor = [&](TfrmContractsAddInfoEdit& e) {
    seen << Seen{e.windowTitle(), e.LbTypeContr->text(), e.LbTypeContr->palette().color(QPalette::Window),
                 module->MtContr.FieldByName(QStringLiteral("RESIDENT")).Value(),
                 module->MtContr.FieldByName(QStringLiteral("TYPE_DAYS")).Value(), e.Modified};
    e.ShowLog = [](TfrmContractsAddInfoLog&) {};
    if (store) {
      EXPECT_TRUE(e.SaveDoc());
    }
  };
  const qint64 before = Records();
  r.AcNew->trigger();
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].caption, QStringLiteral("Краткая информация об условиях договора - НОВЫЙ"));
  EXPECT_EQ(seen[0].kind, QStringLiteral("ДОГОВОР"));
  EXPECT_EQ(seen[0].colour, QColor(253, 248, 236));
  EXPECT_EQ(seen[0].resident.toInt(), -1);
  EXPECT_EQ(seen[0].typeDays.toInt(), -1);
  EXPECT_EQ(Records(), before) << "closed without storing";
  EXPECT_TRUE(module->ItemContrView->IsOpen(true)) << "the list refreshed";

  // A record loaded from a file counts as changed; a stored edit keeps the list on it.
  Row(r.GrdView, 1007);
  r.ActEdit->trigger();
  EXPECT_EQ(seen[1].caption, QStringLiteral("Краткая информация об условиях договора - РЕДАКТИРОВАНИЕ"));
  EXPECT_TRUE(seen[1].modified);
  store = true;
  Row(r.GrdView, 1002);
  r.ActEdit->trigger();
  EXPECT_FALSE(seen[2].modified);
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1002);
  Row(r.GrdView, 1001);
  Row(r.GrdViewDop, 1010);
  r.ActEditDop->trigger();
  EXPECT_EQ(seen[3].caption, QStringLiteral("Краткая информация об условиях договора - РЕДАКТИРОВАНИЕ (доп соглашение)"));
  EXPECT_EQ(seen[3].kind, QStringLiteral("ДОП. СОГЛАШЕНИЕ"));
  EXPECT_EQ(seen[3].colour, QColor(241, 247, 241));
  EXPECT_EQ(module->MtContrViewDop.FieldByName(QStringLiteral("ID")).AsInteger(), 1010);
  EXPECT_EQ(module->Listener, &r) << "the register listens again once the editor is gone";
  EXPECT_EQ(r.GrdScores->DataSource(), &module->DSContrItems);

  // "Средний" is checked again the next time.
  EXPECT_TRUE(r.NFontSmall->isChecked());
  r.NFontMedium->trigger();
  EXPECT_EQ(module->FontSize, 10);
  r.close();
  w.reset();
  TfrmContractsAddInfo& next = Open();
  EXPECT_TRUE(next.NFontMedium->isChecked());
  EXPECT_FALSE(next.NFontSmall->isChecked());
}

TEST_F(ContractRegister, NewAgreementsCopyTheLatestOrTheContractAndDeletingTakesTheRows) {
  TfrmContractsAddInfo& r = Open();
  QStringList captions, numbers, parents;
  r.RunEditor = [&](TfrmContractsAddInfoEdit& e) {
    captions << e.windowTitle();
    numbers << module->MtContr.FieldByName(QStringLiteral("CONTRACT_NUM")).AsString();
    parents << module->MtContr.FieldByName(QStringLiteral("PARENTCONTRGUID")).AsString();
    EXPECT_EQ(e.LbTypeContr->text(), QStringLiteral("ДОП. СОГЛАШЕНИЕ"));
    e.ShowLog = [](TfrmContractsAddInfoLog&) {};
    EXPECT_TRUE(e.SaveDoc());
  };
  // 74001's agreements: 01.02, and 74003 and 74004 both on 01.03.
  Row(r.GrdView, 74001);
  ASSERT_EQ(module->MtContrViewDop.RecordCount(), 3);
  ASSERT_TRUE(On(r.ActNewDop));
  r.ActNewDop->trigger();
  ASSERT_EQ(captions.size(), 1);
  EXPECT_EQ(captions[0], QStringLiteral("Краткая информация об условиях договора - НОВЫЙ (доп. соглашение копия)"));
  EXPECT_EQ(numbers[0], QStringLiteral("74/3")) << "the higher ID of the latest date";
  EXPECT_EQ(parents[0], kGuid74001);
  EXPECT_EQ(module->MtContrViewDop.RecordCount(), 4);
  const int added = Newest();
  EXPECT_EQ(StoredText(added, "PARENTCONTRGUID"), kGuid74001);
  EXPECT_EQ(Current(), QString::number(added)) << "the new agreement is the current record";

  // Without agreements the contract itself is copied.
  Row(r.GrdView, 1002);
  ASSERT_EQ(module->MtContrViewDop.RecordCount(), 0);
  r.ActNewDop->trigger();
  ASSERT_EQ(captions.size(), 2);
  EXPECT_EQ(captions[1], QStringLiteral("Краткая информация об условиях договора - НОВЫЙ (доп. соглашение)"));
  EXPECT_EQ(numbers[1], QStringLiteral("2"));
  EXPECT_EQ(parents[1], kGuid1002);
  EXPECT_EQ(Column(module->MtContrViewDop, QStringLiteral("CONTRACT_NUM")), QStringList{QStringLiteral("2")});

  // Deleting a contract takes its classification and payment rows with it.
  Row(r.GrdView, 1009);
  ASSERT_TRUE(On(r.ActDelete));
  r.ActDelete->trigger();
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1009")), 0);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRACTITEMS where MASTER_ID = 1009")), 0);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTRPAY where MASTER_ID = 1009")), 0);
  EXPECT_NE(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1009);
}

TEST_F(ContractRegister, RecordsAreReattachedThroughThePickDialogAndBack) {
  TfrmContractsAddInfo& r = Open();
  QString excluded;
  r.PickContract = [&](const QString& exclude, QString& guid, QString& id) {
    excluded = exclude;
    guid = kGuid1006;
    id = QStringLiteral("1006");
    return true;
  };
  Row(r.GrdView, 1002);
  ASSERT_TRUE(On(r.ActSaveAsDop));
  r.ActSaveAsDop->trigger();
  EXPECT_EQ(excluded, QStringLiteral("1002"));
  EXPECT_EQ(StoredText(1002, "PARENTCONTRGUID"), kGuid1006);
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1006);
  EXPECT_EQ(module->MtContrViewDop.FieldByName(QStringLiteral("ID")).AsInteger(), 1002);
  EXPECT_EQ(Current(), QStringLiteral("1002"));

  // And back: a contract again, the list on it.
  ASSERT_TRUE(On(r.ActSaveAsContr));
  r.ActSaveAsContr->trigger();
  EXPECT_TRUE(StoredText(1002, "PARENTCONTRGUID").isEmpty());
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from ORVANE_CONTR where ID = 1002 and PARENTCONTRGUID is null")), 1);
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1002);

  // A refused store leaves the record a contract in the refreshed lists.
  Exec(Other(), QStringLiteral("insert into TEST_REFUSED_UPDATE (TABLE_NAME, DOCID) values ('ORVANE_CONTR', 1002)"));
  Row(r.GrdView, 1002);
  r.ActSaveAsDop->trigger();
  EXPECT_TRUE(StoredText(1002, "PARENTCONTRGUID").isEmpty());
  EXPECT_TRUE(Column(module->MtContrView, QStringLiteral("ID")).contains(QStringLiteral("1002")));
  EXPECT_FALSE(Column(module->MtContrViewDop, QStringLiteral("ID")).contains(QStringLiteral("1002")));
}

TEST_F(ContractRegister, ShowingTheContractOfAFoundAgreementBindsItsGuid) {
  // The contract's GUID holds an apostrophe.
  const QString odd = QStringLiteral("{C0D'1001}");
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set CONTR_GUID = '{C0D''1001}' where ID = 1001"));
  Exec(Other(), QStringLiteral("update ORVANE_CONTR set PARENTCONTRGUID = '{C0D''1001}' where ID = 1010"));
  TfrmContractsAddInfo& r = Open();
  module->ShowSearchWindow = [this](bool agreements, bool& currentSet) {
    EXPECT_TRUE(agreements);
    currentSet = true;
    module->MtSearch.Edit();
    module->MtSearch.FieldByName(QStringLiteral("UPPER(c.CONTRACT_NUM) like")).SetAsString(QStringLiteral("1/1"));
    module->MtSearch.Post();
    return true;
  };
  auto* search = r.findChild<QAction*>(QStringLiteral("ActSqlSearchDop"));
  ASSERT_TRUE(search);
  search->trigger();
  EXPECT_EQ(module->MtContrView.RecordCount(), 0);
  EXPECT_EQ(Column(module->MtContrViewDop, QStringLiteral("ID")), QStringList{QStringLiteral("1010")});
  ASSERT_TRUE(On(r.ActGotoContr));
  r.ActGotoContr->trigger();
  EXPECT_EQ(Column(module->MtContrView, QStringLiteral("ID")), QStringList{QStringLiteral("1001")});
  EXPECT_EQ(module->MtContrView.FieldByName(QStringLiteral("CONTR_GUID")).AsString(), odd);
  EXPECT_EQ(module->MtContrViewDop.FieldByName(QStringLiteral("ID")).AsInteger(), 1010);
  EXPECT_TRUE(module->ItemContrView->LoggedSQL.join(u' ').contains(QStringLiteral("c.CONTR_GUID = '") + odd + u'\''));
  // The list keeps that selection when refreshed.
  r.Refresh(r.GrdView);
  EXPECT_EQ(Column(module->MtContrView, QStringLiteral("ID")), QStringList{QStringLiteral("1001")});
  EXPECT_FALSE(On(r.ActGotoContr));
}

class ContractPick : public ContractRegister {
 protected:
  // SelectContract with the dialog answered.
  QStringList Pick(const QString& exclude, std::function<void(TfrmSelectContractsAddInfo&)> answer, QString* id = nullptr) {
    testsupport::ModalAnswerer modal;
    QStringList offered;
    modal.then([&](QWidget* window) {
      auto* d = qobject_cast<TfrmSelectContractsAddInfo*>(window);
      ASSERT_TRUE(d);
      offered = Column(d->MtContrView, QStringLiteral("ID"));
      d->MtContrView.First();
      d->UpdateActions();
      answer(*d);
    });
    QString guid, contrId;
    TfrmSelectContractsAddInfo::SelectContract(exclude, guid, contrId);
    EXPECT_EQ(modal.answered(), 1);
    if (id) *id = contrId;
    chosen = guid;
    return offered;
  }
  QString chosen;
};

TEST_F(ContractPick, OffersTheReceivedContractsOfEverySetWithoutTheExcludedOne) {
  module = std::make_unique<TDMContractsAddInfo>(*dm);
  QString id;
  const QStringList all = Pick(QString(), [](TfrmSelectContractsAddInfo& d) { d.BtnSelect->click(); }, &id);
  EXPECT_EQ(all, QStringList({"1003", "1004", "1006", "74001", "74010", "74011", "74012"}));
  EXPECT_EQ(id, QStringLiteral("1003"));
  EXPECT_EQ(chosen, QStringLiteral("{C0D01003-0000-4000-8000-000000001003}"));
  const QStringList without = Pick(QStringLiteral("1006"), [](TfrmSelectContractsAddInfo& d) {
    // A double click chooses nothing.
    d.GrdView->OnDblClick(*d.GrdView);
    EXPECT_TRUE(d.isVisible());
    // "Обновить" keeps the sort and the row.
    d.MtContrView.SortOn(QStringLiteral("CONTRACT_NUM"), true, true);
    d.MtContrView.Locate(QStringLiteral("ID"), 1004);
    d.ActRefresh->trigger();
    EXPECT_EQ(d.MtContrView.SortFields, QStringLiteral("CONTRACT_NUM"));
    EXPECT_TRUE(d.MtContrView.SortDescending);
    EXPECT_EQ(d.MtContrView.FieldByName(QStringLiteral("ID")).AsInteger(), 1004);
    EXPECT_EQ(d.CurrentId, QStringLiteral("1004"));
    EXPECT_EQ(d.MtContrSel.FieldByName(QStringLiteral("ID")).AsInteger(), 1004) << "the details follow";
    // The filter row switches the button's hint.
    d.ActFilter->trigger();
    EXPECT_EQ(d.ActFilter->toolTip(), QStringLiteral("Снять фильтр"));
    d.ActFilter->trigger();
    EXPECT_EQ(d.ActFilter->toolTip(), QStringLiteral("Включить фильтр"));
    d.BtnCancel->click();
  });
  EXPECT_FALSE(without.contains(QStringLiteral("1006")));
  EXPECT_EQ(without.size(), all.size() - 1);
  EXPECT_TRUE(chosen.isEmpty());

  // None to offer: "Выбрать" is disabled, and the close box gives nothing.
  dm->Organization = 4242;
  const QStringList none = Pick(QString(), [](TfrmSelectContractsAddInfo& d) {
    EXPECT_FALSE(d.BtnSelect->isEnabled());
    EXPECT_FALSE(d.ActFilter->isEnabled());
    d.close();
  }, &id);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_TRUE(id.isEmpty());
}

}  // namespace
