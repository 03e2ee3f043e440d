// Faults on the road, one case each over a fresh road: the crypto service down at signing, the
// FTP server gone in the middle of an upload, a damaged answer of the treasury office, and the
// same answer delivered twice. Each leaves the database and the folders as a user may rely on:
// nothing lost, nothing sent or applied twice, and the reason in the log.
#include "road/road_test_helpers.h"

namespace {

using namespace road;
using treasurypeer::DocAnswer;

enum class Fault { CryptoServiceDown, FtpGoneMidTransfer, DamagedAnswer, AnswerDeliveredTwice };

void PrintTo(Fault f, std::ostream* os) {
  const char* names[] = {"CryptoServiceDown", "FtpGoneMidTransfer", "DamagedAnswer", "AnswerDeliveredTwice"};
  *os << names[int(f)];
}

class RoadFault : public Road, public ::testing::WithParamInterface<Fault> {
 protected:
  void TearDown() override {
    TFtpWorker::MaxSendSpeed = 0;
    Road::TearDown();
  }
  // A document entered, signed, included and formed into the outgoing folder: its packet.
  QString Formed(int& id) {
    id = EnterDocument(QStringLiteral("21"), 77.7, QStringLiteral("Оплата услуг связи"));
    SignAndInclude({id});
    FormPacket();
    const QStringList out = Files("Out");
    EXPECT_EQ(out.size(), 1);
    return out.value(0);
  }
  // The office's acceptance of the packet's document, taken from the outgoing folder.
  DocAnswer Answer(const QString& packet) {
    const treasurypeer::OutgoingPacket p = peer.ReadOutgoing(Folder("Out") + u'/' + packet);
    EXPECT_TRUE(p.ok) << p.error.toStdString();
    const auto docs = p.Documents();
    EXPECT_EQ(docs.size(), 1u);
    QFile::remove(Folder("Out") + u'/' + packet);
    return docs.empty() ? DocAnswer{} : treasurypeer::AnswerFor(docs[0]);
  }
  int SignCount(int id) {
    return Scalar(QStringLiteral("select max(E.SIGNCOUNT) from EDOCTODOC L join EDOCDATA E on E.ID = L.EDOCID "
                                 "where L.DOCID = %1 and L.DOCTYPE = 'DOC'").arg(id)).toInt();
  }
  int History(int id, int state) {
    return Scalar(QStringLiteral("select count(*) from DOCHISTORY where DOCID = %1 and STATEDOCCODE = %2").arg(id).arg(state)).toInt();
  }
};

TEST_P(RoadFault, LeavesTheDatabaseAndTheFoldersAsTheUserCanRelyOn) {
  switch (GetParam()) {
    case Fault::CryptoServiceDown: {
      const int id = EnterDocument(QStringLiteral("21"), 77.7, QStringLiteral("Оплата услуг связи"));
      ASSERT_GT(id, 0);
      library.SetServiceAddress(QStringLiteral("127.0.0.1"), testsupport::ClosedPort());
      testsupport::MessageBoxAnswerer boxes;
      testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
      auto w = OpenOutgoing();
      ASSERT_TRUE(GoRow(*w, id));
      w->UpdateActions();
      ASSERT_TRUE(w->acECP->isEnabled());
      w->acECP->trigger();
      ASSERT_FALSE(boxes.asked().isEmpty()) << "the user is told";
      // The signing library's words: the operation, what went wrong and the status.
      EXPECT_TRUE(boxes.asked()[0].text.startsWith(QStringLiteral("Подпись XML :"))) << boxes.asked()[0].text.toStdString();
      EXPECT_TRUE(boxes.asked()[0].text.contains(QStringLiteral("Ошибка обмена данных с криптосервисом\r\nКод ошибки: -1")))
          << boxes.asked()[0].text.toStdString();
      EXPECT_EQ(SignCount(id), 0) << "unsigned";
      EXPECT_EQ(Doc(id, "STATEDOCCODE").toInt(), 0);
      ASSERT_TRUE(GoRow(*w, id));
      w->UpdateActions();
      EXPECT_FALSE(w->acPrepare->isEnabled()) << "an unsigned document cannot be included";
      w->acPrepare->trigger();
      EXPECT_EQ(Doc(id, "STATEDOCCODE").toInt(), 0);
      w->grab();
      EXPECT_FALSE(w->IncludedIds.contains(QString::number(id))) << "nothing of it to form";
      EXPECT_TRUE(Files("Out").isEmpty()) << "nothing sent";
      break;
    }
    case Fault::FtpGoneMidTransfer: {
      int id = 0;
      const QString packet = Formed(id);
      ASSERT_FALSE(packet.isEmpty());
      const QByteArray bytes = dir.read(QStringLiteral("Mail/Treasury/Out/") + packet);
      // A slow line: the server takes the packet a few bytes at a time and goes while it is
      // on its way.
      ftp.Kill();
      ftp.SetReadLimit(qMax<qint64>(bytes.size() / 8, 64));
      ASSERT_TRUE(ftp.Start());
      SwitchOnFtp();
      auto worker = FrmFtp->StartPutThread();
      ASSERT_TRUE(worker);
      const QDir serverOut(ftp.path(QStringLiteral("out")));
      ASSERT_TRUE(WaitFor([&] {
        for (const QFileInfo& f : serverOut.entryInfoList(QDir::Files | QDir::Hidden)) if (f.size() > 0) return true;
        return false;
      })) << "the upload began";
      ftp.Kill();
      ASSERT_TRUE(WaitFor([] { return !FtpPutRunning; }, 60000));
      worker.reset();
      EXPECT_EQ(Files("Out"), QStringList{packet}) << "the packet stays in the outgoing folder";
      EXPECT_FALSE(QFile::exists(ftp.path(QStringLiteral("out/") + packet))) << "no packet on the server under its name";

      // The next run, with the server back, sends it; the run after that sends nothing.
      ftp.SetReadLimit(0);
      ASSERT_TRUE(ftp.Start());
      SwitchOnFtp();
      ASSERT_TRUE(FtpPut());
      EXPECT_TRUE(Files("Out").isEmpty());
      QFile sent(ftp.path(QStringLiteral("out/") + packet));
      ASSERT_TRUE(sent.open(QIODevice::ReadOnly)) << Pane().toStdString();
      EXPECT_EQ(sent.readAll(), bytes) << "whole";
      ASSERT_TRUE(FtpPut());
      EXPECT_EQ(serverOut.entryList(QDir::Files | QDir::Hidden), QStringList{packet}) << "sent once, no leftovers";
      EXPECT_TRUE(Pane().contains(QStringLiteral("Отправка файлов завершена (1).")));
      break;
    }
    case Fault::DamagedAnswer: {
      int id = 0;
      const DocAnswer answer = Answer(Formed(id));
      const int before = Doc(id, "STATEDOCCODE").toInt();
      QByteArray damaged = treasurypeer::TreasuryPeer::AnswerBytes(
          {treasurypeer::TreasuryPeer::StateItem({answer}, treasurypeer::kStateAccepted, false)});
      damaged.chop(6);
      const QString path = peer.WriteRaw(Folder("In"), damaged);
      ASSERT_FALSE(path.isEmpty());
      const QString name = QFileInfo(path).fileName();
      IncomingMail();
      EXPECT_EQ(Files("Err"), QStringList{name}) << "to the error folder";
      EXPECT_FALSE(Files("Arch").contains(name));
      EXPECT_TRUE(Files("In").isEmpty());
      EXPECT_EQ(Doc(id, "STATEDOCCODE").toInt(), before) << "the state does not change";
      EXPECT_EQ(History(id, treasurypeer::kStateAccepted), 0);
      const QString day = DayLog();
      EXPECT_TRUE(day.contains(QStringLiteral(">>> Обработка файла ") + name + QStringLiteral(" завершена с ошибкой")))
          << day.toStdString();
      break;
    }
    case Fault::AnswerDeliveredTwice: {
      int id = 0;
      DocAnswer answer = Answer(Formed(id));
      const QString accepted = peer.WriteAcceptance(Folder("In"), {answer});
      const QByteArray acceptance = dir.read(QStringLiteral("Mail/Treasury/In/") + QFileInfo(accepted).fileName());
      IncomingMail();
      ASSERT_EQ(Doc(id, "STATEDOCCODE").toInt(), treasurypeer::kStateAccepted);
      answer.sum = QStringLiteral("77.70");
      peer.WriteStatement(Folder("In"), {answer}, clock.now().date());
      IncomingMail();
      ASSERT_EQ(Doc(id, "STATEDOCCODE").toInt(), treasurypeer::kStateExecuted);
      // The acceptance comes once more, under its own name, after the document was executed.
      ASSERT_FALSE(peer.WriteRaw(Folder("In"), acceptance, QFileInfo(accepted).fileName()).isEmpty());
      IncomingMail();
      EXPECT_EQ(Doc(id, "STATEDOCCODE").toInt(), treasurypeer::kStateExecuted) << "applied once";
      EXPECT_EQ(History(id, treasurypeer::kStateAccepted), 1);
      EXPECT_TRUE(Files("In").isEmpty());
      EXPECT_TRUE(DayLog().contains(QStringLiteral("Файл ") + QFileInfo(accepted).fileName() +
                                    QStringLiteral(" уже загружен, повторно не обрабатывается.")))
          << DayLog().toStdString();
      EXPECT_EQ(Files("Arch").count(QFileInfo(accepted).fileName()), 1);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadFault,
                         ::testing::Values(Fault::CryptoServiceDown, Fault::FtpGoneMidTransfer, Fault::DamagedAnswer,
                                           Fault::AnswerDeliveredTwice),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           std::ostringstream os;
                           PrintTo(info.param, &os);
                           return os.str();
                         });

}  // namespace
