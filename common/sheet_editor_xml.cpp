#include "common/sheet_editor_xml.h"

#include <libxml/parser.h>

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <thread>

#include "common/side_by_side.h"

namespace xlsx {

XmlPart::~XmlPart() {
  if (doc) xmlFreeDoc(doc);
}

std::unique_ptr<XmlPart> ParsePart(const QString& packageName, const QString& partName, const QByteArray& bytes) {
  auto part = std::make_unique<XmlPart>();
  part->name = partName;
  // No network and no messages on the terminal; entities are not expanded.
  part->doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!part->doc || !part->root())
    throw SheetError(QStringLiteral("Файл %1 поврежден: не читается его часть %2.").arg(packageName, partName));
  return part;
}

QByteArray SerializePart(const XmlPart& part) {
  xmlChar* memory = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(part.doc, &memory, &size, "UTF-8");
  QByteArray bytes(reinterpret_cast<const char*>(memory), size);
  xmlFree(memory);
  return bytes;
}

bool IsElement(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNodePtr FirstChild(const xmlNode* parent, const char* name) {
  if (!parent) return nullptr;
  for (xmlNodePtr n = parent->children; n; n = n->next)
    if (IsElement(n, name)) return n;
  return nullptr;
}

std::vector<xmlNodePtr> Children(const xmlNode* parent, const char* name) {
  std::vector<xmlNodePtr> found;
  if (!parent) return found;
  for (xmlNodePtr n = parent->children; n; n = n->next)
    if (IsElement(n, name)) found.push_back(n);
  return found;
}

xmlNodePtr AppendChild(xmlNodePtr parent, const char* name) {
  xmlNodePtr node = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(name), nullptr);
  return xmlAddChild(parent, node);
}

xmlNodePtr InsertInOrder(xmlNodePtr parent, const char* name, std::initializer_list<const char*> order) {
  const auto rank = [&](const xmlNode* n) {
    int i = 0;
    for (const char* o : order) {
      if (std::strcmp(reinterpret_cast<const char*>(n->name), o) == 0) return i;
      ++i;
    }
    return -1;
  };
  int mine = -1, i = 0;
  for (const char* o : order) {
    if (std::strcmp(o, name) == 0) mine = i;
    ++i;
  }
  xmlNodePtr node = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(name), nullptr);
  for (xmlNodePtr n = parent->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (rank(n) > mine) return xmlAddPrevSibling(n, node);
  }
  return xmlAddChild(parent, node);
}

void RemoveNode(xmlNodePtr node) {
  if (!node) return;
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

void RemoveChildren(xmlNodePtr node) {
  while (node->children) RemoveNode(node->children);
}

const char* RawAttr(const xmlNode* node, const char* name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (a->ns || std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
    const xmlNode* value = a->children;
    if (value && value->type == XML_TEXT_NODE && !value->next) return reinterpret_cast<const char*>(value->content);
    return value ? nullptr : "";
  }
  return nullptr;
}

QString Attr(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

QString NsAttr(const xmlNode* node, const char* name, const char* ns) {
  xmlChar* value = xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
  if (!value) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool HasAttr(const xmlNode* node, const char* name) {
  return xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr) != nullptr;
}

int IntAttr(const xmlNode* node, const char* name, int fallback) {
  const char* raw = RawAttr(node, name);
  if (!raw) return fallback;
  bool ok = false;
  const int value = QByteArray(raw).trimmed().toInt(&ok);
  return ok ? value : fallback;
}

void SetAttr(xmlNodePtr node, const char* name, const QString& value) {
  xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.toUtf8().constData()));
}

void RemoveAttr(xmlNodePtr node, const char* name) {
  if (xmlAttrPtr a = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr)) xmlRemoveProp(a);
}

bool TrueAttr(const xmlNode* node, const char* name) {
  const char* raw = RawAttr(node, name);
  return raw && (std::strcmp(raw, "1") == 0 || std::strcmp(raw, "true") == 0);
}

QString Text(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  if (!content) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

void SetNodeText(xmlNodePtr node, const QString& text) {
  RemoveChildren(node);
  const QByteArray utf8 = text.toUtf8();
  xmlNodeAddContentLen(node, reinterpret_cast<const xmlChar*>(utf8.constData()), int(utf8.size()));
}

QString Number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// ---- Rows ---------------------------------------------------------------------------------

namespace {

int columnOf(const char* name) {
  int column = 0;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (c == '$') continue;
    if (c >= 'A' && c <= 'Z')
      column = column * 26 + (c - 'A' + 1);
    else if (c >= 'a' && c <= 'z')
      column = column * 26 + (c - 'a' + 1);
    else
      break;
    if (column > 1'000'000) return 0;
  }
  return column;
}

QByteArray qualifiedName(const xmlAttr* a) {
  QByteArray name(reinterpret_cast<const char*>(a->name));
  if (a->ns && a->ns->prefix) name = QByteArray(reinterpret_cast<const char*>(a->ns->prefix)) + ':' + name;
  return name;
}

QByteArray attrValue(const xmlNode* node, const xmlAttr* a) {
  xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
  QByteArray bytes(value ? reinterpret_cast<const char*>(value) : "");
  xmlFree(value);
  return bytes;
}

// The only element child of the node, or nullptr when it has none or more (blanks do not count).
const xmlNode* onlyElement(const xmlNode* node, bool& other) {
  const xmlNode* found = nullptr;
  other = false;
  for (const xmlNode* n = node->children; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      if (found) other = true;
      found = n;
    } else if (n->type != XML_TEXT_NODE || !xmlIsBlankNode(n)) {
      other = true;
    }
  }
  return found;
}

bool onlyText(const xmlNode* node) {
  for (const xmlNode* n = node->children; n; n = n->next)
    if (n->type != XML_TEXT_NODE) return false;
  return !node->properties || (node->properties->ns && !node->properties->next &&
                               std::strcmp(reinterpret_cast<const char*>(node->properties->name), "space") == 0);
}

// The cell in the compact form when it has one; false for a cell that stays an element.
bool compactCell(const xmlNode* c, SheetCell& cell, CellValue& value, bool& hasValue) {
  QByteArray type;
  for (const xmlAttr* a = c->properties; a; a = a->next) {
    if (a->ns) return false;
    const char* name = reinterpret_cast<const char*>(a->name);
    if (std::strcmp(name, "r") == 0) continue;
    if (std::strcmp(name, "s") == 0) {
      bool ok = false;
      cell.style = attrValue(c, a).trimmed().toInt(&ok);
      if (!ok || cell.style < 0) return false;
    } else if (std::strcmp(name, "t") == 0) {
      type = attrValue(c, a);
      if (type.isEmpty()) return false;
    } else {
      return false;
    }
  }
  bool other = false;
  const xmlNode* child = onlyElement(c, other);
  if (other) return false;
  hasValue = child != nullptr;
  if (!child) return type.isEmpty();
  if (IsElement(child, "v") && type != "inlineStr" && onlyText(child) && !child->properties) {
    value.kind = CellValue::Typed;
    value.type = type;
    value.text = Text(child);
    return true;
  }
  if (IsElement(child, "is") && type == "inlineStr" && !child->properties) {
    const xmlNode* t = onlyElement(child, other);
    if (other || !IsElement(t, "t") || !onlyText(t)) return false;
    value.kind = CellValue::Inline;
    value.text = Text(t);
    return true;
  }
  return false;
}

void appendEscaped(QByteArray& out, const char* p, qsizetype size, bool attribute) {
  const char* end = p + size;
  const char* plain = p;
  for (; p != end; ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '\r': entity = "&#13;"; break;
      case '"': entity = attribute ? "&quot;" : nullptr; break;
      case '\n': entity = attribute ? "&#10;" : nullptr; break;
      case '\t': entity = attribute ? "&#9;" : nullptr; break;
      default: break;
    }
    if (!entity) continue;
    out.append(plain, p - plain);
    out.append(entity);
    plain = p + 1;
  }
  out.append(plain, end - plain);
}

void appendNumber(QByteArray& out, int n) {
  char digits[16];
  int i = 16;
  unsigned v = unsigned(n < 0 ? -n : n);
  do {
    digits[--i] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (n < 0) digits[--i] = '-';
  out.append(digits + i, 16 - i);
}

void appendCellName(QByteArray& out, int row, int column) {
  char letters[8];
  int i = 8;
  for (int c = column; c > 0 && i > 0; c = (c - 1) / 26) letters[--i] = char('A' + (c - 1) % 26);
  out.append(letters + i, 8 - i);
  appendNumber(out, row);
}

// The element and its descendants in the namespace take none: spliced into the sheet's data,
// they are in it as the default namespace, and copies of them need no declarations.
void dropNamespace(xmlNodePtr node, xmlNsPtr ns) {
  if (!ns || ns->prefix) return;
  if (node->ns == ns) node->ns = nullptr;
  for (xmlNodePtr child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) dropNamespace(child, ns);
}

}  // namespace

void AppendCellName(QByteArray& out, int row, int column) { appendCellName(out, row, column); }

const QByteArray* SheetRow::attribute(const char* name) const {
  for (const auto& [n, v] : attributes)
    if (n == name) return &v;
  return nullptr;
}

void SheetRow::setAttribute(const char* name, const QByteArray& value) {
  for (auto& [n, v] : attributes)
    if (n == name) {
      v = value;
      return;
    }
  attributes.emplace_back(QByteArray(name), value);
}

void SheetRow::removeAttribute(const char* name) {
  attributes.erase(std::remove_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; }),
                   attributes.end());
}

std::vector<SheetCell>::iterator SheetRow::find(int column) {
  return std::lower_bound(cells.begin(), cells.end(), column, [](const SheetCell& c, int n) { return c.column < n; });
}

void TakeRows(xmlNodePtr sheetData, std::vector<SheetRow>& rows, int& previous) {
  for (xmlNodePtr n = sheetData->children; n;) {
    xmlNodePtr next = n->next;
    if (IsElement(n, "row")) {
      SheetRow row;
      row.number = IntAttr(n, "r", previous + 1);
      previous = row.number;
      for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (!a->ns && std::strcmp(reinterpret_cast<const char*>(a->name), "r") == 0) continue;
        row.attributes.emplace_back(qualifiedName(a), attrValue(n, a));
      }
      int column = 0;
      for (xmlNodePtr c = n->children; c;) {
        xmlNodePtr nextCell = c->next;
        if (IsElement(c, "c")) {
          const char* name = RawAttr(c, "r");
          column = name ? columnOf(name) : column + 1;
          SheetCell cell{column, -1, -1};
          CellValue value;
          bool hasValue = false;
          if (compactCell(c, cell, value, hasValue)) {
            if (hasValue) {
              cell.value = int(row.values.size());
              row.values.push_back(std::move(value));
            }
          } else {
            // A copy of its own, which outlives the tree it was read from.
            dropNamespace(c, sheetData->ns);
            cell.style = -1;
            cell.value = int(row.values.size());
            row.values.push_back({CellValue::Raw, {}, {}, OwnedNode(xmlCopyNode(c, 1))});
          }
          row.cells.push_back(cell);
        } else if (c->type == XML_ELEMENT_NODE) {
          dropNamespace(c, sheetData->ns);
          row.rest.emplace_back(xmlCopyNode(c, 1));
        }
        c = nextCell;
      }
      std::stable_sort(row.cells.begin(), row.cells.end(),
                       [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
      rows.push_back(std::move(row));
    }
    RemoveNode(n);
    n = next;
  }
}

namespace {

// A cell that is only its format, without a prefix, in one append: the rows of a large sheet
// are mostly such cells.
void appendFormatCell(QByteArray& out, int row, int column, int style) {
  char text[64];
  char* p = text;
  const auto put = [&p](const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  };
  const auto number = [&p](unsigned v) {
    char digits[12];
    int i = 12;
    do {
      digits[--i] = char('0' + v % 10);
      v /= 10;
    } while (v);
    std::memcpy(p, digits + i, std::size_t(12 - i));
    p += 12 - i;
  };
  put("<c r=\"", 6);
  char letters[8];
  int i = 8;
  for (int c = column; c > 0 && i > 0; c = (c - 1) / 26) letters[--i] = char('A' + (c - 1) % 26);
  put(letters + i, std::size_t(8 - i));
  number(unsigned(std::max(row, 0)));
  if (style >= 0) {
    put("\" s=\"", 5);
    number(unsigned(style));
    put("\"/>", 3);
  } else {
    put("\"/>", 3);
  }
  out.append(text, p - text);
}

}  // namespace

qsizetype RowsXmlSize(const std::vector<SheetRow>& rows) {
  qsizetype size = 0;
  for (const SheetRow& row : rows) size += 48 + qsizetype(row.cells.size()) * 24 + qsizetype(row.values.size()) * 32;
  return size;
}

namespace {

// One row's XML; a raw cell or element goes through libxml2 with the buffer given.
void appendRowXml(QByteArray& out, SheetRow& row, const QByteArray& prefix, xmlBufferPtr& buffer, QByteArray& name) {
  out += '<';
  out += prefix;
  out += "row r=\"";
  appendNumber(out, row.number);
  out += '"';
  for (const auto& [n, v] : row.attributes) {
    out += ' ';
    out += n;
    out += "=\"";
    appendEscaped(out, v.constData(), v.size(), true);
    out += '"';
  }
  if (row.cells.empty() && row.rest.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const SheetCell& c : row.cells) {
    const CellValue* value = c.value >= 0 ? &row.values[std::size_t(c.value)] : nullptr;
    if (value && value->kind == CellValue::Raw) {
      if (!buffer) buffer = xmlBufferCreate();
      name.clear();
      appendCellName(name, row.number, c.column);
      xmlSetProp(value->raw.get(), BAD_CAST "r", reinterpret_cast<const xmlChar*>(name.constData()));
      xmlBufferEmpty(buffer);
      xmlNodeDump(buffer, value->raw.get()->doc, value->raw.get(), 0, 0);
      out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
      continue;
    }
    if (!value && prefix.isEmpty()) {
      appendFormatCell(out, row.number, c.column, c.style);
      continue;
    }
    out += '<';
    out += prefix;
    out += "c r=\"";
    appendCellName(out, row.number, c.column);
    out += '"';
    if (c.style >= 0) {
      out += " s=\"";
      appendNumber(out, c.style);
      out += '"';
    }
    if (!value) {
      out += "/>";
      continue;
    }
    const QByteArray text = value->text.toUtf8();
    // Each piece straight into the output: no texts of their own for the tags.
    const auto tag = [&](const char* open, const char* name) {
      out.append(open);
      out.append(prefix);
      out.append(name);
    };
    if (value->kind == CellValue::Typed) {
      if (!value->type.isEmpty()) {
        out.append(" t=\"");
        appendEscaped(out, value->type.constData(), value->type.size(), true);
        out.append('"');
      }
      tag("><", "v>");
      appendEscaped(out, text.constData(), text.size(), false);
      tag("</", "v>");
      tag("</", "c>");
    } else {
      out.append(" t=\"inlineStr\"");
      tag("><", "is>");
      tag("<", "t");
      if (!value->text.isEmpty() && (value->text.front().isSpace() || value->text.back().isSpace()))
        out.append(" xml:space=\"preserve\"");
      out.append('>');
      appendEscaped(out, text.constData(), text.size(), false);
      tag("</", "t>");
      tag("</", "is>");
      tag("</", "c>");
    }
  }
  for (const OwnedNode& n : row.rest) {
    if (!buffer) buffer = xmlBufferCreate();
    xmlBufferEmpty(buffer);
    xmlNodeDump(buffer, n.get()->doc, n.get(), 0, 0);
    out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  }
  out += "</" + prefix + "row>";
}

bool hasRawParts(const SheetRow& row) {
  if (!row.rest.empty()) return true;
  for (const CellValue& v : row.values)
    if (v.kind == CellValue::Raw) return true;
  return false;
}

}  // namespace

void AppendRowsXml(QByteArray& out, std::vector<SheetRow>& rows, const QByteArray& prefix, qsizetype after) {
  // A large sheet is written in runs of rows side by side, each into a buffer of its own, then
  // joined in order. Rows holding elements kept as libxml2 nodes are written here alone.
  constexpr size_t kRun = 4096;
  const bool apart = rows.size() >= 2 * kRun && std::thread::hardware_concurrency() > 1 &&
                     std::none_of(rows.begin(), rows.end(), [](const SheetRow& r) { return hasRawParts(r); });
  if (!apart) {
    xmlBufferPtr buffer = nullptr;
    QByteArray name;
    for (SheetRow& row : rows) appendRowXml(out, row, prefix, buffer, name);
    if (buffer) xmlBufferFree(buffer);
    return;
  }
  const size_t runs = (rows.size() + kRun - 1) / kRun;
  std::vector<QByteArray> parts(runs);
  const qsizetype perRow = std::max<qsizetype>(out.capacity() - out.size(), 0) / qsizetype(rows.size()) + 1;
  ForEachSideBySide(qsizetype(runs), 8, [&](qsizetype i) {
    const size_t from = size_t(i) * kRun, to = std::min(rows.size(), from + kRun);
    QByteArray& part = parts[size_t(i)];
    part.reserve(qsizetype(to - from) * perRow);
    xmlBufferPtr buffer = nullptr;  // stays unused: no row of these holds a libxml2 node
    QByteArray name;
    for (size_t r = from; r < to; ++r) appendRowXml(part, rows[r], prefix, buffer, name);
  });
  qsizetype total = out.size() + after;
  for (const QByteArray& part : parts) total += part.size();
  out.reserve(total);
  for (QByteArray& part : parts) {
    out += part;
    part = QByteArray();
  }
}

// ---- Cell formats -------------------------------------------------------------------------

namespace {

const char* horizontalName(HorizontalAlignment a) {
  switch (a) {
    case HorizontalAlignment::General: return "general";
    case HorizontalAlignment::Left: return "left";
    case HorizontalAlignment::Center: return "center";
    case HorizontalAlignment::Right: return "right";
  }
  return "general";
}

const char* verticalName(VerticalAlignment a) {
  switch (a) {
    case VerticalAlignment::Top: return "top";
    case VerticalAlignment::Center: return "center";
    case VerticalAlignment::Bottom: return "bottom";
  }
  return "bottom";
}

QString changeKey(int format, const CellFormat& c) {
  return QStringLiteral("%1|%2|%3|%4|%5")
      .arg(format)
      .arg(c.fill ? QString::number(c.fill->rgb(), 16) : QString())
      .arg(c.horizontal ? int(*c.horizontal) : -1)
      .arg(c.vertical ? int(*c.vertical) : -1)
      .arg(c.wrap ? int(*c.wrap) : -1);
}

const std::initializer_list<const char*> kStyleOrder = {"numFmts", "fonts",      "fills",        "borders",
                                                        "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                        "tableStyles",  "colors",  "extLst"};

void setCount(xmlNodePtr list, int count) { SetAttr(list, "count", QString::number(count)); }

}  // namespace

QByteArray StyleSheet::Minimal() {
  return QByteArrayLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "</styleSheet>");
}

StyleSheet::StyleSheet(XmlPart& part) : part_(part) {
  xmlNodePtr root = part.root();
  fills_ = FirstChild(root, "fills");
  if (!fills_) {
    fills_ = InsertInOrder(root, "fills", kStyleOrder);
    SetAttr(xmlNewChild(AppendChild(fills_, "fill"), fills_->ns, BAD_CAST "patternFill", nullptr), "patternType",
            QStringLiteral("none"));
    SetAttr(xmlNewChild(AppendChild(fills_, "fill"), fills_->ns, BAD_CAST "patternFill", nullptr), "patternType",
            QStringLiteral("gray125"));
    setCount(fills_, 2);
    part_.dirty = true;
  }
  fillCount_ = int(Children(fills_, "fill").size());
  cellXfs_ = FirstChild(root, "cellXfs");
  if (!cellXfs_) {
    cellXfs_ = InsertInOrder(root, "cellXfs", kStyleOrder);
    xmlNodePtr xf = AppendChild(cellXfs_, "xf");
    for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) SetAttr(xf, a, QStringLiteral("0"));
    setCount(cellXfs_, 1);
    part_.dirty = true;
  }
  formats_ = Children(cellXfs_, "xf");
}

int StyleSheet::fillFor(const QColor& colour) {
  const auto found = fillsByColour_.constFind(colour.rgb());
  if (found != fillsByColour_.cend()) return *found;
  xmlNodePtr fill = AppendChild(fills_, "fill");
  xmlNodePtr pattern = AppendChild(fill, "patternFill");
  SetAttr(pattern, "patternType", QStringLiteral("solid"));
  SetAttr(AppendChild(pattern, "fgColor"), "rgb", QStringLiteral("FF") + colour.name().mid(1).toUpper());
  SetAttr(AppendChild(pattern, "bgColor"), "indexed", QStringLiteral("64"));
  const int index = fillCount_++;
  setCount(fills_, fillCount_);
  fillsByColour_.insert(colour.rgb(), index);
  part_.dirty = true;
  return index;
}

int StyleSheet::Derive(int format, const CellFormat& change) {
  if (format < 0 || format >= int(formats_.size())) format = 0;
  const QString key = changeKey(format, change);
  const auto found = derived_.constFind(key);
  if (found != derived_.cend()) return *found;

  xmlNodePtr xf = xmlCopyNode(formats_[std::size_t(format)], 1);
  xmlAddChild(cellXfs_, xf);
  if (change.fill) {
    SetAttr(xf, "fillId", QString::number(fillFor(*change.fill)));
    SetAttr(xf, "applyFill", QStringLiteral("1"));
  }
  if (change.horizontal || change.vertical || change.wrap) {
    xmlNodePtr alignment = FirstChild(xf, "alignment");
    if (!alignment) alignment = InsertInOrder(xf, "alignment", {"alignment", "protection", "extLst"});
    if (change.horizontal) SetAttr(alignment, "horizontal", QString::fromLatin1(horizontalName(*change.horizontal)));
    if (change.vertical) SetAttr(alignment, "vertical", QString::fromLatin1(verticalName(*change.vertical)));
    if (change.wrap) {
      if (*change.wrap)
        SetAttr(alignment, "wrapText", QStringLiteral("1"));
      else
        RemoveAttr(alignment, "wrapText");
    }
    SetAttr(xf, "applyAlignment", QStringLiteral("1"));
  }
  formats_.push_back(xf);
  const int index = int(formats_.size()) - 1;
  setCount(cellXfs_, int(formats_.size()));
  derived_.insert(key, index);
  // A format derived from the derived one with the same change is itself.
  derived_.insert(changeKey(index, change), index);
  part_.dirty = true;
  return index;
}

}  // namespace xlsx
