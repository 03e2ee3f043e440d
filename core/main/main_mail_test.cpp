// The main window's mail commands over the real mail library: "Входящая почта" on the demo
// database takes in the treasury packet that waits in the incoming folder.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/main/orvane_startup.h"
#include "core/main/startup_test_helpers.h"
#include "common/file_dialog.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/log_thread.h"
#include "mail/fold_mon.h"
#include "mail/mail_data.h"
#include "mail/mail_services_impl.h"

namespace {

using starttest::PaneText;
using starttest::ProgramSetting;
using starttest::WaitFor;

class MainWindowMail : public ::testing::Test {
 protected:
  void SetUp() override { InstallMailServices(); }
  void TearDown() override {
    OnMainWindowShown = nullptr;
    SetMailServices(nullptr);
  }
};

TEST_F(MainWindowMail, IncomingMailTakesInTheWaitingTreasuryPacketAndArchivesIt) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  const QString name = QStringLiteral("L1900000010001.130");
  const QString in = setting.dir.file(QStringLiteral("Mail/Treasury/In"));
  ASSERT_TRUE(QDir().mkpath(in));
  ASSERT_TRUE(QFile::copy(testsupport::SourceDir() + QStringLiteral("/schema/demo/mail/") + name, in + u'/' + name));
  {
    // Copied a minute ago: the copy is complete.
    QFile f(in + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  }
  const QString archived = setting.dir.file(QStringLiteral("Mail/Treasury/Arch/")) + name;
  QString pane;
  bool monitorMade = false;
  OnMainWindowShown = [&](TfrmMain* w) {
    WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Организация: ")); });
    monitorMade = MailData && MailData->FoldMon() && MailData->FoldMon()->FolderCount() > 0;
    w->acLoadMail->trigger();
    // The check runs at the main timer's next tick.
    w->Timer().Tick();
    WaitFor([&] { return QFile::exists(archived); });
    WaitFor([] { return MainLog && MainLog->Pending() == 0; }, 3000);
    pane = PaneText(*w);
    w->acExit->trigger();
  };
  EXPECT_EQ(RunOrvane(), 0);
  EXPECT_TRUE(monitorMade) << "the first showing made the folder monitor";
  EXPECT_TRUE(QFile::exists(archived)) << pane.toStdString();
  EXPECT_FALSE(QFile::exists(in + u'/' + name));
  for (const QString& line : {// The demo's folders are relative to the program folder, the current one.
                              QStringLiteral("Загрузка почты из каталога:  Mail/Treasury/In/"),
                              QStringLiteral("Начата обработка файла ") + name,
                              QStringLiteral("Казначейство: обмен с учреждением работает, пакет принят и разобран."),
                              QStringLiteral("Почта проверена. Загружены файлы:")})
    EXPECT_TRUE(pane.contains(line)) << line.toStdString() << "\n" << pane.toStdString();
  EXPECT_EQ(setting.modal->unexpected(), 0);
}

TEST_F(MainWindowMail, ExternalMailWithoutFtpChecksTheIncomingFoldersAtOnce) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  const QString name = QStringLiteral("L1900000010001.130");
  const QString in = setting.dir.file(QStringLiteral("Mail/Treasury/In"));
  ASSERT_TRUE(QDir().mkpath(in));
  ASSERT_TRUE(QFile::copy(testsupport::SourceDir() + QStringLiteral("/schema/demo/mail/") + name, in + u'/' + name));
  {
    QFile f(in + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  }
  bool taken = false;
  OnMainWindowShown = [&](TfrmMain* w) {
    WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Организация: ")); });
    // Without the mail command and the FTP transport, only the check runs.
    w->ExecCmdMail();
    taken = !QFile::exists(in + u'/' + name);
    w->acExit->trigger();
  };
  EXPECT_EQ(RunOrvane(), 0);
  EXPECT_TRUE(taken);
  EXPECT_TRUE(QFile::exists(setting.dir.file(QStringLiteral("Mail/Treasury/Arch/")) + name));
}

TEST_F(MainWindowMail, MailFromAnotherFolderIsTakenInAndItsProcessedSourcesDeleted) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  const QString name = QStringLiteral("L1900000010001.130");
  const QString source = setting.dir.file(QStringLiteral("stick"));
  ASSERT_TRUE(QDir().mkpath(source));
  ASSERT_TRUE(QDir().mkpath(setting.dir.file(QStringLiteral("Mail/Treasury/In"))));
  ASSERT_TRUE(QFile::copy(testsupport::SourceDir() + QStringLiteral("/schema/demo/mail/") + name, source + u'/' + name));
  {
    QFile f(source + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  }
  // Another owner's file is not copied.
  {
    QFile f(source + QStringLiteral("/L1900000020001.130"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const FolderPickerHandler previous =
      SetFolderPickerHandler([&source](const FolderPickerRequest&) { return std::optional<QString>(source); });
  OnMainWindowShown = [&](TfrmMain* w) {
    WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Организация: ")); });
    w->acLoadMailOtherPath->trigger();
    w->acExit->trigger();
  };
  EXPECT_EQ(RunOrvane(), 0);
  SetFolderPickerHandler(previous);
  EXPECT_TRUE(QFile::exists(setting.dir.file(QStringLiteral("Mail/Treasury/Arch/")) + name));
  EXPECT_FALSE(QFile::exists(source + u'/' + name)) << "the processed source is deleted";
  EXPECT_TRUE(QFile::exists(source + QStringLiteral("/L1900000020001.130")));
  EXPECT_FALSE(QFile::exists(setting.dir.file(QStringLiteral("Mail/Treasury/In/L1900000020001.130"))));
}

TEST_F(MainWindowMail, ThirdPartyDocumentsLoadTheOwnersContractTermsFilesAsRecords) {
  ProgramSetting setting({QStringLiteral("-Pdemo")});
  const QString in = setting.dir.file(QStringLiteral("Mail/Treasury/In"));
  ASSERT_TRUE(QDir().mkpath(in));
  QFile golden(testsupport::SourceDir() + QStringLiteral("/contracts/testdata/contract_written.xml"));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  const QByteArray file = golden.readAll();
  QString name, pane;
  int loaded = -1;
  testsupport::MessageBoxAnswerer boxes;
  OnMainWindowShown = [&](TfrmMain* w) {
    WaitFor([w] { return PaneText(*w).contains(QStringLiteral("Организация: ")); });
    name = QStringLiteral("KI_") + DM->OwnerUnp + QStringLiteral("0001.") + QString::number(DM->TreasuryCode);
    QFile f(in + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    w->acMailECP->trigger();
    WaitFor([] { return MainLog && MainLog->Pending() == 0; }, 3000);
    loaded = int(dmtest::Count(DM->IBDB, QStringLiteral("select count(*) from ORVANE_CONTR where CONTRACT_NUM = '17/2' "
                                                        "and STATECODE = -3")));
    pane = PaneText(*w);
    w->acExit->trigger();
  };
  EXPECT_EQ(RunOrvane(), 0);
  for (const auto& b : boxes.asked()) ADD_FAILURE() << b.text.toStdString();
  EXPECT_EQ(loaded, 1) << pane.toStdString();
  EXPECT_TRUE(pane.contains(u'/' + name + QStringLiteral(" загружен успешно.")))
      << pane.toStdString();
  EXPECT_FALSE(QFile::exists(in + u'/' + name));
  EXPECT_TRUE(QFile::exists(setting.dir.file(QStringLiteral("Mail/Treasury/Arch/")) + name));
}

}  // namespace
