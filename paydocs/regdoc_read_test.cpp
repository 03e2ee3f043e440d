// The register window's model pointed at stored documents and reading them, under the access
// modes and the document lock.
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/winutils.h"
#include <QFile>
#include "paydocs/regdoc_test_helpers.h"

namespace {

using paytest::ModelTest;

class Reading : public ModelTest {};

TEST_F(Reading, LocatingPointsAtADocumentWithoutReadingIt) {
  model->LocateById(1005);
  EXPECT_EQ(model->FDocId, 1005);
  EXPECT_EQ(model->ViewOperation, QStringLiteral("99"));
  EXPECT_EQ(model->Controls.NumberText, QStringLiteral("5"));
  EXPECT_FALSE(model->MtDoc.Active());

  model->Source = 1;
  model->LocateById(4242);
  EXPECT_EQ(model->FDocId, 0);
  EXPECT_EQ(model->ViewOperation, QString());
  EXPECT_EQ(model->Source, 0);
  EXPECT_EQ(model->Controls.NumberText, QStringLiteral("5")) << "the number box is left as it was";

  model->LocateById(1004);
  EXPECT_EQ(model->Source, 1);
}

TEST_F(Reading, ANumberIsLookedUpInTheCurrentDataSetFinanceBodyAndOwner) {
  Document(50, {{"OWNERID", "190000002"}, {"DOCNUMBER", "77"}});
  model->LocateByNumber(3, 90100);
  EXPECT_EQ(model->FDocId, 1003);
  model->LocateByNumber(77, 90100);
  EXPECT_EQ(model->FDocId, 0) << "another owner's number";
  model->LocateByNumber(3, 90200);
  EXPECT_EQ(model->FDocId, 0) << "another finance body";
  dm->SetId = 1;
  model->LocateByNumber(3, 90100);
  EXPECT_EQ(model->FDocId, 0) << "another data set";
}

TEST_F(Reading, ADocumentThatCannotBeReadSaysWhy) {
  testsupport::MessageBoxAnswerer answerer;
  model->Controls.NumberText = QStringLiteral("77");
  model->LocateByNumber(77, 90100);
  model->ReloadDocument();
  ASSERT_EQ(answerer.asked().size(), 1);
  EXPECT_EQ(answerer.asked()[0].text,
            QStringLiteral("Документ с номером 77 отсутствует в базе данных или у вас нет прав доступа к этому документу.  "));
  EXPECT_EQ(answerer.asked()[0].caption, QStringLiteral("Информация"));
  EXPECT_EQ(answerer.asked()[0].flags, mb::OK | mb::ICONINFORMATION);
  EXPECT_EQ(view.focused, QStringList{QStringLiteral("ceDocNumber")});
  EXPECT_FALSE(model->FDocItem->IsOpen(true));

  // A number that exists where the header cannot be read.
  model->Controls.NumberText = QStringLiteral("5");
  model->LocateById(4242);
  model->LoadDocument();
  ASSERT_EQ(answerer.asked().size(), 2);
  EXPECT_EQ(answerer.asked()[1].text, QStringLiteral("У вас нет прав доступа к документу с номером 5  "));
  EXPECT_EQ(answerer.asked()[1].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(answerer.asked()[1].flags, mb::OK | mb::ICONWARNING);

  model->Controls.NumberText = QStringLiteral("5a");
  model->LoadDocument();
  EXPECT_EQ(answerer.asked()[2].caption, QStringLiteral("Информация")) << "a text that is no number matches nothing";
}

TEST_F(Reading, AReadDerivesTheKindAndPreparesTheHeader) {
  Document(51, {{"ASSIGNMENT1", "'  Оплата услуг  '"}, {"ASSIGNMENT2", "' по договору 5 '"}, {"ORGANIZATION", "NULL"}});
  Document(52, {{"ASSIGNMENT1", "'Налог'"}, {"ORGANIZATION", "0"}, {"NALOGFLAG", "1"}});

  Read(1003);  // a natural person
  EXPECT_EQ(model->TypePayDoc(), TTypePayDoc::tpdPers);
  EXPECT_EQ(Header("FBENEF_STATUS"), QStringLiteral("INP"));
  EXPECT_EQ(model->Controls.Identif, IdentifMode::Identif) << "the stored identification number";

  Read(51);  // the same model again
  EXPECT_EQ(model->TypePayDoc(), TTypePayDoc::tpdPayOther);
  EXPECT_EQ(model->Controls.PurposeText, QStringLiteral("Оплата услугпо договору 5"));
  EXPECT_FALSE(model->Controls.PurposeModified);
  EXPECT_EQ(Header("ORGANIZATION"), QStringLiteral("1001"));
  EXPECT_EQ(model->Budget(), TDM::BudgetOfFinId(90100));
  EXPECT_EQ(model->MtScores.RecordCount(), 0);
  EXPECT_EQ(model->StateDocCode(), 0);
  EXPECT_EQ(model->Controls.Caption, QStringLiteral("Регистрация расчетных документов:  Новый_0"));

  model->MtDoc.Edit();
  model->MtDoc.FieldByName(QStringLiteral("UNN2")).SetAsString(QStringLiteral("  "));
  model->MtDoc.Post();
  EXPECT_TRUE(model->MtDoc.FieldByName(QStringLiteral("UNN2")).IsNull()) << "a blank payer UNP is stored as none";

  Read(52);
  EXPECT_EQ(model->TypePayDoc(), TTypePayDoc::tpdNalog);
  EXPECT_EQ(Header("ORGANIZATION"), QStringLiteral("1001")) << "a \"0\" organisation";
  EXPECT_EQ(model->Controls.PurposeText, QStringLiteral("Налог"));

  Read(1004);
  EXPECT_EQ(model->TypePayDoc(), TTypePayDoc::tpdfin);
  EXPECT_EQ(model->MtScores.RecordCount(), 2);
  EXPECT_EQ(model->MTRef.RecordCount(), 1);
  EXPECT_EQ(model->DocQuarter(), DateQuarter(QDate::currentDate().addDays(-19))) << "state 9: the bank date's quarter";
  EXPECT_EQ(model->Controls.StatusPanels[0], QStringLiteral("Набор: 2"));
  ASSERT_TRUE(model->Stored().Valid);
  EXPECT_EQ(model->Stored().Header.value(QStringLiteral("ID")).toInt(), 1004);
  EXPECT_EQ(model->Stored().Rows.size(), 2);
  EXPECT_EQ(model->Stored().Refs.size(), 1);
  dm->IsClosingDB = true;
  EXPECT_EQ(model->DocQuarter(), 4);
}

TEST_F(Reading, PropertiesOfAModelWithoutADocument) {
  EXPECT_EQ(model->StateDocCode(), -1);
  EXPECT_EQ(model->DocCode(), 0);
  EXPECT_EQ(model->DataSetName(), QStringLiteral("TfrmRegDocVBS0_ScoresDataSet"));
  EXPECT_EQ(model->SqlList(), &model->IBSqlListVBS0);
  EXPECT_TRUE(model->FInitialised);
  EXPECT_EQ(model->FAccessMode, 0);
  EXPECT_EQ(model->FDocItem->DisplayName, QStringLiteral("Doc"));
  EXPECT_EQ(model->FRowsItem->MasterId, QStringLiteral("MasterId"));
  EXPECT_EQ(model->FRefItem->MasterId, QStringLiteral("Master_ID"));
}

TEST_F(Reading, TheDebugLogShowsTheStatementsWithTheirKeys) {
  model->IBSqlListVBS0.SetUseDebug(true);
  Read(1002);
  QFile file(dir.file(QStringLiteral("IBSqlListVBS0.log")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = win1251::toUnicode(file.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("--Doc\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("where F.ID = 1002\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("where MASTERID = 1002\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("where R.MASTER_ID = 1002\r\n"))) << text.toStdString();
  EXPECT_EQ(model->FDocItem->LastSQL.last(), QStringLiteral("where F.ID = 1002"));
}

// ---- access modes

class Access : public ModelTest {};

TEST_F(Access, TheModeFollowsLockStateOwnerSignatureAndCurrency) {
  const struct {
    const char* name;
    bool lockedElsewhere;
    int state;
    bool otherUser;
    bool right2;
    int signCount;  // -1: no e-document
    bool currency;
    int mode;
  } cases[] = {
      {"ready and free", false, 0, false, false, -1, true, 1},
      {"imported", false, -2, false, false, -1, true, 1},
      {"erroneous", false, -1, false, false, -1, true, 1},
      {"sent", false, 1, false, false, -1, true, 3},
      {"locked elsewhere", true, 0, false, false, -1, true, 2},
      {"locked elsewhere and sent", true, 1, false, false, -1, true, 2},
      {"another user's", false, 0, true, false, -1, true, 3},
      {"another user's with the right", false, 0, true, true, -1, true, 1},
      {"unsigned e-document", false, 0, false, false, 0, true, 1},
      {"signed", false, 0, false, false, 1, true, 3},
      {"currency not active", false, 0, false, false, -1, false, 3},
  };
  testsupport::MessageBoxAnswerer answerer;
  int id = 60;
  for (const auto& c : cases) {
    ++id;
    Document(id);
    Exec(QStringLiteral("update PAYMENTDOC set STATEDOCCODE = %1, USERNAME = '%2' where ID = %3")
             .arg(c.state)
             .arg(c.otherUser ? QStringLiteral("SOMEONE") : dm->CurrentUserName().toLower())
             .arg(id));
    if (c.signCount >= 0) {
      Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, SIGNCOUNT, SIGNNAME) values (%1, 1, %2, 'ИВАНОВ')")
               .arg(5000 + id)
               .arg(c.signCount));
      Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, %2, 'DOC')").arg(5000 + id).arg(id));
    }
    if (c.lockedElsewhere) LockElsewhere(id);
    SecurityMgr.Rights = c.right2 ? 0xFFFF : quint16(0xFFFF & ~(1u << 2));
    dm->CurrencyActive = c.currency;
    const int before = int(answerer.asked().size());
    Read(id);
    EXPECT_EQ(model->FAccessMode, c.mode) << c.name;
    EXPECT_EQ(model->FormLocked, c.mode != 1) << c.name;
    EXPECT_EQ(MyLocks(id), c.mode == 1 ? 1 : 0) << c.name;
    EXPECT_EQ(int(answerer.asked().size()) - before, c.mode == 2 ? 1 : 0) << c.name;
  }
}

TEST_F(Access, TheLockIsSeenElsewhereAndGoesWithTheWindow) {
  Read(1002);
  ASSERT_EQ(model->FAccessMode, 1);
  EXPECT_EQ(MyLocks(1002), 1);
  EXPECT_FALSE(model->IsModified());
  EXPECT_FALSE(model->Controls.SaveEnabled);

  // The other attachment sees it.
  const qint64 mine = dm->AttachmentId();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = 1002 and ATTACH_ID = %1").arg(mine)).toInt(), 1);

  // Reading another document moves the lock; closing releases it.
  Read(1003);
  EXPECT_EQ(MyLocks(1002), 0);
  EXPECT_EQ(MyLocks(1003), 1);
  model->Close();
  EXPECT_EQ(MyLocks(1003), 0);
  EXPECT_EQ(model->FDocId, -1);

  // A lock taken for one document does not stay when the next is read-only.
  Read(1002);
  ASSERT_EQ(model->FAccessMode, 1);
  Read(1004);  // executed
  EXPECT_EQ(model->FAccessMode, 3);
  EXPECT_EQ(MyLocks(1002), 0);
}

TEST_F(Access, ALockHeldElsewhereIsReportedWithItsHolder) {
  testsupport::MessageBoxAnswerer answerer;
  LockElsewhere(1002);
  Read(1002);
  EXPECT_EQ(model->FAccessMode, 2);
  ASSERT_EQ(answerer.asked().size(), 1);
  const MessageBoxRequest& box = answerer.asked()[0];
  EXPECT_TRUE(box.text.startsWith(QStringLiteral(
      "\r\nВНИМАНИЕ !!!! \r\nДокумент заблокирован другим пользователем для изменения:\r\n\tКомпьютер: COMP-B\r\n"
      "\tПользователь: ПЕТРОВ\r\n\tДата и время начала блокировки: ")))
      << box.text.toStdString();
  EXPECT_EQ(box.caption, QString());
  EXPECT_EQ(box.flags, mb::OK | mb::ICONWARNING);
  EXPECT_EQ(MyLocks(1002), 0);
}

}  // namespace
