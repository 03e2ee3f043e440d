// The road of a payment document as a user and the treasury office go it: entered, checked and
// saved in the budget register window, signed and included in "Исходящая почта", formed into a
// packet by "Отправка почты", carried to the treasury by the folders and, in a second run, over
// FTP; the office reads the packet with its own reader and answers (an acceptance, a refusal,
// a bank statement); "Входящая почта" takes the answers in and the register shows the states.
#include "road/road_test_helpers.h"

namespace {

using namespace road;
using treasurypeer::DocAnswer;

class RoadTest : public Road {
 protected:
  // The office takes the packet from where the transport left it and reads it: it must be
  // whole and carry exactly the document, with its number and sum.
  DocAnswer TreasuryReads(const QString& path, int id, const QString& sum) {
    const treasurypeer::OutgoingPacket packet = peer.ReadOutgoing(path);
    EXPECT_TRUE(packet.ok) << packet.error.toStdString();
    EXPECT_TRUE(packet.checksumOk);
    EXPECT_EQ(packet.sender, kOwner);
    EXPECT_EQ(packet.receiver, 1300);
    // The signed payment order travels with the document and its signature holds.
    EXPECT_EQ(packet.signatures.size(), 1u);
    for (const treasurypeer::SignatureCheck& c : packet.signatures) EXPECT_TRUE(c.ok) << c.text.toStdString();
    const auto docs = packet.Documents();
    EXPECT_EQ(docs.size(), 1u);
    if (docs.empty()) return {};
    EXPECT_EQ(docs[0].id, id);
    EXPECT_EQ(docs[0].number, Doc(id, "DOCNUMBER").toInt());
    EXPECT_EQ(docs[0].sum, sum);
    // A byte changed on the way: the office refuses the packet with the checksum error.
    QByteArray damaged = packet.plain;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x20);
    const treasurypeer::OutgoingPacket refused = peer.ReadOutgoingBytes(damaged);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(treasurypeer::BadChecksumText())) << refused.error.toStdString();
    return treasurypeer::AnswerFor(docs[0]);
  }
  QStringList RawTexts() {
    QStringList texts;
    db::Transaction t(Other(), {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    db::Statement s(t, QStringLiteral("select TEXT from MAILRAWTEXT order by ID"));
    for (s.open(); s.fetch();) texts << s.field(0).asString();
    s.close();
    t.commit();
    return texts;
  }
};

TEST_F(RoadTest, TwoDocumentsGoTheWholeRoadByTheFoldersAndOverFtp) {
  // 1. Entered, checked and saved.
  const int first = EnterDocument(QStringLiteral("17"), 125.5, QStringLiteral("Оплата за электроэнергию"));
  ASSERT_GT(first, 0);
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), 0) << "checked and saved as new";
  EXPECT_EQ(Doc(first, "UNPPROVIDER").toString(), QLatin1String(kProviderUnp));
  EXPECT_DOUBLE_EQ(Doc(first, "ALLSUMM").toDouble(), 125.5);
  EXPECT_TRUE(lastCaption.endsWith(QStringLiteral("Новый_0"))) << lastCaption.toStdString();
  const int second = EnterDocument(QStringLiteral("18"), 40, QStringLiteral("Оплата за канцтовары"));
  ASSERT_GT(second, 0);

  // 2. Signed and included in "Исходящая почта".
  SignAndInclude({first});
  EXPECT_EQ(Scalar(QStringLiteral("select E.SIGNCOUNT from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID "
                                  "where L.DOCID = %1 and L.DOCTYPE = 'DOC'").arg(first)).toInt(), 1);
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), 1) << "included";
  EXPECT_EQ(Doc(second, "STATEDOCCODE").toInt(), 0) << "not yet";

  // 3. Formed into the treasury's outgoing folder: the folder transport.
  const QString info = FormPacket();
  QStringList out = Files("Out");
  ASSERT_EQ(out.size(), 1) << Pane().toStdString();
  const QString firstPacket = out[0];
  EXPECT_TRUE(info.contains(firstPacket)) << info.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MAILOUTLOG where FILENAME = '%1'").arg(firstPacket.toLower())).toInt(), 1)
      << "the mail log of sent files";

  // 4. The office takes it from the folder and accepts it.
  const DocAnswer firstAnswer = TreasuryReads(Folder("Out") + u'/' + firstPacket, first, QStringLiteral("125.50"));
  ASSERT_TRUE(QFile::remove(Folder("Out") + u'/' + firstPacket));
  const QString acceptance = peer.WriteAcceptance(Folder("In"), {firstAnswer});
  ASSERT_FALSE(acceptance.isEmpty()) << peer.lastError().toStdString();

  // 5. "Входящая почта" takes the answer in from the folder.
  EXPECT_TRUE(IncomingMail());
  const QString acceptanceName = QFileInfo(acceptance).fileName();
  EXPECT_TRUE(Files("Arch").contains(acceptanceName)) << Files("Arch").join(u',').toStdString();
  EXPECT_TRUE(Files("Arch").contains(firstPacket)) << "the copy of what was sent";
  EXPECT_TRUE(Files("In").isEmpty());
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), treasurypeer::kStateAccepted);
  EXPECT_TRUE(RegisterCaption(first).endsWith(QStringLiteral("Принят_3"))) << RegisterCaption(first).toStdString();
  EXPECT_FALSE(Outgoing(first)) << "an answered document leaves the outgoing mail";

  // 3 again, over FTP: the second document, formed and carried to the server by the transport.
  SwitchOnFtp();
  SignAndInclude({second});
  FormPacket();
  out = Files("Out");
  ASSERT_EQ(out.size(), 1);
  const QString secondPacket = out[0];
  EXPECT_NE(secondPacket, firstPacket);
  ASSERT_TRUE(FtpPut());
  EXPECT_TRUE(Files("Out").isEmpty()) << "sent files leave the outgoing folder";
  ASSERT_TRUE(QFile::exists(ftp.path(QStringLiteral("out/") + secondPacket))) << Pane().toStdString();

  // 4 again: the office takes it from the server and refuses it, with its reason, into the
  // server's incoming folder.
  const QString reason = QStringLiteral("Неверный счет получателя");
  const DocAnswer secondAnswer = TreasuryReads(ftp.path(QStringLiteral("out/") + secondPacket), second, QStringLiteral("40.00"));
  const QString refusal = peer.WriteRefusal(ftp.path(QStringLiteral("in")), {secondAnswer}, reason);
  ASSERT_FALSE(refusal.isEmpty()) << peer.lastError().toStdString();

  // 5 again: fetched over FTP, then taken in.
  ASSERT_TRUE(FtpGet());
  EXPECT_FALSE(QFile::exists(refusal)) << "fetched files leave the server";
  EXPECT_TRUE(IncomingMail());
  EXPECT_TRUE(Files("Arch").contains(QFileInfo(refusal).fileName()));
  EXPECT_EQ(Doc(second, "STATEDOCCODE").toInt(), treasurypeer::kStateRefused);
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), treasurypeer::kStateAccepted) << "the other document stays";

  // The statement of the bank day: the first document executed, by the folders.
  DocAnswer executed = firstAnswer;
  executed.sum = QStringLiteral("125.50");
  const QString statement = peer.WriteStatement(Folder("In"), {executed}, clock.now().date());
  ASSERT_FALSE(statement.isEmpty()) << peer.lastError().toStdString();
  EXPECT_TRUE(IncomingMail());
  EXPECT_EQ(Doc(first, "STATEDOCCODE").toInt(), treasurypeer::kStateExecuted);

  // 6. What the user sees: the states in the register, the refusal's reason and the executed
  // sum in the treasury's texts and the log, every file in the mail logs, and no error.
  EXPECT_TRUE(RegisterCaption(first).endsWith(QStringLiteral("Обработан_9"))) << RegisterCaption(first).toStdString();
  EXPECT_TRUE(RegisterCaption(second).endsWith(QStringLiteral("Отклонен_4"))) << RegisterCaption(second).toStdString();
  const QString firstNumber = Doc(first, "DOCNUMBER").toString(), secondNumber = Doc(second, "DOCNUMBER").toString();
  const QString refusedText = QStringLiteral("Документ № %1 (Id: %2) отклонен: %3").arg(secondNumber).arg(second).arg(reason);
  const QString executedText = QStringLiteral("документ № %1 (Id: %2) исполнен на сумму 125.50").arg(firstNumber).arg(first);
  const QStringList texts = RawTexts();
  EXPECT_TRUE(texts.join(u'\n').contains(refusedText)) << texts.join(u'\n').toStdString();
  EXPECT_TRUE(texts.join(u'\n').contains(executedText)) << texts.join(u'\n').toStdString();
  const QString day = DayLog();
  for (const QString& line : {QStringLiteral("Записан файл ") + Folder("Out") + u'/' + firstPacket,
                              QStringLiteral("Записан файл ") + Folder("Out") + u'/' + secondPacket,
                              QStringLiteral("Начата обработка файла ") + acceptanceName,
                              QStringLiteral("Начата обработка файла ") + QFileInfo(refusal).fileName(),
                              QStringLiteral("Начата обработка файла ") + QFileInfo(statement).fileName(), refusedText,
                              executedText, QStringLiteral("Отправка файлов завершена (1)."),
                              QStringLiteral("Получение файлов завершено (1).")})
    EXPECT_TRUE(day.contains(line)) << line.toStdString() << "\n" << day.toStdString();
  EXPECT_FALSE(day.contains(QStringLiteral("ошибк"), Qt::CaseInsensitive)) << day.toStdString();
  EXPECT_TRUE(errorLines.isEmpty()) << errorLines.join(u'\n').toStdString();
  EXPECT_TRUE(Files("Err").isEmpty());
  for (const QString& name : {firstPacket, secondPacket})
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from MAILOUTLOG where FILENAME = '%1'").arg(name.toLower())).toInt(), 1) << name.toStdString();
  for (const QString& name : {acceptance, refusal, statement})
    EXPECT_GE(Scalar(QStringLiteral("select count(*) from MAILINLOGDATA where FILENAME = '%1'").arg(QFileInfo(name).fileName().toLower())).toInt(), 1)
        << name.toStdString();
}

}  // namespace
