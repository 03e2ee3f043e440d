#pragma once
// The e-document envelope (top element "TEDoc") and the library's reading of the crypto
// service's answers: signatures, certificate data, verification report, recipients.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/edoc_card.h"
#include "common/xml_dom.h"
#include "common/xml_object.h"

class TEDocCommon : public XmlPersistent {
 public:
  TEDocInfo EDocInfo;
  QString EDocData;  // the packed payload
  QString FileName;  // not published: an attribute of EDocData

  QString className() const override { return QStringLiteral("TEDocCommon"); }
  std::vector<XmlProperty> properties() override;

  // The envelope with its declaration.
  QByteArray SaveToStream();
  // Card, payload and file name of the first TEDocCommon; false (nothing read) for other text.
  bool LoadFromStream(QByteArrayView bytes);
  // The same on a document already read; the attributes of the boxes are removed from it.
  bool LoadFromDocument(XmlNode& root);
};

// A new GUID in braces, upper-case hexadecimal.
QString NewGUIDString();

// Adds NextReference URI="#<boxId>" as the last child of a TEDoc that is the top element or a
// direct child of it, and rewrites the document; false (bytes unchanged) otherwise.
bool AddNextReference(QByteArray& bytes, const QString& boxId);
// A TEDoc whose direct child TEDocData has child nodes: the bytes become the document held as
// text in TEDocData's first child.
bool ExtractTEDocDataContent(QByteArray& bytes);
// The key ids of an encrypted document's recipients as comma text.
QString GetRecipientKeyIds(QByteArrayView bytes);

// Values the service sends in UTF-8 inside a windows-1251 document, as windows-1251 text.
QString Utf8ToAnsiText(const QString& value);

class TCertificate : public XmlPersistent {
 public:
  QString SerialNumber, PublicKeyId, PrivateKeyType, StartTime, FinishTime, OwnerId;  // short texts
  QString OwnerName, OwnerPosition;
  QString OrgUNP, OrgName, Organization;  // short texts

  QString className() const override { return QStringLiteral("TCertificate"); }
  std::vector<XmlProperty> properties() override;

  // The service's certificate data; nothing happens without CertificateInfo.
  bool LoadFromStream(QByteArrayView bytes);
  QByteArray SaveToStream();
};

class SignItem : public XmlPersistent {
 public:
  QString SignDate;  // short text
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

  // The service's "Signatures" form first, otherwise the older "Signs" form.
  void LoadFromStream(QByteArrayView bytes);
  QByteArray SaveToStream();
};

class TSigner : public XmlPersistent {
 public:
  QString OutMessage, PublicKeyId, SerialNumber, Nick, Name, Organization, City;  // short texts
  std::int32_t ReturnCode = -1;  // not published

  QString className() const override { return QStringLiteral("TSigner"); }
  std::vector<XmlProperty> properties() override;
};

class TSignerList : public XmlCollection<TSigner> {
 public:
  // A verification report (SignatureVerifyingReport as the top element or its direct child);
  // text that is no XML gives no entries. A report nested deeper than the reader builds
  // (kXmlMaxDepth) throws XmlReadError: no verdict can be read from it.
  void LoadFromStream(QByteArrayView bytes);
};
