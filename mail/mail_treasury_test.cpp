// The treasury listener over the reference database: the folder check over the default
// masks with the readiness of the files, update containers, encryption through the crypto
// service stand-in, the non-packet file types, the send split, the export of received
// e-documents and the accounting program's files.
#include "mail/mail_listener_test_helpers.h"

#include <QFileInfo>
#include <QtEndian>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/edoc_card.h"
#include "common/edoc_prop.h"
#include "common/packing.h"
#include "common/xml_service.h"
#include "core/fileutils.h"
#include "core/secret.h"
#include "edocs/card_line.h"
#include "edocs/ui/edoc_registrar.h"
#include "mail/edoc_card_text.h"
#include "mail/mail_kinds.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/key_password_answerer.h"

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

namespace {

using namespace mailtest;
using data::FieldType;

QByteArray Le64(qint64 v) {
  QByteArray b(8, '\0');
  qToLittleEndian<qint64>(v, b.data());
  return b;
}
const QByteArray kSetup = "MZP" + QByteArray(40, '\x90') + "20500000123";

std::vector<Item> One(Item item) {
  std::vector<Item> items;
  items.push_back(std::move(item));
  return items;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the file's modification time to the moment.
void Touch(const QString& path, const QDateTime& moment) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = moment.toSecsSinceEpoch();
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// An accounting-program record: the fields, each ended by 02, the record by 03.
QByteArray BuxRecord(const QStringList& fields) {
  QByteArray r;
  for (const QString& f : fields) r += win1251::fromUnicode(f) + '\x02';
  r.chop(1);
  return r + '\x03';
}
// A header of 22 fields (type 1) with the organisation and document key.
QStringList BuxHeader(const QString& org, const QString& key) {
  QStringList f(22, QStringLiteral("x"));
  f[0] = "1";
  f[1] = org;
  f[3] = key;
  f[15] = "1";
  f[16] = "10.00";
  return f;
}

class Treasury : public Listener {
 protected:
  void SetUp() override {
    Listener::SetUp();
    // Files written now are older than the clock by more than the quiet time.
    clock.set(QDateTime::currentDateTime().addSecs(10));
    listener->ShowUpdateNote = [this](const QString& text) { notes << text; };
  }
  void TearDown() override {
    MailFileProcessing = false;
    TEDocRegistrar::ForgetHidden();
    Listener::TearDown();
  }
  // The listener of another domain, over the test's folders.
  void Domain(int code) {
    listener->SetDomenCode(code);
    listener->InFolders.Assign({dir.file("in")});
    listener->OutFolders.Assign({dir.file("out")});
    listener->SetArchivePath(dir.file("arch"));
    listener->SetErrorPath(dir.file("err"));
  }
  QString In(const QString& name, const QByteArray& bytes) {
    dir.write("in/" + name, bytes);
    return dir.file("in/" + name);
  }
  QStringList Started() const {
    QStringList names;
    for (const QString& m : Messages(lmInfo))
      if (m.startsWith(u8("<<< Начата обработка файла "))) names << m.mid(27);
    return names;
  }
  QByteArray Envelope(int from, int to, const QString& fileName, const QByteArray& data, int finId = 0) {
    TEDocInfo card;
    card.SetDocNum("17");
    card.DocType.DocTypeId = 201;
    card.DocSource.Domen.DomenId = from;
    card.DocSource.OrgInfo.FinId = finId;
    card.Addressee.Domen.DomenId = to;
    testsupport::Stream in(data), out;
    lib.CSCreateXMLEDoc(win1251::toUnicode(card.SaveToString()), fileName, in.device, out.device);
    return out.data;
  }
  QStringList notes;
};

TEST_F(Treasury, DefaultMasksInTheirOrder) {
  EXPECT_EQ(TOrvaneMailListener::GetDefaultMasks(),
            "?190000001????.000;?190000001?????.000;?190000001????.EDI;?190000001?????.EDI;?190000001????.???;"
            "?190000001?????.???;msg190000001?????.???;??????????0001.???;ORVANE*.UPD;*.XML;*.CRL;*.CER;");
  EXPECT_EQ(listener->MaskFiles, TOrvaneMailListener::GetDefaultMasks());
}

TEST_F(Treasury, FolderCheckTakesEveryMatchedFileOnceInMaskOrder) {
  Incoming("L1900000010012.130", {});
  Incoming("L19000000100013.130", {});
  Incoming("msg19000000100014.130", {});
  const QByteArray note = win1251::fromUnicode(SecEncode("note"));
  In("ORVANE000000123.UPD", "Y" + Le64(note.size()) + Le64(kSetup.size()) + note + kSetup);
  In("KI_1.XML", Envelope(24000, 22000, "KI_1.txt", "text"));
  In("list.CRL", "crl");
  In("key.CER", "cer");
  In("T1900000010001.EDI", "<not an e-document/>");
  In("H1900000010001.000", BuxRecord(BuxHeader("1001", "7")));
  In("readme.txt", "stays");
  In(".L1900000010015.130.~copy", "a copy that is still running");
  bool second = true;
  listener->OnProgress = [&](TMailListener&, int kind, const QString& m) {
    progress.append({kind, m});
    if (m.startsWith(u8("<<< ")) && second) second = listener->CheckMail(true);
  };
  EXPECT_TRUE(listener->CheckMail(true));
  EXPECT_FALSE(second) << "a check started during the check returns at once";
  EXPECT_EQ(Started(), (QStringList{"H1900000010001.000", "T1900000010001.EDI", "L1900000010012.130", "L19000000100013.130",
                                    "msg19000000100014.130", "ORVANE000000123.UPD", "KI_1.XML", "list.CRL", "key.CER"}));
  EXPECT_EQ(QDir(dir.file("in")).entryList(QDir::Files | QDir::Hidden), (QStringList{".L1900000010015.130.~copy", "readme.txt"}));
  for (const QString& name : Started()) {
    EXPECT_TRUE(InFolder("arch", name) != InFolder("err", name)) << name.toStdString();
    EXPECT_TRUE(Messages(lmInfo).contains(u8(">>> Закончена обработка файла ") + name) ||
                Messages(lmError).filter(u8(">>> Обработка файла ") + name).size() == 1)
        << name.toStdString();
  }
  EXPECT_TRUE(InFolder("err", "T1900000010001.EDI"));
  EXPECT_EQ(Messages(lmInfo).first(), u8("Загрузка почты из каталога:  ") + dir.file("in/"));
  EXPECT_FALSE(listener->Busy);

  progress.clear();
  EXPECT_FALSE(listener->CheckMail(true));
  EXPECT_EQ(Messages(), (QStringList{u8("Загрузка почты из каталога:  ") + dir.file("in/"),
                                     u8("Почта проверена - нет файлов для загрузки")}));
}

TEST_F(Treasury, AFileStillBeingWrittenOrJustChangedWaitsForTheNextCheck) {
  const QString name = FileName(), path = Incoming(name, {});
  {
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    listener->CheckMail(false);
    EXPECT_TRUE(QFile::exists(path)) << "held open for writing";
  }
  Touch(path, clock.now().addSecs(-1));
  listener->CheckMail(false);
  EXPECT_TRUE(QFile::exists(path)) << "changed a second ago";
  EXPECT_TRUE(Messages().filter(name).isEmpty()) << "left without a word";
  Touch(path, clock.now().addSecs(-2));
  listener->CheckMail(false);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(InFolder("arch", name));
}

TEST_F(Treasury, UpdateContainersAreUnpackedTheirNoteShownAndKnownOnesArchived) {
  const QByteArray note = win1251::fromUnicode(SecEncode(u8("Что нового")));
  const QString name = "ORVANE000000123.UPD";
  const QString path = In(name, "Y" + Le64(note.size()) + Le64(kSetup.size()) + note + kSetup);
  listener->ProcessFile(path);
  EXPECT_EQ(notes, QStringList{u8("Что нового")});
  EXPECT_FALSE(QFile::exists(dir.file("in/ORVANE000000123.about")));
  EXPECT_FALSE(QFile::exists(dir.file("in/ORVANE000000123.upd1"))) << "an accepted container leaves no copy";
  // Without the update database the package is not stored, and the setup goes aside.
  EXPECT_EQ(ReadAll(dir.file("err/" + name)), kSetup);

  // The item the setup program becomes.
  QDir().mkpath(dir.file("setup"));
  dir.write("setup/" + name, kSetup);
  TOrvaneMailPacket packet(listener.get());
  packet.LoadFromFile(dir.file("setup/" + name));
  ASSERT_EQ(packet.Count(), 1);
  TMailPacketItem& item = *packet.Items(0);
  EXPECT_EQ(item.Kind, 25);
  EXPECT_EQ(item.DisplayName(), u8("Пакет обновления ПО"));
  data::DataSet& ds = *item.DataSet();
  EXPECT_EQ(ds.FieldByName("Number").AsInteger(), 123);
  EXPECT_EQ(ds.FieldByName("FileName").AsString(), name);
  EXPECT_EQ(ds.FieldByName("Packet").AsBytes(), kSetup);
  EXPECT_EQ(ds.FieldByName("Vers_exe").AsInteger(), 205);

  // A second delivery of the same package is archived unread.
  Exec(QStringLiteral("insert into ARCHIVEPACKETS (ID, NUMBER, FILENAME, PACKET) values (1, 123, 'x', x'%1')")
           .arg(QString::fromLatin1(kSetup.toHex())));
  progress.clear();
  EXPECT_FALSE(listener->ProcessFile(In(name, kSetup)));
  EXPECT_EQ(Messages(lmInfo), QStringList{u8("Пакет обновления 00000123 уже загружен.")});
  EXPECT_TRUE(InFolder("arch", name));

  // A note that does not decode keeps the container's copy; the setup is processed all the same.
  progress.clear();
  notes.clear();
  listener->ProcessFile(In("ORVANE000000124.UPD", "Y" + Le64(3) + Le64(kSetup.size()) + "bad" + kSetup));
  EXPECT_TRUE(notes.isEmpty());
  EXPECT_TRUE(QFile::exists(dir.file("in/ORVANE000000124.upd1")));
  EXPECT_TRUE(Started().contains("ORVANE000000124.UPD"));

  listener->ProcessFile(In("ORVANE000000125.UPD", "MZP broken"));
  EXPECT_TRUE(Messages(lmError).last().endsWith(u8("Файл ORVANE000000125.UPD с обновлением ПО поврежден!")));
}

TEST_F(Treasury, ContainerLengthsThatDoNotAddUpMakeNoContainer) {
  const QByteArray body = QByteArray(10, 'n') + kSetup;
  const qint64 rest = body.size();
  const struct {
    const char* label;
    qint64 a, b;
  } cases[] = {
      {"A = -1", -1, rest + 1},
      {"B = -1", rest + 1, -1},
      {"the sum wraps", std::numeric_limits<qint64>::max(), rest - std::numeric_limits<qint64>::max() + 0},
  };
  int n = 130;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QString name = QStringLiteral("ORVANE00000%1.UPD").arg(++n, 4, 10, QLatin1Char('0'));
    const QByteArray bytes = "Y" + Le64(c.a) + Le64(c.b) + body;
    listener->ProcessFile(In(name, bytes));
    EXPECT_FALSE(QFile::exists(dir.file("in/" + QFileInfo(name).completeBaseName() + ".about")));
    EXPECT_FALSE(QFile::exists(dir.file("in/" + QFileInfo(name).completeBaseName() + ".upd1")));
    EXPECT_EQ(ReadAll(dir.file("err/" + name)), bytes) << "read as a plain setup program";
  }
}

TEST_F(Treasury, PacketsTravelEncryptedThroughTheCryptoService) {
  testsupport::CryptoStub stub;
  ASSERT_TRUE(stub.ok());
  lib.SetServiceAddress(QStringLiteral("127.0.0.1"), stub.port());
  testsupport::KeyPasswordAnswerer password{testsupport::kStubAlicePassword};
  Exec("delete from ECERTIFICATE");
  Exec("insert into ECERTIFICATE (EUSERID, PUBLICKEYID, UNN, BUDGET, KEYTYPE) values ('alice', 'alice', 190000001, 1, 'CRPT')");
  Exec("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (1, 'MAIL_SELECTPAYDOCS_FB', null, 1, 'row')");
  listener->BudgetOptions = {{1, true, false}};
  ASSERT_TRUE(listener->SendDataPacket(1, kTreasury, {4}, {"SetId", "FinId", "OwnerId"}, {2, kFinId, kOwner}))
      << Messages().join("\n").toStdString();
  const QString sent = dir.file("out/" + listener->LoadedFiles.value(0));
  const QByteArray encrypted = ReadAll(sent);
  EXPECT_TRUE(IsXMLWithElem(encrypted, "EncryptedDocument"));
  testsupport::Stream in(encrypted), plain;
  ASSERT_TRUE(lib.CSDeCryptData(in.device, plain.device));
  EXPECT_TRUE(plain.data.startsWith("PacketNumber=")) << plain.data.left(60).toStdString();
  EXPECT_TRUE(plain.data.contains("\r\nCRC32:"));

  // An incoming packet encrypted by the service is decrypted and applied.
  const QString name = FileName(), path = Incoming(name, One(MakeItem(u8("Заявки на корректировку"), Table({{"DOCID", FieldType::Integer}}, {{1}}))));
  testsupport::Stream source(ReadAll(path)), cipher, secondCipher;
  ASSERT_TRUE(lib.CSEnCryptData({}, source.device, cipher.device));
  source.device.seek(0);
  ASSERT_TRUE(lib.CSEnCryptData({}, source.device, secondCipher.device));
  ASSERT_NE(secondCipher.data, cipher.data) << "another content for the file that follows";
  dir.write("in/" + name, cipher.data);
  EXPECT_TRUE(listener->ProcessFile(path)) << Messages().join("\n").toStdString();
  EXPECT_EQ(Args("MAIL_LOADNOTICE_FS").size(), 1);
  EXPECT_TRUE(InFolder("arch", name));

  // Without the library nothing is encrypted, sent or decrypted.
  Vossel none;
  dm->SetAdapter(&none);
  const int numbers = Scalar("select count(*) from MAIL_PACKETNUMBERS").toInt();
  const QStringList before = QDir(dir.file("out")).entryList(QDir::Files);
  progress.clear();
  EXPECT_FALSE(listener->SendDataPacket(1, kTreasury, {4}, {"SetId", "FinId", "OwnerId"}, {2, kFinId, kOwner}));
  EXPECT_EQ(Messages(lmError).filter(u8("Не удалось зашифровать пакет ")).size(), 1) << Messages().join("\n").toStdString();
  EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files), before);
  EXPECT_EQ(Scalar("select count(*) from MAIL_PACKETNUMBERS").toInt(), numbers);
  const QString again = FileName(13);
  dir.write("in/" + again, secondCipher.data);
  EXPECT_FALSE(listener->ProcessFile(dir.file("in/" + again)));
  EXPECT_TRUE(InFolder("err", again));
  EXPECT_EQ(Messages(lmError).filter(u8("Не удалось расшифровать файл ") + again).size(), 1);
}

TEST_F(Treasury, DocumentsOfOtherPartiesAreWrappedWithTheCardOfTheirMask) {
  Exec("insert into EDOCDETAIL (EDOCCODE, VIEWCODE, COUNTSIGN, DATEBEGIN) values (201, 3, 2, '2024-01-01')");
  Exec("insert into EDOCCARD (EDOCCODE, DOMENCODEFROM, DOMENCODETO, FILEMASK) values (201, 25000, 22000, '*.pdf')");
  // An e-document above every one the demo holds.
  const int top = Scalar("select coalesce(max(ID), 0) + 41 from EDOCDATA").toInt();
  Exec(QStringLiteral("insert into EDOCDATA (ID, EDOCCODE, UID) values (%1, 201, 'U41')").arg(top));
  dm->FinId = 90200;
  const struct {
    int domenTo;
    int finId;  // of the card
  } cases[] = {{22000, 90200}, {1, kFinId}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domenTo);
    const QString cardXml = MakeEDocCardText(*dm, {201, 25000, c.domenTo, 2, 3}, QDate(2026, 5, 6));
    TEDocInfo card;
    card.LoadFromStream(win1251::fromUnicode(cardXml));
    EXPECT_EQ(card.DocType.DocTypeId, 201);
    EXPECT_EQ(card.DocNum(), QString::number(top + 1)) << "the highest e-document id plus one";
    EXPECT_EQ(card.DocDate(), "06.05.2026");
    EXPECT_EQ(card.DocSource.Domen.DomenId, 25000);
    EXPECT_EQ(card.Addressee.Domen.DomenId, c.domenTo);
    EXPECT_EQ(card.DocSource.OrgInfo.UNP, "190000001");
    EXPECT_EQ(card.DocSource.OrgInfo.UNK, 1001);
    EXPECT_EQ(card.DocSource.OrgInfo.FinId, c.finId);
    EXPECT_EQ(card.Addressee.OrgInfo.FinId, c.finId);
    EXPECT_EQ(card.Addressee.OrgInfo.TreasuryCode, kTreasury);
    EXPECT_EQ(card.ViewDoc.ViewCode, 3);
    EXPECT_EQ(card.CountSign, 2);
  }

  data::Query mask;
  mask.Database = &dm->IBDB;
  mask.Transaction = &dm->IBTransactRead;
  mask.SetSQL("select EDOCCODE, DOMENCODEFROM, DOMENCODETO, VIEWCODE, COUNTSIGN from V_EDOCDETAIL where FILEMASK = '*.pdf'");
  mask.Open();
  Domain(DomenFreeDocs);
  listener->FreeDocCardText = [&] { return MakeEDocCardText(*dm, EDocMaskRowOf(mask), clock.now().date()); };
  const QString path = In("act.pdf", "%PDF-1.4 act");
  TOrvaneMailPacket packet(listener.get());
  packet.FileType = TFileType::ftFree;
  packet.FreeDocCardXml = listener->FreeDocCardText();
  packet.LoadFromFile(path);
  ASSERT_EQ(packet.Count(), 1);
  data::DataSet& ds = *packet.Items(0)->DataSet();
  EXPECT_EQ(packet.Items(0)->Kind, 28);
  const QByteArray eDoc = ds.FieldByName("ECP").AsBytes();
  TEDocProp prop;
  prop.LoadFromBytes(eDoc);
  EXPECT_TRUE(prop.IsTEDoc);
  EXPECT_EQ(prop.Card.DocType.DocTypeId, 201);
  EXPECT_EQ(prop.FileName, "act.pdf");
  EXPECT_EQ(ds.FieldByName("SetId").AsInteger(), 2);
  EXPECT_EQ(ds.FieldByName("FinId").AsInteger(), 90200);
  EXPECT_EQ(ds.FieldByName("DocNumber").AsInteger(), top + 1);
  EXPECT_TRUE(ds.FieldByName("EDocId").IsNull());
  testsupport::Stream crc(eDoc);
  EXPECT_EQ(quint32(ds.FieldByName("CRC32").AsInteger()), StreamCRC32From(crc.device, 0));

  EXPECT_TRUE(listener->ProcessFile(path)) << Messages().join("\n").toStdString();
  EXPECT_EQ(Args("MAIL_LOADFREEDOC_215").size(), 1);
  EXPECT_TRUE(InFolder("arch", "act.pdf"));
  mask.Close();
}

TEST_F(Treasury, NonPacketFilesBecomeTheItemsOfTheirKinds) {
  // An XML file that is no e-document.
  EXPECT_FALSE(listener->ProcessFile(In("plain.XML", "<?xml version=\"1.0\"?><Root/>")));
  EXPECT_TRUE(InFolder("err", "plain.XML"));
  EXPECT_TRUE(Messages(lmError).last().endsWith(u8("Файл plain.XML неверного формата!")));

  // Revocation lists and certificates.
  for (const char* name : {"list.CRL", "key.CER"}) {
    const QByteArray bytes = QByteArray("crypto material ") + name;
    QDir().mkpath(dir.file("x"));
    dir.write(QStringLiteral("x/") + name, bytes);
    TOrvaneMailPacket packet(listener.get());
    packet.LoadFromFile(dir.file(QStringLiteral("x/") + name));
    ASSERT_EQ(packet.Count(), 1);
    EXPECT_EQ(packet.Items(0)->Kind, 27);
    data::DataSet& ds = *packet.Items(0)->DataSet();
    EXPECT_EQ(ds.FieldByName("FileName").AsString(), QLatin1String(name));
    EXPECT_EQ(ds.FieldByName("FileSize").AsInteger(), bytes.size());
    EXPECT_EQ(ZInflate(ds.FieldByName("FileData").AsBytes()), bytes);
    EXPECT_TRUE(listener->ProcessFile(In(name, bytes)));
    EXPECT_TRUE(InFolder("arch", name));
  }
  EXPECT_EQ(Args("MAIL_LOADVARIETYFILE").size(), 2);
}

TEST_F(Treasury, ConsignmentNotesAreRegisteredOrGoAsideWithTheReason) {
  SetCardStripsXmlChars(true);
  dm->SelectBudget(1);
  QDir(TEDocRegistrar::ContentFolder()).removeRecursively();
  QFile fixture(testsupport::SourceDir() + "/edocs/ui/testdata/letter.EDI");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray letter = fixture.readAll();
  const QString name = "T1900000010001.EDI";
  EXPECT_TRUE(listener->ProcessFile(In(name, letter))) << Messages().join("\n").toStdString();
  EXPECT_EQ(Scalar("select count(*) from EDOCDATA where EDOCCODE = 201").toInt(), 1);
  EXPECT_TRUE(InFolder("arch", name));

  // The same note under another number is known and not registered again.
  progress.clear();
  EXPECT_FALSE(listener->ProcessFile(In("T1900000010002.EDI", letter)));
  EXPECT_TRUE(InFolder("arch", "T1900000010002.EDI"));
  EXPECT_TRUE(Messages(lmNotice).contains(u8("Файл T1900000010002.EDI уже загружен, повторно не обрабатывается.")));

  const struct {
    const char* label;
    QByteArray bytes;
  } refused[] = {
      {"the same note with other bytes", QByteArray(letter).replace("</", " </")},
      {"no kind", QByteArray(letter).replace("<DocTypeId>201</DocTypeId>", "")},
  };
  int n = 2;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.label);
    const QString other = QStringLiteral("T190000001000%1.EDI").arg(++n);
    EXPECT_FALSE(listener->ProcessFile(In(other, c.bytes)));
    EXPECT_TRUE(InFolder("err", other));
    ASSERT_FALSE(Messages(lmError).isEmpty());
    EXPECT_TRUE(Messages(lmError).last().endsWith(u8("Не удалось зарегистрировать электронный документ из файла ") + other))
        << Messages().join(u'\n').toStdString();
  }
  EXPECT_EQ(Scalar("select count(*) from EDOCDATA where EDOCCODE = 201").toInt(), 1);
  SetCardStripsXmlChars(false);
}

TEST_F(Treasury, TheProcessingFlagHoldsOnlyWhileAFileIsProcessed) {
  QList<bool> inside;
  listener->OnProgress = [&](TMailListener&, int kind, const QString& m) {
    progress.append({kind, m});
    if (m.startsWith(u8("    Обрабатывается"))) inside << MailFileProcessing;
  };
  EXPECT_TRUE(listener->ProcessFile(Incoming(FileName(1), One(MakeItem(u8("Заявки на корректировку"), Table({{"DOCID", FieldType::Integer}}, {{1}}))))))
      << Messages().join("\n").toStdString();
  EXPECT_FALSE(MailFileProcessing);
  EXPECT_FALSE(listener->ProcessFile(In(FileName(2), "\r\nbroken")));
  EXPECT_FALSE(MailFileProcessing) << "after a file that raised";
  listener->AllBudget = true;
  EXPECT_FALSE(listener->ProcessFile(In("M1900000010003.000", BuxRecord(BuxHeader("1001", "7")))));
  EXPECT_FALSE(MailFileProcessing) << "after a file of another budget";
  EXPECT_EQ(inside, QList<bool>{true});
}

// ---------------------------------------------------------------- sending

class TreasurySend : public Treasury {
 protected:
  void Rows(const char* proc, int count) {
    for (int i = 0; i < count; ++i)
      Exec(QStringLiteral("insert into TEST_MAIL_ROWS (ROW_ID, PROC_NAME, MODE_NO, ID, NAME) values (%1, '%2', null, %3, 'row')")
               .arg(++rowId)
               .arg(QLatin1String(proc))
               .arg(i + 1));
  }
  int rowId = 0;
};

TEST_F(TreasurySend, ASendIsSplitByKindAndByDocumentOfOtherParties) {
  for (const char* proc : {"MAIL_BUXSELECTPLAN", "MAIL_BUXSELECTPLAN2", "MAIL_BUXSELECTALLDOC_FS_FB", "MAIL_BUXEXTRABUDGET_FS",
                           "MAIL_SELECTPAYDOCS_FB", "MAIL_SELECTQUERY", "MAIL_SELECTFREEDOCS"})
    Rows(proc, 1);
  // Two documents of other parties to send (state 1): one e-document and one bundle.
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE) values (51, 2, 90100, 190000001, 201, 1)");
  Exec("insert into EDOCTODOC (EDOCID, DOCID, DOCTYPE) values (51, -1, 'FREE')");
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE, STATEDOCCODEITEMS) values (52, 2, 90100, "
       "190000001, 0, 0, 1)");
  Exec("insert into EDOCDATA (ID, SETID, FINID, OWNERID, EDOCCODE, STATEDOCCODE, STATEDOCCODEITEMS) values (53, 2, 90100, "
       "190000001, 0, 1, 0)");
  ASSERT_TRUE(listener->SendDataPacket(1, 1400, {3, 4, 9, 12, 24, 28, 31}, {"SetId", "FinId", "OwnerId", "Mode"},
                                       {2, kFinId, kOwner, 1}));
  // Each packet takes the next number; the SELECT stubs mark their rows with it.
  QStringList order;
  for (const QString& mark : Column("select PROC_NAME || ':' || PACKETNUMBER from TEST_MAIL_MARKS order by ROW_ID"))
    order << mark;
  EXPECT_EQ(order, (QStringList{"MAIL_BUXSELECTPLAN:1", "MAIL_BUXSELECTPLAN2:2", "MAIL_BUXSELECTALLDOC_FS_FB:3",
                                "MAIL_BUXSELECTALLDOC_FS_FB:3", "MAIL_BUXEXTRABUDGET_FS:4", "MAIL_SELECTPAYDOCS_FB:5", "MAIL_SELECTQUERY:6",
                                "MAIL_SELECTFREEDOCS:7", "MAIL_SELECTFREEDOCS:8"}));
  EXPECT_EQ(listener->LoadedFiles.size(), 8);
  // The documents' ids reach their packets' SELECTs in the fourth value.
  QStringList ids;
  for (const QString& a : Args("MAIL_SELECTFREEDOCS")) ids << a.section("MODE=", 1).section(';', 0, 0);
  EXPECT_EQ(ids, (QStringList{"51", "52"}));
}

TEST_F(TreasurySend, PacketsForTheAccountingProgramGoToTheirOwnFolder) {
  TOrvaneMailPacket packet(listener.get());
  packet.Receiver = 1;
  EXPECT_EQ(listener->GetOutFolder(packet), dir.file("out/MailbuxOut/"));
  packet.Receiver = kTreasury;
  EXPECT_EQ(listener->GetOutFolder(packet), dir.file("out/"));
  Domain(DomenBuh);
  packet.Receiver = 1;
  EXPECT_EQ(listener->GetOutFolder(packet), dir.file("out/"));
}

TEST_F(TreasurySend, ReceivedEDocumentsGoToTheirAddresseesFolders) {
  Exec(QStringLiteral("update MAILPATH set MAILOUT = '%1' where DOMENCODE = 11000").arg(dir.file("Mail/Account/Out")));
  dm->ReloadMailPaths();
  const QString account = dir.file("Mail/Account/Out/");
  const struct {
    const char* label;
    int from, to;
    const char* fileName;
    QString written;  // empty: nothing
  } cases[] = {
      {"to the accounting program", 22000, 11000, "act.txt", account + "act.txt"},
      {"to the treasury", 22000, 24000, "t.txt", {}},
      {"from other parties", 25000, 11000, "f.txt", {}},
      {"from the treasury", 24000, 11000, "g.txt", {}},
      {"a folder part in the name", 22000, 11000, "../../x", account + "x"},
      {"a domain without a row", 22000, 26000, "y.txt", dir.file("arch/y.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TOrvaneMailPacket packet(listener.get());
    TMailPacketItem* item = packet.Add();
    auto rows = Table({{"ECP", FieldType::Blob}}, {{Envelope(c.from, c.to, QLatin1String(c.fileName), "content")}});
    item->SetDataSet(rows.get());
    progress.clear();
    EXPECT_TRUE(listener->ExportEDoc(*item));
    if (c.written.isEmpty()) {
      EXPECT_TRUE(Messages().isEmpty());
    } else {
      EXPECT_EQ(ReadAll(c.written), "content");
      EXPECT_EQ(Messages(lmInfo), QStringList{u8(">>> Файл сохранен - ") + c.written});
    }
  }
  EXPECT_FALSE(QFile::exists(dir.file("x"))) << "nothing outside the folder";
  // A file of ours under the sender's name (an unsent packet of the accounting program) stays;
  // the received one takes a free name, and the log says both.
  dir.write("Mail/Account/Out/b0010012.190000001", "our unsent packet");
  {
    TOrvaneMailPacket packet(listener.get());
    TMailPacketItem* item = packet.Add();
    auto rows = Table({{"ECP", FieldType::Blob}}, {{Envelope(22000, 11000, "b0010012.190000001", "received")}});
    item->SetDataSet(rows.get());
    progress.clear();
    EXPECT_TRUE(listener->ExportEDoc(*item));
    EXPECT_EQ(ReadAll(account + "b0010012.190000001"), "our unsent packet");
    EXPECT_EQ(ReadAll(account + "b00100121.190000001"), "received");
    EXPECT_EQ(Messages(lmNotice), QStringList{u8(">>> Файл b0010012.190000001 уже есть в каталоге %1: полученный документ "
                                                 "сохраняется под именем b00100121.190000001")
                                                  .arg(QDir::toNativeSeparators(account))});
    EXPECT_EQ(Messages(lmInfo), QStringList{u8(">>> Файл сохранен - ") + account + "b00100121.190000001"});
  }
  for (const char* blank : {"", ".."}) {
    TOrvaneMailPacket packet(listener.get());
    TMailPacketItem* item = packet.Add();
    auto rows = Table({{"ECP", FieldType::Blob}}, {{Envelope(22000, 11000, QLatin1String(blank), "content")}});
    item->SetDataSet(rows.get());
    try {
      listener->ExportEDoc(*item);
      ADD_FAILURE() << "exported under the name '" << blank << "'";
    } catch (const EMailPacketError& e) {
      EXPECT_EQ(e.message(), u8("Невозможно определить имя файла для выгружаемого ЭД!"));
    }
  }
}

// ---------------------------------------------------------------- accounting program

TEST_F(Treasury, AccountingFilesAreReadAndCheckedAgainstTheOrganisation) {
  Domain(DomenBuh);
  QStringList bad(31, "x");
  bad[0] = "1";
  listener->ProcessFile(In("H1900000010001.000", BuxRecord(bad)));
  EXPECT_TRUE(Messages(lmError).contains(u8("Неверный формат файла (разделителей 31)")));
  EXPECT_TRUE(Messages(lmError).contains(u8("Ошибка входных данных.")));

  // With only the current budget loaded, a record of a foreign organisation is skipped.
  const QByteArray file = BuxRecord(BuxHeader("1001", "7")) + BuxRecord(BuxHeader("4444", "8"));
  listener->AllBudget = true;
  progress.clear();
  listener->ProcessFile(In("H1900000010002.000", file));
  QStringList orgs;
  for (const QString& a : Args("MAIL_LOADBUXDOC_FS_FB")) orgs << a.section("@FIELD1=", 1).section(';', 0, 0);
  EXPECT_EQ(orgs, QStringList{"1001"});
  EXPECT_EQ(Messages(lmNotice).filter(u8("Заявка")),
            QStringList{u8(" >>>>  Заявка № 8 не загружена, т.к. УНК=4444 не соответствует требуемому УНК Orvane  = 1001 в "
                           "бюджете %1").arg(Args("MAIL_LOADBUXDOC_FS_FB")[0].section("@FINID=", 1).section(';', 0, 0))});

  listener->AllBudget = false;
  Exec("delete from CALL_LOG");
  listener->ProcessFile(In("H1900000010003.000", file));
  EXPECT_EQ(Args("MAIL_LOADBUXDOC_FS_FB").size(), 2) << "nothing is checked";

  // A file of another budget stays in its folder while only the current budget is loaded.
  listener->AllBudget = true;
  progress.clear();
  const QString other = "M1900000010004.000";
  const QString path = In(other, file);
  EXPECT_FALSE(listener->ProcessFile(path));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_TRUE(Messages(lmInfo).contains(u8(" >>>>  Файл  ") + other +
                                        u8(" не загружен - в настройках включена загрузка из бух.программы только файлов "
                                           "текущего бюджета.")));
}

TEST_F(Treasury, TheSumsAreRoundedOnlyBeforeTheFirstOfMarch2025) {
  Domain(DomenBuh);
  QStringList header = BuxHeader("1001", "7");
  header[15] = "0";
  header[16] = "10.005";
  const struct {
    QDate today;
    bool rounded;
  } cases[] = {{QDate(2025, 2, 28), true}, {QDate(2025, 3, 1), false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today.toString().toStdString());
    clock.set(QDateTime(c.today, QTime(12, 0)));
    progress.clear();
    const QString path = In(QStringLiteral("H190000001000%1.000").arg(++n), BuxRecord(header));
    Touch(path, clock.now().addSecs(-60));
    listener->ProcessFile(path);
    EXPECT_EQ(!Messages(lmNotice).filter(u8("Сумма документа")).isEmpty(), c.rounded) << Messages().join("\n").toStdString();
  }
}

}  // namespace

namespace {

// A treasury file the archive already holds byte for byte is not applied again; a file that
// only shares the name is.
TEST_F(Treasury, AFileDeliveredAgainByteForByteIsNotAppliedTwice) {
  const QString name = FileName(21);
  auto text = [](const char* line) { return Table({{"TEXT"}}, {{u8(line)}}); };
  std::vector<Item> first;
  first.push_back(MakeItem(MailKindName(8), text("первый")));
  const QString path = Incoming(name, std::move(first));
  const QByteArray bytes = ReadAll(path);
  ASSERT_TRUE(listener->ProcessFile(path));
  ASSERT_EQ(Args("MAIL_LOADRAWTEXT").size(), 1);

  dir.write("in/" + name, bytes);
  EXPECT_FALSE(listener->ProcessFile(dir.file("in/" + name)));
  EXPECT_EQ(Args("MAIL_LOADRAWTEXT").size(), 1) << "applied once";
  EXPECT_FALSE(InFolder("in", name));
  EXPECT_TRUE(InFolder("arch", name));
  EXPECT_FALSE(InFolder("err", name));
  EXPECT_TRUE(Messages(lmNotice).contains(u8("Файл ") + name + u8(" уже загружен, повторно не обрабатывается.")))
      << Messages().join(u'\n').toStdString();

  std::vector<Item> other;
  other.push_back(MakeItem(MailKindName(8), text("второй")));
  const QString otherPath = Incoming(name, std::move(other));
  const QByteArray otherBytes = ReadAll(otherPath);
  const QString freeName = QFileInfo(UniqueFileName(dir.file("arch/" + name))).fileName();
  progress.clear();
  ASSERT_TRUE(listener->ProcessFile(otherPath));
  EXPECT_EQ(Args("MAIL_LOADRAWTEXT").size(), 2) << "another file under the same name is taken in";
  // The archive keeps both: the second one under a free name, and the log names both.
  EXPECT_EQ(ReadAll(dir.file("arch/" + name)), bytes);
  EXPECT_EQ(ReadAll(dir.file("arch/" + freeName)), otherBytes);
  EXPECT_TRUE(Messages(lmNotice).contains(u8("    Файл %1 помещен в архив под именем %2: в архиве уже есть другой файл с именем %1.")
                                               .arg(name, freeName)))
      << Messages().join(u'\n').toStdString();

  // The second content again, under another number: known by its hash, not applied.
  const QString renumbered = FileName(22);
  dir.write("in/" + renumbered, otherBytes);
  progress.clear();
  EXPECT_FALSE(listener->ProcessFile(dir.file("in/" + renumbered)));
  EXPECT_EQ(Args("MAIL_LOADRAWTEXT").size(), 2) << "the same content is applied once";
  EXPECT_TRUE(InFolder("arch", renumbered));
  EXPECT_TRUE(Messages(lmNotice).contains(u8("Файл ") + renumbered + u8(" уже загружен, повторно не обрабатывается.")))
      << Messages().join(u'\n').toStdString();
}

}  // namespace
