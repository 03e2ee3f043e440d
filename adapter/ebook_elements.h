#pragma once
// The classifier book "Vossel.xml": names and details for the codes that a card carries.
#include <QString>
#include <cstdint>

#include "common/edoc_card.h"
#include "common/xml_object.h"

class DomenTypeItem : public XmlPersistent {
 public:
  std::int32_t DomenCode = 0;
  QString DomenName;
  QString className() const override { return QStringLiteral("DomenTypeItem"); }
  std::vector<XmlProperty> properties() override;
};

class EDocTypeItem : public XmlPersistent {
 public:
  std::int32_t EDocCode = 0;
  QString EDocName;
  QString DateBegin, DateEnd;  // short texts
  QString className() const override { return QStringLiteral("EDocTypeItem"); }
  std::vector<XmlProperty> properties() override;
};

class EDocViewItem : public XmlPersistent {
 public:
  std::int32_t ViewCode = 0;
  QString ViewName;
  QString ExecCode;
  QString className() const override { return QStringLiteral("EDocViewItem"); }
  std::vector<XmlProperty> properties() override;
};

class EDocDetailItem : public XmlPersistent {
 public:
  std::int32_t EDocCode = 0;
  std::int32_t ViewCode = 0;
  std::uint16_t CountSign = 0;
  QString DateBegin, DateEnd;  // short texts
  QString className() const override { return QStringLiteral("EDocDetailItem"); }
  std::vector<XmlProperty> properties() override;
};

using TDomenType = XmlCollection<DomenTypeItem>;
using TEDocType = XmlCollection<EDocTypeItem>;
using TEDocView = XmlCollection<EDocViewItem>;
using TEDocDetail = XmlCollection<EDocDetailItem>;

class TBooks : public XmlPersistent {
 public:
  TDomenType DomenType;
  TEDocType EDocType;
  TEDocView EDocView;
  TEDocDetail EDocDetail;

  QString className() const override { return QStringLiteral("TBooks"); }
  std::vector<XmlProperty> properties() override;

  // The file under its name in the current folder, otherwise beside the library under the
  // library's own file name with the extension ".xml"; an empty book when neither exists.
  void LoadFromFile(const QString& fileName);
};

inline constexpr char kBookFileName[] = "Vossel.xml";

// Completes the card from a book loaded anew for the call.
void FillCardFromBooks(TEDocInfo& card);
