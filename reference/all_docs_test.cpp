// The all-documents browser over payment documents of one organisation in a test database, with
// the window openers of other windows replaced by doubles that record their calls.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QWindowStateChangeEvent>
#include <QTableView>
#include <QTest>
#include <memory>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/edoc_viewer_client.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/all_docs.h"
#include "reference/all_docs_filter.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/private_bus.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class AllDocsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    tdb.database().close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    grids = std::make_unique<TDMMnuGrdEh>();
    savedRights = SecurityMgr.Rights;
    SecurityMgr.Rights = quint16((1u << urDocEdit) | (1u << urAllUsersDocs) | (1u << urOthersDocs));
    previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r;
      return answers.isEmpty() ? mb::IDOK : answers.takeFirst();
    });
    RegisterReferenceWindows();
    // The other windows, as doubles that record their calls.
    for (const char* name : {"TfrmRegDocVBS0.OpenDocument", "TfrmRegDocVBS1.OpenDocument", "TfrmRegDocVBS2.OpenDocument",
                             "TfrmRegDocVBS0.EditDocument", "TfrmRegDocVBS1.EditDocument", "TfrmRegDocVBS2.EditDocument",
                             "TfrmRegDocVBS0", "TfrmRegDocVBS1", "TfrmRegDocVBS2", "TfrmRegNotice", "ShowContrStat", "TfrmPrintAlt",
                             "TfrmDocHist", "TfrmArchiveECP"})
      TWindowOpeners::Instance().Register(QLatin1String(name), [this, name](const QVariantList& args) {
        calls << QLatin1String(name) + u'(' + argsText(args) + u')';
        return QVariant();
      });
  }
  void TearDown() override {
    SetMessageBoxHandler(previous);
    SecurityMgr.Rights = savedRights;
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  static QString argsText(const QVariantList& args) {
    QStringList out;
    for (const QVariant& a : args) out << (a.typeId() == QMetaType::QStringList ? a.toStringList().join(u'|') : a.toString());
    return out.join(u',');
  }
  void Exec(const QString& sql) { dmtest::Exec(dm->IBDB, sql); }
  qint64 Count(const QString& sql) { return dmtest::Count(dm->IBDB, sql); }
  // A payment document of organisation 4242 of the current data set and finance body.
  void Doc(int id, int state, int mask, const QString& user, const char* info = nullptr) {
    Exec(QStringLiteral("INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, DOCCODE, "
                        "ALLSUMM, MASKFS, STATEDOCCODE, USERNAME, NAMEPROVIDER, ASSIGNMENT1, INFO, VIEWOPERATION) VALUES "
                        "(%1, %2, %3, 190000001, 4242, %1, CURRENT_DATE, 3, 10, %4, %5, '%6', 'ЧУП \"Поставщик\"', "
                        "' Оплата по счету ', %7, '01')")
             .arg(id).arg(dm->SetId).arg(dm->FinId).arg(mask).arg(state).arg(user)
             .arg(info ? QStringLiteral("'%1'").arg(QLatin1String(info)) : QStringLiteral("NULL")));
    Exec(QStringLiteral("INSERT INTO PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, TOTALSUM) VALUES (%1, %2, 10, 3, 10)")
             .arg(id * 10).arg(id));
  }
  // The browser shown without a modal loop, its filter narrowed to organisation 4242.
  TFormPtr<TfrmAllDocs> Browser(const Clock& clock = SystemClock::instance(), const char* organization = "4242") {
    auto w = CreateForm<TfrmAllDocs>(nullptr, clock);
    auto* filter = qobject_cast<TfrmAllDocsFilter*>(w->GetFilterForm());
    filter->Create();
    filter->edDOrganization->setText(QLatin1String(organization));
    w->show();
    return w;
  }
  // The arguments a browse procedure was called with, oldest call first. The calls are kept for
  // the browser's own connection, in its read transaction.
  QList<QMap<QString, QString>> BrowseCalls(const QString& procedure) {
    QList<QMap<QString, QString>> calls;
    db::Statement s(dm->IBTransactRead, QStringLiteral("select ARGS from READ_CALL_LOG where PROC_NAME = :NAME order by ID"));
    s.param(QStringLiteral("NAME")).setString(procedure);
    s.open();
    while (s.fetch()) {
      QMap<QString, QString> args;
      for (const QString& pair : s.field(0).asString().split(u';')) args[pair.section(u'=', 0, 0)] = pair.section(u'=', 1);
      calls << args;
    }
    s.close();
    return calls;
  }
  static QList<int> Ids(TfrmAllDocs& w) {
    QList<int> ids;
    data::Query* q = w.MainQuery();
    for (q->First(); !q->Eof(); q->Next()) ids << q->FieldByName("ID").AsInteger();
    return ids;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  quint16 savedRights = 0;
  MessageBoxHandler previous;
  QList<MessageBoxRequest> boxes;
  QList<int> answers;
  QStringList calls;
};

TEST_F(AllDocsTest, TheFilterThenTabsByKindAndStateWithTheirGroups) {
  Doc(7331, 0, 1, tdb.user());
  Doc(7332, -1, 1, tdb.user(), ";12;15");
  Doc(7333, 9, 1, tdb.user());
  tdb.database().close();
  // Through the registry: the filter first; Cancel shows no window.
  {
    testsupport::ModalAnswerer modal;
    modal.then([](QWidget* w) { qobject_cast<TfrmAllDocsFilter*>(w)->btnCancel->click(); });
    EXPECT_TRUE(TWindowOpeners::Instance().Open("TfrmAllDocs"));
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(modal.unexpected(), 0);
  }
  auto w = Browser();
  EXPECT_EQ(w->windowTitle(), "Просмотр документов");
  // The menus: "Вид" begins with the details and ends with the font and the links, without
  // the base's width fitting; "Таблица" moves on after opening.
  QMenu* view = nullptr;
  QMenu* table = nullptr;
  for (QAction* m : w->mMenuMain->actions()) {
    if (m->text() == "Вид") view = m->menu();
    if (m->text() == "Таблица") table = m->menu();
  }
  ASSERT_TRUE(view && table);
  EXPECT_EQ(view->actions().value(0), w->acViewDetals);
  EXPECT_EQ(view->actions().last(), w->NShowDocLinks);
  EXPECT_FALSE(view->actions().contains(w->acAutoFitGrid));
  QStringList fonts;
  for (QAction* a : view->actions())
    if (a->menu() && a->text() == "Шрифт")
      for (QAction* f : a->menu()->actions()) fonts << f->text();
  EXPECT_EQ(fonts, (QStringList{"Мелкий", "Средний", "Крупный"}));
  EXPECT_TRUE(table->actions().contains(w->NAutoNext));
  ASSERT_EQ(w->tbcMain->count(), 7);
  EXPECT_EQ(w->tbcMain->tabText(0), "Расчётные документы (Бюджет)");
  EXPECT_EQ(w->CurrentKind(), adkPayDocs);
  EXPECT_EQ(w->MainKey(), "frmAllDocs_ibqDoc");
  EXPECT_EQ(w->DetailKey(), "frmAllDocs_ibqDocItems");
  ASSERT_EQ(w->tbcStateDoc->count(), 6);
  EXPECT_EQ(w->tbcStateDoc->currentIndex(), 0) << "GrCode starts at 1, the prepared ones";
  EXPECT_EQ(Ids(*w), QList<int>{7331});
  w->tbcStateDoc->setCurrentIndex(1);
  EXPECT_EQ(w->MainQuery()->ParamByName("GrCode").Value.toInt(), -1);
  ASSERT_EQ(Ids(*w), QList<int>{7332});
  // What the server was given: the filter's organisation, the data set, and each tab's group.
  {
    const auto calls = BrowseCalls("SEL_DOC_226");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0]["GRCODE"], "1");
    EXPECT_EQ(calls[1]["GRCODE"], "-1");
    EXPECT_EQ(calls[1]["ORGANIZATION"], "4242");
    EXPECT_EQ(calls[1]["SETID"], QString::number(dm->SetId));
    EXPECT_EQ(calls[1]["VIEWCODE"], "01");
    EXPECT_EQ(calls[1]["USERNAME"], "") << "every user, for a user with the right to their documents";
  }
  // The erroneous document's codes, each with its text; the purpose and the supplier.
  EXPECT_EQ(w->mmInfo->toPlainText(), "12. Неверно указан счет получателя в казначействе\n15. Недостаточно средств на лицевом счете");
  EXPECT_EQ(w->mmAssignment->toPlainText(), "Оплата по счету");
  EXPECT_EQ(w->MemoProv->toPlainText(), "ЧУП \"Поставщик\"");
  EXPECT_EQ(w->DetailQuery()->RecordCount(), 1);
  w->tbcStateDoc->setCurrentIndex(5);
  EXPECT_EQ(Ids(*w), (QList<int>{7331, 7332, 7333}));
  EXPECT_TRUE(w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/all-docs.png")));
  // "Возвраты": no state row.
  w->tbcMain->setCurrentIndex(adkReturns);
  EXPECT_EQ(w->CurrentKind(), adkReturns);
  EXPECT_TRUE(w->tbcStateDoc->isHidden());
  // Notices: five state tabs, the fund mask left empty.
  w->tbcMain->setCurrentIndex(adkNotices);
  EXPECT_EQ(w->tbcStateDoc->count(), 5);
  w->tbcStateDoc->setCurrentIndex(3);
  const auto notices = BrowseCalls("SEL_NOTICE_FS");
  ASSERT_EQ(notices.size(), 2);
  EXPECT_EQ(notices[0]["GRCODE"], "1");
  EXPECT_EQ(notices[1]["GRCODE"], "11");
  EXPECT_EQ(notices[1]["FS"], "<null>");
  EXPECT_EQ(notices[1]["ORGANIZATION"], "4242");
  EXPECT_EQ(BrowseCalls("SEL_RET_FS").size(), 1);
}

TEST_F(AllDocsTest, AUserWithoutTheRightToAllDocumentsSeesHisOwn) {
  Doc(7341, 0, 1, tdb.user());
  Doc(7342, 0, 1, "IVANOV");
  tdb.database().close();
  SecurityMgr.Rights = quint16(1u << urDocEdit);
  auto w = Browser();
  EXPECT_EQ(Ids(*w), QList<int>{7341});
  EXPECT_EQ(BrowseCalls("SEL_DOC_226").value(0).value("USERNAME"), dm->CurrentUserName());
}

TEST_F(AllDocsTest, OpeningGoesToTheRegisterWindowOfTheFundKind) {
  Doc(7351, 0, 1, tdb.user());
  Doc(7352, 0, 4, tdb.user());
  tdb.database().close();
  auto w = Browser();
  ASSERT_EQ(Ids(*w), (QList<int>{7351, 7352}));
  w->MainQuery()->Locate("ID", 7351);
  w->acOpenDoc->trigger();
  w->MainQuery()->Locate("ID", 7352);
  w->acOpenDoc->trigger();
  EXPECT_EQ(calls, (QStringList{"TfrmRegDocVBS0.OpenDocument(7351)", "TfrmRegDocVBS2.OpenDocument(7352)"}));
  // Enter in the grid opens too.
  calls.clear();
  w->dbgMain->view()->setFocus();
  QTest::keyClick(w->dbgMain->view(), Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{"TfrmRegDocVBS2.OpenDocument(7352)"});
  calls.clear();
  // With "Автопереход на след. запись" the grid moves on.
  w->NAutoNext->setChecked(true);
  w->MainQuery()->Locate("ID", 7351);
  w->acOpenDoc->trigger();
  EXPECT_EQ(w->MainQuery()->FieldByName("ID").AsInteger(), 7352);
  calls.clear();
  w->acHistory->trigger();
  EXPECT_EQ(calls, QStringList{"TfrmDocHist(Id=7352)"});
  // Registration: the finance body's check, then the register window with the browser's arguments.
  calls.clear();
  w->NRegDoc->actions().value(1)->trigger();
  EXPECT_EQ(calls, QStringList{"TfrmRegDocVBS0(01,0,2,false)"});
  calls.clear();
  w->acRegContrStat->trigger();
  EXPECT_EQ(calls, QStringList{"ShowContrStat(-1)"});
}

TEST_F(AllDocsTest, DeletingAsksAndKeepsWhatTheRegisterWouldKeep) {
  Doc(7361, 0, 1, tdb.user());
  Doc(7362, 0, 1, "IVANOV");
  Doc(7363, 2, 1, tdb.user());
  tdb.database().close();
  SecurityMgr.Rights = quint16((1u << urDocEdit) | (1u << urAllUsersDocs));
  auto w = Browser();
  w->tbcStateDoc->setCurrentIndex(5);
  w->MainQuery()->Locate("ID", 7362);
  w->UpdateActions();
  EXPECT_FALSE(w->acDelete->isEnabled()) << "another user's document without the right to it";
  w->MainQuery()->Locate("ID", 7363);
  w->UpdateActions();
  EXPECT_FALSE(w->acDelete->isEnabled()) << "sent, though unsigned";
  w->MainQuery()->Locate("ID", 7361);
  w->UpdateActions();
  ASSERT_TRUE(w->acDelete->isEnabled());
  answers = {mb::IDNO};
  w->acDelete->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text.trimmed(), "Вы действительно желаете полностью удалить документ?");
  EXPECT_EQ(boxes[0].caption, "Удаление");
  EXPECT_EQ(boxes[0].flags, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = 7361"), 1);
  answers = {mb::IDYES};
  w->acDelete->trigger();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = 7361"), 0);
  EXPECT_FALSE(Ids(*w).contains(7361)) << "the list is refreshed";
}

TEST_F(AllDocsTest, ACorrectionRequestIsDeletedAloneAndAnIdOfSeveralKindsIsRefused) {
  int notice = 0;
  {
    db::Transaction t(dm->IBDB);
    db::Statement reg(t, QStringLiteral("EXECUTE PROCEDURE SP_REGISTRNOTICE %1, %2, 190000001, '%3', 1")
                             .arg(dm->SetId).arg(dm->FinId).arg(tdb.user()));
    reg.execute();
    notice = reg.field(0).value().toInt();
    t.commit();
  }
  ASSERT_GT(notice, 1001);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = %1").arg(notice)), 0)
      << "the new request's id is no payment document's";
  Doc(7391, 0, 1, tdb.user());
  tdb.database().close();
  auto w = Browser();
  w->tbcMain->setCurrentIndex(adkNotices);
  w->tbcStateDoc->setCurrentIndex(4);  // "Все"
  ASSERT_TRUE(w->MainQuery()->Locate("ID", notice));
  answers = {mb::IDYES};
  w->acDelete->trigger();
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM NOTICE WHERE ID = %1").arg(notice)), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = 7391"), 1);
  // The demo's 1001 is a payment document, a request and a purchase statement at once.
  ASSERT_TRUE(w->MainQuery()->Locate("ID", 1001));
  boxes.clear();
  answers = {mb::IDYES};
  w->acDelete->trigger();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].text.contains("нескольким документам")) << boxes[1].text.toStdString();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = 1001"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM NOTICE WHERE ID = 1001"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM CONTRACTSTATEMENT WHERE ID = 1001"), 1);
  // A refusal of the server: its message, and the list is read again anyway.
  w->tbcMain->setCurrentIndex(adkPayDocs);
  ASSERT_TRUE(w->MainQuery()->Locate("ID", 7391));
  Exec("INSERT INTO TEST_PROC_RESULT (PROC_NAME, RESULT, ERROR_TEXT) VALUES ('PAYDOC_DEL', 7391, 'Документ занят сервером')");
  Exec("UPDATE PAYMENTDOC SET ASSIGNMENT1 = 'Перечитан' WHERE ID = 7391");
  boxes.clear();
  answers = {mb::IDYES};
  w->acDelete->trigger();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].text.contains("Документ занят сервером")) << boxes[1].text.toStdString();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PAYMENTDOC WHERE ID = 7391"), 1);
  EXPECT_EQ(w->MainQuery()->FieldByName("ASSIGNMENT").AsString().trimmed(), "Перечитан") << "refreshed";
}

TEST_F(AllDocsTest, CheckingShowsTheErrorWithTheResultingStateAndTheNonSystemTabTakesItsViewCode) {
  Doc(7395, -1, 1, tdb.user());
  Doc(7396, -1, 1, tdb.user());
  tdb.database().close();
  dm->SetDocumentCheck(1, [](int id, QString& text) {
    if (id == 7395) text = QStringLiteral("Неверно указан счет получателя");
    return -1;
  });
  auto w = Browser();
  w->tbcStateDoc->setCurrentIndex(1);
  ASSERT_TRUE(w->MainQuery()->Locate("ID", 7395));
  w->UpdateActions();
  ASSERT_TRUE(w->acCheckDoc->isEnabled());
  w->acCheckDoc->trigger();
  QString state;
  dm->DocStateName(-1, state);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes[0].text.trimmed(), "Неверно указан счет получателя\r\nДокумент в состоянии " + state);
  EXPECT_EQ(boxes[0].flags, mb::OK | mb::ICONINFORMATION);
  // A correct one shows nothing.
  ASSERT_TRUE(w->MainQuery()->Locate("ID", 7396));
  w->acCheckDoc->trigger();
  EXPECT_EQ(boxes.size(), 1);
  // Budget 1 has no non-system tab; budget 6 has, and asks for the view "99".
  EXPECT_EQ(w->tbcMain->count(), 7);
  dm->SelectBudget(6);
  auto six = Browser();
  ASSERT_EQ(six->tbcMain->count(), 8);
  EXPECT_EQ(six->tbcMain->tabText(7), "Внесистемные п/п");
  six->tbcMain->setCurrentIndex(7);
  EXPECT_EQ(six->CurrentKind(), adkNonSystem);
  EXPECT_EQ(BrowseCalls("SEL_DOC_226").last()["VIEWCODE"], "99");
  six->acHistory->trigger();
}

TEST_F(AllDocsTest, ALinkedEDocumentIsColouredByItsStateAndOpensInTheRegister) {
  Doc(7398, 0, 1, tdb.user());
  Exec("INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, STATEDOCCODE) VALUES (7398001, 2, 90100, 190000001, 226, 'P-7398', 0)");
  Exec("INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, STATEDOCCODE) VALUES (7398002, 2, 90100, 190000001, 226, 'C-7398', 9)");
  Exec("INSERT INTO EDOCTODOC (EDOCID, DOCID, DOCTYPE) VALUES (7398001, 7398, 'DOC')");
  Exec("INSERT INTO EDOCLINKS (ID, PARENT_UID, CHILD_UID) VALUES (7398, 'P-7398', 'C-7398')");
  tdb.database().close();
  ManualClock clock;
  auto w = Browser(clock);
  clock.advanceMs(200);
  w->TimerDocLinksTick();
  ASSERT_TRUE(w->QrDocLinks.Active());
  ASSERT_EQ(w->QrDocLinks.RecordCount(), 1);
  TColCellParamsEh p;
  p.Row = 0;
  w->GrdLinkDocsGetCellParams(p);
  EXPECT_EQ(p.Foreground, QColor(0, 0, 255)) << "state 9";
  w->UpdateActions();
  ASSERT_TRUE(w->ActReestrDocLinks->isEnabled());
  w->ActReestrDocLinks->trigger();
  EXPECT_EQ(calls, QStringList{QStringLiteral("TfrmArchiveECP(EDocId=7398002|FinId=%1)").arg(dm->FinId)});
}

TEST_F(AllDocsTest, TheCopyOfALinkedEDocumentReachesThePrintServerUnchanged) {
  testsupport::PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLatin1());
  dm->PDFServerConnection.busAddress = bus.address();
  QProcess server;
  server.setProgram(testsupport::BinDir() + QStringLiteral("/fake-edocviewer"));
  server.setArguments({QStringLiteral("--out"), dir.file(QStringLiteral("printed.txt"))});
  server.start();
  ASSERT_TRUE(server.waitForStarted());
  QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), QStringLiteral("probe"));
  for (int i = 0; i < 500 && !probe.interface()->isServiceRegistered(CoEDocViewer::kService).value(); ++i) QThread::msleep(10);
  ASSERT_TRUE(probe.interface()->isServiceRegistered(CoEDocViewer::kService).value());
  const QString ecp = QStringLiteral("<TEDoc Id=\"{7399}\"><TEDocBody>Ответ казначейства</TEDocBody></TEDoc>");
  Doc(7399, 0, 1, tdb.user());
  Exec("INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, STATEDOCCODE) VALUES (7399001, 2, 90100, 190000001, 226, 'P-7399', 0)");
  Exec(QStringLiteral("INSERT INTO EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, STATEDOCCODE, ECP) "
                      "VALUES (7399002, 2, 90100, 190000001, 226, 'C-7399', 9, '%1')").arg(ecp));
  Exec("INSERT INTO EDOCTODOC (EDOCID, DOCID, DOCTYPE) VALUES (7399001, 7399, 'DOC')");
  Exec("INSERT INTO EDOCLINKS (ID, PARENT_UID, CHILD_UID) VALUES (7399, 'P-7399', 'C-7399')");
  tdb.database().close();
  dm->WaitPause = [](int) {};
  ManualClock clock;
  auto w = Browser(clock);
  clock.advanceMs(200);
  w->TimerDocLinksTick();
  ASSERT_EQ(w->QrDocLinks.RecordCount(), 1);
  w->UpdateActions();
  ASSERT_TRUE(w->ActViewDocLinks->isEnabled());
  w->ActViewDocLinks->trigger();
  EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("printed.txt"))), ecp);
  dm->PDFServer.reset();
  server.terminate();
  server.waitForFinished(5000);
}

TEST_F(AllDocsTest, TheLinkedDocumentsAreReadOnce200MsAfterTheLastRowChange) {
  for (int i = 0; i < 10; ++i) Doc(7370 + i, 0, 1, tdb.user());
  tdb.database().close();
  ManualClock clock;
  auto w = Browser(clock);
  int reads = 0;
  w->QrDocLinks.AfterOpen = [&](data::DataSet&) { ++reads; };
  w->TimerDocLinksTick();
  reads = 0;
  clock.advanceMs(1000);
  w->TimerDocLinksTick();
  reads = 0;
  // Ten row changes within 100 ms.
  for (int i = 0; i < 10; ++i) {
    clock.advanceMs(10);
    w->MainQuery()->SetRecNo(i % 2 ? 1 : 2 + i);
    w->TimerDocLinksTick();
  }
  EXPECT_EQ(reads, 0);
  clock.advanceMs(199);
  w->TimerDocLinksTick();
  EXPECT_EQ(reads, 0);
  clock.advanceMs(1);
  w->TimerDocLinksTick();
  EXPECT_EQ(reads, 1);
  clock.advanceMs(500);
  w->TimerDocLinksTick();
  EXPECT_EQ(reads, 1) << "once";
}

TEST_F(AllDocsTest, TheSwitchesPanesAndFontComeBack) {
  Doc(7397, 0, 1, tdb.user());
  tdb.database().close();
  {
    auto w = Browser();
    w->NFontBig->trigger();
    w->NAutoNext->setChecked(true);
    w->NShowDocLinks->setChecked(false);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
  }
  auto w = Browser();
  EXPECT_TRUE(w->NAutoNext->isChecked());
  EXPECT_FALSE(w->NShowDocLinks->isChecked());
  EXPECT_TRUE(w->PnlLinkDocs->isHidden());
  EXPECT_TRUE(w->NFontBig->isChecked());
  EXPECT_EQ(w->font().pointSize(), 11);
  EXPECT_EQ(IniFile(FormsIniPath).ReadInteger(w->FS->IniSection(), "frmAllDocs_FontSize", 0), 11);
}

TEST_F(AllDocsTest, TheDefaultSortIsWrittenUnderTheMainKeyAndAppliedOnTheNextOpen) {
  Doc(7381, 0, 1, tdb.user());
  Doc(7382, 0, 1, tdb.user());
  tdb.database().close();
  {
    auto w = Browser();
    TDBGridEh* g = w->dbgMain;
    int docNumber = -1;
    for (int i = 0; i < g->Columns.Count(); ++i)
      if (g->Columns[i]->FieldName().toUpper() == "DOCNUMBER") docNumber = i;
    ASSERT_GE(docNumber, 0);
    g->view()->setCurrentIndex(g->view()->model()->index(0, docNumber));
    w->GridList->SetActiveGrid(g);
    w->NSortDefDown->trigger();
    const IniFile ini(FormsIniPath);
    EXPECT_EQ(ini.ReadString("frmAllDocs_ibqDoc", "DefSort", ""), "DOCNUMBER");
    EXPECT_EQ(ini.ReadString("frmAllDocs_ibqDoc", "Up", ""), "0");
  }
  auto w = Browser();
  EXPECT_EQ(Ids(*w), (QList<int>{7382, 7381})) << "descending";
}

TEST_F(AllDocsTest, LeavingADetailGridDropsItsColumnFilter) {
  Doc(7401, 0, 1, tdb.user());
  Exec("INSERT INTO PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, TOTALSUM) VALUES (74011, 7401, 11, 4, 5)");
  tdb.database().close();
  auto w = Browser();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  const auto rows = [](data::DataSet* ds) {
    int n = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) ++n;
    return n;
  };
  ASSERT_EQ(rows(w->DetailQuery()), 2);
  w->dbgItems->view()->setFocus();
  ASSERT_EQ(w->GridList->GetActiveGrid(), w->dbgItems);
  w->GridList->ShowFilterRow(true);
  int chapter = -1;
  for (int i = 0; i < w->dbgItems->Columns.Count(); ++i)
    if (w->dbgItems->Columns[i]->FieldName().toUpper() == "CHAPTER") chapter = i;
  ASSERT_GE(chapter, 0);
  w->dbgItems->TypeFilterText(chapter, "11");
  ASSERT_EQ(rows(w->DetailQuery()), 1);
  // Within the grid the filter stays; another control of the window drops it.
  w->dbgItems->view()->setFocus();
  EXPECT_EQ(rows(w->DetailQuery()), 1);
  w->dbgMain->view()->setFocus();
  EXPECT_FALSE(w->dbgItems->STFilter.Visible());
  EXPECT_TRUE(w->dbgItems->Columns[chapter]->STFilter.ExpressionStr.isEmpty());
  EXPECT_EQ(rows(w->DetailQuery()), 2);
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AllDocsTest, TheSplittersBesideThePurposeKeepItAndTheRestoredWindowIsLaidOutAgain) {
  Doc(7402, 0, 1, tdb.user());
  tdb.database().close();
  auto w = Browser();
  QApplication::processEvents();
  // Dragging the left splitter far right: the error pane keeps its width, the purpose 30 pixels.
  QWidget* purpose = w->splDetail->widget(1);
  const QList<int> sizes = w->splDetail->sizes();
  ASSERT_GT(sizes.value(1), AllDocsPurposeMinWidth);
  const int info = w->pnlInfo->width();
  QSplitterHandle* left = w->splDetail->handle(1);
  QTest::mousePress(left, Qt::LeftButton, {}, QPoint(1, 5));
  QTest::mouseMove(left, QPoint(w->width(), 5));
  QTest::mouseRelease(left, Qt::LeftButton, {}, QPoint(w->width(), 5));
  EXPECT_EQ(w->pnlInfo->width(), info);
  EXPECT_EQ(purpose->width(), AllDocsPurposeMinWidth);
  EXPECT_EQ(purpose->minimumWidth(), 0) << "the limit holds while the splitter is held";
  // The right one far left: the classification pane keeps its width.
  w->splDetail->setSizes(sizes);
  const int items = w->pnlItems->width();
  QSplitterHandle* right = w->splDetail->handle(2);
  QTest::mousePress(right, Qt::LeftButton, {}, QPoint(1, 5));
  QTest::mouseMove(right, QPoint(-w->width(), 5));
  QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(-w->width(), 5));
  EXPECT_EQ(w->pnlItems->width(), items);
  EXPECT_EQ(purpose->width(), AllDocsPurposeMinWidth);
  // A detail panel grown over the list while minimised gets a third of the window back.
  const int total = w->splMain->sizes().value(0) + w->splMain->sizes().value(1);
  w->splMain->setSizes({40, total - 40});
  ASSERT_GT(w->pnlDelais->height(), w->height() - w->ControlBar1->height() - 300);
  QWindowStateChangeEvent restored(Qt::WindowMinimized);
  QApplication::sendEvent(w.get(), &restored);
  const int third = (w->height() - w->ControlBar1->height()) / 3;
  EXPECT_EQ(w->pnlDelais->height(), std::max(third, w->pnlDelais->minimumSizeHint().height()))
      << "a third, as far as the panes' own least height allows";
}

TEST_F(AllDocsTest, TheDemosRefusedAnswerIsPaintedRedWithItsOverlayAndItsNeighbourKeepsItsOwnLook) {
  tdb.database().close();
  ManualClock clock;
  auto w = Browser(clock, "1001");
  w->tbcStateDoc->setCurrentIndex(3);  // "Отвергнутые": the accepted order 14
  ASSERT_TRUE(w->MainQuery()->Locate("ID", 1014));
  clock.advanceMs(200);
  w->TimerDocLinksTick();
  ASSERT_EQ(w->QrDocLinks.RecordCount(), 2);
  data::Field& id = w->QrDocLinks.FieldByName("ID");
  int refused = -1, letter = -1;
  for (int r = 0; r < 2; ++r) (w->QrDocLinks.ViewValue(r, id).toInt() == 1201 ? refused : letter) = r;
  ASSERT_GE(refused, 0);
  ASSERT_GE(letter, 0);
  TDBGridEh* g = w->GrdLinkDocs;
  int stateName = -1;
  for (int i = 0; i < g->Columns.Count(); ++i)
    if (g->Columns[i]->FieldName().toUpper() == "STATE_NAME") stateName = i;
  ASSERT_GE(stateName, 0);
  g->Columns[stateName]->SetWidth(260);
  w->dbgMain->view()->setFocus();  // the current row's highlight off the linked grid
  g->view()->scrollTo(g->view()->model()->index(0, stateName), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  const QImage shot = g->view()->viewport()->grab().toImage();
  EXPECT_TRUE(shot.save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/all-docs-refused-link.png")));
  // Where a cell's text is drawn in a colour: the columns it reaches, from the cell's left edge.
  const auto inked = [&](int row, const std::function<bool(QColor)>& colour) {
    const QRect cell = g->view()->visualRect(g->view()->model()->index(row, stateName)) & shot.rect();
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (colour(shot.pixelColor(x, y))) {
          if (first < 0) first = x - cell.left();
          last = x - cell.left();
        }
    return std::make_pair(first, last);
  };
  const auto red = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
  const auto green = [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; };
  const QFontMetrics metrics(g->view()->font());
  const auto [from, to] = inked(refused, red);
  ASSERT_GE(from, 1) << "the overlay starts 1 pixel in";
  EXPECT_GT(to, metrics.horizontalAdvance(QStringLiteral("Обработан_9")))
      << "the refusal's longer text, not the state name alone";
  EXPECT_LT(to, metrics.horizontalAdvance(QStringLiteral("Обработан_9(отказан)")) + 8);
  EXPECT_EQ(inked(letter, red).first, -1) << "the confirmed letter has no red";
  EXPECT_GE(inked(letter, green).first, 0) << "and keeps the green of its state";
  TColCellParamsEh p;
  p.Row = refused;
  w->GrdLinkDocsGetCellParams(p);
  EXPECT_EQ(p.Foreground, QColor(255, 0, 0));
}

TEST_F(AllDocsTest, TheDemoHasDocumentsOfEveryKindInEveryStateTabAndOfTwoUsers) {
  tdb.database().close();
  auto w = Browser(SystemClock::instance(), "1001");
  QSet<QString> users;
  for (int tab = 0; tab < 5; ++tab) {
    w->tbcStateDoc->setCurrentIndex(tab);
    data::Query* q = w->MainQuery();
    EXPECT_FALSE(q->IsEmpty()) << w->tbcStateDoc->tabText(tab).toStdString();
    for (q->First(); !q->Eof(); q->Next()) users << q->FieldByName("USERNAME").AsString().trimmed();
  }
  EXPECT_GE(users.size(), 2);
  for (int kind = adkReturns; kind <= adkContrStat; ++kind) {
    w->tbcMain->setCurrentIndex(kind);
    bool rows = !w->MainQuery()->IsEmpty();
    for (int tab = 0; tab < w->tbcStateDoc->count() && !rows; ++tab) {
      w->tbcStateDoc->setCurrentIndex(tab);
      rows = !w->MainQuery()->IsEmpty();
    }
    EXPECT_TRUE(rows) << w->tbcMain->tabText(kind).toStdString();
  }
}

}  // namespace
