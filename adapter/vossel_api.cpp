#include "adapter/vossel_api.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "adapter/cs_driver.h"
#include "adapter/cs_engine.h"
#include "adapter/cs_service.h"
#include "adapter/ebook_elements.h"
#include "adapter/edoc_archive.h"
#include "common/codec.h"
#include "common/crc.h"
#include "common/edoc_elements.h"
#include "common/packing.h"
#include "common/strutils.h"
#include "common/xml_service.h"

namespace vossel {

namespace {

CryptoOperation cryptoOperation = &ExecuteCSOperation;
// By default the driver decides, which looks at the process list.
bool processListCheck() { return CSOldServiceRunning(); }
ServiceCheck oldServiceCheck = &processListCheck;

// Operation numbers of the parameter block.
enum Operation : std::uint8_t {
  kCertificate = 0,
  kSign = 1,
  kSignXml = 2,
  kVerify = 3,
  kVerifyXml = 4,
  kEncrypt = 5,
  kDecrypt = 6,
};

QByteArrayView input(const char* data, i32 len) {
  if (!data || len <= 0) return {};
  return QByteArrayView(data, len);
}

QString text(const char* s) { return s ? win1251::toUnicode(QByteArrayView(s, qstrlen(s))) : QString(); }

// A result whose length the export's 32-bit OutLen cannot hold.
struct ResultTooLarge {};

// Stores the length and, when there is anything, a new block with the bytes.
void handBack(const QByteArray& out, char** outBuf, i32* outLen) {
  if (!outLen) return;
  if (out.size() > std::numeric_limits<i32>::max()) throw ResultTooLarge();
  if (out.isEmpty() || !outBuf) {
    *outLen = 0;
    return;
  }
  void* block = std::malloc(std::size_t(out.size()));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, out.constData(), std::size_t(out.size()));
  *outBuf = static_cast<char*>(block);
  *outLen = i32(out.size());
}

i32 fail(i32 status, char** outBuf, i32* outLen) {
  try {
    handBack(StatusText(status), outBuf, outLen);
  } catch (...) {
    if (outLen) *outLen = 0;
  }
  return status;
}

// Every entry point runs inside this guard: no exception crosses the library's boundary.
template <class Body>
i32 guarded(char** outBuf, i32* outLen, Body&& body) {
  try {
    return body();
  } catch (const ResultTooLarge&) {
    return fail(kResultTooLarge, outBuf, outLen);
  } catch (const UnpackLimitError&) {
    return fail(kUnpackTooLarge, outBuf, outLen);
  } catch (const PackingError&) {
    return fail(kUnpackFailed, outBuf, outLen);
  } catch (const XmlReadError&) {
    return fail(kXmlUnreadable, outBuf, outLen);
  } catch (const std::bad_alloc&) {
    return fail(kOutOfMemory, outBuf, outLen);
  } catch (...) {
    return fail(kInternalFailure, outBuf, outLen);
  }
}

// What the library keeps between calls lives in objects of the process, never in per-thread
// objects with destructors: glibc keeps a library whose threads still owe such destructors
// mapped after dlclose, and with it the key password that unloading is to wipe.

// An empty block keeps the defaults; any other text must be a TCSParams document.
bool readParams(TCSParams& params, const char* data, i32 len) {
  const QByteArrayView bytes = input(data, len);
  if (bytes.isEmpty()) return true;
  // Callers hand the same block to call after call: the last one read is kept.
  struct Last {
    std::mutex lock;
    QByteArray bytes;
    TCSParams params;
    bool ok = false;
  };
  static Last last;
  const std::lock_guard<std::mutex> hold(last.lock);
  if (!last.bytes.isEmpty() && QByteArrayView(last.bytes) == bytes) {
    params = last.params;
    return last.ok;
  }
  last.ok = params.LoadFromBuffer(bytes.data(), bytes.size());
  last.params = params;
  last.bytes = bytes.toByteArray();
  return last.ok;
}

bool holdsEDoc(const XmlDocument* doc) { return doc && FindXMLElem(doc->root(), QStringLiteral("TEDoc"), true); }

QByteArray buildEDoc(const QString& attrs, QByteArrayView data, QByteArrayView card) {
  TEDocCommon edoc;
  if (!card.isEmpty()) {
    edoc.EDocInfo.LoadFromStream(card);
    FillCardFromBooks(edoc.EDocInfo);
  } else {
    // A new default card goes through the same steps as one the caller gave.
    const QByteArray defaultCard = TEDocInfo().SaveToStream();
    edoc.EDocInfo.LoadFromStream(QByteArrayView(defaultCard));
    FillCardFromBooks(edoc.EDocInfo);
  }
  if (!data.isEmpty()) edoc.EDocData = QString::fromLatin1(PackBytes(data, true));
  edoc.FileName = CommaTextValue(SplitCommaText(attrs), QStringLiteral("FileName"));
  return edoc.SaveToStream();
}

// The envelope with the payload "@" that key-id queries send.
QByteArray atEnvelope() {
  TEDocCommon edoc;
  edoc.EDocData = QStringLiteral("@");
  return edoc.SaveToStream();
}

i32 runOperation(TCSParams& params, std::uint8_t operation, const QByteArray& data, QByteArray& out, int useRegistry) {
  params.Operation = operation;
  return cryptoOperation(params, data, out, useRegistry);
}

i32 sign(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen, i32 useRegistry) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray bytes = input(data, dataLen).toByteArray();
    std::uint8_t op = kSign;
    if (!p.XmlBoxId.isEmpty() && AddNextReference(bytes, p.XmlBoxId)) op = kSignXml;
    QByteArray out;
    const i32 status = runOperation(p, op, bytes, out, useRegistry);
    handBack(out, outBuf, outLen);
    return status;
  });
}

// Verify and decrypt: a TEDocData-form document is replaced by its inner document, and on
// success the answer is base64-decoded.
i32 verifyOrDecrypt(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen, bool decrypt) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray bytes = input(data, dataLen).toByteArray();
    const bool dataForm = ExtractTEDocDataContent(bytes);
    const std::uint8_t op = decrypt ? kDecrypt : (dataForm ? kVerify : kVerifyXml);
    QByteArray out;
    const i32 status = runOperation(p, op, bytes, out, 0);
    if (dataForm && status == 0) out = UnpackBytes(out, false, UnpackLimit());
    handBack(out, outBuf, outLen);
    return status;
  });
}

i32 certData(TCSParams& p, const QByteArray& keyId, QByteArray& out) {
  QByteArray answer;
  const i32 status = runOperation(p, kCertificate, keyId, answer, 0);
  if (status != 0) {
    out = answer;
    return status;
  }
  TCertificate cert;
  cert.LoadFromStream(answer);
  out = cert.SaveToStream();
  return status;
}

i32 keyIds(TCSParams& p, QByteArray& out) {
  QByteArray answer;
  const i32 status = runOperation(p, kEncrypt, atEnvelope(), answer, 0);
  out = status == 0 ? win1251::fromUnicode(GetRecipientKeyIds(answer)) : answer;
  return status;
}

// The two file-name buffers, one pair per calling thread, in a table of the process that is
// freed when the library unloads. A thread id the system hands out again takes over the entry
// of the thread that ended, so the table grows no larger than the threads alive at once.
struct FileNameBuffers {
  QByteArray xml;
  QByteArray data;
};

FileNameBuffers& threadFileNames() {
  static std::mutex lock;
  // Entries stay where they are while others are added: a thread's texts are its own to use.
  static std::unordered_map<std::thread::id, FileNameBuffers> byThread;
  const std::lock_guard<std::mutex> hold(lock);
  return byThread[std::this_thread::get_id()];
}

const char* keep(QByteArray& buffer, const QByteArray& value) {
  buffer = value;
  return buffer.constData();  // a QByteArray is always zero-terminated
}

template <class Body>
const char* guardedText(QByteArray FileNameBuffers::*buffer, Body&& body) {
  try {
    QByteArray& mine = threadFileNames().*buffer;
    try {
      return keep(mine, body());
    } catch (...) {
      mine.clear();
      return "";
    }
  } catch (...) {
    return "";
  }
}

}  // namespace

QByteArray StatusText(std::int32_t status) {
  switch (status) {
    case kUnpackFailed: return win1251::fromUnicode(u"Ошибка распаковки данных: данные повреждены");
    case kXmlUnreadable: return win1251::fromUnicode(u"Ошибка чтения XML-документа");
    case kOutOfMemory: return win1251::fromUnicode(u"Ошибка выделения памяти");
    case kBadParams: return win1251::fromUnicode(u"Ошибка в блоке параметров криптосервиса");
    case kResultTooLarge: return win1251::fromUnicode(u"Результат слишком велик: его размер 2 ГБ или больше");
    case kUnpackTooLarge:
      return win1251::fromUnicode(QStringLiteral("Ошибка распаковки данных: данные слишком велики (больше %1 МБ после распаковки)")
                                      .arg(UnpackLimit() >> 20));
    default: return win1251::fromUnicode(u"Внутренняя ошибка библиотеки");
  }
}

namespace {

qsizetype unpackLimitFromEnvironment() {
  bool ok = false;
  const qint64 mb = qEnvironmentVariable("VOSSEL_MAX_UNPACKED_MB").trimmed().toLongLong(&ok);
  if (!ok || mb <= 0) return kDefaultUnpackLimit;
  return mb >= 2048 ? qsizetype(std::numeric_limits<i32>::max()) : qsizetype(mb) << 20;
}

// Read as the library loads, so that one setting holds for its whole life.
const qsizetype unpackLimit = unpackLimitFromEnvironment();

}  // namespace

qsizetype UnpackLimit() { return unpackLimit; }

void SetCryptoOperation(CryptoOperation operation) { cryptoOperation = operation ? operation : &ExecuteCSOperation; }

void SetOldServiceCheck(ServiceCheck check) { oldServiceCheck = check ? check : &processListCheck; }

QByteArray TestModeDocument() {
  return QByteArray(kXmlDeclaration) +
         "\r\n<TEDoc><TEDocCommon Id=\"CommonBox\"><DocNum>11</DocNum></TEDocCommon>\r\n"
         "<NextReference URI=\"#CommonBox\"/></TEDoc>";
}

i32 MimeEncodeAndPack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    handBack(PackBytes(input(data, dataLen), true), outBuf, outLen);
    return 0;
  });
}

i32 MimeDecodeAndUnpack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    handBack(UnpackBytes(input(data, dataLen), true, UnpackLimit()), outBuf, outLen);
    return 0;
  });
}

i32 CreateXMLEDocCard(const char*, i32, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    handBack(TEDocInfo().SaveToStream(), outBuf, outLen);
    return 0;
  });
}

i32 CreateXMLEDoc(const char* attrs, const char* data, i32 dataLen, const char* card, i32 cardLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    handBack(buildEDoc(text(attrs), input(data, dataLen), input(card, cardLen)), outBuf, outLen);
    return 0;
  });
}

i32 CreateXMLEDocWithDlg(const char*, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    handBack(buildEDoc({}, {}, {}), outBuf, outLen);
    return 0;
  });
}

i32 AddTagToXMLEDoc(const char* doc, i32 docLen, const char* tag, i32 tagLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    const QByteArrayView bytes = input(doc, docLen);
    if (!IsXMLWithElem(bytes, QStringLiteral("TEDocAdd"))) return 0;
    handBack(AddXMLTextToElem(QStringLiteral("TEDocAdd"), input(tag, tagLen), bytes), outBuf, outLen);
    return 0;
  });
}

i32 ExtractDataFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    const QByteArrayView bytes = input(doc, docLen);
    const auto parsed = XmlDocument::parse(bytes);
    if (holdsEDoc(parsed.get())) {
      TEDocCommon edoc;
      edoc.LoadFromDocument(*parsed->root());
      handBack(UnpackBytes(QByteArrayView(edoc.EDocData.toLatin1()), true, UnpackLimit()), outBuf, outLen);
    } else {
      handBack(UnpackBytes(bytes, true, UnpackLimit()), outBuf, outLen);
    }
    return 0;
  });
}

i32 ExtractSignsFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    const QByteArrayView bytes = input(doc, docLen);
    QByteArray out;
    if (IsXMLWithElem(bytes, QStringLiteral("TEDoc"))) {
      TSignInfo signs;
      signs.LoadFromStream(bytes);
      out = signs.SaveToStream();
    }
    handBack(out, outBuf, outLen);
    return 0;
  });
}

i32 ExtractCardFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    const auto parsed = XmlDocument::parse(input(doc, docLen));
    QByteArray out;
    if (holdsEDoc(parsed.get())) {
      TEDocCommon edoc;
      edoc.LoadFromDocument(*parsed->root());
      out = edoc.EDocInfo.SaveToStream();
    }
    handBack(out, outBuf, outLen);
    return 0;
  });
}

i32 EnCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray out;
    const i32 status = runOperation(p, kEncrypt, input(data, dataLen).toByteArray(), out, 0);
    handBack(out, outBuf, outLen);
    return status;
  });
}

i32 DeCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return verifyOrDecrypt(params, paramsLen, data, dataLen, outBuf, outLen, true);
}

i32 SignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return sign(params, paramsLen, data, dataLen, outBuf, outLen, 0);
}

i32 SignDataReestr(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen, i32 useRegistry) {
  return sign(params, paramsLen, data, dataLen, outBuf, outLen, useRegistry);
}

i32 VerifySignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return verifyOrDecrypt(params, paramsLen, data, dataLen, outBuf, outLen, false);
}

i32 CertData(const char* params, i32 paramsLen, const char* keyId, i32 keyIdLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray out;
    const i32 status = certData(p, input(keyId, keyIdLen).toByteArray(), out);
    handBack(out, outBuf, outLen);
    return status;
  });
}

i32 CrptKeysIdByUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray out;
    const i32 status = keyIds(p, out);
    handBack(out, outBuf, outLen);
    return status;
  });
}

i32 CertDataOnUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    QByteArray out;
    i32 status = keyIds(p, out);
    if (status == 0) {
      const QStringList ids = SplitCommaText(win1251::toUnicode(out));
      if (!ids.isEmpty()) {
        TCSParams again;
        readParams(again, params, paramsLen);
        status = certData(again, win1251::fromUnicode(ids.first()), out);
      }
    }
    handBack(out, outBuf, outLen);
    return status;
  });
}

i32 RunTestMode(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    TCSParams p;
    if (!readParams(p, params, paramsLen)) return fail(kBadParams, outBuf, outLen);
    // The test signature of the current service generation: the older one signs the "@"
    // envelope, the newer one the fixed document as XML.
    QByteArray out;
    i32 status;
    if (oldServiceCheck()) {
      status = runOperation(p, kSign, atEnvelope(), out, 0);
    } else {
      p.XmlBoxId = QStringLiteral("CommonBox");
      status = runOperation(p, kSignXml, TestModeDocument(), out, 0);
    }
    // A failed test signature makes the library forget the key password it keeps.
    if (status != 0) ForgetKeyPassword();
    handBack(out, outBuf, outLen);
    return status;
  });
}

const char* EDocXmlFileName(const char* doc, i32 docLen) {
  return guardedText(&FileNameBuffers::xml, [&] {
    const auto parsed = XmlDocument::parse(input(doc, docLen));
    std::int32_t domain = 0;
    std::uint32_t crc = 0;
    if (parsed) {
      if (const XmlNode* common = FindXMLElem(parsed->root(), QStringLiteral("TEDocCommon"), true))
        crc = StreamCRC32All(WriteXmlElement(*common));
      TEDocCommon edoc;
      if (edoc.LoadFromDocument(*parsed->root())) domain = edoc.EDocInfo.Addressee.Domen.DomenId;
    }
    return QStringLiteral("E#%1#%2.XML").arg(domain).arg(crc, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
  });
}

const char* EDocDataFileName(const char* doc, i32 docLen) {
  return guardedText(&FileNameBuffers::data, [&] {
    TEDocCommon edoc;
    edoc.LoadFromStream(input(doc, docLen));
    return win1251::fromUnicode(edoc.FileName);
  });
}

i32 LoadXMLEDocToArchive(const char* connection, i32 id, std::int8_t mode, const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    const QByteArrayView bytes = input(doc, docLen);
    if (!IsXMLWithElem(bytes, QStringLiteral("TEDoc"))) return -1;
    QByteArray result;
    const i32 status = LoadEDocToArchive(text(connection), bytes.toByteArray(), result, mode, id);
    if (status < 0 && !result.isEmpty()) handBack(result, outBuf, outLen);
    return status;
  });
}

i32 XMLEDocFromArchive(const char* connection, i32 id, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    QByteArray result;
    const i32 status = EDocFromArchive(text(connection), id, result);
    if (!result.isEmpty()) handBack(result, outBuf, outLen);
    return status;
  });
}

i32 XMLEDocCryptStateUpd(const char* connection, i32 edocId, i32 cryptState, const char* cryptNode, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    QByteArray result;
    const i32 status = EDocSignStateUpd(text(connection), edocId, cryptState, result, text(cryptNode));
    if (!result.isEmpty()) handBack(result, outBuf, outLen);
    return status;
  });
}

i32 XMLEDocRelationToArchive(const char* connection, const char* parentUid, const char* childUidList, char** outBuf, i32* outLen) {
  return guarded(outBuf, outLen, [&] {
    QByteArray result;
    const i32 status = EDocRelationToArchive(text(connection), text(parentUid), text(childUidList), result);
    if (!result.isEmpty()) handBack(result, outBuf, outLen);
    return status;
  });
}

}  // namespace vossel
