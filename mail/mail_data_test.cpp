// The mail data module over the demo database: its listeners, the budget options behind the
// main data module's IsCryptDocBudget, the checks it runs (with a folder check that records
// what it was asked), the outgoing files, the office-document list and the folder monitor.
#include "mail/mail_data.h"

#include <QDir>
#include <QApplication>
#include <QDialog>
#include <QFile>

#include <algorithm>

#include "mail/fold_mon.h"
#include "mail/mail_listener_test_helpers.h"

namespace {

using namespace mailtest;

// One call of the folder check: the listener's domain and the masks.
struct CheckCall {
  int domain;
  QString masks;
  bool verbose;
  bool operator==(const CheckCall&) const = default;
};

void PrintTo(const CheckCall& c, std::ostream* os) {
  *os << '{' << c.domain << ", " << c.masks.toStdString() << ", " << c.verbose << '}';
}

class MailDataTest : public Listener {
 protected:
  void SetUp() override {
    Listener::SetUp();
    // The demo's folders, under the test's own folder.
    const QString root = dir.path() + u'/';
    Exec(QStringLiteral("update MAILPATH set MAILIN = '%1' || MAILIN, MAILOUT = '%1' || MAILOUT, "
                        "MAILARCH = '%1' || MAILARCH, MAILERR = '%1' || MAILERR").arg(root));
    dm->ReloadMailPaths();
  }
  void TearDown() override {
    module.reset();
    Listener::TearDown();
  }
  // The module with a folder check that records its calls and answers `loads`.
  TMailData& Module(bool recording = true) {
    module = std::make_unique<TMailData>(nullptr, clock);
    module->OtherWindowActive = [this] { return otherWindow; };
    if (recording)
      module->FolderCheck = [this](TOrvaneMailListener& l, const QString& masks, bool verbose, QStringList*) {
        calls.push_back({l.DomenCode(), masks, verbose});
        return loads;
      };
    return *module;
  }
  QString Folder(const char* relative) {
    const QString path = dir.file(QLatin1String(relative));
    QDir().mkpath(path);
    return path;
  }
  void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  void SetModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }

  std::unique_ptr<TMailData> module;
  std::vector<CheckCall> calls;
  bool otherWindow = false;
  bool loads = true;
  const QString accountingMasks = QStringLiteral("?190000001*.000");
};

TEST_F(MailDataTest, ListenersServeTheirDomainsAndADomainWithoutFoldersFallsBackToTheTreasury) {
  TMailData& m = Module();
  EXPECT_EQ(m.Mail()->DomenCode(), 24000);
  EXPECT_EQ(m.MailBuh()->DomenCode(), 11000);
  EXPECT_EQ(m.MailFreeDocs()->DomenCode(), 25000);
  EXPECT_EQ(m.MailBuh()->GetInFolders(), QStringList{dir.file("Mail/Account/In")});
  EXPECT_EQ(m.Mail()->MailTransaction, &m.Procedures()->IBTransactMail);
  struct Case {
    int domain, serves;
  };
  for (const Case c : {Case{11000, 11000}, Case{25000, 25000}, Case{26000, 24000}, Case{24000, 24000}})
    EXPECT_EQ(m.CreateListener(c.domain)->DomenCode(), c.serves) << c.domain;
  // The day log lies beside the treasury's archive.
  EXPECT_EQ(dm->LogDirName(), dir.file("Mail/Treasury/Arch") + u'/');
}

TEST_F(MailDataTest, BudgetOptionsFollowTheMainOptionsAndAnswerIsCryptDocBudget) {
  Exec(u8("insert into MAINOPTIONS (ID, UNN, BUDGET, TREASURYCODE, ORGANIZATION, NAME, CRYPTFILE, CRYPTDOC, ENABLE) "
          "values (901, '190000001', 2, 1300, 1001, 'Областной', 1, 0, 1)"));
  // Another owner's options are not the listener's.
  Exec(u8("insert into MAINOPTIONS (ID, UNN, BUDGET, TREASURYCODE, ORGANIZATION, NAME, CRYPTFILE, CRYPTDOC, ENABLE) "
          "values (902, '190000009', 3, 1300, 1001, 'Чужой', 1, 1, 1)"));
  TMailData& m = Module();
  ASSERT_EQ(m.Mail()->BudgetOptions.size(), 2u);
  struct Case {
    int budget;
    bool cryptDoc, cryptFile;
  };
  for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
    EXPECT_EQ(dm->IsCryptDocBudget(c.budget), c.cryptDoc) << c.budget;
    std::unique_ptr<TMailPacket> packet = m.Mail()->NewPacket();
    packet->Budget = c.budget;
    m.Mail()->SetPacketCrypted(*packet);
    EXPECT_EQ(packet->Crypted, c.cryptFile) << c.budget;
  }
  EXPECT_EQ(dm->Budget, 1) << "the current budget stays";
  EXPECT_EQ(dm->cdsOptions.FieldByName("BUDGET").AsInteger(), 1) << "and so does the options' current row";

  // A register of budget organisations reloads them.
  Exec("update MAINOPTIONS set CRYPTDOC = 1 where ID = 901");
  ASSERT_TRUE(m.Mail()->OnReloadBudgetOptions);
  m.Mail()->OnReloadBudgetOptions();
  EXPECT_TRUE(dm->IsCryptDocBudget(2));
  // The listener's array is the one answer.
  m.Mail()->BudgetOptions.clear();
  EXPECT_FALSE(dm->IsCryptDocBudget(1));
  module.reset();
  EXPECT_TRUE(dm->IsCryptDocBudget(1)) << "without the module the main options answer again";
}

TEST_F(MailDataTest, CheckMailRunsTheTreasuryAndAccountingChecksUnlessAnotherWindowIsActive) {
  TMailData& m = Module();
  const QString treasuryMasks = TOrvaneMailListener::DefaultMasksOf(QStringLiteral("190000001"));
  EXPECT_TRUE(m.CheckMail(true));
  EXPECT_EQ(calls, (std::vector<CheckCall>{{24000, treasuryMasks, true}, {11000, accountingMasks, true}}));

  calls.clear();
  loads = false;
  EXPECT_FALSE(m.CheckMail(false));
  EXPECT_EQ(calls, (std::vector<CheckCall>{{24000, treasuryMasks, false}, {11000, accountingMasks, true}}));

  calls.clear();
  otherWindow = true;
  EXPECT_FALSE(m.CheckMail(true));
  EXPECT_TRUE(calls.empty());

  // A busy treasury listener is left alone; the accounting folder is still checked.
  otherWindow = false;
  loads = true;
  m.Mail()->Busy = true;
  EXPECT_FALSE(m.CheckMail(true));
  EXPECT_EQ(calls, (std::vector<CheckCall>{{11000, accountingMasks, true}}));
  m.Mail()->Busy = false;

  // Without folders of the accounting program its check is skipped.
  calls.clear();
  Exec("delete from MAILPATH where DOMENCODE = 11000");
  dm->ReloadMailPaths();
  EXPECT_FALSE(m.CheckAccountingMail());
  EXPECT_TRUE(calls.empty());
}

TEST_F(MailDataTest, AModalWindowHoldsTheCheckBackAndANoticeBesideTheWorkDoesNot) {
  testsupport::EnsureApplication();
  TMailData& m = Module();
  m.OtherWindowActive = TMailData(nullptr, clock).OtherWindowActive;  // the application's answer
  QWidget notice(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  notice.setAttribute(Qt::WA_ShowWithoutActivating);
  notice.show();
  QApplication::setActiveWindow(&notice);
  EXPECT_TRUE(m.CheckMail(true));
  EXPECT_FALSE(calls.empty());
  notice.hide();
  calls.clear();
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  EXPECT_FALSE(m.CheckMail(true));
  EXPECT_TRUE(calls.empty());
}

TEST_F(MailDataTest, TheMasksOfOtherPartiesAreCheckedForTheirAddressee) {
  Exec("update EDOCDETAIL set FILEMASK = null where DOMENCODEFROM = 25000");
  Exec("insert into EDOCDETAIL (ID, EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN, DOMENCODEFROM, DOMENCODETO, FILEMASK) "
       "values (901, 201, 2, 1, '2020-01-01', 25000, 1, '*.pdf')");
  Exec("insert into EDOCDETAIL (ID, EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN, DOMENCODEFROM, DOMENCODETO, FILEMASK) "
       "values (902, 235, 5, 1, '2020-01-01', 25000, 22000, '*.tif')");
  Exec("insert into EDOCDETAIL (ID, EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN, DOMENCODEFROM, DOMENCODETO, FILEMASK) "
       "values (903, 243, 3, 1, '2020-01-01', 25000, 22000, '')");
  TMailData& m = Module();
  struct Case {
    int budget;
    std::vector<CheckCall> expected;
  };
  for (const Case& c : {Case{1, {{25000, "*.pdf", true}}}, Case{2, {{25000, "*.tif", true}}}}) {
    calls.clear();
    dm->Budget = c.budget;
    EXPECT_TRUE(m.CheckThirdPartyMail()) << c.budget;
    EXPECT_EQ(calls, c.expected) << c.budget;
  }
  EXPECT_FALSE(m.ibqEDocCardTheMask.Active());

  Exec("delete from MAILPATH where DOMENCODE = 25000");
  calls.clear();
  EXPECT_FALSE(m.CheckThirdPartyMail()) << "no folders, no kinds";
  EXPECT_TRUE(calls.empty());
}

// The documents of other parties that a send takes: the free e-documents, and the bundles of
// linked e-documents (kind 0) by their own sending state.
TEST_F(MailDataTest, BundlesOfLinkedEDocumentsAreSentByTheirItemsState) {
  // Only the test's own: the demo's free e-documents (its cash-correction requests) leave.
  Exec("delete from EDOCTODOC where DOCTYPE = 'FREE'");
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE, STATEDOCCODEITEMS) "
       "values (9001, 2, 90100, 190000001, 0, 0, 1)");
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE, STATEDOCCODEITEMS) "
       "values (9002, 2, 90100, 190000001, 0, 1, 0)");
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE, STATEDOCCODEITEMS) "
       "values (9003, 2, 90100, 190000001, 201, 1, 1)");
  data::Query& q = dm->ibqMailFreeDocs;
  for (const auto& [mode, expected] : {std::pair{1, QStringList{"9001"}}, std::pair{0, QStringList{"9002"}}}) {
    q.Close();
    q.ParamByName("SetId").SetAsInteger(2);
    q.ParamByName("FinId").SetAsInteger(kFinId);
    q.ParamByName("OwnerId").SetAsInteger(kOwner);
    q.ParamByName("Mode").SetAsInteger(mode);
    q.Open();
    QStringList ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("ID").AsString();
    q.Close();
    EXPECT_EQ(ids, expected) << mode;
  }
}

TEST_F(MailDataTest, OutgoingFilesAreTheOwnersFilesOfTheExistingOutFolders) {
  TMailData& m = Module();
  QStringList files;
  EXPECT_FALSE(m.ListOutgoingFiles(files)) << "the out folder does not exist yet";
  const QString out = Folder("Mail/Treasury/Out"), other = Folder("other");
  for (const QString& f : {out + "/b.190000001", out + "/a.190000001", out + "/c.190000002", other + "/d.190000001"})
    Touch(f);
  m.Mail()->OutFolders.Assign({dir.file("Mail/Treasury/Out"), "1300=" + other, dir.file("missing")});
  files << "stale";
  EXPECT_TRUE(m.ListOutgoingFiles(files));
  EXPECT_EQ(files, (QStringList{out + "/a.190000001", out + "/b.190000001", other + "/d.190000001"}));
  m.Mail()->OutFolders.Clear();
  EXPECT_FALSE(m.ListOutgoingFiles(files));
  EXPECT_TRUE(files.isEmpty());
}

TEST_F(MailDataTest, TheOfficeDocumentListShowsOnlyWhenItHasFiles) {
  TMailData& m = Module();
  int changes = 0;
  m.MailDocList.OnChanged = [&changes](TMailDocList&) { ++changes; };
  const QString in = Folder("Mail/Treasury/In");
  EXPECT_FALSE(m.RefreshMailDocList());
  EXPECT_FALSE(m.MailDocList.Visible);
  EXPECT_EQ(m.MailDocList.rowCount(), 0);
  for (const char* name : {"letter.docx", "plan.xls", "scan.pdf", "L1900000010012.130"}) Touch(in + u'/' + QLatin1String(name));
  m.RefreshMailDocList();
  EXPECT_TRUE(m.MailDocList.Visible);
  EXPECT_EQ(m.MailDocList.stringList(), (QStringList{in + "/letter.docx", in + "/plan.xls"}));
  m.MailDocList.SelectedFile = in + "/plan.xls";
  m.RefreshMailDocList();
  EXPECT_EQ(m.MailDocList.SelectedFile, in + "/plan.xls") << "a listed file stays selected";
  QFile::remove(in + "/plan.xls");
  QFile::remove(in + "/letter.docx");
  m.Mail()->Busy = true;
  m.RefreshMailDocList();
  EXPECT_TRUE(m.MailDocList.Visible) << "nothing changes while the listener works";
  m.Mail()->Busy = false;
  m.RefreshMailDocList();
  EXPECT_FALSE(m.MailDocList.Visible);
  EXPECT_TRUE(m.MailDocList.SelectedFile.isEmpty());
  EXPECT_EQ(changes, 4);
}

TEST_F(MailDataTest, TheFolderMonitorRunsTheChecksOfTheModule) {
  Folder("Mail/Treasury/In");
  Folder("Mail/Account/In");
  Folder("Mail/Free/In");
  TMailData& m = Module();
  m.CreateFolderMonitor();
  ASSERT_NE(m.FoldMon(), nullptr);
  m.FoldMon()->StartMonitors();
  EXPECT_EQ(m.FoldMon()->FolderCount(), 2) << "the treasury and accounting folders; the 25000 one is not watched";
  m.CountFolderChanges();
  EXPECT_EQ(m.FoldMon()->Queue.size(), 2);
  m.MailFreeDocs()->Busy = true;
  EXPECT_FALSE(m.FoldMon()->ProcessQueue());
  EXPECT_TRUE(calls.empty()) << "a busy listener keeps the queue";
  m.MailFreeDocs()->Busy = false;
  EXPECT_TRUE(m.FoldMon()->ProcessQueue());
  // In the order of the folder rows.
  std::sort(calls.begin(), calls.end(), [](const CheckCall& a, const CheckCall& b) { return a.domain > b.domain; });
  EXPECT_EQ(calls, (std::vector<CheckCall>{{24000, TOrvaneMailListener::DefaultMasksOf("190000001"), true}, {11000, accountingMasks, true}}));
  EXPECT_TRUE(m.FoldMon()->Queue.isEmpty());
}

// The folder check itself, as the module runs it: over a real folder and the treasury listener's
// own file processing.
TEST_F(MailDataTest, TheFolderCheckTakesTheReadyFilesOfTheMasksAndSumsUp) {
  TMailData& m = Module(/*recording=*/false);
  std::vector<std::pair<int, QString>> lines;
  m.SetProgress([&lines](int kind, const QString& text) { lines.push_back({kind, text}); });
  const QString in = Folder("Mail/Treasury/In");
  // An empty packet file: the listener reads it and archives it.
  const QString ready = in + "/L1900000010012.130", fresh = in + "/L1900000010013.130";
  Touch(ready);
  Touch(fresh);
  Touch(in + "/unrelated.txt");
  const QDateTime now = clock.now();
  SetModified(ready, now.addSecs(-5));
  SetModified(fresh, now.addSecs(-1));
  QStringList processed;
  EXPECT_TRUE(m.FolderCheck(*m.Mail(), m.DefaultMasks(), true, &processed));
  EXPECT_EQ(processed, QStringList{ready});
  EXPECT_TRUE(QFile::exists(fresh)) << "a file changed a second ago waits";
  EXPECT_TRUE(QFile::exists(in + "/unrelated.txt"));
  EXPECT_FALSE(QFile::exists(ready));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().second, u8("Загрузка почты из каталога:  ") + in + u'/');
  EXPECT_EQ(lines[lines.size() - 2].second, u8("Почта проверена. Загружены файлы:"));
  EXPECT_EQ(lines.back().second, QStringLiteral("L1900000010012.130"));

  m.Mail()->Busy = true;
  EXPECT_FALSE(m.FolderCheck(*m.Mail(), m.DefaultMasks(), true, nullptr)) << "a second check returns at once";
  m.Mail()->Busy = false;
  QFile::remove(fresh);
  lines.clear();
  EXPECT_FALSE(m.FolderCheck(*m.Mail(), m.DefaultMasks(), true, nullptr));
  EXPECT_EQ(lines.back().second, u8("Почта проверена - нет файлов для загрузки"));
}

}  // namespace
