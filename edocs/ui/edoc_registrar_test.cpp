// The registration of received e-document files through the hidden registrar, against a
// fresh demo database and the real adapter library, with the small fixtures of testdata/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/codec.h"
#include "common/edoc_card.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "db/statement.h"
#include "edocs/ui/edoc_registrar.h"
#include "edocs/ui/registrar_test_helpers.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

using regtest::Count;
using regtest::Exec;
using regtest::Fixture;
using regtest::kActId;
using regtest::kLetterId;
using regtest::kTtnId;
using regtest::Registrar;
using regtest::WithoutId;
using testsupport::Stream;

TEST_F(Registrar, WhatItReadsAtCreation) {
  Exec(Other(), "insert into MAINOPTIONS (UNN, BUDGET, TREASURYCODE, ORGANIZATION) values ('190000001', 1, 1300, 1002)");
  TEDocRegistrar r(*dm);
  EXPECT_EQ(r.ibqEDocDetail.RecordCount(), 4);
  EXPECT_EQ(r.Domains.size(), 5);
  EXPECT_EQ(r.ibqEDocDetail.FieldByName(QStringLiteral("ID")).AsInteger(), 243) << "ordered by name, on its first row";
  EXPECT_EQ(r.ibqEDocDetail.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Акт приемки товара"));
  EXPECT_EQ(r.ReceiverDomainCode, 22000);
  EXPECT_EQ(r.ReceiverDomainName, QStringLiteral("Организация"));
  EXPECT_EQ(r.ReceiverTreasuryCode, QStringLiteral("1300"));
  EXPECT_EQ(r.ReceiverUnn, QStringLiteral("100000002"));
  EXPECT_EQ(r.ReceiverOrgName, QStringLiteral("Управление казначейства по г. Минску"));
  EXPECT_EQ(r.ReceiverOrganization, QStringLiteral("0"));
  EXPECT_EQ(r.ReceiverFinId, QStringLiteral("90100"));
  EXPECT_EQ(r.OrganizationCodes, (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
  EXPECT_EQ(r.SelectedOrganization, 0);
  EXPECT_TRUE(r.ImportAfterStore);
  EXPECT_EQ(r.StoredEDocId, -1);
  EXPECT_EQ(r.ConsignmentXml, nullptr);

  // An owner without options has no receiver and only the module's organisation code.
  dm->OwnerUnp = QStringLiteral("190000009");
  dm->Organization = 77;
  TEDocRegistrar none(*dm);
  EXPECT_TRUE(none.ReceiverUnn.isEmpty());
  EXPECT_TRUE(none.ReceiverFinId.isEmpty());
  EXPECT_EQ(none.OrganizationCodes, QStringList{QStringLiteral("77")});
}

TEST_F(Registrar, APlainKindIsStoredUnderTheFilesIdWithACardOfItsOwnKind) {
  RecordingLogSink log;
  TEDocRegistrar& r = TEDocRegistrar::Hidden();
  EXPECT_EQ(&TEDocRegistrar::Hidden(), &r);
  const int id = r.RegisterEDocFile(Received("letter.EDI", Fixture("letter.EDI")));
  ASSERT_GT(id, 0) << log.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(log.lines, QStringList{QStringLiteral("ЭД сохранён. (ID=%1)").arg(id)});
  EXPECT_TRUE(log.errors.isEmpty());
  EXPECT_EQ(r.ParentUid, kLetterId);
  EXPECT_EQ(Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString(), kLetterId);
  EXPECT_EQ(Column(QStringLiteral("select EDOCCODE from EDOCDATA where ID = %1").arg(id)).toInt(), 201);
  EXPECT_EQ(r.ibqEDocDetail.FieldByName(QStringLiteral("ID")).AsInteger(), 201);

  const QByteArray stored = Ecp(id);
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(stored));
  EXPECT_EQ(card.DocNum(), QStringLiteral("П-15"));
  EXPECT_EQ(card.DocDate(), QStringLiteral("12.03.2024"));
  EXPECT_EQ(card.DocType.DocTypeId, 201);
  EXPECT_EQ(card.DocType.DocName, QStringLiteral("Письмо"));
  EXPECT_EQ(card.CountSign, 2);
  EXPECT_EQ(card.ViewDoc.ViewCode, 2);
  EXPECT_EQ(card.DocSource.Domen.DomenId, 24000);
  EXPECT_EQ(card.DocSource.Domen.DomenName(), QString());
  EXPECT_EQ(card.DocSource.OrgInfo.UNP, QStringLiteral("190000001"));
  EXPECT_EQ(card.DocSource.OrgInfo.OrgName(), QStringLiteral("ГУ \"Демонстрационное учреждение\""));
  EXPECT_EQ(card.DocSource.OrgInfo.UNK, 1001);
  EXPECT_EQ(card.DocSource.OrgInfo.FinId, 90100);
  EXPECT_EQ(card.DocSource.OrgInfo.TreasuryCode, 1300);
  EXPECT_EQ(card.Addressee.Domen.DomenId, 22000);
  EXPECT_EQ(card.Addressee.Domen.DomenName(), QStringLiteral("Организация"));
  EXPECT_EQ(card.Addressee.OrgInfo.UNP, QStringLiteral("100000002"));
  EXPECT_EQ(card.Addressee.OrgInfo.OrgName(), QStringLiteral("Управление казначейства по г. Минску"));
  EXPECT_EQ(card.Addressee.OrgInfo.UNK, 0);
  EXPECT_EQ(card.Addressee.OrgInfo.FinId, 90100);
  EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, 1300);

  // The received content is kept under the file's name, and the envelope is the library's
  // own output but for the Id.
  QFile content(QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("letter.xml")));
  ASSERT_TRUE(content.open(QIODevice::ReadOnly));
  const QByteArray contentBytes = content.readAll();
  EXPECT_TRUE(win1251::toUnicode(contentBytes).contains(QStringLiteral("Просим уточнить реквизиты")));
  Stream data(contentBytes), envelope;
  library.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("letter.xml"), data.device, envelope.device);
  EXPECT_EQ(WithoutId(stored), WithoutId(envelope.data));
  EXPECT_EQ(stored.count(kLetterId.toLatin1()), 1);
  EXPECT_EQ(stored.size() - envelope.data.size(), qsizetype(0)) << "only the Id's value differs";
}

TEST_F(Registrar, AnUnreadableKindOrAKnownNumberStoresNothing) {
  RecordingLogSink log;
  TEDocRegistrar& r = TEDocRegistrar::Hidden();
  QByteArray odd = Fixture("letter.EDI");
  odd.replace("<DocTypeId>201</DocTypeId>", "<DocTypeId>12a</DocTypeId>");
  EXPECT_EQ(r.RegisterEDocFile(Received("odd.EDI", odd)), 0);
  EXPECT_EQ(log.errors, QStringList{QStringLiteral("Невозможно определить тип документа.")});
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs);

  ASSERT_GT(r.RegisterEDocFile(Received("letter.EDI", Fixture("letter.EDI"))), 0);
  QByteArray again = Fixture("letter.EDI");
  again.replace(kLetterId.toLatin1(), "{9F5C3B2A-1D4E-4A6B-9C8D-7E6F5A4B3C21}");
  EXPECT_EQ(r.RegisterEDocFile(Received("again.EDI", again)), 0);
  EXPECT_EQ(log.lines.last(), QStringLiteral("ЭД с номером - П-15 уже существует."));
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 1);

  EXPECT_EQ(r.RegisterEDocFile(dir.file(QStringLiteral("missing.EDI"))), 0);
  QByteArray noType = Fixture("letter.EDI");
  noType.replace("<DocTypeId>201</DocTypeId>", "");
  EXPECT_EQ(r.RegisterEDocFile(Received("notype.EDI", noType)), 0);
  EXPECT_THROW(r.RegisterEDocFile(Received("text.EDI", "not xml at all")), XmlReadError);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 1);
}

TEST_F(Registrar, TheDuplicateQuestionOfTheShownDialog) {
  TEDocRegistrar r(*dm, /*dialogShown=*/true);
  testsupport::MessageBoxAnswerer boxes(mb::IDNO);
  ASSERT_GT(r.RegisterEDocFile(Received("letter.EDI", Fixture("letter.EDI"))), 0);
  EXPECT_TRUE(boxes.asked().isEmpty());
  TEDocInfo card;
  card.DocType.DocTypeId = 201;
  card.SetDocNum(QStringLiteral("П-15"));
  EXPECT_FALSE(r.ConfirmEDocNumber(card));
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("ЭД с номером - \"П-15\" уже существует!\r\nСохранить ЭД?  "));
  EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("Внимание"));
  EXPECT_EQ(boxes.asked()[0].flags, mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2);
  boxes.setAnswer(mb::IDYES);
  EXPECT_TRUE(r.ConfirmEDocNumber(card));
  card.SetDocNum(QStringLiteral("П-16"));
  EXPECT_TRUE(r.ConfirmEDocNumber(card));
  EXPECT_EQ(boxes.asked().size(), 2);
}

TEST_F(Registrar, TheFinanceBody90001Is90000InTheWholeCard) {
  Exec(Other(), "insert into FINIDTOBUDGET (FINID, BUDGET, OWNERID, TREASURYCODE) values (90001, 1, 190000001, 1300)");
  dm->FinId = 90001;
  TEDocRegistrar r(*dm);
  const int id = r.RegisterEDocFile(Received("letter.EDI", Fixture("letter.EDI")));
  ASSERT_GT(id, 0);
  TEDocInfo card;
  ASSERT_TRUE(card.LoadFromStream(Ecp(id)));
  EXPECT_EQ(card.DocSource.OrgInfo.FinId, 90000);
  EXPECT_EQ(card.Addressee.OrgInfo.FinId, 90000);
}

TEST_F(Registrar, AConsignmentNoteIsTiedToItsPaymentOrderOnce) {
  ASSERT_TRUE(dm->CreateDocEDoc(1001, 1));
  const int paymentEDoc = Column(QStringLiteral("select max(ID) from EDOCDATA")).toInt();
  const QString paymentUid = Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(paymentEDoc)).toString();
  RecordingLogSink log;
  TEDocRegistrar& r = TEDocRegistrar::Hidden();
  const int id = r.RegisterEDocFile(Received("ttn.EDI", Fixture("ttn.EDI")));
  ASSERT_GT(id, 0) << log.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Count(Other(), "select count(*) from TTNTOPAYDOC"), 1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from TTNTOPAYDOC where FILENAME = 'L190000001000001_7' and IDDOC = "
                                          "1001 and IDEDOC = %1").arg(paymentEDoc)),
            1);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCLINKS where CHILD_UID not starting with '{D0C00001-'"), 1);
  EXPECT_EQ(Count(Other(), QStringLiteral("select count(*) from EDOCLINKS where PARENT_UID = '%1' and CHILD_UID = '%2' and "
                                          "STATE = 0").arg(paymentUid, kTtnId)),
            1);
  EXPECT_FALSE(QFile::exists(QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("ttn.xml"))));

  EXPECT_EQ(r.RegisterEDocFile(Received("ttn2.EDI", Fixture("ttn.EDI"))), 0);
  EXPECT_EQ(log.lines.last(), QStringLiteral("ЭД с номером %1 загружен ранее. ").arg(kTtnId));
  EXPECT_EQ(Count(Other(), "select count(*) from TTNTOPAYDOC"), 1);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCLINKS where CHILD_UID not starting with '{D0C00001-'"), 1);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCDATA"), demoEDocs + 2);
}

TEST_F(Registrar, AConsignmentNoteWithAnOddKeyFindsNothingAndChangesNothing) {
  ASSERT_TRUE(dm->CreateDocEDoc(1001, 1));
  const struct {
    const char* docKey;
    const char* error;
  } cases[] = {
      {"L190000001000001_7'", "Невозможно найти ЭД для документа с номером 7'"},
      {"L19000000'000001_7", "Невозможно найти ЭД для документа с номером 7"},
      {"L190000001000001_12a", "Невозможно найти ЭД для документа с номером 12a"},
      {"L190000001000001_8", "Невозможно найти ЭД для документа с номером 8"},
      {"L190000001_7", "Неверное имя файла: L190000001_7"},
      {"Q190000001000001_7", "Невозможно определить бюджет"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.docKey);
    RecordingLogSink log;
    QByteArray ttn = Fixture("ttn.EDI");
    ttn.replace("DocKey=\"L190000001000001_7\"", QByteArray("DocKey=\"") + QByteArray(c.docKey).replace('\'', "&apos;") + '"');
    ttn.replace(kTtnId.toLatin1(), QStringLiteral("{1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C%1}").arg(n, 2, 10, QLatin1Char('0')).toLatin1());
    ttn.replace(win1251::fromUnicode(u"ТТН-7"), win1251::fromUnicode(QStringLiteral("ТТН-%1").arg(100 + n)));
    TEDocRegistrar::Hidden().RegisterEDocFile(Received("odd.EDI", ttn));
    EXPECT_EQ(log.errors, QStringList{QString::fromUtf8(c.error)});
    ++n;
  }
  // A payment order without its e-document is named by its id.
  Exec(Other(), "insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, PERSONALNUMBER, STATEDOCCODE) values (9, 2, 90100, 190000001, 9, 0)");
  RecordingLogSink log;
  QByteArray ttn = Fixture("ttn.EDI");
  ttn.replace("DocKey=\"L190000001000001_7\"", "DocKey=\"L190000001000001_9\"");
  ttn.replace(kTtnId.toLatin1(), "{1A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7CFF}");
  TEDocRegistrar::Hidden().RegisterEDocFile(Received("nine.EDI", ttn));
  EXPECT_EQ(log.errors, QStringList{QStringLiteral("Невозможно найти ЭД для документа с номером 9 (ID = 9)")});
  EXPECT_EQ(Count(Other(), "select count(*) from TTNTOPAYDOC"), 0);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCLINKS where CHILD_UID not starting with '{D0C00001-'"), 0);
}

TEST_F(Registrar, AnActIsStoredAndNotLinkedToItself) {
  RecordingLogSink log;
  const int id = TEDocRegistrar::Hidden().RegisterEDocFile(Received("act.EDI", Fixture("act.EDI")));
  ASSERT_GT(id, 0);
  EXPECT_EQ(Column(QStringLiteral("select UID from EDOCDATA where ID = %1").arg(id)).toString(), kActId);
  EXPECT_EQ(Count(Other(), "select count(*) from EDOCLINKS where CHILD_UID not starting with '{D0C00001-'"), 0);
  EXPECT_FALSE(QFile::exists(QDir(TEDocRegistrar::ContentFolder()).filePath(QStringLiteral("act.xml"))));
  EXPECT_TRUE(log.errors.isEmpty());
}

}  // namespace
