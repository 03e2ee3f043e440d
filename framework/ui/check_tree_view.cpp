#include "framework/ui/check_tree_view.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kGap = 2;  // pixels between the check box and the node's icon or text

QPixmap loadPicture(const char* name) {
  QImage image(QStringLiteral(":/") + QLatin1String(name));
  if (image.isNull()) return QPixmap();
  // The pictures' background colour (their top-left pixel) shows the tree through.
  QPixmap pm = QPixmap::fromImage(image);
  pm.setMask(pm.createMaskFromColor(image.pixelColor(0, 0), Qt::MaskInColor));
  return pm;
}

// Draws a node's state picture left of its icon and text, and lets the owner change its font.
class CheckTreeDelegate : public QStyledItemDelegate {
 public:
  explicit CheckTreeDelegate(TCheckTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    const int state = index.data(TCheckTreeModel::kStateRole).toInt();
    const auto& images = tree_->StateImages();
    const int width = images.empty() ? 16 : images[0].width();
    if (tree_->OnDrawNode) {
      QTreeWidgetItem* node = tree_->itemFromIndex(index);
      QFont font = tree_->font();
      QColor color = opt.palette.color(QPalette::Text);
      const QColor before = color;
      tree_->OnDrawNode(tree_, node, font, color);
      opt.font = font;
      opt.fontMetrics = QFontMetrics(font);
      if (color != before) {
        opt.palette.setColor(QPalette::Text, color);
        opt.palette.setColor(QPalette::HighlightedText, color);
      }
    }
    if (state >= 1 && state < int(images.size())) {
      const QPixmap& pm = images[size_t(state)];
      painter->drawPixmap(opt.rect.left(), opt.rect.top() + (opt.rect.height() - pm.height()) / 2, pm);
    }
    opt.rect.setLeft(opt.rect.left() + width + kGap);
    QStyledItemDelegate::paint(painter, opt, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const auto& images = tree_->StateImages();
    const QSize box = images.empty() ? QSize(16, 16) : images[0].size();
    return QSize(s.width() + box.width() + kGap, std::max(s.height(), box.height()));
  }

 private:
  TCheckTreeView* tree_;
};

}  // namespace

TCheckTreeView::TCheckTreeView(QWidget* parent) : QTreeWidget(parent), model_(invisibleRootItem()) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  PictureCleared = loadPicture("BMP_CLEARED");
  PictureChecked = loadPicture("BMP_CHECKED");
  PictureClearedGray = loadPicture("BMP_CLEARED_GRAY");
  PictureCheckedGray = loadPicture("BMP_CHECKED_GRAY");
  PictureCheckedPartially = loadPicture("BMP_CHECKED_PARTIALLY");
  // Built once, so that position equals state index; later pictures do not change it.
  stateImages_ = {PictureCleared, PictureCleared, PictureChecked, PictureClearedGray, PictureCheckedGray,
                  PictureCheckedPartially};
  setItemDelegate(new CheckTreeDelegate(this));
  model_.OnChecked = [this](QTreeWidgetItem* node) {
    if (OnChecked) OnChecked(this, node);
  };
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (!allowCollapse_) item->setExpanded(true);
  });
}

TCheckTreeView::~TCheckTreeView() = default;

void TCheckTreeView::SetAllowCollapse(bool value) {
  allowCollapse_ = value;
  setItemsExpandable(value);
  if (!value) expandAll();
}

void TCheckTreeView::SetReadOnly(bool value) {
  readOnly_ = value;
  setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void TCheckTreeView::Loaded() {
  model_.InitStates();
  SetAllowCollapse(allowCollapse_);
}

void TCheckTreeView::ToggleSelected() {
  QTreeWidgetItem* node = currentItem();
  if (!node) return;
  model_.Toggle(node);
  if (OnClick) OnClick(this);
}

QRect TCheckTreeView::CheckBoxRect(const QTreeWidgetItem* node) const {
  const QRect row = visualItemRect(node);
  const QSize box = stateImages_.empty() ? QSize(16, 16) : stateImages_[0].size();
  return QRect(row.left(), row.top() + (row.height() - box.height()) / 2, box.width(), box.height());
}

void TCheckTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  QTreeWidgetItem* node = currentItem();
  if (!node || itemAt(event->position().toPoint()) != node) return;
  const int state = TCheckTreeModel::StateIndex(node);
  const bool onBox = state >= 1 && state <= 5 && CheckBoxRect(node).contains(event->position().toPoint());
  if (onBox || (ExtendedCheck && readOnly_)) ToggleSelected();
}

void TCheckTreeView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && currentItem()) {
    ToggleSelected();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}

bool TCheckTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger == QAbstractItemView::SelectedClicked && event &&
      (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (QTreeWidgetItem* node = itemFromIndex(index); node && CheckBoxRect(node).contains(at)) return false;
  }
  return QTreeWidget::edit(index, trigger, event);
}
