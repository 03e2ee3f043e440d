// Exported entry points of the signing adapter library. Each one forwards to the library's
// guarded implementation, so that no exception crosses this boundary.
#define VOSSEL_EXPORT extern "C" __attribute__((visibility("default")))

#include <cstdlib>

#include "adapter/vossel_api.h"

using vossel::i32;

// Result blocks are allocated with malloc; callers free them here or with free().
VOSSEL_EXPORT void CSFreeBuffer(void* block) { std::free(block); }

VOSSEL_EXPORT i32 MimeEncodeAndPack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::MimeEncodeAndPack(data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 MimeDecodeAndUnpack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::MimeDecodeAndUnpack(data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 CreateXMLEDocCard(const char* reserved1, i32 reserved2, char** outBuf, i32* outLen) {
  return vossel::CreateXMLEDocCard(reserved1, reserved2, outBuf, outLen);
}

VOSSEL_EXPORT i32 CreateXMLEDoc(const char* attrs, const char* data, i32 dataLen, const char* card, i32 cardLen, char** outBuf,
                                i32* outLen) {
  return vossel::CreateXMLEDoc(attrs, data, dataLen, card, cardLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 CreateXMLEDocWithDlg(const char* reserved, char** outBuf, i32* outLen) {
  return vossel::CreateXMLEDocWithDlg(reserved, outBuf, outLen);
}

VOSSEL_EXPORT i32 AddTagToXMLEDoc(const char* doc, i32 docLen, const char* tag, i32 tagLen, char** outBuf, i32* outLen) {
  return vossel::AddTagToXMLEDoc(doc, docLen, tag, tagLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 ExtractDataFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return vossel::ExtractDataFromXMLEDoc(doc, docLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 ExtractSignsFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return vossel::ExtractSignsFromXMLEDoc(doc, docLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 ExtractCardFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return vossel::ExtractCardFromXMLEDoc(doc, docLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 EnCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::EnCryptData(params, paramsLen, data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 DeCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::DeCryptData(params, paramsLen, data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 SignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::SignData(params, paramsLen, data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 SignDataReestr(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen,
                                 i32 useRegistry) {
  return vossel::SignDataReestr(params, paramsLen, data, dataLen, outBuf, outLen, useRegistry);
}

VOSSEL_EXPORT i32 VerifySignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return vossel::VerifySignData(params, paramsLen, data, dataLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 CertData(const char* params, i32 paramsLen, const char* keyId, i32 keyIdLen, char** outBuf, i32* outLen) {
  return vossel::CertData(params, paramsLen, keyId, keyIdLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 CrptKeysIdByUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return vossel::CrptKeysIdByUserId(params, paramsLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 CertDataOnUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return vossel::CertDataOnUserId(params, paramsLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 RunTestMode(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return vossel::RunTestMode(params, paramsLen, outBuf, outLen);
}

VOSSEL_EXPORT const char* EDocXmlFileName(const char* doc, i32 docLen) { return vossel::EDocXmlFileName(doc, docLen); }

VOSSEL_EXPORT const char* EDocDataFileName(const char* doc, i32 docLen) { return vossel::EDocDataFileName(doc, docLen); }

VOSSEL_EXPORT i32 LoadXMLEDocToArchive(const char* connection, i32 id, signed char mode, const char* doc, i32 docLen, char** outBuf,
                                       i32* outLen) {
  return vossel::LoadXMLEDocToArchive(connection, id, mode, doc, docLen, outBuf, outLen);
}

VOSSEL_EXPORT i32 XMLEDocFromArchive(const char* connection, i32 id, char** outBuf, i32* outLen) {
  return vossel::XMLEDocFromArchive(connection, id, outBuf, outLen);
}

VOSSEL_EXPORT i32 XMLEDocCryptStateUpd(const char* connection, i32 edocId, i32 cryptState, const char* cryptNode, char** outBuf,
                                       i32* outLen) {
  return vossel::XMLEDocCryptStateUpd(connection, edocId, cryptState, cryptNode, outBuf, outLen);
}

VOSSEL_EXPORT i32 XMLEDocRelationToArchive(const char* connection, const char* parentUid, const char* childUidList, char** outBuf,
                                           i32* outLen) {
  return vossel::XMLEDocRelationToArchive(connection, parentUid, childUidList, outBuf, outLen);
}
