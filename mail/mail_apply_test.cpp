// Applying received items: the apply loop over a mail procedure, and whole incoming files
// through the folders, seen in the overlay's call log and the listener's messages.
#include "mail/mail_listener_test_helpers.h"

#include "mail/mail_applied.h"
#include "mail/mail_kinds.h"

namespace {

using namespace mailtest;

TEST(MailApplied, RecordNumbersAreKeptAsRanges) {
  const struct {
    QSet<int> records;
    const char* text;
  } cases[] = {{{}, ""}, {{7}, "7"}, {{1, 2, 3, 5, 9, 10}, "1-3,5,9-10"}, {{4, 2, 3}, "2-4"}};
  for (const auto& c : cases) {
    EXPECT_EQ(mailapplied::RangesText(c.records), QByteArray(c.text));
    EXPECT_EQ(mailapplied::RangesOf(c.text), c.records) << c.text;
  }
  EXPECT_EQ(mailapplied::RangesOf("3-1,x,2"), (QSet<int>{2})) << "what does not read as numbers is left out";
}
using data::FieldType;

class MailApply : public Listener {
 protected:
  // A received packet of the owner: budget, sender 130, number 12.
  std::unique_ptr<TOrvaneMailPacket> Packet(int budget = 1) {
    auto p = std::make_unique<TOrvaneMailPacket>(listener.get());
    p->Sender = 130;
    p->Receiver = kOwner;
    p->Budget = budget;
    p->SetNumber(12);
    p->SetFileName(FileName());
    return p;
  }
  bool Apply(TMailPacket& packet, data::DataSet& rows, const QString& proc, const QStringList& texts = {"?"}) {
    return listener->ApplyDataSet(packet, rows, texts, procs->Proc(proc));
  }
};

TEST_F(MailApply, NegativeResultsTakeTheirErrorTexts) {
  const QStringList four = {u8("первый"), u8("второй"), u8("третий"), u8("четвёртый")};
  struct Case {
    int result;
    QStringList texts;
    QString expected;
  } cases[] = {
      {-1, four, u8("четвёртый")},
      {-4, four, u8("первый")},
      {-5, four, u8("Неизвестная ошибка (-5)")},
      {-2, {u8("единственный")}, u8("Неверно указан код группы внебюджетных средств. Ошибка (-2)")},
  };
  int call = 0;
  for (const Case& c : cases) {
    Answer("MAIL_LOADPLAN", ++call, c.result);
    auto packet = Packet();
    auto rows = Table({{"FINID", FieldType::Integer}}, {{kFinId}});
    progress.clear();
    EXPECT_TRUE(Apply(*packet, *rows, "MAIL_LOADPLAN", c.texts)) << "a negative answer keeps the result";
    const QStringList errors = Messages(lmError);
    ASSERT_EQ(errors.size(), 2) << c.result;
    EXPECT_EQ(errors[0], "MAIL_LOADPLAN");
    EXPECT_TRUE(errors[1].startsWith(c.expected + u8(". Параметры: "))) << errors[1].toStdString();
    EXPECT_TRUE(errors[1].contains(u8(", \r\n@FINID = 90100"))) << errors[1].toStdString();
  }
}

TEST_F(MailApply, FieldsFillTheInputsTheProcedureHas) {
  auto packet = Packet();
  packet->Sender = 777;
  TMailProc& proc = procs->Proc("MAIL_FROMOSTRELLOADPAYDOC_FB_212");
  proc.SetParam("@KodKNP", "kept?");  // the apply clears it before each record
  proc.SetParam("@SetId", 5);        // a value set before stays for records without the field
  auto rows = Table({{"docid", FieldType::Integer},
                     {"StateDocCode", FieldType::Integer},
                     {"PACKETNUMBER", FieldType::Integer},
                     {"UNKNOWNFIELD", FieldType::String},
                     {"kodpur", FieldType::String}},
                    {{41, 3, 999, "x", QVariant()}, {42, 4, 999, "y", "P1"}});
  EXPECT_TRUE(Apply(*packet, *rows, "MAIL_FROMOSTRELLOADPAYDOC_FB_212"));
  const QStringList args = Args("MAIL_FROMOSTRELLOADPAYDOC_FB212");
  ASSERT_EQ(args.size(), 2);
  EXPECT_EQ(args[0], "@SETID=5;@FINID=<null>;@DOCID=41;@DOCNUMBER=<null>;@DOCDATE=<null>;@TOTALSUM=<null>;"
                     "@STATEDOCCODE=3;@CRNC=0;@KODKNP=<null>;@BENEFICIARYSTATUS=<null>;@KODPUR=<null>;@ITEMS_REFS=;"
                     "@PACKETNUMBER=12;@OWNERID=190000001;@SENDER=777");
  EXPECT_TRUE(args[1].contains("@DOCID=42;")) << args[1].toStdString();
  EXPECT_TRUE(args[1].contains("@KODPUR=P1;")) << args[1].toStdString();
  EXPECT_TRUE(args[1].contains("@PACKETNUMBER=12;")) << "the packet's number wins over the field";
}

// The database restarted under the workstation: after a new attachment the procedures are
// prepared anew, not called through the statements of the old one.
TEST_F(MailApply, AfterANewAttachmentTheProceduresArePreparedAgain) {
  auto packet = Packet();
  auto rows = Table({{"TEXT"}}, {{u8("до")}});
  EXPECT_TRUE(Apply(*packet, *rows, "MAIL_LOADRAWTEXT"));
  dm->IBDB.close();
  dm->ForgetConnectionFacts();
  dm->IBDB.open();
  progress.clear();
  auto again = Table({{"TEXT"}}, {{u8("после")}});
  EXPECT_TRUE(Apply(*packet, *again, "MAIL_LOADRAWTEXT")) << Messages(lmError).join('\n').toStdString();
  EXPECT_TRUE(Messages(lmError).isEmpty()) << Messages(lmError).join('\n').toStdString();
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT order by ID"), (QStringList{u8("до"), u8("после")}));
}

TEST_F(MailApply, SocialFundFinanceBodyAndBlankBlobs) {
  struct Case {
    int budget;
    const char* finId;
  } cases[] = {{5, "90001"}, {1, "90000"}, {3, "90000"}};
  for (const Case& c : cases) {
    auto packet = Packet(c.budget);
    auto rows = Table({{"FINID", FieldType::Integer}}, {{90000}});
    Apply(*packet, *rows, "MAIL_LOADPLAN");
    EXPECT_TRUE(Args("MAIL_LOADPLAN").last().contains(QStringLiteral("@FINID=") + c.finId + ";")) << c.budget;
  }
  auto packet = Packet();
  auto files = Table({{"FILENAME"}, {"FILEDATA", FieldType::Blob}},
                     {{"blank", QByteArray(" \r\n\t ")}, {"empty", QByteArray()}, {"data", QByteArray(" x ")}});
  EXPECT_TRUE(Apply(*packet, *files, "MAIL_LOADVARIETYFILE"));
  EXPECT_EQ(Args("MAIL_LOADVARIETYFILE"),
            (QStringList{"@FILENAME=blank;@FILESIZE=<null>;@FILEDATA=<null>", "@FILENAME=empty;@FILESIZE=<null>;@FILEDATA=<null>",
                         "@FILENAME=data;@FILESIZE=<null>;@FILEDATA=3"}));
}

TEST_F(MailApply, ARaisingRecordIsLoggedAndTheOthersAreCommitted) {
  Answer("MAIL_LOADRAWTEXT", 2, 0, u8("строка отклонена"));
  auto packet = Packet();
  auto rows = Table({{"TEXT"}}, {{u8("первая")}, {u8("вторая")}, {u8("третья")}});
  EXPECT_FALSE(Apply(*packet, *rows, "MAIL_LOADRAWTEXT"));
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT order by ID"), (QStringList{u8("первая"), u8("третья")}));
  const QStringList errors = Messages(lmError);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[0], "MAIL_LOADRAWTEXT");
  EXPECT_TRUE(errors[1].contains(u8("строка отклонена"))) << errors[1].toStdString();
  EXPECT_TRUE(errors[1].contains(u8(". Параметры: @SETID = ")));
  EXPECT_TRUE(errors[1].contains(u8(", \r\n@TEXT = вторая, \r\n@PACKETNUMBER = 12"))) << errors[1].toStdString();
  EXPECT_EQ(Messages(lmNotice), QStringList{u8("Обработано записей: 3")});
  EXPECT_FALSE(procs->IBTransactMail.active()) << "committed at the end";
}

// ---------------------------------------------------------------- whole files

// The database going away under a file is no fault of the file: it stays for the next check,
// which takes it in once the workstation has attached again.
TEST_F(MailApply, AFileMetByALostAttachmentStaysForTheNextCheck) {
  std::vector<Item> items;
  items.push_back(MakeItem(u8("Поставщики"), Table({{"PROVIDERCODE", FieldType::Integer}}, {{7}})));
  const QString name = FileName(3);
  const QString path = Incoming(name, std::move(items));
  const qint64 attachment = dm->IBDB.info().attachmentId;
  auto admin = tdb.newAttachment();
  admin->open();
  admin->executeImmediate(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = %1").arg(attachment));
  EXPECT_FALSE(listener->ProcessFile(path));
  EXPECT_TRUE(InFolder("in", name));
  EXPECT_FALSE(InFolder("err", name));
  EXPECT_TRUE(Messages(lmError).contains(u8("Соединение с базой данных потеряно: файл %1 оставлен для следующей проверки почты").arg(name)))
      << Messages(lmError).join('\n').toStdString();

  dm->IBDB.close();
  dm->ForgetConnectionFacts();
  dm->IBDB.open();
  EXPECT_TRUE(listener->ProcessFile(path)) << Messages(lmError).join('\n').toStdString();
  EXPECT_TRUE(InFolder("arch", name));
  EXPECT_FALSE(InFolder("in", name));
}

// Any failed item sends the file to the error folder, wherever it stands, and the log names it.
TEST_F(MailApply, AnyFailedItemSendsTheFileToTheErrorFolder) {
  Answer("MAIL_LOADPROVIDERS", 0, 0, u8("поставщик отклонён"));
  auto providers = [] { return MakeItem(u8("Поставщики"), Table({{"PROVIDERCODE", FieldType::Integer}}, {{7}})); };
  auto notices = [] { return MakeItem(u8("Заявки на корректировку"), Table({{"DOCID", FieldType::Integer}}, {{1}})); };
  std::vector<Item> failThenPass;
  failThenPass.push_back(providers());
  failThenPass.push_back(notices());
  const QString first = FileName(1);
  EXPECT_FALSE(listener->ProcessFile(Incoming(first, std::move(failThenPass))));
  EXPECT_TRUE(InFolder("err", first));
  EXPECT_FALSE(InFolder("arch", first));
  EXPECT_FALSE(InFolder("in", first));
  EXPECT_TRUE(Messages(lmError).contains(u8("    Набор данных № 1 «Поставщики» не применен.")));
  EXPECT_TRUE(Messages(lmError).contains(u8("Файл ") + first + u8(": не применены наборы данных № 1 «Поставщики».")))
      << Messages(lmError).join(u'\n').toStdString();

  std::vector<Item> passThenFail;
  passThenFail.push_back(notices());
  passThenFail.push_back(providers());
  const QString second = FileName(2);
  EXPECT_FALSE(listener->ProcessFile(Incoming(second, std::move(passThenFail))));
  EXPECT_TRUE(InFolder("err", second));
  EXPECT_FALSE(InFolder("arch", second));
  EXPECT_TRUE(Messages(lmError).contains(u8("Файл ") + second + u8(": не применены наборы данных № 2 «Поставщики».")));
  EXPECT_EQ(Messages(lmInfo).first(), u8("<<< Начата обработка файла ") + first);
  EXPECT_TRUE(Messages(lmInfo).contains(u8("    Обрабатывается «Поставщики», записей: 1")));
}

// A file put back from the error folder after the fault was mended applies only what it did not
// apply the first time: the failed record, not the others, and no item that was applied whole.
TEST_F(MailApply, AFilePutBackAppliesOnlyWhatItHadNotApplied) {
  Answer("MAIL_LOADRAWTEXT", 2, 0, u8("строка отклонена"));
  std::vector<Item> items;
  items.push_back(MakeItem(u8("Заявки на корректировку"), Table({{"DOCID", FieldType::Integer}}, {{1}})));
  items.push_back(MakeItem(MailKindName(8), Table({{"TEXT"}}, {{u8("первая")}, {u8("вторая")}, {u8("третья")}})));
  const QString name = FileName(5);
  EXPECT_FALSE(listener->ProcessFile(Incoming(name, std::move(items))));
  ASSERT_TRUE(InFolder("err", name));
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT order by ID"), (QStringList{u8("первая"), u8("третья")}));
  EXPECT_EQ(Args("MAIL_LOADNOTICE_FS").size(), 1);

  // The operator puts it back; the second call of the procedure takes the record now.
  ASSERT_TRUE(QFile::rename(dir.file("err/" + name), dir.file("in/" + name)));
  progress.clear();
  EXPECT_TRUE(listener->ProcessFile(dir.file("in/" + name))) << Messages().join(u'\n').toStdString();
  EXPECT_TRUE(InFolder("arch", name));
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT order by ID"), (QStringList{u8("первая"), u8("третья"), u8("вторая")}));
  EXPECT_EQ(Args("MAIL_LOADNOTICE_FS").size(), 1) << "the item applied whole is not applied again";
  EXPECT_TRUE(Messages(lmNotice).contains(u8("    Набор данных № 1 «Заявки на корректировку» этого файла уже применен, повторно не "
                                             "применяется.")));
  EXPECT_TRUE(Messages(lmNotice).contains(u8("Записей, примененных ранее из этого же файла, пропущено: 2")));
}

// The mask that takes in an owner's first packet takes in a packet of any receiver: it is
// applied for that receiver, and the log says whose packet it was when the database does not
// list that owner.
TEST_F(MailApply, APacketForAnOwnerTheDatabaseDoesNotListIsAppliedWithANotice) {
  auto notices = [] { return MakeItem(u8("Заявки на корректировку"), Table({{"DOCID", FieldType::Integer}}, {{1}})); };
  std::vector<Item> foreign;
  foreign.push_back(notices());
  const QString other = QStringLiteral("L9999999990001.130");
  EXPECT_TRUE(listener->ProcessFile(Incoming(other, std::move(foreign))));
  EXPECT_TRUE(InFolder("arch", other));
  EXPECT_TRUE(Args("MAIL_LOADNOTICE_FS").last().contains("@OWNERID=999999999")) << Args("MAIL_LOADNOTICE_FS").last().toStdString();
  const QString notice = u8("Пакет %1 адресован владельцу 999999999, которого нет в списке владельцев базы: пакет загружается "
                            "для владельца 999999999.")
                             .arg(other);
  EXPECT_EQ(Messages(lmNotice).count(notice), 1);

  std::vector<Item> own;
  own.push_back(notices());
  progress.clear();
  EXPECT_TRUE(listener->ProcessFile(Incoming(FileName(3), std::move(own))));
  for (const QString& line : Messages()) EXPECT_FALSE(line.contains(u8("нет в списке владельцев"))) << line.toStdString();
}

TEST_F(MailApply, AnItemNameOfItsOwnPercentSignsIsLoggedAsItIs) {
  std::vector<Item> items;
  items.push_back(MakeItem(MailKindName(26) + u8(" %1 %2"), Table({{"DOCID", FieldType::Integer}}, {{1}})));
  EXPECT_TRUE(listener->ProcessFile(Incoming(FileName(4), std::move(items))));
  EXPECT_TRUE(Messages(lmInfo).contains(u8("    Обрабатывается «") + MailKindName(26) + u8(" %1 %2», записей: 1")))
      << Messages().join(u'\n').toStdString();
}

TEST_F(MailApply, UnmatchedAndUnhandledNamesAreReported) {
  std::vector<Item> items;
  items.push_back(MakeItem(u8("Что-то своё"), Table({{"A"}}, {{"1"}})));
  items.push_back(MakeItem(u8("Ещё одно"), Table({{"A"}}, {{"1"}})));
  for (int kind : {11, 24, 34, 38}) items.push_back(MakeItem(MailKindName(kind), Table({{"A"}}, {{"1"}})));
  items.push_back(MakeItem(MailKindName(37), Table({{"BDATE", FieldType::Date}}, {{QDate(2026, 3, 1)}})));
  const QString name = FileName();
  EXPECT_TRUE(listener->ProcessFile(Incoming(name, std::move(items))));
  EXPECT_TRUE(InFolder("arch", name));
  const QStringList errors = Messages(lmError);
  EXPECT_EQ(errors.count(u8("Ошибка входных данных.")), 2);
  for (int kind : {11, 24, 34, 38})
    EXPECT_TRUE(errors.contains(u8("Неизвестный запрос «") + MailKindName(kind) + u8("»"))) << kind;
  EXPECT_EQ(errors.size(), 6);
  const QStringList report = Args("MAIL_LOADREPORT");
  ASSERT_EQ(report.size(), 1) << "kind 37 is read as kind 23";
  EXPECT_TRUE(report[0].contains("@FILENAME=" + name + ";")) << report[0].toStdString();
  EXPECT_EQ(Column("select KINDNAME from MAILINLOGDATA order by ID"),
            (QStringList{MailKindName(11), MailKindName(24), MailKindName(34), MailKindName(38), MailKindName(23)}))
      << "names that matched no kind are not logged";
}

TEST_F(MailApply, TheDataLogHasARowPerItemButUpdates) {
  std::vector<Item> items;
  items.push_back(MakeItem(MailKindName(25), Table({{"NUMBER", FieldType::Integer}}, {{1}})));
  items.push_back(MakeItem(MailKindName(12) + u8(" - детализация"), Table({{"A"}}, {{"1"}, {"2"}}),
                           {"DSC=1", "FinId=3", "RequestNumber=44"}));
  items.push_back(MakeItem(MailKindName(26), Table({{"DOCID", FieldType::Integer}}, {{1}})));
  const QString name = FileName();
  EXPECT_FALSE(listener->ProcessFile(Incoming(name, std::move(items)))) << "the update package failed";
  EXPECT_TRUE(InFolder("err", name));
  EXPECT_EQ(Column("select SETID || '|' || FINID || '|' || ASKNUMBER || '|' || RCOUNT || '|' || STATE || '|' || FILENAME || '|' || "
                   "KINDNAME || '|' || PACKETNUMBER || '|' || OWNERID from MAILINLOGDATA order by ID"),
            (QStringList{"1|3|44|2|0|" + name.toLower() + u8("|Платежки - детализация|12|190000001"),
                         "2|1|0|1|0|" + name.toLower() + u8("|Заявки на корректировку|12|190000001")}))
      << "the update package (no update database here) fails and is not logged";
  EXPECT_EQ(Scalar("select count(*) from MAILOUTLOG").toInt(), 0);
}

}  // namespace
