#pragma once
// The programs' signature list of one e-document: what the adapter library's
// ExtractSignsFromXMLEDoc writes (root TSignInfo, Signs with one SignItem per signature), read
// into objects and turned into display lines. The library has classes of the same names with
// more certificate data; these live in a namespace of their own.
//
// The main program's build is the older one: its certificate has no Organization and its lines
// are shorter. SetSignListMainProgram(true) chooses it at start; the default is the viewers'.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "common/xml_object.h"

namespace signlist {

void SetSignListMainProgram(bool on);
bool SignListMainProgram();

class TCertificate : public XmlPersistent {
 public:
  QString SerialNumber, StartTime, FinishTime, OwnerId;  // short texts
  QString OwnerName, OwnerPosition;
  QString OrgUNP, OrgName;  // short texts
  QString Organization;     // short text; not read in the main program's build

  QString className() const override { return QStringLiteral("TCertificate"); }
  std::vector<XmlProperty> properties() override;
};

class SignItem : public XmlPersistent {
 public:
  QString SignDate;  // short text, "dd.mm.yyyy hh:mm:ss"
  QString Signature;
  QString KeyName;
  QString URI;  // short text
  TCertificate Certificate;

  QString className() const override { return QStringLiteral("SignItem"); }
  std::vector<XmlProperty> properties() override;
};

using TSigns = XmlCollection<SignItem>;

class TSignInfo : public XmlPersistent {
 public:
  TSigns Signs;

  QString className() const override { return QStringLiteral("TSignInfo"); }
  std::vector<XmlProperty> properties() override;

  // The first TSignInfo element of the whole stream: its Signs replace the list, one item per
  // SignItem, unknown elements skipped. Without TSignInfo the list stays as it was.
  void LoadFromStream(QIODevice& stream);
  void LoadFromBytes(QByteArrayView bytes);
  // Four lines per signature (the fourth empty); no lines at all without signatures.
  void GetSignLines(QStringList& lines) const;
};

}  // namespace signlist
