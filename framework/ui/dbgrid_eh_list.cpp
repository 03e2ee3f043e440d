#include "framework/ui/dbgrid_eh_list.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <cmath>

#include "common/file_dialog.h"
#include "common/format.h"
#include "common/logsink.h"
#include "common/msgbox.h"
#include "common/strutils.h"
#include "core/app_settings.h"
#include "core/ini_file.h"
#include "core/user_registry.h"
#include "data/query.h"
#include "db/error.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_export.h"
#include "framework/ui/grid_find_dialog.h"
#include "framework/ui/print_dbgrid_eh.h"

const QString TDBGridEhList::kExportFilter = QStringLiteral(
    "Microsoft Excel(*.xlsx)|*.XLSX|Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|"
    "Rich Text Format (*.rtf)|*.RTF|Text files (*.txt)|*.TXT");

namespace {

QPointer<TFdbgSearch> currentSearch;

bool isTextType(data::FieldType t) { return data::IsStringType(t) || data::IsTextBlobType(t) || t == data::FieldType::Bytes; }

}  // namespace

bool FieldAcceptsChar(const data::Field& field, QChar c) {
  using data::FieldType;
  const FieldType t = field.DataType();
  if (isTextType(t) || t == FieldType::Boolean || field.IsBlob()) return true;
  const TFormatSettings& fs = FormatSettings();
  if (c.isDigit()) return true;
  if (data::IsIntegerType(t)) return c == u'+' || c == u'-';
  if (t == FieldType::Float) return c == u'+' || c == u'-' || c == u'E' || c == u'e' || c == fs.DecimalSeparator;
  if (data::IsExactNumberType(t)) return c == u'+' || c == u'-' || c == fs.DecimalSeparator;
  if (data::IsDateTimeType(t)) return c == fs.DateSeparator || c == fs.TimeSeparator || c == u' ';
  return true;
}

QRect GetGridCellRect(const TDBGridEh* grid, int col, int row) { return grid ? grid->CellRect(col, row) : QRect(); }

// ---- TFdbgSearch

TFdbgSearch::TFdbgSearch(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FdbgSearch"));
  setFixedSize(184, 31);
  lblSearch = new QLabel(QStringLiteral("Поиск:"), this);
  lblSearch->setObjectName(QStringLiteral("lblSearch"));
  QFont bold = lblSearch->font();
  bold.setBold(true);
  lblSearch->setFont(bold);
  lblSearch->setGeometry(6, 8, 48, 16);
  Edit = new QLineEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->setGeometry(52, 5, 128, 21);
  Edit->installEventFilter(this);
  connect(Edit, &QLineEdit::textChanged, this, [this] {
    if (isVisible()) search();
  });
  currentSearch = this;
}

TFdbgSearch::~TFdbgSearch() = default;

TFdbgSearch* TFdbgSearch::Current() { return currentSearch; }

bool TFdbgSearch::StartSearch(const QString& text) {
  StartBookmark = DataSet && DataSet->Active() ? DataSet->GetBookmark() : 0;
  Edit->clear();
  QString accepted;
  for (QChar c : text)
    if (c.unicode() > 31 && (!Field || FieldAcceptsChar(*Field, c))) accepted += c;
  Edit->setText(accepted);
  Edit->setCursorPosition(int(Edit->text().size()));
  return true;
}

void TFdbgSearch::search() {
  if (!DataSet || !Field || !DataSet->Active()) return;
  const QString text = Edit->text();
  try {
    if (text.isEmpty()) {
      DataSet->First();
    } else {
      data::LocateOptions options;
      options.partialKey = true;
      options.caseInsensitive = CaseInsensitive;
      DataSet->Locate(Field->FieldName(), text, options);
    }
  } catch (const data::DataError&) {
    // A text the field cannot hold finds nothing; the row stays.
  }
}

void TFdbgSearch::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!Edit->text().isEmpty()) search();
  activateWindow();
  Edit->setFocus();
}

bool TFdbgSearch::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) activated_ = true;
  if (event->type() == QEvent::WindowDeactivate && activated_ && isVisible()) close();
  return QWidget::event(event);
}

bool TFdbgSearch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      if (DataSet && DataSet->Active() && StartBookmark && DataSet->BookmarkValid(StartBookmark)) DataSet->GotoBookmark(StartBookmark);
      close();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      StartBookmark = 0;
      close();
      return true;
    }
    const QString text = key->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && Field && !FieldAcceptsChar(*Field, text[0])) {
      QApplication::beep();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFdbgSearch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect().adjusted(0, 0, -1, -1);
  p.setPen(palette().light().color());
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().dark().color());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// ---- TDBGridEhList

TDBGridEhList::TDBGridEhList(QObject* owner) : QObject(owner), print_(std::make_unique<TPrintDBGridEh>()) {
  print_->Name = QStringLiteral("PrintDBGridEh");
  print_->Page.RightMargin = 1;
  print_->PrintFontName = QStringLiteral("Tahoma");
  print_->Options = pghFitGridToPageWidth | pghColored | pghRowAutoStretch | pghOptimalColWidths;
}

TDBGridEhList::~TDBGridEhList() {
  for (const QPointer<TDBGridEh>& g : grids_)
    if (g) g->OnKeyPress = nullptr;
}

int TDBGridEhList::AddGrid(TDBGridEh* grid) {
  grids_.append(grid);
  const int index = int(grids_.size()) - 1;
  if (grid) {
    grid->OnKeyPress = [this](TDBGridEh& g, QChar& key) { GridKeyPress(g, key); };
    grid->Tag = index;
  }
  return index;
}

TDBGridEh* TDBGridEhList::GetGrid(int index) const { return index >= 0 && index < grids_.size() ? grids_[index].data() : nullptr; }

TDBGridEh* TDBGridEhList::GetActiveGrid() {
  if (!active_ && !grids_.isEmpty()) active_ = grids_.first();
  return active_;
}

void TDBGridEhList::PrintSetup() { print_->PageSetup(); }

void TDBGridEhList::preparePrint(const QString& title) {
  TPrintDBGridEh& p = *print_;
  p.DBGridEh = GetActiveGrid();
  p.Title = title;
  p.PageHeader.CenterText = QStringList{title, QString()};
  p.PageHeader.Font.Name = p.PrintFontName;
  p.PageHeader.Font.Bold = true;
  p.PageHeader.Font.Underline = true;
  p.PageFooter.Font.Name = p.PrintFontName;
  p.PageFooter.LeftText = QStringList{QStringLiteral("&[Date] &[Time]")};
  p.PageFooter.CenterText = QStringList{AppTitle};
  p.PageFooter.RightText = QStringList{QStringLiteral("стр. &[Page] - &[Pages] ")};
  p.PageFooter.LineType = TPageColontitleLineType::pcltSingleLine;
  p.BeforeGridText.clear();
  p.AfterGridText.clear();
}

void TDBGridEhList::Preview(const QString& title) {
  preparePrint(title);
  try {
    print_->Preview();
  } catch (const std::exception& e) {
    qWarning("The grid's print preview failed: %s", e.what());
  }
}

void TDBGridEhList::PreviewOriented(const QString& title, int orientation) {
  print_->Page.Orientation = orientation == 1 ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  Preview(title);
}

QString TDBGridEhList::SharedSectionName() const {
  if (BudgetCode == 5) return QStringLiteral("Columns_Union");
  if (CurrencyCode == 933) return QStringLiteral("Columns933");
  return QStringLiteral("Columns");
}

QString TDBGridEhList::GetRegistryKey() {
  TDBGridEh* g = GetActiveGrid();
  QWidget* window = g ? g->window() : nullptr;
  RegistryKey = window ? FormsRegKeyFmt + QString::fromLatin1(window->metaObject()->className()) : QString();
  return RegistryKey;
}

void TDBGridEhList::RestoreColumnsFromRegistry(int index) {
  TDBGridEh* grid = GetGrid(index);
  const QString key = GetRegistryKey();
  if (!grid || key.isEmpty() || !grid->DataSet()) return;
  UserRegistry reg;
  if (!reg.OpenKey(key, false)) return;
  const QString name = grid->objectName() + u'_' + grid->DataSet()->Name + QStringLiteral("_Columns");
  if (!reg.ValueExists(name)) return;
  // Our own list: "FIELD,position,visible" entries separated by ";".
  const QStringList entries = reg.ReadString(name).split(u';', Qt::SkipEmptyParts);
  grid->Columns.BeginUpdate();
  for (const QString& entry : entries) {
    const QString field = ExtractToken(entry, 1, u',').trimmed();
    bool ok = false;
    const int position = ExtractToken(entry, 2, u',').trimmed().toInt(&ok);
    const QString visible = ExtractToken(entry, 3, u',').trimmed();
    if (field.isEmpty() || !ok || !grid->DataSet()->FindField(field)) continue;
    TColumnEh* column = nullptr;
    for (const auto& c : grid->Columns)
      if (c->FieldName().compare(field, Qt::CaseInsensitive) == 0) column = c.get();
    if (!column) continue;
    column->SetIndex(position);
    column->SetVisible(visible != QLatin1String("0"));
  }
  grid->Columns.EndUpdate();
}

void TDBGridEhList::NumericGetText(data::Field& sender, QString& text, bool displayText) {
  if (sender.IsNull()) {
    text.clear();
    return;
  }
  const double value = std::round(sender.AsFloat() * 10000.0) / 10000.0;
  const QString format = displayText ? sender.DisplayFormat() : sender.EditFormat();
  auto formatted = [&](double v) { return format.isEmpty() ? FloatToStr(v) : FormatFloat(format, v); };
  if (value != 0 && std::fabs(value) < 0.01) text = formatted(value < 0 ? -0.01 : 0.01);
  else text = formatted(value);
}

bool TDBGridEhList::loadShared(TDBGridEh* grid) {
  data::DataSet* ds = grid->DataSet();
  grid->Columns.RebuildColumns();
  QHash<QString, QString> entries;
  if (QFileInfo::exists(ColumnsIniPath)) {
    const IniFile ini(ColumnsIniPath);
    for (const QString& line : ini.ReadSectionValues(SharedSectionName())) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq > 0) entries.insert(line.left(eq).trimmed().toUpper(), line.mid(eq + 1));
    }
  }
  bool ok = true;
  grid->Columns.BeginUpdate();
  for (const auto& c : grid->Columns) {
    data::Field* f = c->Field();
    if (!f) continue;
    const QString value = entries.value(f->FieldName().toUpper());
    // 1: width in characters
    QString width = ExtractWordDef(1, value).trimmed();
    if (width.startsWith(u'#')) width.remove(0, 1);
    int chars = f->DisplayWidth();
    if (width == QLatin1String("-")) chars = -1;
    else if (!width.isEmpty()) {
      bool number = false;
      chars = width.toInt(&number);
      if (!number) {
        LogLine(QStringLiteral("Файл колонок, раздел %1: ширина \"%2\" поля %3 не является числом").arg(SharedSectionName(), width, f->FieldName()));
        ok = false;
        break;
      }
    }
    // A width of "-" stands for -1 characters; the column keeps the smallest width then. A
    // width beyond what a grid can show leaves the column as it is.
    const qint64 pixels = qint64(chars) * 8;
    if (pixels >= -8 && pixels <= 2000) c->SetWidth(int(std::max<qint64>(pixels, 0)));
    else LogLine(QStringLiteral("Файл колонок, раздел %1: ширина \"%2\" поля %3 вне допустимых пределов").arg(SharedSectionName(), width, f->FieldName()));
    // 2: title
    const QString title = ExtractWordDef(2, value).trimmed();
    if (title == QLatin1String("-")) c->Title.Caption = f->FieldName();
    else if (!title.isEmpty()) c->Title.Caption = title;
    // 5: alignment of the field, and of the title
    const QString align = ExtractWordDef(5, value).trimmed().toUpper();
    std::optional<data::Alignment> a;
    if (align.startsWith(QLatin1String("LEFT"))) a = data::Alignment::Left;
    else if (align.startsWith(QLatin1String("RIGHT"))) a = data::Alignment::Right;
    else if (align.startsWith(QLatin1String("CENTER"))) a = data::Alignment::Center;
    if (a) f->SetAlignment(*a);
    c->Title.Alignment = a ? *a : data::Alignment::Center;
    // 3: format
    QString format = ExtractWordDef(3, value).trimmed();
    if (format == QLatin1String("-")) format.clear();
    const data::FieldType t = f->DataType();
    if (data::IsStringType(t)) {
      if (format != f->EditMask()) f->SetEditMask(format);
    } else if (t == data::FieldType::Float || data::IsExactNumberType(t) || data::IsIntegerType(t)) {
      f->SetDisplayFormat(format);
      f->SetEditFormat(QStringLiteral("0.##"));
      f->OnGetText = &TDBGridEhList::NumericGetText;
    } else if (data::IsDateTimeType(t)) {
      f->SetDisplayFormat(format);
    }
    // 4: footer
    const QString footer = ExtractWordDef(4, value).trimmed().toUpper();
    struct Kind {
      const char* word;
      TFooterValueType type;
    };
    static const Kind kinds[] = {{"-", fvtNon},         {"SUM", fvtSum},           {"AVG", fvtAvg},
                                 {"COUNT", fvtCount}, {"FIELDVALUE", fvtFieldValue}, {"STATICTEXT", fvtStaticText}};
    for (const Kind& k : kinds)
      if (!footer.isEmpty() && footer.startsWith(QLatin1String(k.word))) {
        c->Footer.ValueType = k.type;
        break;
      }
    c->Title.TitleButton = true;
    c->SetVisible(f->Visible());
  }
  grid->Columns.EndUpdate();
  (void)ds;
  return ok;
}

bool TDBGridEhList::LoadColumns(int index) {
  bool ok = true;
  for (int i = 0; i < Count(); ++i) {
    if (index >= 0 && i != index) continue;
    TDBGridEh* grid = GetGrid(i);
    if (!grid || !grid->DataSource() || !grid->DataSet()) continue;
    if (!loadShared(grid)) return false;
    RestoreColumnsFromRegistry(i);
  }
  return ok;
}

bool TDBGridEhList::ExportToFile(const QString& defaultName) {
  struct BackHome {
    ~BackHome() {
      if (!AppDir.isEmpty()) QDir::setCurrent(AppDir);
    }
  } home;
  TDBGridEh* grid = GetActiveGrid();
  FileDialogRequest request;
  request.mode = FileDialogRequest::Save;
  request.filter = kExportFilter;
  request.fileName = defaultName;
  const std::optional<FileDialogResult> chosen = ExecuteFileDialog(request);
  if (!chosen || !grid) return false;
  static const char* extensions[] = {"xlsx", "csv", "htm", "rtf", "txt"};
  const int kind = std::clamp(chosen->filterIndex, 1, 5);
  const QString ext = QLatin1String(extensions[kind - 1]);
  QString name = chosen->fileName;
  if (name.right(ext.size()).toUpper() != ext.toUpper()) name += u'.' + ext;
  const ExportTable table = GridExportTable(*grid, true);
  QString error;
  const std::unique_ptr<GridExportWriter> writer = MakeExportWriter(ExportKind(kind));
  if (!writer->write(table, name, &error)) {
    MsgBox(error, QString(), mb::OK | mb::ICONERROR);
    return false;
  }
  if (!writer->notice().isEmpty()) MsgBox(writer->notice(), QString(), mb::OK | mb::ICONWARNING);
  return true;
}

void TDBGridEhList::Find() { FindIn(GetActiveGrid()); }

void TDBGridEhList::FindIn(TDBGridEh* grid) {
  if (!grid) return;
  grid->SetOptionsEh(grid->OptionsEh() | dghDialogFind);
  const data::Field* f = grid->SelectedField();
  const TColumnEh* c = grid->SelectedColumn();
  QString text;
  if (f && f->dataSet()->Active()) text = f->AsString();
  TGridFindDialog dialog(grid, text, c ? c->TitleCaption() : QString(), grid->window());
  TGridFindDialog::ShowModal()(dialog);
}

void TDBGridEhList::ShowFilterRow(bool show) { ShowFilterRowOf(GetActiveGrid(), show); }

void TDBGridEhList::ShowFilterRowOf(TDBGridEh* grid, bool show) {
  if (!grid) return;
  grid->STFilter.SetLocal(false);
  grid->STFilter.SetVisible(show);
  if (show) return;
  for (const auto& c : grid->Columns) c->STFilter.ExpressionStr.clear();
  try {
    grid->ApplyFilter();
  } catch (const data::DataError& e) {
    MsgBox(e.message(), QString(), mb::OK | mb::ICONERROR);
  } catch (const db::Error& e) {
    MsgBox(e.text(), QString(), mb::OK | mb::ICONERROR);
  }
}

void TDBGridEhList::ShowFooter(bool show) {
  if (TDBGridEh* grid = GetActiveGrid()) grid->SetFooterRowCount(show ? 1 : 0);
}

void TDBGridEhList::SetColumnSort(TColumnEh* column, int marker) {
  if (!column) return;
  TDBGridEh* grid = column->Grid();
  grid->SetOptionsEh(grid->OptionsEh() | dghAutoSortMarking);
  for (const auto& c : grid->Columns) c->Title.SortMarker = smNoneEh;
  column->Title.SortMarker = marker == smUpEh ? smUpEh : (marker == smDownEh ? smDownEh : smNoneEh);
  column->Title.SortIndex = 1;
  grid->ApplySorting();
}

void TDBGridEhList::GridKeyPress(TDBGridEh& grid, QChar& key) {
  if (key.unicode() < 32) return;
  data::Field* f = grid.SelectedField();
  if (!f) return;
  data::DataSet* ds = f->dataSet();
  if (!ds->Active() || ds->Editing()) return;
  if (currentSearch) currentSearch->close();
  auto* popup = new TFdbgSearch();
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->DataSet = ds;
  popup->Field = f;
  popup->CaseInsensitive = true;
  popup->StartSearch(QString(key));

  const QRect cell = GetGridCellRect(&grid, grid.Col(), grid.Row());
  const QPoint cellTop = grid.mapToGlobal(cell.topLeft());
  const int editLeft = popup->Edit->x(), editTop = popup->Edit->y();
  popup->setFixedWidth(std::max(cell.width() + editLeft + editTop + 2, editLeft + 20));
  const int left = std::max(cellTop.x() - editLeft - 1, 0);
  const QRect screen = grid.screen() ? grid.screen()->geometry() : QRect(0, 0, 1024, 768);
  const int h = popup->height();
  const int gridTop = grid.mapToGlobal(QPoint(0, 0)).y();
  const int gridBottom = grid.mapToGlobal(QPoint(0, grid.height())).y();
  int top;
  if (gridBottom < screen.height() - h) top = gridBottom;
  else if (h < gridTop) top = gridTop - h;
  else top = screen.height() - h;
  popup->move(left, top);
  popup->Edit->setFixedWidth(std::max(cell.width() + 2, 20));
  popup->show();
  // The typed character is the search's first; the grid does not take it as well.
  key = QChar();
}
