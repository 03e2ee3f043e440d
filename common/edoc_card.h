#pragma once
// The e-document card: kind, number and date, the signatures it needs, how it is viewed,
// and who sent it to whom. Inside an envelope it is the element "EDocInfo".
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "common/xml_object.h"

// The main program drops "<", ">" and "&" from organisation and domain names when they are
// assigned; the library and the viewers keep them (the switch is off by default).
void SetCardStripsXmlChars(bool on);
QString StripXMLChars(const QString& text);

class TDocType : public XmlPersistent {
 public:
  QString DocName;
  std::int32_t DocTypeId = 0;

  QString className() const override { return QStringLiteral("TDocType"); }
  std::vector<XmlProperty> properties() override;
};

class TViewDoc : public XmlPersistent {
 public:
  std::int32_t ViewCode = 0;
  QString ViewName;

  QString className() const override { return QStringLiteral("TViewDoc"); }
  std::vector<XmlProperty> properties() override;
};

class TOrgInfo : public XmlPersistent {
 public:
  const QString& OrgName() const { return orgName_; }
  void SetOrgName(const QString& value);
  QString UNP;  // short text
  std::int32_t UNK = 0;
  std::int32_t FinId = 0;
  std::uint16_t TreasuryCode = 0;

  QString className() const override { return QStringLiteral("TOrgInfo"); }
  std::vector<XmlProperty> properties() override;

 private:
  QString orgName_;
};

class TDomen : public XmlPersistent {
 public:
  const QString& DomenName() const { return domenName_; }
  void SetDomenName(const QString& value);
  std::int32_t DomenId = 0;

  QString className() const override { return QStringLiteral("TDomen"); }
  std::vector<XmlProperty> properties() override;

 private:
  QString domenName_;
};

class TRouteInfo : public XmlPersistent {
 public:
  TOrgInfo OrgInfo;
  TDomen Domen;

  QString className() const override { return QStringLiteral("TRouteInfo"); }
  std::vector<XmlProperty> properties() override;
};

class TEDocInfo : public XmlPersistent {
 public:
  // DocTypeId -1 (no kind set), CountSign 1, DocDate today.
  TEDocInfo();

  const QString& DocNum() const { return docNum_; }
  void SetDocNum(const QString& value);
  const QString& DocDate() const { return docDate_; }
  void SetDocDate(const QString& value);
  TDocType DocType;
  std::uint16_t CountSign = 1;
  TViewDoc ViewDoc;
  TRouteInfo DocSource;
  TRouteInfo Addressee;

  QString className() const override { return QStringLiteral("TEDocInfo"); }
  std::vector<XmlProperty> properties() override;

  // No build asks the user to confirm a card.
  virtual bool Edit() { return true; }
  // Reads the first "EDocInfo" at any depth; other text leaves the card as it was.
  virtual bool LoadFromStream(QByteArrayView bytes);
  // The card as a document with the declaration.
  virtual QByteArray SaveToStream();
  // The "EDocInfo" element alone.
  virtual QByteArray SaveToString();

 private:
  QString docNum_;
  QString docDate_;
};
