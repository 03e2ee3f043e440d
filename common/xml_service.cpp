#include "common/xml_service.h"

#include <QDate>
#include <QTime>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

#include "common/codec.h"
#include "common/crc.h"

namespace {

bool sameName(const QString& a, const QString& b) { return a.size() == b.size() && AnsiSameText(a, b); }

// The first node below the start in document order, each tested before its descendants,
// that the test takes; descend says which nodes are searched inside. No stack per level.
template <class Test, class Descend>
XmlNode* findBelow(XmlNode* start, Test test, Descend descend) {
  // Documents are shallow: the open elements fit in place, without an allocation.
  using Open = std::pair<const XmlNode*, std::size_t>;
  QVarLengthArray<Open, 32> open;
  open.append(Open(start, 0));
  while (!open.isEmpty()) {
    auto& [node, next] = open.last();
    const auto& children = node->children();
    if (next == children.size()) {
      open.removeLast();
      continue;
    }
    XmlNode* c = children[next++].get();
    if (test(*c)) return c;
    if (!c->children().empty() && descend(*c)) open.append(Open(c, 0));
  }
  return nullptr;
}

XmlNode* findDeep(XmlNode* e, const QString& name) {
  if (sameName(e->name(), name)) return e;
  const auto isElement = [](const XmlNode& n) { return n.isElement(); };
  return findBelow(e, [&](const XmlNode& n) { return n.isElement() && sameName(n.name(), name); }, isElement);
}

}  // namespace

XmlNode* FindXMLElem(XmlNode* element, const QString& name, bool deep) {
  if (!element) return nullptr;
  if (deep) return findDeep(element, name);
  if (sameName(element->name(), name)) return element;
  for (const auto& c : element->children())
    if (c->isElement() && sameName(c->name(), name)) return c.get();
  return nullptr;
}

const XmlNode* FindXMLElem(const XmlNode* element, const QString& name, bool deep) {
  return FindXMLElem(const_cast<XmlNode*>(element), name, deep);
}

std::unique_ptr<XmlDocument> CreateXMLDoc(QByteArrayView bytes) { return XmlDocument::parse(bytes); }

bool IsXMLWithElem(QByteArrayView bytes, const QString& name) {
  const auto doc = XmlDocument::parse(bytes);
  if (!doc) return false;
  return name.isEmpty() || FindXMLElem(doc->root(), name, true) != nullptr;
}

bool MayNameElement(QByteArrayView bytes, QLatin1StringView name) {
  if (bytes.contains('\0')) return true;  // UTF-16 or UTF-32: left to the parser
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  const auto same = [&](char a, char b) { return lower(a) == lower(b); };
  return std::search(bytes.begin(), bytes.end(), name.begin(), name.end(), same) != bytes.end();
}

bool IsWellFormedXMLText(QByteArrayView bytes) { return !bytes.isEmpty() && XmlDocument::parse(bytes) != nullptr; }

bool IsWellFormedXMLText(const QString& text) { return IsWellFormedXMLText(QByteArrayView(XmlTextBytes(text))); }

QByteArray AddXMLTextToElem(const QString& elementName, QByteArrayView fragment, QByteArrayView document) {
  const auto doc = XmlDocument::parse(document);
  if (!doc) return {};
  XmlNode* target = FindXMLElem(doc->root(), elementName, true);
  if (!target) return {};
  const auto part = XmlDocument::parse(fragment.trimmed());
  if (!part) return {};
  target->appendChild(part->takeRoot());
  return doc->write();
}

QByteArray GetXMLElemText(const QString& name, QByteArrayView document) {
  const auto doc = XmlDocument::parse(document);
  if (!doc) return {};
  const XmlNode* e = FindXMLElem(doc->root(), name, true);
  return e ? WriteXmlElement(*e) : QByteArray();
}

QByteArray GetXMLElemText(const QString& name, QIODevice& stream) {
  stream.seek(0);
  const QByteArray bytes = stream.readAll();
  stream.seek(0);
  return GetXMLElemText(name, QByteArrayView(bytes));
}

std::uint32_t GetXMLElemCRC32(const QString& name, QByteArrayView document) {
  const QByteArray text = GetXMLElemText(name, document);
  return text.isEmpty() ? 0 : StreamCRC32All(text);
}

QString ReformatXMLDateTime(const QString& text) {
  if (text.isEmpty()) return {};
  auto part = [&](int from, int length, bool required) {
    bool ok = false;
    const int v = text.mid(from - 1, length).toInt(&ok);
    if (!ok && required) throw XmlReadError("not a date: " + text.toStdString());
    return ok ? v : 0;
  };
  const QDate date(part(1, 4, true), part(6, 2, true), part(9, 2, true));
  const QTime time(part(12, 2, false), part(15, 2, false), part(18, 2, false));
  if (!date.isValid() || !time.isValid()) throw XmlReadError("not a date: " + text.toStdString());
  return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

std::uint32_t StreamCRC32From(QIODevice& stream, qint64 offset) {
  stream.seek(offset);
  std::uint32_t v = 0;
  unsigned char block[4096];
  for (;;) {
    const qint64 got = stream.read(reinterpret_cast<char*>(block), sizeof block);
    v = CrcStep(block, got > 0 ? std::size_t(got) : 0, v);
    if (got <= 0) break;
  }
  return v;
}

XmlNode* FindXMLNode(XmlNode* node, const QString& name, int kind, bool recursive) {
  if (!node) return nullptr;
  if (kind == XmlNode::Attribute) return const_cast<XmlNode*>(node->attributeNode(name));
  const QString upper = AnsiUpperCase(name);
  return findBelow(
      node, [&](const XmlNode& c) { return AnsiUpperCase(c.name()) == upper && (kind == 0 || kind == c.kind()); },
      [recursive](const XmlNode&) { return recursive; });
}

XmlNode* FindXMLElement(const QString& name, XmlNode* node) { return FindXMLNode(node, name, XmlNode::Element, true); }

XmlNode* FindXMLDocElement(XmlDocument& document, const QString& name, XmlNode* start) {
  return FindXMLElement(name, start ? start : document.root());
}
