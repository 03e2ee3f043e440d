// The document wizard over the reference database: the finance bodies with documents to send,
// all ticked at the start, Next only with one ticked, and the resend limit that refuses the
// repeated forming before the window is shown.
#include "mail/ui/mail_send_doc_wizard.h"

#include <QTreeWidget>

#include "common/msgbox.h"
#include "core/window_openers.h"
#include "framework/ui/orvane_form.h"
#include "mail/mail_data.h"
#include "mail/mail_listener_test_helpers.h"

namespace {

using namespace mailtest;

class DocWizard : public Listener {};

TEST_F(DocWizard, StartsWithEveryFinanceBodyTickedAndNeedsOneForNext) {
  auto wizard = CreateForm<TfrmMailSendDocWizard>();
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Отправка почты"));
  const int rows = wizard->lvTreasurys->topLevelItemCount();
  EXPECT_EQ(wizard->FinIdList.size(), rows);
  for (int i = 0; i < rows; ++i) EXPECT_EQ(wizard->lvTreasurys->topLevelItem(i)->checkState(0), Qt::Checked);
  // A row of its own makes the rule visible whatever the demo holds.
  auto* extra = new QTreeWidgetItem(wizard->lvTreasurys);
  extra->setData(0, Qt::UserRole, kFinId);
  extra->setCheckState(0, Qt::Checked);
  wizard->acNextUpdate();
  EXPECT_TRUE(wizard->acNext->isEnabled());
  EXPECT_TRUE(wizard->FinIdList.contains(kFinId));
  for (int i = 0; i < wizard->lvTreasurys->topLevelItemCount(); ++i) wizard->lvTreasurys->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(wizard->FinIdList.isEmpty());
  wizard->acNextUpdate();
  EXPECT_FALSE(wizard->acNext->isEnabled());
}

TEST_F(DocWizard, TheResendLimitRefusesTheRepeatBeforeTheWindow) {
  Exec("insert into TEST_PROC_RESULT (PROC_NAME, CALL_NO, RESULT) values ('CHECK_RISENDING', 1, 88)");
  QStringList shown;
  const MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    shown << r.text;
    return mb::IDOK;
  });
  RegisterMailWizards();
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowMailSendDocWizard"), {2}));
  SetMessageBoxHandler(old);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].contains(QStringLiteral("через   2 минуты."))) << shown[0].toStdString();
  TWindowOpeners::Instance().Unregister(QStringLiteral("ShowMailSendDocWizard"));
}

}  // namespace
