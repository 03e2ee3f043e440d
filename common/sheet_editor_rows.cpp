// The sheet editor's cell texts and row operations: reading what a cell shows, emptying it, and
// inserting, deleting, copying and pasting whole rows with their heights, formats and merges.
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "common/sheet_editor.h"
#include "common/sheet_editor_xml.h"

namespace xlsx {

namespace {

// The text of a string item: its own text, or its runs joined; phonetic hints are left out.
QString stringItemText(const xmlNode* item) {
  QString text;
  for (const xmlNode* n = item->children; n; n = n->next) {
    if (IsElement(n, "t")) {
      text += Text(n);
    } else if (IsElement(n, "r")) {
      for (const xmlNode* t = n->children; t; t = t->next)
        if (IsElement(t, "t")) text += Text(t);
    }
  }
  return text;
}

bool parseRange(const QString& ref, int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) {
  const QStringList ends = ref.split(u':');
  CellRef first, last;
  if (ends.isEmpty() || ends.size() > 2 || !ParseCellName(ends.front(), first) || !ParseCellName(ends.back(), last))
    return false;
  firstRow = std::min(first.row, last.row);
  lastRow = std::max(first.row, last.row);
  firstColumn = std::min(first.column, last.column);
  lastColumn = std::max(first.column, last.column);
  return true;
}

// "$A$1:$V$30" with its rows from `from` on moved by `by`; other texts stay.
QString shiftedRange(const QString& range, int from, int by) {
  QStringList ends = range.split(u':');
  for (QString& end : ends) {
    CellRef cell;
    if (!ParseCellName(end, cell)) return range;
    if (cell.row >= from) cell.row = std::max(1, cell.row + by);
    const bool absolute = end.startsWith(u'$');
    end = absolute ? u'$' + ColumnName(cell.column) + u'$' + QString::number(cell.row) : CellName(cell.row, cell.column);
  }
  return ends.join(u':');
}

}  // namespace

// ---- Cell texts -----------------------------------------------------------------------------

const std::vector<QString>& Workbook::sharedStrings() {
  if (sharedStringsRead_) return sharedStrings_;
  sharedStringsRead_ = true;
  const qsizetype slash = workbookPart_.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : workbookPart_.left(slash + 1);
  QString name;
  if (XmlPart* relations = partIfAny(folder + QStringLiteral("_rels/") + workbookPart_.mid(slash + 1) + QStringLiteral(".rels"))) {
    for (xmlNodePtr r : Children(relations->root(), "Relationship")) {
      if (!Attr(r, "Type").endsWith(QStringLiteral("/sharedStrings"))) continue;
      const QString target = Attr(r, "Target");
      name = target.startsWith(u'/') ? target.mid(1) : folder + target;
    }
  }
  if (name.isEmpty() || !package_.HasPart(name)) return sharedStrings_;
  // Read once and let go: the strings are all the editor needs of the part.
  std::unique_ptr<XmlPart> strings = ParsePart(QFileInfo(path_).fileName(), name, package_.ReadPart(name));
  for (const xmlNode* n = strings->root()->children; n; n = n->next)
    if (IsElement(n, "si")) sharedStrings_.push_back(stringItemText(n));
  return sharedStrings_;
}

Sheet& Workbook::ActiveSheet() {
  xmlNodePtr view = FirstChild(workbookChild("bookViews", false), "workbookView");
  const int position = view ? IntAttr(view, "activeTab", 0) : 0;
  if (position >= 0 && std::size_t(position) < entries_.size() && entries_[std::size_t(position)]->sheet)
    return *entries_[std::size_t(position)]->sheet;
  return sheet(0);
}

QString Sheet::Text(int rowNumber, int column) {
  SheetRow* r = nullptr;
  const SheetCell* c = cell(rowNumber, column, false, &r);
  if (!c || c->value < 0) return {};
  indexMerges();
  if (!merges_.empty()) {
    auto at = std::upper_bound(merges_.begin(), merges_.end(), rowNumber,
                               [](int n, const Merge& m) { return n < m.firstRow; });
    while (at != merges_.begin()) {
      --at;
      if (at->firstRow < rowNumber - tallestMerge_) break;
      if (at->lastRow >= rowNumber && at->firstColumn <= column && column <= at->lastColumn &&
          (at->firstRow != rowNumber || at->firstColumn != column))
        return {};
    }
  }
  const CellValue& value = r->values[std::size_t(c->value)];
  QString text;
  QByteArray type;
  if (value.kind == CellValue::Inline) return value.text;
  if (value.kind == CellValue::Typed) {
    text = value.text;
    type = value.type;
  } else {
    const xmlNode* node = value.raw.get();
    const char* t = RawAttr(node, "t");
    if (t && std::strcmp(t, "inlineStr") == 0) {
      const xmlNode* is = FirstChild(node, "is");
      return is ? stringItemText(is) : QString();
    }
    const xmlNode* v = FirstChild(node, "v");
    if (!v) return {};
    text = xlsx::Text(v);
    type = t;
  }
  if (type == "s") {
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    const std::vector<QString>& strings = book_.sharedStrings();
    return ok && index >= 0 && std::size_t(index) < strings.size() ? strings[std::size_t(index)] : QString();
  }
  return text;
}

void Sheet::ClearValue(int rowNumber, int column) {
  SheetRow* r = nullptr;
  SheetCell* c = cell(rowNumber, column, false, &r);
  if (!c) return;
  if (c->value >= 0 && r->isRaw(*c)) {
    xmlNodePtr node = r->rawNode(*c);
    for (xmlNodePtr n = node->children; n;) {
      xmlNodePtr next = n->next;
      if (!IsElement(n, "extLst")) RemoveNode(n);
      n = next;
    }
    RemoveAttr(node, "t");
  } else if (c->value >= 0) {
    // The value stays unused among the row's values until the row is written.
    r->values[std::size_t(c->value)] = CellValue{};
    c->value = -1;
  }
  changed();
}

std::optional<double> Sheet::RowHeight(int rowNumber) {
  const SheetRow* r = row(rowNumber, false);
  const QByteArray* height = r ? r->attribute("ht") : nullptr;
  if (!height) return std::nullopt;
  return height->toDouble();
}

// ---- Merged ranges --------------------------------------------------------------------------

void Sheet::indexMerges() {
  load();
  if (mergesIndexed_) return;
  merges_.clear();
  tallestMerge_ = 0;
  for (xmlNodePtr m : Children(child("mergeCells", false), "mergeCell")) {
    Merge merge{0, 0, 0, 0, m, false};
    if (!parseRange(Attr(m, "ref"), merge.firstRow, merge.lastRow, merge.firstColumn, merge.lastColumn)) continue;
    merges_.push_back(merge);
    tallestMerge_ = std::max(tallestMerge_, merge.lastRow - merge.firstRow);
  }
  std::stable_sort(merges_.begin(), merges_.end(), [](const Merge& a, const Merge& b) { return a.firstRow < b.firstRow; });
  mergesIndexed_ = true;
}

void Sheet::mergesChanged() {
  writeMergeRefs();
  mergesIndexed_ = false;
  merges_.clear();
}

// A range that moves keeps its old reference in the XML until the sheet is written or read
// there: a row operation near the top of a long sheet then costs no text per range below it.
void Sheet::setMergeRef(Merge& merge) {
  merge.moved = true;
  mergeRefsStale_ = true;
  tallestMerge_ = std::max(tallestMerge_, merge.lastRow - merge.firstRow);
}

// The count of the ranges, kept up to date as they change, is written with their references.
void Sheet::mergesCounted() {
  xmlNodePtr list = child("mergeCells", false);
  if (!list) return;
  if (merges_.empty()) {
    RemoveNode(list);
    return;
  }
  mergeRefsStale_ = true;
  mergeCountStale_ = true;
}

void Sheet::writeMergeRefs() {
  if (!mergeRefsStale_) return;
  mergeRefsStale_ = false;
  if (mergeCountStale_) {
    mergeCountStale_ = false;
    if (xmlNodePtr list = child("mergeCells", false)) SetAttr(list, "count", QString::number(merges_.size()));
  }
  QByteArray ref;
  for (Merge& m : merges_) {
    if (!m.moved) continue;
    m.moved = false;
    ref.clear();
    AppendCellName(ref, m.firstRow, m.firstColumn);
    ref += ':';
    AppendCellName(ref, m.lastRow, m.lastColumn);
    xmlSetProp(m.node, BAD_CAST "ref", reinterpret_cast<const xmlChar*>(ref.constData()));
  }
}

void Sheet::addMerge(Merge merge) {
  xmlNodePtr list = child("mergeCells", true);
  merge.node = AppendChild(list, "mergeCell");
  setMergeRef(merge);
  auto at = std::upper_bound(merges_.begin(), merges_.end(), merge.firstRow,
                             [](int r, const Merge& m) { return r < m.firstRow; });
  merges_.insert(at, merge);
}

// ---- Row operations -------------------------------------------------------------------------

void Sheet::requireMovableRows() {
  indexRows();
  if (rowsMovable_) return;
  const auto refuse = [&](const QString& what) {
    return SheetError(QStringLiteral("Лист \"%1\" книги %2 содержит %3: строки листа нельзя вставлять и удалять.")
                          .arg(Name(), QFileInfo(book_.path_).fileName(), what));
  };
  xmlNodePtr r = root();
  if (FirstChild(r, "conditionalFormatting")) throw refuse(QStringLiteral("условное форматирование"));
  if (FirstChild(r, "dataValidations")) throw refuse(QStringLiteral("проверку данных"));
  if (FirstChild(r, "tableParts")) throw refuse(QStringLiteral("таблицы"));
  if (FirstChild(r, "drawing") || FirstChild(r, "legacyDrawing")) throw refuse(QStringLiteral("рисунки"));
  for (const SheetRow& row : rows_)
    for (const SheetCell& c : row.cells)
      if (c.value >= 0 && row.isRaw(c) && FirstChild(row.rawNode(c), "f")) throw refuse(QStringLiteral("формулы"));
  rowsMovable_ = true;
}

// The print area, the row breaks and the stated extent follow rows that move.
void Sheet::shiftSheetRows(int from, int by) {
  book_.shiftPrintArea(position_, from, by);
  if (xmlNodePtr breaks = child("rowBreaks", false)) {
    for (xmlNodePtr b : Children(breaks, "brk")) {
      const int id = IntAttr(b, "id", 0);
      if (id >= from) SetAttr(b, "id", QString::number(std::max(1, id + by)));
    }
  }
  if (xmlNodePtr dimension = child("dimension", false)) {
    // The extent moves as numbers and is written with the sheet: a text per row operation
    // would cost more than the operation itself.
    if (!extent_.read) {
      extent_ = {};
      extent_.read = true;
      extent_.valid = true;
      for (const QString& end : Attr(dimension, "ref").split(u':')) {
        CellRef cell;
        if (!ParseCellName(end, cell)) {
          extent_.valid = false;  // a text of another form stays as it is
          break;
        }
        extent_.ends.push_back({cell, end.startsWith(u'$')});
      }
    }
    if (extent_.valid) {
      const int first = std::max(from, 2);
      for (auto& [cell, absolute] : extent_.ends)
        if (cell.row >= first) cell.row = std::max(1, cell.row + by);
      extent_.moved = true;
    }
  }
}

void Sheet::writeExtent() {
  if (!extent_.moved) return;
  extent_.moved = false;
  if (xmlNodePtr dimension = child("dimension", false)) {
    QStringList ends;
    for (const auto& [cell, absolute] : extent_.ends)
      ends.push_back(absolute ? u'$' + ColumnName(cell.column) + u'$' + QString::number(cell.row) : CellName(cell.row, cell.column));
    SetAttr(dimension, "ref", ends.join(u':'));
  }
}

void Workbook::shiftPrintArea(int position, int from, int by) {
  xmlNodePtr names = workbookChild("definedNames", false);
  for (xmlNodePtr n : Children(names, "definedName")) {
    if (Attr(n, "name") != u"_xlnm.Print_Area" || IntAttr(n, "localSheetId", -1) != position) continue;
    QStringList areas = Text(n).split(u',');
    for (QString& area : areas) {
      const qsizetype bang = area.lastIndexOf(u'!');
      area = area.left(bang + 1) + shiftedRange(area.mid(bang + 1), from, by);
    }
    SetNodeText(n, areas.join(u','));
    part(workbookPart_).dirty = true;
  }
}

void Sheet::InsertRow(int rowNumber) {
  requireMovableRows();
  indexMerges();
  auto at = std::lower_bound(rows_.begin(), rows_.end(), rowNumber, [](const SheetRow& s, int n) { return s.number < n; });
  for (auto r = at; r != rows_.end(); ++r) ++r->number;

  auto firstBelow = std::lower_bound(merges_.begin(), merges_.end(), rowNumber,
                                     [](const Merge& m, int r) { return m.firstRow < r; });
  for (auto m = firstBelow; m != merges_.end(); ++m) {
    ++m->firstRow;
    ++m->lastRow;
    setMergeRef(*m);
  }
  for (auto m = firstBelow; m != merges_.begin();) {
    --m;
    if (m->firstRow < rowNumber - tallestMerge_) break;
    if (m->lastRow >= rowNumber) {
      ++m->lastRow;
      setMergeRef(*m);
    }
  }
  shiftSheetRows(rowNumber, 1);

  // The new row takes the height and the formats of the row above.
  if (rowNumber > 1) {
    if (const SheetRow* above = row(rowNumber - 1, false)) {
      SheetRow fresh;
      fresh.number = rowNumber;
      for (const char* attr : {"ht", "customHeight", "s", "customFormat", "hidden"})
        if (const QByteArray* value = above->attribute(attr)) fresh.attributes.emplace_back(QByteArray(attr), *value);
      fresh.cells.reserve(above->cells.size());
      for (const SheetCell& c : above->cells) {
        const int style = c.value >= 0 && above->isRaw(c) ? (RawAttr(above->rawNode(c), "s") ? IntAttr(above->rawNode(c), "s", 0) : -1)
                                                          : c.style;
        if (style >= 0) fresh.cells.push_back({c.column, style, -1});
      }
      auto place = std::lower_bound(rows_.begin(), rows_.end(), rowNumber, [](const SheetRow& s, int n) { return s.number < n; });
      rows_.insert(place, std::move(fresh));
    }
  }
  changed();
}

void Sheet::DeleteRow(int rowNumber) {
  requireMovableRows();
  indexMerges();
  auto at = std::lower_bound(rows_.begin(), rows_.end(), rowNumber, [](const SheetRow& s, int n) { return s.number < n; });
  if (at != rows_.end() && at->number == rowNumber) at = rows_.erase(at);
  for (auto r = at; r != rows_.end(); ++r) --r->number;

  auto firstAt = std::lower_bound(merges_.begin(), merges_.end(), rowNumber,
                                  [](const Merge& m, int r) { return m.firstRow < r; });
  // Ranges that start above the row and reach it shrink.
  for (auto m = firstAt; m != merges_.begin();) {
    --m;
    if (m->firstRow < rowNumber - tallestMerge_) break;
    if (m->lastRow >= rowNumber) {
      --m->lastRow;
      setMergeRef(*m);
    }
  }
  bool removed = false;
  for (auto m = firstAt; m != merges_.end();) {
    if (m->firstRow == rowNumber && m->lastRow == rowNumber) {
      RemoveNode(m->node);
      m = merges_.erase(m);
      removed = true;
      continue;
    }
    if (m->firstRow > rowNumber) --m->firstRow;
    --m->lastRow;
    setMergeRef(*m);
    ++m;
  }
  if (removed) mergesCounted();
  shiftSheetRows(rowNumber + 1, -1);
  changed();
}

void Workbook::clearRowBuffer() { rowBuffer_ = {}; }

void Sheet::CopyRows(int first, int last) {
  if (first > last) std::swap(first, last);
  indexRows();
  indexMerges();
  book_.clearRowBuffer();
  Workbook::RowBuffer& buffer = book_.rowBuffer_;
  buffer.count = last - first + 1;
  auto at = std::lower_bound(rows_.begin(), rows_.end(), first, [](const SheetRow& s, int n) { return s.number < n; });
  for (; at != rows_.end() && at->number <= last; ++at) {
    buffer.rows.push_back(*at);
    buffer.rows.back().number -= first;
  }
  auto m = std::lower_bound(merges_.begin(), merges_.end(), first, [](const Merge& mm, int r) { return mm.firstRow < r; });
  for (; m != merges_.end() && m->firstRow <= last; ++m)
    if (m->lastRow <= last) buffer.merges.push_back({m->firstRow - first, m->lastRow - first, m->firstColumn, m->lastColumn, nullptr, false});
}

bool Sheet::PasteRows(int target) {
  const Workbook::RowBuffer& buffer = book_.rowBuffer_;
  if (buffer.count == 0) return false;
  indexRows();
  indexMerges();
  const int last = target + buffer.count - 1;

  // The target rows give way to the buffer's.
  auto at = std::lower_bound(rows_.begin(), rows_.end(), target, [](const SheetRow& s, int n) { return s.number < n; });
  auto end = at;
  while (end != rows_.end() && end->number <= last) ++end;
  at = rows_.erase(at, end);
  at = rows_.insert(at, buffer.rows.begin(), buffer.rows.end());
  for (std::size_t i = 0; i < buffer.rows.size(); ++i) (at + qsizetype(i))->number += target;

  // Merged ranges that overlap the target rows go; the buffer's come in their place.
  auto m = std::lower_bound(merges_.begin(), merges_.end(), last + 1, [](const Merge& mm, int r) { return mm.firstRow < r; });
  while (m != merges_.begin()) {
    --m;
    if (m->firstRow < target - tallestMerge_) break;
    if (m->lastRow >= target) {
      RemoveNode(m->node);
      m = merges_.erase(m);
    }
  }
  for (const Merge& merge : buffer.merges)
    addMerge({target + merge.firstRow, target + merge.lastRow, merge.firstColumn, merge.lastColumn, nullptr, false});
  mergesCounted();
  if (cellsScanned_) last_.row = std::max(last_.row, last);
  cellsAdded_ = true;
  changed();
  return true;
}

}  // namespace xlsx
