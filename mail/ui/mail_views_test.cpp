// The protocol of the mail exchange and the view of the mail folders over a fresh demo
// database and real folders: what each tab lists, the clearing of a period, the folders of
// each domain with their labelled packet files, and opening files and folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include "common/codec.h"
#include "common/process_fake.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/ini_file.h"
#include "core/security.h"
#include "core/window_openers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/grid_model.h"
#include "mail/ui/dir_list.h"
#include "mail/ui/mail_log.h"
#include "mail/ui/mail_log_clear.h"
#include "mail/ui/mail_windows.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

TEST(MailLogClearing, TheDialogAcceptsOnlyAPeriodUpToToday) {
  const QDateTime now(QDate(2026, 3, 20), QTime(11, 0));
  const struct {
    const char* name;
    const char* begin;
    const char* end;
    bool valid;
  } cases[] = {
      {"the first date accepted", "10.10.2010", "20.10.2010", true},
      {"a day earlier", "09.10.2010", "20.10.2010", false},
      {"the end equal to the begin", "05.03.2026", "05.03.2026", false},
      {"the end before the begin", "05.03.2026", "04.03.2026", false},
      {"today as the end", "01.03.2026", "20.03.2026", true},
      {"tomorrow as the end", "01.03.2026", "21.03.2026", false},
      {"an empty begin", "  .  .    ", "05.03.2026", false},
      {"a day that does not exist", "31.02.2026", "05.03.2026", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MailLogClearDatesValid(QLatin1String(c.begin), QLatin1String(c.end), now), c.valid) << c.name;

  QDate b, e;
  MailLogClearDefaults(b, e, QDate(2026, 3, 20));
  EXPECT_EQ(b, QDate(2026, 3, 20));
  EXPECT_EQ(e, QDate(2026, 3, 1));
  EXPECT_EQ(MailLogClearBegin(QDate(2026, 3, 1)), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 1)));
  EXPECT_EQ(MailLogClearEnd(QDate(2026, 3, 5)), QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999)));
}

TEST(MailFolderLabels, OnlyPacketsOfTheOwnerAndItsTreasuryAreNamedSo) {
  const struct {
    const char* name;
    bool own;
  } cases[] = {
      {"l1900000010001.1300", true},   {"L1900000010001.1300", true},  {"l19000000100001.1300", true},
      {"x130012345.190000001", true},  {"x13001234.190000001", true},  {"l1900000020001.1300", false},
      {"l1900000010001.1400", false},  {"readme.txt", false},          {"l190000001001.1300", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOwnPacketName(QLatin1String(c.name), QStringLiteral("190000001"), 1300), c.own) << c.name;
}

// A packet file: its header in windows-1251, then the first item's compressed data.
QByteArray Packet(const QString& header, bool withData = true) {
  QByteArray bytes = win1251::fromUnicode(header);
  if (withData) bytes += QByteArray("\r\n\x78\x9c\x01\x02,DisplayName=later", 22);
  return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

TEST(MailFolderLabels, TheLabelIsTheFirstItemsKindName) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* label;
  } cases[] = {
      {"quotes and blanks go", Packet(u8("[Packet]\r\nItems=1\r\nKind=2,DisplayName= \"Реестр БО\" ,Count=3")), "Реестр БО"},
      {"the first entry counts", Packet(u8("Kind=2,DisplayName=План,DisplayName=НСИ")), "План"},
      {"the text after the first =", Packet(u8("DisplayName=a=b")), "a=b"},
      {"no compressed data", Packet(u8("DisplayName=План"), false), ""},
      {"no such entry", Packet(u8("Kind=2,Count=3")), ""},
      {"a later entry in the data does not count", Packet(u8("Kind=2")), ""},
  };
  for (const auto& c : cases) {
    const QString path = dir.file(QLatin1String(c.name));
    Write(path, c.bytes);
    EXPECT_EQ(PacketKindLabel(path), u8(c.label)) << c.name;
  }
  EXPECT_EQ(PacketKindLabel(dir.file(QStringLiteral("missing"))), QString());
}

// The main data module over a fresh demo database, working for the demo's owner in the
// republican budget of the current year's data set.
class MailViewsTest : public ::testing::Test {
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
    dm->TreasuryCode = 1300;
    DMMnuGrdEh = &grids;
    savedRights = SecurityMgr.Rights;
    SecurityMgr.Rights = quint16(1u << urClearData);
  }
  void TearDown() override {
    SecurityMgr.Rights = savedRights;
    DMMnuGrdEh = nullptr;
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  void Exec(const QString& sql) {
    db::Transaction t(tdb.database());
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  int Count(const QString& sql) {
    db::Transaction t(tdb.database());
    db::Statement s(t, sql);
    s.open();
    const int n = s.fetch() ? s.field(0).asInt() : -1;
    s.close();
    t.commit();
    return n;
  }
  // A received item logged at the moment, with its file name as its kind.
  void LogIn(const char* moment, int owner = 190000001) {
    Exec(QStringLiteral("INSERT INTO MAILINLOGDATA (ID, SETID, FINID, OWNERID, PACKETNUMBER, KINDNAME, STATE, RCOUNT, "
                        "FILENAME, INSERTDATE) VALUES (NEXT VALUE FOR GEN_MAILINLOGDATA_ID, 2, 1, %1, 1, '%2', 0, 1, "
                        "'%2', '%2')")
             .arg(owner)
             .arg(QLatin1String(moment)));
  }
  static QStringList Column(const TfrmMailLog& w, const QString& field) {
    QStringList out;
    const int c = w.dbgMain->model()->modelColumnOf(TDMMnuGrdEh::FindColumn(w.dbgMain, field));
    QAbstractItemModel* m = w.dbgMain->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
  }
  TFormPtr<TfrmMailLog> OpenLog() {
    auto w = CreateForm<TfrmMailLog>(nullptr, clock);
    w->show();
    return w;
  }
  static void Screenshot(QWidget* window, const QString& name) {
    window->grab().save(testsupport::TestOutputFolder(QStringLiteral("mail-views")) + u'/' + name + QStringLiteral(".png"));
  }

  ManualClock clock{QDateTime(QDate(2026, 3, 20), QTime(11, 0))};
  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  quint16 savedRights = 0;
};

TEST_F(MailViewsTest, EachTabListsTheLogsOfTheBudgetAndOwner) {
  // Rows of another owner and another budget are not the window's.
  LogIn("2026-03-02 10:00:00", 190000002);
  Exec(QStringLiteral("INSERT INTO MAILOUTLOG (ID, SETID, FINID, OWNERID, PACKETNUMBER, STATE, FILENAME) VALUES (9001, 2, 1, 0, "
                      "9, 0, 'other.009')"));
  Exec(QStringLiteral("INSERT INTO MAILRAWTEXT (ID, SETID, FINID, OWNERID, PACKETNUMBER, TEXT) VALUES (9001, 2, 5, 190000001, "
                      "9, 'other budget')"));
  auto w = OpenLog();
  EXPECT_EQ(w->windowTitle(), u8("Протокол"));
  ASSERT_EQ(w->tbcMain->count(), 4);
  const char* tabs[] = {"Принятые файлы", "Отправленные файлы", "Запросы данных", "Сообщения от Ostrel"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w->tbcMain->tabText(i), u8(tabs[i]));
  EXPECT_FALSE(w->acAutoFitGrid->isVisible());

  // Received: the owner's rows and those of owner 0, packets by number from the highest.
  EXPECT_EQ(w->GetMainDataSet(), &w->ibqMailLogIn);
  EXPECT_EQ(w->ibqMailLogIn.RecordCount(), 4);
  EXPECT_EQ(Column(*w, QStringLiteral("PACKETNUMBER")), (QStringList{"53", "52", "51", ""})) << "a repeated packet is shown once";
  EXPECT_EQ(Column(*w, QStringLiteral("KINDNAME")).last(), u8("Казначейский план"));
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("STATE"))->Visible());
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("RCOUNT"))->TitleCaption(), u8("Кол-во"));
  EXPECT_EQ(w->dbgMain->FooterText(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("PACKETNUMBER"))->Index()),
            QStringLiteral("4"));
  const QString moment = Column(*w, QStringLiteral("DATELOAD")).first();
  EXPECT_TRUE(QDateTime::fromString(moment, QStringLiteral("dd.MM.yyyy hh:mm:ss")).isValid()) << moment.toStdString();

  // A failed item is red, but for the columns of repeated values.
  const data::Field& state = w->ibqMailLogIn.FieldByName(QStringLiteral("STATE"));
  for (int row = 0; row < 4; ++row) {
    const bool failed = w->ibqMailLogIn.ViewValue(row, state).toInt() == -1;
    for (const char* field : {"KINDNAME", "PACKETNUMBER"}) {
      TColumnEh* c = TDMMnuGrdEh::FindColumn(w->dbgMain, QLatin1String(field));
      TColCellParamsEh params;
      params.Row = row;
      c->OnGetCellParams(*c, false, params);
      const bool red = params.Foreground == QColor(Qt::red);
      EXPECT_EQ(red, failed && QLatin1String(field) == QLatin1String("KINDNAME")) << row << field;
    }
  }
  EXPECT_NE(w->dbgMain->RowHeight(), TfrmMailLog::kMessageRowHeight);
  Screenshot(w.get(), QStringLiteral("protocol-received"));

  w->tbcMain->setCurrentIndex(1);
  EXPECT_EQ(w->PrintTitle, u8("Отправленные файлы"));
  EXPECT_EQ(Column(*w, QStringLiteral("FILENAME")), (QStringList{"l9000001.008", "l9000001.007"})) << "owner 0 is not admitted";
  EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DATEWORKING")));

  // Requests with the file that carried them and the file that answered.
  w->tbcMain->setCurrentIndex(2);
  ASSERT_EQ(w->ibqMailQueryLog.RecordCount(), 2);
  ASSERT_TRUE(w->ibqMailQueryLog.Locate(QStringLiteral("ASKNUMBER"), 1002));
  EXPECT_EQ(w->ibqMailQueryLog.FieldByName(QStringLiteral("FILENAME")).AsString(), QStringLiteral("l9000001.008"));
  EXPECT_EQ(w->ibqMailQueryLog.FieldByName(QStringLiteral("ASKFILENAME")).AsString(), QStringLiteral("l1300053.l"));
  EXPECT_EQ(w->ibqMailQueryLog.FieldByName(QStringLiteral("KINDNAME")).AsString(), u8("Платежные документы"));
  ASSERT_TRUE(w->ibqMailQueryLog.Locate(QStringLiteral("ASKNUMBER"), 1001));
  EXPECT_TRUE(w->ibqMailQueryLog.FieldByName(QStringLiteral("ASKFILENAME")).IsNull()) << "not answered yet";
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("ASKNUMBER"))->TitleCaption(), u8("№ запроса"));
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DATACODE"))->Visible());

  w->tbcMain->setCurrentIndex(3);
  EXPECT_EQ(w->ibqMailRawText.RecordCount(), 1);
  EXPECT_EQ(w->dbgMain->RowHeight(), 45);
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("TEXT"))->TitleCaption(), u8("Текст"));
  EXPECT_TRUE(Column(*w, QStringLiteral("TEXT")).first().startsWith(u8("Уважаемые клиенты!")));
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("ID"))->Visible());
  Screenshot(w.get(), QStringLiteral("protocol-messages"));
  w->tbcMain->setCurrentIndex(0);
  EXPECT_NE(w->dbgMain->RowHeight(), 45);
}

TEST_F(MailViewsTest, EachTabKeepsItsOwnColumns) {
  IniFile(ColumnsIniPath).WriteString(QStringLiteral("init"), QStringLiteral("x"), QStringLiteral("1"));
  {
    auto w = OpenLog();
    TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("FILENAME"))->SetVisible(false);
    w->tbcMain->setCurrentIndex(1);
    EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("FILENAME"))->Visible()) << "the sent files keep theirs";
  }
  EXPECT_TRUE(IniFile(ColumnsIniPath).SectionExists(QStringLiteral("frmMailLog_ibqMailLogIn_dbgMain")));
  auto w = OpenLog();
  TColumnEh* file = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("FILENAME"));
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->Visible());
  EXPECT_EQ(Column(*w, QStringLiteral("PACKETNUMBER")).size(), 4);
}

TEST_F(MailViewsTest, ClearingOnlyWithTheRightAndOnlyThePeriod) {
  for (const char* table : {"MAILINLOGDATA", "MAILOUTLOG", "MAILRAWTEXT"}) Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  auto w = OpenLog();
  w->UpdateActions();
  EXPECT_TRUE(w->acDel->isEnabled());
  EXPECT_EQ(w->acDel->text(), u8("Очистить протоколы"));
  const QMenu* file = w->mMenuMain->findChild<QMenu*>();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->title(), u8("Файл"));
  EXPECT_TRUE(file->actions().contains(w->acDel));
  EXPECT_TRUE(w->tbrNavigator->actions().contains(w->acDel));
  SecurityMgr.Rights = quint16(~(1u << urClearData));
  w->UpdateActions();
  EXPECT_FALSE(w->acDel->isEnabled()) << "right 6 only";
  SecurityMgr.Rights = quint16(1u << urClearData);
  w->UpdateActions();

  // Without logs: today and the first of the month, so nothing to confirm yet.
  testsupport::ModalAnswerer modal;
  bool offered = true;
  modal.then([&](QWidget* m) {
    auto* d = static_cast<TfrmMailLogClear*>(m);
    EXPECT_EQ(d->windowTitle(), u8("Очистка протоколов "));
    EXPECT_EQ(d->deDateB->Date(), QDate(2026, 3, 20));
    EXPECT_EQ(d->deDateE->Date(), QDate(2026, 3, 1));
    EXPECT_EQ(d->deDateB->toolTip(), u8("Не ранее 10.10.2010"));
    EXPECT_EQ(d->deDateE->toolTip(), u8("Не позднее текущего дня"));
    offered = d->btnOK->isEnabled();
    d->reject();
  });
  w->acDel->trigger();
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_FALSE(offered);

  for (const char* at : {"2026-03-01 00:00:00", "2026-03-01 00:00:01", "2026-03-05 23:59:59", "2026-03-06 00:00:00"}) LogIn(at);
  LogIn("2026-03-03 12:00:00", 190000002);
  Exec(QStringLiteral("INSERT INTO MAILOUTLOG (ID, SETID, FINID, OWNERID, PACKETNUMBER, STATE, FILENAME, INSERTDATE) "
                      "VALUES (1, 2, 1, 190000001, 3, 0, 'out.003', '2026-03-03 12:00:00')"));
  Exec(QStringLiteral("INSERT INTO MAILRAWTEXT (ID, SETID, FINID, OWNERID, PACKETNUMBER, TEXT, INSERTDATE) "
                      "VALUES (1, 2, 1, 190000001, 3, 'text', '2026-03-04 12:00:00')"));
  modal.then([&](QWidget* m) {
    auto* d = static_cast<TfrmMailLogClear*>(m);
    EXPECT_EQ(d->deDateB->Date(), QDate(2026, 3, 1)) << "the first log's day";
    EXPECT_EQ(d->deDateE->Date(), QDate(2026, 3, 6)) << "the last log's day";
    d->deDateE->setText(QStringLiteral("05.03.2026"));
    EXPECT_TRUE(d->btnOK->isEnabled());
    d->btnOK->click();
  });
  w->acDel->trigger();
  EXPECT_EQ(modal.answered(), 2);
  EXPECT_EQ(modal.unexpected(), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MAILINLOGDATA WHERE OWNERID = 190000001")), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MAILINLOGDATA WHERE INSERTDATE IN ('2026-03-01 00:00:00', "
                                 "'2026-03-06 00:00:00')")),
            2)
      << "the begin's midnight and the next day stay";
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MAILINLOGDATA WHERE OWNERID = 190000002")), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MAILOUTLOG")), 0);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MAILRAWTEXT")), 0);
  EXPECT_EQ(w->ibqMailLogIn.RecordCount(), 2) << "the tab is read again";
}

TEST_F(MailViewsTest, TheFolderViewShowsEachDomainsFoldersAndOpensTheRealFiles) {
  QDir(dir.path()).mkpath(QStringLiteral("MailIn/sub"));
  QDir(dir.path()).mkpath(QStringLiteral("Account"));
  const QString in = dir.path() + QStringLiteral("/MailIn");
  const QByteArray registry = Packet(u8("Kind=2,DisplayName=\"Реестр БО\",Count=3"));
  Write(in + QStringLiteral("/l1900000010001.1300"), registry);
  Write(in + QStringLiteral("/l1900000020001.1300"), registry);
  Write(in + QStringLiteral("/l1900000010002.1300"), Packet(u8("DisplayName=НСИ"), false));
  Write(in + QStringLiteral("/readme.txt"), "text");
  Write(dir.path() + QStringLiteral("/Account/buh.txt"), "text");
  Exec(QStringLiteral("UPDATE MAILPATH SET MAILIN = '.\\MailIn', MAILOUT = '\"%1\"', MAILARCH = '%2' WHERE DOMENCODE = 24000")
           .arg(dir.path() + QStringLiteral("/Account"), dir.path() + QStringLiteral("/missing")));
  Exec(QStringLiteral("UPDATE MAILPATH SET MAILIN = '%1' WHERE DOMENCODE = 11000").arg(dir.path() + QStringLiteral("/Account")));
  RecordingProcessLayer processes;

  auto w = CreateForm<TfrmDirList>();
  w->show();
  EXPECT_EQ(w->windowTitle(), u8("Просмотр каталогов"));
  ASSERT_EQ(w->tvDir->topLevelItemCount(), 4);
  const char* folders[] = {"Входной", "Выходной", "Архивный", "Ошибочный"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w->tvDir->topLevelItem(i)->text(0), u8(folders[i]));
    EXPECT_EQ(w->tvDir->topLevelItem(i)->data(0, Qt::UserRole).toInt(), i);
  }
  // The domains that have a folder row, by name.
  QStringList domains;
  for (int i = 0; i < w->cbDomen->count(); ++i) domains << w->cbDomen->itemText(i);
  EXPECT_EQ(domains, (QStringList{u8("Бухгалтерия"), u8("Казначейство"), u8("Документы других участников")}));

  w->cbDomen->setCurrentIndex(1);
  w->cbDomenChange();
  EXPECT_EQ(w->tvDir->currentItem(), w->tvDir->topLevelItem(0));
  EXPECT_EQ(w->edPath->text(), in) << "the program folder in place of .\\";
  QStringList shown;
  for (int i = 0; i < w->tlbFiles->count(); ++i) shown << w->tlbFiles->item(i)->text();
  EXPECT_EQ(shown, (QStringList{u8("l1900000010001.1300(Реестр БО)"), "l1900000010002.1300", "l1900000020001.1300",
                                "readme.txt"}))
      << "another owner's packet and one without data keep their names; the subfolder is not listed";
  EXPECT_TRUE(w->bbOpenFolder->isEnabled());
  Screenshot(w.get(), QStringLiteral("mail-folders"));

  // A double click opens the real file of a labelled entry.
  w->tlbFiles->item(0)->setSelected(true);
  w->tlbFilesDblClick();
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("open"));
  EXPECT_EQ(processes.calls[0].program, in + QStringLiteral("/l1900000010001.1300"));
  w->bbOpenFolderClick();
  ASSERT_EQ(processes.calls.size(), 2);
  EXPECT_EQ(processes.calls[1].program, in);

  // The folders follow the domain's row; a quoted folder is read without its quotes.
  w->SelectFolder(1);
  EXPECT_EQ(w->tlbFiles->count(), 1);
  EXPECT_TRUE(w->bbOpenFolder->isEnabled());
  w->SelectFolder(2);
  EXPECT_EQ(w->tlbFiles->count(), 0);
  EXPECT_FALSE(w->bbOpenFolder->isEnabled()) << "a missing folder";
  w->tlbFilesDblClick();
  EXPECT_EQ(processes.calls.size(), 2);
  EXPECT_EQ(w->tvDirTag, 2);
  w->cbDomen->setCurrentIndex(0);
  w->cbDomenChange();
  ASSERT_EQ(w->tlbFiles->count(), 1);
  EXPECT_EQ(w->tlbFiles->item(0)->text(), QStringLiteral("buh.txt"));
}

TEST_F(MailViewsTest, TheMainWindowsCommandsOpenTheWindows) {
  RegisterMailWindows();
  testsupport::ModalAnswerer modal;
  QStringList titles;
  for (int i = 0; i < 2; ++i)
    modal.then([&](QWidget* m) {
      titles << m->windowTitle();
      static_cast<QDialog*>(m)->reject();
    });
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmMailLog")));
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowMailFolders"), {QStringLiteral("TfrmDirList")}));
  EXPECT_EQ(titles, (QStringList{u8("Протокол"), u8("Просмотр каталогов")}));
  for (const char* name : {"TfrmMailLog", "ShowMailFolders", "ShowMessageById", "ShowMessageList", "CloseAllMessageForms"})
    TWindowOpeners::Instance().Unregister(QLatin1String(name));
}

}  // namespace
