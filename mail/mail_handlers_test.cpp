// The handlers of the item kinds, each driven by an incoming file through the folders and
// seen in the overlay's call log, the database and the listener's messages.
#include "mail/mail_listener_test_helpers.h"

#include <QSignalSpy>

#include <QFile>

#include "common/xml_dom.h"
#include "contracts/dm_contracts_add_info.h"
#include "edocs/card_line.h"
#include "edocs/orvane_bodies.h"
#include "mail/mail_kinds.h"

namespace {

using namespace mailtest;
using data::FieldType;

class MailHandlers : public Listener {
 protected:
  // Processes a file of one item; the handler's result.
  bool Receive(Item item, const QString& name = FileName()) {
    std::vector<Item> items;
    items.push_back(std::move(item));
    return listener->ProcessFile(Incoming(name, std::move(items)));
  }
  // An e-document of kind 228 that the library made.
  QByteArray ContractAnswer(const QString& number) {
    TEDocInfo card;
    card.SetDocNum(number);
    card.SetDocDate(QStringLiteral("01.02.2026"));
    card.DocType.DocTypeId = 228;
    card.DocSource.Domen.DomenId = 25000;
    card.Addressee.Domen.DomenId = 22000;
    testsupport::Stream data("answer"), out;
    lib.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("KI_1.xml"), data.device, out.device);
    return out.data;
  }
};

TEST_F(MailHandlers, CallSequencesOfTheHandlers) {
  struct Case {
    const char* label;
    int kind;
    QStringList props;
    std::function<std::unique_ptr<data::MemTable>()> rows;
    QStringList calls;  // "NAME" or "NAME ARGS"
  };
  const QString working = QStringLiteral("@DATEWORKING=2026-03-04 10:20:30.0000");
  const QString report = "@SETID=<null>;@FINID=<null>;@FILENAME=" + FileName() +
                         ";@BDATE=<null>;@REPORT=<null>;@ECP=<null>;@EDOCCARD=<null>;@PACKETNUMBER=12;@OWNERID=190000001;@SENDER=130";
  const Case cases[] = {
      {"plan from its properties", 3, {"DSC=7", "FinId=3"},
       [] { return Table({{"FINID", FieldType::Integer}}, {{kFinId}}); },
       {"MAIL_LOADPLAN", "MAIL_POSTLOADPLAN @SETID=7;@FINID=3;@PACKETNUMBER=12;@OWNERID=190000001"}},
      {"plan with the defaults", 9, {"DSC=seven"},
       [] { return Table({{"FINID", FieldType::Integer}}, {{kFinId}}); },
       {"MAIL_LOADPLAN", "MAIL_POSTLOADPLAN @SETID=2;@FINID=1;@PACKETNUMBER=12;@OWNERID=190000001"}},
      {"text naming a file", 8, {"FileName=l13000005.190", "CodeWorkingFile=3", "DateWorkingFile=01.02.2026 09:08:07"},
       [] { return Table({{"TEXT"}}, {{u8("принят")}}); },
       {"MAIL_LOADFILESTATE @FILENAME=l13000005.190;@STATE=3;@DATEWORKING=2026-02-01 09:08:07.0000"}},
      {"text of its own", 8, {"CodeWorkingFile=x"},
       [] { return Table({{"TEXT"}}, {{u8("раз")}, {u8("два")}}); },
       {"MAIL_LOADRAWTEXT", "MAIL_LOADRAWTEXT", "MAIL_LOADFILESTATE @FILENAME=;@STATE=1;" + working}},
      {"report", 19, {},
       [] { return Table({{"BDATE", FieldType::Integer}}, {{0}, {QVariant()}}); },
       {"MAIL_LOADREPORT " + report, "MAIL_LOADREPORT " + report}},
      {"reservation by letter", 33, {},
       [] { return Table({{"SUMMA", FieldType::Float}}, {{1.5}}); },
       {"SP_DEL_RESERVSUM @UNN=190000001;@NAMEF=L", "MAIL_LOADRESERV"}},
      {"contracts", 18, {}, [] { return Table({{"CONTR_GUID"}}, {{"G"}}); },
       {"MAIL_LOADCONTRACTS", "MAIL_POSTLOADALL @PACKETNUMBER=12;@OWNERID=190000001"}},
      {"corrections", 13, {}, [] { return Table({{"DOCID", FieldType::Integer}}, {{1}}); }, {"MAIL_FROMOSTRELLOADALTDOC_FS"}},
      {"finance changes", 5, {}, [] { return Table({{"DOCID", FieldType::Integer}}, {{1}}); }, {}},
  };
  for (const Case& c : cases) {
    Exec("delete from CALL_LOG");
    const QString name = FileName();
    Receive(MakeItem(MailKindName(c.kind), c.rows(), c.props), name);
    QStringList seen;
    for (const QString& call : Column("select PROC_NAME || ' ' || ARGS from CALL_LOG order by ID")) {
      const QString proc = call.section(u' ', 0, 0);
      const bool detailed = std::any_of(c.calls.begin(), c.calls.end(), [&](const QString& e) { return e.startsWith(proc + u' '); });
      seen << (detailed ? call : proc);
    }
    EXPECT_EQ(seen, c.calls) << c.label << ": " << seen.join(" | ").toStdString();
    EXPECT_TRUE(InFolder("arch", name)) << c.label;
  }
  EXPECT_EQ(Column("select TEXT from MAILRAWTEXT order by ID"), (QStringList{u8("раз"), u8("два")}));
}

TEST_F(MailHandlers, DirectoriesDropInvestmentObjectsAndAnnounceANewYear) {
  QSignalSpy years(dm.get(), &TDM::MainYearsChanged);
  EXPECT_TRUE(Receive(MakeItem(MailKindName(1), Table({{"DYEAR", FieldType::Integer}, {"NAME"}}, {{2031, "N"}})), FileName(1)));
  EXPECT_EQ(Args("SP_DEL_INVOBJECTS"), QStringList{"@FINID=90100;@UNK=1001"});
  ASSERT_EQ(Args("MAIL_LOADNSI").size(), 1);
  EXPECT_TRUE(Args("MAIL_LOADNSI")[0].contains("@BUDGET=1;"));
  EXPECT_TRUE(Messages(lmError).contains(u8("Внимание !!! Появился НОВЫЙ набор данных.")));
  EXPECT_EQ(years.count(), 1);

  progress.clear();
  EXPECT_TRUE(Receive(MakeItem(MailKindName(1), Table({{"DYEAR", FieldType::Integer}}, {{2031}})), FileName(2)));
  EXPECT_TRUE(Messages(lmError).isEmpty()) << "the year exists now";
  EXPECT_EQ(years.count(), 1);
}

TEST_F(MailHandlers, ReservationsOfTheOtherProcedureForm) {
  Exec("drop procedure SP_DEL_RESERVSUM");
  Exec("create procedure SP_DEL_RESERVSUM (\"@UNK\" INTEGER, \"@FINID\" INTEGER) as declare variable ID integer; begin "
       "execute procedure LOG_CALL('SP_DEL_RESERVSUM', 'other ' || :\"@UNK\" || ';' || :\"@FINID\") returning_values :ID; end");
  EXPECT_TRUE(Receive(MakeItem(MailKindName(33), Table({{"SUMMA", FieldType::Float}}, {{1.5}}))));
  EXPECT_EQ(Args("SP_DEL_RESERVSUM"), QStringList{"other 1001;90100"});
}

// ---------------------------------------------------------------- off-budget funds

class ExtraBudget : public MailHandlers {
 protected:
  void SetUp() override {
    MailHandlers::SetUp();
    dm->SetId = 3;  // the context of SP_DEL_EXTRABUDGET differs from the record's data set
    Exec("delete from EXTRABUDGETDOCS");  // the demo's own statement is not this test's
    // label: set, owner, type, UNK, date
    for (const char* row : {"2, 190000001, 16, '77', '2026-01-10'",   // the first delete
                            "2, 190000001, 5, '77', '2026-03-31'",    // the second, within the dates
                            "2, 190000001, 5, '77', '2026-04-02'",    // after them and the day after
                            "3, 190000001, 5, '88', '2025-01-01'",    // SP_DEL_EXTRABUDGET's context
                            "2, 190000001, 16, '78', '2026-01-10'"})  // another organisation
      Exec(QStringLiteral("insert into EXTRABUDGETDOCS (SETID, OWNERID, OPERTYPE, UNK, DOCDATE, FINID) values (%1, 90100)").arg(row));
  }
  Item Statement(const QVariant& unk) {
    return MakeItem(MailKindName(31),
                    Table({{"SetID", FieldType::Integer}, {"FinId", FieldType::Integer}, {"unp"}, {"UNK"},
                           {"OPERTYPE", FieldType::Integer}, {"DOCDATE", FieldType::Date}},
                          {{2, kFinId, "190000001", unk, 5, QDate(2026, 3, 15)}}),
                    {"A=1", "BDate=01.03.2026", "EDate=31.03.2026"});
  }
  QStringList Rows() {
    return Column("select SETID || '/' || OPERTYPE || '/' || UNK || '/' || DOCDATE from EXTRABUDGETDOCS order by SETID, UNK, DOCDATE, OPERTYPE");
  }
};

TEST_F(ExtraBudget, BothDeletesAndTheContextProcedureRunWithBoundValues) {
  EXPECT_TRUE(Receive(Statement("77")));
  EXPECT_EQ(Rows(), (QStringList{"2/5/77/2026-03-15", "2/5/77/2026-04-02", "2/16/78/2026-01-10"}));
  EXPECT_EQ(Args("SP_DEL_EXTRABUDGET"), QStringList{"@SETID=3;@FINID=90100;@OWNERID=190000001"});
  EXPECT_EQ(Calls().filter("EXTRABUDGET"), (QStringList{"SP_DEL_EXTRABUDGET", "MAIL_LOADEXTRABUDGET_FS"}));
}

TEST_F(ExtraBudget, ABlankKeyTouchesNothingAndAnApostropheChangesNothing) {
  const QStringList before = Rows();
  EXPECT_FALSE(Receive(Statement(" "), FileName(1)));
  EXPECT_TRUE(InFolder("err", FileName(1)));
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(Calls().filter("EXTRABUDGET").isEmpty());

  EXPECT_TRUE(Receive(Statement("77' or '1'='1"), FileName(2)));
  const QStringList after = Rows();
  EXPECT_TRUE(after.contains("2/16/77/2026-01-10")) << "the first delete matched nothing";
  EXPECT_TRUE(after.contains("2/5/77/2026-03-31")) << "nor did the second";
  EXPECT_TRUE(after.contains(u8("2/5/77' or '1'='1/2026-03-15")));
}

// ---------------------------------------------------------------- accounting documents

TEST_F(MailHandlers, SocialFundDocumentsNeedTheUnionDataSet) {
  const QString name = QStringLiteral("U%10012.130").arg(kOwner);
  EXPECT_FALSE(Receive(MakeItem(MailKindName(17), Table({{"TYPEID", FieldType::Integer}}, {{1}})), name));
  EXPECT_TRUE(InFolder("err", name));
  EXPECT_TRUE(Messages(lmError).contains(u8(">>> Обработка файла ") + name + u8(" завершена с ошибкой: \rТребуется загрузка НСИ по союзному бюджету!")))
      << Messages(lmError).join("\n").toStdString();
}

TEST_F(MailHandlers, AccountingDocumentsAreCheckedLoggedAndUnlocked) {
  Answer("SP_ENABLESIGN", 0, 0);  // the e-document is asked for, and refused
  dm->SetUseLocks(true);
  QList<int> checked;
  QList<int> locksAtCheck;
  dm->SetDocumentCheck(1, [&](int docId, QString& text) {
    locksAtCheck << Scalar("select count(*) from DOCLOCKS").toInt();
    EXPECT_TRUE(dm->LockDoc(docId, 1));
    checked << docId;
    switch (checked.size()) {
      case 1: return -1;
      case 2: return 0;
      default: text = u8("Документ занят на другом рабочем месте"); return -2;
    }
  });
  std::initializer_list<std::initializer_list<QVariant>> records = {
      {1, "B-1", u8("Оплата 1")}, {2, QVariant(), QVariant()}, {1, "B-2", u8("Оплата 2")}, {1, "B-3", u8("Оплата 3")}};
  EXPECT_TRUE(Receive(MakeItem(MailKindName(17), Table({{"TYPEID", FieldType::Integer}, {"FIELD1"}, {"FIELD3"}}, records))));
  ASSERT_EQ(checked.size(), 3);
  EXPECT_EQ(locksAtCheck, (QList<int>{0, 0, 0}));
  EXPECT_EQ(Scalar("select count(*) from DOCLOCKS").toInt(), 0);
  const QStringList args = Args("MAIL_LOADBUXDOC_FS_FB");
  ASSERT_EQ(args.size(), 4);
  EXPECT_TRUE(args[0].startsWith("@SETID=2;@TYPEID=1;@OWNERID=190000001;@FINID=90100;@FIELD1=B-1;@FIELD2=<null>;@FIELD3="))
      << args[0].toStdString();
  QString red, green;
  dm->DocStateName(-1, red);
  dm->DocStateName(0, green);
  const auto line = [&](int i, const QString& state) {
    return u8(" >>>>  Документ №: B-%1 (ему присвоен номер %2), сост.: %3 Id:%4 был загружен или обновлен.")
        .arg(i + 1)
        .arg(Scalar(QStringLiteral("select DOCNUMBER from PAYMENTDOC where ID = %1").arg(checked[i])).toInt())
        .arg(state)
        .arg(checked[i]);
  };
  EXPECT_TRUE(Messages(lmError).contains(line(0, red)));
  EXPECT_TRUE(Messages(lmSuccess).contains(line(1, green)));
  EXPECT_TRUE(Messages(lmSuccess).contains(line(2, QString()))) << Messages(lmSuccess).join("\n").toStdString();
  EXPECT_TRUE(Messages(lmError).contains(u8("\tДокумент занят на другом рабочем месте")));
  EXPECT_EQ(Args("SP_ENABLESIGN"), QStringList{QString::number(checked[1]) + ";DOC;1"}) << "only the ready one";

  // The same documents again: they are reported, not checked.
  progress.clear();
  Exec("update PAYMENTDOC set STATEDOCCODE = 3");
  EXPECT_TRUE(Receive(MakeItem(MailKindName(17), Table({{"TYPEID", FieldType::Integer}, {"FIELD1"}}, {{1, "B-1"}})), FileName(13)));
  EXPECT_EQ(checked.size(), 3);
  EXPECT_TRUE(Messages(lmSuccess).contains(u8(" >>>>  Обнаружена попытка повторной загрузки документа № B-1 (Id: %1)").arg(checked[0])));
}

// ---------------------------------------------------------------- received messages

class ReceivedMessages : public MailHandlers {
 protected:
  bool Load(const QString& guid) {
    packet = std::make_unique<TOrvaneMailPacket>(listener.get());
    TMailPacketItem* item = packet->Add();
    rows = Table({{"Params", FieldType::Blob}, {"RtfText", FieldType::Blob}},
                 {{win1251::fromUnicode(u8("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Message><GUID>") + guid +
                                        u8("</GUID><Priority>1</Priority><mess_date>01.02.2026 10:11:12</mess_date>"
                                           "<BGColor>255</BGColor><UNN>190000001</UNN></Message>")),
                   QByteArray("{\\rtf1 text}")}});
    item->SetDataSet(rows.get());
    QString text;
    return listener->LoadMessage(*item, text);
  }
  std::unique_ptr<TOrvaneMailPacket> packet;
  std::unique_ptr<data::MemTable> rows;
};

TEST_F(ReceivedMessages, AMessageIsStoredOncePerGuid) {
  const int messages = Scalar("select count(*) from MESS_RMAIL").toInt();
  const int bodies = Scalar("select count(*) from MESS_RDATA").toInt();
  for (const QString& guid : {QStringLiteral("{G-1}"), QStringLiteral("{G'2}")}) {
    const int before = events->NewMessages;
    EXPECT_TRUE(Load(guid));
    EXPECT_EQ(events->NewMessages, before + 1);
    EXPECT_EQ(Column("select WARN || '|' || BGCOLOR || '|' || UNN || '|' || DATE_CREATE || '|' || DATE_RECEPTION from MESS_RMAIL "
                     "where GUID = '" + QString(guid).replace("'", "''") + "'"),
              QStringList{"1|255|190000001|2026-02-01 10:11:12.0000|2026-03-04 10:20:30.0000"});
    EXPECT_EQ(Scalar("select cast(D.DATA as varchar(100)) from MESS_RDATA D join MESS_RMAIL M on M.ID = D.MESS_RMAIL_ID where M.GUID = '" +
                     QString(guid).replace("'", "''") + "'")
                  .toString(),
              "{\\rtf1 text}");

    progress.clear();
    EXPECT_TRUE(Load(guid));
    EXPECT_EQ(Messages(lmSuccess), QStringList{u8("Сообщение: ") + guid + u8(" уже загружено.")});
    EXPECT_EQ(events->NewMessages, before + 1);
  }
  EXPECT_EQ(Scalar("select count(*) from MESS_RMAIL").toInt(), messages + 2);
  EXPECT_EQ(Scalar("select count(*) from MESS_RDATA").toInt(), bodies + 2);
}

TEST_F(ReceivedMessages, WithoutTheTablesNothingHappens) {
  Exec("drop table MESS_USERS_READ");
  Exec("drop table MESS_RDATA");
  Exec("drop table MESS_RMAIL");
  EXPECT_TRUE(Load("{G-1}"));
  EXPECT_EQ(events->NewMessages, 0);
  EXPECT_TRUE(progress.isEmpty());
}

// ---------------------------------------------------------------- e-documents of other parties

// The contracts module's side: each applied answer names the next contract.
class ContractsStandIn : public IContractsHook {
 public:
  ContractsStandIn() : previous_(SetContractsHook(this)) {}
  ~ContractsStandIn() override { SetContractsHook(previous_); }
  void ApplyContractAnswer(QIODevice&) override { last_ = QString::number(501 + applied_++); }
  QString LastContractId() const override { return last_; }

 private:
  IContractsHook* previous_;
  int applied_ = 0;
  QString last_;
};

TEST_F(MailHandlers, ContractAnswersAreLinkedEachToItsOwnContract) {
  ContractsStandIn contracts;
  // The links counted are the answers': the demo's free e-documents (its cash-correction requests) leave.
  Exec(QStringLiteral("delete from EDOCTODOC where DOCTYPE = 'FREE'"));
  for (const char* guid : {"G1", "G2", "G3"}) Exec(QStringLiteral("insert into ORVANE_CONTR (ID, CONTR_GUID) values (gen_id(GEN_ORVANE_CONTR_ID, 1), '%1')").arg(guid));
  const QByteArray refusal = win1251::fromUnicode(u8("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Answer><NotConfirmationDoc>"
                                                     "<Note>\n\t Нет 'лимита'\t\n</Note></NotConfirmationDoc></Answer>"));
  std::initializer_list<std::initializer_list<QVariant>> records = {
      {"228", "G1", "3", u8("Нет 'средств'"), ContractAnswer("K-1")},
      {"228", "G2", "3", QVariant(), ContractAnswer("K-2")},
      {"228", "G3", "3", QVariant(), refusal},
      {"1", "G4", "3", QVariant(), QByteArray("not xml")},
  };
  EXPECT_TRUE(Receive(MakeItem(MailKindName(28),
                               Table({{"EDocCode"}, {"UID"}, {"StateDocCode"}, {"Note"}, {"ECP", FieldType::Blob}}, records))));
  const QStringList ids = Column("select EDOCID from EDOCTODOC where DOCTYPE = 'FREE' order by EDOCID");
  ASSERT_EQ(ids.size(), 4);
  EXPECT_EQ(Column("select EDOCID || '>' || DOCID from EDOCTODOC where DOCTYPE = 'FREE' order by EDOCID"),
            (QStringList{ids[0] + ">501", ids[1] + ">502", ids[2] + ">502", ids[3] + ">-1"}))
      << "the third has no card and leaves the contract of the second; the fourth is no contract answer";
  EXPECT_EQ(Column("select CONTR_GUID || '|' || STATECODE || '|' || coalesce(REASONOFREFUSAL, '-') from ORVANE_CONTR where CONTR_GUID like 'G%' order by CONTR_GUID"),
            (QStringList{u8("G1|6|Нет 'средств'"), "G2|3|-", u8("G3|6|Нет 'лимита'")}));
  const QStringList args = Args("MAIL_LOADFREEDOC_215");
  ASSERT_EQ(args.size(), 4);
  EXPECT_TRUE(args[0].contains(";@EDOCCARD=EDocCode:228;DomenFrom:25000;")) << args[0].toStdString();
  EXPECT_TRUE(args[1].contains(";@EDOCCARD=EDocCode:228;DomenFrom:25000;")) << args[1].toStdString();
  EXPECT_FALSE(args[2].contains("EDocCode:")) << "a card line never goes with another record";
  EXPECT_TRUE(args[3].contains(";@ECP=<null>;@EDOCCARD=<null>")) << args[3].toStdString();
}

// Two answers of one packet through the contracts module itself: each e-document is linked to
// the record its answer stored.
TEST_F(MailHandlers, ContractAnswersOfOnePacketAreLinkedToTheRecordsTheyStored) {
  TDMContractsAddInfo contracts(*dm);
  auto answer = [&](int id, const QString& guid) {
    contracts.LastContractId = QString::number(id);
    contracts.ItemContr->Reopen();
    const QString file = dir.file(QStringLiteral("KI_%1.xml").arg(id));
    QString written;
    EXPECT_TRUE(contracts.SaveContractXml(file, false, written));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    TEDocInfo card;
    card.SetDocNum(QString::number(id));
    card.SetDocDate(QStringLiteral("01.02.2026"));
    card.DocType.DocTypeId = 228;
    card.DocSource.Domen.DomenId = 22000;
    card.Addressee.Domen.DomenId = 25000;
    testsupport::Stream data(f.readAll()), out;
    lib.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), QStringLiteral("KI_1.xml"), data.device, out.device);
    auto doc = XmlDocument::parse(out.data);
    EXPECT_TRUE(doc);
    doc->root()->setAttribute(QStringLiteral("Id"), guid);
    return doc->write();
  };
  const QString g1 = QStringLiteral("{C0D01002-0000-4000-8000-000000001002}");
  const QString g2 = QStringLiteral("{C0D01009-0000-4000-8000-000000001009}");
  std::initializer_list<std::initializer_list<QVariant>> records = {
      {"228", g1, "9", QVariant(), answer(1002, g1)},
      {"228", g2, "9", QVariant(), answer(1009, g2)},
  };
  // The demo's own links come first.
  const QString before = Column("select coalesce(max(EDOCID), 0) from EDOCTODOC").value(0);
  EXPECT_TRUE(Receive(MakeItem(MailKindName(28),
                               Table({{"EDocCode"}, {"UID"}, {"StateDocCode"}, {"Note"}, {"ECP", FieldType::Blob}}, records))));
  const QStringList stored = Column(QStringLiteral("select ID from ORVANE_CONTR where CONTR_GUID in ('%1', '%2') order by "
                                                   "CONTR_GUID")
                                        .arg(g1, g2));
  ASSERT_EQ(stored.size(), 2) << "one record of each GUID";
  EXPECT_FALSE(stored.contains(QStringLiteral("1002")));
  EXPECT_FALSE(stored.contains(QStringLiteral("1009")));
  EXPECT_EQ(Column(QStringLiteral("select DOCID from EDOCTODOC where DOCTYPE = 'FREE' and EDOCID > %1 order by EDOCID")
                       .arg(before)),
            stored);
}

TEST_F(MailHandlers, PurchaseStatementsAreReadFromTheirEDocuments) {
  TOrvaneContrStat statement(*dm);
  statement.DocNumber = 15;
  statement.DocDate = QStringLiteral("01.02.2026");
  statement.Organization = 1001;
  statement.Provider.BankCode = QStringLiteral("153001749");
  statement.Provider.Account = QStringLiteral("BY11");
  statement.TotalSum = 12345000;  // 1234.5
  statement.Country = u8("Беларусь");
  statement.CurrSum = 100000;
  statement.CurrCode = 840;
  statement.Reason = u8("Основание");
  statement.KindBuying = u8("Закупка");
  statement.CalcInfo = u8("Расчёт");
  statement.BasisInfo = u8("База");
  testsupport::Stream eDoc;
  statement.CreateEDoc(&eDoc.device, lib);
  std::initializer_list<std::initializer_list<QVariant>> records = {{eDoc.data}, {QByteArray("<a/>")}};
  EXPECT_FALSE(Receive(MakeItem(MailKindName(29), Table({{"ECP", FieldType::Blob}}, records))));
  const QStringList args = Args("MAIL_LOADCONTRACTSTATMENT");
  ASSERT_EQ(args.size(), 1) << "the record without a statement is not executed";
  EXPECT_TRUE(args[0].contains(u8("@DOCNUMBER=15;@DOCDATE=2026-02-01;@ORGANIZATION=1001;@BANKCODEPROVIDER=153001749;"
                                  "@ACCOUNTPROVIDER=BY11;@TOTALSUM=1234.50;@COUNTRY=Беларусь;@CURRENCYSUM=10.00;@CURRENCYCODE=840;"
                                  "@REASON=Основание;@KINDBUYING=Закупка;@CALCULATIONINFO=Расчёт;@BASISINFO=База;")))
      << args[0].toStdString();
  EXPECT_TRUE(Messages(lmError).filter(u8("Не удалось прочитать заявление о закупках из электронного документа. Параметры: ")).size() == 1)
      << Messages(lmError).join("\n").toStdString();
}

}  // namespace
