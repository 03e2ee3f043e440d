#include "common/xml_dom.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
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

XmlNode::~XmlNode() {
  if (children_.empty()) return;
  // Subtrees wait in a list of our own instead of freeing each other level by level.
  std::vector<std::unique_ptr<XmlNode>> pending;
  auto takeChildren = [&pending](XmlNode& node) {
    for (auto& c : node.children_)
      if (!c->children_.empty()) pending.push_back(std::move(c));
    node.children_.clear();
  };
  takeChildren(*this);
  while (!pending.empty()) {
    const std::unique_ptr<XmlNode> node = std::move(pending.back());
    pending.pop_back();
    takeChildren(*node);
  }
}

std::unique_ptr<XmlNode> XmlNode::clone() const {
  auto copyOf = [](const XmlNode& n) {
    auto copy = std::make_unique<XmlNode>(n.kind_, n.name_, n.value_);
    for (const auto& a : n.attributes_) copy->setAttribute(a->name(), a->value());
    return copy;
  };
  auto root = copyOf(*this);
  std::vector<std::pair<const XmlNode*, XmlNode*>> todo{{this, root.get()}};
  while (!todo.empty()) {
    const auto [from, to] = todo.back();
    todo.pop_back();
    for (const auto& c : from->children_) {
      XmlNode* copy = to->appendChild(copyOf(*c));
      if (!c->children_.empty()) todo.emplace_back(c.get(), copy);
    }
  }
  return root;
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

void indent(QByteArray& out, int depth) { out.append(2 * depth, ' '); }

// The text in windows-1251 as it is; names are ASCII almost always and go without a copy.
void put(QByteArray& out, const QString& s) {
  const QStringView v(s);
  if (!QtPrivate::isAscii(v)) {
    out += win1251::fromUnicode(v);
    return;
  }
  const qsizetype start = out.size();
  out.resize(start + v.size());
  char* o = out.data() + start;
  for (QChar c : v) *o++ = char(c.unicode());
}

// A control character that XML 1.0 admits neither as itself nor as a reference: written as a
// blank, so that what is written always reads back.
bool forbiddenControl(char16_t u) { return u < 0x20 && u != '\t' && u != '\n' && u != '\r'; }

// The text in windows-1251 with its references, in one pass.
void putEscaped(QByteArray& out, const QString& s, bool attribute) {
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const qsizetype n = s.size();
  qsizetype extra = 0;
  bool ascii = true;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i];
    ascii &= u < 0x80 && !forbiddenControl(u);
    extra += u == '&' ? 4 : (u == '<' || u == '>') ? 3 : (attribute && u == '"') ? 5 : 0;
  }
  if (ascii && extra == 0) {
    // Plain ASCII (packed payloads): the characters as they are.
    const qsizetype start = out.size();
    out.resize(start + n);
    char* o = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) o[i] = char(p[i]);
    return;
  }
  const qsizetype start = out.size();
  out.resize(start + n + extra);
  char* o = out.data() + start;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i];
    if (u >= 0x80) {
      *o++ = win1251::fromChar(QChar(u));
      continue;
    }
    switch (u) {
      case '&': std::memcpy(o, "&amp;", 5); o += 5; break;
      case '<': std::memcpy(o, "&lt;", 4); o += 4; break;
      case '>': std::memcpy(o, "&gt;", 4); o += 4; break;
      case '"':
        if (attribute) {
          std::memcpy(o, "&quot;", 6);
          o += 6;
          break;
        }
        *o++ = '"';
        break;
      default: *o++ = forbiddenControl(u) ? ' ' : char(u);
    }
  }
  out.truncate(o - out.data());
}

void openTag(QByteArray& out, const XmlNode& e) {
  out += '<';
  put(out, e.name());
  for (const auto& a : e.attributes()) {
    out += ' ';
    put(out, a->name());
    out += "=\"";
    putEscaped(out, a->value(), true);
    out += '"';
  }
}

bool isBlank(const QString& s) {
  for (QChar c : s)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

void AppendXmlText(QByteArray& out, const QString& text, bool attribute) { putEscaped(out, text, attribute); }

namespace {

// The element's indentation and opening; true when its children and closing tag follow, false
// when it was written whole (an element without child elements).
bool openElement(QByteArray& out, const XmlNode& e, int depth) {
  indent(out, depth);
  openTag(out, e);
  if (e.hasChildElements()) {
    out += ">\r\n";
    return true;
  }
  const QString value = e.text();
  if (value.isEmpty()) {
    out += "/>\r\n";
    return false;
  }
  out += '>';
  putEscaped(out, value, false);
  out += "</";
  put(out, e.name());
  out += ">\r\n";
  return false;
}

void closeElement(QByteArray& out, const XmlNode& e, int depth) {
  indent(out, depth);
  out += "</";
  put(out, e.name());
  out += ">\r\n";
}

void writeContent(QByteArray& out, const XmlNode& c, int depth) {
  switch (c.kind()) {
    case XmlNode::Text:
    case XmlNode::CData:
      if (!isBlank(c.value())) {
        indent(out, depth);
        putEscaped(out, c.value(), false);
        out += "\r\n";
      }
      break;
    case XmlNode::Comment:
      indent(out, depth);
      out += "<!--";
      put(out, c.value());
      out += "-->\r\n";
      break;
    default: break;
  }
}

}  // namespace

void WriteXmlElement(QByteArray& out, const XmlNode& top, int topDepth) {
  if (!openElement(out, top, topDepth)) return;
  // The open elements with the next child to write, innermost last.
  struct Open {
    const XmlNode* element;
    int depth;
    std::size_t next;
  };
  QVarLengthArray<Open, 32> open;
  open.append(Open{&top, topDepth, 0});
  while (!open.isEmpty()) {
    Open& o = open.last();
    const auto& children = o.element->children();
    if (o.next == children.size()) {
      closeElement(out, *o.element, o.depth);
      open.removeLast();
      continue;
    }
    const XmlNode& c = *children[o.next++];
    const int depth = o.depth + 1;
    if (!c.isElement())
      writeContent(out, c, depth);
    else if (openElement(out, c, depth))
      open.append(Open{&c, depth, 0});
  }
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

namespace {

// About the size of the written element, so that the output grows once.
qsizetype sizeEstimate(const XmlNode& top, int topDepth) {
  qsizetype size = 0;
  QVarLengthArray<std::pair<const XmlNode*, int>, 64> todo;
  todo.append(std::pair<const XmlNode*, int>(&top, topDepth));
  while (!todo.isEmpty()) {
    const auto [e, depth] = todo.last();
    todo.removeLast();
    size += 2 * e->name().size() + 2 * depth + 8;
    for (const auto& a : e->attributes()) size += a->name().size() + a->value().size() + 4;
    for (const auto& c : e->children()) {
      if (c->isElement())
        todo.append(std::pair<const XmlNode*, int>(c.get(), depth + 1));
      else
        size += c->value().size() + 2 * depth + 4;
    }
  }
  return size;
}

}  // namespace

QByteArray XmlDocument::write() const {
  QByteArray out;
  if (root_) out.reserve(sizeEstimate(*root_, 1) + 64);
  out += kXmlDeclaration;
  out += "\r\n";
  if (root_) WriteXmlElement(out, *root_, indentRoot_ ? 1 : 0);
  return out;
}

// ---- reading ----

namespace {

// The parser turns every CR LF into LF, also inside element text. Packed payloads carry CR LF
// line breaks that checksums and peers see, so a CR in element content is handed to the
// parser as a character reference, which it keeps; markup, the prolog and the epilog stay as
// they are. A document declared windows-1251 is turned into UTF-8 on the way (the parser is
// then told so), which spares the parser its much slower conversion.
struct ParserInput {
  QByteArray bytes;  // empty: the input as it is
  bool utf8 = false;  // to be read as UTF-8
};

enum class Declared { None, Windows1251, Other };

// The encoding named in the XML declaration.
Declared declaredEncoding(QByteArrayView in) {
  if (!in.startsWith("<?xml")) return Declared::None;
  const qsizetype end = in.indexOf("?>");
  if (end < 0) return Declared::None;
  const QByteArray decl = in.first(end).toByteArray().toLower();
  const qsizetype at = decl.indexOf("encoding");
  if (at < 0) return Declared::None;
  const QByteArray rest = decl.mid(at + 8).trimmed();
  if (!rest.startsWith('=')) return Declared::None;
  const QByteArray value = rest.mid(1).trimmed();
  for (const char* name : {"\"windows-1251\"", "'windows-1251'", "\"cp1251\"", "'cp1251'"})
    if (value.startsWith(name)) return Declared::Windows1251;
  return Declared::Other;
}

// The position of the first byte of 0x80 or above in [from, to), or to.
qsizetype firstHighByte(const unsigned char* p, qsizetype from, qsizetype to) {
  qsizetype i = from;
  for (; i + 8 <= to; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  for (; i < to; ++i)
    if (p[i] >= 0x80) return i;
  return to;
}

ParserInput prepareInput(QByteArrayView in) {
  const qsizetype n = in.size();
  if (n >= 2 && ((uchar(in[0]) == 0xFF && uchar(in[1]) == 0xFE) || (uchar(in[0]) == 0xFE && uchar(in[1]) == 0xFF)))
    return {};  // UTF-16: left to the parser
  // Texts of the programs are windows-1251: a document that names no encoding and is no valid
  // UTF-8 (a card element handed over without its declaration) is read as windows-1251.
  const Declared declared = declaredEncoding(in);
  const bool from1251 = declared == Declared::Windows1251 || (declared == Declared::None && !QtPrivate::isValidUtf8(in));
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  qsizetype crs = 0, high = 0;
  for (const void* at = std::memchr(p, '\r', std::size_t(n)); at;) {
    ++crs;
    const auto next = static_cast<const unsigned char*>(at) + 1;
    at = std::memchr(next, '\r', std::size_t(p + n - next));
  }
  if (from1251) {
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // One bit per byte with the high bit set, summed over the eight bytes.
      high += qsizetype((((w >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
    }
    for (; i < n; ++i) high += p[i] >> 7;
  }
  const qsizetype extra = 4 * crs + 2 * high;
  if (extra == 0) return {QByteArray(), from1251};  // ASCII reads the same as UTF-8

  ParserInput result;
  result.utf8 = from1251;
  result.bytes.resize(n + extra);
  char* o = result.bytes.data();
  auto put = [&](unsigned char c, bool content) {
    if (c < 0x80) {
      if (c == '\r' && content) {
        std::memcpy(o, "&#13;", 5);
        o += 5;
      } else {
        *o++ = char(c);
      }
    } else if (from1251) {
      const char16_t u = win1251::toChar(c).unicode();
      if (u < 0x800) {
        *o++ = char(0xC0 | (u >> 6));
        *o++ = char(0x80 | (u & 0x3F));
      } else {
        *o++ = char(0xE0 | (u >> 12));
        *o++ = char(0x80 | ((u >> 6) & 0x3F));
        *o++ = char(0x80 | (u & 0x3F));
      }
    } else {
      *o++ = char(c);
    }
  };
  auto copyTo = [&](qsizetype& i, qsizetype stop) {
    while (i < stop) {
      const qsizetype j = from1251 ? firstHighByte(p, i, stop) : stop;
      std::memcpy(o, p + i, std::size_t(j - i));
      o += j - i;
      i = j;
      if (i < stop) put(p[i++], false);
    }
  };
  auto stopAfter = [&](qsizetype i, const char* end) {
    const qsizetype at = in.indexOf(QByteArrayView(end), i);
    return at < 0 ? n : at + qsizetype(std::strlen(end));
  };
  // Content up to the next "<": runs without CR or high bytes are copied whole.
  auto content = [&](qsizetype& i, bool inElement) {
    const void* lt = std::memchr(p + i, '<', std::size_t(n - i));
    const qsizetype stop = lt ? static_cast<const unsigned char*>(lt) - p : n;
    while (i < stop) {
      const void* cr = std::memchr(p + i, '\r', std::size_t(stop - i));
      qsizetype j = cr ? static_cast<const unsigned char*>(cr) - p : stop;
      if (from1251) j = firstHighByte(p, i, j);
      std::memcpy(o, p + i, std::size_t(j - i));
      o += j - i;
      i = j;
      if (i < stop) {
        put(p[i], inElement);
        ++i;
      }
    }
  };
  int depth = 0;
  qsizetype i = 0;
  while (i < n) {
    if (p[i] != '<') {
      content(i, depth > 0);
      continue;
    }
    const QByteArrayView rest = in.sliced(i);
    if (rest.startsWith("<!--")) {
      copyTo(i, stopAfter(i, "-->"));
    } else if (rest.startsWith("<![CDATA[")) {
      copyTo(i, stopAfter(i, "]]>"));
    } else if (rest.startsWith("<?")) {
      copyTo(i, stopAfter(i, "?>"));
    } else if (rest.startsWith("<!")) {
      copyTo(i, stopAfter(i, ">"));
    } else {
      // A tag: up to its ">" outside quoted attribute values.
      const bool closing = rest.startsWith("</");
      qsizetype j = i + 1;
      unsigned char quote = 0;
      for (; j < n; ++j) {
        const unsigned char d = p[j];
        if (quote) {
          if (d == quote) quote = 0;
        } else if (d == '"' || d == '\'') {
          quote = d;
        } else if (d == '>') {
          break;
        }
      }
      const bool selfClosing = j < n && p[j - 1] == '/';
      copyTo(i, j < n ? j + 1 : n);
      if (closing)
        --depth;
      else if (!selfClosing)
        ++depth;
    }
  }
  result.bytes.truncate(o - result.bytes.data());
  return result;
}

QString fromXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

QString fromXml(const xmlChar* begin, const xmlChar* end) {
  return QString::fromUtf8(reinterpret_cast<const char*>(begin), end - begin);
}

// Builds our nodes straight from the parser's events; libxml2 builds no tree of its own.
// The nodes come out as libxml2's tree would hold them: adjacent character data of one kind
// is one node, and blanks between elements are dropped as layout.
class TreeBuilder {
 public:
  static void attach(xmlParserCtxtPtr ctxt, TreeBuilder* builder) {
    xmlSAXHandler h;
    std::memset(&h, 0, sizeof h);
    h.initialized = XML_SAX2_MAGIC;
    // Predefined entities only: a document with a DOCTYPE is refused before its declarations.
    h.getEntity = xmlSAX2GetEntity;
    h.internalSubset = onDoctype;
    h.externalSubset = onDoctype;
    h.startElementNs = onStart;
    h.endElementNs = onEnd;
    h.characters = onText;
    h.ignorableWhitespace = onText;
    h.cdataBlock = onCData;
    h.comment = onComment;
    h.processingInstruction = onInstruction;
    *ctxt->sax = h;
    ctxt->_private = builder;
  }

  // The top element, or null for a document with a DOCTYPE or nested too deep.
  std::unique_ptr<XmlNode> take() { return refused_ || tooDeep_ ? nullptr : std::move(root_); }
  bool tooDeep() const { return tooDeep_; }

 private:
  struct Open {
    XmlNode* element;
    bool hasElements;
  };

  static TreeBuilder& of(void* ctx) { return *static_cast<TreeBuilder*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

  // Names repeat: each is converted once, by its entry in the parser's dictionary.
  const QString& name(const xmlChar* localname, const xmlChar* prefix) {
    QString& n = names_[{localname, prefix}];
    if (n.isNull()) n = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
    return n;
  }

  // Blanks between elements are layout, not content.
  static bool layout(const XmlNode& n) { return n.kind() == XmlNode::Text && isBlank(n.value()); }

  void endRun() {
    if (!inRun_) return;
    inRun_ = false;
    const bool betweenElements = open_.back().hasElements && runKind_ == XmlNode::Text;
    // Line breaks and indentation between elements, the most common run, need no node at all.
    if (betweenElements && std::all_of(run_.cbegin(), run_.cend(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
      return;
    auto node = std::make_unique<XmlNode>(runKind_, QString(), QString::fromUtf8(run_));
    if (!betweenElements || !layout(*node)) open_.back().element->appendChild(std::move(node));
  }

  void characters(const xmlChar* ch, int len, XmlNode::Kind kind) {
    if (open_.empty()) return;
    if (!inRun_ || runKind_ != kind) {
      endRun();
      inRun_ = true;
      runKind_ = kind;
      run_.resize(0);
    }
    run_.append(reinterpret_cast<const char*>(ch), len);
  }

  void add(std::unique_ptr<XmlNode> node) {
    if (open_.empty()) return;  // comments and instructions outside the top element
    endRun();
    open_.back().element->appendChild(std::move(node));
  }

  static void onDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    of(ctx).refused_ = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
  }

  static void onStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int nbNamespaces,
                      const xmlChar** namespaces, int nbAttributes, int, const xmlChar** attributes) {
    TreeBuilder& b = of(ctx);
    if (b.tooDeep_) return;
    if (b.open_.size() >= std::size_t(kXmlMaxDepth)) {
      b.tooDeep_ = true;
      xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
      return;
    }
    if (!b.open_.empty() && !b.open_.back().hasElements) {
      b.open_.back().hasElements = true;
      b.open_.back().element->removeChildrenIf(layout);
    }
    b.endRun();
    auto e = std::make_unique<XmlNode>(XmlNode::Element, b.name(localname, prefix));
    for (int i = 0; i < nbNamespaces; ++i) {
      const xmlChar* p = namespaces[2 * i];
      e->setAttribute(p ? QStringLiteral("xmlns:") + fromXml(p) : QStringLiteral("xmlns"), fromXml(namespaces[2 * i + 1]));
    }
    for (int i = 0; i < nbAttributes; ++i) {
      const xmlChar** a = attributes + 5 * i;
      QString value = fromXml(a[3], a[4]);
      // The parser hands an "&" of the value on as its character reference.
      if (value.contains(QLatin1Char('&'))) value.replace(QLatin1String("&#38;"), QLatin1String("&"));
      e->setAttribute(b.name(a[0], a[1]), value);
    }
    XmlNode* element = e.get();
    if (b.open_.empty()) {
      b.root_ = std::move(e);
    } else {
      b.open_.back().element->appendChild(std::move(e));
    }
    b.open_.push_back({element, false});
  }

  static void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    TreeBuilder& b = of(ctx);
    if (b.tooDeep_ || b.open_.empty()) return;
    b.endRun();
    b.open_.pop_back();
  }

  static void onText(void* ctx, const xmlChar* ch, int len) { of(ctx).characters(ch, len, XmlNode::Text); }
  static void onCData(void* ctx, const xmlChar* ch, int len) { of(ctx).characters(ch, len, XmlNode::CData); }
  static void onComment(void* ctx, const xmlChar* value) {
    of(ctx).add(std::make_unique<XmlNode>(XmlNode::Comment, QString(), fromXml(value)));
  }
  static void onInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    of(ctx).add(std::make_unique<XmlNode>(XmlNode::ProcessingInstruction, fromXml(target), fromXml(data)));
  }

  std::unique_ptr<XmlNode> root_;
  std::vector<Open> open_;  // the elements being read, innermost last
  QByteArray run_;  // the character data of the current run, UTF-8
  XmlNode::Kind runKind_ = XmlNode::Text;
  bool inRun_ = false;
  bool refused_ = false;
  bool tooDeep_ = false;
  QHash<QPair<const xmlChar*, const xmlChar*>, QString> names_;
};

// The parser's events on the bytes; null when they are not well-formed XML or nest too deep.
std::unique_ptr<XmlNode> readTree(QByteArrayView input, bool utf8, bool& tooDeep) {
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw std::bad_alloc();
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  // Bytes we turned into UTF-8 are read in place, their declaration's encoding ignored.
  if (utf8) options |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt, options);
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateMem(input.data(), int(input.size()), XML_CHAR_ENCODING_NONE);
  xmlParserInputPtr stream = buffer ? xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
  if (!stream) {
    if (buffer) xmlFreeParserInputBuffer(buffer);
    xmlFreeParserCtxt(ctxt);
    throw std::bad_alloc();
  }
  inputPush(ctxt, stream);
  TreeBuilder builder;
  TreeBuilder::attach(ctxt, &builder);
  xmlParseDocument(ctxt);
  const bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  tooDeep = builder.tooDeep();
  return wellFormed ? builder.take() : nullptr;
}

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::parse(QByteArrayView bytes, XmlReadFailure* failure) {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  if (failure) *failure = XmlReadFailure::NotXml;
  if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max()) return nullptr;
  const ParserInput prepared = prepareInput(bytes);
  const QByteArrayView input = prepared.bytes.isEmpty() ? bytes : QByteArrayView(prepared.bytes);
  if (input.size() > std::numeric_limits<int>::max()) return nullptr;
  bool tooDeep = false;
  std::unique_ptr<XmlNode> root = readTree(input, prepared.utf8, tooDeep);
  if (failure && tooDeep) *failure = XmlReadFailure::TooDeep;
  if (!root) return nullptr;
  if (failure) *failure = XmlReadFailure::None;
  return std::make_unique<XmlDocument>(std::move(root), false);
}

QByteArray XmlTextBytes(const QString& text) {
  static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
  const auto m = decl.match(text);
  if (m.hasMatch() && !m.captured(1).startsWith(QLatin1String("utf"), Qt::CaseInsensitive)) return win1251::fromUnicode(text);
  return text.toUtf8();
}
