#pragma once
// The bodies of the e-documents the program sends: the payment order, the correction notice,
// the purchase statement, the request to cancel a document and the request to correct cash
// expenses, with their bank details, classification lines and referred documents. A body
// writes itself as object XML (root named after its class without the first letter), reads
// itself back, makes its card and has the adapter library wrap both into an envelope. The
// classes here are neutral: filling them from the database and making their real cards is
// the work of the derived classes in orvane_bodies.h.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

#include "common/edoc_card.h"
#include "common/format.h"
#include "common/xml_object.h"

class Vossel;

// A body that cannot go out as it stands; the message says why, in Russian.
class EEDocBodyError : public std::runtime_error {
 public:
  explicit EEDocBodyError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace data {
class DataSet;
class Field;
}

// The column's amount exactly, as a currency value; an amount beyond the program's exact range
// (±922 337 203 685 477,58) raises EConvertError naming it, so that it is told and never sent
// with its digits wrapped.
Currency ExactAmount(const data::Field& field);

// Bank details of a payer or a provider.
class TBankProp : public XmlPersistent {
 public:
  QString BankCode;  // short texts
  QString Account;
  QString BankName;
  QString Name;  // the account holder
  QString Unn;   // short text: the holder's taxpayer number

  QString className() const override { return QStringLiteral("TBankProp"); }
  std::vector<XmlProperty> properties() override;
};

// One budget-classification line.
class Detail : public XmlPersistent {
 public:
  std::int32_t ItemIndex = 0;  // the row's number in its source, from 1
  std::int32_t IOrganization = -1;
  std::int32_t IChapter = 0;
  std::int32_t ISection = 0;
  std::int32_t ISubSection = 0;
  std::int32_t IDView = 0;
  std::int32_t IParagraph = 0;
  std::int32_t IProgram = 0;
  std::int32_t ISubProgram = 0;
  std::int32_t ICategory = 0;
  std::int32_t IArticle = 0;
  std::int32_t ISubArticle = 0;
  std::int32_t IItem = 0;
  Currency ISumm = 0;

  QString className() const override { return QStringLiteral("Detail"); }
  std::vector<XmlProperty> properties() override;
};

class TDetails : public XmlCollection<Detail> {
 public:
  virtual ~TDetails() = default;
  // One line per row from the first to the last (the data set is left after its last row);
  // the columns the data set lacks are skipped. Nothing without a data set.
  virtual void LoadFromDataSet(data::DataSet* dataSet);
};

// A referred document.
class TRefDocsItem : public XmlPersistent {
 public:
  QString Type_Doc_Ref;
  QString Data_Doc_Ref;
  QString Number_Doc_Ref;
  QString Name_Ref;

  QString className() const override { return QStringLiteral("TRefDocsItem"); }
  std::vector<XmlProperty> properties() override;
};

class TRefDocs : public XmlCollection<TRefDocsItem> {
 public:
  virtual ~TRefDocs() = default;
  // Opens the data set and adds one item per row; the data set stays open.
  virtual void LoadFromDataSet(data::DataSet* dataSet);
};

// What the five bodies share: the object XML, the card and the envelope.
class TEDocBody : public XmlPersistent {
 public:
  using CardFactory = std::function<std::unique_ptr<TEDocInfo>()>;

  TEDocBody();
  // The class of the card (a fresh TEDocInfo unless something else is set).
  CardFactory CardClass;

  // Empty here; the program's bodies fill themselves from a print query.
  virtual void LoadFromDataSet(data::DataSet* dataSet);
  // Reads the body from its element anywhere in the document; other text changes nothing.
  virtual bool LoadFromStream(QByteArrayView bytes);
  // The body as a document with the declaration.
  virtual QByteArray SaveToStream();
  // The body as SaveToStream writes it, once it has read back as XML: a body the treasury
  // could not read is never sent or stored. Raises EEDocBodyError otherwise.
  QByteArray SendableStream();
  // A default card of CardClass as its element alone.
  virtual void GetCardXML(QString& text);
  // Writes the body and its card as one envelope into Dest through the adapter library, the
  // attached file named "<class>-<number>.xml", and puts Dest at 0. Dest stays untouched when
  // there is none, when the body writes nothing, or when the library is not loaded.
  virtual void CreateEDoc(QIODevice* dest, const Vossel& library);
  void CreateEDoc(QIODevice* dest);  // through the program's library

  // The number in the attached file's name.
  virtual std::int32_t FileNumber() const = 0;
  QString AttachedFileName() const;
};

// Payment order.
class TPayment : public TEDocBody {
 public:
  std::int32_t SetId = 0;
  std::int32_t FinId = 0;
  std::int32_t DocNumber = 0;
  std::int32_t PersonalNumber = 0;
  QString DocDate;  // short text, "dd.mm.yyyy"
  std::uint16_t DocCode = 0;
  std::int32_t Organization = 0;
  TBankProp Payer;
  TBankProp Provider;
  QString FPayer_Name;
  QString UNN2;  // short texts
  QString Assignment;
  QString DateCommidity;
  QString BudgetCode;
  QString OrderSymbol;
  std::uint16_t NalogFlag = 0;
  double TotalSumm = 0;
  QString TotalSummWrite;
  QString Epurpose;
  QString Statpurp;
  QString BeneficiaryStatus;
  QString FBenef_Unn;
  QString FBenef_Status;
  QString FBenef_Name;
  QString FBenef_Identif;
  TDetails Details;
  TRefDocs RefDocs;

  QString className() const override { return QStringLiteral("TPayment"); }
  std::vector<XmlProperty> properties() override;
  std::int32_t FileNumber() const override { return DocNumber; }
};

// Correction notice.
class TReqNotice : public TEDocBody {
 public:
  std::int32_t SetId = 0;
  std::int32_t FinId = 0;
  std::int32_t DocNumber = 0;
  QString DocDate;
  std::int32_t Organization = 0;
  QString OrgName;
  QString BudgetName;  // short text
  QString Assignment;
  TDetails Details;

  QString className() const override { return QStringLiteral("TReqNotice"); }
  std::vector<XmlProperty> properties() override;
  std::int32_t FileNumber() const override { return DocNumber; }
};

// Purchase statement.
class TContrStat : public TEDocBody {
 public:
  std::int32_t SetId = 0;
  std::int32_t FinId = 0;
  std::int32_t DocNumber = 0;
  QString DocDate;
  std::int32_t Organization = 0;
  QString OrgName;
  QString OrgUNN;  // short text
  TBankProp Provider;
  QString Country;  // short text
  QString Reason;
  QString KindBuying;
  QString CalcInfo;
  QString BasisInfo;
  Currency TotalSum = 0;
  QString TotalSumWrite;
  Currency CurrSum = 0;  // in the contract's currency
  std::uint16_t CurrCode = 0;
  QString TreasuryName;  // short text

  QString className() const override { return QStringLiteral("TContrStat"); }
  std::vector<XmlProperty> properties() override;
  std::int32_t FileNumber() const override { return DocNumber; }
};

// Request to cancel a document.
class TReqDocCancel : public TEDocBody {
 public:
  std::int32_t SetId = 0;
  std::int32_t FinId = 0;
  std::int32_t OwnerId = 0;
  std::int32_t ReqNumber = 0;
  QString ReqDate;  // short texts
  QString DocNum;   // the number of the document to cancel
  std::int32_t DocNumber = 0;
  std::int32_t DocNumberOstrel = 0;  // its number at the treasury office
  QString DocDate;
  std::int32_t Organization = 0;
  QString OrgName;  // short text
  QString Assignment;
  QString TreasuryName;  // short text

  QString className() const override { return QStringLiteral("TReqDocCancel"); }
  std::vector<XmlProperty> properties() override;
  std::int32_t FileNumber() const override { return DocNumber; }
};

// Request to correct cash expenses.
class TReqCashEdit : public TEDocBody {
 public:
  std::int32_t SetId = 0;
  std::int32_t FinId = 0;
  std::int32_t OwnerId = 0;
  std::int32_t ReqNumber = 0;
  QString ReqDate;  // short texts
  QString DocNum;
  std::int32_t Organization = 0;
  QString OrgName;
  QString Assignment;

  QString className() const override { return QStringLiteral("TReqCashEdit"); }
  std::vector<XmlProperty> properties() override;
  std::int32_t FileNumber() const override { return ReqNumber; }
};

// Empties the first Signatures element of an envelope of its children and attributes and
// writes the whole document again with its declaration in place of the stream's content;
// true then. Otherwise (no envelope, no Signatures) false with the content unchanged. The
// stream is left at position 0 either way.
bool RemoveEDocSignatures(QIODevice& stream);
