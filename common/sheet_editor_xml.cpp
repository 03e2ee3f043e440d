#include "common/sheet_editor_xml.h"

#include <libxml/parser.h>

#include <QLocale>
#include <cstring>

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
