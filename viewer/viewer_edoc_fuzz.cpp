// Fuzz target: any bytes as the e-document container that the viewer opens, and the waybill
// texts it rebuilds. A container is refused with its error or read, and then gives its print
// document or one of the errors the viewer shows.
#include <QBuffer>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

#include "common/edoc_envelope.h"
#include "common/file_errors.h"
#include "common/format.h"
#include "common/vossel.h"
#include "common/xml_dom.h"
#include "viewer/edocument.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  lumbrel::ExtractEdiParts(bytes);
  lumbrel::PrepareWaybillXml(bytes);
  lumbrel::TEDocument doc;
  try {
    doc.LoadFromBytes(bytes);
  } catch (const EEDocFormatError&) {
    return 0;
  } catch (const ECSException&) {
    return 0;
  }
  doc.GetDocKind();
  try {
    doc.GetPrintXml();
  } catch (const EConvertError&) {
  } catch (const XmlReadError&) {
  }
  return 0;
}
