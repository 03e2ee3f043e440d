#include "core/wizards/form_update_log.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/file_dialog.h"
#include "common/process_fake.h"
#include "core/cs_update_work.h"
#include "core/fileutils.h"
#include "core/ini_file.h"
#include "core/wizards/button_edit.h"
#include "core/wizards/form_wizard_cs_update.h"
#include "core/wizards/wizards_test_helpers.h"
#include "db/statement.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DMMnuGrdEh = &gridMenu;
    db::Database& d = program.setting->dm->IBDB;
    for (const char* name : {"a.crl", "b.CER", "c.txt", "../x.crl", "e.cer"})
      updtest::AddVarietyFile(d, QString::fromUtf8(name), QByteArray("content of ") + name);
    dmtest::Exec(d, QStringLiteral("insert into ARCHIVEPACKETS (NUMBER, FILENAME, VERS_EXE) values (7, 'setup', '1.0.0.7')"));
  }
  void TearDown() override { DMMnuGrdEh = nullptr; }
  // The grid as a user sees it: the titles and the rows' texts.
  static QStringList titles(const TfrmUpdateLog& w) {
    QAbstractItemModel* m = w.dbgMain->view()->model();
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
    return out;
  }
  static QStringList column(const TfrmUpdateLog& w, int c) {
    QAbstractItemModel* m = w.dbgMain->view()->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
    return out;
  }
  TFormPtr<TfrmUpdateLog> open() {
    auto w = CreateForm<TfrmUpdateLog>();
    w->show();
    return w;
  }
  QString serviceFolder() const { return dir.path() + QStringLiteral("/Tessarin/"); }
  QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  wiztest::Program program{testsupport::DbMode::Embedded};
  TDMMnuGrdEh gridMenu;
  testsupport::TempDir dir;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(UpdateLogTest, TheThreeTabsListTheirHistoryAndOnlyTheThirdDeletes) {
  auto w = open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Протокол обновлений ПО"));
  ASSERT_EQ(w->tbcMain->count(), 3);
  EXPECT_EQ(w->tbcMain->tabText(0), QStringLiteral("Пакеты обновлений"));
  EXPECT_EQ(w->tbcMain->tabText(1), QStringLiteral("Обновление БД"));
  EXPECT_EQ(w->tbcMain->tabText(2), QStringLiteral("Обновление СКЗИ"));

  EXPECT_EQ(w->GetMainDataSet(), &w->ibqUpdPackets);
  EXPECT_EQ(titles(*w), (QStringList{QStringLiteral("Номер"), QStringLiteral("Файл"), QStringLiteral("Дата загрузки"),
                                     QStringLiteral("Версия программы")}));
  EXPECT_EQ(column(*w, 1), QStringList{QStringLiteral("setup")});
  w->UpdateActions();
  EXPECT_FALSE(w->acDel->isEnabled());
  EXPECT_FALSE(w->acUpdCS->isEnabled());
  wiztest::Screenshot(w.get(), QStringLiteral("update-log-packets"));

  w->tbcMain->setCurrentIndex(1);
  EXPECT_EQ(w->GetMainDataSet(), &w->ibqUpdDbLog);
  EXPECT_EQ(titles(*w).last(), QStringLiteral("Компьютер"));
  EXPECT_EQ(column(*w, 0).size(), 1) << "the demo's script";
  EXPECT_FALSE(w->acDel->isEnabled());
  EXPECT_FALSE(w->acUpdCS->isEnabled());
  EXPECT_EQ(w->PrintTitle, QStringLiteral("Обновление БД"));

  w->tbcMain->setCurrentIndex(2);
  EXPECT_EQ(titles(*w), (QStringList{QStringLiteral("ID"), QStringLiteral("Операция"), QStringLiteral("Файл"),
                                     QStringLiteral("Дата загрузки")}));
  QStringList operations = column(*w, 1), names = column(*w, 2);
  ASSERT_EQ(names.size(), 6);
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(operations[i], TUpdateLogLogic::OperName(names[i])) << names[i].toStdString();
  EXPECT_TRUE(operations.contains(QStringLiteral("Данные")));
  EXPECT_TRUE(w->acDel->isEnabled());
  EXPECT_TRUE(w->acUpdCS->isEnabled());
  EXPECT_TRUE(w->pmDBGrid->actions().contains(w->acDel));
  // The grid joins the shared grid menu with "Удалить..." on top.
  w->dbgMainEnter();
  EXPECT_EQ(w->dbgMain->PopupMenu(), gridMenu.PopMnuGrd);
  ASSERT_EQ(gridMenu.MergedItems.size(), 2);
  EXPECT_EQ(gridMenu.MergedItems[1]->text(), QStringLiteral("Удалить..."));
  wiztest::Screenshot(w.get(), QStringLiteral("update-log-crypto"));

  // "Удалить..." takes the current row away at once; the next row takes its place.
  ASSERT_TRUE(w->ibqVarietyFiles.Locate(QStringLiteral("FILENAME"), QStringLiteral("c.txt")));
  const int row = w->ibqVarietyFiles.RecNo();
  w->acDel->trigger();
  EXPECT_FALSE(column(*w, 2).contains(QStringLiteral("c.txt")));
  EXPECT_EQ(column(*w, 2).size(), 5);
  EXPECT_EQ(w->ibqVarietyFiles.RecNo(), row);
  EXPECT_EQ(dmtest::Count(program.setting->dm->IBDB, QStringLiteral("select count(*) from VARIETYFILES where FILENAME = 'c.txt'")), 0);
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(UpdateLogTest, EachTabKeepsItsOwnColumns) {
  IniFile(ColumnsIniPath).WriteString(QStringLiteral("init"), QStringLiteral("x"), QStringLiteral("1"));
  {
    auto w = open();
    w->tbcMain->setCurrentIndex(2);
    int position = -1;
    TColumnEh* date = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DATELOAD"), &position);
    ASSERT_TRUE(date);
    date->SetVisible(false);
    w->tbcMain->setCurrentIndex(0);
    EXPECT_EQ(titles(*w).size(), 4) << "the packets keep their own columns";
  }
  EXPECT_TRUE(IniFile(ColumnsIniPath).SectionExists(QStringLiteral("frmUpdateLog_ibqVarietyFiles_dbgMain")));
  auto w = open();
  w->tbcMain->setCurrentIndex(2);
  EXPECT_EQ(titles(*w), (QStringList{QStringLiteral("ID"), QStringLiteral("Операция"), QStringLiteral("Файл")}));
}

TEST_F(UpdateLogTest, WithoutTheCryptoServiceTheUpdateSaysSo) {
  RecordingProcessLayer processes;
  auto w = open();
  w->tbcMain->setCurrentIndex(2);
  testsupport::ModalAnswerer modal;
  w->acUpdCS->trigger();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Модуль СКЗИ [Tessarin] не запущен!  "));
  EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(modal.unexpected(), 0) << "no wizard";
}

TEST_F(UpdateLogTest, TheWizardHandsTheTickedFilesToTheRunningService) {
  // A program named as the crypto service, started from a scratch folder with its loading
  // folders.
  const QString crl = TCSUpdateWork::CrlFolderOf(serviceFolder());
  const QString cer = TCSUpdateWork::CerFolderOf(serviceFolder());
  QDir().mkpath(crl);
  QDir().mkpath(cer);
  updtest::CryptoServiceProcess service(serviceFolder());
  ASSERT_TRUE(service.Running());

  auto w = open();
  w->tbcMain->setCurrentIndex(2);
  QString fieldCrl, fieldCer, result;
  QStringList offered;
  bool folderNext = false, filesNextBefore = true, filesNextAfter = false;
  int total = -1;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* window) {
    auto* wizard = qobject_cast<TfrmWizardCSUpdate*>(window);
    ASSERT_TRUE(wizard);
    fieldCrl = wizard->cbePathCRL->text();
    fieldCer = wizard->cbePathCER->text();
    wizard->UpdateActions();
    folderNext = wizard->btnNext->isEnabled();
    wiztest::Screenshot(wizard, QStringLiteral("cs-update-folders"));
    wizard->btnNext->click();
    for (int i = 0; i < wizard->clbFiles->count(); ++i) offered << wizard->clbFiles->item(i)->text();
    filesNextBefore = wizard->btnNext->isEnabled();
    for (int i = 0; i < wizard->clbFiles->count(); ++i)
      if (wizard->clbFiles->item(i)->text() != QLatin1String("e.cer")) wizard->clbFiles->item(i)->setCheckState(Qt::Checked);
    filesNextAfter = wizard->btnNext->isEnabled();
    wiztest::Screenshot(wizard, QStringLiteral("cs-update-files"));
    wizard->btnNext->click();
    total = wizard->ProgressTotal;
    result = wizard->memBigInfo->toPlainText();
    wiztest::Screenshot(wizard, QStringLiteral("cs-update-result"));
    wizard->btnNext->click();
  });
  w->acUpdCS->trigger();
  service.Stop();
  EXPECT_EQ(modal.answered(), 1);

  EXPECT_EQ(fieldCrl, crl);
  EXPECT_EQ(fieldCer, cer);
  EXPECT_TRUE(folderNext);
  EXPECT_EQ(offered, (QStringList{QStringLiteral("../x.crl"), QStringLiteral("TreasuryCA.cer"), QStringLiteral("a.crl"),
                                  QStringLiteral("b.CER"), QStringLiteral("e.cer")}));
  EXPECT_FALSE(filesNextBefore) << "nothing ticked";
  EXPECT_TRUE(filesNextAfter);
  EXPECT_EQ(total, 4) << "five files in the list";
  EXPECT_EQ(read(crl + QStringLiteral("a.crl")), QByteArray("content of a.crl"));
  EXPECT_EQ(read(cer + QStringLiteral("b.CER")), QByteArray("content of b.CER"));
  EXPECT_EQ(read(crl + QStringLiteral("x.crl")), QByteArray("content of ../x.crl")) << "a received path lands in the folder";
  EXPECT_FALSE(QFile::exists(serviceFolder() + QStringLiteral("CertificateStorage/x.crl")));
  EXPECT_FALSE(QFile::exists(cer + QStringLiteral("e.cer")));
  const QStringList lines = result.split(u'\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QStringLiteral("Результат копирования файлов:"));
  EXPECT_EQ(lines[1], QStringLiteral(">>> Фaйл \"%1x.crl\" - скопирован успешно.").arg(crl));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(UpdateLogTest, FolderChoiceAndAFileThatDoesNotInflate) {
  dmtest::Exec(program.setting->dm->IBDB, QStringLiteral("update VARIETYFILES set FILEDATA = 'not zlib' where FILENAME = 'a.crl'"));
  const QString other = dir.file(QStringLiteral("other"));
  QDir().mkpath(other);
  QDir().mkpath(TCSUpdateWork::CerFolderOf(serviceFolder()));
  QString askedTitle;
  SetFolderPickerHandler([&](const FolderPickerRequest& r) -> std::optional<QString> {
    askedTitle = r.title;
    return other;
  });
  bool nextWithoutCrl = true, nextWithBoth = false;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* window) {
    auto* wizard = qobject_cast<TfrmWizardCSUpdate*>(window);
    ASSERT_TRUE(wizard);
    wizard->UpdateActions();
    nextWithoutCrl = wizard->btnNext->isEnabled();
    wizard->cbePathCRL->Button()->click();
    nextWithBoth = wizard->btnNext->isEnabled();
    wizard->btnNext->click();
    for (int i = 0; i < wizard->clbFiles->count(); ++i)
      if (wizard->clbFiles->item(i)->text() == QLatin1String("a.crl")) wizard->clbFiles->item(i)->setCheckState(Qt::Checked);
    wizard->btnNext->click();
  });
  EXPECT_FALSE(ExecuteCSUpdate(serviceFolder())) << "the error closes the wizard";
  SetFolderPickerHandler(nullptr);
  EXPECT_FALSE(nextWithoutCrl) << "the revocation list folder does not exist";
  EXPECT_EQ(askedTitle, QStringLiteral("Укажите каталог"));
  EXPECT_TRUE(nextWithBoth);
  EXPECT_EQ(boxes.asked().size(), 1) << "the error reaches the user";
  EXPECT_FALSE(QFile::exists(other + QStringLiteral("/a.crl")));
}

}  // namespace
