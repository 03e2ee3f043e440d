// Fuzz target: any bytes as the e-document container a client hands the print server. A
// container is refused with its error or read, its attachment's name keeps to the name rule,
// and its stamp is made or refused with the reader's error.
#include <cstddef>
#include <cstdint>

#include "common/edoc_envelope.h"
#include "common/xml_dom.h"
#include "printserver/edocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  brinly::TEDocument doc;
  try {
    doc.LoadFromBytes(bytes);
  } catch (const EEDocFormatError&) {
    return 0;
  }
  if (brinly::ShortenAttachmentName(doc.AttachmentName) != doc.AttachmentName) __builtin_trap();
  QStringList lines;
  try {
    doc.GetStampLines(lines);
  } catch (const XmlReadError&) {
  }
  for (const QString& line : brinly::SplitReasonLines(QString::fromUtf8(bytes.left(2000))))
    if (line.size() > 90) __builtin_trap();
  return 0;
}
