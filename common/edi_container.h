#pragma once
// The two-file interchange container: a pair of files that belong together (an electronic
// waybill and the answer to it) packed into one XML file before it is registered as an
// e-document. Each value is packed by the adapter library (zlib, then base64 in lines).
#include <QString>

#include "common/vossel.h"
#include "common/xml_object.h"

class EDI : public XmlPersistent {
 public:
  QString FileName1, Data1, FileName2, Data2;

  QString className() const override { return QStringLiteral("EDI"); }
  std::vector<XmlProperty> properties() override;

  // The container's XML: the plain layout under the UTF-8 declaration.
  QByteArray ToXml();
};

// The windows-1251 bytes of the text, packed; empty without the library.
void PackText(const QString& text, QString& packed, const Vossel& library = AdapterLibrary());
// The whole content of the file, packed. Raises EFOpenError when it cannot be read.
void PackFile(const QString& fileName, QString& packed, const Vossel& library = AdapterLibrary());

// Packs the two files' names and contents into a container at OutFileName, or, when that is
// empty, beside the first file under its name with a leading "_" (ttn.xml gives _ttn.xml). An
// existing output is replaced whole; the file is written under a temporary name and renamed
// into place. Written is the output path, and stays empty when anything fails (EFOpenError,
// EFCreateError or ECSException), which leaves no output file.
void MakeEDIContainer(const QString& fileName1, const QString& fileName2, const QString& outFileName, QString& written,
                      const Vossel& library = AdapterLibrary());
