// Fuzz target: any bytes as a crypto-service reply, read and turned into a result text.
#include <cstddef>
#include <cstdint>

#include "adapter/cs_protocol.h"
#include "adapter/cs_result.h"
#include "common/xml_dom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSBufferReader reader(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  QByteArray answer, message;
  const int status = ReceiveCSReply(reader, answer, message);
  const int operation = size ? data[0] % 7 : 0;
  try {
    FormatCSResult(operation, message, status, size > 1 && (data[1] & 1) ? CSGeneration::Old33 : CSGeneration::New41);
  } catch (const XmlReadError&) {
    // a report too deep to read: the exports answer it as unreadable XML
  }
  return 0;
}
