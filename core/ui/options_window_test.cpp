#include "core/ui/options_window.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/ui/option_item.h"
#include "core/ui/sel_domen.h"
#include "core/ui/ui_test_helpers.h"
#include "core/user_registry.h"
#include "mail/mail_data.h"
#include "mail/mail_services_impl.h"

namespace {

using dmtest::Count;
using dmtest::Exec;
using dmtest::Scalar;

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo's folders, moved below the test's folder.
    for (const char* d : {"Treasury", "Account", "Free"})
      for (const char* kind : {"In", "Out", "Arch", "Err"}) {
        const QString column =
            QStringLiteral("MAIL") +
            (QLatin1String(kind) == "Arch" ? QStringLiteral("ARCH") : QString::fromLatin1(kind).toUpper());
        Exec(f.tdb.database(), QStringLiteral("UPDATE MAILPATH SET %1 = '%2' WHERE %1 = 'Mail/%3/%4'")
                                   .arg(column, f.dir.file(QStringLiteral("mail/%1/%2").arg(d, kind)), d, kind));
      }
    f.Connect();
    f.dm->SelectBudget(1);
    f.dm->OwnerUnp = "190000001";
    InstallMailServices();
    mail = std::make_unique<TMailData>();
  }
  void TearDown() override {
    mail.reset();
    SetMailServices(nullptr);
    f.dm->ibqMailPath.OnNewRecord = nullptr;
    f.dm->ibqMailPath.BeforeDelete = nullptr;
  }
  void Type(TDBEdit* edit, const QString& text) {
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
  }
  QString Folder(int domain, const char* column) {
    return Scalar(f.Other(),
                  QStringLiteral("select %1 from MAILPATH where DOMENCODE = %2").arg(QLatin1String(column)).arg(domain))
        .toString();
  }
  QVariant Registry(const QString& name) {
    UserRegistry reg;
    if (!reg.OpenKey(TMailListener::SettingsKey(), false) || !reg.ValueExists(name)) return {};
    return reg.ReadString(name);
  }
  // The window as ShowOptions sets it up, shown for its data.
  std::unique_ptr<TfrmOptions> Window() {
    f.dm->ibqMailPath.OnNewRecord = [](data::DataSet& ds) { TfrmOptions::PathNewRecord(ds); };
    f.dm->ibqMailPath.BeforeDelete = [](data::DataSet& ds) { TfrmOptions::PathBeforeDelete(ds); };
    auto w = std::make_unique<TfrmOptions>();
    w->ShowData();
    return w;
  }
  uitest::ModuleFixture f{testsupport::DbMode::Embedded};
  std::unique_ptr<TMailData> mail;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(OptionsTest, TheWindowOpensOnTheCurrentOwnersOptions) {
  auto w = Window();
  EXPECT_EQ(w->windowTitle(), "Установки");
  EXPECT_EQ(w->pcOptions->currentWidget(), w->tsCommon);
  EXPECT_EQ(w->pcOptions->tabText(1), "Каталоги");
  EXPECT_EQ(w->ibqMainOptions.FieldByName("UNN").AsString(), "190000001");
  EXPECT_EQ(w->ibqTreasurysAccounts.RecordCount(), 1) << "the office's accounts under the row";
  EXPECT_EQ(w->ibqTreasurysAccounts.FieldByName("ACCOUNTPAYER").DisplayLabel(), "Счет");
  EXPECT_EQ(w->edTreasuryName->text(), "Управление казначейства по г. Минску");
  EXPECT_FALSE(w->ChBUseSound->isChecked()) << "\"UseSound\" is off by default here";
  EXPECT_FALSE(w->acApply->isEnabled());
  EXPECT_EQ(w->dbgOptions->FooterText(0), "1");
}

TEST_F(OptionsTest, ApplyMakesTheFoldersAndWritesMailPath) {
  auto w = Window();
  ASSERT_TRUE(f.dm->ibqMailPath.Locate("DOMENCODE", 24000));
  const QString in = f.dir.file("new/in box");
  Type(w->edMailIn, in);
  EXPECT_TRUE(w->acApply->isEnabled());
  ASSERT_TRUE(w->acApplyExecute());
  EXPECT_TRUE(QFileInfo(in).isDir());
  EXPECT_TRUE(QFileInfo(Folder(24000, "MAILOUT")).isDir()) << "every folder of the row is made";
  EXPECT_EQ(Folder(24000, "MAILIN"), in);
  EXPECT_EQ(mail->Mail()->InFolders.Strings(), QStringList{in}) << "the treasury listener takes the row as stored";
  EXPECT_FALSE(Registry("MailIn").isValid()) << "its folders stay in the database";
  EXPECT_FALSE(w->acApply->isEnabled());
}

TEST_F(OptionsTest, TheTreasuryRowCannotBeDeleted) {
  auto w = Window();
  ASSERT_TRUE(f.dm->ibqMailPath.Locate("DOMENCODE", 24000));
  w->DeleteDomain();
  EXPECT_TRUE(f.dm->ibqMailPath.Locate("DOMENCODE", 24000));
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, "Удалить запись?  ");
  ASSERT_TRUE(f.dm->ibqMailPath.Locate("DOMENCODE", 11000));
  w->DeleteDomain();
  EXPECT_FALSE(f.dm->ibqMailPath.Locate("DOMENCODE", 11000));
  ASSERT_TRUE(w->acApplyExecute());
  EXPECT_EQ(Count(f.Other(), "select count(*) from MAILPATH where DOMENCODE = 11000"), 0);
  EXPECT_EQ(Count(f.Other(), "select count(*) from MAILPATH where DOMENCODE = 24000"), 1);
}

TEST_F(OptionsTest, ANewDomainGetsTheDefaultFoldersUnderTheProgramFolder) {
  auto w = Window();
  testsupport::ModalAnswerer pick;
  uitest::Then<TfrmSelDomen>(pick, [](TfrmSelDomen& d) {
    d.QrDomens.Locate("DOMENCODE", 22000);
    d.btnSelect->click();
  });
  w->AddDomain();
  EXPECT_EQ(Folder(22000, "MAILIN"), ".\\MailIn");
  EXPECT_EQ(Folder(22000, "MAILOUT"), ".\\MailOut");
  EXPECT_EQ(Folder(22000, "MAILARCH"), ".\\MailArchive");
  EXPECT_EQ(Folder(22000, "MAILERR"), ".\\MailErr");
  EXPECT_EQ(f.dm->ibqMailPath.FieldByName("DOMENCODE").AsInteger(), 22000) << "the new row is current";
  EXPECT_TRUE(w->CheckMailFolders());
  for (const char* d : {"MailIn", "MailOut", "MailArchive", "MailErr"})
    EXPECT_TRUE(QFileInfo(f.dir.file(d)).isDir()) << d;
}

TEST_F(OptionsTest, TheCheckSettingsReachTheRegistryAndTheSoundTheSettingsFile) {
  auto w = Window();
  w->chCheckMail->click();
  w->edRefreshTime->setValue(15);
  w->chAllBudget->click();
  w->ChBUseSound->setChecked(true);
  ASSERT_TRUE(w->acApplyExecute());
  EXPECT_EQ(Registry("AutoCheck").toInt(), 1);
  EXPECT_EQ(Registry("AutoCheckInterval").toInt(), 15);
  EXPECT_EQ(Registry("AllBudget").toInt(), 1);
  EXPECT_TRUE(mail->Mail()->AutoCheck);
  EXPECT_EQ(AppIni->ReadString("Common", "UseSound", ""), "True");
}

TEST_F(OptionsTest, TheIntervalStaysBetweenOneAndSixHundred) {
  auto w = Window();
  EXPECT_GE(w->edRefreshTime->value(), 1);
  w->edRefreshTime->setValue(5);
  EXPECT_EQ(w->cdsMail.FieldByName("RefreshTime").AsInteger(), 5);
  w->edRefreshTime->setValue(0);
  EXPECT_EQ(w->edRefreshTime->value(), 1);
  EXPECT_EQ(w->cdsMail.FieldByName("RefreshTime").AsInteger(), 1);
  w->edRefreshTime->setValue(700);
  EXPECT_EQ(w->edRefreshTime->value(), 600);
}

TEST_F(OptionsTest, CancelAfterEditsLeavesEverythingAsItWas) {
  const QString before = Folder(24000, "MAILIN");
  bool opened = false;
  testsupport::ModalAnswerer cancel;
  uitest::Then<TfrmOptions>(cancel, [&](TfrmOptions& w) {
    opened = true;
    f.dm->ibqMailPath.Locate("DOMENCODE", 24000);
    Type(w.edMailIn, f.dir.file("elsewhere"));
    w.chCheckMail->click();
    w.ChBUseSound->setChecked(true);
    w.btnCancel->click();
  });
  EXPECT_FALSE(ShowOptions());
  EXPECT_TRUE(opened);
  EXPECT_EQ(Folder(24000, "MAILIN"), before);
  EXPECT_FALSE(Registry("AutoCheck").isValid());
  EXPECT_FALSE(AppIni->ValueExists("Common", "UseSound"));
  EXPECT_FALSE(QFileInfo(f.dir.file("elsewhere")).exists());
  ASSERT_TRUE(f.dm->cdsMailPath.Locate("DOMENCODE", 24000));
  EXPECT_EQ(f.dm->cdsMailPath.FieldByName("MAILIN").AsString(), before) << "the module's copy is read again";
  EXPECT_FALSE(f.dm->ibqMailPath.OnNewRecord) << "the window's handlers are taken off";
}

TEST_F(OptionsTest, AFailedFolderApplyKeepsTheEditsAndWritesNothingElse) {
  // The server refuses the change.
  Exec(f.Other(), "CREATE EXCEPTION E_NO_FOLDERS 'Каталоги не меняются'");
  Exec(f.Other(), "CREATE TRIGGER MAILPATH_NO FOR MAILPATH BEFORE UPDATE AS BEGIN EXCEPTION E_NO_FOLDERS; END");
  auto w = Window();
  ASSERT_TRUE(f.dm->ibqMailPath.Locate("DOMENCODE", 24000));
  const QString before = Folder(24000, "MAILIN");
  const QString refused = f.dir.file("refused");
  Type(w->edMailIn, refused);
  w->chCheckMail->click();
  w->ChBUseSound->setChecked(true);
  EXPECT_FALSE(w->acApplyExecute());
  ASSERT_FALSE(boxes.asked().isEmpty());
  EXPECT_TRUE(boxes.asked().last().text.contains("Каталоги не меняются")) << "the server's reason";
  EXPECT_EQ(Folder(24000, "MAILIN"), before);
  EXPECT_TRUE(f.dm->ibqMailPath.UpdatesPending()) << "the edit is still there";
  EXPECT_EQ(f.dm->ibqMailPath.FieldByName("MAILIN").AsString(), refused);
  EXPECT_FALSE(Registry("AutoCheck").isValid());
  EXPECT_FALSE(AppIni->ValueExists("Common", "UseSound"));
  EXPECT_NE(mail->Mail()->InFolders.Strings(), QStringList{refused});

  w->btnOKClick();
  EXPECT_NE(w->result(), QDialog::Accepted) << "OK keeps the window open";
}

TEST_F(OptionsTest, TheCardSavesAndAFailedSaveKeepsItOpen) {
  TfrmOptionItem card;
  card.NewRow();
  EXPECT_EQ(card.windowTitle(), "Карточка основных настроек");
  EXPECT_EQ(card.ibqOptionItem.FieldByName("UNN").AsString(), "190000001");
  EXPECT_EQ(card.cbBudget->currentData().toInt(), 1);
  card.cbBudget->setCurrentIndex(card.cbBudget->findData(2));
  Q_EMIT card.cbBudget->activated(card.cbBudget->currentIndex());
  EXPECT_EQ(card.ibqOptionItem.FieldByName("BUDGET").AsInteger(), 2);
  card.ibqOptionItem.FieldByName("ORGANIZATION").SetAsInteger(5);
  card.ibqOptionItem.FieldByName("BUDGET").SetAsInteger(3);
  EXPECT_TRUE(card.ibqOptionItem.FieldByName("ORGANIZATION").IsNull()) << "another budget, other organisations";
  card.ibqOptionItem.FieldByName("TREASURYCODE").SetAsInteger(1300);
  EXPECT_TRUE(card.btnSave->isEnabled());
  ASSERT_TRUE(card.Save());
  EXPECT_EQ(Count(f.Other(), "select count(*) from MAINOPTIONS where UNN = '190000001' and BUDGET = 3"), 1);

  TfrmOptionItem failing;
  failing.NewRow();
  failing.ibqOptionItem.FieldByName("BUDGET").Clear();  // MAINOPTIONS.BUDGET is required
  EXPECT_FALSE(failing.Save());
  EXPECT_FALSE(boxes.asked().isEmpty());
  EXPECT_TRUE(failing.ibqOptionItem.UpdatesPending()) << "the edits stay";
}

TEST_F(OptionsTest, DeletingARowOfTheCardAsksFirst) {
  const int id = Scalar(f.Other(), "select ID from MAINOPTIONS where UNN = '190000001'").toInt();
  TfrmOptionItem card;
  card.OpenRow(id);
  boxes.setAnswer(mb::IDNO);
  card.btnDelete->click();
  EXPECT_EQ(boxes.asked()[0].text, "Хотите удалить выбранную настройку?  ");
  EXPECT_EQ(boxes.asked()[0].caption, "Подтверждение");
  EXPECT_EQ(Count(f.Other(), "select count(*) from MAINOPTIONS"), 1);
  boxes.setAnswer(mb::IDYES);
  card.btnDelete->click();
  EXPECT_EQ(Count(f.Other(), "select count(*) from MAINOPTIONS"), 0);
  EXPECT_EQ(card.result(), QDialog::Accepted);
}

}  // namespace
