// The mail packet formats against the reference database: the treasury writer and reader,
// the accounting variant, names and numbers, encrypted files and the base format.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/crc.h"
#include "common/logsink.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "common/strutils.h"
#include "common/vossel.h"
#include "common/xml_service.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/ini_file.h"
#include "core/shared_sql.h"
#include "data/data_packet.h"
#include "data/memtable.h"
#include "data/query.h"
#include "db/transaction.h"
#include "mail/mail_kinds.h"
#include "mail/orvane_mail_packet.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
QByteArray cp(const char* s) { return win1251::fromUnicode(QString::fromUtf8(s)); }

constexpr int kOwner = 190000001;  // the demo's owner

// A cipher of the tests: wraps the bytes in an XML envelope, or fails as told.
class TestCipher : public TMailCipher {
 public:
  enum Mode { Works, Raises, RaisesWithoutText, GivesNothing };
  Mode mode = Works;
  int encrypted = 0;
  int decrypted = 0;

  static QByteArray Wrap(const QByteArray& plain) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><EncryptedDocument>" + plain.toBase64() + "</EncryptedDocument>";
  }
  QByteArray Encrypt(const TOrvaneMailPacket&, const QByteArray& plain) override {
    ++encrypted;
    return answer(Wrap(plain), "EnCryptData");
  }
  QByteArray Decrypt(const TOrvaneMailPacket&, const QByteArray& bytes) override {
    ++decrypted;
    const qsizetype from = bytes.indexOf("<EncryptedDocument>") + 19;
    return answer(QByteArray::fromBase64(bytes.mid(from, bytes.indexOf("</EncryptedDocument>") - from)), "DeCryptData");
  }

 private:
  QByteArray answer(const QByteArray& bytes, const char* exportName) const {
    if (mode == Raises) throw ECSException(u8("Библиотека Vossel не загружена или не содержит функцию ") + exportName);
    if (mode == RaisesWithoutText) throw ECSException(QString());
    return mode == GivesNothing ? QByteArray() : bytes;
  }
};

class TestOwner : public TMailPacketOwner {
 public:
  db::Transaction* transaction = nullptr;
  TestCipher cipher;
  ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(2, 4, 35))};
  db::Transaction* PacketTransaction() override { return transaction; }
  TMailCipher* PacketCipher() override { return &cipher; }
  const Clock& PacketClock() const override { return clock; }
};

// A table ID, NAME of the given names; ID counts from 1.
void fill(data::MemTable& t, const QStringList& names) {
  t.AddFieldDef("ID", data::FieldType::Integer);
  t.AddFieldDef("NAME", data::FieldType::String, 40);
  t.CreateTable();
  t.Open();
  int id = 0;
  for (const QString& n : names) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(++id);
    t.FieldByName("NAME").SetAsString(n);
    t.Post();
  }
}

// One item as the treasury office sends it: CR LF, the name line, the zlib stream.
QByteArray incomingItem(const QString& line, data::DataSet& rows) {
  const QByteArray packet = data::WriteDataPacket(rows);
  QByteArray length(4, '\0');
  for (int i = 0; i < 4; ++i) length[i] = char((packet.size() >> (8 * i)) & 0xFF);
  return "\r\n" + win1251::fromUnicode(line) + "\r\n" + ZCompress({length, packet});
}

QByteArray saved(TMailPacket& packet, bool force = false, bool* result = nullptr) {
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  const bool r = packet.SaveToStream(force, b);
  if (result) *result = r;
  return bytes;
}

// The main data module over a fresh demo database, as the program's global DM.
class MailPacketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    IniSetId = 1;
    dm = std::make_unique<TDM>(nullptr, &owner.clock);
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    DM = dm.get();
    dm->OwnerUnp = QString::number(kOwner);
    dm->Budget = 1;
    dm->SetVersionEngine(QStringLiteral("3.0.11 Test"));
    mail = std::make_unique<db::Transaction>(dm->IBDB);
    owner.transaction = mail.get();
  }
  void TearDown() override {
    IsYearToFile = false;
    mail.reset();
    DM = nullptr;
    dm.reset();
    AppIni.reset();
  }
  std::unique_ptr<TOrvaneMailPacket> NewPacket(int receiver = 1300, int budget = 1) {
    auto p = std::make_unique<TOrvaneMailPacket>(&owner);
    p->Receiver = receiver;
    p->Budget = budget;
    p->PacketType = TMailPacketType::mptData;
    return p;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  TestOwner owner;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<db::Transaction> mail;
  RecordingLogSink log;
};

// ---------------------------------------------------------------- writer

TEST_F(MailPacketTest, TheTreasuryWriterLaysOutHeaderItemsAndTrailer) {
  auto packet = NewPacket();
  packet->SetNumber(5);
  data::Query plan;
  plan.Database = &dm->IBDB;
  plan.Transaction = mail.get();
  plan.SetSQL(QStringLiteral("select BUDGET, NAME from BUDGETLEVEL order by BUDGET"));
  data::MemTable empty, details;
  fill(empty, {});
  fill(details, {u8("первая"), u8("вторая")});

  TMailPacketItem* a = packet->Add();
  a->SetDataSet(&plan);
  a->Props = {u8("DisplayName=Казначейский план"), "AppVersion=1", "DSC=2", "FinId=1"};
  a->SetDisplayName(u8("Казначейский план 2024"));  // the final name replaces the first in place
  TMailPacketItem* b = packet->Add();
  b->SetDataSet(&empty);
  b->SetDisplayName(u8("Пустой"));
  TMailPacketItem* c = packet->Add();
  c->SetDataSet(&details);
  c->SetDisplayName(u8("Платежки"));
  c->Props = {QString()};  // one empty entry is written as two double quotes

  bool result = false;
  const QByteArray bytes = saved(*packet, false, &result);
  EXPECT_TRUE(result);
  const QByteArray header = "PacketNumber=5,Sender=190000001,Receiver=1300,Budget=1,\"Date=12.12.2026 02:04:35\",AppVersion=" +
                            QByteArray::number(ExeBuildNumber()) + ",\"FBVersion=3.0.11 Test\"\r\n";
  ASSERT_TRUE(bytes.startsWith(header)) << bytes.left(200).toStdString();

  QByteArray copy = bytes;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  in.seek(header.size());
  struct Expected {
    QByteArray line;
    int rows;
  };
  const Expected items[] = {{cp("\"DisplayName=Казначейский план 2024\",AppVersion=1,DSC=2,FinId=1"), 7}, {"\"\"", 2}};
  for (const Expected& e : items) {
    ASSERT_EQ(in.read(2), "\r\n");
    const qint64 lineEnd = copy.indexOf("\r\n", in.pos());
    EXPECT_EQ(in.read(lineEnd - in.pos()), e.line);
    ASSERT_EQ(in.read(2), "\r\n");
    EXPECT_EQ(copy.mid(in.pos(), 2), QByteArray("\x78\x9C")) << "a zlib stream of the default level";
    const QByteArray payload = ZInflate(in);
    data::MemTable rows;
    data::ReadDataPacket(QByteArrayView(payload).sliced(4), rows);
    EXPECT_EQ(rows.RecordCount(), e.rows);
  }
  const qint64 trailerAt = in.pos();
  EXPECT_EQ(copy.mid(trailerAt), "\r\nCRC32:" + MailChecksumText(StreamCRC32All(copy.left(trailerAt))));
  EXPECT_EQ(copy.size() - trailerAt, 16);
  EXPECT_EQ(log.lines, (QStringList{u8("    # 1300 : Казначейский план 2024 : записей - 7"), u8("    # 1300 : Пустой : записей - 0"),
                                     u8("    # 1300 : Платежки : записей - 2")}));
}

TEST_F(MailPacketTest, APacketOfEmptyItemsLeavesNoFileUnlessForced) {
  auto packet = NewPacket();
  packet->SetNumber(8);
  data::MemTable empty;
  fill(empty, {});
  packet->Add()->SetDataSet(&empty);
  const QString path = dir.file(QStringLiteral("out/packet.600"));
  EXPECT_FALSE(packet->SaveToFile(path, false));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_FALSE(packet->SaveToFile(path, true));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const qsizetype headerEnd = bytes.indexOf("\r\n") + 2;
  EXPECT_TRUE(bytes.startsWith("PacketNumber=8,"));
  EXPECT_EQ(bytes.mid(headerEnd), "\r\nCRC32:" + MailChecksumText(StreamCRC32All(bytes.left(headerEnd))));
  EXPECT_TRUE(log.lines.isEmpty()) << "no item was written";
}

// The properties line ends at the first CR LF: a value holding one would make the whole file
// unreadable, so the packet is refused, naming the property, and nothing of it is written.
TEST_F(MailPacketTest, APropertyWithALineBreakStopsThePacketBeforeAnythingIsWritten) {
  auto packet = NewPacket();
  packet->SetNumber(9);
  data::MemTable first, second;
  fill(first, {u8("первая")});
  fill(second, {u8("вторая")});
  TMailPacketItem* a = packet->Add();
  a->SetDataSet(&first);
  a->SetDisplayName(u8("Платежки 100%1"));
  TMailPacketItem* b = packet->Add();
  b->SetDataSet(&second);
  b->SetDisplayName(u8("Текст"));
  b->Props << u8("Note=строка\r\nвторая");
  const QString folder = dir.file(QStringLiteral("out"));
  QDir().mkpath(folder);
  try {
    packet->SaveToFolder(folder, true);
    ADD_FAILURE() << "written";
  } catch (const EMailPacketError& e) {
    EXPECT_EQ(e.message(), u8("Значение свойства «Note» набора данных «Текст» содержит перевод строки: пакет не сформирован."));
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_TRUE(log.lines.isEmpty()) << "no item was written: " << log.lines.join(u'\n').toStdString();
  // A lone line feed or carriage return is quoted and read back whole.
  b->Props.last() = u8("Note=строка\nвторая\r");
  const QByteArray bytes = saved(*packet, true);
  EXPECT_TRUE(bytes.contains(cp("\"Note=строка\nвторая\r\"")));
  EXPECT_EQ(log.lines.first(), u8("    # 1300 : Платежки 100%1 : записей - 1")) << "the name's own %1 stays as it is";
}

TEST_F(MailPacketTest, TheAccountingVariantIsTheLinesOfEveryItem) {
  auto packet = NewPacket(/*receiver=*/1);
  packet->SetNumber(3);
  packet->Crypted = true;  // never for the accounting program
  data::MemTable lines, noLines, empty, blank;
  for (data::MemTable* t : {&lines, &empty, &blank}) {
    t->AddFieldDef("LINES", data::FieldType::Memo);
    t->CreateTable();
    t->Open();
  }
  for (const QVariant& v : {QVariant(u8("строка 1\r\n")), QVariant(), QVariant(u8("строка 2\r\n"))}) {
    lines.Append();
    if (v.isValid()) lines.FieldByName("LINES").SetAsString(v.toString());
    lines.Post();
  }
  blank.Append();
  blank.FieldByName("LINES").SetAsString(" \r\n");
  blank.Post();
  fill(noLines, {"x"});
  for (data::MemTable* t : {&lines, &noLines, &empty, &blank}) packet->Add()->SetDataSet(t);

  dm->SetSqlMonitorEnabled(true);
  bool result = false;
  EXPECT_EQ(saved(*packet, false, &result), cp("строка 1\r\nстрока 2\r\n \r\n"));
  EXPECT_TRUE(result);
  EXPECT_EQ(owner.cipher.encrypted, 0);
  EXPECT_TRUE(log.lines.contains(u8("строка 1\r\n")));
  EXPECT_TRUE(log.lines.contains(u8("строка 2\r\n")));
  EXPECT_FALSE(log.lines.contains(" \r\n")) << "blank contents stay out of the log";

  dm->SetSqlMonitorEnabled(false);
  log.lines.clear();
  saved(*packet);
  EXPECT_EQ(log.lines.size(), 4) << "only the item lines: " << log.lines.join('|').toStdString();
}

// ---------------------------------------------------------------- reader

class MailReaderTest : public MailPacketTest {
 protected:
  void SetUp() override {
    MailPacketTest::SetUp();
    fill(plan, {u8("одна"), u8("две"), u8("три")});
    fill(details, {u8("деталь")});
    const QByteArray first = incomingItem(JoinCommaText({u8("DisplayName=Казначейский план 2024"), "DSC=2", "FinId=90100"}), plan);
    secondStream = first.size() + 2 + cp("Платежки - детализация 2024 7").size() + 2;
    file = first + incomingItem(u8("Платежки - детализация 2024 7"), details);
  }
  QString write(const QByteArray& bytes, const QString& name = QStringLiteral("a1234567890012.600")) {
    dir.write(name, bytes);
    return dir.file(name);
  }
  QString loadError(const QByteArray& bytes) {
    auto packet = NewPacket();
    try {
      packet->LoadFromFile(write(bytes));
    } catch (const std::exception& e) {
      EXPECT_EQ(packet->Count(), 0) << "a refused file leaves no items";
      return QString::fromUtf8(e.what());
    }
    return {};
  }

  data::MemTable plan, details;
  QByteArray file;
  qsizetype secondStream = 0;  // where the second item's zlib stream begins
};

TEST_F(MailReaderTest, ItemsFollowEachOtherWithoutHeaderOrTrailer) {
  auto packet = NewPacket(0, 0);
  packet->LoadFromFile(write(file));
  EXPECT_EQ(packet->Number(), 12);
  EXPECT_EQ(packet->Sender, 600);
  EXPECT_EQ(packet->Receiver, 123456789);
  EXPECT_EQ(packet->Budget, 4) << "the letter a";
  EXPECT_EQ(packet->FileType, TFileType::ftLT);
  EXPECT_EQ(packet->PacketType, TMailPacketType::mptData);
  EXPECT_FALSE(packet->Crypted);
  EXPECT_EQ(packet->SourcePath, dir.file("a1234567890012.600"));
  ASSERT_EQ(packet->Count(), 2);

  TMailPacketItem* a = packet->Items(0);
  EXPECT_EQ(a->DisplayName(), u8("Казначейский план 2024"));
  EXPECT_EQ(a->Prop("dsc"), "2");
  EXPECT_EQ(a->Prop("FINID"), "90100");
  EXPECT_EQ(a->Kind, 3);
  EXPECT_FALSE(a->IsDetail);
  EXPECT_EQ(a->NameValue1, 2024);
  EXPECT_FALSE(a->BadName);
  ASSERT_TRUE(a->HasOwnData());
  EXPECT_EQ(a->RecordCount(), 3);
  a->DataSet()->Last();
  EXPECT_EQ(a->DataSet()->FieldByName("NAME").AsString(), u8("три"));

  TMailPacketItem* b = packet->Items(1);
  EXPECT_EQ(b->DisplayName(), "") << "a line without DisplayName leaves the name empty";
  EXPECT_EQ(b->Kind, 12);
  EXPECT_TRUE(b->IsDetail);
  EXPECT_EQ(b->NameValue1, 2024);
  EXPECT_EQ(b->NameValue2, 7);
  EXPECT_EQ(b->RecordCount(), 1);
}

TEST_F(MailReaderTest, MalformedFilesAreRefusedWithTheirReason) {
  EXPECT_EQ(loadError(file + "\r\nCRC32:0123ABCD"), u8("Не найдено название набора данных"));
  QByteArray damaged = file;
  ASSERT_EQ(file.mid(secondStream, 2), QByteArray("\x78\x9C"));
  const qsizetype middle = secondStream + (file.size() - secondStream) / 2;
  damaged[middle] = char(damaged[middle] ^ 0x55);
  EXPECT_TRUE(loadError(damaged).contains("data error")) << loadError(damaged).toStdString();
  const QString cut = loadError(file.left(file.size() - 3));
  EXPECT_TRUE(cut.contains("data error")) << cut.toStdString();
  // Our own writer's header line is no item of an incoming file.
  auto outgoing = NewPacket();
  outgoing->SetNumber(1);
  outgoing->Add()->SetDataSet(&plan);
  EXPECT_FALSE(loadError(saved(*outgoing)).isEmpty());
}

TEST_F(MailReaderTest, FileNamesGiveNumberSenderReceiverAndBudget) {
  struct Case {
    const char* name;
    int number, sender, receiver, budget;
    TFileType before = TFileType::ftLT;
  };
  const Case cases[] = {
      {"a1234567890012.600", 12, 600, 123456789, 4},
      {"L1300000070042.600", 42, 600, 130000007, 1},
      {"a12345678X0012.600", 12, 600, kOwner, 4},   // no number where the receiver stands
      {"R123456789012.DBF", 9012, 0, kOwner, 1},     // the current budget: no letter R
      {"r123456789012.dbf", 9012, 0, kOwner, 1},
      {"R9412345678.D12", 5678, 0, kOwner, 1},
      {"a1234567890012.600", 12, 600, 123456789, 1, TFileType::ftFree},  // no letter budgets
      {"noext", -1, 0, kOwner, 1},  // no number: a new one is drawn when it is read
  };
  for (const Case& c : cases) {
    auto packet = NewPacket(0, 0);
    packet->FileType = c.before;
    packet->SetFileName(QString::fromLatin1(c.name));
    packet->ReadFileName();
    if (c.number >= 0) {
      EXPECT_EQ(packet->Number(), c.number) << c.name;
    }
    EXPECT_EQ(packet->Sender, c.sender) << c.name;
    EXPECT_EQ(packet->Receiver, c.receiver) << c.name;
    EXPECT_EQ(packet->Budget, c.budget) << c.name;
  }
}

TEST_F(MailReaderTest, TheFileTypeFollowsTheNameMasks) {
  const std::pair<const char*, TFileType> cases[] = {
      {"a1234567890012.600", TFileType::ftLT}, {"a1234567890012.000", TFileType::ftBux},
      {"pack.upd", TFileType::ftUpd},          {"doc.Xml", TFileType::ftXML},
      {"list.CRL", TFileType::ftCRL},          {"cert.cer", TFileType::ftCER},
      {"note.edi", TFileType::ftEDI},          {"scan.pdf", TFileType::ftFree},
      {"a1234567890012.abc", TFileType::ftFree},
  };
  for (const auto& [name, type] : cases) {
    auto packet = NewPacket(0, 0);
    packet->SetFileName(QString::fromLatin1(name));
    packet->ReadFileName();
    EXPECT_EQ(packet->FileTypeOfName(), type) << name;
  }
}

TEST_F(MailReaderTest, ItemNamesAreParsedAgainstTheKindNames) {
  struct Case {
    QString line;
    bool matched;
    int kind;
    bool detail;
    int value1, value2;
    QString name;
  };
  const QString kind37 = MailKindName(37);
  const Case cases[] = {
      {u8("Казначейский план 2024"), true, 3, false, 2024, 0, ""},  // kind 3 before 9
      {JoinCommaText({u8("DisplayName=Казначейский план 2023 5")}), true, 3, false, 2023, 5, u8("Казначейский план 2023 5")},
      {kind37 + " 7", true, 23, false, 0, 7, ""},  // "(данные)" is no number
      {u8("Платежки - детализация 2024 7"), true, 12, true, 2024, 7, ""},
      {u8("Изменение финансирования - детализация"), true, 5, true, 0, 0, ""},
      {u8("НСИ abc 7"), true, 1, false, 0, 7, ""},
      {u8("нси 1"), false, 0, false, 0, 0, ""},  // letter case counts
      {u8("Неизвестный набор 5"), false, 0, false, 0, 0, ""},
  };
  auto packet = NewPacket();
  TMailPacketItem* item = packet->Add();
  for (const Case& c : cases) {
    quint8 kind = 99;
    bool detail = false;
    int v1 = -1, v2 = -1;
    EXPECT_EQ(item->ParseName(c.line, kind, detail, v1, v2), c.matched) << c.line.toStdString();
    EXPECT_EQ(kind, c.kind) << c.line.toStdString();
    EXPECT_EQ(detail, c.detail) << c.line.toStdString();
    EXPECT_EQ(v1, c.value1) << c.line.toStdString();
    EXPECT_EQ(v2, c.value2) << c.line.toStdString();
    EXPECT_EQ(item->DisplayName(), c.name) << c.line.toStdString();
  }
  // An item whose name matches no kind keeps its data and is marked.
  data::MemTable rows;
  fill(rows, {"x"});
  dir.write("a1234567890012.600", incomingItem(u8("Неизвестный набор"), rows));
  packet->LoadFromFile(dir.file("a1234567890012.600"));
  ASSERT_EQ(packet->Count(), 1);
  EXPECT_TRUE(packet->Items(0)->BadName);
  EXPECT_EQ(packet->Items(0)->RecordCount(), 1);
}

TEST(MailKindNames, FortyTwoNamesWithTheSharedAndNestedOnes) {
  EXPECT_EQ(MailKindName(1), u8("НСИ"));
  EXPECT_EQ(MailKindName(3), MailKindName(9));
  EXPECT_TRUE(MailKindName(37).startsWith(MailKindName(23)));
  EXPECT_EQ(MailKindName(34), u8("Доставлен в Ostrel"));
  EXPECT_EQ(MailKindName(42), u8("ТТН"));
  EXPECT_EQ(MailKindName(0), "");
  EXPECT_EQ(MailKindName(43), "");
  for (int k = 1; k <= kMailKindCount; ++k) EXPECT_EQ(win1251::toUnicode(win1251::fromUnicode(MailKindName(k))), MailKindName(k)) << k;
}

// ---------------------------------------------------------------- names and numbers

TEST_F(MailPacketTest, OutgoingFileNames) {
  struct Case {
    int receiver, budget, number;
    const char* name;
  };
  const Case cases[] = {
      {1300, 1, 7, "l13000007.190000001"},      {1300, 1, 12345, "l130012345.190000001"},
      {1300, 1, 123456, "l130023456.190000001"}, {1300, 1, 1234567, "l130023456.190000001"},
      {1300, 2, 42, "m13000042.190000001"},      {1, 1, 7, "l0010007.190000001"},
  };
  for (const Case& c : cases) {
    auto packet = NewPacket(c.receiver, c.budget);
    packet->SetNumber(c.number);
    EXPECT_EQ(packet->FileName(), QString::fromLatin1(c.name)) << c.name;
  }
  IsYearToFile = true;
  auto accounting = NewPacket(1, 1);
  accounting->SetNumber(7);
  EXPECT_EQ(accounting->FileName(), QStringLiteral("l0010007.190000001.") + QString::number(YearOfDataSet(dm->SetId)));
  auto treasury = NewPacket(1300, 1);
  treasury->SetNumber(7);
  EXPECT_EQ(treasury->FileName(), "l13000007.190000001") << "the year goes only to the accounting program";

  auto noLetter = NewPacket(1300, 9);
  noLetter->SetNumber(1);
  try {
    noLetter->FileName();
    ADD_FAILURE() << "no failure";
  } catch (const EMailPacketError& e) {
    EXPECT_EQ(e.message(), u8("Отправка файлов на ПOstrel поддерживается только для республиканского (код 1), областного (код 2), "
                              "районного (код 3) и городского (код 4) бюджетов."));
  }
}

TEST_F(MailPacketTest, NumbersComeFromTheDatabasePerKeyInTheOwnersTransaction) {
  auto first = NewPacket(1300, 1);
  EXPECT_EQ(first->Number(), 1);
  EXPECT_EQ(first->Number(), 1) << "cached";
  EXPECT_EQ(NewPacket(1300, 1)->Number(), 2);
  EXPECT_EQ(NewPacket(1300, 2)->Number(), 1) << "another budget counts apart";
  EXPECT_EQ(NewPacket(1400, 1)->Number(), 1) << "another receiver counts apart";
  // An incoming name without a number gets a new one on the first read.
  auto incoming = NewPacket(0, 0);
  incoming->SetFileName(QStringLiteral("l0000013000000.600"));
  incoming->ReadFileName();
  EXPECT_EQ(incoming->Number(), 3);
  // A send that rolls back gives its numbers back.
  mail->rollback();
  EXPECT_EQ(NewPacket(1300, 1)->Number(), 1);
  mail->commit();
  EXPECT_EQ(NewPacket(1300, 1)->Number(), 2);
  mail->commit();

  // An outgoing item's query takes the receiver, the synchronisation flag and the number.
  auto sync = NewPacket(1300, 1);
  sync->Synchronization = true;
  data::Params params;
  for (const char* name : {"ORGANIZATION", "Sync", "PacketNumber", "Other"}) params.add(QString::fromLatin1(name));
  sync->Add()->SetQueryParams(params);
  EXPECT_EQ(params[0].Value.toInt(), 1300);
  EXPECT_EQ(params[1].Value.toInt(), 1);
  EXPECT_EQ(params[2].Value.toInt(), 3);
  EXPECT_EQ(sync->Number(), 3);
  EXPECT_TRUE(params[3].IsNull());

  TestOwner none;
  TOrvaneMailPacket orphan(&none);
  EXPECT_THROW(orphan.Number(), EMailPacketError);
}

// ---------------------------------------------------------------- encryption

TEST_F(MailPacketTest, AnEncryptedPacketIsTheCiphersEnvelopeOrNoFileAtAll) {
  data::MemTable rows;
  fill(rows, {"x"});
  auto packet = NewPacket();
  packet->SetNumber(7);
  packet->Add()->SetDataSet(&rows);
  const QByteArray plain = saved(*packet);
  packet->Crypted = true;
  const QString path = dir.file("out/l13000007.190000001");
  ASSERT_TRUE(packet->SaveToFile(path, false));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), TestCipher::Wrap(plain));
  file.close();
  QFile::remove(path);

  struct Case {
    TestCipher::Mode mode;
    QString message;
  };
  const QString failed = u8("Не удалось зашифровать пакет l13000007.190000001");
  const Case cases[] = {
      {TestCipher::Raises, failed + u8("\r\nБиблиотека Vossel не загружена или не содержит функцию EnCryptData")},
      {TestCipher::RaisesWithoutText, failed},
      {TestCipher::GivesNothing, failed},
  };
  for (const Case& c : cases) {
    owner.cipher.mode = c.mode;
    try {
      packet->SaveToFile(path, false);
      ADD_FAILURE() << "no failure";
    } catch (const EMailPacketError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
  }
}

TEST_F(MailReaderTest, EncryptedFilesGoThroughTheCipher) {
  ASSERT_TRUE(IsXMLWithElem(TestCipher::Wrap(file), QStringLiteral("EncryptedDocument")));
  auto packet = NewPacket();
  packet->LoadFromFile(write(TestCipher::Wrap(file)));
  EXPECT_TRUE(packet->Crypted);
  EXPECT_EQ(owner.cipher.decrypted, 1);
  EXPECT_EQ(packet->Count(), 2);

  const QString failed = u8("Не удалось расшифровать файл a1234567890012.600");
  const std::pair<TestCipher::Mode, QString> cases[] = {
      {TestCipher::Raises, failed + u8("\r\nБиблиотека Vossel не загружена или не содержит функцию DeCryptData")},
      {TestCipher::RaisesWithoutText, failed},
      {TestCipher::GivesNothing, failed},
  };
  for (const auto& [mode, message] : cases) {
    owner.cipher.mode = mode;
    EXPECT_EQ(loadError(TestCipher::Wrap(file)), message);
  }

  // Which files are encrypted: the two element names at any depth, in any letter case.
  const std::pair<QByteArray, bool> files[] = {
      {TestCipher::Wrap(file), true},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><Root><Keys><CRPTS/></Keys></Root>", true},
      {"<Root><encrypteddocument/></Root>", true},
      {"\xEF\xBB\xBF\r\n <Root><Crpts/></Root>", true},
      {"<Root><Document/></Root>", false},
      {file, false},
      {"", false},
  };
  for (const auto& [bytes, crypted] : files) {
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    b.seek(3);
    EXPECT_EQ(packet->IsCrypted(b), crypted) << bytes.toStdString();
    EXPECT_EQ(b.pos(), 0);
  }
  owner.cipher.decrypted = 0;
  owner.cipher.mode = TestCipher::Works;
  NewPacket()->LoadFromFile(write(file));
  EXPECT_EQ(owner.cipher.decrypted, 0) << "a plain treasury file is not sent to the cipher";
}

// ---------------------------------------------------------------- base format

TEST(MailPacketBaseFormat, WrittenAndReadBackWithItsThreeErrors) {
  TestOwner owner;
  data::MemTable rows, none;
  fill(rows, {u8("одна"), u8("две")});
  fill(none, {});
  TMailPacket packet(&owner);
  QStringList progress;
  packet.OnProgress = [&](TMsgPackType, const QString& m) { progress << m; };
  packet.SetNumber(3);
  packet.Sender = 600;
  packet.Receiver = 1300;
  packet.Budget = 2;
  packet.PacketType = TMailPacketType::mptData;
  packet.Synchronization = true;
  TMailPacketItem* item = packet.Add();
  item->SetDataSet(&rows);
  item->Props = {u8("DisplayName=Казначейский план 2024")};
  item->SetDisplayName(u8("Казначейский план 2024"));
  packet.Add()->SetDataSet(&none);
  const QByteArray bytes = saved(packet);
  ASSERT_TRUE(bytes.startsWith(cp("Номер пакета: 3\r\nОтправитель: 600\r\nПолучатель: 1300\r\nТип пакета: 2\r\n"
                                  "Дата формирования: 12.12.2026 02:04:35\r\nВерсия модуля: ") +
                               QByteArray::number(ExeBuildNumber()) +
                               cp("\r\nФинорган: 2\r\nДата синхронизации: 12.12.2026 02:04:35\r\n\r\n")));
  EXPECT_EQ(bytes.right(29), cp("\r\nКонтрольная сумма: ") + MailChecksumText(StreamCRC32All(bytes.left(bytes.size() - 29))));
  EXPECT_EQ(progress, (QStringList{u8("    # 1300 : // Казначейский план 2024"), u8("    # 1300 : Казначейский план 2024 : записей - 2"),
                                    u8("    # 1300 : // TMailPacketItem")}));

  QByteArray copy = bytes;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  TMailPacket back(&owner);
  EXPECT_FALSE(back.IsCrypted(in));
  back.LoadFromStream(in);
  EXPECT_EQ(back.Number(), 3);
  EXPECT_EQ(back.Sender, 600);
  EXPECT_EQ(back.Receiver, 1300);
  EXPECT_EQ(back.Budget, 2);
  EXPECT_EQ(back.PacketType, TMailPacketType::mptData);
  EXPECT_EQ(back.CreateDate, QDateTime(QDate(2026, 12, 12), QTime(2, 4, 35)));
  EXPECT_EQ(back.ExeVersion(), ExeBuildNumber());
  EXPECT_TRUE(back.Synchronization);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Items(0)->DisplayName(), u8("Казначейский план 2024"));
  EXPECT_EQ(back.Items(0)->Kind, 3);
  EXPECT_EQ(back.Items(0)->RecordCount(), 2);

  // A body with a correct checksum.
  const auto sealed = [](const QByteArray& body) {
    return body + cp("\r\nКонтрольная сумма: ") + MailChecksumText(StreamCRC32All(body));
  };
  QByteArray changed = bytes;
  changed[40] = char(changed[40] ^ 1);
  const std::pair<QByteArray, QString> errors[] = {
      {changed, u8("Данные повреждены")},
      {bytes.left(20), u8("Данные повреждены")},
      {sealed(cp("Номер пакета: 3\r\nОтправитель: 600")), u8("Данные повреждены, а CRC32 совпадает - чудеса")},
      {sealed(cp("Номер пакета: 3\r\nОтправлено: 600\r\n\r\n")), u8("Неопознанная строка в заголовке")},
  };
  for (const auto& [input, message] : errors) {
    QByteArray b = input;
    QBuffer buffer(&b);
    buffer.open(QIODevice::ReadOnly);
    TMailPacket p(&owner);
    try {
      p.LoadFromStream(buffer);
      ADD_FAILURE() << "no failure: " << message.toStdString();
    } catch (const EMailPacketError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

}  // namespace
