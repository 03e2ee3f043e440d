#include "framework/ui/dm_mnu_grd_eh.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/strutils.h"
#include "common/winutils.h"
#include "core/form_services.h"
#include "core/security.h"
#include "data/filter_expr.h"
#include "db/error.h"
#include "framework/layout_switcher.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/form_exp.h"
#include "framework/ui/form_grid_services.h"
#include "framework/ui/frm_sel_list.h"
#include "framework/ui/grid_filter.h"

TDMMnuGrdEh* DMMnuGrdEh = nullptr;

namespace {

// The hourglass for the length of a command, whatever way it ends.
struct WaitCursor {
  WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
  }
};

bool isTextField(const data::Field& f) { return data::IsStringType(f.DataType()) || data::IsTextBlobType(f.DataType()); }

void raise(const TDMMnuGrdEh::NotifyEvent& event, QObject* sender) {
  if (event) event(sender);
}

void showError(const QString& text) { MsgBox(text, QString(), mb::OK | mb::ICONERROR); }

// The grid's filter applied; a filter the data refuses is told to the user.
void applyFilter(TDBGridEh& grid) {
  try {
    grid.ApplyFilter();
  } catch (const data::DataError& e) {
    showError(e.message());
  } catch (const db::Error& e) {
    showError(e.text());
  }
}

// Checkable items of one exclusive group, each with its value as its data.
void radioGroup(QMenu* menu, std::initializer_list<QAction*> items, std::initializer_list<int> values) {
  auto* group = new QActionGroup(menu);
  const int* value = values.begin();
  for (QAction* a : items) {
    a->setCheckable(true);
    a->setData(*value++);
    group->addAction(a);
  }
}

}  // namespace

TDMMnuGrdEh::TDMMnuGrdEh(QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("DMMnuGrdEh"));
  LaySwitch = new TLayoutSwitcher(this);
  LaySwitch->setObjectName(QStringLiteral("LaySwitch"));
  LaySwitch->RestoreLayoutOnExit = false;
  createMenu();
  initBuxTemplates();
  RunSelList = [](TFrmSelList& chooser) { return chooser.exec(); };
  DMMnuGrdEh = this;
  FormServices::Instance().SetGridFont = [](QWidget* grid, int size) {
    if (auto* g = qobject_cast<TDBGridEh*>(grid)) SetGridFont(g, size);
  };
}

TDMMnuGrdEh::~TDMMnuGrdEh() {
  RemoveMergedItems();
  if (DMMnuGrdEh == this) DMMnuGrdEh = nullptr;
  FormServices::Instance().SetGridFont = nullptr;
  delete PopMnuGrd;
}

void TDMMnuGrdEh::createMenu() {
  PopMnuGrd = new QMenu();
  PopMnuGrd->setObjectName(QStringLiteral("PopMnuGrd"));
  auto item = [](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  auto submenu = [](QMenu* menu, const char* name, const QString& caption) {
    QMenu* sub = menu->addMenu(caption);
    sub->menuAction()->setObjectName(QLatin1String(name));
    return sub;
  };
  NAddFilter = item(PopMnuGrd, "NAddFilter", QStringLiteral("Фильтр по выделенному"));
  NClearFilter = item(PopMnuGrd, "NClearFilter", QStringLiteral("Снять фильтр"));
  N1 = PopMnuGrd->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  NCopyToClip = item(PopMnuGrd, "NCopyToClip", QStringLiteral("Скопировать в буфер"));
  NSelectCols = item(PopMnuGrd, "NSelectCols", QStringLiteral("Выбор полей"));
  NNumbers = item(PopMnuGrd, "NNumbers", QStringLiteral("Нумерация строк"));
  NNumbers->setCheckable(true);
  QMenu* widths = submenu(PopMnuGrd, "NOptWidhCols", QStringLiteral("Оптимальная ширина колонок"));
  NOptWidhCols = widths->menuAction();
  NWithHeader = item(widths, "NWithHeader", QStringLiteral("С учётом заголовка"));
  NWithoutHeader = item(widths, "NWithoutHeader", QStringLiteral("Не учитывать заголовок"));
  QMenu* align = submenu(PopMnuGrd, "NAlign", QStringLiteral("Выравнивание"));
  NAlign = align->menuAction();
  NAlignLeft = item(align, "NAlignLeft", QStringLiteral("Слева"));
  NAlignRight = item(align, "NAlignRight", QStringLiteral("Справа"));
  NAlignCenter = item(align, "NAlignCenter", QStringLiteral("По центру"));
  radioGroup(align, {NAlignLeft, NAlignRight, NAlignCenter}, {1, 2, 3});
  QMenu* font = submenu(PopMnuGrd, "NFont", QStringLiteral("Шрифт"));
  NFont = font->menuAction();
  NFontSmall = item(font, "NFontSmall", QStringLiteral("Мелкий"));
  NFontMedium = item(font, "NFontMedium", QStringLiteral("Средний"));
  NFontLarge = item(font, "NFontLarge", QStringLiteral("Крупный"));
  radioGroup(font, {NFontSmall, NFontMedium, NFontLarge}, {8, 9, 11});
  NFontSmall->setChecked(true);
  QMenu* exportMenu = submenu(PopMnuGrd, "MnuExport", QStringLiteral("Экспорт"));
  MnuExport = exportMenu->menuAction();
  Excel1 = item(exportMenu, "Excel1", QStringLiteral("Excel"));
  Word1 = item(exportMenu, "Word1", QStringLiteral("Word"));

  connect(PopMnuGrd, &QMenu::aboutToShow, this, [this] { PopMnuGrdPopup(TDBGridEh::PopupComponent(PopMnuGrd)); });
  connect(NAddFilter, &QAction::triggered, this, &TDMMnuGrdEh::NAddFilterClick);
  connect(NClearFilter, &QAction::triggered, this, &TDMMnuGrdEh::NClearFilterClick);
  connect(NCopyToClip, &QAction::triggered, this, &TDMMnuGrdEh::NCopyToClipClick);
  connect(NSelectCols, &QAction::triggered, this, &TDMMnuGrdEh::NSelectColsClick);
  connect(NNumbers, &QAction::triggered, this, &TDMMnuGrdEh::NNumbersClick);
  connect(NWithHeader, &QAction::triggered, this, &TDMMnuGrdEh::NWithHeaderClick);
  connect(NWithoutHeader, &QAction::triggered, this, &TDMMnuGrdEh::NWithoutHeaderClick);
  for (QAction* a : {NAlignLeft, NAlignRight, NAlignCenter})
    connect(a, &QAction::triggered, this, [this, a] { NAlignLeftClick(a); });
  for (QAction* a : {NFontSmall, NFontMedium, NFontLarge})
    connect(a, &QAction::triggered, this, [this, a] { NFontSmallClick(a); });
  connect(Excel1, &QAction::triggered, this, &TDMMnuGrdEh::Excel1Click);
  connect(Word1, &QAction::triggered, this, &TDMMnuGrdEh::Word1Click);
}

// ---- attaching grids and merging window menus

void TDMMnuGrdEh::AttachGrid(TDBGridEh* grid, QMenu* formPopup, NotifyEvent onBeforeFilterGrd, NotifyEvent onAfterFilterGrd,
                             NotifyEvent onItemClick, const QString& keyFields) {
  if (grid) grid->SetPopupMenu(PopMnuGrd);
  CurrentGrid = nullptr;
  RemoveMergedItems();
  OnAfterFilterGrd = std::move(onAfterFilterGrd);
  OnBeforeFilterGrd = std::move(onBeforeFilterGrd);
  OnItemClick = std::move(onItemClick);
  if (formPopup) MergeFormItems(formPopup);
  KeyFields = keyFields;
}

void TDMMnuGrdEh::RemoveMergedItems() {
  for (QAction* a : MergedItems) {
    PopMnuGrd->removeAction(a);
    delete a;
  }
  MergedItems.clear();
  MergedMenu = nullptr;
}

void TDMMnuGrdEh::MergeFormItems(QMenu* formPopup) {
  QAction* first = PopMnuGrd->actions().value(0);
  auto* separator = new QAction(PopMnuGrd);
  separator->setSeparator(true);
  separator->setText(QStringLiteral("-"));
  PopMnuGrd->insertAction(first, separator);
  MergedItems << separator;
  QAction* before = separator;
  const QList<QAction*> items = formPopup->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QAction* from = *it;
    // A copy of the item itself; its sub-items stay with the window's menu.
    auto* copy = new QAction(PopMnuGrd);
    copy->setObjectName(from->objectName());
    copy->setText(from->text());
    copy->setSeparator(from->isSeparator());
    copy->setEnabled(from->isEnabled());
    copy->setCheckable(from->isCheckable());
    copy->setChecked(from->isChecked());
    copy->setVisible(from->isVisible());
    copy->setToolTip(from->toolTip());
    copy->setStatusTip(from->statusTip());
    copy->setData(from->data());
    copy->setIcon(from->icon());
    copy->setShortcut(from->shortcut());
    if (from->actionGroup() && from->actionGroup()->isExclusive()) copy->setProperty("RadioItem", true);
    QPointer<QAction> original(from);
    connect(copy, &QAction::triggered, this, [original] {
      if (original) original->trigger();
    });
    PopMnuGrd->insertAction(before, copy);
    before = copy;
    MergedItems << copy;
  }
  MergedMenu = formPopup;
}

bool TDMMnuGrdEh::GridActive() const {
  const TDBGridEh* g = CurrentGrid;
  return g && g->DataSource() && g->DataSet() && g->DataSet()->Active();
}

bool TDMMnuGrdEh::GridHasData() const { return GridActive() && !CurrentGrid->DataSet()->IsEmpty(); }

bool TDMMnuGrdEh::IsFilterRowShown() const { return GridActive() && CurrentGrid->STFilter.Visible(); }

// ---- the menu opens

void TDMMnuGrdEh::PopMnuGrdPopup(QObject* popupComponent) {
  if (auto* g = qobject_cast<TDBGridEh*>(popupComponent)) {
    CurrentGrid = g;
    NCopyToClip->setEnabled(GridHasData());
    const data::Field* f = g->SelectedField();
    const bool dateTime = f && (f->DataType() == data::FieldType::DateTime || f->DataType() == data::FieldType::TimeStamp);
    NAddFilter->setEnabled(NCopyToClip->isEnabled() && f && f->Kind() == data::FieldKind::Data && !dateTime);
    NAddFilter->setVisible(!g->STFilter.Local());
    NClearFilter->setVisible(!g->STFilter.Local());
    for (QAction* a : {NSelectCols, NOptWidhCols, NNumbers}) a->setEnabled(NCopyToClip->isEnabled());
    NAlign->setEnabled(NCopyToClip->isEnabled() && g->SelectedColumn());
    if (const TColumnEh* c = g->SelectedColumn()) {
      switch (c->Alignment()) {
        case data::Alignment::Left: NAlignLeft->setChecked(true); break;
        case data::Alignment::Right: NAlignRight->setChecked(true); break;
        case data::Alignment::Center: NAlignCenter->setChecked(true); break;
      }
    }
    NNumbers->setChecked(g->OptionsEh() & dghShowRecNo);
    NFont->setEnabled(GridActive());
    switch (g->font().pointSize()) {
      case 8: NFontSmall->setChecked(true); break;
      case 9:
      case 10: NFontMedium->setChecked(true); break;
      case 11:
      case 12: NFontLarge->setChecked(true); break;
      default: break;
    }
  } else {
    CurrentGrid = nullptr;
  }
  NClearFilter->setEnabled(GridActive() && IsFilterRowShown());
  if (MergedMenu) {
    // The window brings its items up to date, and the copies follow them.
    QMetaObject::invokeMethod(MergedMenu.data(), "aboutToShow", Qt::DirectConnection);
    for (QAction* from : MergedMenu->actions()) {
      if (from->objectName().isEmpty()) continue;
      for (QAction* copy : MergedItems)
        if (copy->objectName() == from->objectName()) {
          copy->setEnabled(from->isEnabled());
          copy->setIcon(from->icon());
        }
    }
  }
  MnuExport->setEnabled(SecurityMgr.HasRight(urExport) && NCopyToClip->isEnabled());
}

// ---- commands

void TDMMnuGrdEh::NAddFilterClick() {
  WaitCursor wait;
  if (!GridHasData()) return;
  TDBGridEh* g = CurrentGrid;
  const int column = g->SelectedIndex();
  g->STFilter.SetLocal(false);
  g->STFilter.SetVisible(true);
  g->SetSelectedIndex(column);
  g->SetFilterColumn(column);
  QCoreApplication::processEvents();
  const data::Field* f = g->SelectedField();
  if (!f || column < 0) return;
  QString condition;
  if (f->IsNull()) {
    condition = QStringLiteral("=null");
  } else if (isTextField(*f)) {
    QString value = f->AsString();
    if (dynamic_cast<data::MemTable*>(g->DataSet())) {
      // A memory table compares the value itself: its apostrophes doubled, so the row is found.
      condition = data::FilterLiteral(value);
    } else {
      value.replace(u'\'', u'%');
      condition = QStringLiteral("'%") + value + QStringLiteral("%'");
    }
  } else {
    condition = f->AsString();
  }
  g->Columns[column]->STFilter.ExpressionStr = condition;
  raise(OnBeforeFilterGrd, g);
  applyFilter(*g);
  QCoreApplication::processEvents();
  if (CurrentGrid) CurrentGrid->SetSelectedIndex(column);
  raise(OnAfterFilterGrd, g);
}

void TDMMnuGrdEh::NClearFilterClick() {
  WaitCursor wait;
  TDBGridEh* g = CurrentGrid;
  QVariantList keys;
  if (GridActive() && IsFilterRowShown()) {
    data::DataSet* ds = g->DataSet();
    if (!KeyFields.isEmpty() && !ds->IsEmpty()) {
      const int count = CountChar(KeyFields, u';');
      for (int i = 1; i <= count + 1; ++i) keys << ds->FieldByName(ExtractToken(KeyFields, i, u';').trimmed()).Value();
    }
    for (const auto& c : g->Columns) c->STFilter.ExpressionStr.clear();
    applyFilter(*g);
    g->STFilter.SetVisible(false);
    if (auto* table = dynamic_cast<data::MemTable*>(ds)) {
      table->SetFiltered(false);
      table->SetFilter(QString());
    }
  }
  raise(OnAfterFilterGrd, g);
  if (!keys.isEmpty() && g && g->DataSet() && g->DataSet()->Active()) {
    data::LocateOptions options;
    options.caseInsensitive = true;
    g->DataSet()->Locate(KeyFields, keys, options);
  }
}

void TDMMnuGrdEh::NCopyToClipClick() {
  if (!GridHasData()) return;
  const QString layout = LaySwitch->GetLayoutCode();
  LaySwitch->SwitchToRussian();
  QCoreApplication::processEvents();
  if (const data::Field* f = CurrentGrid ? CurrentGrid->SelectedField() : nullptr) CopyTextToClipboard(f->AsString().trimmed());
  if (layout == QLatin1String("EN")) LaySwitch->SwitchToEnglish();
  raise(OnItemClick, NCopyToClip);
}

void TDMMnuGrdEh::NSelectColsClick() {
  if (!GridHasData()) return;
  TDBGridEh* g = CurrentGrid;
  TFrmSelList chooser;
  chooser.ListIn->clear();
  chooser.ListOut->clear();
  for (const auto& c : g->Columns) TFrmSelList::AddEntry(c->Visible() ? chooser.ListOut : chooser.ListIn, c->TitleCaption(), c.get());
  if (RunSelList(chooser) == QDialog::Accepted && CurrentGrid == g) {
    g->Columns.BeginUpdate();
    for (int i = 0; i < chooser.ListIn->count(); ++i)
      if (TColumnEh* c = TFrmSelList::EntryColumn(chooser.ListIn->item(i))) c->SetVisible(false);
    for (int i = 0; i < chooser.ListOut->count(); ++i) {
      TColumnEh* c = TFrmSelList::EntryColumn(chooser.ListOut->item(i));
      if (!c) continue;
      c->Title.Caption = chooser.ListOut->item(i)->text();
      c->SetVisible(true);
      if (data::Field* f = c->Field()) f->SetVisible(true);
      c->SetIndex(i);
    }
    g->Columns.EndUpdate();
  }
  g->Invalidate();
  raise(OnItemClick, NSelectCols);
}

void TDMMnuGrdEh::showRecordNumbers(TDBGridEh& grid) {
  grid.SetOptionsEh(grid.OptionsEh() | dghShowRecNo);
  if (grid.FooterRowCount() == 0) grid.SetFooterRowCount(1);
  data::DataSet* ds = grid.DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return;
  // Every row fetched, so that the numbers run to the real count.
  const data::Bookmark mark = ds->GetBookmark();
  ds->DisableControls();
  try {
    ds->Last();
    if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

void TDMMnuGrdEh::NNumbersClick() {
  if (!GridHasData()) return;
  TDBGridEh& g = *CurrentGrid;
  if (NNumbers->isChecked()) {
    showRecordNumbers(g);
  } else {
    g.SetOptionsEh(g.OptionsEh() & ~dghShowRecNo);
    bool anyFooter = false;
    for (const auto& c : g.Columns) anyFooter = anyFooter || c->Footer.ValueType != fvtNon;
    if (!anyFooter) g.SetFooterRowCount(0);
  }
  g.Invalidate();
  raise(OnItemClick, NNumbers);
}

void TDMMnuGrdEh::NWithHeaderClick() { fitCurrentGrid(true, NWithHeader); }

void TDMMnuGrdEh::NWithoutHeaderClick() { fitCurrentGrid(false, NWithoutHeader); }

void TDMMnuGrdEh::fitCurrentGrid(bool countTitles, QAction* sender) {
  if (!GridHasData()) return;
  CurrentGrid->SetAutoFitColWidths(false);
  FitColumnWidths(*CurrentGrid, countTitles);
  raise(OnItemClick, sender);
}

int TDMMnuGrdEh::FittedWidth(int widest) {
  const int limited = std::min(widest, 800);
  return limited <= 10 ? 30 : limited + 10;
}

void TDMMnuGrdEh::FitColumnWidths(TDBGridEh& grid, bool countTitles) {
  data::DataSet* ds = grid.DataSet();
  if (!ds || !ds->Active()) return;
  ds->CheckBrowseMode();
  ds->FetchAll();
  grid.Columns.BeginUpdate();
  try {
    const int rows = ds->ViewRowCount();
    for (const auto& c : grid.Columns) {
      if (!ds->FindField(c->FieldName().trimmed())) continue;
      int widest = 0;
      for (int r = 0; r < rows; ++r) widest = std::max(widest, grid.TextWidth(c->DisplayText(r).trimmed()) + 10);
      // The footer's sum or count is as much the column's text as its rows.
      if (grid.FooterRowCount() > 0 && c->Footer.ValueType != fvtNon)
        widest = std::max(widest, grid.TextWidth(grid.FooterText(c->Index()).trimmed()) + 10);
      if (countTitles) {
        QString title = c->Title.Caption.trimmed();
        if (title.isEmpty()) title = c->FieldName();
        widest = std::max(widest, grid.TextWidth(title) + grid.TextWidth(QStringLiteral("ЩЩ")));
      }
      c->SetWidth(FittedWidth(widest));
    }
  } catch (...) {
    grid.Columns.EndUpdate();
    throw;
  }
  grid.Columns.EndUpdate();
  grid.Invalidate();
}

void TDMMnuGrdEh::NAlignLeftClick(QAction* sender) {
  if (!GridHasData() || !sender) return;
  TColumnEh* c = CurrentGrid->SelectedColumn();
  if (!c) return;
  switch (sender->data().toInt()) {
    case 1: c->SetAlignment(data::Alignment::Left); break;
    case 2: c->SetAlignment(data::Alignment::Right); break;
    case 3: c->SetAlignment(data::Alignment::Center); break;
    default: break;
  }
  CurrentGrid->Invalidate();
  QCoreApplication::processEvents();
  raise(OnItemClick, sender);
}

void TDMMnuGrdEh::NFontSmallClick(QAction* sender) {
  const int size = sender ? sender->data().toInt() : 0;
  if (size != 0 && CurrentGrid) {
    TDBGridEh& g = *CurrentGrid;
    const auto sized = [size](QFont f) {
      f.setPointSize(size);
      return f;
    };
    g.setFont(sized(g.font()));
    g.SetFooterFont(sized(g.FooterFont()));
    g.SetTitleFont(sized(g.TitleFont()));
  }
  raise(OnItemClick, sender);
}

void TDMMnuGrdEh::ExportToExcel() { exportCurrentGrid(0); }

void TDMMnuGrdEh::ExportToWord() { exportCurrentGrid(1); }

void TDMMnuGrdEh::exportCurrentGrid(int kind) {
  if (!FormExp) FormExp = new TFormExp();
  if (GridHasData()) FormExp->ExportGrid(CurrentGrid, kind);
}

// ---- filter handlers

void TDMMnuGrdEh::ApplyGridFilter(TDBGridEh& grid) {
  TColumnEh* c = grid.SelectedColumn();
  if (!c) {
    grid.DefaultApplyFilter();
    return;
  }
  const QString typed = c->STFilter.ExpressionStr;
  const FilterCondition condition = ParseFilterCell(typed);
  const data::Field* f = c->Field();
  QString result = typed;
  if (!f || f->Kind() != data::FieldKind::Data) {
    result.clear();
  } else if (condition.op == FilterCondition::Like) {
    if (condition.value.contains(u'%')) result = typed.trimmed();
    else result = data::FilterLiteral(u'%' + condition.value.trimmed() + u'%');
    result = AnsiUpperCase(result.trimmed());
  }
  c->STFilter.ExpressionStr = result;
  grid.DefaultApplyFilter();
  c->STFilter.ExpressionStr = result;
}

void TDMMnuGrdEh::FilterMemTable(TDBGridEh& grid) {
  auto* table = dynamic_cast<data::MemTable*>(grid.DataSet());
  if (!table) return;
  QString filter;
  for (const auto& c : grid.Columns) {
    if (c->STFilter.ExpressionStr.trimmed().isEmpty()) continue;
    const FilterCondition condition = ParseFilterCell(c->STFilter.ExpressionStr);
    table->SetFiltered(false);
    const QString name = u'[' + c->FieldName() + QStringLiteral("] ");
    const auto compared = [&](const char* op) { return name + QLatin1String(op) + data::FilterLiteral(condition.value); };
    QString part;
    switch (condition.op) {
      case FilterCondition::Equal:
      case FilterCondition::Like: part = compared(" = "); break;
      case FilterCondition::NotEqual:
      case FilterCondition::NotLike: part = compared(" <> "); break;
      case FilterCondition::Greater: part = compared(" > "); break;
      case FilterCondition::Less: part = compared(" < "); break;
      case FilterCondition::GreaterEqual: part = compared(" >= "); break;
      case FilterCondition::LessEqual: part = compared(" <= "); break;
      case FilterCondition::IsNull: part = name + QStringLiteral("is null"); break;
      case FilterCondition::IsNotNull: part = name + QStringLiteral("is not null"); break;
      case FilterCondition::None: break;
    }
    if (part.isEmpty()) continue;
    if (!filter.isEmpty()) filter += QStringLiteral(" and ");
    filter += part;
  }
  // A filter the table refuses leaves the one before in force.
  const QString before = table->Filter();
  const bool wasFiltered = table->Filtered();
  try {
    table->SetFilter(filter);
    table->SetFiltered(true);
  } catch (...) {
    table->SetFiltered(false);
    table->SetFilter(before);
    table->SetFiltered(wasFiltered);
    throw;
  }
}

void TDMMnuGrdEh::SetNumberInput(TDBGridEh& grid) {
  for (const auto& c : grid.Columns) {
    const data::Field* f = c->Field();
    if (f && (f->DataType() == data::FieldType::Float || data::IsExactNumberType(f->DataType())))
      c->OnUpdateData = &TDMMnuGrdEh::StripBlanksOnUpdate;
  }
}

void TDMMnuGrdEh::AccountGetText(data::Field& sender, QString& text, bool) {
  static const QStringList accounts = {QStringLiteral("ACCOUNT"), QStringLiteral("ACCOUNTRECIPIENT"),
                                       QStringLiteral("ACCOUNTPROVIDER")};
  static const QStringList bankCodes = {QStringLiteral("BANKCODE"), QStringLiteral("PARENTBANKCODE"),
                                        QStringLiteral("BANKCODERECIPIENT"), QStringLiteral("BANKCODEPROVIDER")};
  const QString name = sender.FieldName().trimmed().toUpper();
  text = sender.AsString();
  if (accounts.contains(name)) text = SplitIntoGroups(text, 4);
  else if (bankCodes.contains(name)) text = SplitIntoGroups(text, 3);
}

void TDMMnuGrdEh::StripBlanksOnUpdate(TColumnEh&, QString& text, QVariant& value, bool& useText, bool&) {
  QString bare = text;
  bare.remove(u' ');
  bare.remove(QChar(0x00A0));
  value = bare;
  useText = false;
}
