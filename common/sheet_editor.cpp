// The workbook side of the sheet editor: the package's relationships, the list of sheets with
// their names and visibility, print areas, deleting a sheet, and saving.
#include "common/sheet_editor.h"

#include <QFileInfo>
#include <algorithm>

#include "common/sheet_editor_xml.h"

namespace xlsx {

namespace {

const char kContentTypes[] = "[Content_Types].xml";
const char kPrintArea[] = "_xlnm.Print_Area";

const std::initializer_list<const char*> kWorkbookOrder = {
    "fileVersion",   "fileSharing",    "workbookPr",         "workbookProtection", "bookViews",
    "sheets",        "functionGroups", "externalReferences", "definedNames",       "calcPr",
    "oleSize",       "customWorkbookViews", "pivotCaches",   "smartTagPr",         "smartTagTypes",
    "webPublishing", "fileRecoveryPr", "webPublishObjects",  "extLst"};

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash);
}

// The relationships part that belongs to a part: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels".
QString relsPartOf(const QString& part) {
  const QString folder = folderOf(part);
  const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
  return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

// A relationship's target, taken from the source part's folder, as a part name.
QString resolveTarget(const QString& sourcePart, const QString& target) {
  QStringList parts;
  QString path = target;
  if (path.startsWith(u'/')) {
    path = path.mid(1);
  } else {
    const QString folder = folderOf(sourcePart);
    if (!folder.isEmpty()) parts = folder.split(u'/');
  }
  for (const QString& piece : path.split(u'/')) {
    if (piece.isEmpty() || piece == u".") continue;
    if (piece == u"..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts << piece;
  }
  return parts.join(u'/');
}

bool endsWithType(const QString& type, const char* last) {
  return type.endsWith(u'/' + QString::fromLatin1(last));
}

QString quotedSheetName(const QString& name) {
  QString quoted = name;
  quoted.replace(u'\'', QStringLiteral("''"));
  return u'\'' + quoted + u'\'';
}

// "A1 : V30" as "$A$1:$V$30"; empty when the text is no range.
QString absoluteRange(const QString& range) {
  QString compact = range;
  compact.remove(u' ');
  const QStringList ends = compact.split(u':');
  if (ends.isEmpty() || ends.size() > 2) return {};
  QStringList out;
  for (const QString& end : ends) {
    CellRef cell;
    if (!ParseCellName(end, cell)) return {};
    out << u'$' + ColumnName(cell.column) + u'$' + QString::number(cell.row);
  }
  return out.join(u':');
}

}  // namespace

QString ColumnName(int column) {
  QString name;
  while (column > 0) {
    const int digit = (column - 1) % 26;
    name.prepend(QChar(u'A' + digit));
    column = (column - 1) / 26;
  }
  return name;
}

int ColumnNumber(QStringView letters) {
  int column = 0;
  for (QChar c : letters) {
    const char16_t u = c.toUpper().unicode();
    if (u < u'A' || u > u'Z') break;
    column = column * 26 + (u - u'A' + 1);
    if (column > 1'000'000) return 0;
  }
  return column;
}

QString CellName(int row, int column) { return ColumnName(column) + QString::number(row); }

bool ParseCellName(QStringView text, CellRef& cell) {
  qsizetype i = 0;
  if (i < text.size() && text[i] == u'$') ++i;
  const qsizetype lettersAt = i;
  while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128) ++i;
  const QStringView letters = text.mid(lettersAt, i - lettersAt);
  if (i < text.size() && text[i] == u'$') ++i;
  const QStringView digits = text.mid(i);
  bool ok = false;
  const int row = digits.toInt(&ok);
  const int column = ColumnNumber(letters);
  if (letters.isEmpty() || column <= 0 || !ok || row <= 0 || digits.startsWith(u'+')) return false;
  cell = {row, column};
  return true;
}

// ---- The workbook ---------------------------------------------------------------------------

Workbook::Workbook(const QString& path) : path_(path), package_(path) {
  const QString name = QFileInfo(path).fileName();
  const auto notAWorkbook = [&] { return SheetError(QStringLiteral("Файл %1 не является книгой Excel.").arg(name)); };
  if (package_.HasPart(QStringLiteral("_rels/.rels"))) {
    XmlPart& rels = part(QStringLiteral("_rels/.rels"));
    for (xmlNodePtr r : Children(rels.root(), "Relationship"))
      if (endsWithType(Attr(r, "Type"), "officeDocument")) workbookPart_ = resolveTarget(QString(), Attr(r, "Target"));
  }
  if (workbookPart_.isEmpty() || !package_.HasPart(workbookPart_)) throw notAWorkbook();

  XmlPart& workbook = part(workbookPart_);
  const QString rels = relsPartOf(workbookPart_);
  xmlNodePtr sheets = FirstChild(workbook.root(), "sheets");
  if (!sheets) throw notAWorkbook();
  for (xmlNodePtr s : Children(sheets, "sheet")) {
    auto entry = std::make_unique<Entry>();
    entry->node = s;
    const QString id = NsAttr(s, "id", kRelationshipsNs);
    if (package_.HasPart(rels)) {
      XmlPart& relations = part(rels);
      for (xmlNodePtr r : Children(relations.root(), "Relationship")) {
        if (Attr(r, "Id") != id) continue;
        entry->part = resolveTarget(workbookPart_, Attr(r, "Target"));
        entry->worksheet = endsWithType(Attr(r, "Type"), "worksheet");
      }
    }
    if (entry->worksheet && !package_.HasPart(entry->part)) throw notAWorkbook();
    entries_.push_back(std::move(entry));
  }
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i]->worksheet) entries_[i]->sheet.reset(new Sheet(*this, int(i), entries_[i]->part));
}

Workbook::~Workbook() { clearRowBuffer(); }

XmlPart* Workbook::partIfAny(const QString& name) {
  for (const auto& p : parts_)
    if (p->name == name) return p.get();
  if (!package_.HasPart(name)) return nullptr;
  parts_.push_back(ParsePart(QFileInfo(path_).fileName(), name, package_.ReadPart(name)));
  return parts_.back().get();
}

XmlPart& Workbook::part(const QString& name) {
  XmlPart* found = partIfAny(name);
  if (!found)
    throw SheetError(QStringLiteral("Файл %1 поврежден: в нем нет части %2.").arg(QFileInfo(path_).fileName(), name));
  return *found;
}

int Workbook::SheetCount() const {
  return int(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->worksheet; }));
}

Sheet& Workbook::sheet(int index) {
  int i = 0;
  for (const auto& e : entries_) {
    if (!e->worksheet) continue;
    if (i++ == index) return *e->sheet;
  }
  throw SheetError(QStringLiteral("В книге %1 нет листа %2.").arg(QFileInfo(path_).fileName(), QString::number(index + 1)));
}

xmlNodePtr Workbook::workbookChild(const char* name, bool create) {
  XmlPart& workbook = part(workbookPart_);
  xmlNodePtr node = FirstChild(workbook.root(), name);
  if (!node && create) {
    node = InsertInOrder(workbook.root(), name, kWorkbookOrder);
    workbook.dirty = true;
  }
  return node;
}

void Workbook::Activate(int index) {
  const int position = sheet(index).position_;
  xmlNodePtr views = workbookChild("bookViews", true);
  xmlNodePtr view = FirstChild(views, "workbookView");
  if (!view) view = AppendChild(views, "workbookView");
  SetAttr(view, "activeTab", QString::number(position));
  if (IntAttr(view, "firstSheet", 0) > position) SetAttr(view, "firstSheet", QString::number(position));
  part(workbookPart_).dirty = true;
}

void Workbook::setPrintArea(int position, const QString& sheetName, const QString& range) {
  const QString absolute = absoluteRange(range);
  if (!range.trimmed().isEmpty() && absolute.isEmpty())
    throw SheetError(QStringLiteral("Неверная область печати: %1").arg(range));
  xmlNodePtr names = workbookChild("definedNames", !absolute.isEmpty());
  xmlNodePtr area = nullptr;
  for (xmlNodePtr n : Children(names, "definedName"))
    if (Attr(n, "name") == QLatin1String(kPrintArea) && IntAttr(n, "localSheetId", -1) == position) area = n;
  if (absolute.isEmpty()) {
    if (!area) return;
    RemoveNode(area);
    if (Children(names, "definedName").empty()) RemoveNode(names);
  } else {
    if (!area) {
      area = AppendChild(names, "definedName");
      SetAttr(area, "name", QString::fromLatin1(kPrintArea));
      SetAttr(area, "localSheetId", QString::number(position));
    }
    SetNodeText(area, quotedSheetName(sheetName) + u'!' + absolute);
  }
  part(workbookPart_).dirty = true;
}

void Workbook::removePartWithRelations(const QString& name) {
  package_.RemovePart(name);
  package_.RemovePart(relsPartOf(name));
  std::erase_if(parts_, [&](const auto& p) { return p->name == name || p->name == relsPartOf(name); });
  if (XmlPart* types = partIfAny(QString::fromLatin1(kContentTypes))) {
    for (xmlNodePtr o : Children(types->root(), "Override"))
      if (Attr(o, "PartName") == u'/' + name) RemoveNode(o);
    types->dirty = true;
  }
}

void Workbook::DeleteSheet(int index) {
  Sheet& gone = sheet(index);
  const int position = gone.position_;
  Entry& entry = *entries_[std::size_t(position)];
  XmlPart& workbook = part(workbookPart_);

  const QString id = NsAttr(entry.node, "id", kRelationshipsNs);
  RemoveNode(entry.node);
  if (XmlPart* rels = partIfAny(relsPartOf(workbookPart_))) {
    for (xmlNodePtr r : Children(rels->root(), "Relationship")) {
      if (Attr(r, "Id") == id) RemoveNode(r);
      // The order of calculation names the sheets by number; the program makes it anew.
      else if (endsWithType(Attr(r, "Type"), "calcChain")) {
        removePartWithRelations(resolveTarget(workbookPart_, Attr(r, "Target")));
        RemoveNode(r);
      }
    }
    rels->dirty = true;
  }
  removePartWithRelations(entry.part);

  // Names local to a sheet name it by its position.
  if (xmlNodePtr names = workbookChild("definedNames", false)) {
    for (xmlNodePtr n : Children(names, "definedName")) {
      const int local = IntAttr(n, "localSheetId", -1);
      if (local == position)
        RemoveNode(n);
      else if (local > position)
        SetAttr(n, "localSheetId", QString::number(local - 1));
    }
    if (Children(names, "definedName").empty()) RemoveNode(names);
  }
  const int remaining = int(entries_.size()) - 1;
  if (xmlNodePtr views = workbookChild("bookViews", false)) {
    for (xmlNodePtr view : Children(views, "workbookView")) {
      for (const char* attr : {"activeTab", "firstSheet"}) {
        const int at = IntAttr(view, attr, 0);
        if (at > position || (at == position && at >= remaining)) SetAttr(view, attr, QString::number(std::max(0, at - 1)));
      }
    }
  }
  workbook.dirty = true;

  entries_.erase(entries_.begin() + position);
  for (std::size_t i = std::size_t(position); i < entries_.size(); ++i)
    if (entries_[i]->sheet) entries_[i]->sheet->position_ = int(i);
}

StyleSheet& Workbook::styles() {
  if (styles_) return *styles_;
  const QString rels = relsPartOf(workbookPart_);
  QString name;
  if (XmlPart* relations = partIfAny(rels)) {
    for (xmlNodePtr r : Children(relations->root(), "Relationship"))
      if (endsWithType(Attr(r, "Type"), "styles")) name = resolveTarget(workbookPart_, Attr(r, "Target"));
  }
  if (name.isEmpty() || !package_.HasPart(name)) {
    // A workbook may come without formats of its own: it gets the program's defaults.
    name = folderOf(workbookPart_) + QStringLiteral("/styles.xml");
    package_.WritePart(name, StyleSheet::Minimal());
    XmlPart& relations = part(rels);
    xmlNodePtr r = AppendChild(relations.root(), "Relationship");
    SetAttr(r, "Id", QStringLiteral("rIdOrvaneStyles"));
    SetAttr(r, "Type", QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"));
    SetAttr(r, "Target", QStringLiteral("styles.xml"));
    relations.dirty = true;
    XmlPart& types = part(QString::fromLatin1(kContentTypes));
    xmlNodePtr o = AppendChild(types.root(), "Override");
    SetAttr(o, "PartName", u'/' + name);
    SetAttr(o, "ContentType", QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
    types.dirty = true;
  }
  styles_ = std::make_unique<StyleSheet>(part(name));
  return *styles_;
}

void Workbook::flush() {
  for (const auto& e : entries_)
    if (e->sheet) e->sheet->beforeSave();
  for (const auto& p : parts_) {
    if (!p->dirty) continue;
    package_.WritePart(p->name, SerializePart(*p));
    p->dirty = false;
  }
}

QByteArray Workbook::ToBytes() {
  flush();
  return package_.ToBytes();
}

QByteArray Workbook::ToBytesShowingOnly(int index) {
  const int position = sheet(index).position_;
  struct State {
    xmlNodePtr node;
    bool had;
    QString value;
  };
  std::vector<State> states;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    xmlNodePtr node = entries_[i]->node;
    states.push_back({node, HasAttr(node, "state"), Attr(node, "state")});
    if (int(i) == position)
      RemoveAttr(node, "state");
    else
      SetAttr(node, "state", QStringLiteral("hidden"));
  }
  xmlNodePtr view = FirstChild(workbookChild("bookViews", false), "workbookView");
  const bool hadActive = view && HasAttr(view, "activeTab");
  const QString active = view ? Attr(view, "activeTab") : QString();
  Activate(index);

  // A hidden sheet that has a print area is printed all the same by the office program: the
  // copy keeps the shown sheet's print area alone. The names go back afterwards, each before
  // the node it stood before.
  struct Unlinked {
    xmlNodePtr node, parent, next;
  };
  std::vector<Unlinked> unlinked;
  const auto unlink = [&](xmlNodePtr node) {
    unlinked.push_back({node, node->parent, node->next});
    xmlUnlinkNode(node);
  };
  xmlNodePtr names = workbookChild("definedNames", false);
  for (xmlNodePtr n : Children(names, "definedName"))
    if (Attr(n, "name") == QLatin1String(kPrintArea) && IntAttr(n, "localSheetId", -1) != position) unlink(n);
  if (!unlinked.empty() && Children(names, "definedName").empty()) unlink(names);
  const QByteArray bytes = ToBytes();
  for (auto u = unlinked.rbegin(); u != unlinked.rend(); ++u) {
    if (u->next)
      xmlAddPrevSibling(u->next, u->node);
    else
      xmlAddChild(u->parent, u->node);
  }

  for (const State& s : states) {
    if (s.had)
      SetAttr(s.node, "state", s.value);
    else
      RemoveAttr(s.node, "state");
  }
  view = FirstChild(workbookChild("bookViews", false), "workbookView");
  if (hadActive)
    SetAttr(view, "activeTab", active);
  else
    RemoveAttr(view, "activeTab");
  part(workbookPart_).dirty = true;
  return bytes;
}

void Workbook::Save() { SaveAs(path_); }

void Workbook::SaveAs(const QString& path) {
  flush();
  package_.SaveAs(path);
}

}  // namespace xlsx
