// The e-document register offscreen over the demo database with the tests' recording SEL_EDOC:
// the parameters it passes, the number condition, the linked list on the injected clock, linking
// and unlinking, the panel under the row, the filter dialog, the openers and a screenshot.
#include "edocs/ui/form_archive_ecp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "common/logsink.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "data/field.h"
#include "edocs/ui/edoc_windows.h"
#include "edocs/ui/form_archive_ecp_filter.h"
#include "edocs/ui/select_edoc.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

const QDate kNoBound(1899, 12, 30);

// The debug lines of the window while it lives.
struct DebugLines {
  static QStringList& lines() {
    static QStringList l;
    return l;
  }
  DebugLines() {
    lines().clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtDebugMsg) lines() << text;
    });
  }
  ~DebugLines() { qInstallMessageHandler(previous); }
  QtMessageHandler previous;
};

struct Call {
  QVariantMap values;
  QVariant operator[](const char* name) const { return values.value(QLatin1String(name)); }
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    ShowUnkSetting = -1;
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

  TFormPtr<TfrmArchiveECP> Open(const QStringList& lines = {}) {
    auto w = CreateForm<TfrmArchiveECP>(nullptr, clock);
    w->ParamList = lines;
    w->resize(1000, 600);
    w->show();
    w->UpdateActions();
    return w;
  }
  // SEL_EDOC's calls in this attachment, the last first, read in the register's transaction
  // (which its open query holds).
  QList<Call> Calls() {
    data::Query q;
    q.Database = &dm->IBDB;
    q.Transaction = &dm->IBTransactRead;
    q.SetSQL(QStringLiteral("select * from SEL_EDOC_CALLS order by ID desc"));
    q.Open();
    QList<Call> calls;
    for (q.First(); !q.Eof(); q.Next()) {
      Call c;
      for (int i = 0; i < q.FieldCount(); ++i) c.values.insert(q.GetField(i)->FieldName(), q.GetField(i)->Value());
      calls << c;
    }
    return calls;
  }
  static QStringList Column(data::DataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QLatin1String(field)).AsString();
    return out;
  }
  static void GoId(data::DataSet& ds, int id) { ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), id)) << id; }
  // Lets the links timer run out on the manual clock.
  void FireLinks(TfrmArchiveECP& w) {
    clock.advanceMs(301);
    w.TimerLinksTick();
  }
  static void Tab(TfrmArchiveECP& w, int index) {
    if (w.tbcMain->currentIndex() != index) w.tbcMain->setCurrentIndex(index);  // the change reopens
    else w.tbcMainChange();
  }

  ManualClock clock{QDateTime::currentDateTime()};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  Vossel library{testsupport::BinDir() + QStringLiteral("/libvossel.so")};
};

// ---- parameters

TEST_F(ArchiveTest, TheCallersLinesWinOverTheFilterAndDropTheLowerBounds) {
  auto w = Open({QStringLiteral("EDocId=1201"), QStringLiteral("FinId=7")});
  EXPECT_EQ(w->tbcMain->currentIndex(), 2);
  EXPECT_EQ(w->tbcMain->tabText(2), QStringLiteral("Все"));
  const QList<Call> calls = Calls();
  ASSERT_FALSE(calls.isEmpty());
  const Call& c = calls.first();
  EXPECT_EQ(c["FLAG"].toInt(), 1);
  EXPECT_EQ(c["EDOCID"].toInt(), 1201);
  EXPECT_EQ(c["FINID"].toInt(), 7);
  EXPECT_EQ(c["BDOCDATE"].toDateTime().date(), kNoBound);
  EXPECT_EQ(c["BREGDATE"].toDateTime().date(), kNoBound);
  EXPECT_EQ(c["SETID"].toInt(), 2);
  EXPECT_EQ(c["OWNERID"].toInt(), dm->GetOwnerId());
  EXPECT_EQ(c["USERNAME"].toString().trimmed(), dm->CurrentUserName());
  EXPECT_EQ(c["FUNK"].toInt(), ShowUnkSetting);
  EXPECT_EQ(ShowUnkSetting, 0) << "the filter's creation settled the setting";
}

TEST_F(ArchiveTest, TheFilterAndTheTabsReachSelEDoc) {
  auto w = Open();
  TfrmArchiveECPFilter* f = w->GetArchiveFilter();
  const QList<std::pair<int, int>> tabs = {{0, 0}, {1, -1}, {2, 1}};
  for (const auto& [tab, flag] : tabs) {
    Tab(*w, tab);
    const Call c = Calls().first();
    EXPECT_EQ(c["FLAG"].toInt(), flag) << tab;
    EXPECT_EQ(c["EDOCID"].toInt(), -1);
    EXPECT_EQ(c["FINID"].toInt(), 90100) << "the filter's finance body";
    EXPECT_EQ(c["BDOCDATE"].toDateTime().date(), clock.now().date());
  }
  f->deEDocDate->SetDate(QDate(2024, 3, 10));
  ShowUnkSetting = 1;
  w->tbcMainChange();
  const Call c = Calls().first();
  EXPECT_EQ(c["EDOCDATE"].toDateTime().date(), QDate(2024, 3, 11)) << "the upper bound takes the whole day";
  EXPECT_EQ(c["EREGDATE"].toDateTime().date(), kNoBound);
  EXPECT_EQ(c["FUNK"].toInt(), 1);
  EXPECT_EQ(c["EDOCCODE"].toInt(), -1);
}

// ---- the number condition

TEST_F(ArchiveTest, TheNumberConditionBindsTheTypedNumber) {
  DebugLines debug;
  auto w = Open();
  TfrmArchiveECPFilter* f = w->GetArchiveFilter();
  f->cbEDocCode->setCurrentIndex(f->cbEDocCode->findData(31));
  ASSERT_GE(f->cbEDocCode->currentIndex(), 0);
  const struct {
    QRadioButton* radio;
    const char* number;
    QStringList shown;
    const char* literal;
  } cases[] = {
      {f->RbNumBefo, "12", {"12", "125", "12'5"}, "1=1 and (DOCNUM LIKE '12%')"},
      {f->RbNumEnd, "12", {"12", "312"}, "1=1 and (DOCNUM LIKE '%12')"},
      {f->RbNumEq, "12", {"12"}, "1=1 and (DOCNUM = '12')"},
      {f->RbNumCont, "12'", {"12'5"}, "1=1 and (DOCNUM LIKE '%12'%')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    w->ibqMain.SetSQL(w->SavedSQL);
    c.radio->setChecked(true);
    f->EdNumber->setText(QString::fromUtf8(c.number));
    debug.lines().clear();
    Tab(*w, 2);
    QStringList shown = Column(w->ibqMain, "DOCNUM");
    shown.sort();
    QStringList expected = c.shown;
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(debug.lines().contains(QString::fromUtf8(c.literal))) << debug.lines().join(u'|').toStdString();
    // Each reopening repeats the condition and shows the same rows.
    for (int again = 0; again < 2; ++again) {
      w->tbcMainChange();
      QStringList rows = Column(w->ibqMain, "DOCNUM");
      rows.sort();
      EXPECT_EQ(rows, expected) << again;
    }
    EXPECT_EQ(w->ibqMain.Text().count(QStringLiteral("DOCNUMTEXT")), 3);
  }
}

// ---- linked list and linking

TEST_F(ArchiveTest, TheLinkedListWaitsForTheRowToStopMoving) {
  auto w = Open({QStringLiteral("FinId=90100")});
  Tab(*w, 2);
  int reopened = 0;
  w->ibqEDocItems.AfterOpen = [&](data::DataSet&) { ++reopened; };
  FireLinks(*w);
  ASSERT_EQ(reopened, 1);
  reopened = 0;
  w->ibqMain.First();
  for (int i = 0; i < 10; ++i) {
    i % 2 ? w->ibqMain.Prior() : w->ibqMain.Next();
    clock.advanceMs(30);
    w->TimerLinksTick();
  }
  EXPECT_EQ(reopened, 0);
  clock.advanceMs(269);
  w->TimerLinksTick();
  EXPECT_EQ(reopened, 0) << "299 ms after the last change";
  clock.advanceMs(1);
  w->TimerLinksTick();
  EXPECT_EQ(reopened, 1);
  clock.advanceMs(1000);
  w->TimerLinksTick();
  EXPECT_EQ(reopened, 1) << "one shot";

  // A failing reopening is an error line, and the timer stays stopped.
  RecordingLogSink log;
  w->ibqEDocItems.SetSQL(QStringLiteral("select * from NO_SUCH_TABLE where UID = :UID and :FUNK = 0"));
  w->ibqMain.Next();
  FireLinks(*w);
  EXPECT_EQ(log.errors.size(), 1);
  EXPECT_FALSE(w->TimerLinks.Pending());
}

TEST_F(ArchiveTest, AnEmptyRegisterLeavesTheListClosedAndThePanelOff) {
  auto w = Open({QStringLiteral("EDocId=999999")});
  EXPECT_TRUE(w->ibqMain.IsEmpty());
  FireLinks(*w);
  EXPECT_FALSE(w->ibqEDocItems.Active());
  EXPECT_FALSE(w->dbgMain->RowDetailPanel.Active());
  EXPECT_FALSE(w->acItemAddEdoc->isEnabled());
}

TEST_F(ArchiveTest, LinkingAddsTheChosenChildrenAndUnlinkingRemovesAnUnsentLink) {
  QVariantMap given;
  QString refusal;
  int parentKind = 0;
  SelectEDocHook() = [&](int kind, const QVariantMap& params, const QString& text, QStringList& uids) {
    parentKind = kind;
    given = params;
    refusal = text;
    uids = {QStringLiteral("{D0C00001-0000-4000-8000-000000001002}"), QStringLiteral("{D0C00001-0000-4000-8000-000000001003}")};
    return true;
  };
  auto w = Open({QStringLiteral("EDocId=1201")});
  FireLinks(*w);
  ASSERT_TRUE(w->ibqEDocItems.Active());
  EXPECT_TRUE(w->ibqEDocItems.IsEmpty());
  w->UpdateActions();
  ASSERT_TRUE(w->acItemAddEdoc->isEnabled());
  EXPECT_FALSE(w->acItemDelEDoc->isEnabled()) << "no links";
  w->acItemAddEdoc->trigger();
  EXPECT_EQ(parentKind, 209);
  EXPECT_EQ(given.value("Flag").toInt(), 1);
  EXPECT_EQ(given.value("BDocDate").toDate(), kNoBound);
  EXPECT_EQ(given.value("EDocDate").toDate(), kNoBound);
  EXPECT_EQ(given.value("BRegDate").toDate(), clock.now().date());
  EXPECT_EQ(given.value("ERegDate").toDate(), kNoBound);
  EXPECT_EQ(given.value("DomenFrom").toInt(), -1);
  EXPECT_EQ(given.value("UID").toString(), QStringLiteral("{D0C00001-0000-4000-8000-000000001001}"));
  EXPECT_EQ(given.value("EDocCode2").toInt(), 209);
  EXPECT_EQ(given.value("SetId").toInt(), 2);
  EXPECT_EQ(given.value("FinId").toInt(), 90100);
  EXPECT_EQ(given.value("OwnerId").toInt(), dm->GetOwnerId());
  EXPECT_EQ(given.value("UserName").toString(), dm->CurrentUserName());
  EXPECT_TRUE(refusal.startsWith(QStringLiteral(
      "  Допустимо связывать ЭД «Краткая информация об условиях договора» только с ЭД следующих видов:\r\n    «Договор на "
      "проведение мероприятия»\r\n")));
  EXPECT_TRUE(refusal.endsWith(QStringLiteral("\r\n    «Информация о расторжении договора»\r\n    «Письмо»\r\n")));
  EXPECT_EQ(refusal.count(QStringLiteral("\r\n")), 9);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '{D0C00001-0000-4000-8000-000000001001}'")), 2);
  EXPECT_EQ(Column(w->ibqEDocItems, "ID"), (QStringList{"1202", "1203"}));
  EXPECT_EQ(w->dbgEDocItems->FooterText(0), QStringLiteral("2"));

  // The contract's terms: a sent link (STATE 2) stays, an unsent one goes without a question.
  testsupport::MessageBoxAnswerer boxes;
  auto contract = Open({QStringLiteral("EDocId=1204")});
  FireLinks(*contract);
  GoId(contract->ibqEDocItems, 1205);
  contract->UpdateActions();
  EXPECT_FALSE(contract->acItemDelEDoc->isEnabled());
  GoId(contract->ibqEDocItems, 1206);
  contract->UpdateActions();
  ASSERT_TRUE(contract->acItemDelEDoc->isEnabled());
  contract->acItemDelEDoc->trigger();
  EXPECT_EQ(boxes.asked().size(), 0);
  EXPECT_EQ(Column(contract->ibqEDocItems, "ID"), QStringList{"1205"});
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '{D0C00001-0000-4000-8000-000000001004}'")), 1);
}

TEST_F(ArchiveTest, LinkingIsOffForStateSixAndWithoutUidAndWithoutADialog) {
  Exec(QStringLiteral("update EDOCDATA set STATEDOCCODE = 6 where ID = 1202"));
  Exec(QStringLiteral("update EDOCDATA set UID = null where ID = 1203"));
  auto w = Open({QStringLiteral("FinId=90100")});
  Tab(*w, 2);
  const struct {
    int id;
    bool enabled;
  } rows[] = {{1202, false}, {1203, false}, {1204, true}};
  for (const auto& r : rows) {
    GoId(w->ibqMain, r.id);
    w->UpdateActions();
    EXPECT_EQ(w->acItemAddEdoc->isEnabled(), r.enabled) << r.id;
  }
  // Without the pick dialog the call answers false and nothing is linked.
  const int links = Count(QStringLiteral("select count(*) from EDOCLINKS"));
  w->acItemAddEdoc->trigger();
  EXPECT_EQ(Count(QStringLiteral("select count(*) from EDOCLINKS")), links);
}

// ---- display

TEST_F(ArchiveTest, TheRowsShowTheirStateRefusalAndCryptForm) {
  auto w = Open({QStringLiteral("FinId=90100")});
  Tab(*w, 2);
  TColumnEh* state = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("STATEDOCCODENAME"));
  ASSERT_TRUE(state);
  QStringList visible;
  for (const auto& c : w->dbgMain->Columns)
    if (c->Visible()) visible << c->FieldName();
  EXPECT_EQ(visible, (QStringList{"ID", "EDOCNAME", "FINID", "DOCNUM", "DOCNUMBEROSTREL", "STATEDOCCODENAME", "SIGNNAME",
                                  "CRYPTSTATENAME", "FILENAME", "BUDGET", "UNK", "DOCDATE", "REGDATE", "DOMENNAME", "SETID"}));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DOCNUMBEROSTREL"))->TitleCaption(), QStringLiteral("№ Архив Ostrel"));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("UNK"))->TitleCaption(), QStringLiteral("УНК"));
  EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("BUDGET"))->HideDuplicates);
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("EDOCCODE"))->Title.SortMarker, smDownEh);

  // The envelopes read are those of the rows that may hold a refusal, once each.
  int qualifying = 0;
  for (w->ibqMain.First(); !w->ibqMain.Eof(); w->ibqMain.Next())
    qualifying += EDocMayBeRefusal(w->ibqMain.FieldByName(QStringLiteral("EDOCCODE")).AsInteger(),
                                   w->ibqMain.FieldByName(QStringLiteral("SIGNCOUNT")).AsInteger());
  EXPECT_GT(qualifying, 0);
  w->dbgMain->resize(900, 2000);
  w->dbgMain->grab();
  EXPECT_LE(w->ibqMain.BlobReads(), qualifying);
  w->dbgMain->grab();
  EXPECT_LE(w->ibqMain.BlobReads(), qualifying) << "painted again without reading again";

  GoId(w->ibqMain, 1203);
  const int row5 = w->dbgMain->Row();
  EXPECT_EQ(state->DisplayText(row5), QStringLiteral("Подтвержден_5"));
  GoId(w->ibqMain, 1201);
  const int refused = w->dbgMain->Row();
  EXPECT_EQ(state->DisplayText(refused), QStringLiteral("Обработан_9"));
  int overlays = 0;
  auto draw = w->dbgMain->OnAfterDrawCell;
  w->dbgMain->OnAfterDrawCell = [&](TDBGridEh& g, TColumnEh& c, int row, QPainter& p, const QRect& r) {
    draw(g, c, row, p, r);
    const EDocCellLook look = EDocCellDisplay(EDocGrid::Main, EDocRowFactsAt(w->ibqMain, row, EDocGrid::Main),
                                              &c == state, c.Field() ? c.Field()->DisplayTextAt(row) : QString());
    if (!look.overlay.isEmpty()) {
      ++overlays;
      EXPECT_EQ(row, refused);
      EXPECT_EQ(look.font, kEDocRed);
    }
  };
  w->dbgMain->grab();
  EXPECT_EQ(overlays, 1);
  // A row without an encrypted form is cream in every column.
  GoId(w->ibqMain, 1202);
  TColCellParamsEh params;
  params.Row = w->dbgMain->Row();
  for (const auto& c : w->dbgMain->Columns) {
    if (!c->Visible() || !c->OnGetCellParams) continue;
    TColCellParamsEh p = params;
    c->OnGetCellParams(*c, false, p);
    EXPECT_EQ(p.Background, EDocCreamColor()) << c->FieldName().toStdString();
  }

  // The linked grid shows the state as the list names it.
  Exec(QStringLiteral("insert into EDOCLINKS (PARENT_UID, CHILD_UID) values ('{D0C00001-0000-4000-8000-000000001001}', "
                      "'{D0C00001-0000-4000-8000-000000001003}')"));
  GoId(w->ibqMain, 1201);
  FireLinks(*w);
  ASSERT_EQ(w->ibqEDocItems.RecordCount(), 1);
  TColumnEh* linkedState = TDMMnuGrdEh::FindColumn(w->dbgEDocItems, QStringLiteral("STATEDOCCODENAME"));
  ASSERT_TRUE(linkedState);
  EXPECT_EQ(linkedState->DisplayText(0), QStringLiteral("Подтвержден_5")) << "the demo's name of state 5";
  Exec(QStringLiteral("update FSTATESDOC set NAME = 'Принят' where STATEDOCCODE = 5"));
  dm->ibqFStatesDoc.Close();
  dm->ibqFStatesDoc.Open();
  w->tbcMainChange();
  GoId(w->ibqMain, 1203);
  EXPECT_EQ(state->DisplayText(w->dbgMain->Row()), QStringLiteral("Подтвержден_5")) << "whatever the list calls it";
  GoId(w->ibqMain, 1201);
  FireLinks(*w);
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgEDocItems, QStringLiteral("STATEDOCCODENAME"))->DisplayText(0),
            QStringLiteral("Принят_5"));

  w->dbgMain->RowDetailPanel.SetVisible(true);
  QApplication::processEvents();
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/edoc_register.png")));
}

TEST_F(ArchiveTest, ThePanelUnderTheRowShowsSignaturesAndTheLog) {
  Exec(QStringLiteral("update EDOCDATA set ECP = '<TEDoc><Body/><TSignInfo><Signs><SignItem><SignDate>01.03.2024 "
                      "10:00:00</SignDate><Signature>ABC</Signature><Certificate><OwnerName>Иванов</OwnerName>"
                      "<OrgName>Учреждение</OrgName></Certificate></SignItem></Signs></TSignInfo></TEDoc>' where ID = 1201"));
  auto w = Open({QStringLiteral("FinId=90100")});
  Tab(*w, 0);
  // A header row has no panel.
  GoId(w->ibqMain, 0);
  w->dbgMain->RowDetailPanel.SetVisible(true);
  QApplication::processEvents();
  EXPECT_FALSE(w->dbgMain->RowDetailPanel.Panel()->isVisible());
  Tab(*w, 2);
  GoId(w->ibqMain, 1201);
  w->dbgMain->RowDetailPanel.SetVisible(true);
  QApplication::processEvents();
  EXPECT_TRUE(w->dbgMain->RowDetailPanel.Panel()->isVisible());
  EXPECT_TRUE(w->mmSigns->toPlainText().contains(QStringLiteral("ЭЦП: ABC"))) << w->mmSigns->toPlainText().toStdString();
  EXPECT_TRUE(w->mmSigns->toPlainText().contains(QStringLiteral("Иванов")));
  EXPECT_EQ(w->mmLog->toPlainText(), QStringLiteral("Принят из почты; отказ в исполнении"));
  EXPECT_TRUE(w->mmLog->isReadOnly());
  EXPECT_EQ(w->pgcRowPanel->tabText(0), QStringLiteral("Подписи"));
  EXPECT_EQ(w->pgcRowPanel->tabText(1), QStringLiteral("Протокол"));
  EXPECT_EQ(w->dbgMain->PopupMenu(), nullptr) << "the panel's editors keep their own menus";
}

// ---- the filter dialog

TEST_F(ArchiveTest, TheFilterDialogsSettingKindsClearingAndObjects) {
  auto w = Open();
  TfrmArchiveECPFilter* f = w->GetArchiveFilter();
  EXPECT_EQ(AppIni->ReadString(QStringLiteral("Common"), QStringLiteral("ShowUNK"), QStringLiteral("none")), QStringLiteral("0"));
  EXPECT_FALSE(f->cbUNK->isChecked());
  EXPECT_TRUE(f->RbNumCont->isChecked());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Отбор электронных документов"));
  EXPECT_EQ(f->ParamNames, (QStringList{"FinId", "EDocCode", "DomenFrom", "BDocDate", "EDocDate", "EDocType", "BRegDate",
                                        "ERegDate", "StateDocCode"}));
  EXPECT_EQ(f->cbFinId->currentText(), QStringLiteral("90100"));
  QStringList states;
  for (int i = 0; i < f->cbStateDocCode->count(); ++i) states << f->cbStateDocCode->itemData(i).toString();
  EXPECT_EQ(states, (QStringList{"-1", "0", "2", "3", "4", "6", "9"}));

  // Delete in "Вид ЭД:" leaves no condition.
  f->cbEDocCode->setCurrentIndex(f->cbEDocCode->findData(31));
  QTest::keyClick(f->cbEDocCode, Qt::Key_Delete);
  EXPECT_EQ(f->cbEDocCode->currentIndex(), -1);
  data::Params& params = w->ibqMain.GetParams();
  f->AssignParams(&params);
  EXPECT_EQ(params.ParamByName(QStringLiteral("EDocCode")).Value.toInt(), -1);

  // "Доходы" lists the income kinds only and clears the kind.
  f->cbEDocCode->setCurrentIndex(f->cbEDocCode->findData(31));
  f->cbEDocType->setCurrentIndex(f->cbEDocType->findText(QStringLiteral("Доходы")));
  f->cbEDocTypeChange();
  EXPECT_EQ(f->cbEDocCode->currentIndex(), -1);
  EXPECT_EQ(f->cbEDocCode->findData(31), -1) << "an expense kind";
  EXPECT_GE(f->cbEDocCode->findData(209), 0);

  // The objects of the combo boxes, and 0 for an empty date.
  f->cbEDocCode->setCurrentIndex(f->cbEDocCode->findData(209));
  f->cbDomenFrom->setCurrentIndex(f->cbDomenFrom->findData(22000));
  f->cbStateDocCode->setCurrentIndex(f->cbStateDocCode->findData(9));
  f->deBDocDate->SetDate(QDate());
  f->AssignParams(&params);
  EXPECT_EQ(params.ParamByName(QStringLiteral("EDocCode")).Value.toInt(), 209);
  EXPECT_EQ(params.ParamByName(QStringLiteral("DomenFrom")).Value.toInt(), 22000);
  EXPECT_EQ(params.ParamByName(QStringLiteral("StateDocCode")).Value.toInt(), 9);
  EXPECT_EQ(params.ParamByName(QStringLiteral("EDocType")).Value.toInt(), 0);
  EXPECT_EQ(params.ParamByName(QStringLiteral("FinId")).Value.toInt(), 90100);
  EXPECT_EQ(params.ParamByName(QStringLiteral("BDocDate")).Value.toDate(), kNoBound);

  // "Очистить" keeps the finance body and empties the number.
  f->EdNumber->setText(QStringLiteral("12"));
  f->btnClearClick();
  EXPECT_EQ(f->cbFinId->currentText(), QStringLiteral("90100"));
  EXPECT_TRUE(f->EdNumber->text().isEmpty());
  EXPECT_EQ(f->cbEDocCode->currentIndex(), -1);

  // Ticking the box and "ОК" writes 1.
  f->cbUNK->setChecked(true);
  f->btnOKClick();
  EXPECT_EQ(ShowUnkSetting, 1);
  EXPECT_EQ(AppIni->ReadInteger(QStringLiteral("Common"), QStringLiteral("ShowUNK"), -1), 1);
}

// ---- openers and storage

TEST_F(ArchiveTest, TheOpenersRunTheFilterFirstOrOpenOnTheLines) {
  RegisterEDocWindows();
  RecordingLogSink log;
  {
    testsupport::ModalAnswerer modal;
    modal.then([](QWidget* filter) { static_cast<QDialog*>(filter)->reject(); });
    const int before = Calls().size();
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmArchiveECP")));
    EXPECT_EQ(modal.answered(), 1);
    EXPECT_EQ(modal.unexpected(), 0) << "Cancel shows nothing";
    EXPECT_EQ(Calls().size(), before);
  }
  {
    testsupport::ModalAnswerer modal;
    QString title;
    modal.then([](QWidget* filter) { static_cast<QDialog*>(filter)->accept(); });
    modal.then([&](QWidget* window) {
      title = window->windowTitle();
      window->close();
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmArchiveECP")));
    EXPECT_EQ(title, QStringLiteral("Реестр электронных документов"));
  }
  {
    testsupport::ModalAnswerer modal;
    int tab = -1, rows = -1;
    modal.then([&](QWidget* window) {
      auto* w = static_cast<TfrmArchiveECP*>(window);
      tab = w->tbcMain->currentIndex();
      rows = w->ibqMain.RecordCount();
      window->close();
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmArchiveECP"),
                                                {QStringList{QStringLiteral("EDocId=1203"), QStringLiteral("FinId=90100")}}));
    EXPECT_EQ(tab, 2);
    EXPECT_EQ(rows, 1);
  }
  for (const QString& line : log.lines) EXPECT_FALSE(line.contains(QStringLiteral("не входит в эту сборку")));
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmArchiveECP"));
}

TEST_F(ArchiveTest, FontSizeAndHeightsComeBackAndTheCashRightNeedsKind84) {
  {
    auto w = Open({QStringLiteral("EDocId=1201")});
    EXPECT_TRUE(w->MnuReqCashEdit->isEnabled()) << "the demo's SYSDBA has kind 84";
    EXPECT_EQ(w->minimumSize(), QSize(748, 481));
    EXPECT_FALSE(w->acAutoFitGrid->isVisible());
    EXPECT_FALSE(w->acItemRelation->isVisible());
    w->NFontLarge->trigger();
    w->Splitter1->setSizes({380, 150});
    QApplication::processEvents();
    w->close();
  }
  auto again = Open({QStringLiteral("EDocId=1201")});
  EXPECT_EQ(again->FontSize, 12);
  EXPECT_TRUE(again->NFontLarge->isChecked());
  const QList<int> sizes = again->Splitter1->sizes();
  ASSERT_EQ(sizes.size(), 2);
  EXPECT_GE(sizes[0], sizes[1]);

  Exec(QStringLiteral("delete from USERTOEDOC where EDOCCODE = 84"));
  auto without = Open({QStringLiteral("EDocId=1201")});
  EXPECT_FALSE(without->MnuReqCashEdit->isEnabled());
  Exec(QStringLiteral("insert into USERTOEDOC (USERNAME, EDOCCODE) values ('O''NEIL', 84)"));
  EXPECT_NO_THROW(without->CashCorrectionAllowed());
}

}  // namespace
