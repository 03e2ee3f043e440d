#pragma once
// The column chooser "Установка полей таблицы": the columns not shown ("Все поля") and the
// shown ones in their order ("Видимые поля"), moved between and within the lists by buttons
// and by dragging, and a bar (Ctrl+E) that edits a shown column's title. The caller fills
// both lists and applies them after OK.
#include <QDialog>
#include <QListWidget>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class FormStorage;
class TColumnEh;
class TFrmSelList;

// A list of the chooser: it takes drops from either list and tells the window of clicks.
class SelListWidget : public QListWidget {
  Q_OBJECT
 public:
  SelListWidget(TFrmSelList* form, QWidget* parent);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  TFrmSelList* form_;
};

class TFrmSelList : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSelList(QWidget* parent = nullptr);
  ~TFrmSelList() override;

  // An entry: the text shown and the column it stands for (not owned).
  static void AddEntry(QListWidget* list, const QString& text, TColumnEh* column);
  static TColumnEh* EntryColumn(const QListWidgetItem* item);

  void UpdateButtons();
  // A drop at a point of the target list's viewport: within one list the current entry moves
  // to the entry under the point (the end when there is none); from the other list every
  // selected entry moves, in order, before the entry under the point (or to the end).
  void ListDragDrop(QListWidget* target, QListWidget* source, const QPoint& point);

  void BtnaddClick();
  void BtnAddAllClick();
  void BtnRemoveClick();
  void BtnRemoveAllClick();
  void BtnMoveUpClick();
  void BtnMoveDownClick();
  void ActSetEditExecute();
  void SpeedButton1Click();
  // The first selected shown entry goes into the title edit while its bar is visible.
  void TakeEditEntry();

  QWidget* Panel4;
  QLabel* LbIn;
  SelListWidget* ListIn;
  QSplitter* Splitter1;
  QWidget* Panel3;
  QLabel* LbOut;
  QWidget* PnlEdit;
  QLineEdit* EdColumn;
  QToolButton* SpeedButton1;
  SelListWidget* ListOut;
  QToolButton* Btnadd;
  QToolButton* BtnAddAll;
  QToolButton* BtnRemove;
  QToolButton* BtnRemoveAll;
  QToolButton* BtnMoveUp;
  QToolButton* BtnMoveDown;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QAction* ActSetEdit;
  FormStorage* FormStor;
  int EditIndex = -1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void moveSelected(QListWidget* target, QListWidget* source, int row);
  void moveCurrent(QListWidget* list, int row);
  QPoint singleMovePoint(const QListWidget* source) const;
};
