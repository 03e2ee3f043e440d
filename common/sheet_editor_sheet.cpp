// The sheet side of the sheet editor: rows and cells, their formats, merges, column widths and
// the page setup.
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "common/sheet_editor.h"
#include "common/sheet_editor_xml.h"

namespace xlsx {

namespace {

const std::initializer_list<const char*> kSheetOrder = {
    "sheetPr",         "dimension",       "sheetViews",      "sheetFormatPr",   "cols",
    "sheetData",       "sheetCalcPr",     "sheetProtection", "protectedRanges", "scenarios",
    "autoFilter",      "sortState",       "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr",      "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions",
    "pageMargins",     "pageSetup",       "headerFooter",    "rowBreaks",       "colBreaks",
    "customProperties", "cellWatches",    "ignoredErrors",   "smartTags",       "drawing",
    "legacyDrawing",   "legacyDrawingHF", "drawingHF",       "picture",         "oleObjects",
    "controls",        "webPublishItems", "tableParts",      "extLst"};
const std::initializer_list<const char*> kCellOrder = {"f", "v", "is", "extLst"};
const std::initializer_list<const char*> kHeaderOrder = {"oddHeader",  "oddFooter",   "evenHeader",
                                                         "evenFooter", "firstHeader", "firstFooter"};
const std::initializer_list<const char*> kSheetPrOrder = {"tabColor", "outlinePr", "pageSetUpPr"};

constexpr double kPointsPerInch = 72.0;
// The width of a column that the sheet leaves to the program.
constexpr double kStandardWidth = 8.43;

bool holdsValue(const xmlNode* cell) {
  for (const xmlNode* n = cell->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (IsElement(n, "f") || IsElement(n, "is")) return true;
    if (IsElement(n, "v") && n->children && n->children->content && n->children->content[0]) return true;
  }
  return false;
}

// XML 1.0 cannot hold most control characters; the package format writes them as "_xHHHH_".
QString cellText(const QString& text) {
  const auto plain = [](QChar c) {
    const char16_t u = c.unicode();
    return !((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF);
  };
  if (std::all_of(text.begin(), text.end(), plain)) return text;
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
      out += QStringLiteral("_x") + QString::number(u, 16).toUpper().rightJustified(4, u'0') + u'_';
    else
      out += c;
  }
  return out;
}

// The parts "&L", "&C" and "&R" of a header text; a text without a part code is centred.
struct HeaderParts {
  QString left, centre, right;

  static HeaderParts parse(const QString& text) {
    HeaderParts parts;
    QString* current = &parts.centre;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size()) {
        const QChar code = text[i + 1];
        if (code == u'L' || code == u'C' || code == u'R') {
          current = code == u'L' ? &parts.left : code == u'C' ? &parts.centre : &parts.right;
          ++i;
          continue;
        }
        *current += text[i];
        *current += code;
        ++i;
        continue;
      }
      *current += text[i];
    }
    return parts;
  }
  QString text() const {
    QString out;
    if (!left.isEmpty()) out += QStringLiteral("&L") + left;
    if (!centre.isEmpty()) out += QStringLiteral("&C") + centre;
    if (!right.isEmpty()) out += QStringLiteral("&R") + right;
    return out;
  }
};

}  // namespace

Sheet::Sheet(Workbook& book, int position, const QString& partName) : book_(book), position_(position), partName_(partName) {}

Sheet::~Sheet() = default;

QString Sheet::Name() const { return Attr(book_.entries_[std::size_t(position_)]->node, "name"); }

bool Sheet::Visible() const {
  const QString state = Attr(book_.entries_[std::size_t(position_)]->node, "state");
  return state.isEmpty() || state == u"visible";
}

void Sheet::SetVisible(bool visible) {
  xmlNodePtr node = book_.entries_[std::size_t(position_)]->node;
  if (visible)
    RemoveAttr(node, "state");
  else
    SetAttr(node, "state", QStringLiteral("hidden"));
  book_.part(book_.workbookPart_).dirty = true;
}

namespace {

// Where the rows of a sheet's XML lie: between the end of the sheetData start tag and its end
// tag, with the element's qualified name. False for XML that a plain search cannot cut safely
// (comments, CDATA sections, processing instructions, an empty element).
struct RowsText {
  qsizetype start = 0, end = 0;
  QByteArray name;
};

bool findRows(const QByteArray& xml, RowsText& rows) {
  const qsizetype name = xml.indexOf("sheetData");
  if (name < 1) return false;
  qsizetype open = name - 1;
  if (xml[open] == ':')
    while (open > 0 && xml[open] != '<' && xml[open] != '>' && !std::isspace(static_cast<unsigned char>(xml[open]))) --open;
  if (xml[open] != '<') return false;
  const qsizetype afterName = name + 9;
  if (afterName >= xml.size() || (xml[afterName] != '>' && !std::isspace(static_cast<unsigned char>(xml[afterName]))))
    return false;
  const qsizetype tagEnd = xml.indexOf('>', afterName);
  if (tagEnd < 0 || xml[tagEnd - 1] == '/') return false;
  rows.name = xml.mid(open + 1, afterName - open - 1);
  rows.start = tagEnd + 1;
  rows.end = xml.indexOf(QByteArray("</") + rows.name + '>', rows.start);
  if (rows.end < 0) return false;
  const QByteArrayView head(xml.constData(), rows.start);
  const QByteArrayView body(xml.constData() + rows.start, rows.end - rows.start);
  return !head.contains("<!--") && !body.contains("<!") && !body.contains("<?");
}

}  // namespace

void Sheet::load() {
  if (part_) return;
  const QString file = QFileInfo(book_.path_).fileName();
  const QByteArray xml = book_.package_.ReadPart(partName_);
  RowsText text;
  int previous = 0;
  if (!findRows(xml, text)) {
    part_ = ParsePart(file, partName_, xml);
    sheetData_ = FirstChild(part_->root(), "sheetData");
    if (!sheetData_) sheetData_ = InsertInOrder(part_->root(), "sheetData", kSheetOrder);
    TakeRows(sheetData_, rows_, previous);
  } else {
    // The sheet without its rows becomes a tree; the rows are read a slice at a time, each
    // slice in the frame of the sheet's own start, so that no tree of all the rows is ever made.
    part_ = ParsePart(file, partName_, xml.left(text.start) + xml.mid(text.end));
    sheetData_ = FirstChild(part_->root(), "sheetData");
    if (!sheetData_) throw SheetError(QStringLiteral("Файл %1 поврежден: не читается его часть %2.").arg(file, partName_));
    const xmlNode* root = part_->root();
    QByteArray rootName(reinterpret_cast<const char*>(root->name));
    if (root->ns && root->ns->prefix) rootName = QByteArray(reinterpret_cast<const char*>(root->ns->prefix)) + ':' + rootName;
    const QByteArray close = QByteArray("</") + text.name + "></" + rootName + '>';
    const QByteArray rowTag = '<' + text.name.left(text.name.size() - 9) + "row";
    constexpr qsizetype kSlice = 1 << 20;
    for (qsizetype from = text.start; from < text.end;) {
      qsizetype to = text.end;
      for (qsizetype at = from + kSlice; at < text.end; at += rowTag.size()) {
        at = xml.indexOf(rowTag, at);
        if (at < 0 || at >= text.end) break;
        const char next = xml[at + rowTag.size()];
        if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next))) {
          to = at;
          break;
        }
      }
      QByteArray piece;
      piece.reserve(text.start + (to - from) + close.size());
      piece.append(xml.constData(), text.start).append(xml.constData() + from, to - from).append(close);
      std::unique_ptr<XmlPart> slice = ParsePart(file, partName_, piece);
      xmlNodePtr data = FirstChild(slice->root(), "sheetData");
      if (!data) throw SheetError(QStringLiteral("Файл %1 поврежден: не читается его часть %2.").arg(file, partName_));
      TakeRows(data, rows_, previous);
      from = to;
    }
  }
  if (!std::is_sorted(rows_.begin(), rows_.end(), [](const SheetRow& a, const SheetRow& b) { return a.number < b.number; }))
    std::stable_sort(rows_.begin(), rows_.end(), [](const SheetRow& a, const SheetRow& b) { return a.number < b.number; });
  rowsIndexed_ = true;
}

_xmlNode* Sheet::root() {
  load();
  return part_->root();
}

_xmlNode* Sheet::child(const char* name, bool create) {
  xmlNodePtr r = root();
  xmlNodePtr node = FirstChild(r, name);
  if (!node && create) {
    node = InsertInOrder(r, name, kSheetOrder);
    changed();
  }
  return node;
}

void Sheet::changed() { part_->dirty = true; }

void Sheet::indexRows() { load(); }

void Sheet::scanCells() {
  indexRows();
  if (cellsScanned_) return;
  for (const SheetRow& r : rows_) {
    for (const SheetCell& c : r.cells) {
      last_.column = std::max(last_.column, c.column);
      const bool value = c.value >= 0 && (r.isRaw(c) ? holdsValue(r.rawNode(c))
                                                     : r.values[std::size_t(c.value)].kind == CellValue::Inline ||
                                                           !r.values[std::size_t(c.value)].text.isEmpty());
      if (value) lastValueColumn_ = std::max(lastValueColumn_, c.column);
    }
    if (!r.cells.empty()) last_.row = std::max(last_.row, r.number);
  }
  cellsScanned_ = true;
}

CellRef Sheet::LastUsedCell() {
  scanCells();
  return last_;
}

int Sheet::LastValueColumn() {
  scanCells();
  return lastValueColumn_;
}

SheetRow* Sheet::row(int number, bool create) {
  indexRows();
  auto at = std::lower_bound(rows_.begin(), rows_.end(), number, [](const SheetRow& s, int n) { return s.number < n; });
  if (at != rows_.end() && at->number == number) return &*at;
  if (!create) return nullptr;
  SheetRow fresh;
  fresh.number = number;
  at = rows_.insert(at, std::move(fresh));
  changed();
  return &*at;
}

SheetCell* Sheet::cell(int rowNumber, int column, bool create, SheetRow** owner) {
  SheetRow* r = row(rowNumber, create);
  if (owner) *owner = r;
  if (!r) return nullptr;
  auto at = r->find(column);
  if (at != r->cells.end() && at->column == column) return &*at;
  if (!create) return nullptr;
  SheetCell c{column, -1, -1};
  // A new cell of a formatted row takes the row's format, as the spreadsheet program does.
  const QByteArray* custom = r->attribute("customFormat");
  const QByteArray* style = r->attribute("s");
  if (custom && (*custom == "1" || *custom == "true") && style) {
    bool ok = false;
    const int s = style->trimmed().toInt(&ok);
    if (ok && s >= 0) c.style = s;
  }
  at = r->cells.insert(at, c);
  // The row's span of columns is only a hint, which the new cell may pass.
  r->removeAttribute("spans");
  if (cellsScanned_) {
    last_.row = std::max(last_.row, rowNumber);
    last_.column = std::max(last_.column, column);
  }
  cellsAdded_ = true;
  changed();
  return &*at;
}

namespace {

// A raw cell that holds no more than its reference, format and type comes back into the
// compact form (its value is set anew); false for one that keeps more.
bool plainRaw(const xmlNode* c) {
  for (const xmlAttr* a = c->properties; a; a = a->next) {
    if (a->ns) return false;
    const char* name = reinterpret_cast<const char*>(a->name);
    if (std::strcmp(name, "r") != 0 && std::strcmp(name, "s") != 0 && std::strcmp(name, "t") != 0) return false;
  }
  return !FirstChild(c, "extLst");
}

}  // namespace

void Sheet::SetText(int rowNumber, int column, const QString& text) {
  SheetRow* r = nullptr;
  SheetCell* c = cell(rowNumber, column, true, &r);
  const QString value = cellText(text);
  if (c->value >= 0 && r->isRaw(*c)) {
    xmlNodePtr node = r->rawNode(*c);
    if (!plainRaw(node)) {
      for (xmlNodePtr n = node->children; n;) {
        xmlNodePtr next = n->next;
        if (!IsElement(n, "extLst")) RemoveNode(n);
        n = next;
      }
      SetAttr(node, "t", QStringLiteral("inlineStr"));
      xmlNodePtr t = AppendChild(InsertInOrder(node, "is", kCellOrder), "t");
      if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace())) xmlNodeSetSpacePreserve(t, 1);
      SetNodeText(t, value);
      if (cellsScanned_ && !text.isEmpty()) lastValueColumn_ = std::max(lastValueColumn_, column);
      changed();
      return;
    }
    c->style = IntAttr(node, "s", -1);
    r->values[std::size_t(c->value)] = CellValue{CellValue::Inline, {}, value, {}};
  } else if (c->value >= 0) {
    r->values[std::size_t(c->value)] = CellValue{CellValue::Inline, {}, value, {}};
  } else {
    c->value = int(r->values.size());
    r->values.push_back(CellValue{CellValue::Inline, {}, value, {}});
  }
  if (cellsScanned_ && !text.isEmpty()) lastValueColumn_ = std::max(lastValueColumn_, column);
  changed();
}

void Sheet::Format(int rowNumber, int column, const CellFormat& format) {
  SheetRow* r = nullptr;
  SheetCell* c = cell(rowNumber, column, true, &r);
  if (c->value >= 0 && r->isRaw(*c)) {
    xmlNodePtr node = r->rawNode(*c);
    SetAttr(node, "s", QString::number(book_.styles().Derive(IntAttr(node, "s", 0), format)));
  } else {
    c->style = book_.styles().Derive(std::max(c->style, 0), format);
  }
  changed();
}

void Sheet::FormatRow(int rowNumber, const CellFormat& format) {
  SheetRow* r = row(rowNumber, true);
  StyleSheet& styles = book_.styles();
  const QByteArray* custom = r->attribute("customFormat");
  const QByteArray* style = r->attribute("s");
  const int own = custom && (*custom == "1" || *custom == "true") && style ? std::max(style->trimmed().toInt(), 0) : 0;
  r->setAttribute("s", QByteArray::number(styles.Derive(own, format)));
  r->setAttribute("customFormat", "1");
  for (SheetCell& c : r->cells) {
    if (c.value >= 0 && r->isRaw(c)) {
      xmlNodePtr node = r->rawNode(c);
      SetAttr(node, "s", QString::number(styles.Derive(IntAttr(node, "s", 0), format)));
    } else {
      c.style = styles.Derive(std::max(c.style, 0), format);
    }
  }
  changed();
}

void Sheet::SetRowHeight(int rowNumber, double points) {
  SheetRow* r = row(rowNumber, true);
  r->setAttribute("ht", Number(points).toUtf8());
  r->setAttribute("customHeight", "1");
  changed();
}

void Sheet::SetRowHidden(int rowNumber, bool hidden) {
  SheetRow* r = row(rowNumber, hidden);
  if (!r) return;
  if (hidden)
    r->setAttribute("hidden", "1");
  else
    r->removeAttribute("hidden");
  changed();
}

void Sheet::UnmergeRow(int rowNumber) {
  writeMergeRefs();
  xmlNodePtr merges = child("mergeCells", false);
  if (!merges) return;
  bool removed = false;
  for (xmlNodePtr m : Children(merges, "mergeCell")) {
    const QStringList ends = Attr(m, "ref").split(u':');
    CellRef first, last;
    if (ends.isEmpty() || !ParseCellName(ends.front(), first)) continue;
    if (!ParseCellName(ends.back(), last)) continue;
    if (std::min(first.row, last.row) <= rowNumber && rowNumber <= std::max(first.row, last.row)) {
      RemoveNode(m);
      removed = true;
    }
  }
  if (!removed) return;
  mergesChanged();
  const int left = int(Children(merges, "mergeCell").size());
  if (left == 0)
    RemoveNode(merges);
  else
    SetAttr(merges, "count", QString::number(left));
  changed();
}

double Sheet::ColumnWidth(int column) {
  for (xmlNodePtr c : Children(child("cols", false), "col")) {
    if (IntAttr(c, "min", 0) > column || IntAttr(c, "max", 0) < column) continue;
    if (TrueAttr(c, "hidden")) return 0;
    if (const char* width = RawAttr(c, "width")) return QByteArray(width).toDouble();
    break;
  }
  if (xmlNodePtr format = child("sheetFormatPr", false))
    if (const char* width = RawAttr(format, "defaultColWidth")) return QByteArray(width).toDouble();
  return kStandardWidth;
}

void Sheet::SetColumnWidth(int column, double width) {
  xmlNodePtr cols = child("cols", true);
  xmlNodePtr target = nullptr;
  xmlNodePtr before = nullptr;
  for (xmlNodePtr c : Children(cols, "col")) {
    const int min = IntAttr(c, "min", 0), max = IntAttr(c, "max", 0);
    if (min > column) {
      before = c;
      break;
    }
    if (max < column) continue;
    // A range of columns is split around the one that changes.
    if (min < column) {
      xmlNodePtr head = xmlCopyNode(c, 1);
      SetAttr(head, "max", QString::number(column - 1));
      xmlAddPrevSibling(c, head);
    }
    if (max > column) {
      xmlNodePtr tail = xmlCopyNode(c, 1);
      SetAttr(tail, "min", QString::number(column + 1));
      xmlAddNextSibling(c, tail);
    }
    target = c;
    break;
  }
  if (!target) {
    target = xmlNewDocNode(part_->doc, cols->ns, BAD_CAST "col", nullptr);
    if (before)
      xmlAddPrevSibling(before, target);
    else
      xmlAddChild(cols, target);
  }
  SetAttr(target, "min", QString::number(column));
  SetAttr(target, "max", QString::number(column));
  SetAttr(target, "width", Number(width));
  SetAttr(target, "customWidth", QStringLiteral("1"));
  RemoveAttr(target, "hidden");
  changed();
}

void Sheet::SetMargins(const PageMargins& margins) {
  xmlNodePtr node = child("pageMargins", false);
  if (!node) {
    // The spreadsheet program's margins of a new sheet, in inches.
    node = child("pageMargins", true);
    const std::pair<const char*, double> defaults[] = {{"left", 0.7}, {"right", 0.7}, {"top", 0.75},
                                                       {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}};
    for (const auto& [name, inches] : defaults) SetAttr(node, name, Number(inches));
  }
  const std::pair<const char*, std::optional<double>> values[] = {{"left", margins.left},   {"right", margins.right},
                                                                  {"top", margins.top},     {"bottom", margins.bottom},
                                                                  {"header", margins.header}, {"footer", margins.footer}};
  for (const auto& [name, points] : values)
    if (points) SetAttr(node, name, Number(*points / kPointsPerInch));
  changed();
}

void Sheet::SetFirstPageLeftHeader(const QString& text) {
  xmlNodePtr headers = child("headerFooter", true);
  const bool ownFirstPage = TrueAttr(headers, "differentFirst");
  xmlNodePtr first = FirstChild(headers, "firstHeader");
  if (!first) {
    first = InsertInOrder(headers, "firstHeader", kHeaderOrder);
    // Until now the first page showed the other pages' header and footer.
    if (!ownFirstPage) {
      SetNodeText(first, xlsx::Text(FirstChild(headers, "oddHeader")));
      if (xmlNodePtr footer = FirstChild(headers, "oddFooter"); footer && !FirstChild(headers, "firstFooter"))
        SetNodeText(InsertInOrder(headers, "firstFooter", kHeaderOrder), xlsx::Text(footer));
    }
  }
  SetAttr(headers, "differentFirst", QStringLiteral("1"));
  HeaderParts parts = HeaderParts::parse(xlsx::Text(first));
  parts.left = QString(text).replace(u'&', QStringLiteral("&&"));
  SetNodeText(first, parts.text());
  changed();
}

void Sheet::SetPaperSize(int code) {
  SetAttr(child("pageSetup", true), "paperSize", QString::number(code));
  changed();
}

void Sheet::SetOrientation(Orientation orientation) {
  SetAttr(child("pageSetup", true), "orientation",
          orientation == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
  changed();
}

std::optional<int> Sheet::Zoom() {
  xmlNodePtr page = FirstChild(child("sheetPr", false), "pageSetUpPr");
  if (page && TrueAttr(page, "fitToPage")) return std::nullopt;
  xmlNodePtr setup = child("pageSetup", false);
  return setup ? IntAttr(setup, "scale", 100) : 100;
}

void Sheet::SetZoom(int percent) {
  SetAttr(child("pageSetup", true), "scale", QString::number(percent));
  SetFitToPage(false);
}

void Sheet::SetFitToPage(bool fit) {
  xmlNodePtr properties = child("sheetPr", fit);
  if (!properties) return;
  xmlNodePtr page = FirstChild(properties, "pageSetUpPr");
  if (!page) {
    if (!fit) return;
    page = InsertInOrder(properties, "pageSetUpPr", kSheetPrOrder);
  }
  SetAttr(page, "fitToPage", fit ? QStringLiteral("1") : QStringLiteral("0"));
  changed();
}

void Sheet::SetFitToPagesWide(int pages) {
  SetAttr(child("pageSetup", true), "fitToWidth", QString::number(pages));
  changed();
}

void Sheet::SetFitToPagesTall(int pages) {
  SetAttr(child("pageSetup", true), "fitToHeight", QString::number(pages));
  changed();
}

void Sheet::SetPrintArea(const QString& range) { book_.setPrintArea(position_, Name(), range); }

void Sheet::beforeSave() {
  if (!part_ || !part_->dirty) return;
  writeExtent();
  // The sheet's stated extent covers the cells added to it.
  if (cellsAdded_) {
    if (xmlNodePtr dimension = FirstChild(part_->root(), "dimension")) {
      scanCells();
      const QStringList ends = Attr(dimension, "ref").split(u':');
      CellRef first{1, 1}, last{1, 1};
      ParseCellName(ends.front(), first);
      ParseCellName(ends.back(), last);
      last.row = std::max(last.row, last_.row);
      last.column = std::max(last.column, last_.column);
      SetAttr(dimension, "ref", CellName(first.row, first.column) + u':' + CellName(last.row, last.column));
    }
  }
  extent_ = {};  // read again from the XML by the next row operation
  // Merged ranges that row operations moved are written from their index, like the rows, in
  // the order of their elements: their references in the tree stay as they were until the
  // tree itself is read again. The elements are taken out while the tree is serialised.
  xmlNodePtr mergeList = mergesIndexed_ && mergeRefsStale_ ? child("mergeCells", false) : nullptr;
  std::vector<xmlNodePtr> mergeNodes;
  if (mergeList) {
    if (mergeCountStale_) {
      mergeCountStale_ = false;
      SetAttr(mergeList, "count", QString::number(merges_.size()));
    }
    for (xmlNodePtr n = mergeList->children; n;) {
      xmlNodePtr next = n->next;
      xmlUnlinkNode(n);
      mergeNodes.push_back(n);
      n = next;
    }
  } else {
    writeMergeRefs();
  }
  // The rows (and those ranges) are written straight into the place of marks in the sheet's XML.
  static const char kMark[] = "orvane rows 7f3c9e1a";
  static const char kMergeMark[] = "orvane merges 7f3c9e1a";
  xmlNodePtr mark = xmlNewDocComment(part_->doc, BAD_CAST kMark);
  xmlAddChild(sheetData_, mark);
  xmlNodePtr mergeMark = mergeList ? xmlAddChild(mergeList, xmlNewDocComment(part_->doc, BAD_CAST kMergeMark)) : nullptr;
  QByteArray xml;
  try {
    xml = SerializePart(*part_);
  } catch (...) {
    RemoveNode(mark);
    if (mergeMark) RemoveNode(mergeMark);
    for (xmlNodePtr n : mergeNodes) xmlAddChild(mergeList, n);
    throw;
  }
  RemoveNode(mark);
  QByteArray merges;
  if (mergeList) {
    RemoveNode(mergeMark);
    std::unordered_map<xmlNodePtr, const Merge*> indexed;
    indexed.reserve(merges_.size());
    for (const Merge& m : merges_) indexed.emplace(m.node, &m);
    const QByteArray prefix = mergeList->ns && mergeList->ns->prefix
                                  ? QByteArray(reinterpret_cast<const char*>(mergeList->ns->prefix)) + ':'
                                  : QByteArray();
    merges.reserve(qsizetype(mergeNodes.size()) * (32 + prefix.size()));
    xmlBufferPtr buffer = nullptr;
    for (xmlNodePtr n : mergeNodes) {
      const auto m = indexed.find(n);
      if (m != indexed.end()) {
        merges += '<' + prefix + "mergeCell ref=\"";
        AppendCellName(merges, m->second->firstRow, m->second->firstColumn);
        merges += ':';
        AppendCellName(merges, m->second->lastRow, m->second->lastColumn);
        merges += "\"/>";
      } else {
        if (!buffer) buffer = xmlBufferCreate();
        xmlBufferEmpty(buffer);
        xmlNodeDump(buffer, part_->doc, n, 0, 0);
        merges.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
      }
      xmlAddChild(mergeList, n);
    }
    if (buffer) xmlBufferFree(buffer);
  }
  const QByteArray markText = QByteArrayLiteral("<!--") + kMark + QByteArrayLiteral("-->");
  const QByteArray mergeMarkText = QByteArrayLiteral("<!--") + kMergeMark + QByteArrayLiteral("-->");
  const qsizetype at = xml.indexOf(markText);
  const qsizetype mergesAt = mergeList ? xml.indexOf(mergeMarkText, at < 0 ? 0 : at) : -1;
  if (at < 0 || (mergeList && mergesAt < 0)) throw SheetError(QStringLiteral("Лист \"%1\" не записывается.").arg(Name()));
  QByteArray out;
  out.reserve(xml.size() + RowsXmlSize(rows_) + merges.size());
  out.append(xml.constData(), at);
  const QByteArray prefix = sheetData_->ns && sheetData_->ns->prefix
                                ? QByteArray(reinterpret_cast<const char*>(sheetData_->ns->prefix)) + ':'
                                : QByteArray();
  const qsizetype from = at + markText.size();
  const qsizetype tail = xml.size() - from + merges.size();
  AppendRowsXml(out, rows_, prefix, tail);
  if (mergeList) {
    out.append(xml.constData() + from, mergesAt - from);
    out += merges;
    out.append(xml.constData() + mergesAt + mergeMarkText.size(), xml.size() - mergesAt - mergeMarkText.size());
  } else {
    out.append(xml.constData() + from, xml.size() - from);
  }
  xml = QByteArray();
  book_.package_.WritePart(partName_, out);
  part_->dirty = false;
}

}  // namespace xlsx
