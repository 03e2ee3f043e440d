#pragma once
// The viewer's reader of one e-document container and the print document built from it: the
// XML text that the viewer's stylesheets turn into the page a user sees. Electronic waybills,
// whose parts arrive packed in a two-file container, are rebuilt into one body with their
// totals also written in words. The print server has a reader of the same name of its own.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "common/edoc_card.h"
#include "common/sign_list.h"
#include "common/xml_object.h"

class XmlDocument;

namespace lumbrel {

class TEDocument : public XmlPersistent {
 public:
  TEDocument();
  ~TEDocument() override;

  // Published, in this order.
  QString Header;   // "КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"
  QString DocBody;  // always empty: the print document hangs the data into its element
  signlist::TSignInfo SignInfo;

  TEDocInfo Card;
  QByteArray Data;      // the attached file's bytes
  QByteArray AddPart1;  // the XML texts of the first two child elements of TEDocAdd
  QByteArray AddPart2;
  QString DataFileName;  // empty for the packed form

  QString className() const override { return QStringLiteral("TEDocument"); }
  std::vector<XmlProperty> properties() override;

  // A missing or unreadable file raises EFOpenError.
  void LoadFromFile(const QString& path);
  // Raises EEDocFormatError for bytes that are no container; a failed call of the adapter
  // library raises its ECSException. Without the library the data and signatures stay empty.
  void LoadFromStream(QIODevice& stream);
  void LoadFromBytes(const QByteArray& bytes);

  // "BLRWBL" for the waybill kinds 235 and 243, the name of the data's top element for other
  // XML data, "UNKNOW" otherwise.
  QString GetDocKind() const;

  // The print document: this object in object mode (root EDocument with Header, DocBody and
  // SignInfo), DocBody holding the data's top element (or TEXT with the data as text), then
  // the additional parts. A waybill is rebuilt by PrepareWaybillXml. With "printXML.prn" in
  // the working folder the document before the additional parts is also written to "f.XML".
  // A total of a waybill that is no number raises EConvertError.
  QByteArray GetPrintXml();

 private:
  // The data read as XML once; null when it is none.
  const XmlDocument* dataDocument() const;
  mutable std::unique_ptr<XmlDocument> dataDocument_;
  mutable bool dataRead_ = false;
};

// A text holding a two-file container (its "<EDI>" within the first 500 bytes) with the
// container replaced by its unpacked parts: the waybill, the answer and, when present, the
// act, each without its first <Signature> block and each followed by LF CR. Other texts come
// back unchanged. The text is bytes: the parts keep the UTF-8 of their senders.
QByteArray ExtractEdiParts(const QByteArray& text);

// The print document of a waybill rebuilt for the stylesheet: one body in windows-1251, the
// answer's head cut away, and before each total an element of the total's name plus "Sum"
// with the value in words. Empty when the text is no waybill.
QByteArray PrepareWaybillXml(const QByteArray& text);

}  // namespace lumbrel
