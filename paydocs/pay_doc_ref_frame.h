#pragma once
// "   Ссылочные документы": the frame of a register window that lists the referred documents
// of the shown payment document (at most five) and adds, changes and deletes them through
// the shared editor. The host sets SqlList, then SetItemName("DocRef"); it clears Modified
// before a command and reads it afterwards. A deleted row leaves the database at once.
#include <QFrame>

#include "data/dataset.h"

class QAction;
class QLabel;
class QToolBar;
class TDBGridEh;
class TSIBSqlList;
class TSIBSQLItem;

class TFramePayDocRef : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 5;

  explicit TFramePayDocRef(QWidget* parent = nullptr);
  ~TFramePayDocRef() override;

  TSIBSqlList* SqlList = nullptr;
  void SetItemName(const QString& name);
  QString ItemName() const { return itemName_; }
  TSIBSQLItem* GetItem() const { return item_; }
  bool Editable() const { return editable_; }
  void SetEditable(bool value);
  bool Modified = false;

  QLabel* Label1;
  QToolBar* ToolBar1;
  QAction* ActAddRefDoc;
  QAction* ActDeleteRefDoc;
  QAction* ActEditRefDoc;
  TDBGridEh* Grd;
  // The grid's data source over the item's rows; a host may give the grid its own.
  data::DataSource DS;

  // The nearest window around the grid; nullptr when there is none.
  QWidget* ParentForm() const;
  void ActionList1Update();
  void ActAddRefDocExecute();
  void ActDeleteRefDocExecute();
  void ActEditRefDocExecute();
  void GrdDblClick();

 private:
  bool hasRows() const;
  QString itemName_;
  TSIBSQLItem* item_ = nullptr;
  bool editable_ = false;
};
