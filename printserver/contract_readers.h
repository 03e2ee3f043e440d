#pragma once
// What the contract readers share: their error, and the small text scans they are made of.
// The readers look for fixed texts in an attachment rather than parse it; every scan stays
// inside the data, and a text that lacks what the format puts there is an error.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace brinly {

// A contract text without a part its format has (a key, a closing tag, enough characters).
class EContractFormatError : public std::runtime_error {
 public:
  explicit EContractFormatError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The attribute's value in an element's text: after the name, "=" and the opening quote, up
// to the first quote followed by a blank (or, failing that, by ">"), every "&quot;" as a
// quote. Empty when the element has no such attribute.
QString ReadXmlAttribute(const QString& element, const QString& name);

// The receipt's property XML as the reader loads it: "<TContractData>", LF CR, the data from
// "<Receipt>" on, cut after the last element that holds a property of the contract data, and
// the closing tag. The data's own declaration (windows-1251 when it has none) goes in front.
QByteArray ReceiptObjectText(const QByteArray& data, qsizetype receiptAt);

}  // namespace brinly
