// The print server's envelope reader on containers made by the real adapter library, and its
// stamp lines.
#include "printserver/edocument.h"

#include <gtest/gtest.h>

#include "common/codec.h"
#include "common/edoc_envelope.h"
#include "common/packing.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "printserver/adapter_binding.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::TEDocument;
using Card = testsupport::EnvelopeCard;

const QStringList kSign1 = {QStringLiteral(" ЭЦП: MEUCIQDsign1"),
                            QStringLiteral(" 04.03.2026 05:06:07 Иванова Анна Петровна Главный бухгалтер"),
                            QStringLiteral(" ГУ «Школа № 5»Отдел образования"), QString()};
const QStringList kSign2 = {QStringLiteral(" ЭЦП: MEUCIQDsign2"), QStringLiteral(" 05.03.2026 10:11:12 Петров Олег Руководитель"),
                            QStringLiteral(" ГУ «Школа № 5»"), QString()};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
  }
  void TearDown() override { FreeAdapterLibrary(); }

  QByteArray container(const Card& card, const QString& fileName = QStringLiteral("a.pdf"),
                       const QByteArray& data = "%PDF") const {
    return testsupport::MakeEnvelope(AdapterLibrary(), card, fileName, data);
  }
  static TEDocument read(const QByteArray& bytes) {
    TEDocument doc;
    doc.LoadFromBytes(bytes);
    return doc;
  }
};

struct Answer {
  const char* element;  // ConfirmationDoc, NotConfirmationDoc or none
  QString number, date, fullName = QStringLiteral("Сидорова А.А."), note = QStringLiteral("неверный счет");
};

QByteArray answerXml(const Answer& a) {
  if (!a.element) return {};
  const QString text = QStringLiteral("<%1><DocNumber> %2 </DocNumber><GetDate>%3</GetDate><UserCode> 77 </UserCode>"
                                      "<FullName>%4</FullName><Note>%5</Note><TreasuryName>Отделение</TreasuryName></%1>")
                           .arg(QString::fromLatin1(a.element), a.number, a.date, a.fullName, a.note);
  return win1251::fromUnicode(text);
}

TEST_F(Reader, StampLinesOfAnswersAndSignatures) {
  const QString n = QStringLiteral("12"), d = QStringLiteral("03.02.2026");
  const QString addressee = QStringLiteral("ГУ «Школа № 5»"), sender = QStringLiteral("Казначейство № 1");
  const QString accepted = QStringLiteral("Сообщает, что ваш документ №12 принят к исполнению");
  const QString acceptedOn = QStringLiteral("Дата принятия к исполнению 03.02.2026");
  const QString refused = QStringLiteral("Сообщает, что ваш документ №12 не принят к исполнению по причине:");
  const QString refusedOn = QStringLiteral("Дата отказа в принятии 03.02.2026");
  const QString worker = QStringLiteral("Номер уполномоченного работника в Ostrel 77 (Сидорова А.А.)");
  const QString reason = QStringLiteral("неверный счет");
  const QString a221 = QStringLiteral("Справка с номером 12 согласована:");
  const QString b221 = QStringLiteral("Справка с номером 03.02.2026 утверждена:");
  const QString blank = QStringLiteral(" ");
  const QString none;
  const auto join = [](std::initializer_list<QStringList> parts) {
    QStringList all;
    for (const QStringList& p : parts) all << p;
    return all;
  };
  const QStringList acceptedTo = {addressee, accepted, acceptedOn, worker, none};
  const QStringList refusedTo = {addressee, refused, reason, refusedOn, worker, none};

  const struct {
    const char* name;
    Answer answer;
    int signatures;
    Card card;
    QStringList expected;
  } rows[] = {
      {"accepted, no signatures", {"ConfirmationDoc", n, d}, 0, {}, acceptedTo},
      {"accepted, one signature, sender 22000",
       {"ConfirmationDoc", n, d},
       1,
       {.senderDomain = 22000},
       join({{none, blank}, kSign1, {sender, accepted, acceptedOn, worker, none}, {none, blank}})},
      {"accepted, two signatures", {"ConfirmationDoc", n, d}, 2, {}, join({{none, blank}, kSign1, acceptedTo, {none, blank}, kSign2})},
      {"refused, two signatures", {"NotConfirmationDoc", n, d}, 2, {}, join({{none, blank}, kSign1, refusedTo, {none, blank}, kSign2})},
      {"refused, no signatures, sender 22000 without a name",
       {"NotConfirmationDoc", n, d},
       0,
       {.senderDomain = 22000, .senderOrg = QString()},
       {refused, reason, refusedOn, worker, none}},
      {"221 refused, two signatures", {"NotConfirmationDoc", n, d}, 2, {.kind = 221}, join({{a221, blank}, kSign1, {b221, blank}, kSign2})},
      {"221 accepted, no signatures", {"ConfirmationDoc", n, d}, 0, {.kind = 221}, acceptedTo},
      {"221 without a number", {"ConfirmationDoc", {}, d}, 1, {.kind = 221}, join({kSign1, {b221, blank}})},
      {"no number and no date",
       {"ConfirmationDoc", {}, {}},
       1,
       {},
       join({kSign1,
             {addressee, QStringLiteral("Сообщает, что ваш документ № принят к исполнению"),
              QStringLiteral("Дата принятия к исполнению "), worker, none}})},
      {"no worker's name",
       {"ConfirmationDoc", n, {}, QString()},
       0,
       {},
       {addressee, accepted, QStringLiteral("Дата принятия к исполнению "),
        QStringLiteral("Номер уполномоченного работника в Ostrel 77"), none}},
      {"no answer, two signatures", {nullptr, {}, {}}, 2, {}, join({kSign1, kSign2})},
      {"no answer, no signatures", {nullptr, {}, {}}, 0, {}, {}},
  };
  for (const auto& row : rows) {
    QByteArray doc = container(row.card);
    if (const QByteArray tag = answerXml(row.answer); !tag.isEmpty()) doc = testsupport::AddTag(AdapterLibrary(), doc, tag);
    ASSERT_FALSE(doc.isEmpty()) << row.name;
    doc = testsupport::WithSignatures(doc, testsupport::SignedFixture(), row.signatures);
    QStringList lines = {QStringLiteral("kept")};
    read(doc).GetStampLines(lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("kept")}) + row.expected) << row.name;
  }
}

TEST_F(Reader, RefusalWinsAndTheAnswerMayBeWrapped) {
  const QByteArray tag = "<Answers>" + answerXml({"ConfirmationDoc", QStringLiteral("1"), {}}) +
                         answerXml({"NotConfirmationDoc", QStringLiteral("2"), {}}) + "</Answers>";
  const TEDocument doc = read(testsupport::AddTag(AdapterLibrary(), container({}), tag));
  QStringList lines;
  doc.GetStampLines(lines);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[1], QStringLiteral("Сообщает, что ваш документ №2 не принят к исполнению по причине:"));
}

TEST(ReasonLines, CutAsTheStampCutsThem) {
  const QString x = QStringLiteral("ж");
  const auto run = [&](int n) { return x.repeated(n); };
  EXPECT_EQ(brinly::SplitReasonLines(run(89)), QStringList{run(89)});
  // 90 characters with blanks only before position 83: one line.
  const QString early = run(40) + u' ' + run(49);
  EXPECT_EQ(brinly::SplitReasonLines(early), QStringList{early});
  const QString blank86 = run(85) + u' ' + run(9);
  EXPECT_EQ(brinly::SplitReasonLines(blank86), QStringList({run(85) + u' ', run(9)}));
  // 400 characters: the rest is limited to 255 characters at each cut, so the end is lost.
  const QString long400 = run(85) + u' ' + run(83) + u' ' + run(230);
  ASSERT_EQ(long400.size(), 400);
  EXPECT_EQ(brinly::SplitReasonLines(long400), QStringList({run(85) + u' ', run(83) + u' ', run(90), run(81)}));
  EXPECT_EQ(brinly::SplitReasonLines(QString()), QStringList{QString()});
}

TEST_F(Reader, CardDataNameAndSignatures) {
  const QByteArray doc =
      testsupport::WithSignatures(container({.kind = 27}, QStringLiteral("отчет.qrp"), "report"), testsupport::SignedFixture(), 2);
  const TEDocument e = read(doc);
  EXPECT_EQ(e.Header, QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  EXPECT_EQ(e.Card.DocType.DocTypeId, 27);
  EXPECT_EQ(e.Data, QByteArray("report"));
  EXPECT_EQ(e.AttachmentName, QStringLiteral("отчет.qrp"));
  EXPECT_EQ(e.SignInfo.Signs.count(), 2);
  EXPECT_TRUE(e.ConfirmationXml.isEmpty());

  // A name of 60 characters before its extension: 50 of them in upper case, the extension kept.
  const QString stem = QStringLiteral("абв").repeated(20);
  const TEDocument longName = read(container({}, stem + QStringLiteral(".pdf")));
  EXPECT_EQ(longName.AttachmentName, QStringLiteral("АБВ").repeated(20).left(50) + QStringLiteral(".pdf"));
  EXPECT_EQ(brinly::ShortenAttachmentName(QStringLiteral("a").repeated(50) + QStringLiteral(".pdf")),
            QStringLiteral("a").repeated(50) + QStringLiteral(".pdf"));

  // The two additions of TEDocAdd, in order.
  QByteArray two = testsupport::AddTag(AdapterLibrary(), container({}), "<First>1</First>");
  two = testsupport::AddTag(AdapterLibrary(), two, "<Second>2</Second>");
  const TEDocument added = read(two);
  EXPECT_TRUE(added.ConfirmationXml.startsWith("<First>")) << added.ConfirmationXml.constData();
  EXPECT_TRUE(added.SecondAdditionXml.startsWith("<Second>")) << added.SecondAdditionXml.constData();
}

QByteArray packedContainer(const QByteArray& data, bool asCData) {
  QByteArray inner = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Root><Head>x</Head><FileData>" +
                     PackBytes(EncodeBase64Lines(data), true) + "</FileData></Root>";
  QByteArray held;
  if (asCData) {
    held = "<![CDATA[" + inner + "]]>";
  } else {
    held = "<Data>";
    AppendXmlText(held, win1251::toUnicode(inner));
    held += "</Data>";
  }
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><TEDoc><EDocInfo><DocType><DocTypeId>5</DocTypeId></DocType>"
         "</EDocInfo><TEDocData>" + held + "</TEDocData></TEDoc>";
}

TEST_F(Reader, PackedFormGivesItsDataAndNoName) {
  const QByteArray data = win1251::fromUnicode(QStringLiteral("данные отчета\r\n")).repeated(50);
  for (const bool cdata : {false, true}) {
    const TEDocument e = read(packedContainer(data, cdata));
    EXPECT_EQ(e.Data, data) << cdata;
    EXPECT_TRUE(e.AttachmentName.isEmpty());
    EXPECT_EQ(e.Card.DocType.DocTypeId, 5);
  }
}

TEST_F(Reader, WhatIsNoContainerRaises) {
  for (const QByteArray& bad : {QByteArray("no xml"), QByteArray("<Other><EDocInfo/></Other>"), QByteArray()}) {
    try {
      read(bad);
      ADD_FAILURE() << "no exception for " << bad.constData();
    } catch (const EEDocFormatError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Данный ФОРМАТ ЭД НЕ поддерживается!"));
    }
  }
  // An answer that is no XML ends the stamp.
  TEDocument doc = read(container({}));
  doc.ConfirmationXml = "<ConfirmationDoc>";
  QStringList lines;
  EXPECT_THROW(doc.GetStampLines(lines), XmlReadError);
}

TEST_F(Reader, AFailedLibraryCallEndsTheReading) {
  QByteArray doc = container({});
  const qsizetype start = doc.indexOf('>', doc.indexOf("<EDocData")) + 1;
  doc.replace(start, doc.indexOf("</EDocData>") - start, "eJw=");
  try {
    read(doc);
    ADD_FAILURE() << "no exception";
  } catch (const ECSException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка распаковки данных: данные повреждены"));
  }
}

TEST(PrintServerAdapter, BindsAllExportsOfTheLibraryInTheProgramFolder) {
  SetProgramFolder(testsupport::BinDir());
  {
    const brinly::PrintServerAdapter adapter;
    ASSERT_TRUE(AdapterLibrary().loaded());
    const VosselEntryPoints& e = AdapterLibrary().entries();
    int bound = 0;
    for (const void* p : testsupport::LibraryExports(e)) bound += p != nullptr;
    EXPECT_EQ(bound, 24);
  }
  EXPECT_FALSE(AdapterLibrary().loaded());
  SetProgramFolder(QString());
}

TEST(ReaderWithoutLibrary, GivesNoDataNameOrSignatures) {
  FreeAdapterLibrary();
  const Vossel lib(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
  const QByteArray doc = testsupport::WithSignatures(testsupport::MakeEnvelope(lib, {.kind = 7}, QStringLiteral("a.pdf"), "x"),
                                                     testsupport::SignedFixture(), 1);
  TEDocument e;
  e.LoadFromBytes(doc);
  EXPECT_EQ(e.Card.DocType.DocTypeId, 7);
  EXPECT_TRUE(e.Data.isEmpty());
  EXPECT_TRUE(e.AttachmentName.isEmpty());
  EXPECT_EQ(e.SignInfo.Signs.count(), 0);
}

}  // namespace
