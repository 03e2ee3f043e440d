#pragma once
// The library's 24 entry points with the calling contract of the exports: input blocks as a
// pointer and a 32-bit length (a negative length is no input), results as a malloc'ed block
// through OutBuf/OutLen. No exception leaves any of them: a failure the library finds itself
// is a negative status from the table below with its text in the result block. Callers treat
// any non-zero status as a failure, also that of the packing and e-document functions, which
// return 0 whenever they succeed.
#include <QByteArray>
#include <cstdint>

#include "common/cs_params.h"

namespace vossel {

// The library's own failure statuses (the crypto driver uses -1 to -11).
enum Status : std::int32_t {
  kUnpackFailed = -100,     // packed text that does not unpack
  kXmlUnreadable = -101,    // XML that cannot be read
  kOutOfMemory = -102,      // no memory for a result
  kInternalFailure = -103,  // any other failure inside the library
  kBadParams = -104,        // a parameter block that is no TCSParams document
  kResultTooLarge = -105,   // a result of 2 GiB or more, which no 32-bit length holds
  kUnpackTooLarge = -106,   // packed data that would unpack beyond UnpackLimit()
};

// The largest unpacked payload the exports hand back: VOSSEL_MAX_UNPACKED_MB (megabytes, read
// once when the library loads), or kDefaultUnpackLimit (common/packing.h).
qsizetype UnpackLimit();

// The texts of the statuses above, windows-1251.
QByteArray StatusText(std::int32_t status);

// The crypto operation the exports run; tests put a stand-in in its place (nullptr restores).
using CryptoOperation = int (*)(TCSParams& params, const QByteArray& data, QByteArray& out, int useRegistry);
void SetCryptoOperation(CryptoOperation operation);
// The test for the older service generation that RunTestMode asks (nullptr restores).
using ServiceCheck = bool (*)();
void SetOldServiceCheck(ServiceCheck check);

using i32 = std::int32_t;

i32 MimeEncodeAndPack(const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 MimeDecodeAndUnpack(const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 CreateXMLEDocCard(const char* reserved1, i32 reserved2, char** outBuf, i32* outLen);
i32 CreateXMLEDoc(const char* attrs, const char* data, i32 dataLen, const char* card, i32 cardLen, char** outBuf, i32* outLen);
i32 CreateXMLEDocWithDlg(const char* reserved, char** outBuf, i32* outLen);
i32 AddTagToXMLEDoc(const char* doc, i32 docLen, const char* tag, i32 tagLen, char** outBuf, i32* outLen);
i32 ExtractDataFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen);
i32 ExtractSignsFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen);
i32 ExtractCardFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen);
i32 EnCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 DeCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 SignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 SignDataReestr(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen, i32 useRegistry);
i32 VerifySignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen);
i32 CertData(const char* params, i32 paramsLen, const char* keyId, i32 keyIdLen, char** outBuf, i32* outLen);
i32 CrptKeysIdByUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen);
i32 CertDataOnUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen);
i32 RunTestMode(const char* params, i32 paramsLen, char** outBuf, i32* outLen);
// Zero-terminated texts in a buffer of the calling thread, valid until its next call of the
// same function or the library's unloading; an empty text on failure.
const char* EDocXmlFileName(const char* doc, i32 docLen);
const char* EDocDataFileName(const char* doc, i32 docLen);
i32 LoadXMLEDocToArchive(const char* connection, i32 id, std::int8_t mode, const char* doc, i32 docLen, char** outBuf, i32* outLen);
i32 XMLEDocFromArchive(const char* connection, i32 id, char** outBuf, i32* outLen);
i32 XMLEDocCryptStateUpd(const char* connection, i32 edocId, i32 cryptState, const char* cryptNode, char** outBuf, i32* outLen);
i32 XMLEDocRelationToArchive(const char* connection, const char* parentUid, const char* childUidList, char** outBuf, i32* outLen);

// The fixed document of the test signature.
QByteArray TestModeDocument();

}  // namespace vossel
