#pragma once
// The inner widgets of TDBGridEh: the table view, the title header with its filter row, the
// indicator column, the footer and the cell delegate. Only the grid uses them.
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

class TDBGridEh;

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(TDBGridEh* grid, QWidget* parent);
  void relayout() { updateGeometries(); }
  void keyboardSearch(const QString&) override {}
  bool editing() const { return state() == QAbstractItemView::EditingState; }
  // Stores the open editor's text and closes it.
  void finishEditing() {
    if (!editing()) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  // Closes the open editor without storing its text.
  void discardEditing() {
    if (!editing()) return;
    if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  using QTableView::viewportMargins;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  TDBGridEh* grid_;
};

// The titles, and under them the filter row while it is shown.
class GridTitleHeader : public QHeaderView {
  Q_OBJECT
 public:
  GridTitleHeader(TDBGridEh* grid, QWidget* parent);
  QSize sizeHint() const override;
  int filterHeight() const;
  // Opens the editor of the model column's filter cell.
  void editFilter(int logical);
  QLineEdit* filterEditor() const { return editor_; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commitFilter(bool apply);
  TDBGridEh* grid_;
  QLineEdit* editor_;
  int editing_ = -1;  // model column being edited
};

class GridIndicatorHeader : public QHeaderView {
  Q_OBJECT
 public:
  GridIndicatorHeader(TDBGridEh* grid, QWidget* parent);
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  TDBGridEh* grid_;
};

class GridFooter : public QWidget {
  Q_OBJECT
 public:
  explicit GridFooter(TDBGridEh* grid);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The footer text as a cell of that width shows it: whole, or elided when it does not fit.
  static QString ShownText(const QFontMetrics& metrics, const QString& text, int width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TDBGridEh* grid_;
};

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  GridDelegate(TDBGridEh* grid, QObject* parent);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  TDBGridEh* grid_;
};
