// The contract readers: stamp pairs, the exchange's receipt, the outside signature service's
// signatures with their act, the procurement portal's JSON contract and its base64. The
// containers are made by the real adapter library. These tests run once more under
// AddressSanitizer (printserver_asan_tests), where a scan past the data's end fails the run.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/codec.h"
#include "common/format.h"
#include "common/packing.h"
#include "common/process_fake.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "printserver/answer_form.h"
#include "printserver/contract_data.h"
#include "printserver/contract_readers.h"
#include "printserver/main_form.h"
#include "printserver/test_pdf.h"
#include "printserver/work_files.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::TfrmMain;
using Card = testsupport::EnvelopeCard;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stamp line as the stamp page shows it: label in the first 30 characters.
QString pair(const QString& label, const QString& value) { return (u' ' + label).leftJustified(30) + value; }

QString words(int count, int length, char first = 'a') {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QString(length, QChar(first + i % 26));
  return out.join(u' ');
}

TEST(StampPairs, LabelsAndValuesAreCutIntoThreePartsAtMost) {
  const QString label40 = QStringLiteral("aaaaaaaaaa bbbbbbbbb ccccccccc ddddddddd");
  const QString value130 = words(12, 9) + QStringLiteral(" mmmmmmmmmm");
  const struct {
    const char* name;
    QString label, value;
    QStringList lines;
  } rows[] = {
      {"a label and a value that fit", QStringLiteral("Дата торгов"), QStringLiteral("14.11.2023"),
       {QStringLiteral(" Дата торгов                  14.11.2023")}},
      {"a label of 40 characters and a value of 130",
       label40,
       value130,
       {pair(QStringLiteral("aaaaaaaaaa bbbbbbbbb"), words(6, 9)),
        pair(QStringLiteral("ccccccccc ddddddddd"), words(6, 9, 'g')), pair(QString(), QStringLiteral("mmmmmmmmmm"))}},
      {"a value longer than three parts is cut after the third",
       QStringLiteral("Покупатель"),
       words(20, 9),
       {pair(QStringLiteral("Покупатель"), words(6, 9)), pair(QString(), words(6, 9, 'g')),
        pair(QString(), words(6, 9, 'm'))}},
      {"a break with no blank within the width", QStringLiteral("Номер"), QString(70, u'x'),
       {pair(QStringLiteral("Номер"), QString(60, u'x')), pair(QString(), QString(10, u'x'))}},
      {"an empty value", QStringLiteral("Продавец"), QString(), {QStringLiteral(" Продавец").leftJustified(30)}},
  };
  for (const auto& row : rows) {
    QStringList lines;
    brinly::AddStampPair(lines, row.label, row.value);
    EXPECT_EQ(lines, row.lines) << row.name;
  }
  EXPECT_EQ(brinly::SplitStampText(QStringLiteral("  padded  "), 27), (std::array<QString, 3>{QStringLiteral("padded"), {}, {}}));
  // A blank right after the width still breaks there.
  EXPECT_EQ(brinly::SplitStampText(QString(27, u'a') + QStringLiteral(" b"), 27),
            (std::array<QString, 3>{QString(27, u'a'), QStringLiteral("b"), {}}));
}

TEST(Base64Decode, StopsWithTheGroupOfTheFirstCharacterOutsideTheAlphabet) {
  const struct {
    QByteArray text, bytes;
  } rows[] = {
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJDQUJD", "ABCABC"},
      {"QUJD\nQUJ", QByteArray("ABC\0", 4)},  // in the first place: the byte of no bits read
      {"QUJDQ\nJD", "ABC@"},                  // in the second place: the bits of "Q"
      {"QUJDQU\nD", "ABCA"},                  // in the third place: one byte
      {"QUJDQUJ\n", "ABCAB"},                 // in the fourth place: two bytes
      {"", ""},
      {"QUJ", ""},
      {"QUJDQ", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(TfrmMain::Base64Decode(row.text), row.bytes) << row.text.toStdString();
}

TEST(ReadXmlAttribute, TakesTheValueUpToItsClosingQuote) {
  const QString element = QStringLiteral(
      "signer=\"Петров\" position=\"Директор &quot;Ромашки&quot;\" filename=\"x\" name=\"ООО\">текст\r\n</");
  EXPECT_EQ(brinly::ReadXmlAttribute(element, QStringLiteral("signer")), QStringLiteral("Петров"));
  EXPECT_EQ(brinly::ReadXmlAttribute(element, QStringLiteral("position")), QStringLiteral("Директор \"Ромашки\""));
  EXPECT_EQ(brinly::ReadXmlAttribute(element, QStringLiteral("name")), QStringLiteral("ООО")) << "not filename's value";
  EXPECT_EQ(brinly::ReadXmlAttribute(element, QStringLiteral("signtime")), QString());
  EXPECT_THROW(brinly::ReadXmlAttribute(QStringLiteral("name=\"open"), QStringLiteral("name")), brinly::EContractFormatError);
}

class Contracts : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("program"))));
    SetProgramFolder(dir.file(QStringLiteral("program")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(QStringLiteral("cache"))));
    clock.set(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    main.SetClock(&clock);
    main.SetPause([this](int ms) { clock.advanceMs(ms); });
    previousNotice = brinly::SetNoticeHandler([this](const QStringList& lines) { notices.append(lines); });
  }
  void TearDown() override {
    brinly::SetNoticeHandler(previousNotice);
    qputenv("XDG_CACHE_HOME", savedCache);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }
  static QString work() { return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/Brinly/"); }

  struct Result {
    QStringList stamp, extra;
    QString mainPath, docPath;
  };
  Result prepare(const Card& card, const QString& name, const QByteArray& data, int signatures = 0) {
    QByteArray text = testsupport::MakeEnvelope(AdapterLibrary(), card, name, data);
    text = testsupport::WithSignatures(
        text, testsupport::SignedFixture(), signatures);
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    Result r;
    main.PrepareEDoc(stream, r.stamp, r.mainPath, r.docPath, r.extra);
    return r;
  }

  testsupport::TempDir dir;
  ManualClock clock;
  TfrmMain main;
  QList<QStringList> notices;
  brinly::NoticeHandler previousNotice;
  QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
};

// ---- The exchange's receipt (view code 8) ------------------------------------------------------

QByteArray packed(const QByteArray& document) {
  QByteArray in = document, out;
  QBuffer source(&in), dest(&out);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  CSMimeEncodeAndPack(source, dest);
  return out;
}

QByteArray receipt(const QString& fileName, const QByteArray& document) {
  const QString signature = QStringLiteral(
      "<Signature><NameOrg>%1</NameOrg><Dealer>Иванов И.И.</Dealer><DateTimeSign>01.02.2026 10:00</DateTimeSign>"
      "<NumCert>%2</NumCert><PublisherCert>РУЦ</PublisherCert><StatusCert>Действителен</StatusCert>"
      "<StatusSign>Подпись верна</StatusSign></Signature>");
  const QString text =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ContractReceipt>\r\n<EDocFile FileName=\"%1\">").arg(fileName) +
      QString::fromLatin1(packed(document)) +
      QStringLiteral(
          "</EDocFile>\r\n<Receipt><NameExchange>Квитанция о регистрации</NameExchange><NameFile>%1</NameFile>"
          "<NumDogReg>Б-15</NumDogReg><DateReg>02.02.2026</DateReg><DateAuction>01.02.2026</DateAuction>"
          "<NumDog>7</NumDog><Customer>ГУ «Школа № 5»</Customer><CustomerClient/><Seller>ООО «Бумага»</Seller></Receipt>\r\n"
          "<Signatures>")
          .arg(fileName) +
      signature.arg(QStringLiteral("ГУ «Школа № 5»"), QStringLiteral("0001")) +
      signature.arg(QStringLiteral("ООО «Бумага»"), QStringLiteral("0002")) +
      QStringLiteral("</Signatures>\r\n<Trailer><Note>остаток квитанции</Note></Trailer>\r\n</ContractReceipt>");
  return win1251::fromUnicode(text);
}

TEST_F(Contracts, AnExchangeReceiptUnpacksItsDocumentAndListsItsPairs) {
  RecordingProcessLayer processes;
  const QByteArray pdf = brinly_test::MakePdf(1);
  const Result r = prepare({.viewCode = 8}, QStringLiteral("receipt.xml"), receipt(QStringLiteral("../Договор 7.pdf"), pdf));
  EXPECT_EQ(r.docPath, work() + QStringLiteral("Договор 7.pdf")) << "the name stays in the working folder";
  EXPECT_EQ(readAll(r.docPath), pdf);
  EXPECT_EQ(r.mainPath, work() + QStringLiteral("receipt.xml"));
  EXPECT_TRUE(processes.calls.isEmpty()) << "the document is printed, not viewed";

  QStringList expected = {
      pair(QStringLiteral("Наименование электронного"), QStringLiteral("Квитанция о регистрации")),
      pair(QStringLiteral("документа"), QString()),
      pair(QStringLiteral("Регистрационный номер"), QStringLiteral("Б-15")),
      pair(QStringLiteral("договора на Бирже"), QString()),
      pair(QStringLiteral("Дата регистрации договора"), QStringLiteral("02.02.2026")),
      pair(QStringLiteral("на Бирже"), QString()),
      pair(QStringLiteral("Дата торгов"), QStringLiteral("01.02.2026")),
      pair(QStringLiteral("Номер договора"), QStringLiteral("7")),
      pair(QStringLiteral("Покупатель"), QStringLiteral("ГУ «Школа № 5»")),
      pair(QStringLiteral("Клиент покупателя"), QString()),
      pair(QStringLiteral("Продавец"), QStringLiteral("ООО «Бумага»")),
  };
  for (const auto& [org, cert] : {std::pair{QStringLiteral("ГУ «Школа № 5»"), QStringLiteral("0001")},
                                  std::pair{QStringLiteral("ООО «Бумага»"), QStringLiteral("0002")}}) {
    expected << QString() << pair(QStringLiteral("Наименование предприятия"), org)
             << pair(QStringLiteral("Уполномоченный"), QStringLiteral("Иванов И.И.")) << pair(QStringLiteral("представитель"), QString())
             << pair(QStringLiteral("Дата подписания"), QStringLiteral("01.02.2026 10:00"))
             << pair(QStringLiteral("№ сертификата"), cert) << pair(QStringLiteral("Издатель сертификата"), QStringLiteral("РУЦ"))
             << pair(QStringLiteral("Статус сертификата"), QStringLiteral("Действителен"))
             << pair(QStringLiteral("Статус подписи"), QStringLiteral("Подпись верна"));
  }
  EXPECT_EQ(r.extra, expected);

  // A document of another kind gets no lines and goes to the viewer with the receipt.
  const Result zip = prepare({.viewCode = 8}, QStringLiteral("receipt2.xml"), receipt(QStringLiteral("docs.zip"), "PK"));
  EXPECT_TRUE(zip.extra.isEmpty());
  EXPECT_EQ(readAll(zip.docPath), QByteArray("PK"));
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments, QStringList{QStringLiteral("-FI") + work() + QStringLiteral("receipt2.xml")});
}

// ---- Exchange signatures (kinds 212, 213 and view code 10) -------------------------------------

QByteArray exchangeSignatures(const QString& text, bool withAct) {
  QString xml = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Signatures>\r\n"
                    "<Signature signer=\"Петров П.П.\" position=\"Директор &quot;ООО Ромашка&quot;\" "
                    "signtime=\"2024-03-05T10:20:30+03:00\" name=\"ООО &quot;Ромашка&quot;\">%1\r\n</Signature>\r\n"
                    "<Signature signer=\"Сидоров С.С.\" position=\"\" signtime=\"2024-03-06 11:00:00\" name=\"ИП Сидоров\">"
                    "короткая\r\n</Signature>\r\n")
                    .arg(text);
  if (withAct) xml += QStringLiteral("<Data>") + QString::fromLatin1(PackBytes(brinly_test::MakePdf(1, QStringLiteral("Акт")), false)) +
                      QStringLiteral("</Data>\r\n");
  return (xml + QStringLiteral("</Signatures>")).toUtf8();
}

TEST_F(Contracts, ExchangeSignaturesGiveTheirLinesAndTheAct) {
  dir.write(QStringLiteral("program/Brinly.ini"), win1251::fromUnicode(QStringLiteral("[Common]\nSignServiceDomain=sign.example.by\n")));
  // 90 characters with a tab, which the line shows as a blank.
  const QString text = QStringLiteral("MEUCIQ\tD") + QString(82, u'x');
  const struct {
    const char* name;
    Card card;
    QString label;
    QString act;
  } rows[] = {
      {"kind 212", {.kind = 212}, QStringLiteral("ЭЦП НЦЭУ"), QStringLiteral("Акт_НЦЭУ.pdf")},
      {"kind 213", {.kind = 213}, QStringLiteral("ЭЦП ГосСУОК (сервис sign.example.by)"), QStringLiteral("Акт_ЮЗЕДО.pdf")},
      {"view code 10", {.kind = 1, .viewCode = 10}, QStringLiteral("ЭЦП ГосСУОК"), QStringLiteral("Акт.pdf")},
  };
  for (const auto& row : rows) {
    const Result r = prepare(row.card, QStringLiteral("signs.xml"), exchangeSignatures(text, true));
    const QString composed = row.label + QStringLiteral(": MEUCIQ D") + QString(82, u'x');
    QStringList expected = {composed.left(80)};
    if (composed.size() > 80) expected << composed.mid(80);
    expected << QStringLiteral("2024-03-05 10:20:30 Петров П.П.") << QStringLiteral("Директор \"ООО Ромашка\"")
             << QStringLiteral("ООО \"Ромашка\"") << QString() << row.label + QStringLiteral(": короткая")
             << QStringLiteral("2024-03-06 11:00:00 Сидоров С.С.") << QStringLiteral("ИП Сидоров") << QString();
    EXPECT_EQ(r.extra, expected) << row.name;
    EXPECT_EQ(r.docPath, work() + row.act) << row.name;
    EXPECT_EQ(r.mainPath, work() + row.act) << row.name;
    EXPECT_TRUE(readAll(r.docPath).startsWith("%PDF")) << row.name;
  }
  // The label of kind 212 with the text of 90 characters: 100 characters in lines of 80 and 20.
  const Result r212 = prepare({.kind = 212}, QStringLiteral("signs.xml"), exchangeSignatures(text, true));
  EXPECT_EQ(r212.extra[0].size(), 80);
  EXPECT_EQ(r212.extra[1].size(), 20);
  // Without the setting the service's part of the label is left out.
  QFile::remove(dir.file(QStringLiteral("program/Brinly.ini")));
  EXPECT_TRUE(prepare({.kind = 213}, QStringLiteral("signs.xml"), exchangeSignatures(QStringLiteral("z"), true))
                  .extra[0] == QStringLiteral("ЭЦП ГосСУОК: z"));
  EXPECT_TRUE(notices.isEmpty());

  // Without the act: the notice, and nothing to print.
  const Result none = prepare({.kind = 212}, QStringLiteral("signs.xml"), exchangeSignatures(text, false));
  EXPECT_TRUE(none.mainPath.isEmpty());
  EXPECT_TRUE(main.AttachmentPath.isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], QStringList({QString(), QStringLiteral("  Файл signs.xml"), QStringLiteral(" Во вложенном XML отсутствует тег <Data>"),
                                     QString(), QStringLiteral("     Невозможно сформировать внешнее представление.")}));
}

// ---- The procurement portal's JSON contract ---------------------------------------------------

QByteArray jsonContract(const QString& fileName, const QByteArray& document, const QString& dsi) {
  return QStringLiteral(
             "{\"contractData\": {\"link\":\"https://portal/1\", \"link\":\"https://portal/2\", \"name\":\"Договор поставки\", "
             "\"description\": \"Поставка бумаги\", \"signers\": [{\"name\": \"Иванов И.И.\", \"position\": \"Директор\", "
             "\"dateTime\": \"1700000000123\", \"dsi\": \"%1\"}, {\"name\": \"Петрова А.А.\", \"position\": \"Главный "
             "бухгалтер\", \"dateTime\": \"1700003600\", \"dsi\": \"MEQ\"}], \"document\": {\"link\":\"https://portal/3\", "
             "\"filename\": \"%2\", \"data\": \"%3\"}}}")
      .arg(dsi, fileName, QString::fromLatin1(document.toBase64()))
      .toUtf8();
}

TEST_F(Contracts, AProcurementContractGivesItsDocumentAndItsSigners) {
  RecordingProcessLayer processes;
  const QString dsi = QString(70, u'a') + QString(70, u'b') + QString(10, u'c');
  const QByteArray pdf = brinly_test::MakePdf(1);
  const qint64 before = clock.now().toMSecsSinceEpoch();
  const Result r = prepare({.kind = 198}, QStringLiteral("contract.json"), jsonContract(QStringLiteral("Договор №5.pdf"), pdf, dsi), 2);
  EXPECT_EQ(clock.now().toMSecsSinceEpoch() - before, 3 * 500) << "before the reading and for each signer";
  EXPECT_EQ(r.extra, QStringList({QString(), QStringLiteral("Имя файла документа :Договор №5.pdf"), QString(),
                                  QStringLiteral("ЭЦП ГИАС:") + QString(70, u'a'), QString(70, u'b'),
                                  QStringLiteral("15.11.2023 1:13:20 Иванов И.И."), QStringLiteral("Директор"),
                                  QStringLiteral("ЭЦП ГИАС:MEQ"), QStringLiteral("15.11.2023 2:13:20 Петрова А.А."),
                                  QStringLiteral("Главный бухгалтер")}));
  EXPECT_EQ(r.docPath, work() + QStringLiteral("Договор №5.pdf"));
  EXPECT_EQ(readAll(r.docPath), pdf);
  EXPECT_TRUE(processes.calls.isEmpty());
  // The container's stamp begins with a signature: its first three lines go to its end.
  QStringList stamp;
  {
    brinly::TEDocument doc;
    doc.LoadFromBytes(testsupport::WithSignatures(
        testsupport::MakeEnvelope(AdapterLibrary(), {.kind = 198}, QStringLiteral("c.json"), "x"),
        testsupport::SignedFixture(), 2));
    doc.GetStampLines(stamp);
  }
  ASSERT_GT(stamp.size(), 3);
  ASSERT_TRUE(stamp[0].contains(QStringLiteral("ЭЦП:")));
  EXPECT_EQ(r.stamp, stamp.mid(3) + stamp.mid(0, 3));
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Contracts, ProcurementDocumentsOfOtherKindsAndBrokenTexts) {
  RecordingProcessLayer processes;
  // An ".odt" is accepted; a ".zip" is written and told, and the job goes on.
  const Result odt = prepare({.viewCode = 9}, QStringLiteral("c.json"), jsonContract(QStringLiteral("d.odt"), "odt", QStringLiteral("s")));
  EXPECT_EQ(readAll(odt.docPath), QByteArray("odt"));
  EXPECT_TRUE(notices.isEmpty());
  const Result zip = prepare({.kind = 199}, QStringLiteral("c.json"), jsonContract(QStringLiteral("d.zip"), "zip", QStringLiteral("s")));
  EXPECT_EQ(readAll(zip.docPath), QByteArray("zip"));
  EXPECT_FALSE(zip.mainPath.isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.takeFirst(), QStringList({QString(), QStringLiteral("Вложенный файл c.json"),
                                              QStringLiteral("имеет неподходящее расширение - .ZIP"), QString(),
                                              QStringLiteral("       Сформировать внешнее представление не удалось.")}));
  // A name that climbs out of the working folder stays inside it. (The Word document then
  // goes to a converter that makes nothing of it.)
  dir.write(QStringLiteral("program/Brinly.ini"), "[Common]\nOffice=/bin/false\n");
  testsupport::MessageBoxAnswerer boxes;
  const Result climb = prepare({.kind = 208}, QStringLiteral("c.json"), jsonContract(QStringLiteral("../x.docx"), "doc", QStringLiteral("s")));
  EXPECT_EQ(climb.docPath.left(work().size()), work());
  EXPECT_EQ(QFileInfo(climb.docPath).fileName(), QStringLiteral("x.docx"));
  notices.clear();

  // Without the key contractData: the notice, and nothing to print.
  const Result none = prepare({.kind = 209}, QStringLiteral("c.json"), "{\"other\": 1}");
  EXPECT_TRUE(none.mainPath.isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], QStringList({QString(), QStringLiteral("  Файл c.json"),
                                     QStringLiteral(" Документ JSON неверен (отсутствует тег \"contractData\""), QString(),
                                     QStringLiteral("         Невозможно сформировать внешнее представление.")}));

  // Texts cut short end the job with an error, and nothing is read past their end.
  const QByteArray whole = jsonContract(QStringLiteral("d.pdf"), "pdf", QStringLiteral("s"));
  const struct {
    const char* name;
    QByteArray text;
  } cut[] = {
      {"after the key filename", whole.left(whole.indexOf("\"filename\"") + 10)},
      {"before the key data", whole.left(whole.indexOf("\"data\""))},
      {"inside the data", whole.left(whole.indexOf("\"data\"") + 8)},
      {"inside the signers", whole.left(whole.indexOf("\"dsi\"") + 3)},
      {"a signing time that is no number",
       QByteArray(whole).replace("1700000000123", "17000x0000")},
  };
  for (const auto& row : cut) {
    EXPECT_THROW(prepare({.kind = 210}, QStringLiteral("c.json"), row.text), std::runtime_error) << row.name;
  }
  // The same for the other readers.
  EXPECT_THROW(prepare({.viewCode = 8}, QStringLiteral("r.xml"), "<EDocFile FileName=\"a.pdf"), brinly::EContractFormatError);
  EXPECT_THROW(prepare({.kind = 212}, QStringLiteral("s.xml"), "<Signature signer=\"a\">x"), brinly::EContractFormatError);
  EXPECT_THROW(prepare({.kind = 212}, QStringLiteral("s.xml"), "<Data>QUJD"), brinly::EContractFormatError);
}

}  // namespace
