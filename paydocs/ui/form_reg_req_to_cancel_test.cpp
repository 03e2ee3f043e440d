// The cancellation request of an accepted payment order on the demo database: registering and
// dropping an unsaved request, the stored body (outer number, finance body, file name), the
// link to the payment order's e-document, opening a request by its own id, and "Новый".
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>

#include "common/codec.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "core/window_openers.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"
#include "paydocs/ui/form_reg_req_to_cancel.h"
#include "paydocs/ui/regdata_test_helpers.h"
#include "paydocs/ui/regdata_windows.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

using regdatatest::Boxes;

// An accepted payment order with its signed e-document.
constexpr int kOrder = 2650;
const QString kOrderUid = QStringLiteral("{D0C02650-0000-4000-8000-000000002650}");

class ReqToCancelTest : public regdatatest::RegDataTest {
 protected:
  void SetUp() override {
    regdatatest::RegDataTest::SetUp();
    Document(kOrder, {{QStringLiteral("STATEDOCCODE"), QStringLiteral("4")}, {QStringLiteral("POSTRELNUMBER"), QStringLiteral("55050")}});
    Exec(QStringLiteral("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, UID, DOCNUM, STATEDOCCODE, SIGNCOUNT) "
                        "values (%1, 2, 90100, 190000001, 1, '%2', '%1', 0, 1)").arg(kOrder).arg(kOrderUid));
    Exec(QStringLiteral("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (%1, %1, 'DOC')").arg(kOrder));
  }
  // A new request of the payment order, loaded and editable.
  TFormPtr<TfrmRegReqToCancel> NewRequest(int order = kOrder) {
    auto w = CreateForm<TfrmRegReqToCancel>();
    w->ErrorBeep = [] {};
    w->ReqToCancelDocId = order;
    const int id = w->RegisterNewDocument();
    w->LoadDocument(id);
    w->UnlockForm();
    return w;
  }
  static void Save(TfrmRegReqToCancel& w, const QString& text) {
    w.mmASSIGNMENT->setPlainText(text);
    Boxes boxes;
    w.acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  }
  QString Column(int id, const char* column) {
    return Scalar(QStringLiteral("select %1 from EDOCDATA where ID = %2").arg(QLatin1String(column)).arg(id)).toString();
  }
  // The stored body, unpacked as the window reads it.
  QByteArray StoredBodyBytes(int id) {
    QBuffer envelope;
    envelope.open(QIODevice::ReadWrite);
    dm->LoadEDoc(envelope, id);
    envelope.seek(0);
    QBuffer body;
    body.open(QIODevice::ReadWrite);
    library.CSExtractDataFromXMLEDoc(envelope, body);
    return body.data();
  }
  QString StoredBody(int id) { return win1251::toUnicode(StoredBodyBytes(id)); }
  qint64 Links(const QString& child) {
    return Scalar(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1' and CHILD_UID = '%2'")
                      .arg(kOrderUid, child))
        .toLongLong();
  }
  qint64 Requests(int order) {
    return Scalar(QStringLiteral("select count(*) from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID where "
                                 "L.DOCID = %1 and L.DOCTYPE = 'FREE' and E.EDOCCODE = 83").arg(order))
        .toLongLong();
  }
};

TEST_F(ReqToCancelTest, AnOrderWithoutARequestGetsABlankOneThatGoesWhenClosedUnsaved) {
  RegisterRegDataWindows();
  testsupport::ModalAnswerer modal;
  int shown = 0;
  payuitest::Then<TfrmRegReqToCancel>(modal, [&](TfrmRegReqToCancel& w) {
    shown = w.GetDocId();
    EXPECT_EQ(w.GetStateDocCode(), -1);
    EXPECT_EQ(w.ibqMain.FieldByName(QStringLiteral("DOCNUM")).AsString(), QString());
    EXPECT_EQ(w.ibqMain.FieldByName(QStringLiteral("LOSTRELNUMBER")).AsInteger(), 55050);
    EXPECT_FALSE(w.ReadOnly) << "an accepted order, the lock held";
    EXPECT_EQ(w.windowTitle().left(33), QStringLiteral("Обращение на аннулирование заявки"));
    EXPECT_FALSE(w.acNew->isEnabled());
    w.reject();
  });
  QVariant result;
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowReqToCancel"), {kOrder}, &result));
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_GT(shown, 0);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCDATA where ID = %1").arg(shown)).toInt(), 0);
  EXPECT_EQ(Requests(kOrder), 0);
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 83").arg(shown)).toInt(), 0);
  for (const char* name : {"ShowContrStat", "ShowReqToCancel", "ShowByPayDoc", "TfrmRegNotice"})
    TWindowOpeners::Instance().Unregister(QLatin1String(name));
}

TEST_F(ReqToCancelTest, ARequestOpenElsewhereOpensReadOnlyAndItsLockIsLeftAlone) {
  auto first = NewRequest();
  const int id = first->GetDocId();
  Save(*first, QStringLiteral("Прошу аннулировать"));
  first.reset();
  const qint64 other = Scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")).toLongLong();
  Exec(QStringLiteral("insert into DOCLOCKS (HOSTNAME, USERNAME, ATTACH_ID, DOC_ID, DOC_TYPE) values ('COMP-B', "
                      "'ПЕТРОВ', %1, %2, 83)").arg(other).arg(id));
  testsupport::ModalAnswerer modal;
  Boxes boxes;
  payuitest::Then<TfrmRegReqToCancel>(modal, [&](TfrmRegReqToCancel& w) {
    EXPECT_EQ(w.GetDocId(), id);
    EXPECT_TRUE(w.LockedByOther);
    EXPECT_TRUE(w.mmASSIGNMENT->isReadOnly());
    EXPECT_FALSE(w.acSave->isEnabled());
    EXPECT_FALSE(w.acPrint->isEnabled());
    EXPECT_FALSE(w.acDel->isEnabled());
    w.reject();
  });
  EXPECT_TRUE(ShowReqToCancel(kOrder));
  EXPECT_EQ(modal.answered(), 1);
  ASSERT_EQ(boxes.asked.size(), 1);
  EXPECT_TRUE(boxes.asked.first().text.contains(QStringLiteral("ПЕТРОВ")));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from DOCLOCKS where DOC_ID = %1 and DOC_TYPE = 83").arg(id)).toInt(), 1);
  EXPECT_EQ(Requests(kOrder), 1) << "the saved request stays";
}

TEST_F(ReqToCancelTest, ASavedRequestCarriesItsNumberFinanceBodyAndFileNameAndIsLinkedOnce) {
  auto w = NewRequest();
  const int id = w->GetDocId();
  Exec(QStringLiteral("update EDOCDATA set FINID = 90001 where ID = %1").arg(id));
  w->LoadDocument(id);
  EXPECT_FALSE(w->acOnSign->isEnabled()) << "not saved yet";
  Save(*w, QStringLiteral("  Прошу аннулировать заявку: ошибка в реквизитах  "));
  EXPECT_EQ(w->GetStateDocCode(), 0);
  EXPECT_EQ(Column(id, "DOCNUM"), QStringLiteral("б\\н"));
  EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("0"));
  EXPECT_EQ(Column(id, "FILENAME"), QStringLiteral("TOrvaneReqDocCancel-55050.xml"));
  const QString body = StoredBody(id);
  EXPECT_TRUE(body.contains(QStringLiteral("<DocNum>б\\н</DocNum>"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("<FinId>90000</FinId>"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("<DocNumberOstrel>55050</DocNumberOstrel>"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("<Assignment>Прошу аннулировать заявку: ошибка в реквизитах</Assignment>")))
      << body.toStdString();
  EXPECT_EQ(w->ReqDocCancel->FinId, 90000) << "read back from the stored e-document";
  const QString uid = Column(id, "UID");
  ASSERT_FALSE(uid.isEmpty());
  EXPECT_EQ(Links(uid), 1);
  EXPECT_TRUE(w->acOnSign->isEnabled());

  w->dbeDocNum->setText(QStringLiteral("17"));
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCNUM")).SetAsString(QStringLiteral("17"));
  Save(*w, QStringLiteral("Прошу аннулировать заявку"));
  EXPECT_EQ(Column(id, "DOCNUM"), QStringLiteral("17"));
  EXPECT_EQ(Links(uid), 1) << "saved twice, linked once";
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCTODOC where EDOCID = %1").arg(id)).toInt(), 1)
      << "tied to its own payment order alone";
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCTODOC where DOCID = %1").arg(id)).toInt(), 0);
}

// The demo's own accepted order, as "./dev run" offers it: its request is editable and, once
// saved, is linked to the order's signed e-document.
TEST_F(ReqToCancelTest, TheDemosAcceptedOrderTakesARequestLinkedToItsEDocument) {
  constexpr int kDemoOrder = 1014;
  const QString demoUid = Scalar(QStringLiteral("select E.UID from EDOCDATA E join EDOCTODOC L on L.EDOCID = E.ID where "
                                                "L.DOCID = %1 and L.DOCTYPE = 'DOC' and E.EDOCCODE = 1 and E.SIGNCOUNT > 0")
                                     .arg(kDemoOrder))
                              .toString();
  ASSERT_FALSE(demoUid.isEmpty()) << "the demo order has its signed kind-1 e-document";
  auto w = NewRequest(kDemoOrder);
  EXPECT_FALSE(w->ReadOnly);
  EXPECT_EQ(w->ibqMain.FieldByName(QStringLiteral("PDSTATEDOCCODE")).AsInteger(), 4);
  Save(*w, QStringLiteral("Прошу аннулировать заявку"));
  const int id = w->GetDocId();
  EXPECT_EQ(Column(id, "FILENAME"), QStringLiteral("TOrvaneReqDocCancel-55014.xml"));
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1' and CHILD_UID = '%2'")
                       .arg(demoUid, Column(id, "UID")))
                .toInt(),
            1);
  EXPECT_EQ(Requests(kDemoOrder), 1);
}

TEST_F(ReqToCancelTest, TheChecksStopTheSaveAndAnOrderWithoutAnEDocumentGetsNoLink) {
  Document(2601, {{QStringLiteral("STATEDOCCODE"), QStringLiteral("4")}, {QStringLiteral("POSTRELNUMBER"), QStringLiteral("777")}});
  auto w = NewRequest(2601);
  const int id = w->GetDocId();
  w->mmASSIGNMENT->setPlainText(QStringLiteral("   "));
  EXPECT_FALSE(w->ValidateDocument());
  EXPECT_EQ(w->zBall->Prompt(), QStringList{QStringLiteral("Не заполнено основание!")});
  EXPECT_EQ(w->BalloonControl, w->mmASSIGNMENT);
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCDATE")).Clear();
  w->ibqMain.Post();
  w->mmASSIGNMENT->setPlainText(QStringLiteral("Ошибка в сумме"));
  EXPECT_FALSE(w->ValidateDocument());
  EXPECT_EQ(w->zBall->Prompt(), QStringList{QStringLiteral("Не указана дата")});
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCDATE")).SetAsDateTime(QDateTime(QDate::currentDate(), QTime()));
  Save(*w, QStringLiteral("Ошибка в сумме"));
  EXPECT_EQ(Column(id, "FILENAME"), QStringLiteral("TOrvaneReqDocCancel-777.xml")) << "stored";
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCLINKS where CHILD_UID = '%1'").arg(Column(id, "UID"))).toInt(), 0);
}

TEST_F(ReqToCancelTest, OpenedByItsOwnIdTheWindowWorksWithItsOwnPaymentOrder) {
  auto first = NewRequest();
  const int id = first->GetDocId();
  Save(*first, QStringLiteral("Прошу аннулировать"));
  first.reset();
  // Another payment order's window came before.
  Document(2602, {{QStringLiteral("STATEDOCCODE"), QStringLiteral("4")}});
  NewRequest(2602);
  testsupport::ModalAnswerer modal;
  payuitest::Then<TfrmRegReqToCancel>(modal, [&](TfrmRegReqToCancel& w) {
    EXPECT_EQ(w.ReqToCancelDocId, kOrder);
    EXPECT_EQ(w.GetExistingEDocId(), id);
    EXPECT_EQ(w.mmASSIGNMENT->toPlainText(), QStringLiteral("Прошу аннулировать"));
    w.reject();
  });
  EXPECT_TRUE(TfrmRegReqToCancel::ShowDocument(id));
  EXPECT_EQ(modal.answered(), 1);
  // The off-budget windows' entry finds the same request.
  EXPECT_EQ(TfrmRegReqToCancel::FindCancelEDocId(kOrder), id);
  payuitest::Then<TfrmRegReqToCancel>(modal, [&](TfrmRegReqToCancel& w) {
    EXPECT_EQ(w.GetDocId(), id);
    w.reject();
  });
  // The off-budget windows reach it through the main window's registry.
  RegisterRegDataWindows();
  QVariant result;
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("ShowByPayDoc"), {kOrder}, &result));
  EXPECT_TRUE(result.toBool());
  EXPECT_EQ(modal.answered(), 2);
  // The e-document register opens it by its own id.
  payuitest::Then<TfrmRegReqToCancel>(modal, [&](TfrmRegReqToCancel& w) {
    EXPECT_EQ(w.GetDocId(), id);
    EXPECT_EQ(w.ReqToCancelDocId, kOrder);
    w.reject();
  });
  ASSERT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmRegReqToCancel.ShowDocument"), {id}));
  EXPECT_EQ(modal.answered(), 3);
  for (const char* name : {"ShowContrStat", "ShowReqToCancel", "ShowByPayDoc", "TfrmRegNotice",
                           "TfrmRegReqToCancel.ShowDocument", "ShowReqCashEdit", "TfrmReqCashEdit"})
    TWindowOpeners::Instance().Unregister(QLatin1String(name));
}

TEST_F(ReqToCancelTest, NewIsOfferedOnlyForARequestInStateSixOrNine) {
  auto w = NewRequest();
  const int id = w->GetDocId();
  Save(*w, QStringLiteral("Прошу аннулировать"));
  for (const int state : {-1, 0, 4, 6, 9}) {
    Exec(QStringLiteral("update EDOCDATA set STATEDOCCODE = %1 where ID = %2").arg(state).arg(id));
    w->LoadDocument(id);
    EXPECT_EQ(w->acNew->isEnabled(), state == 6 || state == 9) << state;
  }
  w->acNew->trigger();
  EXPECT_NE(w->GetDocId(), id);
  EXPECT_EQ(w->GetStateDocCode(), -1);
  EXPECT_EQ(w->ReqToCancelDocId, kOrder);
  EXPECT_EQ(Requests(kOrder), 2);
}

}  // namespace

TEST_F(ReqToCancelTest, ALongOuterNumberIsRefusedBeforeAnythingIsWrittenAndAnUnstoredEDocumentKeepsTheEarlierState) {
  auto w = NewRequest();
  const int id = w->GetDocId();
  w->show();
  // Typed: the editor stops where the card line would overflow.
  w->dbeDocNum->setFocus();
  QTest::keyClicks(w->dbeDocNum, QString(104, u'7'));
  EXPECT_LT(w->dbeDocNum->text().size(), 104);
  EXPECT_TRUE(CardLineHoldsDocNum(w->dbeDocNum->text()));
  // Read or set longer: refused in Russian, nothing written.
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCNUM")).SetAsString(QString(104, u'7'));
  w->mmASSIGNMENT->setPlainText(QStringLiteral("Прошу аннулировать"));
  {
    Boxes boxes;
    w->acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  }
  EXPECT_TRUE(w->zBall->Prompt().value(0).startsWith(QStringLiteral("Внешний номер длиннее "))) << w->zBall->Prompt().value(0).toStdString();
  EXPECT_EQ(w->BalloonControl, w->dbeDocNum);
  EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("-1"));
  EXPECT_EQ(Column(id, "DOCNUM"), QString());

  // The e-document cannot be built: the request stays as it was, the text and Сохранить stay.
  w->ibqMain.Edit();
  w->ibqMain.FieldByName(QStringLiteral("DOCNUM")).SetAsString(QStringLiteral("A-17"));
  Vossel missing{QStringLiteral("/nonexistent/libvossel.so")};
  dm->SetAdapter(&missing);
  {
    Boxes boxes;
    w->acSave->trigger();
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.Texts().value(0).startsWith(QStringLiteral("Электронный документ не сохранен: ")))
        << boxes.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.Texts().value(0).contains(QStringLiteral("Документ оставлен в прежнем состоянии")));
  }
  EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("-1"));
  EXPECT_EQ(Column(id, "DOCNUM"), QString());
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from EDOCDATA where ID = %1 and ECP is not null").arg(id)).toInt(), 0);
  EXPECT_EQ(w->mmASSIGNMENT->toPlainText(), QStringLiteral("Прошу аннулировать"));
  w->UpdateActions();
  EXPECT_TRUE(w->acSave->isEnabled());

  dm->SetAdapter(&library);
  {
    Boxes boxes;
    w->acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
  }
  EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("0"));
  EXPECT_EQ(Column(id, "DOCNUM"), QStringLiteral("A-17"));
  EXPECT_TRUE(StoredBody(id).contains(QStringLiteral("<Assignment>Прошу аннулировать</Assignment>")));
  w->UpdateActions();
  EXPECT_FALSE(w->acSave->isEnabled());
}

TEST_F(ReqToCancelTest, APastedTextIsSentAsXmlReadsItOrRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    QString text;
    QString sent;     // the body's text; empty: refused
    QString refusal;
  } cases[] = {
      {"a vertical tab and byte 1", QString::fromUtf8("Прошу\vаннулировать\x01заявку"), QStringLiteral("Прошу аннулировать заявку"), {}},
      {"letters outside windows-1251", QStringLiteral("Zürich 中 😀"), {},
       QStringLiteral("Поле \"Текст обращения\" содержит знаки, которых нет в кодировке windows-1251: ü 中 😀. Замените их: "
                      "такой текст нельзя ни сохранить, ни отправить.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = NewRequest();
    const int id = w->GetDocId();
    w->mmASSIGNMENT->setPlainText(c.text);
    Boxes boxes;
    w->acSave->trigger();
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.Texts().join(u'\n').toStdString();
    if (c.sent.isEmpty()) {
      EXPECT_EQ(w->zBall->Prompt(), QStringList{c.refusal});
      EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("-1"));
      EXPECT_EQ(w->mmASSIGNMENT->toPlainText(), c.text);
      continue;
    }
    EXPECT_EQ(Column(id, "STATEDOCCODE"), QStringLiteral("0"));
    EXPECT_TRUE(XmlDocument::parse(StoredBodyBytes(id))) << StoredBody(id).toStdString();
    EXPECT_TRUE(StoredBody(id).contains(QStringLiteral("<Assignment>") + c.sent + QStringLiteral("</Assignment>")))
        << StoredBody(id).toStdString();
  }
}
