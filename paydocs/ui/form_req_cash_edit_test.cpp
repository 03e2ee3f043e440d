// The cash-correction request on the demo database: the blank request and its reuse by one
// user, two users' blanks kept apart, the stored body (outer number, finance body, file name),
// one link after saves, closing a blank, the date balloon on the injected clock, signing with
// the development crypto service, and a request held by another user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QTest>

#include "common/codec.h"
#include "common/vossel.h"
#include "core/window_openers.h"
#include "edocs/orvane_bodies.h"
#include "paydocs/ui/form_req_cash_edit.h"
#include "paydocs/ui/regdata_test_helpers.h"
#include "paydocs/ui/regdata_windows.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using regdatatest::Boxes;

class ReqCashEditTest : public regdatatest::RegDataTest {
 protected:
  TFormPtr<TfrmReqCashEdit> NewRequest() {
    auto w = CreateForm<TfrmReqCashEdit>(nullptr, clock);
    w->ErrorBeep = [] {};
    const int id = w->RegisterNewDocument();
    w->TakeLockAndLoad(id, true);
    return w;
  }
  TFormPtr<TfrmReqCashEdit> OpenRequest(int id) {
    auto w = CreateForm<TfrmReqCashEdit>(nullptr, clock);
    w->ErrorBeep = [] {};
    w->TakeLockAndLoad(id, false);
    return w;
  }
  static void Save(TfrmReqCashEdit& w, const QString& text) {
    w.mmASSIGNMENT->setPlainText(text);
    Boxes boxes;
    ASSERT_TRUE(w.acSave->isEnabled());
    w.acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  }
  // Closes the window as its close button does.
  static void Close(TFormPtr<TfrmReqCashEdit>& w) {
    EXPECT_TRUE(w->FormCloseQuery());
    w->ReleaseLock();
    w.reset();
  }
  qint64 Rows(int id) { return Scalar(QStringLiteral("select count(*) from EDOCDATA where ID = %1").arg(id)).toLongLong(); }
  qint64 Links(int id) { return Scalar(QStringLiteral("select count(*) from EDOCTODOC where EDOCID = %1").arg(id)).toLongLong(); }
  QString Column(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from EDOCDATA where ID = %2").arg(QLatin1String(column)).arg(id)).toString();
  }
  // The stored body read back as the window reads it.
  std::unique_ptr<TOrvaneReqCashEdit> StoredBody(int id) {
    QBuffer envelope;
    envelope.open(QIODevice::ReadWrite);
    dm->LoadEDoc(envelope, id);
    envelope.seek(0);
    QBuffer data;
    data.open(QIODevice::ReadWrite);
    library.CSExtractDataFromXMLEDoc(envelope, data);
    auto body = std::make_unique<TOrvaneReqCashEdit>(*dm);
    EXPECT_TRUE(body->LoadFromStream(data.data()));
    return body;
  }
  // Hands the lock of the request to another attachment of user ПЕТРОВ (the test's own).
  void LockedElsewhere(int id) {
    const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
    Exec(QStringLiteral("delete from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 84").arg(id));
    Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                        "'ПЕТРОВ', %1, %2, 84)").arg(other).arg(id));
  }

  ManualClock clock{QDateTime(QDate(2025, 3, 3), QTime(10, 0))};
};

TEST_F(ReqCashEditTest, OneUserReusesTheBlankAndAnUntouchedBlankGoesOnClose) {
  auto first = NewRequest();
  const int id = first->GetDocId();
  EXPECT_EQ(first->GetStateDocCode(), -1);
  EXPECT_TRUE(first->windowTitle().startsWith(QStringLiteral("Обращение на корректировку кассовых расходов")))
      << first->windowTitle().toStdString();
  EXPECT_EQ(first->miUnPrepare->text(), QStringLiteral("Снять подпись"));
  EXPECT_FALSE(first->FormLocked) << "the new request is this user's";
  EXPECT_FALSE(first->acNew->isEnabled()) << "a blank offers no new one";
  EXPECT_EQ(Links(id), 1);
  EXPECT_EQ(Column(id, "ECP"), QString());
  auto second = NewRequest();
  EXPECT_EQ(second->GetDocId(), id) << "the same user's blank is used again";
  second.reset();
  Close(first);
  EXPECT_EQ(Rows(id), 0) << "closed without text, the blank goes";
}

TEST_F(ReqCashEditTest, AnotherUsersBlankIsLeftToThatUser) {
  auto mine = NewRequest();
  const int theirs = mine->GetDocId();
  mine.reset();
  LockedElsewhere(theirs);  // user A is filling it in
  auto w = NewRequest();
  const int own = w->GetDocId();
  EXPECT_NE(own, theirs) << "B gets a row of its own";
  EXPECT_FALSE(w->LockedByOther);
  Close(w);
  EXPECT_EQ(Rows(own), 0);
  EXPECT_EQ(Rows(theirs), 1) << "B's close leaves A's row";
  // Opened by B through the register, A's blank is read-only and survives B's close.
  Boxes boxes;
  auto opened = OpenRequest(theirs);
  ASSERT_EQ(boxes.asked.size(), 1);
  EXPECT_TRUE(boxes.asked.first().text.contains(QStringLiteral("ПЕТРОВ")));
  EXPECT_TRUE(opened->LockedByOther);
  EXPECT_TRUE(opened->FormLocked);
  EXPECT_TRUE(opened->mmASSIGNMENT->isReadOnly());
  EXPECT_FALSE(opened->acPrint->isEnabled());
  EXPECT_FALSE(opened->acDel->isEnabled());
  Close(opened);
  EXPECT_EQ(Rows(theirs), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 84").arg(theirs)).toInt(), 1)
      << "A's lock stays";
}

TEST_F(ReqCashEditTest, TheSavedBodyCarriesTheNumberFinanceBodyAndFileNameAndTheRowStaysJoinedOnce) {
  dm->FinId = 90001;
  auto w = NewRequest();
  const int id = w->GetDocId();
  w->show();
  QTest::keyClicks(w->mmASSIGNMENT, QStringLiteral("Restore the cash expense"));
  ASSERT_TRUE(w->acSave->isEnabled());
  {
    Boxes boxes;
    w->acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  }
  EXPECT_EQ(Column(id, "DOCNUM"), QStringLiteral("б\\н"));
  EXPECT_EQ(Column(id, "STATEDOCCODE").toInt(), 0);
  const int number = Column(id, "DOCNUMBER").toInt();
  EXPECT_EQ(Column(id, "FILENAME"), QStringLiteral("TOrvaneReqCashEdit-%1.xml").arg(number));
  auto body = StoredBody(id);
  EXPECT_EQ(body->DocNum, QStringLiteral("б\\н"));
  EXPECT_EQ(body->FinId, 90000);
  EXPECT_EQ(body->ReqNumber, number);
  EXPECT_EQ(body->Assignment, QStringLiteral("Restore the cash expense"));
  EXPECT_EQ(body->ReqDate, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(w->ibqMain.RecordCount(), 1);
  QApplication::processEvents();
  const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
  QDir().mkpath(shots);
  EXPECT_TRUE(w->grab().save(shots + QStringLiteral("/req_cash_edit.png")));
  // A second save with an outer number of the user's own.
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCNUM")).SetAsString(QStringLiteral("К-7"));
  Save(*w, QStringLiteral("Прошу восстановить"));
  EXPECT_EQ(Column(id, "DOCNUM"), QStringLiteral("К-7"));
  EXPECT_EQ(StoredBody(id)->DocNum, QStringLiteral("К-7"));
  EXPECT_EQ(Links(id), 1) << "the request stays joined once";
  w->LoadDocument(id);
  EXPECT_EQ(w->ibqMain.RecordCount(), 1);
  EXPECT_TRUE(w->acNew->isEnabled());
  Close(w);
  EXPECT_EQ(Rows(id), 1) << "a saved request stays";
}

TEST_F(ReqCashEditTest, AMissingDateOrReasonStopsTheSave) {
  auto w = NewRequest();
  w->show();
  w->mmASSIGNMENT->setPlainText(QStringLiteral("Текст"));
  w->dbdeDocDate->setFocus();
  w->dbdeDocDate->selectAll();
  QTest::keyClick(w->dbdeDocDate, Qt::Key_Delete);
  w->UpdateActions();
  // The rule keeps the save off while no date shows; the handler refuses it too.
  EXPECT_FALSE(w->acSave->isEnabled());
  w->acSaveExecute();
  EXPECT_TRUE(w->zBall->Shown());
  EXPECT_EQ(w->zBall->Prompt(), QStringList{QStringLiteral("Не указана дата")});
  EXPECT_EQ(w->BalloonControl, w->dbdeDocDate);
  clock.advanceMs(1999);
  w->zBall->Tick();
  EXPECT_TRUE(w->zBall->Shown());
  clock.advanceMs(2);
  w->zBall->Tick();
  EXPECT_FALSE(w->zBall->Shown()) << "the balloon closes after 2000 ms";
  QTest::keyClicks(w->dbdeDocDate, QStringLiteral("31132025"));
  w->acSaveExecute();
  EXPECT_EQ(w->zBall->Prompt(), QStringList{QStringLiteral("Неверно указана дата")});
  // A blank text is refused by the check with its error box; nothing is stored.
  w->ibqMain.Cancel();
  w->LoadDocument(w->GetDocId());
  w->mmASSIGNMENT->setPlainText(QStringLiteral("   "));
  Boxes boxes;
  EXPECT_FALSE(w->ValidateDocument());
  EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Не заполнено основание!")});
  EXPECT_EQ(Column(w->GetDocId(), "ECP"), QString());
  // The memo takes at most 3000 characters.
  w->mmASSIGNMENT->setPlainText(QString(3100, u'я'));
  EXPECT_EQ(w->mmASSIGNMENT->toPlainText().size(), 3000);
}

TEST_F(ReqCashEditTest, ASignedRequestIsReadOnlyUntilItsOneSignatureIsRemoved) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  library.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  auto w = NewRequest();
  const int id = w->GetDocId();
  Save(*w, QStringLiteral("Прошу восстановить"));
  ASSERT_TRUE(w->acOnSign->isEnabled());
  EXPECT_FALSE(w->acUnOnSign->isEnabled());
  Boxes boxes;
  w->acOnSign->trigger();
  EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  EXPECT_EQ(Column(id, "SIGNCOUNT").toInt(), 1);
  EXPECT_TRUE(w->FormLocked);
  EXPECT_FALSE(w->acDel->isEnabled());
  EXPECT_FALSE(w->acSave->isEnabled());
  EXPECT_TRUE(w->acUnOnSign->isEnabled()) << "exactly one signature";
  EXPECT_TRUE(w->acPrint->isEnabled());
  w->ReleaseLock();
  w.reset();
  // Opened again, it is read-only; taking the signature off makes it editable.
  auto again = OpenRequest(id);
  EXPECT_TRUE(again->FormLocked);
  EXPECT_TRUE(again->mmASSIGNMENT->isReadOnly());
  EXPECT_FALSE(again->acDel->isEnabled());
  ASSERT_TRUE(again->acUnOnSign->isEnabled());
  again->acUnOnSign->trigger();
  EXPECT_EQ(Column(id, "SIGNCOUNT").toInt(), 0);
  EXPECT_FALSE(again->FormLocked);
  EXPECT_TRUE(again->acDel->isEnabled());
  EXPECT_EQ(again->mmASSIGNMENT->toPlainText(), QStringLiteral("Прошу восстановить"));
  // Two signatures: nothing to take off here.
  Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 2 where ID = %1").arg(id));
  again->LoadDocument(id);
  EXPECT_FALSE(again->acUnOnSign->isEnabled());
  again->ReleaseLock();
  again.reset();
  // Held by another user: read-only after the warning, no print, no unsigning.
  Exec(QStringLiteral("update EDOCDATA set SIGNCOUNT = 1 where ID = %1").arg(id));
  LockedElsewhere(id);
  auto other = OpenRequest(id);
  EXPECT_TRUE(other->LockedByOther);
  EXPECT_FALSE(other->acPrint->isEnabled());
  EXPECT_FALSE(other->acUnOnSign->isEnabled());
  EXPECT_GE(boxes.asked.size(), 1);
}

TEST_F(ReqCashEditTest, TheOpenersShowANewRequestAndAnExistingOne) {
  RegisterRegDataWindows();
  testsupport::ModalAnswerer modal;
  int shown = 0;
  payuitest::Then<TfrmReqCashEdit>(modal, [&](TfrmReqCashEdit& w) {
    shown = w.GetDocId();
    EXPECT_EQ(w.GetStateDocCode(), -1);
    EXPECT_FALSE(w.FormLocked);
    w.mmASSIGNMENT->setPlainText(QStringLiteral("Текст"));
    Boxes boxes;
    boxes.answers = {mb::IDYES};
    w.reject();  // "Сохранить изменения?" Yes
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Сохранить изменения?")});
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmReqCashEdit"), {-1}));
  EXPECT_EQ(modal.answered(), 1);
  ASSERT_GT(shown, 0);
  EXPECT_EQ(Column(shown, "STATEDOCCODE"), QStringLiteral("0")) << "saved on closing";
  payuitest::Then<TfrmReqCashEdit>(modal, [&](TfrmReqCashEdit& w) {
    EXPECT_EQ(w.GetDocId(), shown);
    EXPECT_EQ(w.mmASSIGNMENT->toPlainText(), QStringLiteral("Текст"));
    w.reject();
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowReqCashEdit"), {shown}));
  EXPECT_EQ(modal.answered(), 2);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 84").arg(shown)).toInt(), 0)
      << "the lock goes with the window";
}

TEST_F(ReqCashEditTest, TheDemosRequestsOpenWithTheirText) {
  auto saved = OpenRequest(1150);
  EXPECT_TRUE(saved->mmASSIGNMENT->toPlainText().startsWith(QStringLiteral("Прошу восстановить кассовый расход")));
  EXPECT_EQ(saved->ReqCashEdit->DocNum, QStringLiteral("К-1"));
  EXPECT_FALSE(saved->FormLocked);
  EXPECT_TRUE(saved->acOnSign->isEnabled());
  EXPECT_EQ(saved->lblOrgName->text().isEmpty(), false);
  saved->ReleaseLock();
  saved.reset();
  auto signed_ = OpenRequest(1151);
  EXPECT_TRUE(signed_->FormLocked);
  EXPECT_TRUE(signed_->acUnOnSign->isEnabled());
  EXPECT_TRUE(signed_->mmASSIGNMENT->toPlainText().startsWith(QStringLiteral("Прошу откорректировать")));
  signed_->ReleaseLock();
}

TEST(ReqCashRules, WhatTheRequestsStateAllows) {
  ReqCashFacts blank;
  blank.open = blank.row = true;
  blank.memoChanged = true;
  blank.memoEmpty = false;
  blank.numberAndDate = blank.dateShown = true;
  blank.formLocked = false;
  blank.state = -1;
  blank.signCount = 0;
  ReqCashActions a = ReqCashActionRules(blank);
  EXPECT_TRUE(a.save);
  EXPECT_FALSE(a.sign) << "saved first";
  EXPECT_FALSE(a.create);
  EXPECT_FALSE(a.print);
  ReqCashFacts saved = blank;
  saved.memoChanged = false;
  saved.bodyText = true;
  saved.state = 0;
  a = ReqCashActionRules(saved);
  EXPECT_FALSE(a.save);
  EXPECT_TRUE(a.sign);
  EXPECT_TRUE(a.del);
  EXPECT_TRUE(a.create);
  EXPECT_TRUE(a.print);
  EXPECT_FALSE(a.unsign);
  saved.dateShown = false;
  saved.memoChanged = true;
  EXPECT_FALSE(ReqCashActionRules(saved).save) << "no date shown";
}

}  // namespace
