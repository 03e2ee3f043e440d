#pragma once
// The states of a tri-state check tree and how checking a node spreads: down to its whole
// subtree, and up to its ancestors, each of which shows whether all, none or some of its
// children are checked. The states live on the tree's items, so the rules work on any tree of
// QTreeWidgetItem, with or without a view. State indexes:
//   1 cleared, 2 checked, 3 cleared greyed, 4 checked greyed, 5 partly checked; any other
//   value shows no check box. 2, 4 and 5 count as checked; 3 and 4 are greyed.
#include <QTreeWidgetItem>
#include <functional>

class TCheckTreeModel {
 public:
  enum State { csNone = 0, csCleared = 1, csChecked = 2, csClearedGray = 3, csCheckedGray = 4, csPartially = 5 };
  // The item data role (column 0) that holds a node's state index.
  static constexpr int kStateRole = Qt::UserRole + 0x0C7E;

  // root: the item whose children are the top nodes (a tree widget's invisible root item).
  explicit TCheckTreeModel(QTreeWidgetItem* root) : root_(root) {}

  static int StateIndex(const QTreeWidgetItem* node);
  // Stores a state index as it is, without spreading it (as assigning StateIndex does).
  static void SetStateIndex(QTreeWidgetItem* node, int state);
  static bool IsChecked(const QTreeWidgetItem* node);
  static bool IsGrayed(const QTreeWidgetItem* node);

  void SetChecked(QTreeWidgetItem* node, bool checked);
  void SetGrayed(QTreeWidgetItem* node, bool grayed);
  // The node takes the state and its subtree follows; OnChecked for every node that changed;
  // then the ancestors are updated.
  void SetNodeState(QTreeWidgetItem* node, int state);
  // From the node's parent up to the top: 2 (4 when greyed) when every child counts as
  // checked and none is partly checked, 1 (3) when none counts as checked, else 5 (4). These
  // changes raise no OnChecked.
  void UpdateParents(QTreeWidgetItem* node);
  // A click or the space bar on a node: cleared becomes checked, checked and partly checked
  // become cleared, greyed nodes stay; then the ancestors are updated.
  void Toggle(QTreeWidgetItem* node);
  // After the tree is filled: states outside 1..5 in the first top node's subtree become 1, a
  // checked parent there checks its subtree, and every leaf updates its ancestors.
  void InitStates();

  // Nodes in the order of the tree's items: each node, then its subtree.
  QTreeWidgetItem* NodeAt(int absoluteIndex) const;

  std::function<void(QTreeWidgetItem* node)> OnChecked;

 private:
  QTreeWidgetItem* parentOf(const QTreeWidgetItem* node) const;
  void setSubtree(QTreeWidgetItem* node, int state, bool top);
  QTreeWidgetItem* root_;
};
