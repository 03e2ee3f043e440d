// Fuzz target: the envelope reader and the payload unpacker behind the library's entry points.
// The first byte picks how the rest is offered; every entry point must return, never crash.
#include <cstdint>
#include <cstdlib>

#include "adapter/vossel_api.h"
#include "common/edoc_elements.h"

namespace {

using Fn = vossel::i32 (*)(const char*, vossel::i32, char**, vossel::i32*);

void call(Fn fn, const char* data, vossel::i32 len) {
  char* out = nullptr;
  vossel::i32 outLen = 0;
  fn(data, len, &out, &outLen);
  std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // Large enough for documents nested far beyond the reader's depth limit (the inputs that
  // fuzz/generate_seeds.py writes at fuzz time are up to 5.6 MB).
  if (size == 0 || size > (8u << 20)) return 0;
  const char* data = reinterpret_cast<const char*>(bytes) + 1;
  const auto len = static_cast<vossel::i32>(size - 1);
  switch (bytes[0] % 4) {
    case 0:
      call(&vossel::ExtractDataFromXMLEDoc, data, len);
      call(&vossel::ExtractCardFromXMLEDoc, data, len);
      vossel::EDocXmlFileName(data, len);
      vossel::EDocDataFileName(data, len);
      break;
    case 1:
      call(&vossel::MimeDecodeAndUnpack, data, len);
      break;
    case 2: {
      call(&vossel::ExtractSignsFromXMLEDoc, data, len);
      TCertificate cert;
      try {
        cert.LoadFromStream(QByteArrayView(data, len));
      } catch (const XmlReadError&) {
      }
      TSignerList report;
      try {
        report.LoadFromStream(QByteArrayView(data, len));
      } catch (const XmlReadError&) {
      }
      GetRecipientKeyIds(QByteArrayView(data, len));
      break;
    }
    default: {
      // The second half as a fragment for the first half's TEDocAdd.
      const vossel::i32 half = len / 2;
      char* out = nullptr;
      vossel::i32 outLen = 0;
      vossel::AddTagToXMLEDoc(data, half, data + half, len - half, &out, &outLen);
      std::free(out);
      TCSParams params;
      params.LoadFromBuffer(data, len);
      break;
    }
  }
  return 0;
}
