#pragma once
// The XML routines the e-document model rests on, shared by the adapter library and the
// programs. Element names are compared without regard to letter case, Cyrillic included.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>

#include "common/xml_dom.h"

// The element itself when its name matches; otherwise without deep the first direct child of
// that name, with deep the first match in document order (each element before its descendants).
XmlNode* FindXMLElem(XmlNode* element, const QString& name, bool deep);
const XmlNode* FindXMLElem(const XmlNode* element, const QString& name, bool deep);

// A document read from the bytes; null when they are not well-formed XML.
std::unique_ptr<XmlDocument> CreateXMLDoc(QByteArrayView bytes);

// True when the bytes read as XML and, when a name is given, hold such an element at any depth.
bool IsXMLWithElem(QByteArrayView bytes, const QString& name = {});
// False when the bytes cannot hold an element of that ASCII name, told without parsing: in
// the encodings whose ASCII letters are single bytes (no NUL byte in the text) an element's
// name stands in the bytes as it is. A true answer still needs the parse.
bool MayNameElement(QByteArrayView bytes, QLatin1StringView name);
bool IsWellFormedXMLText(const QString& text);
bool IsWellFormedXMLText(QByteArrayView bytes);

// The fragment (blanks trimmed at both ends) as a new last child of the named element (any
// depth), and the whole document with its declaration; empty when the document holds no such
// element or the fragment is not well-formed.
QByteArray AddXMLTextToElem(const QString& elementName, QByteArrayView fragment, QByteArrayView document);

// The named element (any depth) written alone; empty when there is none or no XML.
QByteArray GetXMLElemText(const QString& name, QByteArrayView document);
QByteArray GetXMLElemText(const QString& name, QIODevice& stream);

// StreamCRC32All of the element's text written alone; 0 for no XML or no such element.
std::uint32_t GetXMLElemCRC32(const QString& name, QByteArrayView document);

// "yyyy-mm-ddThh:mm:ss" as "dd.mm.yyyy hh:mm:ss"; empty for empty text. Hour, minute and
// second that are no numbers count as 0; throws XmlReadError when year, month or day is no
// number (or the moment does not exist).
QString ReformatXMLDateTime(const QString& text);

// The CRC step chained over 4096-byte blocks from Offset to the end, the last step without bytes.
std::uint32_t StreamCRC32From(QIODevice& stream, qint64 offset);

// Node finders over the document model. Kind 0 is any kind, 2 an attribute of the start node,
// otherwise the node kind; the start node itself is never a candidate.
XmlNode* FindXMLNode(XmlNode* node, const QString& name, int kind, bool recursive);
XmlNode* FindXMLElement(const QString& name, XmlNode* node);
XmlNode* FindXMLDocElement(XmlDocument& document, const QString& name, XmlNode* start = nullptr);
