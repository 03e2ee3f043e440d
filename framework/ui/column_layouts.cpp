// The grid services' column layouts: the window sections of the columns file, written as
//   SUMMA=120, 'Сумма', ',0.00',Sum,R,3,V,
// (width, title, format, footer, alignment, position, visibility) and read back by three
// readers, and the font size and record numbers kept in a window's placement storage.
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QTableView>

#include "common/logsink.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"

namespace {

// Formats with a comma survive the cutting at commas as placeholders.
QString hidePlaceholders(QString v) {
  v.replace(QStringLiteral("',0.##'"), QStringLiteral("$1$"));
  v.replace(QStringLiteral("0.##"), QStringLiteral("$2$"));
  v.replace(QStringLiteral("',0.00'"), QStringLiteral("$3$"));
  return v;
}

QString restorePlaceholders(QString v) {
  v.replace(QStringLiteral("$1$"), QStringLiteral(",0.##"));
  v.replace(QStringLiteral("$2$"), QStringLiteral("0.##"));
  v.replace(QStringLiteral("$3$"), QStringLiteral(",0.00"));
  return v;
}

// The seven fields of an entry; placeholders come back in field 3, or in fields 1 to 6.
struct Entry {
  QString f[8];  // 1..7
  const QString& operator[](int i) const { return f[i]; }
};

Entry parseEntry(const QString& value, bool everyField) {
  const QString v = hidePlaceholders(value);
  Entry e;
  for (int n = 1; n <= 7; ++n) {
    QString part = ExtractToken(v, n, u',');
    if (n == 7) {
      e.f[n] = part.trimmed();
      continue;
    }
    if (everyField || n == 3) part = restorePlaceholders(part);
    e.f[n] = StripQuotes(part.trimmed()).trimmed();
  }
  return e;
}

// A whole number as the layouts accept it; a lone "-" is none.
bool wholeNumber(const QString& s, int& value) {
  if (!IsNumber(s) || s == QLatin1String("-")) return false;
  bool ok = false;
  value = s.toInt(&ok);
  return ok;
}

// Widths a layout may give a column, in pixels; others are taken for unreadable.
constexpr int kNarrowestWidth = -1;
constexpr int kWidestWidth = 2000;

bool isNumeric(const data::Field& f) {
  const data::FieldType t = f.DataType();
  return t == data::FieldType::Float || data::IsExactNumberType(t) || data::IsIntegerType(t);
}

QString sectionOf(const QString& key, const TDBGridEh* grid) { return key + u'_' + grid->objectName(); }

// "key=value" lines of a section by the upper-cased key.
QHash<QString, QString> entriesOf(const QStringList& lines, QStringList* order = nullptr) {
  QHash<QString, QString> out;
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString name = line.left(eq).trimmed();
    out.insert(name.toUpper(), line.mid(eq + 1));
    if (order) *order << line;
  }
  return out;
}

// The default sections by upper-cased name.
QHash<QString, QStringList>& defaultSections() {
  static QHash<QString, QStringList> sections;
  return sections;
}

// Where a reader takes a window section from: the columns file when it holds the section,
// else the default section of that name. usable is false when neither holds it and there is
// no columns file, so that the grid stays as it is.
struct SectionSource {
  bool usable = false;
  bool found = false;
  QStringList lines;
};

SectionSource sectionSource(const QString& section) {
  SectionSource out;
  const bool file = QFileInfo::exists(ColumnsIniPath);
  if (file) {
    const IniFile ini(ColumnsIniPath);
    if (ini.SectionExists(section)) {
      out.usable = out.found = true;
      out.lines = ini.ReadSectionValues(section);
      return out;
    }
  }
  const auto defaults = defaultSections().constFind(section.toUpper());
  if (defaults != defaultSections().constEnd()) {
    out.usable = out.found = true;
    out.lines = *defaults;
    return out;
  }
  out.usable = file;
  return out;
}

// Record numbers off while the columns are rebuilt, on again afterwards on every path.
class RecNoPause {
 public:
  explicit RecNoPause(TDBGridEh* grid) : grid_(grid), on_(grid->OptionsEh() & dghShowRecNo) {
    if (on_) grid_->SetOptionsEh(grid_->OptionsEh() & ~dghShowRecNo);
  }
  ~RecNoPause() {
    if (on_) grid_->SetOptionsEh(grid_->OptionsEh() | dghShowRecNo);
  }

 private:
  TDBGridEh* grid_;
  bool on_;
};

class ColumnsUpdate {
 public:
  explicit ColumnsUpdate(TDBGridEh* grid) : grid_(grid) { grid_->Columns.BeginUpdate(); }
  ~ColumnsUpdate() { grid_->Columns.EndUpdate(); }

 private:
  TDBGridEh* grid_;
};

// Fields 1 to 6 of an entry on a column (steps shared by the rebuilding and merging readers).
void applyFields(TDBGridEh* grid, TColumnEh* c, data::Field* f, const Entry& e, const QString& name, QStringList& order,
                 bool fieldFormats) {
  int n = 0;
  if (wholeNumber(e[1], n) && n >= kNarrowestWidth && n <= kWidestWidth) c->SetWidth(n);
  c->Title.Caption = e[2].isEmpty() ? name : e[2];
  c->Title.WordWrap = true;
  c->Title.TitleButton = true;
  const QString format = e[3];
  c->DisplayFormat = format;
  if (f && fieldFormats) {
    const data::FieldType t = f->DataType();
    if (data::IsDateTimeType(t)) f->SetDisplayFormat(format);
    if (data::IsStringType(t)) {
      c->DisplayFormat.clear();
      f->SetEditMask(format);
    }
    if (t == data::FieldType::Float) f->SetDisplayFormat(format);
  }
  c->Footer.ValueType = fvtNon;
  if (!f || isNumeric(*f)) {
    const QString footer = e[4].toUpper();
    if (footer == QLatin1String("SUM") || footer == QLatin1String("COUNT")) {
      c->Footer.ValueType = footer == QLatin1String("SUM") ? fvtSum : fvtCount;
      c->Footer.DisplayFormat = c->DisplayFormat;
      if (grid->FooterRowCount() == 0) grid->SetFooterRowCount(1);
    }
  }
  if (e[5] == QLatin1String("L")) c->SetAlignment(data::Alignment::Left);
  else if (e[5] == QLatin1String("R")) c->SetAlignment(data::Alignment::Right);
  else if (e[5] == QLatin1String("C")) c->SetAlignment(data::Alignment::Center);
  order << name.toUpper() + u'=' + (wholeNumber(e[6], n) ? e[6] : QString::number(c->Index()));
}

void removeTagged(TDBGridEh* grid) {
  for (int i = grid->Columns.Count() - 1; i >= 0; --i)
    if (grid->Columns[i]->Tag == 2) grid->Columns.Delete(i);
}

void applyOrder(TDBGridEh* grid, const QStringList& order, bool pump) {
  for (const QString& line : order) {
    const qsizetype eq = line.indexOf(u'=');
    int position = 0;
    TColumnEh* c = TDMMnuGrdEh::FindColumn(grid, line.left(eq));
    if (!c || !wholeNumber(line.mid(eq + 1), position)) continue;
    if (position >= 0 && position <= grid->Columns.Count() - 1) c->SetIndex(position);
    if (pump) QCoreApplication::processEvents();
  }
}

}  // namespace

QString TDMMnuGrdEh::GetFormKey(const QObject* form) {
  if (!form) return {};
  return QString::fromLatin1(form->metaObject()->className()).mid(1);
}

QString TDMMnuGrdEh::sectionKey(QWidget* form, bool useClassKey) const {
  if (!form) return {};
  return useClassKey ? GetFormKey(form) : form->objectName();
}

TColumnEh* TDMMnuGrdEh::FindColumn(TDBGridEh* grid, const QString& fieldName, int* position) {
  const QString wanted = fieldName.trimmed();
  for (int i = 0; grid && i < grid->Columns.Count(); ++i)
    if (grid->Columns[i]->FieldName().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
      if (position) *position = i;
      return grid->Columns[i];
    }
  return nullptr;
}

void TDMMnuGrdEh::SaveGrid(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage) {
  try {
    SaveColumns(sectionKey(form, useClassKey), grid);
  } catch (const IniFileError& e) {
    // Closing a window must not fail because the layout could not be kept.
    LogLine(e.message());
  }
  SaveGridOptions(form, grid, QString(), storage);
}

void TDMMnuGrdEh::RestoreGrid(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage) {
  LoadColumns(sectionKey(form, useClassKey), grid);
  LoadGridOptions(form, grid, QString(), storage);
}

void TDMMnuGrdEh::RestoreGridMerged(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage) {
  ApplyColumnLayout(sectionKey(form, useClassKey), grid);
  LoadGridOptions(form, grid, QString(), storage);
}

void TDMMnuGrdEh::RestoreGridOrdered(QWidget* form, TDBGridEh* grid, bool useClassKey, FormStorage* storage) {
  LoadColumnsOrdered(sectionKey(form, useClassKey), grid);
  LoadGridOptions(form, grid, QString(), storage);
}

void TDMMnuGrdEh::SaveColumns(const QString& sectionKey, TDBGridEh* grid) {
  if (!grid || !QFileInfo::exists(ColumnsIniPath)) return;
  struct Enable {
    TDBGridEh* g;
    ~Enable() { g->setEnabled(true); }
  } enable{grid};
  grid->setEnabled(false);
  data::DataSet* ds = grid->DataSet();
  if (!ds || !ds->Active()) return;
  IniFile ini(ColumnsIniPath);
  const QString section = sectionOf(sectionKey, grid);
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const data::Field* f = ds->GetField(i);
    int position = 0;
    const TColumnEh* c = FindColumn(grid, f->FieldName(), &position);
    if (!c) continue;
    const QString format = data::IsStringType(f->DataType()) ? f->EditMask() : c->DisplayFormat;
    QString footer = QStringLiteral(",");
    if (c->Footer.ValueType == fvtSum) footer = QStringLiteral("Sum,");
    else if (c->Footer.ValueType == fvtCount) footer = QStringLiteral("Count,");
    const char* align = c->Alignment() == data::Alignment::Right ? "R," : (c->Alignment() == data::Alignment::Center ? "C," : "L,");
    const QString value = QString::number(c->Width()) + QStringLiteral(", '") + c->Title.Caption + QStringLiteral("', '") + format +
                          QStringLiteral("',") + footer + QLatin1String(align) + QString::number(position) + u',' +
                          (c->Visible() ? QStringLiteral("V,") : QStringLiteral("N,"));
    ini.WriteString(section, c->FieldName(), value);
  }
}

void TDMMnuGrdEh::LoadColumns(const QString& sectionKey, TDBGridEh* grid) {
  if (!grid) return;
  const SectionSource source = sectionSource(sectionOf(sectionKey, grid));
  if (!source.usable) return;
  RecNoPause recNo(grid);
  data::DataSet* ds = grid->DataSet();
  if (!ds || !ds->Active()) return;
  const QHash<QString, QString> entries = entriesOf(source.lines);
  ColumnsUpdate update(grid);
  grid->view()->clearSelection();
  grid->Columns.Clear();
  QStringList order;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    data::Field* f = ds->GetField(i);
    if (!f->Visible()) continue;
    const QString value = entries.value(f->FieldName().toUpper());
    if (value.trimmed().isEmpty()) continue;
    const Entry e = parseEntry(value, true);
    TColumnEh* c = grid->Columns.Add();
    c->SetFieldName(f->FieldName());
    c->Tag = 0;
    if (e[7] == QLatin1String("H")) {
      c->Tag = 2;
      continue;
    }
    c->SetVisible(e[7] != QLatin1String("N"));
    applyFields(grid, c, f, e, f->FieldName(), order, true);
  }
  removeTagged(grid);
  applyOrder(grid, order, false);
}

void TDMMnuGrdEh::ApplyColumnLayout(const QString& sectionKey, TDBGridEh* grid) {
  if (!grid) return;
  const SectionSource source = sectionSource(sectionOf(sectionKey, grid));
  if (!source.usable) return;
  RecNoPause recNo(grid);
  QStringList lines;
  const QHash<QString, QString> entries = entriesOf(source.lines, &lines);
  data::DataSet* ds = grid->DataSet();
  ColumnsUpdate update(grid);
  QStringList order;
  auto columnFor = [&](data::Field* f) {
    TColumnEh* c = FindColumn(grid, f->FieldName());
    if (!c) {
      c = grid->Columns.Add();
      c->SetFieldName(f->FieldName());
    }
    return c;
  };
  if (ds && ds->FieldCount() > 0) {
    for (int i = 0; i < ds->FieldCount(); ++i) {
      data::Field* f = ds->GetField(i);
      const auto found = entries.constFind(f->FieldName().toUpper());
      if (found == entries.constEnd()) {
        columnFor(f)->SetVisible(true);
        continue;
      }
      const Entry e = parseEntry(*found, false);
      const QString vis = e[7];
      // A floating-point field's "C" (Latin or Cyrillic) asks for a currency display; the
      // column then shows as with "V".
      const bool currency = f->DataType() == data::FieldType::Float &&
                            (vis == QLatin1String("C") || vis == QLatin1String("c") || vis == QStringLiteral("С") || vis == QStringLiteral("с"));
      if (vis == QLatin1String("H")) {
        f->SetVisible(false);
        continue;
      }
      if (vis != QLatin1String("V") && vis != QLatin1String("N") && !currency) continue;
      TColumnEh* c = columnFor(f);
      c->SetVisible(vis != QLatin1String("N"));
      applyFields(grid, c, f, e, f->FieldName(), order, true);
      if (f->DataType() == data::FieldType::Float) f->SetDisplayFormat(e[3]);
      if (currency) {
        f->SetCurrency(true);
        f->SetEditFormat(f->DisplayFormat());
      }
    }
  } else if (source.found) {
    grid->Columns.Clear();
    for (const QString& line : lines) {
      const qsizetype eq = line.indexOf(u'=');
      const QString name = line.left(eq).trimmed();
      const QString value = ExtractToken(line.mid(eq + 1), 1, u'=').trimmed();
      const Entry e = parseEntry(value, false);
      if (!e[7].isEmpty() && e[7] != QLatin1String("V") && e[7] != QLatin1String("N")) continue;
      TColumnEh* c = grid->Columns.Add();
      c->SetFieldName(name);
      c->SetVisible(e[7] != QLatin1String("N"));
      applyFields(grid, c, nullptr, e, name, order, false);
    }
  }
  removeTagged(grid);
  applyOrder(grid, order, true);
}

void TDMMnuGrdEh::AddDefaultSections(const QString& text) {
  QString section;
  QStringList lines;
  const auto keep = [&] {
    if (!section.isEmpty()) defaultSections().insert(section.toUpper(), lines);
    lines.clear();
  };
  for (QString line : text.split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      keep();
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || section.isEmpty()) continue;
    lines << line.left(eq).trimmed() + u'=' + line.mid(eq + 1).trimmed();
  }
  keep();
}

QStringList TDMMnuGrdEh::DefaultSection(const QString& section) { return defaultSections().value(section.toUpper()); }

QHash<QString, QString> TDMMnuGrdEh::DefaultTitles(const QString& section) {
  QHash<QString, QString> titles;
  const QHash<QString, QString> entries = entriesOf(DefaultSection(section));
  for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
    const Entry e = parseEntry(*it, false);
    titles.insert(it.key(), e[7] == QLatin1String("N") || e[7] == QLatin1String("H") ? QString() : e[2]);
  }
  return titles;
}

void TDMMnuGrdEh::FillFieldTable(const QStringList& lines) {
  if (MtFields.FieldDefs().empty()) {
    MtFields.AddFieldDef(QStringLiteral("FldName"), data::FieldType::String, 50);
    MtFields.AddFieldDef(QStringLiteral("FldWidth"), data::FieldType::Integer);
    MtFields.AddFieldDef(QStringLiteral("Title"), data::FieldType::String, 50);
    MtFields.AddFieldDef(QStringLiteral("DisplayFormat"), data::FieldType::String, 20);
    MtFields.AddFieldDef(QStringLiteral("Footer"), data::FieldType::String, 10);
    MtFields.AddFieldDef(QStringLiteral("Align"), data::FieldType::String, 1);
    MtFields.AddFieldDef(QStringLiteral("Order"), data::FieldType::Integer);
    MtFields.AddFieldDef(QStringLiteral("Visible"), data::FieldType::String, 1);
    MtFields.CreateTable();
  }
  if (!MtFields.Active()) MtFields.Open();
  MtFields.EmptyTable();
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const Entry e = parseEntry(line.mid(eq + 1), false);
    int order = 98;
    // Over 1000 (however large) gives 500; below -1 is not a width, as a text is not: 64.
    int width = 64;
    if (IsNumber(e[1]) && e[1] != QLatin1String("-")) {
      bool fits = false;
      const qlonglong w = e[1].toLongLong(&fits);
      if (!fits) width = e[1].startsWith(u'-') ? 64 : 500;
      else if (w > 1000) width = 500;
      else if (w >= kNarrowestWidth) width = int(w);
    }
    if (!wholeNumber(e[6], order)) order = 98;
    const QString align = e[5].isEmpty() ? QStringLiteral("L") : e[5].left(1).toUpper();
    const QString v = e[7].left(1).toUpper();
    const QString visible = v == QLatin1String("N") ? QStringLiteral("B") : (v == QLatin1String("H") ? QStringLiteral("H") : QStringLiteral("A"));
    MtFields.Append();
    MtFields.FieldByName(QStringLiteral("FldName")).SetAsString(line.left(eq).trimmed());
    MtFields.FieldByName(QStringLiteral("FldWidth")).SetAsInteger(width);
    MtFields.FieldByName(QStringLiteral("Title")).SetAsString(e[2]);
    MtFields.FieldByName(QStringLiteral("DisplayFormat")).SetAsString(e[3]);
    MtFields.FieldByName(QStringLiteral("Footer")).SetAsString(e[4]);
    MtFields.FieldByName(QStringLiteral("Align")).SetAsString(align);
    MtFields.FieldByName(QStringLiteral("Order")).SetAsInteger(order);
    MtFields.FieldByName(QStringLiteral("Visible")).SetAsString(visible);
    MtFields.Post();
  }
  MtFields.SortOn(QStringLiteral("Visible;Order"), false, true);
}

void TDMMnuGrdEh::LoadColumnsOrdered(const QString& sectionKey, TDBGridEh* grid) {
  if (!grid) return;
  const SectionSource source = sectionSource(sectionOf(sectionKey, grid));
  if (!source.usable) return;
  RecNoPause recNo(grid);
  QStringList lines;
  entriesOf(source.lines, &lines);
  ColumnsUpdate update(grid);
  FillFieldTable(lines);
  if (lines.isEmpty()) return;
  for (const auto& c : grid->Columns) c->Footer.ValueType = fvtNon;
  grid->SumList.ClearSumValues();
  grid->Columns.Clear();
  for (MtFields.First(); !MtFields.Eof(); MtFields.Next()) {
    TColumnEh* c = grid->Columns.Add();
    const QString name = MtFields.FieldByName(QStringLiteral("FldName")).AsString();
    c->SetVisible(MtFields.FieldByName(QStringLiteral("Visible")).AsString() == QLatin1String("A"));
    c->SetFieldName(name);
    c->SetWidth(MtFields.FieldByName(QStringLiteral("FldWidth")).AsInteger());
    const QString title = MtFields.FieldByName(QStringLiteral("Title")).AsString();
    c->Title.Caption = title.trimmed().isEmpty() ? name : title;
    c->Title.WordWrap = true;
    c->Title.TitleButton = true;
    c->DisplayFormat = MtFields.FieldByName(QStringLiteral("DisplayFormat")).AsString();
    const QString footer = MtFields.FieldByName(QStringLiteral("Footer")).AsString().toUpper();
    if (footer == QLatin1String("SUM") || footer == QLatin1String("COUNT")) {
      c->Footer.ValueType = footer == QLatin1String("SUM") ? fvtSum : fvtCount;
      c->Footer.DisplayFormat = c->DisplayFormat;
      if (grid->FooterRowCount() == 0) grid->SetFooterRowCount(1);
    }
    const QString align = MtFields.FieldByName(QStringLiteral("Align")).AsString();
    if (align == QLatin1String("L")) c->SetAlignment(data::Alignment::Left);
    else if (align == QLatin1String("R")) c->SetAlignment(data::Alignment::Right);
    else if (align == QLatin1String("C")) c->SetAlignment(data::Alignment::Center);
  }
}

namespace {
QString optionName(QWidget* form, const TDBGridEh* grid, const QString& suffix) {
  QString name = TDMMnuGrdEh::GetFormKey(form) + u'_' + grid->objectName();
  if (!suffix.isEmpty()) name += u'_' + suffix;
  return name;
}
}  // namespace

void TDMMnuGrdEh::SaveGridOptions(QWidget* form, TDBGridEh* grid, const QString& suffix, FormStorage* storage) {
  if (!grid || !storage || !grid->DataSet() || !grid->DataSet()->Active()) return;
  const QString name = optionName(form, grid, suffix);
  try {
    storage->WriteInteger(name + QStringLiteral("_FontSize"), grid->font().pointSize());
    storage->WriteInteger(name + QStringLiteral("_ShowRecNo"), (grid->OptionsEh() & dghShowRecNo) ? 1 : 0);
  } catch (const IniFileError& e) {
    LogLine(e.message());
  }
}

void TDMMnuGrdEh::LoadGridOptions(QWidget* form, TDBGridEh* grid, const QString& suffix, FormStorage* storage) {
  if (!grid || !storage) return;
  const QString name = optionName(form, grid, suffix);
  const int size = storage->ReadInteger(name + QStringLiteral("_FontSize"), 8);
  if (size > 0) {
    QFont f = grid->font();
    f.setPointSize(size);
    grid->setFont(f);
    QFont footer = grid->FooterFont();
    footer.setPointSize(size);
    grid->SetFooterFont(footer);
    QFont title = grid->TitleFont();
    title.setPointSize(size);
    grid->SetTitleFont(title);
  }
  const bool shows = grid->OptionsEh() & dghShowRecNo;
  if (storage->ReadInteger(name + QStringLiteral("_ShowRecNo"), 0) == 1) {
    if (!shows) showRecordNumbers(*grid);
  } else if (shows) {
    grid->SetOptionsEh(grid->OptionsEh() & ~dghShowRecNo);
  }
}
