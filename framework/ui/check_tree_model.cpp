#include "framework/ui/check_tree_model.h"

#include <functional>

int TCheckTreeModel::StateIndex(const QTreeWidgetItem* node) {
  return node ? node->data(0, kStateRole).toInt() : csNone;
}

void TCheckTreeModel::SetStateIndex(QTreeWidgetItem* node, int state) {
  if (node && StateIndex(node) != state) node->setData(0, kStateRole, state);
}

bool TCheckTreeModel::IsChecked(const QTreeWidgetItem* node) {
  const int s = StateIndex(node);
  return s == csChecked || s == csCheckedGray || s == csPartially;
}

bool TCheckTreeModel::IsGrayed(const QTreeWidgetItem* node) {
  const int s = StateIndex(node);
  return s == csClearedGray || s == csCheckedGray;
}

QTreeWidgetItem* TCheckTreeModel::parentOf(const QTreeWidgetItem* node) const {
  QTreeWidgetItem* p = node ? node->parent() : nullptr;
  return p == root_ ? nullptr : p;
}

void TCheckTreeModel::SetChecked(QTreeWidgetItem* node, bool checked) {
  if (!node) return;
  int state = StateIndex(node);
  switch (state) {
    case csCleared:
    case csChecked:
    case csPartially: state = checked ? csChecked : csCleared; break;
    case csClearedGray:
    case csCheckedGray: state = checked ? csCheckedGray : csClearedGray; break;
    default: break;
  }
  SetNodeState(node, state);
}

void TCheckTreeModel::SetGrayed(QTreeWidgetItem* node, bool grayed) {
  if (!node) return;
  int state = StateIndex(node);
  switch (state) {
    case csCleared:
    case csClearedGray: state = grayed ? csClearedGray : csCleared; break;
    case csChecked:
    case csCheckedGray: state = grayed ? csCheckedGray : csChecked; break;
    default: break;
  }
  SetNodeState(node, state);
}

void TCheckTreeModel::setSubtree(QTreeWidgetItem* node, int state, bool top) {
  int mine = state;
  if (!top) {
    if (state == csCleared) mine = IsGrayed(node) ? csClearedGray : csCleared;
    if (state == csChecked) mine = IsGrayed(node) ? csCheckedGray : csChecked;
  }
  if (StateIndex(node) != mine) {
    SetStateIndex(node, mine);
    if (OnChecked) OnChecked(node);
  }
  for (int i = 0; i < node->childCount(); ++i) setSubtree(node->child(i), state, false);
}

void TCheckTreeModel::SetNodeState(QTreeWidgetItem* node, int state) {
  if (!node) return;
  setSubtree(node, state, true);
  UpdateParents(node);
}

void TCheckTreeModel::UpdateParents(QTreeWidgetItem* node) {
  for (QTreeWidgetItem* parent = parentOf(node); parent; parent = parentOf(parent)) {
    bool all = true, none = true, partial = false;
    for (int i = 0; i < parent->childCount(); ++i) {
      const QTreeWidgetItem* child = parent->child(i);
      if (IsChecked(child))
        none = false;
      else
        all = false;
      if (StateIndex(child) == csPartially) partial = true;
    }
    const bool gray = IsGrayed(parent);
    if (all && !partial)
      SetStateIndex(parent, gray ? csCheckedGray : csChecked);
    else if (none)
      SetStateIndex(parent, gray ? csClearedGray : csCleared);
    else
      SetStateIndex(parent, gray ? csCheckedGray : csPartially);
  }
}

void TCheckTreeModel::Toggle(QTreeWidgetItem* node) {
  if (!node) return;
  switch (StateIndex(node)) {
    case csCleared: SetChecked(node, true); break;
    case csChecked:
    case csPartially: SetChecked(node, false); break;
    default: break;
  }
  UpdateParents(node);
}

void TCheckTreeModel::InitStates() {
  if (!root_ || root_->childCount() == 0) return;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    const int s = StateIndex(node);
    if (s < csCleared || s > csPartially) SetStateIndex(node, csCleared);
    if (node->childCount() == 0) return;
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    const int after = StateIndex(node);
    if (after == csChecked || after == csCheckedGray) SetChecked(node, true);
  };
  walk(root_->child(0));
  std::function<void(QTreeWidgetItem*)> leaves = [&](QTreeWidgetItem* node) {
    if (node->childCount() == 0) {
      UpdateParents(node);
      return;
    }
    for (int i = 0; i < node->childCount(); ++i) leaves(node->child(i));
  };
  for (int i = 0; i < root_->childCount(); ++i) leaves(root_->child(i));
}

QTreeWidgetItem* TCheckTreeModel::NodeAt(int absoluteIndex) const {
  if (!root_ || absoluteIndex < 0) return nullptr;
  int left = absoluteIndex;
  std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* node) -> QTreeWidgetItem* {
    for (int i = 0; i < node->childCount(); ++i) {
      QTreeWidgetItem* child = node->child(i);
      if (left-- == 0) return child;
      if (QTreeWidgetItem* hit = find(child)) return hit;
    }
    return nullptr;
  };
  return find(root_);
}
