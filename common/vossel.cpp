#include "common/vossel.h"

#include <dlfcn.h>

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "common/codec.h"
#include "common/cs_params.h"
#include "common/strutils.h"

using vossel_abi::i32;

ECSException::ECSException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

constexpr qint64 kMaxBlock = std::numeric_limits<i32>::max();

// A result block of one call: handed to the library empty, released exactly once.
class ResultBlock {
 public:
  explicit ResultBlock(vossel_abi::FreeBlock release) : release_(release) {}
  ~ResultBlock() {
    if (!buf_) return;
    if (release_) release_(buf_);
    else std::free(buf_);
  }
  ResultBlock(const ResultBlock&) = delete;
  ResultBlock& operator=(const ResultBlock&) = delete;

  char** buf() { return &buf_; }
  i32* len() { return &len_; }
  QByteArrayView bytes() const { return buf_ && len_ > 0 ? QByteArrayView(buf_, len_) : QByteArrayView(); }

 private:
  vossel_abi::FreeBlock release_;
  char* buf_ = nullptr;
  i32 len_ = 0;
};

[[noreturn]] void tooLarge(qint64 size) {
  throw ECSException(QStringLiteral("Объём данных (%1 байт) больше, чем библиотека Vossel принимает за один вызов (%2 байт)")
                         .arg(size)
                         .arg(kMaxBlock));
}

void checkSize(qint64 size) {
  if (size > kMaxBlock) tooLarge(size);
}

// The whole input from position 0; the input is left at its end.
QByteArray readInput(QIODevice& source) {
  if (auto* buffer = qobject_cast<QBuffer*>(&source); buffer && buffer->isReadable()) {
    // The buffer's bytes as they are, without a copy.
    const QByteArray bytes = buffer->data();
    checkSize(bytes.size());
    buffer->seek(bytes.size());
    return bytes;
  }
  if (!source.isSequential()) {
    checkSize(source.size());
    source.seek(0);
  }
  QByteArray bytes = source.readAll();
  checkSize(bytes.size());
  return bytes;
}

void writeTo(QIODevice& dest, QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  if (dest.write(bytes.data(), bytes.size()) != bytes.size())
    throw ECSException(QStringLiteral("Не удалось записать результат библиотеки Vossel: %1").arg(dest.errorString()));
}

void emptyDevice(QIODevice& device) {
  if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
    buffer->buffer().clear();
  } else if (auto* file = qobject_cast<QFileDevice*>(&device)) {
    file->resize(0);
  }
  device.seek(0);
}

// The device's whole text from its start; the device is left empty.
QByteArray takeAll(QIODevice& device) {
  device.seek(0);
  const QByteArray all = device.readAll();
  emptyDevice(device);
  return all;
}

// Any status but 0 of an export: the block goes to Dest as the library's text, Dest is read
// from its start and emptied, and the exception carries the text (or the export and the
// status when the library gave none).
[[noreturn]] void failed(const char* exportName, i32 status, const ResultBlock& block, QIODevice& dest) {
  const bool withText = !block.bytes().isEmpty();
  writeTo(dest, block.bytes());
  QByteArray text;
  if (dest.isReadable()) {
    text = takeAll(dest);
  } else {
    // A Dest opened for writing only cannot be read back: the text is the block's.
    text = block.bytes().toByteArray();
    emptyDevice(dest);
  }
  if (withText && !text.isEmpty()) throw ECSException(win1251::toUnicode(text));
  throw ECSException(QStringLiteral("%1: код %2").arg(QLatin1String(exportName)).arg(status));
}

[[noreturn]] void missing(const char* exportName) {
  throw ECSException(QStringLiteral("Библиотека Vossel не загружена или не содержит функцию %1").arg(QLatin1String(exportName)));
}

i32 len(const QByteArray& bytes) { return i32(bytes.size()); }

template <class F>
void bind(void* handle, F& entry, const char* name) {
  entry = reinterpret_cast<F>(dlsym(handle, name));
}

std::unique_ptr<Vossel>& programLibrary() {
  static std::unique_ptr<Vossel> library;
  return library;
}

}  // namespace

Vossel::Vossel(const QString& libraryPath) {
  if (libraryPath.isEmpty()) return;
  // An absolute path, so that the loader never searches the system's folders for the name.
  const QByteArray path = QFile::encodeName(QFileInfo(libraryPath).absoluteFilePath());
  handle_ = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return;
  VosselEntryPoints& e = entries_;
  bind(handle_, e.MimeEncodeAndPack, "MimeEncodeAndPack");
  bind(handle_, e.MimeDecodeAndUnpack, "MimeDecodeAndUnpack");
  bind(handle_, e.CreateXMLEDoc, "CreateXMLEDoc");
  bind(handle_, e.CreateXMLEDocWithDlg, "CreateXMLEDocWithDlg");
  bind(handle_, e.AddTagToXMLEDoc, "AddTagToXMLEDoc");
  bind(handle_, e.ExtractDataFromXMLEDoc, "ExtractDataFromXMLEDoc");
  bind(handle_, e.ExtractSignsFromXMLEDoc, "ExtractSignsFromXMLEDoc");
  bind(handle_, e.ExtractCardFromXMLEDoc, "ExtractCardFromXMLEDoc");
  bind(handle_, e.SignData, "SignData");
  bind(handle_, e.SignDataReestr, "SignDataReestr");
  bind(handle_, e.VerifySignData, "VerifySignData");
  bind(handle_, e.EnCryptData, "EnCryptData");
  bind(handle_, e.DeCryptData, "DeCryptData");
  bind(handle_, e.RunTestMode, "RunTestMode");
  bind(handle_, e.CreateXMLEDocCard, "CreateXMLEDocCard");
  bind(handle_, e.CertData, "CertData");
  bind(handle_, e.CertDataOnUserId, "CertDataOnUserId");
  bind(handle_, e.CrptKeysIdByUserId, "CrptKeysIdByUserId");
  bind(handle_, e.EDocXmlFileName, "EDocXmlFileName");
  bind(handle_, e.EDocDataFileName, "EDocDataFileName");
  bind(handle_, e.LoadXMLEDocToArchive, "LoadXMLEDocToArchive");
  bind(handle_, e.XMLEDocFromArchive, "XMLEDocFromArchive");
  bind(handle_, e.XMLEDocCryptStateUpd, "XMLEDocCryptStateUpd");
  bind(handle_, e.XMLEDocRelationToArchive, "XMLEDocRelationToArchive");
  bind(handle_, e.CSFreeBuffer, "CSFreeBuffer");
}

Vossel::~Vossel() {
  if (handle_) dlclose(handle_);
}

QByteArray Vossel::paramsBlock(const QString& xmlBoxId, const QString& recipients) const {
  TCSParams params;
  if (!host_.isEmpty()) params.Host = host_;
  if (port_ != 0) params.Port = port_;
  params.XmlBoxId = xmlBoxId;
  params.Recipients = recipients;
  return params.ToXml();
}

namespace {

// An export of the block shape: the whole input in, the result block to Dest.
void blockCall(const VosselEntryPoints& e, vossel_abi::Block entry, const char* name, QIODevice& source, QIODevice& dest) {
  const QByteArray in = readInput(source);
  ResultBlock out(e.CSFreeBuffer);
  const i32 status = entry(in.constData(), len(in), out.buf(), out.len());
  if (status != 0) failed(name, status, out, dest);
  writeTo(dest, out.bytes());
}

// A crypto export with its parameter block: the status, 0 or (when it counts as an answer)
// the cancelled key password entry; any other status raises.
i32 cryptoCall(const VosselEntryPoints& e, vossel_abi::Crypto entry, const char* name, const QByteArray& params,
               QIODevice& source, QIODevice& dest, bool cancelIsAnAnswer) {
  checkSize(params.size());
  const QByteArray in = readInput(source);
  ResultBlock out(e.CSFreeBuffer);
  const i32 status = entry(params.constData(), len(params), in.constData(), len(in), out.buf(), out.len());
  constexpr i32 kPasswordCancelled = -7;
  if (status != 0 && !(cancelIsAnAnswer && status == kPasswordCancelled)) failed(name, status, out, dest);
  writeTo(dest, out.bytes());
  return status;
}

}  // namespace

void Vossel::CSMimeEncodeAndPack(QIODevice& source, QIODevice& dest) const {
  if (entries_.MimeEncodeAndPack) blockCall(entries_, entries_.MimeEncodeAndPack, "MimeEncodeAndPack", source, dest);
}

void Vossel::CSMimeDecodeAndUnpack(QIODevice& source, QIODevice& dest) const {
  if (entries_.MimeDecodeAndUnpack) blockCall(entries_, entries_.MimeDecodeAndUnpack, "MimeDecodeAndUnpack", source, dest);
}

void Vossel::CSCreateXMLEDoc(const QString& cardXml, const QString& fileName, QIODevice& data, QIODevice& dest) const {
  if (!entries_.CreateXMLEDoc) return;
  const QByteArray attrs =
      win1251::fromUnicode(JoinCommaText({QStringLiteral("FileName=") + QString(fileName).replace(u' ', u'_')}));
  const QByteArray card = win1251::fromUnicode(cardXml);
  checkSize(card.size());
  const QByteArray in = readInput(data);
  ResultBlock out(entries_.CSFreeBuffer);
  const i32 status =
      entries_.CreateXMLEDoc(attrs.constData(), in.constData(), len(in), card.constData(), len(card), out.buf(), out.len());
  if (status != 0) failed("CreateXMLEDoc", status, out, dest);
  writeTo(dest, out.bytes());
}

void Vossel::CSExtractDataFromXMLEDoc(QIODevice& source, QIODevice& dest) const {
  if (entries_.ExtractDataFromXMLEDoc)
    blockCall(entries_, entries_.ExtractDataFromXMLEDoc, "ExtractDataFromXMLEDoc", source, dest);
}

void Vossel::CSExtractSignsFromXMLEDoc(QIODevice& source, QIODevice& dest) const {
  if (entries_.ExtractSignsFromXMLEDoc)
    blockCall(entries_, entries_.ExtractSignsFromXMLEDoc, "ExtractSignsFromXMLEDoc", source, dest);
}

bool Vossel::CSSignData(QIODevice& source, QIODevice& dest, const QString& xmlBoxId) const {
  if (!entries_.SignData) return true;
  return cryptoCall(entries_, entries_.SignData, "SignData", paramsBlock(xmlBoxId, {}), source, dest, true) == 0;
}

bool Vossel::CSVerifySignData(QIODevice& source, QIODevice& dest) const {
  if (!entries_.VerifySignData) missing("VerifySignData");
  cryptoCall(entries_, entries_.VerifySignData, "VerifySignData", paramsBlock({}, {}), source, dest, false);
  return true;
}

bool Vossel::CSEnCryptData(const QString& recipients, QIODevice& source, QIODevice& dest) const {
  if (!entries_.EnCryptData) missing("EnCryptData");
  cryptoCall(entries_, entries_.EnCryptData, "EnCryptData", paramsBlock({}, recipients), source, dest, false);
  return true;
}

bool Vossel::CSDeCryptData(QIODevice& source, QIODevice& dest) const {
  if (!entries_.DeCryptData) missing("DeCryptData");
  cryptoCall(entries_, entries_.DeCryptData, "DeCryptData", paramsBlock({}, {}), source, dest, false);
  return true;
}

void Vossel::CSEDocXmlFileName(QIODevice& source, QString& name) const {
  name.clear();
  if (!entries_.EDocXmlFileName) return;
  const QByteArray in = readInput(source);
  // The text belongs to the library: it is copied at once and not released.
  const char* text = entries_.EDocXmlFileName(in.constData(), len(in));
  if (text) name = win1251::toUnicode(text, qsizetype(std::strlen(text)));
}

void Vossel::CSEDocDataFileName(QIODevice& source, QString& name) const {
  name.clear();
  if (!entries_.EDocDataFileName) return;
  const QByteArray in = readInput(source);
  const char* text = entries_.EDocDataFileName(in.constData(), len(in));
  if (text) name = win1251::toUnicode(text, qsizetype(std::strlen(text)));
}

const Vossel& AdapterLibrary() {
  static const Vossel none;
  const auto& library = programLibrary();
  return library ? *library : none;
}

void LoadAdapterLibrary(const QString& libraryPath) {
  programLibrary().reset();
  programLibrary() = std::make_unique<Vossel>(libraryPath);
}

void FreeAdapterLibrary() { programLibrary().reset(); }

void CSMimeEncodeAndPack(QIODevice& source, QIODevice& dest) { AdapterLibrary().CSMimeEncodeAndPack(source, dest); }
void CSMimeDecodeAndUnpack(QIODevice& source, QIODevice& dest) { AdapterLibrary().CSMimeDecodeAndUnpack(source, dest); }
void CSCreateXMLEDoc(const QString& cardXml, const QString& fileName, QIODevice& data, QIODevice& dest) {
  AdapterLibrary().CSCreateXMLEDoc(cardXml, fileName, data, dest);
}
void CSExtractDataFromXMLEDoc(QIODevice& source, QIODevice& dest) { AdapterLibrary().CSExtractDataFromXMLEDoc(source, dest); }
void CSExtractSignsFromXMLEDoc(QIODevice& source, QIODevice& dest) { AdapterLibrary().CSExtractSignsFromXMLEDoc(source, dest); }
bool CSSignData(QIODevice& source, QIODevice& dest, const QString& xmlBoxId) {
  return AdapterLibrary().CSSignData(source, dest, xmlBoxId);
}
bool CSVerifySignData(QIODevice& source, QIODevice& dest) { return AdapterLibrary().CSVerifySignData(source, dest); }
bool CSEnCryptData(const QString& recipients, QIODevice& source, QIODevice& dest) {
  return AdapterLibrary().CSEnCryptData(recipients, source, dest);
}
bool CSDeCryptData(QIODevice& source, QIODevice& dest) { return AdapterLibrary().CSDeCryptData(source, dest); }
void CSEDocXmlFileName(QIODevice& source, QString& name) { AdapterLibrary().CSEDocXmlFileName(source, name); }
void CSEDocDataFileName(QIODevice& source, QString& name) { AdapterLibrary().CSEDocDataFileName(source, name); }

void SaveDefaultCSParams(QIODevice* stream) {
  if (stream) TCSParams().SaveToStream(*stream);
}

void RaiseCSError(int code, QIODevice& stream) {
  if (code == 0) return;
  throw ECSException(win1251::toUnicode(takeAll(stream)));
}
