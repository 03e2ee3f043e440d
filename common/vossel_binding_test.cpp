// The adapter binding against a scripted stand-in of the library: statuses, parameter blocks,
// stream positions, missing pieces, and every result block released exactly once. The same
// file runs once more under AddressSanitizer (common_asan_tests).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <functional>

#include "common/codec.h"
#include "common/cs_params.h"
#include "common/vossel.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/fake_vossel.h"
#include "tools/testsupport/testsupport.h"

#if defined(__SANITIZE_ADDRESS__)
// Qt's and the platform plugin's process-wide caches live until exit and are no blocks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\nleak:libfontconfig\nleak:libglib\nleak:libdbus\nleak:libicu\n";
}
#endif

namespace {

using i32 = std::int32_t;

QString fakePath(const char* variant = "") {
  return testsupport::BinDir() + QStringLiteral("/libfakevossel%1.so").arg(QLatin1String(variant));
}

QByteArray cp(const QString& s) { return win1251::fromUnicode(s); }

using Fake = testsupport::FakeVossel;

// A buffer device opened for reading and writing, positioned at its end.
struct Stream {
  explicit Stream(const QByteArray& bytes = {}) : data(bytes), device(&data) {
    device.open(QIODevice::ReadWrite);
    device.seek(data.size());
  }
  QByteArray data;
  QBuffer device;
};

using Call = std::function<bool(const Vossel&, QIODevice& source, QIODevice& dest)>;

const Call kSign = [](const Vossel& v, QIODevice& s, QIODevice& d) { return v.CSSignData(s, d, QStringLiteral("CommonBox")); };
const Call kVerify = [](const Vossel& v, QIODevice& s, QIODevice& d) { return v.CSVerifySignData(s, d); };
const Call kEncrypt = [](const Vossel& v, QIODevice& s, QIODevice& d) { return v.CSEnCryptData(QStringLiteral("A;B"), s, d); };
const Call kDecrypt = [](const Vossel& v, QIODevice& s, QIODevice& d) { return v.CSDeCryptData(s, d); };
const Call kPack = [](const Vossel& v, QIODevice& s, QIODevice& d) {
  v.CSMimeEncodeAndPack(s, d);
  return true;
};
const Call kUnpack = [](const Vossel& v, QIODevice& s, QIODevice& d) {
  v.CSMimeDecodeAndUnpack(s, d);
  return true;
};
const Call kCreate = [](const Vossel& v, QIODevice& s, QIODevice& d) {
  v.CSCreateXMLEDoc(QStringLiteral("<EDocInfo/>"), QStringLiteral("a.pdf"), s, d);
  return true;
};
const Call kExtractData = [](const Vossel& v, QIODevice& s, QIODevice& d) {
  v.CSExtractDataFromXMLEDoc(s, d);
  return true;
};
const Call kExtractSigns = [](const Vossel& v, QIODevice& s, QIODevice& d) {
  v.CSExtractSignsFromXMLEDoc(s, d);
  return true;
};

struct StatusCase {
  const char* name;
  const char* exportName;
  Call call;
  i32 status;
  const char* block;  // UTF-8; the library's windows-1251 block
  bool raises;
  bool result;      // when it does not raise
  const char* message;  // of the exception
};

TEST(VosselBinding, StatusesOfTheLibrary) {
  const StatusCase cases[] = {
      {"sign ok", "SignData", kSign, 0, "<TEDoc>подписано</TEDoc>", false, true, nullptr},
      {"sign cancelled", "SignData", kSign, -7, "Не задан пароль личного ключа", false, false, nullptr},
      {"sign cancelled, no text", "SignData", kSign, -7, "", false, false, nullptr},
      {"sign failed", "SignData", kSign, 5, "Ошибка сервиса: ключ не найден", true, false, "Ошибка сервиса: ключ не найден"},
      {"verify ok", "VerifySignData", kVerify, 0, "<Report/>", false, true, nullptr},
      {"verify failed", "VerifySignData", kVerify, -1, "Подпись неверна", true, false, "Подпись неверна"},
      {"encrypt ok", "EnCryptData", kEncrypt, 0, "шифр", false, true, nullptr},
      {"encrypt failed", "EnCryptData", kEncrypt, -1, "Нет сертификата получателя", true, false, "Нет сертификата получателя"},
      {"decrypt ok", "DeCryptData", kDecrypt, 0, "открытый текст", false, true, nullptr},
      {"decrypt failed", "DeCryptData", kDecrypt, -1, "Нет личного ключа", true, false, "Нет личного ключа"},
      {"decrypt failed, no text", "DeCryptData", kDecrypt, 9, "", true, false, "DeCryptData: код 9"},
      {"pack ok", "MimeEncodeAndPack", kPack, 0, "eJwDAAAAAAE=", false, true, nullptr},
      {"pack failed", "MimeEncodeAndPack", kPack, -102, "", true, false, "MimeEncodeAndPack: код -102"},
      {"unpack damaged", "MimeDecodeAndUnpack", kUnpack, -100, "Ошибка распаковки данных: данные повреждены", true, false,
       "Ошибка распаковки данных: данные повреждены"},
      {"extract damaged", "ExtractDataFromXMLEDoc", kExtractData, -100, "Ошибка распаковки данных: данные повреждены", true,
       false, "Ошибка распаковки данных: данные повреждены"},
      {"signs unreadable", "ExtractSignsFromXMLEDoc", kExtractSigns, -101, "Ошибка чтения XML", true, false,
       "Ошибка чтения XML"},
      {"create failed", "CreateXMLEDoc", kCreate, -103, "Внутренняя ошибка", true, false, "Внутренняя ошибка"},
  };
  Fake fake;
  ASSERT_TRUE(fake.ok()) << dlerror();
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray block = cp(QString::fromUtf8(c.block));
    fake.script(c.exportName, c.status, block);
    Stream source("входные данные");
    Stream dest;
    if (c.raises) {
      try {
        c.call(fake.lib(), source.device, dest.device);
        ADD_FAILURE() << "no exception";
      } catch (const ECSException& e) {
        EXPECT_EQ(e.message().toStdString(), c.message);
      }
      EXPECT_TRUE(dest.data.isEmpty());
    } else {
      EXPECT_EQ(c.call(fake.lib(), source.device, dest.device), c.result);
      EXPECT_EQ(dest.data, block);
    }
    EXPECT_EQ(fake.input(c.exportName, "data"), QByteArray("входные данные"));
    EXPECT_TRUE(source.device.atEnd());
    EXPECT_EQ(fake.live(), 0);
    fake.script(c.exportName, 0);
  }
  EXPECT_EQ(fake.badReleases(), 0);
  EXPECT_EQ(fake.dirtyCalls(), 0);
}

TEST(VosselBinding, ParameterBlocksOfTheCryptoCalls) {
  Fake fake;
  ASSERT_TRUE(fake.ok());
  const QByteArray head =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TCSParams>\r\n\t<Host>127.0.0.1</Host>\r\n\t<Port>49018</Port>"
      "\r\n\t<CodePage>0</CodePage>";
  const QByteArray tail = "\r\n</TCSParams>";
  Stream source("x"), dest;
  fake.lib().CSSignData(source.device, dest.device, QStringLiteral("CommonBox"));
  EXPECT_EQ(fake.input("SignData", "params"), head + "\r\n\t<XmlBoxId>CommonBox</XmlBoxId>\r\n\t<Recipients></Recipients>" + tail);
  fake.lib().CSEnCryptData(QStringLiteral("A;B"), source.device, dest.device);
  EXPECT_EQ(fake.input("EnCryptData", "params"), head + "\r\n\t<XmlBoxId></XmlBoxId>\r\n\t<Recipients>A;B</Recipients>" + tail);
  QByteArray defaults;
  QBuffer defaultsDevice(&defaults);
  defaultsDevice.open(QIODevice::WriteOnly);
  SaveDefaultCSParams(&defaultsDevice);
  SaveDefaultCSParams(nullptr);
  EXPECT_EQ(defaults, head + "\r\n\t<XmlBoxId></XmlBoxId>\r\n\t<Recipients></Recipients>" + tail);
  fake.lib().CSVerifySignData(source.device, dest.device);
  EXPECT_EQ(fake.input("VerifySignData", "params"), defaults);
  fake.lib().CSDeCryptData(source.device, dest.device);
  EXPECT_EQ(fake.input("DeCryptData", "params"), defaults);
}

TEST(VosselBinding, EnvelopeArgumentsAndNames) {
  Fake fake;
  ASSERT_TRUE(fake.ok());
  const struct {
    const char* fileName;
    const char* attrs;
  } cases[] = {{"счет 5.pdf", "FileName=счет_5.pdf"},
               {"a,b.pdf", "\"FileName=a,b.pdf\""},
               {"a\"b.pdf", "\"FileName=a\"\"b.pdf\""},
               {"tab\t.pdf", "\"FileName=tab\t.pdf\""},
               {"", "FileName="}};
  const QString card = QStringLiteral("<EDocInfo><DocNum>Счёт 5</DocNum></EDocInfo>");
  for (const auto& c : cases) {
    Stream data("payload"), dest;
    fake.lib().CSCreateXMLEDoc(card, QString::fromUtf8(c.fileName), data.device, dest.device);
    EXPECT_EQ(fake.input("CreateXMLEDoc", "attrs"), cp(QString::fromUtf8(c.attrs))) << c.fileName;
    EXPECT_EQ(fake.input("CreateXMLEDoc", "card"), cp(card));
    EXPECT_EQ(fake.input("CreateXMLEDoc", "data"), QByteArray("payload"));
  }
  fake.script("EDocXmlFileName", 0, "E#24000#0A1B2C3D.XML");
  fake.script("EDocDataFileName", 0, cp(QStringLiteral("счет_5.pdf")));
  Stream doc("<TEDoc/>");
  QString name = QStringLiteral("old");
  fake.lib().CSEDocXmlFileName(doc.device, name);
  EXPECT_EQ(name, QStringLiteral("E#24000#0A1B2C3D.XML"));
  fake.lib().CSEDocDataFileName(doc.device, name);
  EXPECT_EQ(name, QStringLiteral("счет_5.pdf"));
  EXPECT_EQ(fake.input("EDocDataFileName", "data"), QByteArray("<TEDoc/>"));
  fake.script("EDocDataFileName", 0, {});
  fake.lib().CSEDocDataFileName(doc.device, name);
  EXPECT_TRUE(name.isEmpty());
}

TEST(VosselBinding, InputFromItsStartOutputAtDestsPosition) {
  Fake fake;
  ASSERT_TRUE(fake.ok());
  fake.script("MimeEncodeAndPack", 0, "XY");
  Stream source("whole input");
  source.device.seek(6);
  Stream dest("ABC");
  dest.device.seek(1);
  fake.lib().CSMimeEncodeAndPack(source.device, dest.device);
  EXPECT_EQ(fake.input("MimeEncodeAndPack", "data"), QByteArray("whole input"));
  EXPECT_TRUE(source.device.atEnd());
  EXPECT_EQ(dest.data, QByteArray("AXY"));
  Stream appended("AB");
  fake.lib().CSMimeEncodeAndPack(source.device, appended.device);
  EXPECT_EQ(appended.data, QByteArray("ABXY"));
  // A failure reads the whole Dest as the text, as the library's text went to its end.
  fake.script("VerifySignData", 3, cp(QStringLiteral(" ошибка")));
  Stream before(cp(QStringLiteral("Было:")));
  try {
    fake.lib().CSVerifySignData(source.device, before.device);
    ADD_FAILURE() << "no exception";
  } catch (const ECSException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Было: ошибка"));
  }
  EXPECT_TRUE(before.data.isEmpty());
  // A Dest opened for writing only gets the same exception and is emptied all the same.
  QByteArray written("old");
  QBuffer writeOnly(&written);
  writeOnly.open(QIODevice::WriteOnly | QIODevice::Append);
  try {
    fake.lib().CSVerifySignData(source.device, writeOnly);
    ADD_FAILURE() << "no exception";
  } catch (const ECSException& e) {
    EXPECT_EQ(e.message(), QStringLiteral(" ошибка"));
  }
  EXPECT_TRUE(written.isEmpty());
  EXPECT_EQ(fake.live(), 0);
}

TEST(VosselBinding, RaiseCSErrorTakesTheWholeStream) {
  Stream text(cp(QStringLiteral("Текст ошибки")));
  EXPECT_NO_THROW(RaiseCSError(0, text.device));
  EXPECT_EQ(text.data, cp(QStringLiteral("Текст ошибки")));
  try {
    RaiseCSError(-1, text.device);
    ADD_FAILURE() << "no exception";
  } catch (const ECSException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Текст ошибки"));
    EXPECT_STREQ(e.what(), "Текст ошибки");
  }
  EXPECT_TRUE(text.data.isEmpty());
  // A file as Dest is emptied as well.
  testsupport::TempDir dir;
  QFile file(dir.file(QStringLiteral("dest.bin")));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.write(cp(QStringLiteral("в файле")));
  EXPECT_THROW(RaiseCSError(2, file), ECSException);
  EXPECT_EQ(file.size(), 0);
}

// Every wrapper once, on a given binding, with Dest holding "keep".
struct Outcome {
  QByteArray dest[9];
  bool signResult = false;
  QString raised[3];
  QString names[2];
};

Outcome everyWrapper(const Vossel& v) {
  Outcome o;
  const Call calls[] = {kPack, kUnpack, kCreate, kExtractData, kExtractSigns, kSign};
  int i = 0;
  for (const Call& call : calls) {
    Stream source("input"), dest("keep");
    const bool r = call(v, source.device, dest.device);
    if (i == 5) o.signResult = r;
    o.dest[i++] = dest.data;
  }
  const Call crypto[] = {kVerify, kEncrypt, kDecrypt};
  for (int k = 0; k < 3; ++k) {
    Stream source("input"), dest("keep");
    try {
      crypto[k](v, source.device, dest.device);
    } catch (const ECSException& e) {
      o.raised[k] = e.message();
    }
    o.dest[6 + k] = dest.data;
  }
  Stream source("input");
  o.names[0] = o.names[1] = QStringLiteral("old");
  v.CSEDocXmlFileName(source.device, o.names[0]);
  v.CSEDocDataFileName(source.device, o.names[1]);
  return o;
}

TEST(VosselBinding, WithoutTheLibraryNothingIsReportedDone) {
  const Vossel none;
  const Vossel missingFile(testsupport::BinDir() + QStringLiteral("/no-such-libvossel.so"));
  EXPECT_FALSE(missingFile.loaded());
  for (const Vossel* v : {&none, &missingFile}) {
    const Outcome o = everyWrapper(*v);
    for (const QByteArray& d : o.dest) EXPECT_EQ(d, QByteArray("keep"));
    EXPECT_TRUE(o.signResult);
    EXPECT_EQ(o.raised[0], QStringLiteral("Библиотека Vossel не загружена или не содержит функцию VerifySignData"));
    EXPECT_EQ(o.raised[1], QStringLiteral("Библиотека Vossel не загружена или не содержит функцию EnCryptData"));
    EXPECT_EQ(o.raised[2], QStringLiteral("Библиотека Vossel не загружена или не содержит функцию DeCryptData"));
    EXPECT_TRUE(o.names[0].isEmpty());
    EXPECT_TRUE(o.names[1].isEmpty());
  }
  // The extract wrappers leave an empty Dest empty and raise nothing.
  Stream source("<TEDoc/>"), dest;
  EXPECT_NO_THROW(none.CSExtractDataFromXMLEDoc(source.device, dest.device));
  EXPECT_NO_THROW(none.CSExtractSignsFromXMLEDoc(source.device, dest.device));
  EXPECT_TRUE(dest.data.isEmpty());
}

TEST(VosselBinding, OnlyTheMissingExportFails) {
  Fake fake("_noverify");
  ASSERT_TRUE(fake.ok()) << dlerror();
  EXPECT_EQ(fake.lib().entries().VerifySignData, nullptr);
  EXPECT_NE(fake.lib().entries().SignDataReestr, nullptr);
  const Outcome o = everyWrapper(fake.lib());
  EXPECT_EQ(o.raised[0], QStringLiteral("Библиотека Vossel не загружена или не содержит функцию VerifySignData"));
  EXPECT_TRUE(o.raised[1].isEmpty());
  EXPECT_TRUE(o.raised[2].isEmpty());
  EXPECT_EQ(o.dest[6], QByteArray("keep"));
  EXPECT_EQ(fake.calls("EnCryptData"), 1);
  EXPECT_EQ(fake.calls("DeCryptData"), 1);
}

TEST(VosselBinding, EveryExportIsBound) {
  Fake fake;
  ASSERT_TRUE(fake.ok());
  const VosselEntryPoints& e = fake.lib().entries();
  for (const void* p : testsupport::LibraryExports(e)) EXPECT_NE(p, nullptr);
  EXPECT_NE(reinterpret_cast<const void*>(e.CSFreeBuffer), nullptr);
}

TEST(VosselBinding, BlocksGoBackWithFreeWhenTheLibraryHasNoReleaseRoutine) {
  Fake fake("_nofree");
  ASSERT_TRUE(fake.ok()) << dlerror();
  EXPECT_EQ(fake.lib().entries().CSFreeBuffer, nullptr);
  fake.script("MimeDecodeAndUnpack", 0, "unpacked");
  fake.script("DeCryptData", -1, cp(QStringLiteral("Нет ключа")));
  Stream source("input"), dest;
  fake.lib().CSMimeDecodeAndUnpack(source.device, dest.device);
  EXPECT_EQ(dest.data, QByteArray("unpacked"));
  EXPECT_THROW(fake.lib().CSDeCryptData(source.device, dest.device), ECSException);
  // Under AddressSanitizer a block left over or freed twice fails the run.
}

// Reports a size the binding cannot hand over in one call, and never gives a byte.
class HugeDevice : public QIODevice {
 public:
  HugeDevice() { open(QIODevice::ReadOnly); }
  qint64 size() const override { return qint64(1) << 31; }
  bool isSequential() const override { return false; }

 protected:
  qint64 readData(char*, qint64) override {
    ADD_FAILURE() << "the input was read";
    return -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(VosselBinding, InputsOverTwoGigabytesAreRefusedBeforeAnyCall) {
  Fake fake;
  ASSERT_TRUE(fake.ok());
  HugeDevice huge;
  Stream dest;
  EXPECT_THROW(fake.lib().CSMimeEncodeAndPack(huge, dest.device), ECSException);
  EXPECT_THROW(fake.lib().CSSignData(huge, dest.device, {}), ECSException);
  EXPECT_EQ(fake.calls("MimeEncodeAndPack"), 0);
  EXPECT_EQ(fake.calls("SignData"), 0);
}

TEST(VosselBinding, TheProgramsLibraryIsOnePerProcess) {
  EXPECT_FALSE(AdapterLibrary().loaded());
  LoadAdapterLibrary(fakePath());
  EXPECT_TRUE(AdapterLibrary().loaded());
  Stream source("x"), dest;
  EXPECT_TRUE(CSDeCryptData(source.device, dest.device));
  FreeAdapterLibrary();
  EXPECT_FALSE(AdapterLibrary().loaded());
  EXPECT_THROW(CSDeCryptData(source.device, dest.device), ECSException);
}

}  // namespace
