// The document wizard over the reference database: the finance bodies with documents to send,
// all ticked at the start, Next only with one ticked, and the resend limit that refuses the
// repeated forming before the window is shown.
#include "mail/ui/mail_send_doc_wizard.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

#include "common/msgbox.h"
#include "core/window_openers.h"
#include "framework/ui/orvane_form.h"
#include "mail/mail_data.h"
#include "mail/mail_listener_test_helpers.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"

namespace {

using namespace mailtest;

class DocWizard : public Listener {
 protected:
  // The window of each opening, and the messages shown instead.
  struct Opened {
    QStringList titles, messages;
  };
  Opened Open(int mode) {
    Opened o;
    const MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
      o.messages << r.text;
      return mb::IDOK;
    });
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* w) {
      o.titles << w->windowTitle();
      static_cast<QDialog*>(w)->reject();
    });
    RegisterMailWizards();
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowMailSendDocWizard"), {mode}));
    TWindowOpeners::Instance().Unregister(QStringLiteral("ShowMailSendDocWizard"));
    SetMessageBoxHandler(old);
    EXPECT_EQ(modal.unexpected(), 0);
    return o;
  }
};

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

TEST_F(DocWizard, TheRepeatOpensOutsideTheResendLimit) {
  const struct {
    int mode, result;
    bool checked;
    const char* title;  // empty: refused, no window
  } cases[] = {
      {2, 0, true, "Отправка почты - [повторная]"},
      {2, 90, true, "Отправка почты - [повторная]"},
      {2, 120, true, "Отправка почты - [повторная]"},
      {2, 69, true, ""},
      {1, 69, false, "Отправка почты"},  // new documents are never limited
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.result);
    Exec("delete from TEST_PROC_RESULT");
    Exec("delete from CALL_LOG");
    Answer("CHECK_RISENDING", 0, c.result);
    const Opened o = Open(c.mode);
    if (*c.title) {
      EXPECT_EQ(o.messages, QStringList{});
      EXPECT_EQ(o.titles, QStringList{u8(c.title)});
    } else {
      EXPECT_EQ(o.titles, QStringList{});
      ASSERT_EQ(o.messages.size(), 1);
      EXPECT_TRUE(o.messages[0].contains(u8("через   21 минуту."))) << o.messages[0].toStdString();
    }
    EXPECT_EQ(Args("CHECK_RISENDING").size(), c.checked ? 1 : 0);
  }
}

TEST_F(DocWizard, TheFinishPageListsThePacketOfEveryTickedFinanceBody) {
  // Two more finance bodies of the owner, in budgets 3 and 6, each with an included payment order.
  Exec(QStringLiteral("update MAILPATH set MAILOUT = '%1' where DOMENCODE = 24000").arg(dir.file("out")));
  dm->ReloadMailPaths();
  const struct {
    int finId, budget;
  } bodies[] = {{90300, 3}, {90600, 6}};
  for (const auto& b : bodies) {
    Exec(QStringLiteral("insert into FINIDTOBUDGET (FINID, BUDGET, OWNERID, TREASURYCODE) values (%1, %2, %3, %4)")
             .arg(b.finId)
             .arg(b.budget)
             .arg(kOwner)
             .arg(kTreasury));
    Exec(QStringLiteral("insert into MAINOPTIONS (ID, UNN, BUDGET, TREASURYCODE, ORGANIZATION, CRYPTFILE, CRYPTDOC) "
                        "values (%1, '%2', %3, %4, 1001, 0, 0)")
             .arg(900 + b.budget)
             .arg(kOwner)
             .arg(b.budget)
             .arg(kTreasury));
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, DOCNUMBER, DOCDATE, ALLSUMM, STATEDOCCODE) "
                        "values (%1, 2, %1, %2, 1, current_date, 5, 1)")
             .arg(b.finId)
             .arg(kOwner));
  }
  Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (1, 'MAIL_SELECTPAYDOCS_FB', null, 1, 'row')");
  TMailData mailData(nullptr, clock);
  auto wizard = CreateForm<TfrmMailSendDocWizard>();
  wizard->SetClock(&clock);
  // Only the two new bodies stay ticked.
  QList<int> listed;
  for (int i = 0; i < wizard->lvTreasurys->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = wizard->lvTreasurys->topLevelItem(i);
    listed << item->data(0, Qt::UserRole).toInt();
    if (listed.last() != 90300 && listed.last() != 90600) item->setCheckState(0, Qt::Unchecked);
  }
  ASSERT_TRUE(listed.contains(90300) && listed.contains(90600)) << listed.size();
  EXPECT_EQ(wizard->FinIdList, (QList<int>{90300, 90600}));
  // The recipients' columns: these titles in this order, and no field name of the query.
  QTreeWidgetItem* header = wizard->lvTreasurys->headerItem();
  QStringList titles;
  for (int c = 0; c < wizard->lvTreasurys->columnCount(); ++c) titles << header->text(c);
  EXPECT_EQ(titles, (QStringList{u8("Бюджет"), u8("Финорган"), u8("Наименование"), u8("Ostrel")}));
  const int row = int(listed.indexOf(90300));
  QTreeWidgetItem* body = wizard->lvTreasurys->topLevelItem(row);
  EXPECT_EQ(body->text(0), "3");
  EXPECT_EQ(body->text(1), "90300");
  EXPECT_TRUE(body->text(2).endsWith(u8(" бюджет"))) << body->text(2).toStdString();
  EXPECT_EQ(body->text(3), QString::number(kTreasury));
  int widths = 0;
  for (int c = 0; c < wizard->lvTreasurys->columnCount(); ++c) widths += wizard->lvTreasurys->columnWidth(c);
  const QString shots = testsupport::TestOutputFolder(QStringLiteral("mail-wizards"));
  wizard->resize(640, 480);
  wizard->show();
  EXPECT_LE(widths, wizard->lvTreasurys->viewport()->width()) << "every column is in view";
  EXPECT_TRUE(wizard->grab().save(shots + QStringLiteral("/documents-finance-bodies.png")));
  wizard->GoToPage(wizard->tsSmallProgress);
  EXPECT_TRUE(wizard->grab().save(shots + QStringLiteral("/documents-progress.png")));
  wizard->GoToPage(wizard->tsSmallPage1);
  wizard->acNextClick();
  EXPECT_EQ(wizard->GetCurrentPage(), wizard->tsBigInfoPage);
  const QStringList files = QDir(dir.file("out")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 2);
  // The packets are named by the bodies' own budgets (letters d and e).
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("d%1").arg(kTreasury))) << files[0].toStdString();
  EXPECT_TRUE(files[1].startsWith(QStringLiteral("e%1").arg(kTreasury))) << files[1].toStdString();
  EXPECT_EQ(wizard->memBigInfo->toPlainText(), u8("Сформированы следующие файлы:\n") + files.join(u'\n'));
  EXPECT_TRUE(wizard->grab().save(shots + QStringLiteral("/documents-files.png")));
}

}  // namespace
