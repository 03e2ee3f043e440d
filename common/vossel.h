#pragma once
// The programs' binding of the signing adapter library libvossel.so: the library is loaded by
// its full path, every export is looked up by name, and the exports the programs call are
// wrapped in routines over streams. The wrappers set the result arguments empty before each
// call, release every result block exactly once, and turn a failure into one ECSException in
// the library's words.
//
// Streams: every wrapper reads its input from position 0 to the end (the input is left at its
// end) and writes at Dest's current position. After an ECSException Dest is empty.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <stdexcept>

// A failed call of the adapter library; the message is the library's text.
class ECSException : public std::runtime_error {
 public:
  explicit ECSException(const QString& message);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

namespace vossel_abi {
using i32 = std::int32_t;
// Input blocks as a pointer and a 32-bit length; results through OutBuf/OutLen.
using Block = i32 (*)(const char* data, i32 len, char** outBuf, i32* outLen);
using MakeEDoc = i32 (*)(const char* attrs, const char* data, i32 dataLen, const char* card, i32 cardLen, char** outBuf,
                         i32* outLen);
using MakeWithDlg = i32 (*)(const char* reserved, char** outBuf, i32* outLen);
using AddTag = i32 (*)(const char* doc, i32 docLen, const char* tag, i32 tagLen, char** outBuf, i32* outLen);
using Crypto = i32 (*)(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen);
using CryptoReestr = i32 (*)(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen,
                             i32 useRegistry);
using Params = i32 (*)(const char* params, i32 paramsLen, char** outBuf, i32* outLen);
using Card = i32 (*)(const char* reserved1, i32 reserved2, char** outBuf, i32* outLen);
using Name = const char* (*)(const char* doc, i32 docLen);
using ArchiveLoad = i32 (*)(const char* connection, i32 id, std::int8_t mode, const char* doc, i32 docLen, char** outBuf,
                            i32* outLen);
using ArchiveRead = i32 (*)(const char* connection, i32 id, char** outBuf, i32* outLen);
using ArchiveState = i32 (*)(const char* connection, i32 edocId, i32 cryptState, const char* cryptNode, char** outBuf,
                             i32* outLen);
using ArchiveRelation = i32 (*)(const char* connection, const char* parentUid, const char* childUidList, char** outBuf,
                                i32* outLen);
using FreeBlock = void (*)(void* block);
}  // namespace vossel_abi

// The entry points of one loaded library; an export the library lacks stays null.
struct VosselEntryPoints {
  vossel_abi::Block MimeEncodeAndPack = nullptr;
  vossel_abi::Block MimeDecodeAndUnpack = nullptr;
  vossel_abi::MakeEDoc CreateXMLEDoc = nullptr;
  vossel_abi::MakeWithDlg CreateXMLEDocWithDlg = nullptr;
  vossel_abi::AddTag AddTagToXMLEDoc = nullptr;
  vossel_abi::Block ExtractDataFromXMLEDoc = nullptr;
  vossel_abi::Block ExtractSignsFromXMLEDoc = nullptr;
  vossel_abi::Block ExtractCardFromXMLEDoc = nullptr;
  vossel_abi::Crypto SignData = nullptr;
  vossel_abi::CryptoReestr SignDataReestr = nullptr;
  vossel_abi::Crypto VerifySignData = nullptr;
  vossel_abi::Crypto EnCryptData = nullptr;
  vossel_abi::Crypto DeCryptData = nullptr;
  vossel_abi::Params RunTestMode = nullptr;
  vossel_abi::Card CreateXMLEDocCard = nullptr;
  vossel_abi::Crypto CertData = nullptr;
  vossel_abi::Params CertDataOnUserId = nullptr;
  vossel_abi::Params CrptKeysIdByUserId = nullptr;
  vossel_abi::Name EDocXmlFileName = nullptr;
  vossel_abi::Name EDocDataFileName = nullptr;
  vossel_abi::ArchiveLoad LoadXMLEDocToArchive = nullptr;
  vossel_abi::ArchiveRead XMLEDocFromArchive = nullptr;
  vossel_abi::ArchiveState XMLEDocCryptStateUpd = nullptr;
  vossel_abi::ArchiveRelation XMLEDocRelationToArchive = nullptr;
  // The library's release routine of result blocks; free() when it lacks one.
  vossel_abi::FreeBlock CSFreeBuffer = nullptr;
};

// One loaded library (or none). The object owns the library and releases it when destroyed.
class Vossel {
 public:
  // Nothing loaded: every wrapper behaves as without the library.
  Vossel() = default;
  // Loads the library from its full path (a relative path is taken from the current folder,
  // never from the system's search path). A missing or unloadable file leaves every entry
  // point empty and says nothing.
  explicit Vossel(const QString& libraryPath);
  ~Vossel();
  Vossel(const Vossel&) = delete;
  Vossel& operator=(const Vossel&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const VosselEntryPoints& entries() const { return entries_; }
  // Where the crypto operations reach the crypto service: 127.0.0.1:49018, the parameter
  // block's defaults, unless a test points them at its own service.
  void SetServiceAddress(const QString& host, std::uint16_t port) {
    host_ = host;
    port_ = port;
  }

  void CSMimeEncodeAndPack(QIODevice& source, QIODevice& dest) const;
  void CSMimeDecodeAndUnpack(QIODevice& source, QIODevice& dest) const;
  // The attribute list is "FileName=" and the name with its blanks as "_", as comma text.
  void CSCreateXMLEDoc(const QString& cardXml, const QString& fileName, QIODevice& data, QIODevice& dest) const;
  void CSExtractDataFromXMLEDoc(QIODevice& source, QIODevice& dest) const;
  void CSExtractSignsFromXMLEDoc(QIODevice& source, QIODevice& dest) const;
  // True on status 0; false, with the library's text in Dest, when the key password entry was
  // cancelled (-7). Without the library: true with Dest untouched (callers refuse the empty result).
  bool CSSignData(QIODevice& source, QIODevice& dest, const QString& xmlBoxId) const;
  // True on status 0. Without the library or the export these raise ECSException and leave
  // Dest as it was: nothing was verified, encrypted or decrypted.
  bool CSVerifySignData(QIODevice& source, QIODevice& dest) const;
  bool CSEnCryptData(const QString& recipients, QIODevice& source, QIODevice& dest) const;
  bool CSDeCryptData(QIODevice& source, QIODevice& dest) const;
  // The names are cleared first; they stay empty without the library.
  void CSEDocXmlFileName(QIODevice& source, QString& name) const;
  void CSEDocDataFileName(QIODevice& source, QString& name) const;

 private:
  QByteArray paramsBlock(const QString& xmlBoxId, const QString& recipients) const;
  void* handle_ = nullptr;
  VosselEntryPoints entries_;
  QString host_;
  std::uint16_t port_ = 0;
};

// The library the program loaded at start (LoadAdapterLibrary), or an empty binding.
const Vossel& AdapterLibrary();
// Loads the library of the program from its full path (the program passes its program folder
// and "/libvossel.so"); a library loaded before is released first.
void LoadAdapterLibrary(const QString& libraryPath);
void FreeAdapterLibrary();

// The wrappers over AdapterLibrary().
void CSMimeEncodeAndPack(QIODevice& source, QIODevice& dest);
void CSMimeDecodeAndUnpack(QIODevice& source, QIODevice& dest);
void CSCreateXMLEDoc(const QString& cardXml, const QString& fileName, QIODevice& data, QIODevice& dest);
void CSExtractDataFromXMLEDoc(QIODevice& source, QIODevice& dest);
void CSExtractSignsFromXMLEDoc(QIODevice& source, QIODevice& dest);
bool CSSignData(QIODevice& source, QIODevice& dest, const QString& xmlBoxId);
bool CSVerifySignData(QIODevice& source, QIODevice& dest);
bool CSEnCryptData(const QString& recipients, QIODevice& source, QIODevice& dest);
bool CSDeCryptData(QIODevice& source, QIODevice& dest);
void CSEDocXmlFileName(QIODevice& source, QString& name);
void CSEDocDataFileName(QIODevice& source, QString& name);

// The parameter block of a default TCSParams; nothing without a stream.
void SaveDefaultCSParams(QIODevice* stream);
// Code 0 does nothing. Otherwise the stream's whole text (the library's failure text) is read
// from its start, the stream is emptied and ECSException raised with that text.
void RaiseCSError(int code, QIODevice& stream);
