#include "core/main/orvane_startup.h"

#include <QProcess>
#include <gtest/gtest.h>

#include "core/alert_window.h"
#include "core/dm.h"
#include "core/main/startup_test_helpers.h"

namespace {

using starttest::ProgramSetting;

QStringList Asked(const testsupport::MessageBoxAnswerer& answers) {
  QStringList texts;
  for (const MessageBoxRequest& r : answers.asked()) texts << r.text;
  return texts;
}

TEST(Startup, AnInstanceOfTheSameTitleIsRaisedAndNothingIsMade) {
  ProgramSetting setting;
  QProcess other;
  other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/core_test_probe"),
              {QStringLiteral("instance"), setting.title, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("20000")});
  ASSERT_TRUE(other.waitForStarted(5000));
  ASSERT_TRUE(other.waitForReadyRead(10000));
  ASSERT_EQ(QString::fromLatin1(other.readLine()).trimmed(), QStringLiteral("running"));

  QStringList created;
  EXPECT_EQ(RunOrvane(&created), 0);
  EXPECT_TRUE(created.isEmpty());
  EXPECT_EQ(DM, nullptr);
  ASSERT_TRUE(other.waitForFinished(20000));
  EXPECT_EQ(QString::fromLatin1(other.readAllStandardOutput()).trimmed(), QStringLiteral("activations 1"));
}

TEST(Startup, DelayInAnyLetterCaseWaitsTwoSecondsFirst) {
  for (const QString& arg : {QStringLiteral("DELAY"), QStringLiteral("xdElAyx")}) {
    ProgramSetting setting({arg, QStringLiteral("-Conf")});
    testsupport::MessageBoxAnswerer answers;
    QList<int> waits;
    const auto previous = AppWaitMs;
    AppWaitMs = [&waits](int ms) { waits << ms; };
    RunOrvane();
    AppWaitMs = previous;
    EXPECT_EQ(waits, QList<int>{2000}) << arg.toStdString();
  }
}

TEST(Startup, AServiceModeRunsOnlyItsWizardAndEndsWithoutTheMainWindow) {
  const struct {
    QStringList args;
    const char* wizard;
    const char* other;
  } cases[] = {
      {{QStringLiteral("-Conf")}, "TfrmWizardConfig", "TfrmWizardDBService"},
      {{QStringLiteral("-DBService")}, "TfrmWizardDBService", "TfrmWizardConfig"},
      {{QStringLiteral("-DBService"), QStringLiteral("x-Confx")}, "TfrmWizardConfig", "TfrmWizardDBService"},
  };
  for (const auto& c : cases) {
    ProgramSetting setting(c.args);
    testsupport::MessageBoxAnswerer answers;
    bool shown = false;
    OnMainWindowShown = [&shown](TfrmMain*) { shown = true; };
    QStringList created;
    EXPECT_EQ(RunOrvane(&created), 0);
    OnMainWindowShown = nullptr;
    const QString asked = Asked(answers).join(u'\n');
    EXPECT_TRUE(asked.contains(QLatin1String(c.wizard))) << asked.toStdString();
    EXPECT_FALSE(asked.contains(QLatin1String(c.other))) << asked.toStdString();
    EXPECT_FALSE(shown);
    EXPECT_EQ(created, (QStringList{"DM", "DMMnuGrdEh", "DmEvents", "DmUpd", "frmMain"}));
    EXPECT_TRUE(StopStartup);
  }
}

TEST(Startup, TheLoadingNoticeSlidesInWithTheProductNameAndItsColour) {
  ProgramSetting setting({QStringLiteral("-Conf")});
  testsupport::MessageBoxAnswerer answers;
  TOrvaneStartup startup;
  startup.Start();
  ASSERT_FALSE(AlertList().isEmpty());
  TShowAThread* notice = AlertList().first().second;
  EXPECT_EQ(AlertList().first().first, QStringLiteral("8888"));
  EXPECT_EQ(notice->MessageText, QStringLiteral("Подождите... Идет загрузка \"Orvane\""));
  ASSERT_TRUE(notice->Alert());
  EXPECT_EQ(notice->Alert()->Tag, 8888);
  EXPECT_EQ(notice->Alert()->palette().color(QPalette::Window), QColor(255, 255, 152));
}

}  // namespace
