#include "common/xml_dom.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QRegularExpression>
#include <limits>
#include <mutex>

#include "common/codec.h"

XmlNode::XmlNode(Kind kind, QString name, QString value)
    : kind_(kind), name_(std::move(name)), value_(std::move(value)) {
  if (name_.isEmpty()) {
    // The DOM's names of the unnamed kinds.
    if (kind == Text) name_ = QStringLiteral("#text");
    if (kind == CData) name_ = QStringLiteral("#cdata-section");
    if (kind == Comment) name_ = QStringLiteral("#comment");
  }
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

XmlNode* XmlNode::addElement(const QString& name) { return appendChild(std::make_unique<XmlNode>(Element, name)); }

XmlNode* XmlNode::addElement(const QString& name, const QString& text) {
  XmlNode* e = addElement(name);
  e->setText(text);
  return e;
}

std::unique_ptr<XmlNode> XmlNode::clone() const {
  auto copy = std::make_unique<XmlNode>(kind_, name_, value_);
  for (const auto& a : attributes_) copy->setAttribute(a->name(), a->value());
  for (const auto& c : children_) copy->appendChild(c->clone());
  return copy;
}

void XmlNode::setAttribute(const QString& name, const QString& value) {
  for (auto& a : attributes_) {
    if (a->name() == name) {
      a->setValue(value);
      return;
    }
  }
  auto a = std::make_unique<XmlNode>(Attribute, name, value);
  a->parent_ = this;
  attributes_.push_back(std::move(a));
}

const XmlNode* XmlNode::attributeNode(const QString& name) const {
  for (const auto& a : attributes_)
    if (a->name() == name) return a.get();
  return nullptr;
}

QString XmlNode::attribute(const QString& name) const {
  const XmlNode* a = attributeNode(name);
  return a ? a->value() : QString();
}

bool XmlNode::hasChildElements() const {
  for (const auto& c : children_)
    if (c->isElement()) return true;
  return false;
}

std::vector<XmlNode*> XmlNode::childElements() const {
  std::vector<XmlNode*> out;
  for (const auto& c : children_)
    if (c->isElement()) out.push_back(c.get());
  return out;
}

QString XmlNode::text() const {
  if (kind_ != Element) return value_;
  if (children_.size() == 1 && (children_[0]->kind() == Text || children_[0]->kind() == CData))
    return children_[0]->value();
  QString s;
  for (const auto& c : children_)
    if (c->kind() == Text || c->kind() == CData) s += c->value();
  return s;
}

void XmlNode::setText(const QString& text) {
  if (kind_ != Element) {
    value_ = text;
    return;
  }
  children_.clear();
  if (!text.isEmpty()) appendChild(std::make_unique<XmlNode>(Text, QString(), text));
}

// ---- writing ----

namespace {

bool needsEscape(const QString& s, bool attribute) {
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u == '&' || u == '<' || u == '>' || (attribute && u == '"')) return true;
  }
  return false;
}

QString escape(const QString& s, bool attribute) {
  if (!needsEscape(s, attribute)) return s;
  QString out;
  out.reserve(s.size() + 16);
  for (QChar c : s) {
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"':
        if (attribute) {
          out += QLatin1String("&quot;");
          break;
        }
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

void indent(QByteArray& out, int depth) { out.append(2 * depth, ' '); }

void put(QByteArray& out, const QString& s) { out += win1251::fromUnicode(s); }

void openTag(QByteArray& out, const XmlNode& e) {
  out += '<';
  put(out, e.name());
  for (const auto& a : e.attributes()) {
    out += ' ';
    put(out, a->name());
    out += "=\"";
    put(out, escape(a->value(), true));
    out += '"';
  }
}

bool isBlank(const QString& s) {
  for (QChar c : s)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

QString XmlEscapeText(const QString& text) { return escape(text, false); }
QString XmlEscapeAttribute(const QString& text) { return escape(text, true); }

void WriteXmlElement(QByteArray& out, const XmlNode& e, int depth) {
  indent(out, depth);
  if (!e.hasChildElements()) {
    const QString value = e.text();
    openTag(out, e);
    if (value.isEmpty()) {
      out += "/>\r\n";
      return;
    }
    out += '>';
    put(out, escape(value, false));
    out += "</";
    put(out, e.name());
    out += ">\r\n";
    return;
  }
  openTag(out, e);
  out += ">\r\n";
  for (const auto& c : e.children()) {
    switch (c->kind()) {
      case XmlNode::Element: WriteXmlElement(out, *c, depth + 1); break;
      case XmlNode::Text:
      case XmlNode::CData:
        if (!isBlank(c->value())) {
          indent(out, depth + 1);
          put(out, escape(c->value(), false));
          out += "\r\n";
        }
        break;
      case XmlNode::Comment:
        indent(out, depth + 1);
        out += "<!--";
        put(out, c->value());
        out += "-->\r\n";
        break;
      default: break;
    }
  }
  indent(out, depth);
  out += "</";
  put(out, e.name());
  out += ">\r\n";
}

QByteArray WriteXmlElement(const XmlNode& element) {
  QByteArray out;
  WriteXmlElement(out, element, 0);
  return out;
}

XmlDocument::XmlDocument(const QString& rootName)
    : root_(std::make_unique<XmlNode>(XmlNode::Element, rootName)), indentRoot_(true) {}

XmlDocument::XmlDocument(std::unique_ptr<XmlNode> root, bool indentRoot)
    : root_(std::move(root)), indentRoot_(indentRoot) {}

QByteArray XmlDocument::write() const {
  QByteArray out(kXmlDeclaration);
  out += "\r\n";
  if (root_) WriteXmlElement(out, *root_, indentRoot_ ? 1 : 0);
  return out;
}

// ---- reading ----

namespace {

// The parser turns every CR LF into LF, also inside element text. Packed payloads carry CR LF
// line breaks that checksums and peers see, so a CR in element content is handed to the
// parser as a character reference, which it keeps. Markup, the prolog and the epilog stay
// as they are.
QByteArray protectCarriageReturns(QByteArrayView in) {
  if (!in.contains('\r')) return {};
  const qsizetype n = in.size();
  if (n >= 2 && ((uchar(in[0]) == 0xFF && uchar(in[1]) == 0xFE) || (uchar(in[0]) == 0xFE && uchar(in[1]) == 0xFF)))
    return {};  // UTF-16: left to the parser
  QByteArray out;
  out.reserve(n + 256);
  int depth = 0;
  qsizetype i = 0;
  auto skipTo = [&](const char* end) {
    const qsizetype at = in.indexOf(QByteArrayView(end), i);
    const qsizetype stop = at < 0 ? n : at + qsizetype(qstrlen(end));
    out.append(in.data() + i, stop - i);
    i = stop;
  };
  while (i < n) {
    const char c = in[i];
    if (c == '<') {
      const QByteArrayView rest = in.sliced(i);
      if (rest.startsWith("<!--")) {
        skipTo("-->");
      } else if (rest.startsWith("<![CDATA[")) {
        skipTo("]]>");
      } else if (rest.startsWith("<?")) {
        skipTo("?>");
      } else if (rest.startsWith("<!")) {
        skipTo(">");
      } else {
        // A tag: up to its ">" outside quoted attribute values.
        const bool closing = rest.startsWith("</");
        qsizetype j = i + 1;
        char quote = 0;
        for (; j < n; ++j) {
          const char d = in[j];
          if (quote) {
            if (d == quote) quote = 0;
          } else if (d == '"' || d == '\'') {
            quote = d;
          } else if (d == '>') {
            break;
          }
        }
        const bool selfClosing = j < n && j > i && in[j - 1] == '/';
        const qsizetype stop = j < n ? j + 1 : n;
        out.append(in.data() + i, stop - i);
        i = stop;
        if (closing)
          --depth;
        else if (!selfClosing)
          ++depth;
      }
      continue;
    }
    if (c == '\r' && depth > 0)
      out += "&#13;";
    else
      out += c;
    ++i;
  }
  return out;
}

QString fromXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString qualifiedName(const xmlChar* name, xmlNs* ns) {
  if (ns && ns->prefix) return fromXml(ns->prefix) + QLatin1Char(':') + fromXml(name);
  return fromXml(name);
}

std::unique_ptr<XmlNode> convert(xmlNode* n) {
  auto e = std::make_unique<XmlNode>(XmlNode::Element, qualifiedName(n->name, n->ns));
  for (xmlNs* ns = n->nsDef; ns; ns = ns->next) {
    const QString name = ns->prefix ? QStringLiteral("xmlns:") + fromXml(ns->prefix) : QStringLiteral("xmlns");
    e->setAttribute(name, fromXml(ns->href));
  }
  for (xmlAttr* a = n->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
    e->setAttribute(qualifiedName(a->name, a->ns), fromXml(v));
    xmlFree(v);
  }
  bool elements = false;
  std::vector<std::unique_ptr<XmlNode>> kids;
  for (xmlNode* c = n->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
        kids.push_back(convert(c));
        elements = true;
        break;
      case XML_TEXT_NODE:
        kids.push_back(std::make_unique<XmlNode>(XmlNode::Text, QString(), fromXml(c->content)));
        break;
      case XML_CDATA_SECTION_NODE:
        kids.push_back(std::make_unique<XmlNode>(XmlNode::CData, QString(), fromXml(c->content)));
        break;
      case XML_COMMENT_NODE:
        kids.push_back(std::make_unique<XmlNode>(XmlNode::Comment, QString(), fromXml(c->content)));
        break;
      case XML_PI_NODE:
        kids.push_back(std::make_unique<XmlNode>(XmlNode::ProcessingInstruction, fromXml(c->name), fromXml(c->content)));
        break;
      default: break;
    }
  }
  for (auto& k : kids) {
    // Blanks between elements are layout, not content.
    if (elements && k->kind() == XmlNode::Text && isBlank(k->value())) continue;
    e->appendChild(std::move(k));
  }
  return e;
}

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::parse(QByteArrayView bytes) {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max()) return nullptr;
  const QByteArray protectedBytes = protectCarriageReturns(bytes);
  const QByteArrayView input = protectedBytes.isEmpty() ? bytes : QByteArrayView(protectedBytes);
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  xmlDoc* doc = xmlReadMemory(input.data(), int(input.size()), nullptr, nullptr, options);
  if (!doc) return nullptr;
  std::unique_ptr<XmlDocument> result;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root && !doc->intSubset && !doc->extSubset) result = std::make_unique<XmlDocument>(convert(root), false);
  xmlFreeDoc(doc);
  return result;
}

QByteArray XmlTextBytes(const QString& text) {
  static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
  const auto m = decl.match(text);
  if (m.hasMatch() && !m.captured(1).startsWith(QLatin1String("utf"), Qt::CaseInsensitive)) return win1251::fromUnicode(text);
  return text.toUtf8();
}
