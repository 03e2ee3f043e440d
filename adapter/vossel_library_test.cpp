// libvossel.so as the programs use it: loaded with dlopen by file name, exports bound by name.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdlib>
#include <thread>

#include "common/codec.h"
#include "common/cs_params.h"
#include "common/edoc_card.h"
#include "tools/testsupport/cryptostub_process.h"
#include "tools/testsupport/testsupport.h"

namespace {

using Pack = int32_t (*)(const char*, int32_t, char**, int32_t*);
using MakeDoc = int32_t (*)(const char*, const char*, int32_t, const char*, int32_t, char**, int32_t*);
using AddTag = int32_t (*)(const char*, int32_t, const char*, int32_t, char**, int32_t*);
using FileName = const char* (*)(const char*, int32_t);
using Crypto = int32_t (*)(const char*, int32_t, const char*, int32_t, char**, int32_t*);

const QStringList kExports = {
    "MimeEncodeAndPack", "MimeDecodeAndUnpack", "CreateXMLEDocCard", "CreateXMLEDoc", "CreateXMLEDocWithDlg",
    "AddTagToXMLEDoc", "ExtractDataFromXMLEDoc", "ExtractSignsFromXMLEDoc", "ExtractCardFromXMLEDoc", "EnCryptData",
    "DeCryptData", "SignData", "SignDataReestr", "VerifySignData", "CertData", "CrptKeysIdByUserId", "CertDataOnUserId",
    "RunTestMode", "EDocXmlFileName", "EDocDataFileName", "LoadXMLEDocToArchive", "XMLEDocFromArchive",
    "XMLEDocCryptStateUpd", "XMLEDocRelationToArchive"};

QString libraryPath() { return testsupport::BinDir() + QStringLiteral("/libvossel.so"); }

class Library {
 public:
  explicit Library(const QString& path = libraryPath()) {
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  template <class F>
  F fn(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

  // Calls an export of the packing shape and takes over its result block.
  int32_t call(const char* name, const QByteArray& in, QByteArray& out, int32_t len = -2) const {
    char* buf = nullptr;
    int32_t outLen = 0;
    const int32_t status = fn<Pack>(name)(in.constData(), len == -2 ? int32_t(in.size()) : len, &buf, &outLen);
    out = take(buf, outLen);
    return status;
  }

  static QByteArray take(char* buf, int32_t len) {
    QByteArray out(buf, buf && len > 0 ? len : 0);
    std::free(buf);
    return out;
  }

 private:
  void* handle_ = nullptr;
};

class VosselLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib.loaded()) << dlerror(); }
  Library lib;
};

TEST_F(VosselLibrary, ExportsExactlyTheEntryPointsAndTheFreeRoutine) {
  for (const QString& name : kExports) EXPECT_NE(lib.fn<void*>(name.toLatin1().constData()), nullptr) << name.toStdString();
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryPath()});
  ASSERT_TRUE(nm.waitForFinished(30000));
  // Functions only: the linker's own markers (_edata, _end, __bss_start) are no exports.
  QStringList functions;
  for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() >= 3 && (parts[1] == "T" || parts[1] == "W" || parts[1] == "i")) functions << QString::fromLatin1(parts[2]);
  }
  QStringList expected = kExports;
  expected << QStringLiteral("CSFreeBuffer");
  functions.sort();
  expected.sort();
  EXPECT_EQ(functions.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

QByteArray randomBytes(qsizetype n) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator g(11);
  for (auto& c : b) c = char(g.bounded(256));
  return b;
}

TEST_F(VosselLibrary, PackingRoundTrips) {
  const QByteArray text = QByteArray("Платёжное поручение № 1 от 01.01.2020; сумма 100,00\r\n").repeated(20000).left(1 << 20);
  const struct {
    const char* name;
    QByteArray data;
  } cases[] = {{"empty", {}}, {"one_byte", "x"}, {"random_1MB", randomBytes(1 << 20)}, {"text_1MB", text}};
  for (const auto& c : cases) {
    QByteArray packed, back;
    ASSERT_EQ(lib.call("MimeEncodeAndPack", c.data, packed), 0) << c.name;
    EXPECT_FALSE(packed.isEmpty()) << c.name;  // even nothing packs to a short text
    for (const QByteArray& line : packed.split('\n')) EXPECT_LE(line.size(), 77) << c.name;
    ASSERT_EQ(lib.call("MimeDecodeAndUnpack", packed, back), 0) << c.name;
    EXPECT_EQ(back, c.data) << c.name;
  }
}

TEST_F(VosselLibrary, DamagedInputGivesAFailureStatusAndText) {
  QByteArray packed, out;
  ASSERT_EQ(lib.call("MimeEncodeAndPack", QByteArray("payload ").repeated(1000), packed), 0);
  for (const QByteArray& bad : {packed.left(packed.size() / 2), QByteArray("@@@ not base64 but decodes to junk @@@"), QByteArray("eJw=")}) {
    EXPECT_EQ(lib.call("MimeDecodeAndUnpack", bad, out), -100);
    EXPECT_EQ(out, win1251::fromUnicode(u"Ошибка распаковки данных: данные повреждены"));
    EXPECT_EQ(lib.call("ExtractDataFromXMLEDoc", bad, out), -100);
  }
  // A negative length is no input.
  EXPECT_EQ(lib.call("MimeDecodeAndUnpack", packed, out, -5), 0);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(lib.call("MimeEncodeAndPack", packed, out, -1), 0);
  QByteArray empty;
  ASSERT_EQ(lib.call("MimeEncodeAndPack", {}, empty), 0);
  EXPECT_EQ(out, empty);
}

struct Envelope {
  QByteArray doc;
  int32_t status;
};

Envelope createEDoc(const Library& lib, const char* attrs, const QByteArray& data, const QByteArray& card) {
  char* buf = nullptr;
  int32_t len = 0;
  const int32_t status = lib.fn<MakeDoc>("CreateXMLEDoc")(attrs, data.constData(), int32_t(data.size()), card.constData(),
                                                           int32_t(card.size()), &buf, &len);
  return {Library::take(buf, len), status};
}

TEST_F(VosselLibrary, EnvelopeGivesBackDataCardAndFileName) {
  TEDocInfo card;
  card.SetDocNum(QStringLiteral("42"));
  card.DocType.DocTypeId = 1;
  card.Addressee.Domen.DomenId = 24000;
  card.DocSource.OrgInfo.SetOrgName(QStringLiteral("ООО \"Рога & копыта\""));
  const QByteArray cardXml = card.SaveToStream();
  const QByteArray data = randomBytes(5000);
  const struct {
    const char* attrs;
    const char* fileName;
  } cases[] = {{"FileName=a_b.pdf", "a_b.pdf"},
               {"\"FileName=a b.pdf\"", "a b.pdf"},
               {"FileName=a b.pdf", "a"},
               {"Kind=1,filename=x.txt,FileName=y.txt", "x.txt"},
               {"Other=1", ""},
               {nullptr, ""}};
  // The card alone, without a declaration, as the document bodies hand it over, reads the same.
  const Envelope bare = createEDoc(lib, "", data, card.SaveToString());
  QByteArray bareCard;
  ASSERT_EQ(lib.call("ExtractCardFromXMLEDoc", bare.doc, bareCard), 0);
  EXPECT_EQ(bareCard, cardXml);
  for (const auto& c : cases) {
    const Envelope e = createEDoc(lib, c.attrs, data, cardXml);
    ASSERT_EQ(e.status, 0) << c.attrs;
    QByteArray back;
    ASSERT_EQ(lib.call("ExtractDataFromXMLEDoc", e.doc, back), 0);
    EXPECT_EQ(back, data);
    QByteArray cardBack;
    ASSERT_EQ(lib.call("ExtractCardFromXMLEDoc", e.doc, cardBack), 0);
    EXPECT_EQ(cardBack, cardXml);
    EXPECT_STREQ(lib.fn<FileName>("EDocDataFileName")(e.doc.constData(), int32_t(e.doc.size())), c.fileName) << c.attrs;
  }
}

// The checksum of the mail packet format, written out from its definition.
quint32 referenceChecksum(const QByteArray& bytes) {
  quint32 table[256];
  for (quint32 i = 0; i < 256; ++i) {
    quint32 r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  quint32 v = 0;
  unsigned char buf[4] = {0, 0, 0, 0};
  for (qsizetype pos = 0; pos < bytes.size(); pos += 4) {
    for (qsizetype k = 0; k < 4 && pos + k < bytes.size(); ++k) buf[k] = uchar(bytes[pos + k]);
    quint32 r = 0xFFFFFFFFu;
    for (unsigned char b : buf) r = table[r >> 24] ^ (r << 8) ^ b;
    for (int s = 24; s >= 0; s -= 8) r = table[r >> 24] ^ (r << 8) ^ ((v >> s) & 0xFF);
    v = r;
  }
  return v;
}

TEST_F(VosselLibrary, XmlFileNameFromDomainAndChecksum) {
  TEDocInfo card;
  card.Addressee.Domen.DomenId = 24000;
  const Envelope e = createEDoc(lib, "FileName=a.txt", "data", card.SaveToStream());
  // The TEDocCommon element as the writer writes it alone: its lines without the envelope's indentation.
  const qsizetype from = e.doc.indexOf("<TEDocCommon");
  const qsizetype to = e.doc.indexOf("</TEDocCommon>") + qsizetype(qstrlen("</TEDocCommon>\r\n"));
  QByteArray element;
  for (const QByteArray& line : e.doc.mid(from, to - from).split('\n'))
    if (!line.isEmpty()) element += (line.startsWith(' ') ? line.mid(6) : line) + '\n';
  const QString crc = QStringLiteral("%1").arg(referenceChecksum(element), 8, 16, QLatin1Char('0')).toUpper();
  const auto name = lib.fn<FileName>("EDocXmlFileName");
  EXPECT_EQ(QString::fromLatin1(name(e.doc.constData(), int32_t(e.doc.size()))), QStringLiteral("E#24000#") + crc + QStringLiteral(".XML"));
  EXPECT_STREQ(name("no xml", 6), "E#0#00000000.XML");
  EXPECT_STREQ(name(nullptr, -1), "E#0#00000000.XML");
  const char* first = lib.fn<FileName>("EDocDataFileName")("<r/>", 4);
  EXPECT_STREQ(first, "");
  EXPECT_STREQ(name("<TEDoc/>", 8), "E#0#00000000.XML");
}

TEST_F(VosselLibrary, AddTagToEnvelope) {
  const Envelope e = createEDoc(lib, "FileName=a.txt", "data", {});
  const auto add = lib.fn<AddTag>("AddTagToXMLEDoc");
  char* sentinel = reinterpret_cast<char*>(0x1);
  char* buf = sentinel;
  int32_t len = 77;
  const QByteArray noAdd = "<TEDoc><TEDocBody/></TEDoc>";
  ASSERT_EQ(add(noAdd.constData(), int32_t(noAdd.size()), "<x/>", 4, &buf, &len), 0);
  EXPECT_EQ(buf, sentinel);
  EXPECT_EQ(len, 77);
  buf = nullptr;
  ASSERT_EQ(add(e.doc.constData(), int32_t(e.doc.size()), "<x", 2, &buf, &len), 0);
  EXPECT_EQ(len, 0);
  const QByteArray tag = " <Note Kind=\"1\">text</Note> ";
  ASSERT_EQ(add(e.doc.constData(), int32_t(e.doc.size()), tag.constData(), int32_t(tag.size()), &buf, &len), 0);
  const QByteArray out = Library::take(buf, len);
  EXPECT_TRUE(out.contains("<TEDocAdd Id=\"AddBox\">\r\n      <Note Kind=\"1\">text</Note>\r\n    </TEDocAdd>")) << out.toStdString();
  QByteArray data;
  ASSERT_EQ(lib.call("ExtractDataFromXMLEDoc", out, data), 0);
  EXPECT_EQ(data, "data");
}

TEST_F(VosselLibrary, DefaultCardAndEnvelopeWithoutArguments) {
  QByteArray card;
  char* buf = nullptr;
  int32_t len = 0;
  ASSERT_EQ(lib.fn<int32_t (*)(const char*, int32_t, char**, int32_t*)>("CreateXMLEDocCard")(nullptr, 0, &buf, &len), 0);
  card = Library::take(buf, len);
  TEDocInfo fresh;
  EXPECT_EQ(card, fresh.SaveToStream());
  ASSERT_EQ(lib.fn<int32_t (*)(const char*, char**, int32_t*)>("CreateXMLEDocWithDlg")(nullptr, &buf, &len), 0);
  const QByteArray doc = Library::take(buf, len);
  EXPECT_TRUE(doc.contains("<EDocData Id=\"BodyBox\" FileName=\"\"/>"));
  QByteArray signs;
  EXPECT_EQ(lib.call("ExtractSignsFromXMLEDoc", "no xml", signs), 0);
  EXPECT_TRUE(signs.isEmpty());
  EXPECT_EQ(lib.call("ExtractCardFromXMLEDoc", "<a/>", signs), 0);
  EXPECT_TRUE(signs.isEmpty());
  // Signatures of a document with none: the empty list.
  ASSERT_EQ(lib.call("ExtractSignsFromXMLEDoc", doc, signs), 0);
  EXPECT_EQ(signs, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TSignInfo>\r\n\t<Signs>\r\n\t</Signs>\r\n</TSignInfo>");
}

TEST_F(VosselLibrary, CryptoExportsWithoutAServiceFailWithAText) {
  const auto sign = lib.fn<Crypto>("SignData");
  char* buf = nullptr;
  int32_t len = 0;
  EXPECT_EQ(sign("<Other/>", 8, "data", 4, &buf, &len), -104);
  EXPECT_EQ(Library::take(buf, len), win1251::fromUnicode(u"Ошибка в блоке параметров криптосервиса"));
  // Verifying needs no key password; with no service on a closed port the call fails with a text.
  TCSParams closed;
  closed.Port = 1;
  const QByteArray params = closed.ToXml();
  buf = nullptr;
  EXPECT_EQ(lib.fn<Crypto>("VerifySignData")(params.constData(), int32_t(params.size()), "data", 4, &buf, &len), -1);
  EXPECT_FALSE(Library::take(buf, len).isEmpty());
}

// The host decides whether it may be dumped and how large its core files may be: an
// undumpable host (the main program) and one with core files allowed (a print server's
// test) keep their settings through loading and calls.
TEST(VosselHost, KeepsItsDumpableSettingAndCoreLimitThroughTheLibrary) {
  for (int dumpable : {0, 1}) {
    ASSERT_EQ(prctl(PR_SET_DUMPABLE, dumpable, 0, 0, 0), 0);
    rlimit before{};
    getrlimit(RLIMIT_CORE, &before);
    {
      Library lib;
      ASSERT_TRUE(lib.loaded()) << dlerror();
      QByteArray out;
      lib.call("MimeEncodeAndPack", QByteArrayLiteral("data"), out);
      char* buf = nullptr;
      int32_t len = 0;
      lib.fn<Crypto>("SignData")("<Other/>", 8, "data", 4, &buf, &len);
      Library::take(buf, len);
    }
    EXPECT_EQ(prctl(PR_GET_DUMPABLE), dumpable);
    rlimit after{};
    getrlimit(RLIMIT_CORE, &after);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
  }
}

using Archive = int32_t (*)(const char*, int32_t, signed char, const char*, int32_t, char**, int32_t*);

// An envelope whose card nests 400,000 levels deep: 2.8 MB that no reader may walk level by
// level on the caller's stack.
QByteArray deepEnvelope() {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TEDoc><TEDocBody><TEDocCommon><EDocInfo>" +
         QByteArray("<a>").repeated(400000) + QByteArray("</a>").repeated(400000) +
         "</EDocInfo><EDocData FileName=\"a.txt\">eJwrSSwuAQAEXQHB</EDocData></TEDocCommon><TEDocAdd/></TEDocBody>"
         "<Signatures/></TEDoc>";
}

// Every export that reads a document answers a too-deep one as it answers other text that is
// no XML, also on a thread with a stack of 1 MiB.
TEST_F(VosselLibrary, DeeplyNestedDocumentIsUnreadableXmlForEveryExport) {
  const QByteArray doc = deepEnvelope();
  const auto n = int32_t(doc.size());
  TCSParams closed;
  closed.Port = testsupport::ClosedPort();
  closed.XmlBoxId = QStringLiteral("CommonBox");
  const QByteArray params = closed.ToXml();
  const auto p = int32_t(params.size());
  std::unique_ptr<QThread> thread(QThread::create([&] {
    QByteArray out;
    EXPECT_EQ(lib.call("ExtractCardFromXMLEDoc", doc, out), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(lib.call("ExtractSignsFromXMLEDoc", doc, out), 0);
    EXPECT_TRUE(out.isEmpty());
    // Text that is no envelope is unpacked whole, and its letters are no packed payload.
    EXPECT_EQ(lib.call("ExtractDataFromXMLEDoc", doc, out), -100);
    EXPECT_STREQ(lib.fn<FileName>("EDocXmlFileName")(doc.constData(), n), "E#0#00000000.XML");
    EXPECT_STREQ(lib.fn<FileName>("EDocDataFileName")(doc.constData(), n), "");

    char* sentinel = reinterpret_cast<char*>(0x1);
    char* buf = sentinel;
    int32_t len = 77;
    EXPECT_EQ(lib.fn<AddTag>("AddTagToXMLEDoc")(doc.constData(), n, "<x/>", 4, &buf, &len), 0);
    EXPECT_EQ(buf, sentinel);
    EXPECT_EQ(len, 77);
    // As a card it is none: the envelope gets a default card.
    const Envelope e = createEDoc(lib, "FileName=b.txt", "data", doc);
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(e.doc.contains("<DocTypeId>-1</DocTypeId>")) << e.doc.left(400).toStdString();
    buf = nullptr;
    EXPECT_EQ(lib.fn<Archive>("LoadXMLEDocToArchive")("DSN=none", 1, 0, doc.constData(), n, &buf, &len), -1);
    std::free(buf);

    // The crypto exports send it as data that is no e-document: verifying needs no password
    // and meets the closed port; signing and decrypting find no dialog on this thread.
    for (const char* name : {"SignData", "VerifySignData", "DeCryptData"}) {
      buf = nullptr;
      len = 0;
      const int32_t status = lib.fn<Crypto>(name)(params.constData(), p, doc.constData(), n, &buf, &len);
      EXPECT_EQ(status, qstrcmp(name, "VerifySignData") == 0 ? -1 : -7) << name;
      std::free(buf);
    }
  }));
  thread->setStackSize(1 << 20);
  thread->start();
  thread->wait();
}

// The file-name buffers are the calling thread's own: a text handed out stays as it was while
// another thread calls the same function.
TEST_F(VosselLibrary, FileNameBuffersArePerThread) {
  const Envelope a = createEDoc(lib, "FileName=first.txt", "a", {});
  const Envelope b = createEDoc(lib, "FileName=second.txt", "b", {});
  const auto name = lib.fn<FileName>("EDocDataFileName");
  const char* mine = name(a.doc.constData(), int32_t(a.doc.size()));
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) EXPECT_STREQ(name(b.doc.constData(), int32_t(b.doc.size())), "second.txt");
  });
  other.join();
  EXPECT_STREQ(mine, "first.txt");
}

// The unpacked-size limit comes from the environment, read once as the library loads: a
// payload that packs small but unpacks beyond it is refused with a text of its own.
TEST(VosselUnpackLimit, ReadFromTheEnvironmentWhenTheLibraryLoads) {
  const QByteArray payload(3 << 20, 'x');
  QByteArray packed, envelope, out;
  {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    ASSERT_EQ(lib.call("MimeEncodeAndPack", payload, packed), 0);
    envelope = createEDoc(lib, "FileName=x.txt", payload, {}).doc;
  }
  EXPECT_LT(packed.size(), 64 << 10);
  qputenv("VOSSEL_MAX_UNPACKED_MB", "2");
  {
    Library lib;
    qunsetenv("VOSSEL_MAX_UNPACKED_MB");  // read already
    for (const char* name : {"MimeDecodeAndUnpack", "ExtractDataFromXMLEDoc"}) {
      EXPECT_EQ(lib.call(name, qstrcmp(name, "MimeDecodeAndUnpack") == 0 ? packed : envelope, out), -106) << name;
      EXPECT_EQ(win1251::toUnicode(out),
                QStringLiteral("Ошибка распаковки данных: данные слишком велики (больше 2 МБ после распаковки)"));
    }
  }
  Library lib;
  ASSERT_EQ(lib.call("MimeDecodeAndUnpack", packed, out), 0);
  EXPECT_EQ(out, payload);
  ASSERT_EQ(lib.call("ExtractDataFromXMLEDoc", envelope, out), 0);
  EXPECT_EQ(out, payload);
}

// The book is looked up beside the library under the library's own name: a copy of the
// library in a folder of its own finds the book of that folder.
TEST(VosselBook, FoundBesideTheLibraryUnderItsOwnName) {
  testsupport::TempDir dir;
  ASSERT_TRUE(QFile::copy(libraryPath(), dir.file(QStringLiteral("libvossel.so"))));
  dir.write(QStringLiteral("libvossel.xml"),
            win1251::fromUnicode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TBooks><DomenType><DomenTypeItem>"
                                 u"<DomenCode>24000</DomenCode><DomenName>Казначейство</DomenName></DomenTypeItem></DomenType>"
                                 u"<EDocType><EDocTypeItem><EDocCode>1</EDocCode><EDocName>Платёжное поручение</EDocName>"
                                 u"</EDocTypeItem></EDocType></TBooks>"));
  Library copy(dir.file(QStringLiteral("libvossel.so")));
  ASSERT_TRUE(copy.loaded()) << dlerror();
  TEDocInfo card;
  card.DocType.DocTypeId = 1;
  card.Addressee.Domen.DomenId = 24000;
  const Envelope e = createEDoc(copy, "", "x", card.SaveToStream());
  QByteArray cardBack;
  ASSERT_EQ(copy.call("ExtractCardFromXMLEDoc", e.doc, cardBack), 0);
  TEDocInfo filled;
  ASSERT_TRUE(filled.LoadFromStream(cardBack));
  EXPECT_EQ(filled.DocType.DocName, QStringLiteral("Платёжное поручение"));
  EXPECT_EQ(filled.Addressee.Domen.DomenName(), QStringLiteral("Казначейство"));
  EXPECT_TRUE(filled.DocSource.Domen.DomenName().isEmpty());
}

}  // namespace
