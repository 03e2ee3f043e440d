#pragma once
// The data grid of the program's windows: a table view over a dataset with columns of its own
// (field, title, width, format, footer, filter cell), a title row with sort markers and an
// optional filter row, footer rows whose sums come from the dataset, an indicator column with
// record numbers, a row-detail panel and the hooks the windows use.
// It reads only the rows it paints and keeps no copy of them; the footer sums are computed
// from the dataset's rows once after each change and only while a footer needs them.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/dataset.h"

class QPainter;
class QTableView;
class TDBGridEh;
class GridModel;
class GridView;
class GridTitleHeader;
class GridIndicatorHeader;
class GridFooter;

// Options of the grid (a set of bits).
enum TDBGridOption : unsigned {
  dgEditing = 1u << 0,
  dgAlwaysShowEditor = 1u << 1,
  dgTitles = 1u << 2,
  dgIndicator = 1u << 3,
  dgColumnResize = 1u << 4,
  dgColLines = 1u << 5,
  dgRowLines = 1u << 6,
  dgTabs = 1u << 7,
  dgRowSelect = 1u << 8,
  dgAlwaysShowSelection = 1u << 9,
  dgConfirmDelete = 1u << 10,
  dgCancelOnExit = 1u << 11,
  // Rows may be marked besides the current one (Ctrl with a click, Ctrl+Space): SelectedRows.
  dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
constexpr TDBGridOptions kDefaultGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
                                               dgTabs | dgConfirmDelete | dgCancelOnExit;

enum TDBGridEhOption : unsigned {
  dghFixed3D = 1u << 0,
  dghHighlightFocus = 1u << 1,
  dghClearSelection = 1u << 2,
  dghAutoSortMarking = 1u << 3,
  dghRowHighlight = 1u << 4,
  dghDialogFind = 1u << 5,
  dghColumnResize = 1u << 6,
  dghColumnMove = 1u << 7,
  dghShowRecNo = 1u << 8,
};
using TDBGridEhOptions = unsigned;

enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
// Sort markers of a title: smDownEh sorts ascending, smUpEh descending.
enum TSortMarkerEh { smNoneEh = 0, smDownEh = 1, smUpEh = 2 };

// What the cell-parameters event may change before a cell is painted or edited.
struct TColCellParamsEh {
  int Row = -1;  // the dataset's view row
  QString Text;
  QFont Font;
  QColor Background;  // invalid: the grid's own
  QColor Foreground;  // the text's colour; invalid: the grid's own
  data::Alignment Alignment = data::Alignment::Left;
  bool ReadOnly = false;
  bool TextEditing = false;  // the text goes into the cell editor
};

class TColumnEh;

// A stored value of the field in a display format: numbers and dates by the format, other
// values as the field shows them. An empty format gives the field's own display text.
QString FormatFieldValue(const data::Field& field, const QVariant& value, const QString& format);
// Qt's alignment flags of an alignment, vertically centred.
Qt::Alignment QtAlignment(data::Alignment a);

class TColumnTitleEh {
 public:
  QString Caption;
  bool WordWrap = false;
  bool TitleButton = false;
  TSortMarkerEh SortMarker = smNoneEh;
  int SortIndex = 0;
  data::Alignment Alignment = data::Alignment::Left;
  // The title's own font; none: the grid's title font.
  std::optional<QFont> Font;
};

class TColumnFooterEh {
 public:
  TFooterValueType ValueType = fvtNon;
  QString Value;          // the static text
  QString FieldName;      // a field-value footer's field; empty: the column's
  QString DisplayFormat;  // empty: the field's display format
  std::optional<data::Alignment> Alignment;  // none: the column's
  QColor Color;  // the background of a cell that shows a value; invalid: the footer's own
};

class TColumnSTFilterEh {
 public:
  QString ExpressionStr;  // the text of the column's filter cell
};

class TColumnEh {
 public:
  explicit TColumnEh(TDBGridEh* grid);
  TColumnEh(const TColumnEh&) = delete;
  TColumnEh& operator=(const TColumnEh&) = delete;

  TDBGridEh* Grid() const { return grid_; }
  int Index() const;
  void SetIndex(int index);

  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  // The field of that name in the grid's dataset; nullptr for none.
  data::Field* Field() const;
  void SetField(data::Field* field);

  int Width() const { return width_; }
  void SetWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The column's alignment, the field's while none was given.
  data::Alignment Alignment() const;
  void SetAlignment(data::Alignment a);
  bool AlignmentAssigned() const { return alignment_.has_value(); }
  // The column's font, the grid's while none was given.
  QFont Font() const;
  void SetFont(const QFont& font);
  bool FontAssigned() const { return font_.has_value(); }

  QString DisplayFormat;
  bool ReadOnly = false;
  int Tag = 0;
  TColumnTitleEh Title;
  TColumnFooterEh Footer;
  TColumnSTFilterEh STFilter;

  // The title shown: the caption, or the field's label, or the field name.
  QString TitleCaption() const;
  QFont TitleFont() const;

  // Hooks: the text of a cell, the typed text before it is stored (set handled to store
  // nothing, useText false to store value instead of the text), the cell's parameters.
  std::function<void(TColumnEh& sender, int row, QString& text)> OnGetText;
  std::function<void(TColumnEh& sender, QString& text, QVariant& value, bool& useText, bool& handled)> OnUpdateData;
  std::function<void(TColumnEh& sender, bool editMode, TColCellParamsEh& params)> OnGetCellParams;
  // The column's cells carry an ellipsis button ("...") in their editor (also Ctrl+Enter);
  // its click runs the hook.
  std::function<void(TColumnEh& sender)> OnEditButtonClick;
  // The button at the right edge of every cell of the column, shown also while the cell is not
  // being edited; a click on it makes the row current and runs the handler.
  bool AlwaysShowEditButton = false;
  // The values the cell's editor offers in a drop-down list (its text stays editable); empty:
  // a plain editor.
  QStringList PickList;
  // The column shows its cells as check boxes: KeyList holds the stored value of a ticked
  // cell first and of an unticked one second (say "1" and "0"). In an editable cell a click
  // or the space bar toggles the box and stores the other value.
  bool Checkboxes = false;
  QStringList KeyList;
  // The cell's box of a view row: true ticked, false unticked or another value.
  bool Checked(int row) const;
  // Where the button lies in a cell's rectangle.
  static QRect EditButtonRect(const QRect& cell);
  // A value equal to the one in the row above is not shown, so that rows of one group read
  // under their first.
  bool HideDuplicates = false;

  // The text the cell of that view row shows (before the cell-parameters event): the
  // column's display format over the value when it has one, else the field's display text.
  QString DisplayText(int row) const;

 private:
  friend class TDBGridColumnsEh;
  friend class TDBGridEh;
  void changed(bool layout);
  TDBGridEh* grid_;
  QString fieldName_;
  int width_ = 64;
  bool visible_ = true;
  std::optional<data::Alignment> alignment_;
  std::optional<QFont> font_;
};

// The grid's columns. While the grid has no columns of its own, it shows one column for each
// visible field of its dataset (the default columns), rebuilt when the dataset's layout
// changes; adding a column or changing a default one makes the columns the grid's own.
class TDBGridColumnsEh {
 public:
  explicit TDBGridColumnsEh(TDBGridEh* grid) : grid_(grid) {}
  TDBGridColumnsEh(const TDBGridColumnsEh&) = delete;
  TDBGridColumnsEh& operator=(const TDBGridColumnsEh&) = delete;

  int Count() const { return int(items_.size()); }
  TColumnEh* operator[](int i) const { return items_[size_t(i)].get(); }
  TColumnEh* Add();
  void Delete(int index);
  void Clear();
  void Move(int from, int to);
  int IndexOf(const TColumnEh* column) const;
  // One column of the grid's own for each field of the dataset, visible as the field is.
  void RebuildColumns();
  bool DefaultColumns() const { return default_; }

  // Changes inside an update are shown once, at its end.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updates_ > 0; }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend class TDBGridEh;
  friend class TColumnEh;
  friend class GridModel;
  void customize();
  void makeDefault();
  void retire(std::vector<std::unique_ptr<TColumnEh>>::iterator from, std::vector<std::unique_ptr<TColumnEh>>::iterator to);
  TDBGridEh* grid_;
  std::vector<std::unique_ptr<TColumnEh>> items_;
  // Columns taken out live on until the model has let go of them.
  std::vector<std::unique_ptr<TColumnEh>> retired_;
  bool default_ = true;
  int updates_ = 0;
  bool dirty_ = false;
};

// The filter row: local filters act on the dataset's rows, the others on the query's text.
class TDBGridEhSTFilter {
 public:
  explicit TDBGridEhSTFilter(TDBGridEh* grid) : grid_(grid) {}
  bool Local() const { return local_; }
  void SetLocal(bool local) { local_ = local; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

 private:
  TDBGridEh* grid_;
  bool local_ = false;
  bool visible_ = false;
};

class TDBGridEhSumList {
 public:
  explicit TDBGridEhSumList(TDBGridEh* grid) : grid_(grid) {}
  bool Active() const { return active_; }
  void SetActive(bool active);
  // Forgets the sums; they are computed again when the footer is painted.
  void ClearSumValues();
  void RecalcAll() { ClearSumValues(); }
  // Set by a window that totals its footers itself: the grid calls it, in place of its own
  // sums, whenever it needs its footer values again, and the window fills the footers (static
  // texts, usually) of the grid it is given.
  std::function<void(TDBGridEh& grid)> OnRecalcAll;

 private:
  TDBGridEh* grid_;
  bool active_ = true;
};

// A panel shown under the current row (a row's details).
class TRowDetailPanelEh {
 public:
  explicit TRowDetailPanelEh(TDBGridEh* grid) : grid_(grid) {}
  bool Active() const { return active_; }
  void SetActive(bool active);
  int Height() const { return height_; }
  void SetHeight(int height);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // The panel's container: windows put their controls on it.
  QWidget* Panel() const;
  // Whether the current row has a panel (none: every row), and the panel coming up for a row
  // (also when the current row moves under it) and going away.
  std::function<bool(TDBGridEh& sender)> OnCheckRowHaveDetailPanel;
  std::function<void(TDBGridEh& sender)> OnShow;
  std::function<void(TDBGridEh& sender)> OnHide;

 private:
  TDBGridEh* grid_;
  bool active_ = false;
  bool visible_ = false;
  int height_ = 120;
};

class TDBGridEh : public QFrame {
  Q_OBJECT
 public:
  explicit TDBGridEh(QWidget* parent = nullptr);
  ~TDBGridEh() override;

  data::DataSource* DataSource() const { return source_; }
  void SetDataSource(data::DataSource* source);
  data::DataSet* DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

  TDBGridColumnsEh Columns;
  TDBGridEhSTFilter STFilter;
  int Tag = 0;
  TDBGridEhSumList SumList;
  TRowDetailPanelEh RowDetailPanel;

  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions options);
  TDBGridEhOptions OptionsEh() const { return optionsEh_; }
  void SetOptionsEh(TDBGridEhOptions options);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool AutoFitColWidths() const { return autoFit_; }
  void SetAutoFitColWidths(bool on);
  int FooterRowCount() const { return footerRows_; }
  void SetFooterRowCount(int count);
  QFont TitleFont() const { return titleFont_; }
  void SetTitleFont(const QFont& font);
  QFont FooterFont() const { return footerFont_; }
  void SetFooterFont(const QFont& font);
  // The height of the data rows; 0 (the default) fits them to the grid's font.
  int RowHeight() const { return rowHeight(); }
  void SetRowHeight(int height);

  // Filter row: the typed text of a column's cell, and applying it through OnApplyFilter
  // or, without a handler, the default way (DefaultApplyFilter).
  std::function<void(TDBGridEh& sender)> OnApplyFilter;
  void ApplyFilter();
  void DefaultApplyFilter();
  // The column whose filter cell is being edited (an index of Columns), -1 for none.
  int FilterColumn() const { return filterColumn_; }
  void SetFilterColumn(int index);
  // Types the text into the column's filter cell as a user does and applies it; an error
  // is shown to the user and the cell keeps the text.
  void TypeFilterText(int index, const QString& text);

  // Sorts the dataset by the columns whose titles carry a sort marker, in sort-index order.
  void ApplySorting();

  // The current cell. SelectedIndex is an index of Columns; Col counts the indicator column
  // first when the grid has one.
  int SelectedIndex() const;
  void SetSelectedIndex(int index);
  int IndicatorOffset() const { return (options_ & dgIndicator) ? 1 : 0; }
  int Col() const { return SelectedIndex() + IndicatorOffset(); }
  void SetCol(int col) { SetSelectedIndex(col - IndicatorOffset()); }
  TColumnEh* SelectedColumn() const;
  data::Field* SelectedField() const;
  // The marked rows (dgMultiSelect) as the dataset's bookmarks, in the dataset's order; rows gone
  // since are left out.
  QList<data::Bookmark> SelectedRows() const;
  bool RowSelected(data::Bookmark row) const { return selected_.contains(row); }
  void SelectRow(data::Bookmark row, bool selected = true);
  void ClearSelection();
  // The dataset's current row in the grid (its view row), -1 without one.
  int Row() const;
  // A cell's rectangle in the grid's coordinates: col as Col, row a view row of the dataset.
  QRect CellRect(int col, int row) const;
  // The indicator's text of a view row: its number while the grid shows record numbers.
  QString IndicatorText(int row) const;
  // A footer cell's value and text; invalid/empty for a column without one.
  QVariant FooterValue(int columnIndex) const;
  QString FooterText(int columnIndex) const;
  // The editor is open on the current cell.
  bool EditorMode() const;
  // Stores the text of an open cell editor in its field and closes the editor.
  void CommitEditor();

  // Width of a text in the grid's cells; tests may measure otherwise.
  std::function<int(const QString& text)> TextWidth;

  QMenu* PopupMenu() const { return popup_; }
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }
  // Where the popup menu was last opened from: the menu's "PopupComponent" property.
  static QObject* PopupComponent(const QMenu* menu);
  void ShowPopupMenu(const QPoint& globalPos);

  std::function<void(TDBGridEh& sender)> OnEnter;
  // A double click in the cells' area, on a row or below the last one; when set, it takes the
  // place of the cell editing that a double click starts otherwise.
  std::function<void(TDBGridEh& sender)> OnDblClick;
  // A click on a column's title; when set, it takes the place of the automatic sort marking.
  std::function<void(TDBGridEh& sender, TColumnEh& column)> OnTitleBtnClick;
  // A typed character, before the grid handles it; setting it to QChar() drops it.
  std::function<void(TDBGridEh& sender, QChar& key)> OnKeyPress;
  // The ellipsis button of the current column, as a click on it (Ctrl+Enter in the grid):
  // false when the column has none.
  bool EditButtonClick();
  // Called after the grid has painted a data cell (row a view row of the dataset, rect the
  // cell's rectangle in the painter's coordinates), to draw over it.
  std::function<void(TDBGridEh& sender, TColumnEh& column, int row, QPainter& painter, const QRect& rect)> OnAfterDrawCell;

  void Invalidate();
  QTableView* view() const;
  GridModel* model() const { return model_; }

 Q_SIGNALS:
  void entered();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TColumnEh;
  friend class TDBGridColumnsEh;
  friend class TDBGridEhSTFilter;
  friend class TDBGridEhSumList;
  friend class TRowDetailPanelEh;
  friend class GridView;
  friend class GridTitleHeader;
  friend class GridIndicatorHeader;
  friend class GridFooter;
  friend class GridModel;
  friend class GridDelegate;

  void columnsChanged();   // the set, order or visibility of the shown columns changed
  void applyGeometry();    // section widths and row heights from the columns and fonts
  void syncCurrentFromDataSet();
  void currentCellChanged(int row, int modelColumn);
  void updateEditTriggers();
  void relayoutHeaders();
  void placeDetailPanel();
  void sectionResizedByUser(int logical, int newSize);
  void sectionMovedByUser(int logical, int oldVisual, int newVisual);
  void titleClicked(int logical);
  void keyTyped(QChar& key);
  void enteredByFocus();
  void computeSums() const;
  void showError(const QString& text) const;
  int rowHeight() const;
  void toggleRowSelection(int viewRow);
  bool viewRowSelected(int viewRow) const;

  data::DataSource* source_ = nullptr;
  GridModel* model_ = nullptr;
  GridView* view_ = nullptr;
  GridTitleHeader* title_ = nullptr;
  GridIndicatorHeader* indicator_ = nullptr;
  GridFooter* footer_ = nullptr;
  QWidget* detail_ = nullptr;
  QPointer<QMenu> popup_;
  TDBGridOptions options_ = kDefaultGridOptions;
  TDBGridEhOptions optionsEh_ = 0;
  bool readOnly_ = false;
  bool autoFit_ = false;
  int footerRows_ = 0;
  int fixedRowHeight_ = 0;
  QFont titleFont_;
  QFont footerFont_;
  int filterColumn_ = -1;
  int currentColumn_ = 0;  // the model column of the current cell
  bool syncing_ = false;
  bool applying_ = false;
  mutable bool sumsValid_ = false;
  mutable std::vector<QVariant> sums_;  // per model column
  mutable std::vector<qint64> counts_;
  QSet<data::Bookmark> selected_;
};
