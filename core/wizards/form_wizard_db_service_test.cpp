#include "core/wizards/form_wizard_db_service.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/db_service_work.h"
#include "core/wizards/button_edit.h"
#include "core/wizards/wizards_test_helpers.h"
#include "db/statement.h"
#include "tools/testsupport/file_dialog_answerer.h"

namespace {

using testsupport::DbMode;

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

class DbServiceWizardTest : public ::testing::TestWithParam<DbMode> {
 protected:
  void SetUp() override {
    if (GetParam() == DbMode::Server && !testsupport::ServerAvailable()) GTEST_SKIP() << "no Firebird test server";
    program = std::make_unique<wiztest::Program>(GetParam());
    DBServiceMode = 0;
  }
  updtest::Setting& setting() { return *program->setting; }
  // A copy of the demo database at the path, configured as the program's database.
  QString placeDatabase(const QString& relative) {
    const QString path = setting().dir.file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFile::copy(setting().tdb.path(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const bool server = GetParam() == DbMode::Server;
    DbServerHost = server ? testsupport::ServerName() : QString();
    DbAlias = path;
    DbConnectString = server ? DbServerHost + u':' + path : path;
    setting().dm->IBDB.close();
    setting().dm->IBDB.setDatabaseName(DbConnectString);
    setting().dm->IBDB.open();
    return path;
  }
  std::unique_ptr<db::Database> attach() { return updtest::AttachConfigured(); }
  void mark(const QString& text) { updtest::Mark(*attach(), text); }
  QStringList marks() { return updtest::Marks(*attach()); }

  // What a run of the wizard showed: the file offered on the path page and the result page.
  struct Run {
    bool finished = false;
    bool restoreOffered = false;
    QString pathCaption, pathInfo, offered, result;
  };
  // Next on the mode page (after choosing the restore when asked), Next on the path page,
  // and Finish on the result page.
  Run runWizard(int mode, bool chooseRestore, const QString& shots = QString()) {
    Run run;
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* window) {
      auto* w = qobject_cast<TfrmWizardDBService*>(window);
      ASSERT_TRUE(w);
      run.restoreOffered = w->rbRestoreDB->isChecked();
      if (!shots.isEmpty()) wiztest::Screenshot(w, shots + QStringLiteral("-mode"));
      if (chooseRestore) w->rbRestoreDB->setChecked(true);
      w->btnNext->click();
      run.pathCaption = w->lblSmallCaption->text();
      run.pathInfo = w->lblSmallInfo->text();
      run.offered = w->fedPath->text();
      if (!shots.isEmpty()) wiztest::Screenshot(w, shots + QStringLiteral("-path"));
      w->btnNext->click();
      run.result = w->memBigInfo->toPlainText();
      if (!shots.isEmpty()) wiztest::Screenshot(w, shots + QStringLiteral("-result"));
      w->btnNext->click();
    });
    run.finished = ExecuteDBService(mode);
    EXPECT_EQ(modal.answered(), 1);
    return run;
  }

  std::unique_ptr<wiztest::Program> program;
  testsupport::MessageBoxAnswerer boxes;
};

INSTANTIATE_TEST_SUITE_P(Modes, DbServiceWizardTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto& info) { return info.param == DbMode::Server ? "Server" : "Embedded"; });

TEST_P(DbServiceWizardTest, CopyIntoTheBackupFolderAndRestoreTheRowsFromIt) {
  const QString path = placeDatabase(QStringLiteral("DATA/ORVANE.FDB"));
  mark(QStringLiteral("до копии"));
  const QString backup = setting().dir.file(QStringLiteral("BACKUP/%1-ORVANE.FBK").arg(today()));
  const bool embedded = GetParam() == DbMode::Embedded;

  const Run copy = runWizard(0, false, embedded ? QStringLiteral("db-service-copy") : QString());
  EXPECT_TRUE(copy.finished);
  EXPECT_FALSE(copy.restoreOffered);
  EXPECT_EQ(copy.pathCaption, QStringLiteral("Выбор параметров копирования"));
  EXPECT_EQ(copy.offered, backup);
  EXPECT_EQ(copy.result, QStringLiteral("Результат копирования БД:\nФaйл \"%1\" - сформирован успешно...").arg(backup));
  EXPECT_TRUE(QFile::exists(backup));
  EXPECT_FALSE(setting().dm->IBDB.connected()) << "the main connection stays closed for the reconnect";

  mark(QStringLiteral("после копии"));
  const Run restore = runWizard(1, false, embedded ? QStringLiteral("db-service-restore") : QString());
  EXPECT_TRUE(restore.finished);
  EXPECT_TRUE(restore.restoreOffered) << "the mode page offers the operation the menu asked for";
  EXPECT_EQ(restore.pathCaption, QStringLiteral("Выбор параметров восстановления"));
  EXPECT_EQ(restore.pathInfo, QStringLiteral("Укажите файл, с копией  БД."));
  EXPECT_EQ(restore.offered, backup) << "today's backup of the database";
  EXPECT_EQ(restore.result, QStringLiteral("Результат восстановления БД:\nБД восстановлена успешно..."));
  EXPECT_EQ(marks(), QStringList{QStringLiteral("до копии")});
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_P(DbServiceWizardTest, OutsideADataFolderTheBackupLiesBesideTheDatabase) {
  placeDatabase(QStringLiteral("base/ORVANE.FDB"));
  const Run run = runWizard(0, false);
  EXPECT_EQ(run.offered, setting().dir.file(QStringLiteral("base/ORVANE.FBK")));
  EXPECT_TRUE(run.result.endsWith(QStringLiteral(" - сформирован успешно..."))) << run.result.toStdString();
  EXPECT_TRUE(QFile::exists(setting().dir.file(QStringLiteral("base/ORVANE.FBK"))));
  EXPECT_FALSE(QDir(setting().dir.file(QStringLiteral("BACKUP"))).exists());
}

TEST_P(DbServiceWizardTest, ARestoreChosenOnTheModePageSpeaksOfTheRestore) {
  placeDatabase(QStringLiteral("DATA/ORVANE.FDB"));
  const Run copy = runWizard(0, false);
  ASSERT_TRUE(copy.result.endsWith(QStringLiteral(" - сформирован успешно...")));
  const Run run = runWizard(0, true);
  EXPECT_EQ(DBServiceMode, 1);
  EXPECT_EQ(run.pathCaption, QStringLiteral("Выбор параметров восстановления"));
  EXPECT_EQ(run.result, QStringLiteral("Результат восстановления БД:\nБД восстановлена успешно..."));
}

TEST_P(DbServiceWizardTest, CancelDuringTheCopyClosesTheWindow) {
  placeDatabase(QStringLiteral("DATA/ORVANE.FDB"));
  testsupport::ModalAnswerer modal;
  bool copyDisabled = false;
  modal.then([&](QWidget* window) {
    auto* w = qobject_cast<TfrmWizardDBService*>(window);
    w->btnNext->click();
    w->Work->OnServiceLine = [w, &copyDisabled](const QString& line) {
      w->lblProgressComment->setText(line);
      copyDisabled = !w->acCopy->isEnabled();
      w->btnCancel->click();
    };
    w->btnNext->click();
  });
  EXPECT_FALSE(ExecuteDBService(0));
  EXPECT_TRUE(copyDisabled) << "acCopy is off while the backup runs";
}

TEST(DbServiceWizardPath, TheBackupRuleTakesTypedNamesOnceTypingIsDone) {
  testsupport::EnsureApplication();
  testsupport::TempDir dir;
  DBServiceMode = 0;
  auto w = CreateForm<TfrmWizardDBService>();
  w->show();
  w->GoToPage(w->tsSmallPage1);
  const QString typed = dir.file(QStringLiteral("DATA/base.fdb"));
  w->fedPath->setFocus();
  QTest::keyClicks(w->fedPath, typed);
  EXPECT_EQ(w->fedPath->text(), typed) << "nothing is rewritten while the user types";
  Q_EMIT w->fedPath->editingFinished();
  EXPECT_EQ(w->fedPath->text(), dir.file(QStringLiteral("BACKUP/%1-base.FBK").arg(today())));
  w->UpdateActions();
  EXPECT_TRUE(w->btnNext->isEnabled()) << "the BACKUP folder was made";
  w->fedPath->clear();
  w->UpdateActions();
  EXPECT_FALSE(w->btnNext->isEnabled()) << "no Next without a file";

  // The dialog of the button: the backup file to write, then a chosen file to restore from,
  // which is taken as it is.
  testsupport::FileDialogAnswerer dialogs;
  dialogs.choose(dir.file(QStringLiteral("DATA/other.fdb")));
  w->fedPath->Button()->click();
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_EQ(dialogs.asked()[0].filter, QStringLiteral("Все файлы (*.fbk)|*.fbk"));
  EXPECT_EQ(dialogs.asked()[0].mode, FileDialogRequest::Save);
  EXPECT_EQ(w->fedPath->text(), dir.file(QStringLiteral("BACKUP/%1-other.FBK").arg(today())));

  DBServiceMode = 1;
  QDir().mkpath(dir.file(QStringLiteral("DATA")));
  dir.write(QStringLiteral("DATA/old.fbk"), "backup");
  dialogs.choose(dir.file(QStringLiteral("DATA/old.fbk")));
  w->fedPath->Button()->click();
  EXPECT_EQ(dialogs.asked()[1].mode, FileDialogRequest::Open);
  EXPECT_EQ(w->fedPath->text(), dir.file(QStringLiteral("DATA/old.fbk")));
}

}  // namespace
