#include "mail/fold_mon.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <utility>

#include "common/program_folder.h"
#include "core/fileutils.h"
#include "data/field.h"
#include "data/memtable.h"
#include "tools/testsupport/testsupport.h"

namespace {

// The mail data module as the monitor sees it: it records the checks.
class FakeMail : public TFoldMonMail {
 public:
  bool busy = false;
  bool servesAccounting = true;
  bool loads = true;
  QStringList calls;
  // Runs once, at the next look at the pending events.
  std::function<void()> duringEvents;

  bool AnyListenerBusy() const override { return busy; }
  void ReportProgress(const QString& domainName) override { calls << "progress " + domainName; }
  void ProcessPendingEvents() override {
    if (auto once = std::exchange(duringEvents, nullptr)) once();
  }
  bool CheckTreasuryMail() override { return record("treasury"); }
  bool CheckThirdPartyMail() override { return record("third party"); }
  bool PrepareAccountingMail() override {
    calls << "accounting masks";
    return servesAccounting;
  }
  bool CheckAccountingMail() override { return record("accounting"); }
  int checks() const { return int(calls.filter(QRegularExpression("^(treasury|third party|accounting)$")).size()); }

 private:
  bool record(const QString& what) {
    calls << what;
    return loads;
  }
};

// The mail-path rows: domain, in, out, archive, error.
struct PathRow {
  int domain;
  QString name, in, out, arch, err;
};

void FillMailPaths(data::MemTable& t, const QList<PathRow>& rows) {
  t.DeleteTable();
  t.AddFieldDef("DOMENNAME", data::FieldType::String, 100);
  t.AddFieldDef("DOMENCODE", data::FieldType::Integer);
  for (const char* f : {"MAILIN", "MAILOUT", "MAILARCH", "MAILERR"}) t.AddFieldDef(f, data::FieldType::String, 255);
  t.CreateTable();
  t.Open();
  for (const PathRow& r : rows) {
    t.Append();
    t.FieldByName("DOMENCODE").SetAsInteger(r.domain);
    t.FieldByName("DOMENNAME").SetAsString(r.name);
    t.FieldByName("MAILIN").SetAsString(r.in);
    t.FieldByName("MAILOUT").SetAsString(r.out);
    t.FieldByName("MAILARCH").SetAsString(r.arch);
    t.FieldByName("MAILERR").SetAsString(r.err);
    t.Post();
  }
}

class FoldMonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousProgramFolder_ = ProgramFolder();
    SetProgramFolder(dir.path());
  }
  void TearDown() override { SetProgramFolder(previousProgramFolder_); }

  QString folder(const QString& name) {
    QDir(dir.path()).mkpath(name);
    return dir.file(name);
  }

  testsupport::TempDir dir;
  ManualClock clock;
  FakeMail mail;
  data::MemTable paths;

 private:
  QString previousProgramFolder_;
};

TEST_F(FoldMonTest, EachIncomingFolderOfTheTreasuryAndTheAccountingProgramIsWatchedOnce) {
  const QString in = folder("MailIn");
  const QString buh = folder("Buh/In");
  const QString upper = folder("Buh/IN");
  folder("Free");
  ASSERT_TRUE(QFile::link(buh, dir.file("BuhLink")));
  FillMailPaths(paths, {
                           {11000, "Бухгалтерия", in + "/", "./MailOut", "./MailArch", "./MailErr"},
                           {14, "Прочее", upper, "", "", ""},
                           {24000, "Казначейство", "./MailIn", dir.file("Out"), "", ""},
                           {25000, "Сторонние", dir.file("Free"), "", "", ""},
                       });
  TDMFoldMon mon(mail, paths, nullptr, clock);
  QStringList listed, domains;
  mon.GetListInPaths(listed, domains);
  EXPECT_EQ(listed, QStringList{in + "/"}) << "one canonical folder, the first row's domain";
  EXPECT_EQ(domains, QStringList{"11000"});

  // Spellings of one folder give one watcher; two that differ in letter case are two folders.
  FillMailPaths(paths, {
                           {24000, "Казначейство", "./MailIn", dir.file("Out"), "./MailArch", "/srv/err"},
                           {11000, "Бухгалтерия", buh, "", "", ""},
                           {11000, "Бухгалтерия", dir.file("BuhLink") + "/", "", "", ""},
                           {11000, "Бухгалтерия", upper, "", "", ""},
                           {11000, "Бухгалтерия", dir.file("Missing"), "", "", ""},
                           {25000, "Сторонние", dir.file("Free"), "", "", ""},
                       });
  mon.Queue << "0";
  mon.StartMonitors();
  ASSERT_EQ(mon.Folders(), (QStringList{in, buh, upper}));
  EXPECT_TRUE(mon.Queue.isEmpty());
  for (int i = 0; i < mon.FolderCount(); ++i) {
    EXPECT_EQ(mon.Folder(i)->Tag, 0);
    EXPECT_TRUE(mon.Folder(i)->WatcherActive());
  }
  const TFoldMon& treasury = *mon.Folder(0);
  EXPECT_EQ(treasury.DomainCode(), 24000);
  EXPECT_EQ(treasury.DomainName, "Казначейство");
  EXPECT_EQ(treasury.MailOut, dir.file("Out"));
  EXPECT_EQ(treasury.MailArch, dir.file("MailArch")) << "resolved beside the program";
  EXPECT_EQ(treasury.MailErr, "/srv/err");
  EXPECT_EQ(mon.Folder(1)->DomainCode(), 11000);
}

TEST_F(FoldMonTest, ABurstOfCopiesQueuesTheFolderAtMostTwice) {
  const QString in = folder("MailIn");
  FillMailPaths(paths, {{24000, "Казначейство", in, "", "", ""}});
  TDMFoldMon mon(mail, paths, nullptr, clock);
  mon.StartMonitors();
  ASSERT_EQ(mon.FolderCount(), 1);
  TFoldMon& f = *mon.Folder(0);

  testsupport::TempDir source;
  for (int i = 0; i < 10; ++i) {
    const QString name = QString("a19000000100%1.000").arg(i);
    source.write(name, "packet");
    CopyFileSafe(source.file(name), QDir(in).filePath(name));
    QCoreApplication::processEvents();
  }
  for (QDeadlineTimer deadline(5000); !f.ChangePending() && !deadline.hasExpired();) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  ASSERT_TRUE(f.ChangePending()) << "the watcher saw the copies";

  EXPECT_FALSE(mon.ProcessQueue());
  EXPECT_EQ(mail.checks(), 0) << "the changes wait for a quiet spell";
  clock.advanceMs(TFoldMon::kChangeDelayMs);
  EXPECT_TRUE(mon.ProcessQueue());
  EXPECT_GE(mail.checks(), 1);
  EXPECT_LE(mail.checks(), 2);
  EXPECT_EQ(mail.calls.first(), "progress Казначейство");
  EXPECT_EQ(f.Tag, 0);

  // Reports beyond the two waiting entries are dropped.
  mail.calls.clear();
  for (int i = 0; i < 5; ++i) f.FolderChange();
  EXPECT_EQ(mon.Queue, (QStringList{"0", "0"}));
  EXPECT_EQ(f.Tag, 2);
  mon.ProcessQueue();
  EXPECT_EQ(mail.checks(), 2);
}

TEST_F(FoldMonTest, ABusyListenerKeepsTheQueueUntilTheNextTick) {
  FillMailPaths(paths, {{24000, "Казначейство", folder("In"), "", "", ""}});
  TDMFoldMon mon(mail, paths, nullptr, clock);
  mon.StartMonitors();
  mail.busy = true;
  mon.QueueAllFolders(true);
  EXPECT_EQ(mon.Queue, QStringList{"0"});
  EXPECT_EQ(mail.checks(), 0);
  EXPECT_FALSE(mon.ProcessQueue());
  EXPECT_EQ(mon.Queue, QStringList{"0"});

  mail.busy = false;
  mail.loads = false;
  EXPECT_FALSE(mon.ProcessQueue()) << "a check that loaded nothing";
  EXPECT_TRUE(mon.Queue.isEmpty());
  EXPECT_EQ(mail.calls, (QStringList{"progress Казначейство", "treasury"}));
}

TEST_F(FoldMonTest, EachDomainHasItsCheck) {
  FillMailPaths(paths, {{24000, "Казначейство", "", "", "", ""},
                        {11000, "Бухгалтерия", "", "", "", ""},
                        {25000, "Сторонние", "", "", "", ""}});
  TDMFoldMon mon(mail, paths, nullptr, clock);
  mon.AddFolderMonitor(24000, folder("T"));
  mon.AddFolderMonitor(11000, folder("B"));
  mon.AddFolderMonitor(25000, folder("F"));
  mon.AddFolderMonitor(26000, folder("X"));
  EXPECT_TRUE(mon.Folder(3)->DomainName.isEmpty()) << "a domain without a row";
  mon.Folder(0)->SetWatcherActive(false);

  // Queued entries leave the queue before the events run; a change reported meanwhile waits.
  mail.duringEvents = [&] { mon.Folder(0)->FolderChange(); };
  mon.QueueAllFolders(true);
  EXPECT_TRUE(mon.Folder(0)->WatcherActive());
  EXPECT_EQ(mail.calls, (QStringList{"progress Казначейство", "treasury", "accounting masks", "progress Бухгалтерия",
                                     "accounting", "progress Сторонние", "third party", "progress Казначейство",
                                     "treasury"}));
  for (int i = 0; i < mon.FolderCount(); ++i) EXPECT_EQ(mon.Folder(i)->Tag, 0) << i;

  mail.calls.clear();
  mail.servesAccounting = false;
  mon.Queue = QStringList{"1", "7", "x"};
  mon.Folder(1)->Tag = 1;
  EXPECT_FALSE(mon.ProcessQueue());
  EXPECT_EQ(mail.calls, QStringList{"accounting masks"}) << "no check when the listener serves another domain";
  EXPECT_EQ(mon.Folder(1)->Tag, 0);
  EXPECT_TRUE(mon.Queue.isEmpty()) << "entries that name no folder are dropped";

  EXPECT_EQ(TDMFoldMon::AccountingMasks(190000001), "?190000001*.000");
}

}  // namespace
