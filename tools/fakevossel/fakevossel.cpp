// A stand-in for libvossel.so in the binding's tests: it exports the library's 24 names and
// CSFreeBuffer, answers each export as the test scripted it, records what it was given, and
// counts its result blocks, so that a test sees every block released exactly once.
// Built three times: complete, without VerifySignData, and without CSFreeBuffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using i32 = std::int32_t;

namespace {

struct Script {
  i32 status = 0;
  std::string out;
};

struct Record {
  int calls = 0;
  std::string params, data, attrs, card;
};

struct State {
  std::mutex mutex;
  std::map<std::string, Script> scripts;
  std::map<std::string, Record> records;
  std::map<std::string, std::string> names;  // the text kept for each name function
  std::set<void*> live;
  int badReleases = 0;
  int dirtyCalls = 0;
};

State& state() {
  static State s;
  return s;
}

std::string bytes(const char* p, i32 len) { return p && len > 0 ? std::string(p, std::size_t(len)) : std::string(); }

// One call of an export of the block shape: records the input, hands back the scripted block.
i32 answer(const char* name, const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (!outBuf || !outLen || *outBuf != nullptr || *outLen != 0) ++s.dirtyCalls;
  Record& r = s.records[name];
  ++r.calls;
  r.params = bytes(params, paramsLen);
  r.data = bytes(data, dataLen);
  const Script& script = s.scripts[name];
  if (outBuf && outLen && !script.out.empty()) {
    void* block = std::malloc(script.out.size());
    std::memcpy(block, script.out.data(), script.out.size());
    s.live.insert(block);
    *outBuf = static_cast<char*>(block);
    *outLen = i32(script.out.size());
  }
  return script.status;
}

const char* nameText(const char* name, const char* doc, i32 docLen) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Record& r = s.records[name];
  ++r.calls;
  r.data = bytes(doc, docLen);
  std::string& text = s.names[name];
  text = s.scripts[name].out;
  return text.c_str();
}

}  // namespace

// ---- the test's side ----

FAKE_EXPORT void FakeVosselReset() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.scripts.clear();
  s.records.clear();
  s.badReleases = 0;
  s.dirtyCalls = 0;
}

// The status and result block (or name text) of every later call of the export.
FAKE_EXPORT void FakeVosselScript(const char* name, i32 status, const char* out, i32 outLen) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.scripts[name] = Script{status, bytes(out, outLen)};
}

FAKE_EXPORT int FakeVosselLiveBlocks() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return int(s.live.size());
}

FAKE_EXPORT int FakeVosselBadReleases() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.badReleases;
}

// Calls whose OutBuf and OutLen were not set to null and 0 beforehand.
FAKE_EXPORT int FakeVosselDirtyCalls() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.dirtyCalls;
}

FAKE_EXPORT int FakeVosselCalls(const char* name) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.records[name].calls;
}

// What the last call of the export got: "params", "data", "attrs" or "card".
FAKE_EXPORT const char* FakeVosselLastInput(const char* name, const char* part, i32* len) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Record& r = s.records[name];
  const std::string& v = std::strcmp(part, "params") == 0 ? r.params
                         : std::strcmp(part, "attrs") == 0 ? r.attrs
                         : std::strcmp(part, "card") == 0  ? r.card
                                                           : r.data;
  *len = i32(v.size());
  return v.data();
}

// ---- the library's side ----

#ifndef FAKE_WITHOUT_FREE
FAKE_EXPORT void CSFreeBuffer(void* block) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  if (s.live.erase(block) == 0) {
    ++s.badReleases;  // not ours, or released before: counted, never freed twice
    return;
  }
  std::free(block);
}
#endif

FAKE_EXPORT i32 MimeEncodeAndPack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("MimeEncodeAndPack", nullptr, 0, data, dataLen, outBuf, outLen);
}
FAKE_EXPORT i32 MimeDecodeAndUnpack(const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("MimeDecodeAndUnpack", nullptr, 0, data, dataLen, outBuf, outLen);
}
FAKE_EXPORT i32 CreateXMLEDocCard(const char*, i32, char** outBuf, i32* outLen) {
  return answer("CreateXMLEDocCard", nullptr, 0, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 CreateXMLEDoc(const char* attrs, const char* data, i32 dataLen, const char* card, i32 cardLen, char** outBuf,
                              i32* outLen) {
  const i32 status = answer("CreateXMLEDoc", nullptr, 0, data, dataLen, outBuf, outLen);
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.records["CreateXMLEDoc"].attrs = attrs ? attrs : "";
  s.records["CreateXMLEDoc"].card = bytes(card, cardLen);
  return status;
}
FAKE_EXPORT i32 CreateXMLEDocWithDlg(const char*, char** outBuf, i32* outLen) {
  return answer("CreateXMLEDocWithDlg", nullptr, 0, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 AddTagToXMLEDoc(const char* doc, i32 docLen, const char* tag, i32 tagLen, char** outBuf, i32* outLen) {
  return answer("AddTagToXMLEDoc", tag, tagLen, doc, docLen, outBuf, outLen);
}
FAKE_EXPORT i32 ExtractDataFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return answer("ExtractDataFromXMLEDoc", nullptr, 0, doc, docLen, outBuf, outLen);
}
FAKE_EXPORT i32 ExtractSignsFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return answer("ExtractSignsFromXMLEDoc", nullptr, 0, doc, docLen, outBuf, outLen);
}
FAKE_EXPORT i32 ExtractCardFromXMLEDoc(const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return answer("ExtractCardFromXMLEDoc", nullptr, 0, doc, docLen, outBuf, outLen);
}
FAKE_EXPORT i32 EnCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("EnCryptData", params, paramsLen, data, dataLen, outBuf, outLen);
}
FAKE_EXPORT i32 DeCryptData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("DeCryptData", params, paramsLen, data, dataLen, outBuf, outLen);
}
FAKE_EXPORT i32 SignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("SignData", params, paramsLen, data, dataLen, outBuf, outLen);
}
FAKE_EXPORT i32 SignDataReestr(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen,
                               i32) {
  return answer("SignDataReestr", params, paramsLen, data, dataLen, outBuf, outLen);
}
#ifndef FAKE_WITHOUT_VERIFY
FAKE_EXPORT i32 VerifySignData(const char* params, i32 paramsLen, const char* data, i32 dataLen, char** outBuf, i32* outLen) {
  return answer("VerifySignData", params, paramsLen, data, dataLen, outBuf, outLen);
}
#endif
FAKE_EXPORT i32 CertData(const char* params, i32 paramsLen, const char* keyId, i32 keyIdLen, char** outBuf, i32* outLen) {
  return answer("CertData", params, paramsLen, keyId, keyIdLen, outBuf, outLen);
}
FAKE_EXPORT i32 CrptKeysIdByUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return answer("CrptKeysIdByUserId", params, paramsLen, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 CertDataOnUserId(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return answer("CertDataOnUserId", params, paramsLen, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 RunTestMode(const char* params, i32 paramsLen, char** outBuf, i32* outLen) {
  return answer("RunTestMode", params, paramsLen, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT const char* EDocXmlFileName(const char* doc, i32 docLen) { return nameText("EDocXmlFileName", doc, docLen); }
FAKE_EXPORT const char* EDocDataFileName(const char* doc, i32 docLen) { return nameText("EDocDataFileName", doc, docLen); }
FAKE_EXPORT i32 LoadXMLEDocToArchive(const char*, i32, std::int8_t, const char* doc, i32 docLen, char** outBuf, i32* outLen) {
  return answer("LoadXMLEDocToArchive", nullptr, 0, doc, docLen, outBuf, outLen);
}
FAKE_EXPORT i32 XMLEDocFromArchive(const char*, i32, char** outBuf, i32* outLen) {
  return answer("XMLEDocFromArchive", nullptr, 0, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 XMLEDocCryptStateUpd(const char*, i32, i32, const char*, char** outBuf, i32* outLen) {
  return answer("XMLEDocCryptStateUpd", nullptr, 0, nullptr, 0, outBuf, outLen);
}
FAKE_EXPORT i32 XMLEDocRelationToArchive(const char*, const char*, const char*, char** outBuf, i32* outLen) {
  return answer("XMLEDocRelationToArchive", nullptr, 0, nullptr, 0, outBuf, outLen);
}
