// The treasury office of the tests against the program's own mail: it reads and checks the
// packets the treasury listener sends, refuses a packet changed on the way, and its answers
// are taken in by the listener and change the documents' states.
#include "tools/treasurypeer/treasury_peer.h"

#include "common/crc.h"
#include "common/xml_service.h"
#include "edocs/card_line.h"
#include "mail/mail_listener_test_helpers.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"

namespace {

using namespace mailtest;
using namespace treasurypeer;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PeerFormat, ChecksumAndCommaTextAgreeWithTheExchangeRules) {
  // The checksum of the trailer, against the program's routine: whole steps and a short last
  // step that keeps the bytes of the step before.
  for (const QByteArray& range : {QByteArray("ABCD"), QByteArray("ABCDEF"), QByteArray("ABCDEFGH"),
                                  QByteArray("PacketNumber=7,Sender=190000001\r\n\r\nxyz")})
    EXPECT_EQ(PacketChecksum(range), StreamCRC32All(range)) << range.toStdString();
  EXPECT_EQ(PacketChecksum("ABCDEF"), PacketChecksum("ABCDEFCD")) << "the short step is fed with C D kept";

  struct Case {
    QStringList entries;
    QString text;
  };
  const Case cases[] = {
      {{"PacketNumber=7", "Date=04.03.2026 10:20:30"}, "PacketNumber=7,\"Date=04.03.2026 10:20:30\""},
      {{u8("DisplayName=Платежные поручения 2"), "FinId=1"}, u8("\"DisplayName=Платежные поручения 2\",FinId=1")},
      {{"a\"b", "c,d"}, "\"a\"\"b\",\"c,d\""},
      {{""}, "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteCommaText(c.entries), c.text);
    EXPECT_EQ(ReadCommaText(c.text), c.entries) << c.text.toStdString();
  }
  EXPECT_EQ(ReadCommaText("a b,c,"), (QStringList{"a", "b", "c", ""})) << "unquoted blanks separate, a last comma adds";
  EXPECT_EQ(CommaValue({"displayname=x=y"}, "DisplayName"), "x=y");
  EXPECT_EQ(KindOfName(u8("Казначейский план 2026")), 3);
  EXPECT_EQ(KindOfName(u8("Выписка по движению средств на счете бюджета первичного уровня(данные)")), 23);
  EXPECT_EQ(KindOfName("Nothing"), 0);
}

class Peer : public Listener {
 protected:
  void SetUp() override {
    Listener::SetUp();
    ASSERT_TRUE(stub.ok());
    lib.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
    // Files written now are older than the clock by more than the quiet time.
    clock.set(QDateTime::currentDateTime().addSecs(10));
    peer = std::make_unique<TreasuryPeer>(&lib);
  }
  void TearDown() override {
    MailFileProcessing = false;
    Listener::TearDown();
  }

  // A payment document sent to the treasury (state 2).
  void Document(int id, int number, const char* sum) {
    Exec(QStringLiteral("insert into PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, DOCDATE, ALLSUMM, "
                        "STATEDOCCODE) values (%1, 2, %2, %3, 1001, %4, '2026-03-04', %5, 2)")
             .arg(id)
             .arg(kFinId)
             .arg(kOwner)
             .arg(number)
             .arg(QLatin1String(sum)));
  }
  // A row that the outgoing SELECT of the payment documents gives, with a blob of its own.
  void OutgoingRow(int id, const QByteArray& lines) {
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, ID, NAME, LINES) "
                                      "values (:ROW_ID, 'MAIL_SELECTPAYDOCS_FB', :ID, 'row', :LINES)"));
    s.param(QStringLiteral("ROW_ID")).setInt(++rowId);
    s.param(QStringLiteral("ID")).setInt(id);
    s.param(QStringLiteral("LINES")).setBytes(lines);
    s.execute();
    t.commit();
  }
  // An envelope signed by the service's user.
  QByteArray Signed(const QByteArray& data) {
    testsupport::EnvelopeCard card;
    card.senderDomain = 22000;
    testsupport::Stream in(testsupport::MakeEnvelope(lib, card, QStringLiteral("doc.txt"), data)), out;
    testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
    EXPECT_TRUE(lib.CSSignData(in.device, out.device, QStringLiteral("CommonBox")));
    EXPECT_TRUE(out.data.contains("Signature"));
    return out.data;
  }
  // The program's outgoing packet of the payment documents to the treasury; its path.
  QString Send() {
    listener->LoadedFiles.clear();
    EXPECT_TRUE(listener->SendDataPacket(1, kTreasury, {4}, {"SetId", "FinId", "OwnerId"}, {2, kFinId, kOwner}))
        << Messages().join("\n").toStdString();
    return dir.file("out/" + listener->LoadedFiles.value(0));
  }
  int State(int id) { return Scalar(QStringLiteral("select STATEDOCCODE from PAYMENTDOC where ID = %1").arg(id)).toInt(); }
  // Encryption of the packets of budget 1 to the service's user.
  void EncryptBudget() {
    Exec("delete from ECERTIFICATE");
    Exec("insert into ECERTIFICATE (EUSERID, PUBLICKEYID, UNN, BUDGET, KEYTYPE) values ('alice', 'alice', 190000001, 1, 'CRPT')");
    listener->BudgetOptions = {{1, true, false}};
  }

  testsupport::CryptoStub stub;
  std::unique_ptr<TreasuryPeer> peer;
  int rowId = 0;
};

TEST_F(Peer, ReadsAndVerifiesThePacketsTheProgramSends) {
  const QByteArray signedDoc = Signed("payment order 17");
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    Exec("delete from TEST_MAIL_ROWS");
    OutgoingRow(501, signedDoc);
    OutgoingRow(502, "no signature here");
    if (encrypted) EncryptBudget();
    const QString path = Send();
    testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
    const OutgoingPacket p = peer->ReadOutgoing(path);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.encrypted, encrypted);
    EXPECT_TRUE(p.checksumOk);
    EXPECT_EQ(p.number, Scalar("select max(LASTNUMBER) from MAIL_PACKETNUMBERS").toInt());
    EXPECT_EQ(p.sender, kOwner);
    EXPECT_EQ(p.receiver, kTreasury);
    EXPECT_EQ(p.budget, 1);
    EXPECT_EQ(p.letter, u'l');
    EXPECT_EQ(p.fbVersion, "3.0.11 Test");
    EXPECT_TRUE(p.date.isValid());
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].kind, 4);
    EXPECT_EQ(p.items[0].Prop("FinId"), "1");
    EXPECT_EQ(p.items[0].Value(0, "NAME").toString(), "row");
    const auto docs = p.Documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].id, 501);
    EXPECT_EQ(docs[1].id, 502);
    ASSERT_EQ(p.signatures.size(), 1u) << "only the signed envelope is a signature to check";
    EXPECT_TRUE(p.signatures[0].ok);
    EXPECT_EQ(p.signatures[0].field, "LINES");
    EXPECT_EQ(p.signatures[0].row, 0);
  }
}

TEST_F(Peer, APacketChangedOnTheWayIsRefused) {
  QByteArray tampered = Signed("payment order 17");
  const qsizetype at = tampered.indexOf("<DocNum>");
  ASSERT_GT(at, 0) << tampered.left(400).toStdString();
  tampered[at + 8] = tampered[at + 8] == '7' ? '8' : '7';
  OutgoingRow(501, Signed("payment order 18"));
  const QByteArray good = ReadAll(Send());
  ASSERT_TRUE(peer->ReadOutgoingBytes(good).ok);

  auto flip = [&](qsizetype pos) {
    QByteArray b = good;
    b[pos] = char(b[pos] ^ 0x01);
    return b;
  };
  const qsizetype headerDigit = good.indexOf("Sender=") + 8;
  struct Case {
    const char* what;
    QByteArray bytes;
    QString error;
  };
  const Case cases[] = {
      {"a header byte", flip(headerDigit), BadChecksumText()},
      {"a byte of the compressed rows", flip(good.size() - 30), BadChecksumText()},
      {"a digit of the trailer", flip(good.size() - 1), BadChecksumText()},
      {"the trailer cut off", good.left(good.size() - 16), BadFormatText()},
      {"a name of another packet", good, BadFormatText()},
  };
  for (const Case& c : cases) {
    const OutgoingPacket p = peer->ReadOutgoingBytes(c.bytes, QStringLiteral("l13009999.190000001"));
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_TRUE(p.error.startsWith(c.error)) << c.what << ": " << p.error.toStdString();
  }

  // A signed field changed before the packet was formed: the checksum holds, the signature not.
  Exec("delete from TEST_MAIL_ROWS");
  OutgoingRow(501, tampered);
  const OutgoingPacket p = peer->ReadOutgoing(Send());
  EXPECT_TRUE(p.checksumOk);
  EXPECT_FALSE(p.ok);
  ASSERT_EQ(p.signatures.size(), 1u);
  EXPECT_FALSE(p.signatures[0].ok);
  EXPECT_TRUE(p.error.startsWith(BadSignatureText())) << p.error.toStdString();
  EXPECT_TRUE(p.error.contains("LINES")) << p.error.toStdString();
}

TEST_F(Peer, TheProgramTakesInItsAnswersAndTheDocumentsChangeState) {
  Document(9001, 17, "150.00");
  Document(9002, 18, "75.50");
  const QString in = dir.file("in");
  const QList<DocAnswer> both{{9001, 17, QDate(2026, 3, 4), {}}, {9002, 18, QDate(2026, 3, 4), {}}};

  // The acceptance is found by the folder check under the default masks.
  const QString accepted = peer->WriteAcceptance(in, both);
  ASSERT_FALSE(accepted.isEmpty()) << peer->lastError().toStdString();
  EXPECT_EQ(QFileInfo(accepted).fileName(), QStringLiteral("L%1%2.130").arg(kOwner).arg("0001"));
  EXPECT_EQ(QDir(in).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(accepted).fileName()})
      << "no temporary file stays behind";
  EXPECT_TRUE(listener->CheckMail(true)) << Messages().join("\n").toStdString();
  EXPECT_TRUE(InFolder("arch", QFileInfo(accepted).fileName())) << Messages().join("\n").toStdString();
  EXPECT_EQ(State(9001), kStateAccepted);
  EXPECT_EQ(State(9002), kStateAccepted);
  EXPECT_EQ(Scalar("select POSTRELNUMBER from PAYMENTDOC where ID = 9001").toInt(), 1) << "the number in the file name";

  // The refusal with its reason.
  const QString reason = u8("Неверный счет получателя");
  const QString refused = peer->WriteRefusal(in, {both[1]}, reason);
  ASSERT_FALSE(refused.isEmpty()) << peer->lastError().toStdString();
  progress.clear();
  EXPECT_TRUE(listener->ProcessFile(refused)) << Messages().join("\n").toStdString();
  EXPECT_EQ(State(9001), kStateAccepted);
  EXPECT_EQ(State(9002), kStateRefused);
  const QString line = u8("Документ № 18 (Id: 9002) отклонен: ") + reason;
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT"), QStringList{line});
  EXPECT_TRUE(Messages().contains(line)) << Messages().join("\n").toStdString();

  // The statement executes the first one with its sum.
  DocAnswer executed = both[0];
  executed.sum = QStringLiteral("150.00");
  const QString statement = peer->WriteStatement(in, {executed}, QDate(2026, 3, 5));
  ASSERT_FALSE(statement.isEmpty()) << peer->lastError().toStdString();
  EXPECT_TRUE(listener->ProcessFile(statement)) << Messages().join("\n").toStdString();
  EXPECT_EQ(State(9001), kStateExecuted);
  EXPECT_EQ(State(9002), kStateRefused);
  const QStringList calls = Args("MAIL_FROMOSTRELLOADPAYDOC_FB212");
  ASSERT_EQ(calls.size(), 4);
  EXPECT_TRUE(calls[3].contains("@DOCID=9001;")) << calls[3].toStdString();
  EXPECT_TRUE(calls[3].contains("@TOTALSUM=150.00;")) << calls[3].toStdString();
  EXPECT_TRUE(calls[3].contains("@STATEDOCCODE=9;")) << calls[3].toStdString();
  EXPECT_TRUE(calls[3].contains("@PACKETNUMBER=3;")) << calls[3].toStdString();
  EXPECT_TRUE(Column("select TEXT from MAILRAWTEXT")
                  .contains(u8("Выписка за 05.03.2026: документ № 17 (Id: 9001) исполнен на сумму 150.00")));
  EXPECT_TRUE(Messages(lmError).isEmpty()) << Messages(lmError).join("\n").toStdString();

  // A damaged answer goes aside and changes nothing.
  QByteArray damaged = TreasuryPeer::AnswerBytes({TreasuryPeer::StateItem({both[1]}, kStateAccepted, false)});
  damaged.chop(6);
  const QString bad = peer->WriteRaw(in, damaged);
  ASSERT_FALSE(bad.isEmpty()) << peer->lastError().toStdString();
  EXPECT_FALSE(listener->ProcessFile(bad));
  EXPECT_TRUE(InFolder("err", QFileInfo(bad).fileName()));
  EXPECT_EQ(State(9002), kStateRefused);
}

TEST_F(Peer, AnswersTravelEncryptedWhenTheExchangeAsksForIt) {
  Document(9001, 17, "150.00");
  peer->options().encrypt = true;
  const QString accepted = peer->WriteAcceptance(dir.file("in"), {{9001, 17, {}, {}}});
  ASSERT_FALSE(accepted.isEmpty()) << peer->lastError().toStdString();
  EXPECT_TRUE(IsXMLWithElem(ReadAll(accepted), "EncryptedDocument"));
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  EXPECT_TRUE(listener->ProcessFile(accepted)) << Messages().join("\n").toStdString();
  EXPECT_EQ(State(9001), kStateAccepted);

  // Without the service the peer says so and writes nothing.
  Vossel none;
  peer->options().lib = &none;
  EXPECT_TRUE(peer->WriteAcceptance(dir.file("in"), {{9001, 17, {}, {}}}).isEmpty());
  EXPECT_TRUE(peer->lastError().startsWith(u8("Не удалось зашифровать ответ"))) << peer->lastError().toStdString();
  EXPECT_TRUE(QDir(dir.file("in")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
