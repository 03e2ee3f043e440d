// The received-message windows over a fresh demo database: the single-message windows with
// their slots and cascade, confirming a message as read, the list of an owner's messages as
// two users on two computers see it, the body's delay and the body's RTF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextFragment>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_events.h"
#include "core/form_services.h"
#include "core/window_openers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "mail/ui/message_form_slots.h"
#include "mail/ui/show_rmess.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(MessageFormSlots, ANewWindowTakesTheFirstEmptySlot) {
  testsupport::EnsureApplication();
  QWidget a, b, c, d;
  MessageFormSlots slots;
  EXPECT_EQ(slots.Take(&a), 0);
  EXPECT_EQ(slots.Take(&b), 1);
  EXPECT_EQ(slots.Take(&c), 2);
  slots.Release(1);
  slots.Release(7);  // out of range: nothing
  EXPECT_EQ(slots.WindowsLastFirst(), (QList<QWidget*>{&c, &a}));
  EXPECT_EQ(slots.Take(&d), 1);
  EXPECT_EQ(slots.Count(), 3);
  {
    QWidget gone;
    EXPECT_EQ(slots.Take(&gone), 3);
  }
  EXPECT_EQ(slots.At(3), nullptr) << "a window freed elsewhere leaves its slot empty";
  EXPECT_EQ(slots.Take(&b), 3);
}

TEST(MessageFormSlots, TheCascadeStaysOnTheScreen) {
  const QSize screen(1280, 1024), window(300, 200);
  const struct {
    const char* name;
    int slot;
    QPoint origin;
    QPoint expected;
  } cases[] = {
      {"slot 0 is the origin", 0, {100, 80}, {100, 80}},
      {"the fifth window", 4, {100, 80}, {120, 100}},
      {"right edge", 4, {970, 80}, {980, 100}},
      {"bottom edge", 4, {100, 810}, {120, 824}},
      {"both edges", 9, {1000, 900}, {980, 824}},
      {"just fits", 4, {960, 804}, {980, 824}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageFormSlots::CascadePosition(c.slot, c.origin, window, screen), c.expected) << c.name;
}

TEST(MessageStatements, TheLogShowsTheValuesTheStatementRunsWith) {
  TListCol lists;
  FillMessageLists(lists);
  const LoggedStatement byUnn = MessagesByUnn(lists, QStringLiteral("190000001"), QStringLiteral("O'Neil"));
  EXPECT_TRUE(byUnn.text.contains(QStringLiteral("(MU.USER_NAME = :USER_NAME)"))) << "the user's condition is the join's";
  EXPECT_TRUE(byUnn.text.endsWith(QStringLiteral("/*FILTER*/ 1=1\norder by 'DATE_RECEPTION'")));
  const QString log = byUnn.LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("(MU.USER_NAME = 'O''Neil')"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("(MR.UNN = '190000001')")));
  EXPECT_TRUE(MessageById(lists, 7).LogText().contains(QStringLiteral("(MR.ID = 7)")));
  EXPECT_EQ(lists.FindList(QStringLiteral(" bynew "))->List, QStringList());

  EXPECT_EQ(CountReadRecords(5, QStringLiteral("PC-1"), QStringLiteral("SYSDBA")).LogText(),
            QStringLiteral("select count(*) from MESS_USERS_READ where MESS_RMAIL_ID = 5 and COMPUTER_NAME = 'PC-1' and "
                           "USER_NAME = 'SYSDBA'"));
  EXPECT_EQ(InsertReadRecord(5, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), QStringLiteral("PC-1"), QStringLiteral(":ID"))
                .LogText(),
            QStringLiteral("INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, DATE_READ, COMPUTER_NAME, USER_NAME) VALUES (  5, "
                           "'01.03.2026 09:05:07', 'PC-1', ':ID')"));
  EXPECT_EQ(MessageBody(12).LogText(), QStringLiteral("Select * from Mess_RData \r\n where MESS_RMail_Id = 12 and \r\n/*FILTER*/ 1=1"));
}

// A body in windows-1251 escapes: "Внимание!" in bold red, then "Платёж принят." on the next line.
const QByteArray kBody =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Tahoma;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\cf1\\b \\'c2\\'ed\\'e8\\'ec\\'e0\\'ed\\'e8\\'e5!\\cf0\\b0\\par \\'cf\\'eb\\'e0\\'f2\\'b8\\'e6 "
    "\\'ef\\'f0\\'e8\\'ed\\'ff\\'f2.\\par }";

// The main data module of this program over a fresh demo database, attached as the user given
// (an apostrophe included).
class MessageWindowsTest : public ::testing::Test {
 protected:
  static constexpr const char* kUser = "O'Neil";

  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    // Tests give their messages of their own.
    tdb.database().executeImmediate(QStringLiteral("DELETE FROM MESS_RMAIL"));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDbINI.SetParam(QStringLiteral("user_name"), QLatin1String(kUser));
    dm->IBDbINI.SetParam(QStringLiteral("password"), QStringLiteral("x"));
    // Every user of the reference database holds the program's role.
    dm->IBDbINI.SetParam(QStringLiteral("sql_role_name"), QStringLiteral("ORVANE_USER"));
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    DmEvents = &events;
  }
  void TearDown() override {
    CloseAllMessageForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DmEvents = nullptr;
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }

  // A message of the owner, received at 10:00 plus minutes; a null body leaves MESS_RDATA out.
  void AddMessage(int id, int warn, int minutes, const QByteArray& body = kBody, const QString& unn = "190000001") {
    db::Database& d = tdb.database();
    db::Transaction t(d);
    db::Statement m(t, QStringLiteral("INSERT INTO MESS_RMAIL (ID, WARN, UNN, GUID, DATE_RECEPTION, DATE_CREATE) "
                                      "VALUES (:ID, :WARN, :UNN, :GUID, :AT, :AT)"));
    m.param(QStringLiteral("ID")).setValue(id);
    m.param(QStringLiteral("WARN")).setValue(warn);
    m.param(QStringLiteral("UNN")).setString(unn);
    m.param(QStringLiteral("GUID")).setString(QStringLiteral("{G-%1}").arg(id));
    m.param(QStringLiteral("AT")).setValue(QDateTime(QDate::currentDate(), QTime(10, 0)).addSecs(60 * minutes));
    m.execute();
    if (!body.isNull()) {
      db::Statement b(t, QStringLiteral("INSERT INTO MESS_RDATA (MESS_RMAIL_ID, DATA) VALUES (:ID, :DATA)"));
      b.param(QStringLiteral("ID")).setValue(id);
      b.param(QStringLiteral("DATA")).setBytes(body);
      b.execute();
    }
    t.commit();
  }
  void AddRead(int id, const QString& user, const QString& computer) {
    db::Database& d = tdb.database();
    db::Transaction t(d);
    db::Statement s(t, QStringLiteral("INSERT INTO MESS_USERS_READ (MESS_RMAIL_ID, USER_NAME, COMPUTER_NAME, DATE_READ) "
                                      "VALUES (:ID, :U, :C, CURRENT_TIMESTAMP)"));
    s.param(QStringLiteral("ID")).setValue(id);
    s.param(QStringLiteral("U")).setString(user);
    s.param(QStringLiteral("C")).setString(computer);
    s.execute();
    t.commit();
  }
  // Read records of the message for this program's user and computer.
  int Reads(int id) {
    db::Transaction t(tdb.database());
    db::Statement s(t, QStringLiteral("SELECT COUNT(*) FROM MESS_USERS_READ WHERE MESS_RMAIL_ID = :ID AND USER_NAME = :U "
                                      "AND COMPUTER_NAME = :C"));
    s.param(QStringLiteral("ID")).setValue(id);
    s.param(QStringLiteral("U")).setString(QLatin1String(kUser));
    s.param(QStringLiteral("C")).setString(dm->ComputerName());
    s.open();
    const int n = s.fetch() ? s.field(0).asInt() : -1;
    s.close();
    t.commit();
    return n;
  }
  QList<TFormShowRMess*> Windows() const {
    QList<TFormShowRMess*> windows;
    for (int i = 0; i < MessageForms().Count(); ++i)
      if (auto* w = qobject_cast<TFormShowRMess*>(MessageForms().At(i))) windows.append(w);
    return windows;
  }
  TFormShowRMess* WindowOf(int id) const {
    for (TFormShowRMess* w : Windows())
      if (w->MessageId == id) return w;
    return nullptr;
  }
  // The body's delay runs out.
  void LoadBody(TFormShowRMess& w) {
    clock.advanceMs(300);
    w.Tick();
  }
  static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  ManualClock clock{QDateTime(QDate::currentDate(), QTime(11, 0))};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDmEvents events{clock};
  TDMMnuGrdEh grids;
};

TEST_F(MessageWindowsTest, SingleMessageWindowsCascadeOnePerMessage) {
  for (int id = 1; id <= 5; ++id) AddMessage(id, 0, id);
  for (int id = 1; id <= 5; ++id) ShowMessageById(id, clock);
  const QList<TFormShowRMess*> windows = Windows();
  ASSERT_EQ(windows.size(), 5);
  TFormShowRMess* first = windows[0];
  EXPECT_EQ(first->windowTitle(), u8("Cообщение для задачи \"Orvane\""));
  EXPECT_TRUE(first->windowTitle().startsWith(u'C')) << "a Latin C";
  EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(first->isModal());
  EXPECT_FALSE(first->ListVisible());
  EXPECT_EQ(first->FormStor->IniSection(), QStringLiteral("FormStorageByID"));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(windows[i]->Slot, i);
    EXPECT_TRUE(windows[i]->isVisible());
  }
  EXPECT_EQ(windows[4]->pos() - first->pos(), QPoint(20, 20));

  ShowMessageById(3, clock);
  EXPECT_EQ(Windows().size(), 5) << "a message on screen opens nothing";

  // A closed window's slot goes to the next one.
  windows[1]->ReadDone = true;
  windows[1]->close();
  Flush();
  AddMessage(6, 0, 6);
  ShowMessageById(6, clock);
  ASSERT_TRUE(WindowOf(6));
  EXPECT_EQ(WindowOf(6)->Slot, 1);
  EXPECT_EQ(WindowOf(6)->pos() - first->pos(), QPoint(5, 5));

  // Through the main window's openers.
  RegisterMessageWindows();
  AddMessage(7, 0, 7);
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowMessageById"), {7}));
  EXPECT_TRUE(WindowOf(7));
  events.ShownMessages = QStringList{QStringLiteral("8")};
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("CloseAllMessageForms")));
  Flush();
  EXPECT_TRUE(Windows().isEmpty());
  EXPECT_EQ(MessageForms().Count(), 0);
  EXPECT_TRUE(events.ShownMessages.isEmpty());
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(Reads(id), 0) << "closing them all confirms nothing: " << id;
  for (const char* name : {"ShowMessageById", "ShowMessageList", "CloseAllMessageForms"})
    TWindowOpeners::Instance().Unregister(QLatin1String(name));
}

TEST_F(MessageWindowsTest, ClosingTheWindowConfirmsTheMessageOnce) {
  AddMessage(1, 0, 1);
  AddMessage(2, 0, 2, QByteArray());  // no body row
  AddMessage(3, 0, 3, "{\\rtf1 }");   // a body without text
  ShowMessageById(1, clock);
  TFormShowRMess* w = WindowOf(1);
  ASSERT_TRUE(w);
  w->UpdateActions();
  EXPECT_FALSE(w->ActRead->isEnabled()) << "before the body is there";
  LoadBody(*w);
  w->UpdateActions();
  EXPECT_TRUE(w->BodyLoaded);
  EXPECT_TRUE(w->ActRead->isEnabled());
  EXPECT_EQ(w->BtnRead->text(), u8("Прочитано"));
  w->close();
  Flush();
  EXPECT_EQ(Reads(1), 1);
  EXPECT_TRUE(Windows().isEmpty());

  // "Прочитано" on a recorded message adds nothing, and closes the window.
  ShowMessageById(1, clock);
  w = WindowOf(1);
  ASSERT_TRUE(w);
  LoadBody(*w);
  w->UpdateActions();
  w->BtnRead->click();
  Flush();
  EXPECT_EQ(Reads(1), 1);
  EXPECT_TRUE(Windows().isEmpty());

  for (int id : {2, 3}) {
    ShowMessageById(id, clock);
    w = WindowOf(id);
    ASSERT_TRUE(w);
    LoadBody(*w);
    w->UpdateActions();
    EXPECT_TRUE(w->BodyLoaded);
    EXPECT_FALSE(w->BodyHasLines());
    EXPECT_FALSE(w->ActRead->isEnabled()) << id;
    EXPECT_FALSE(w->ActSaveToFile->isEnabled()) << id;
    w->close();
    Flush();
    EXPECT_EQ(Reads(id), 0) << "a message without a body is not confirmed: " << id;
  }
}

TEST_F(MessageWindowsTest, TheBodyShowsItsTextAndColoursAndIsSavedAsItCame) {
  AddMessage(1, 1, 1);
  tdb.database().executeImmediate(QStringLiteral("UPDATE MESS_RMAIL SET BGCOLOR = 15138815 WHERE ID = 1"));
  ShowMessageById(1, clock);
  TFormShowRMess* w = WindowOf(1);
  ASSERT_TRUE(w);
  LoadBody(*w);
  const QTextDocument* doc = w->RichEd->document();
  EXPECT_EQ(doc->toPlainText(), u8("Внимание!\nПлатёж принят.\n"));
  const QTextFragment first = doc->begin().begin().fragment();
  EXPECT_EQ(first.text(), u8("Внимание!"));
  EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(first.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(w->RichEd->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE6)) << "BGCOLOR 0xE6FFFF";
  EXPECT_FALSE(w->ImageWarn->isHidden()) << "an important message";
  EXPECT_EQ(w->StatusPanels[2]->text(), u8("Важно !!!"));
  EXPECT_EQ(w->StatusPanels[0]->text(), u8("Создано: ") + QDate::currentDate().toString("dd.MM.yyyy") + " 10:01:00");

  testsupport::FileDialogAnswerer dialogs;
  const QString target = dir.file(QStringLiteral("saved/body.rtf"));
  QDir().mkpath(dir.file(QStringLiteral("saved")));
  dialogs.choose(target);
  w->UpdateActions();
  ASSERT_TRUE(w->ActSaveToFile->isEnabled());
  w->ActSaveToFile->trigger();
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked()[0].filter, u8("*.rtf|*.rtf|Все файлы|*.*"));
  EXPECT_EQ(dialogs.asked()[0].mode, FileDialogRequest::Save);
  EXPECT_EQ(dir.read(QStringLiteral("saved/body.rtf")), kBody);
  EXPECT_EQ(w->SvDlgInitialDir, dir.file(QStringLiteral("saved")));
  w->ActSaveToFile->trigger();
  EXPECT_EQ(dialogs.asked()[1].initialDir, dir.file(QStringLiteral("saved")));
}

TEST_F(MessageWindowsTest, TheListShowsEveryMessageThisUserHasNotRead) {
  const QString here = dm->ComputerName();
  AddMessage(1, 0, 1);  // read only by another user
  AddRead(1, QStringLiteral("ANNA"), here);
  AddMessage(2, 0, 2);  // read by this user on two computers
  AddRead(2, QLatin1String(kUser), here);
  AddRead(2, QLatin1String(kUser), QStringLiteral("OTHER-PC"));
  AddMessage(3, 0, 3);  // read by nobody
  AddMessage(4, 1, 4, QByteArray("{\\rtf1 Important}"));
  AddMessage(5, 0, 5, kBody, QStringLiteral("190000002"));  // another owner's

  struct Row {
    int id;
    bool read;
    QColor background, text;
  };
  QList<Row> rows;
  QStringList bodies, status;
  QString title;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* shown) {
    auto* w = qobject_cast<TFormShowRMess*>(shown);
    ASSERT_TRUE(w);
    title = w->windowTitle();
    EXPECT_TRUE(w->ListVisible());
    data::DataSet& ds = w->QrRMess;
    for (int r = 0; r < ds.ViewRowCount(); ++r) {
      TColCellParamsEh params;
      params.Row = r;
      w->GrdMessGetCellParams(params);
      const QVariant read = ds.ViewValue(r, ds.FieldByName(QStringLiteral("DATE_READ")));
      rows.append(Row{ds.ViewValue(r, ds.FieldByName(QStringLiteral("ID"))).toInt(), read.isValid() && !read.isNull(),
                      params.Background, params.Foreground});
    }
    // Moving through the list loads each body once the user stops for 300 ms.
    for (ds.First(); !ds.Eof(); ds.Next()) {
      if (!w->BodyTimerActive()) {
        bodies << QStringLiteral("(same message)");
        continue;
      }
      clock.advanceMs(299);
      w->Tick();
      EXPECT_TRUE(w->BodyTimerActive()) << "299 ms are not enough";
      clock.advanceMs(1);
      w->Tick();
      EXPECT_FALSE(w->BodyTimerActive());
      EXPECT_TRUE(w->BodyLoaded);
      bodies << w->RichEd->toPlainText().section(u'\n', 0, 0);
      status << w->StatusPanels[2]->text();
    }
    // Confirming the message read by nobody: one record; the list keeps its rows until it is opened again.
    ds.Locate(QStringLiteral("ID"), 3);
    LoadBody(*w);
    w->UpdateActions();
    w->ActRead->trigger();
    EXPECT_TRUE(w->isVisible()) << "the list stays open";
    EXPECT_TRUE(w->BodyTimerActive()) << "and loads the body again";
    LoadBody(*w);
    w->UpdateActions();
    w->ActRead->trigger();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 3) << "back on the message after reading the list again";
    w->close();
  });
  ShowMessageList(QStringLiteral("190000001"), clock);
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_EQ(title, u8("Список сообщений"));

  const QColor white(Qt::white), readColour(0xE7, 0xFF, 0xE7), black(Qt::black), red(Qt::red);
  ASSERT_EQ(rows.size(), 5);
  // In the order of receipt; the two read records of message 2 in either order.
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_FALSE(rows[0].read) << "another user's reading is not this user's";
  EXPECT_EQ(rows[0].background, white);
  for (int i : {1, 2}) {
    EXPECT_EQ(rows[i].id, 2);
    EXPECT_TRUE(rows[i].read);
    EXPECT_EQ(rows[i].background, readColour);
    EXPECT_EQ(rows[i].text, black);
  }
  EXPECT_EQ(rows[3].id, 3);
  EXPECT_EQ(rows[3].background, white);
  EXPECT_EQ(rows[4].id, 4);
  EXPECT_EQ(rows[4].text, red);
  // Two rows of one message load its body once.
  EXPECT_EQ(bodies, (QStringList{u8("Внимание!"), u8("Внимание!"), "(same message)", u8("Внимание!"), "Important"}));
  EXPECT_EQ(status, (QStringList{"", "", "", u8("Важно !!!")}));
  EXPECT_EQ(Reads(3), 1);
  EXPECT_EQ(Reads(1), 0);
  EXPECT_EQ(Reads(2), 1);
}

TEST_F(MessageWindowsTest, Screenshots) {
  AddMessage(1, 0, 1);
  AddMessage(2, 1, 2);
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/messages");
  QDir().mkpath(shots);
  ShowMessageById(2, clock);
  TFormShowRMess* single = WindowOf(2);
  ASSERT_TRUE(single);
  LoadBody(*single);
  QCoreApplication::processEvents();
  EXPECT_TRUE(single->grab().save(shots + QStringLiteral("/message.png")));
  CloseAllMessageForms();

  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* shown) {
    auto* w = static_cast<TFormShowRMess*>(shown);
    LoadBody(*w);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/message-list.png")));
    w->close();
  });
  ShowMessageList(QStringLiteral("190000001"), clock);
  EXPECT_EQ(modal.answered(), 1);
}

}  // namespace
