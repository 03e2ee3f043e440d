#pragma once
// The receipt of a commodity exchange with the signatures of the contract's parties, read from
// its property XML, and the stamp lines that describe them: label and value side by side, each
// cut into up to three parts.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "common/xml_object.h"

namespace brinly {

class TReceipt : public XmlPersistent {
 public:
  QString NameExchange;
  QString NameFile;  // not printed
  QString NumDogReg;
  QString DateReg;
  QString DateAuction;
  QString NumDog;
  QString Customer;
  QString CustomerClient;
  QString Seller;

  QString className() const override { return QStringLiteral("TReceipt"); }
  std::vector<XmlProperty> properties() override;
};

class Signature : public XmlPersistent {
 public:
  QString NameOrg;
  QString Dealer;
  QString DateTimeSign;
  QString NumCert;
  QString PublisherCert;
  QString StatusCert;
  QString StatusSign;

  QString className() const override { return QStringLiteral("Signature"); }
  std::vector<XmlProperty> properties() override;
};

using TSignatures = XmlCollection<Signature>;

class TContractData : public XmlPersistent {
 public:
  TReceipt Receipt;
  TSignatures Signatures;

  QString className() const override { return QStringLiteral("TContractData"); }
  std::vector<XmlProperty> properties() override;

  // Fills the object from its property XML; raises XmlReadError for a text that is none.
  void LoadFromStream(QIODevice& stream);
  void LoadFromBytes(QByteArrayView bytes);
  // Clears the list, then the receipt's pairs and, for each signature, an empty line and its pairs.
  void GetStampLines(QStringList& lines) const;
};

// The trimmed text in up to three parts of at most width characters, broken at the last blank
// that fits; what does not fit in three parts is dropped.
std::array<QString, 3> SplitStampText(const QString& text, int width);
// One line per part: a blank, the label's part, blanks up to 30 characters, the value's part.
// The first line always; the second and third when one of their parts is not empty.
void AddStampPair(QStringList& lines, const QString& label, const QString& value);

}  // namespace brinly
