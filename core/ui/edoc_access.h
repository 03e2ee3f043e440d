#pragma once
// A user's access to the kinds of e-documents: a tree of the expense and income kinds by the
// other party's domain, each kind ticked when the user may handle it.
#include <QDialog>
#include <QPushButton>

#include "data/query.h"
#include "framework/ui/check_tree_view.h"

class TfrmAdminEDoc : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAdminEDoc(const QString& userName, QWidget* parent = nullptr);

  TCheckTreeView* ctvFuncRights;
  QPushButton* btnExit;  // "Выход"
  QPushButton* btnSave;  // "Применить": enabled once the tree is clicked; closes with OK
  data::Query ibqUserToEDoc;

  const QString& UserName() const { return userName_; }
  void LoadTree();
  // One call of SP_USERTOEDOC per kind of the tree, with 1 when it is ticked and 0 when not.
  void SaveAccess();
  // The node of the caption under the parent, added when missing.
  static QTreeWidgetItem* FindOrAddGroupNode(QTreeWidgetItem* parent, const QString& caption);
  // The kind a node carries; 0 for the group nodes.
  static int EDocCodeOf(const QTreeWidgetItem* node);

 private:
  QString userName_;
};

// Opens the access window of the user (its name in upper case); true when saved.
bool ShowEDocAccess(const QString& userName);
