#pragma once
// The sheet editor's own helpers over libxml2 trees: the parts it parses, elements found and
// placed in the order the package format prescribes, and attributes read without copies.
#include <libxml/tree.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "common/sheet_editor.h"

namespace xlsx {

inline constexpr char kRelationshipsNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct XmlPart {
  XmlPart() = default;
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;
  ~XmlPart();

  QString name;
  xmlDocPtr doc = nullptr;
  bool dirty = false;

  xmlNodePtr root() const { return xmlDocGetRootElement(doc); }
};

struct Workbook::Entry {
  xmlNodePtr node = nullptr;  // the sheet's element in the workbook part
  QString part;
  bool worksheet = false;
  std::unique_ptr<Sheet> sheet;
};

// An element that is nobody's child, freed with its owner; a copy is a deep copy.
class OwnedNode {
 public:
  OwnedNode() = default;
  explicit OwnedNode(xmlNodePtr node) : node_(node) {}
  OwnedNode(const OwnedNode& other) : node_(other.node_ ? xmlCopyNode(other.node_, 1) : nullptr) {}
  OwnedNode(OwnedNode&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  OwnedNode& operator=(OwnedNode other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~OwnedNode() {
    if (node_) xmlFreeNode(node_);
  }
  xmlNodePtr get() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  xmlNodePtr node_ = nullptr;
};

// What a cell holds besides its format. Plain values stay as their texts; a cell of any other
// form (a formula, rich text, attributes of its own) stays the element it was read as.
struct CellValue {
  enum Kind : unsigned char { Inline, Typed, Raw };
  Kind kind = Inline;
  QByteArray type;  // Typed: the "t" attribute ("s", "str", "b"...), empty without one
  QString text;     // Inline: the text as stored; Typed: the content of "v"
  OwnedNode raw;    // Raw: the whole element
};

struct SheetCell {
  int column = 0;
  int style = -1;  // the "s" attribute, -1 without one; a raw cell keeps its own
  int value = -1;  // among the row's values, -1 for a cell without a value
};

struct SheetRow {
  int number = 0;
  std::vector<std::pair<QByteArray, QByteArray>> attributes;  // but "r", in their order
  std::vector<SheetCell> cells;                               // in the order of their columns
  std::vector<CellValue> values;
  std::vector<OwnedNode> rest;  // elements of the row that are no cells (extLst)

  const QByteArray* attribute(const char* name) const;
  void setAttribute(const char* name, const QByteArray& value);
  void removeAttribute(const char* name);
  // The cell of the column, or where it would stand.
  std::vector<SheetCell>::iterator find(int column);
  bool isRaw(const SheetCell& c) const { return c.value >= 0 && values[std::size_t(c.value)].kind == CellValue::Raw; }
  xmlNodePtr rawNode(const SheetCell& c) const { return values[std::size_t(c.value)].raw.get(); }
};

// The rows of a sheetData element, which loses them, appended to rows; previous is the number of
// the row before them. And the rows' XML, the element's prefix given.
void TakeRows(xmlNodePtr sheetData, std::vector<SheetRow>& rows, int& previous);
// after: the bytes that will follow them, reserved with them.
void AppendRowsXml(QByteArray& out, std::vector<SheetRow>& rows, const QByteArray& prefix, qsizetype after = 0);
// About the size of the rows' XML, to reserve for it.
qsizetype RowsXmlSize(const std::vector<SheetRow>& rows);
// "B12" for row 12, column 2, appended.
void AppendCellName(QByteArray& out, int row, int column);

// Raises SheetError for bytes that are no XML; the package's name is for the message.
std::unique_ptr<XmlPart> ParsePart(const QString& packageName, const QString& partName, const QByteArray& bytes);
// The part in UTF-8 with its declaration.
QByteArray SerializePart(const XmlPart& part);

bool IsElement(const xmlNode* node, const char* name);
xmlNodePtr FirstChild(const xmlNode* parent, const char* name);
std::vector<xmlNodePtr> Children(const xmlNode* parent, const char* name);
// A new last child in the parent's namespace.
xmlNodePtr AppendChild(xmlNodePtr parent, const char* name);
// A new child placed before the first child that the order puts after it.
xmlNodePtr InsertInOrder(xmlNodePtr parent, const char* name, std::initializer_list<const char*> order);
void RemoveNode(xmlNodePtr node);
void RemoveChildren(xmlNodePtr node);

// The attribute's text without a copy; nullptr when there is none (no namespace).
const char* RawAttr(const xmlNode* node, const char* name);
QString Attr(const xmlNode* node, const char* name);
QString NsAttr(const xmlNode* node, const char* name, const char* ns);
bool HasAttr(const xmlNode* node, const char* name);
int IntAttr(const xmlNode* node, const char* name, int fallback);
void SetAttr(xmlNodePtr node, const char* name, const QString& value);
void RemoveAttr(xmlNodePtr node, const char* name);
bool TrueAttr(const xmlNode* node, const char* name);  // "1" or "true"

QString Text(const xmlNode* node);
// The element's content becomes the text, taken as it is (no entity references).
void SetNodeText(xmlNodePtr node, const QString& text);

// Numbers as the package writes them: a dot, no exponent for ordinary values.
QString Number(double value);

// Cell formats: derived formats are added once and shared by every cell that asks for the same.
class StyleSheet {
 public:
  explicit StyleSheet(XmlPart& part);
  int Derive(int format, const CellFormat& change);

  // The part of a workbook that has none.
  static QByteArray Minimal();

 private:
  int fillFor(const QColor& colour);

  XmlPart& part_;
  xmlNodePtr cellXfs_ = nullptr;
  xmlNodePtr fills_ = nullptr;
  std::vector<xmlNodePtr> formats_;
  int fillCount_ = 0;
  QHash<QString, int> derived_;
  QHash<QRgb, int> fillsByColour_;
};

}  // namespace xlsx
