#pragma once
// The report set: an e-document (kinds 90 and 119) whose attachment carries several report
// files, each with its name and its data in the form of a container's data element.
#include <QByteArray>
#include <QString>

#include "common/xml_object.h"

namespace brinly {

class SFile : public XmlPersistent {
 public:
  QString NameF;
  QString DataF;

  QString className() const override { return QStringLiteral("SFile"); }
  std::vector<XmlProperty> properties() override;
};

using TSFiles = XmlCollection<SFile>;

class TSvodOtt : public XmlPersistent {
 public:
  TSFiles SFiles;

  QString className() const override { return QStringLiteral("TSvodOtt"); }
  std::vector<XmlProperty> properties() override;
};

// Fills the set from the first element named exactly TSvodOtt at any depth; XML without one
// gives no files. Data that is no XML raises XmlReadError.
void ReadReportSet(const QByteArray& data, TSvodOtt& set);

// A container for one file of the set, made from the received one: its text up to the first
// FileName= and the quote after it, the file's name (with "&", "<" and the double quote as
// references), the closing quote and ">", the file's data, and the received text from the
// first "</EDocData>" after that FileName= on. Raises EEDocFormatError when the received text
// has no such attribute and element end.
QByteArray ReportSetContainer(const QByteArray& received, const SFile& file);

}  // namespace brinly
