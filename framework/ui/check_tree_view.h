#pragma once
// A tree whose nodes carry check boxes drawn as state pictures: cleared, checked, partly
// checked, and greyed forms of the first two. Checking a node checks its subtree and updates
// its ancestors (TCheckTreeModel). A click on a node's check box, or the space bar, toggles
// the selected node; with ExtendedCheck and ReadOnly a click on its text does too.
#include <QPixmap>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "framework/ui/check_tree_model.h"

class TCheckTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TCheckTreeView(QWidget* parent = nullptr);
  ~TCheckTreeView() override;

  TCheckTreeModel& Model() { return model_; }

  bool IsChecked(const QTreeWidgetItem* node) const { return TCheckTreeModel::IsChecked(node); }
  bool IsGrayed(const QTreeWidgetItem* node) const { return TCheckTreeModel::IsGrayed(node); }
  void SetChecked(QTreeWidgetItem* node, bool checked) { model_.SetChecked(node, checked); }
  void SetGrayed(QTreeWidgetItem* node, bool grayed) { model_.SetGrayed(node, grayed); }
  // The node at that position of all the tree's nodes, each before its subtree.
  bool GetCheckedByIndex(int index) const { return IsChecked(model_.NodeAt(index)); }
  void SetCheckedByIndex(int index, bool checked) { SetChecked(model_.NodeAt(index), checked); }
  void SetGrayedByIndex(int index, bool grayed) { SetGrayed(model_.NodeAt(index), grayed); }

  bool AllowCollapse() const { return allowCollapse_; }
  // False expands the whole tree at once and keeps it expanded.
  void SetAllowCollapse(bool value);
  bool ExtendedCheck = false;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);

  // The pictures; assigning one later keeps the check boxes as they were drawn at creation.
  QPixmap PictureCleared, PictureChecked, PictureClearedGray, PictureCheckedGray, PictureCheckedPartially;
  // The state pictures by state index (position 0 is never shown).
  const std::vector<QPixmap>& StateImages() const { return stateImages_; }

  // Raised for each node whose state changes through checking, clearing or greying.
  std::function<void(TCheckTreeView* sender, QTreeWidgetItem* node)> OnChecked;
  // Lets the owner change one node's font and text colour before it is drawn.
  std::function<void(TCheckTreeView* sender, QTreeWidgetItem* node, QFont& font, QColor& color)> OnDrawNode;
  std::function<void(TCheckTreeView* sender)> OnClick;

  // After the owner has filled the tree: sets up the states and applies AllowCollapse.
  void Loaded();
  // Toggles the selected node, updates its ancestors and raises OnClick.
  void ToggleSelected();

  // Where a node's check box is drawn, in the viewport's coordinates.
  QRect CheckBoxRect(const QTreeWidgetItem* node) const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // A click on the check box of the selected node toggles it and does not start editing.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  TCheckTreeModel model_;
  std::vector<QPixmap> stateImages_;
  bool allowCollapse_ = true;
  bool readOnly_ = false;
};
