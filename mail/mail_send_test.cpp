// Outgoing packets: the items of the requested kinds from the SELECT stubs of the overlay,
// the file in the outgoing folder with its copy in the archive, and the SELECT texts.
#include "mail/mail_listener_test_helpers.h"

#include "common/logsink.h"
#include "core/fileutils.h"
#include "mail/mail_kinds.h"

namespace {

using namespace mailtest;

class MailSend : public Listener {
 protected:
  void Rows(const QString& proc, int count, const QString& mode = QStringLiteral("null")) {
    for (int i = 0; i < count; ++i)
      Exec(QStringLiteral("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (%1, '%2', %3, %4, 'row')")
               .arg(++rowId)
               .arg(proc, mode)
               .arg(i + 1));
  }
  bool Send(int receiver, const TMailKinds& kinds) {
    // One packet of every kind asked for, as the base listener builds it.
    return listener->TMailListener::SendDataPacket(1, receiver, kinds, {"SetId", "FinId", "OwnerId"}, {2, kFinId, kOwner});
  }
  QStringList Files(const char* folder) { return QDir(dir.file(QLatin1String(folder))).entryList(QDir::Files); }
  QByteArray FileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  int rowId = 0;
};

TEST_F(MailSend, APacketToTheTreasuryGoesOutWithItsCopyAndLog) {
  Rows("MAIL_SELECTPAYDOCS_FB", 2);
  Rows("MAIL_SELECTNOTICES", 1);
  ASSERT_TRUE(Send(kTreasury, {4, 26}));
  const QStringList out = Files("out");
  ASSERT_EQ(out.size(), 1);
  EXPECT_EQ(Files("arch"), out);
  EXPECT_EQ(listener->LoadedFiles, out);
  const QByteArray bytes = FileBytes(dir.file("out/" + out[0]));
  EXPECT_EQ(bytes, FileBytes(dir.file("arch/" + out[0])));
  const QString version = QString::number(ExeBuildNumber());
  for (const QString& line :
       {u8("\"DisplayName=Платежные поручения 2 90100 190000001\",AppVersion=") + version + ",SetId=2,FinId=1,OwnerId=190000001",
        u8("\"DisplayName=Заявки на корректировку 2 90100 190000001\",AppVersion=") + version + ",SetId=2,FinId=1,OwnerId=190000001"})
    EXPECT_TRUE(bytes.contains(win1251::fromUnicode(line))) << line.toStdString();
  const int number = Scalar("select LASTNUMBER from MAIL_PACKETNUMBERS").toInt();
  EXPECT_EQ(Column("select PROC_NAME || ':' || PACKETNUMBER from TEST_MAIL_MARKS order by ROW_ID"),
            (QStringList{QStringLiteral("MAIL_SELECTPAYDOCS_FB:%1").arg(number), QStringLiteral("MAIL_SELECTPAYDOCS_FB:%1").arg(number),
                         QStringLiteral("MAIL_SELECTNOTICES:%1").arg(number)}));
  EXPECT_EQ(Column("select KINDNAME || '|' || RCOUNT || '|' || STATE || '|' || FINID || '|' || PACKETNUMBER || '|' || FILENAME from MAILOUTLOG order by ID"),
            (QStringList{u8("Платежные поручения|2|0|1|%1|").arg(number) + out[0].toLower(),
                         u8("Заявки на корректировку|1|0|1|%1|").arg(number) + out[0].toLower()}));
  EXPECT_TRUE(Args("MAIL_SELECTPAYDOCS_FB")[0].contains("MODE=0")) << Args("MAIL_SELECTPAYDOCS_FB")[0].toStdString();
}

TEST_F(MailSend, AnotherReceiverGetsTheDetailItemsWithTheirModes) {
  Rows("MAIL_BUXSELECTALLDOC_FS_FB", 1);
  ASSERT_TRUE(Send(1400, {12, 13, 14, 15}));
  QStringList modes;
  for (const QString& a : Args("MAIL_BUXSELECTALLDOC_FS_FB")) modes << a.section(';', 0, 0);
  EXPECT_EQ(modes, (QStringList{"MODE=1", "MODE=2", "MODE=3", "MODE=4", "MODE=5", "MODE=6", "MODE=7", "MODE=8"}));
  const QByteArray bytes = FileBytes(dir.file("out/" + Files("out")[0]));
  for (int kind = 12; kind <= 15; ++kind) {
    EXPECT_TRUE(bytes.contains(win1251::fromUnicode("\"DisplayName=" + MailKindName(kind) + " 2 90100 190000001\""))) << kind;
    EXPECT_TRUE(bytes.contains(win1251::fromUnicode("\"DisplayName=" + MailKindName(kind) + u8(" - детализация 2 90100 190000001\"")))) << kind;
  }

  EXPECT_FALSE(Send(1400, {5, 16})) << "no SELECT for either";
  EXPECT_TRUE(Args("MAIL_BUXSELECTALLDOC_FS_FB").size() == 8);

  Rows("MAIL_BUXSELECTPLAN2", 1);
  Rows("MAIL_BUXSELECTPLAN", 1);
  ASSERT_TRUE(Send(1400, {3, 9}));
  EXPECT_TRUE(Args("MAIL_BUXSELECTPLAN2").isEmpty()) << "kind 9's item of the same name replaced kind 3's";
  EXPECT_EQ(Args("MAIL_BUXSELECTPLAN").size(), 1);
}

TEST_F(MailSend, NothingToSendOrAFailedCopyRollsBack) {
  Rows("MAIL_SELECTPAYDOCS_FB", 1);
  EXPECT_FALSE(Send(0, {4}));
  EXPECT_TRUE(Messages(lmInfo).contains(u8("Не задан получатель!")));

  EXPECT_FALSE(Send(kTreasury, {11}));
  EXPECT_TRUE(Files("out").isEmpty());
  EXPECT_EQ(Scalar("select count(*) from MAIL_PACKETNUMBERS").toInt(), 0) << "the number went back";

  // The outgoing folder cannot be made: a file stands where its parent should be.
  testsupport::TempDir other;
  other.write("blocked", "x");
  listener->OutFolders.Assign({other.file("blocked/out")});
  EXPECT_FALSE(Send(kTreasury, {4}));
  EXPECT_EQ(Scalar("select count(*) from TEST_MAIL_MARKS").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from MAILOUTLOG").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from MAIL_PACKETNUMBERS").toInt(), 0);
  EXPECT_TRUE(Files("arch").isEmpty());
  EXPECT_TRUE(listener->LoadedFiles.isEmpty());
}

// A packet appears under its name only once its records are committed; a send that ended
// between the two (the workstation killed) is finished by the next send when it committed,
// and dropped when it did not.
TEST_F(MailSend, APacketAppearsAfterItsRecordsAndAnInterruptedSendIsFinishedOrDropped) {
  RecordingLogSink log;
  Rows("MAIL_SELECTPAYDOCS_FB", 1);
  const auto endAt = [this](TMailListener::SendStep at) {
    listener->OnSendStep = [at](TMailListener::SendStep step) {
      if (step == at) throw std::runtime_error("the workstation ends here");
    };
  };
  const auto hidden = [this] { return QDir(dir.file("out")).entryList({".*"}, QDir::Files | QDir::Hidden); };
  endAt(TMailListener::SendStep::Written);
  EXPECT_FALSE(Send(kTreasury, {4}));
  EXPECT_TRUE(Files("out").isEmpty()) << "written, not committed: not there under its name";
  ASSERT_EQ(hidden().size(), 1);
  const QString pending = hidden()[0];
  EXPECT_EQ(Scalar("select count(*) from MAILOUTLOG").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from MAIL_PACKETNUMBERS").toInt(), 0);

  // The next send drops what the first left and ends after its own commit.
  endAt(TMailListener::SendStep::Committed);
  EXPECT_FALSE(Send(kTreasury, {4}));
  EXPECT_TRUE(Files("out").isEmpty());
  EXPECT_EQ(hidden(), QStringList{pending}) << "the same number again, pending once more";
  const QString name = pending.mid(1, pending.size() - 7);
  EXPECT_EQ(Scalar("select count(*) from MAILOUTLOG where FILENAME = '" + name.toLower() + "'").toInt(), 1);
  EXPECT_TRUE(log.lines.join('\n').contains(u8("Отправка пакета %1 была прервана до записи в базу: пакет удалён").arg(name)))
      << log.lines.join('\n').toStdString();

  // The send after it puts the committed packet in place, then writes its own.
  listener->OnSendStep = nullptr;
  ASSERT_TRUE(Send(kTreasury, {4}));
  EXPECT_TRUE(hidden().isEmpty()) << hidden().join(',').toStdString();
  const QStringList out = Files("out");
  ASSERT_EQ(out.size(), 2);
  EXPECT_TRUE(out.contains(name));
  EXPECT_TRUE(log.lines.join('\n').contains(u8("Отправка пакета %1 была прервана после записи в базу: пакет помещён в папку").arg(name)));
  EXPECT_EQ(Scalar("select count(distinct PACKETNUMBER) from MAILOUTLOG").toInt(), 2);
  EXPECT_EQ(Scalar("select LASTNUMBER from MAIL_PACKETNUMBERS").toInt(), 2);
}

TEST_F(MailSend, SelectTextsByKindAndReceiver) {
  const QString s12 = QString::fromUtf8(MailSelectSql[12 + 39]);
  struct Case {
    int kind;
    const char* treasury;  // the current treasury code
    QString other;         // another receiver
  } cases[] = {
      {3, "", "select * from MAIL_BUXSELECTPLAN2(:SetId, :FinId, :PACKETNUMBER, :OwnerId)"},
      {4, "select * from MAIL_SELECTPAYDOCS_FB (:SetId, :FinId, :PACKETNUMBER, :OwnerId, :Mode)",
       "select * from MAIL_SELECTPAYDOCS_FB (:SetId, :FinId, :PACKETNUMBER, :OwnerId, :Mode)"},
      {9, "", "select * from MAIL_BUXSELECTPLAN(:SetId, :FinId, :PACKETNUMBER, :OwnerId)"},
      {12, "", s12}, {13, "", s12}, {14, "", s12}, {15, "", s12},
      {18, "exec dbo.Mail_MOstrelSelectContracts :FinId", "exec dbo.Mail_MOstrelSelectContracts :FinId"},
      {24, "select * from MAIL_SELECTQUERY(:SetId, :Budget, :PACKETNUMBER, :OwnerId)",
       "select * from MAIL_SELECTQUERY(:SetId, :Budget, :PACKETNUMBER, :OwnerId)"},
      {26, "select * from MAIL_SELECTNOTICES(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)",
       "select * from MAIL_SELECTNOTICES(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)"},
      {28, "select * from MAIL_SELECTFREEDOCS(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)",
       "select * from MAIL_SELECTFREEDOCS(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode)"},
      {29, "select * from MAIL_SELECTEDOC(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode, 31)",
       "select * from MAIL_SELECTEDOC(:SetId, :FinId, :OwnerId, :PacketNumber, :Mode, 31)"},
      {31, "", "select * from MAIL_BUXEXTRABUDGET_FS(:SetId, :FinId, :BDate, :EDate, :PACKETNUMBER, :OwnerId)"},
  };
  EXPECT_EQ(s12, "select * from MAIL_BUXSELECTALLDOC_FS_FB(:Mode, :SetId, :FinId, :BDate, :EDate, :PACKETNUMBER, :OwnerId, "
                 ":VBSGR, :NumOstrel)");
  for (const Case& c : cases) {
    QString sql = "old";
    listener->GetSelectSql(c.kind, kTreasury, sql);
    EXPECT_EQ(sql, QString::fromUtf8(c.treasury)) << c.kind;
    listener->GetSelectSql(c.kind, 1400, sql);
    EXPECT_EQ(sql, c.other) << c.kind;
  }
  for (int kind : {5, 6, 16}) {
    QString sql = "old";
    listener->GetSelectSql(kind, 1400, sql);
    EXPECT_TRUE(sql.isEmpty()) << kind;
  }
}

}  // namespace
