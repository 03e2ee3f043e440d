#include "core/wizards/form_wizard_config.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "core/wizards/wizards_test_helpers.h"

namespace {

using testsupport::DbMode;

QString u(const char* s) { return QString::fromUtf8(s); }

class ConfigWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    DbAlias = QStringLiteral("Ostrel");
    DbPort = 3050;
  }
  QString written() const {
    return IniFile(AppIni->fileName()).ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString());
  }
  updtest::Setting setting{DbMode::Embedded};
};

TEST_F(ConfigWizardTest, TheDatabaseStringIsWrittenAsTheServerPageSays) {
  struct Case {
    const char* name;
    bool network;
    const char* pcName;
    const char* port;
    const char* expected;
  } cases[] = {
      {"local with the port", false, "", "3050", "LOCALHOST/3050:Ostrel"},
      {"local without a port", false, "", "", "LOCALHOST:Ostrel"},
      {"local with port 0", false, "", "0", "LOCALHOST:Ostrel"},
      {"network, the name trimmed", true, "  dbserver  ", "3051", "dbserver/3051:Ostrel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = CreateForm<TfrmWizardConfig>();
    w->show();
    EXPECT_EQ(w->edPort->text(), QStringLiteral("3050")) << "the port of the current setting";
    if (c.network) {
      w->rbNetPC->click();
      QTest::keyClicks(w->edPCName, u(c.pcName));
    }
    w->edPort->setText(u(c.port));
    w->UpdateActions();
    ASSERT_TRUE(w->btnNext->isEnabled());
    w->btnNext->click();
    EXPECT_EQ(written(), u(c.expected));
    EXPECT_EQ(w->GetCurrentPage(), w->tsBigInfoPage);
    EXPECT_EQ(w->memBigInfo->toPlainText(), QStringLiteral("Результат настройки БД:\nНастройка сохранена. Имя сервера ") +
                                                u(c.expected).section(u'/', 0, 0).section(u':', 0, 0));
    w->btnNext->click();
    EXPECT_EQ(w->ModalResult(), TfrmWizard::mrOk);
  }
}

TEST_F(ConfigWizardTest, ANetworkServerNeedsANameAndThePortTakesDigitsOnly) {
  auto w = CreateForm<TfrmWizardConfig>();
  w->show();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Настройка СУБД"));
  EXPECT_TRUE(w->rbLocalPC->isChecked());
  EXPECT_FALSE(w->edPCName->isEnabled());
  EXPECT_FALSE(w->btFindPC->isEnabled());
  EXPECT_TRUE(w->btnNext->isEnabled());

  w->rbNetPC->click();
  EXPECT_TRUE(w->edPCName->isEnabled());
  EXPECT_TRUE(w->btFindPC->isEnabled());
  EXPECT_FALSE(w->btnNext->isEnabled()) << "a network server without a name";
  QTest::keyClicks(w->edPCName, QStringLiteral("   "));
  w->UpdateActions();
  EXPECT_FALSE(w->btnNext->isEnabled());
  QTest::keyClicks(w->edPCName, QStringLiteral("srv"));
  w->UpdateActions();
  EXPECT_TRUE(w->btnNext->isEnabled());

  w->rbLocalPC->click();
  EXPECT_EQ(w->edPCName->text(), QStringLiteral("LOCALHOST"));
  EXPECT_FALSE(w->edPCName->isEnabled());

  w->edPort->clear();
  w->edPort->setFocus();
  QTest::keyClicks(w->edPort, QStringLiteral("1a2- 3x456"));
  EXPECT_EQ(w->edPort->text(), QStringLiteral("12345")) << "letters dropped, five characters at most";
  QTest::keyClick(w->edPort, Qt::Key_Backspace);
  EXPECT_EQ(w->edPort->text(), QStringLiteral("1234"));
}

TEST_F(ConfigWizardTest, TheServerChoiceOffersTheServersTheSettingsName) {
  AppIni->WriteString(QStringLiteral("DB Settings"), QStringLiteral("database"), QStringLiteral("main-srv/3050:Ostrel"));
  AppIni->WriteString(QStringLiteral("ListBases"), QStringLiteral("archive:Old"), QStringLiteral("1"));
  auto w = CreateForm<TfrmWizardConfig>();
  w->show();
  w->rbNetPC->click();
  QStringList offered;
  QString title;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* window) {
    auto* dialog = qobject_cast<QInputDialog*>(window);
    ASSERT_TRUE(dialog);
    title = dialog->windowTitle();
    offered = dialog->comboBoxItems();
    wiztest::Screenshot(dialog, QStringLiteral("config-choose-server"));
    dialog->setTextValue(QStringLiteral("archive"));
    dialog->accept();
  });
  modal.then([](QWidget* window) { static_cast<QDialog*>(window)->reject(); });
  w->btFindPC->click();
  EXPECT_EQ(title, QStringLiteral("Выберите сервер"));
  EXPECT_EQ(offered, (QStringList{QStringLiteral("main-srv"), QStringLiteral("archive")}));
  EXPECT_EQ(w->edPCName->text(), QStringLiteral("archive"));
  w->btFindPC->click();
  EXPECT_EQ(w->edPCName->text(), QString()) << "a cancelled choice empties the name";
  EXPECT_EQ(modal.answered(), 2);
}

TEST(ConfigWizardServer, TheTestedConnectionIsReported) {
  ORVANE_REQUIRE_SERVER();
  testsupport::EnsureApplication();
  updtest::Setting setting(DbMode::Server);
  DbAlias = setting.tdb.path();
  const QString port = testsupport::ServerName().section(u'/', 1);
  QString result;
  testsupport::ModalAnswerer modal;
  modal.then([&](QWidget* window) {
    auto* w = qobject_cast<TfrmWizardConfig*>(window);
    ASSERT_TRUE(w);
    w->edPort->setText(port);
    w->chbCheckDBConnect->setChecked(true);
    wiztest::Screenshot(w, QStringLiteral("config-server"));
    w->btnNext->click();
    result = w->memBigInfo->toPlainText();
    wiztest::Screenshot(w, QStringLiteral("config-result"));
    w->btnNext->click();
  });
  EXPECT_TRUE(ShowConfigWizard());
  EXPECT_EQ(result, QStringLiteral("Результат настройки БД:\nНастройка сохранена. Имя сервера LOCALHOST\n"
                                   "Соединение с БД прошло успешно."));
  EXPECT_EQ(IniFile(AppIni->fileName()).ReadString(QStringLiteral("DB Settings"), QStringLiteral("database"), QString()),
            QStringLiteral("LOCALHOST/") + port + u':' + setting.tdb.path());
}

}  // namespace
