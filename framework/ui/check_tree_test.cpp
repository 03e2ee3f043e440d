#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "framework/ui/check_tree_view.h"
#include "tools/testsupport/testsupport.h"

namespace {

using S = TCheckTreeModel;

// A tree without a view: root ─ A ─┬ P ─ c1, c2, c3
//                                  └ Q
struct Tree {
  QTreeWidgetItem root;
  QTreeWidgetItem *a, *p, *q, *c[3];
  TCheckTreeModel model{&root};
  QList<QTreeWidgetItem*> fired;
  Tree() {
    a = new QTreeWidgetItem(&root, {"A"});
    p = new QTreeWidgetItem(a, {"P"});
    for (int i = 0; i < 3; ++i) c[i] = new QTreeWidgetItem(p, {QStringLiteral("c%1").arg(i + 1)});
    q = new QTreeWidgetItem(a, {"Q"});
    for (QTreeWidgetItem* n : {a, p, q, c[0], c[1], c[2]}) S::SetStateIndex(n, S::csCleared);
    model.OnChecked = [this](QTreeWidgetItem* n) { fired << n; };
  }
  static int st(const QTreeWidgetItem* n) { return S::StateIndex(n); }
};

TEST(CheckTreeModel, CheckingSpreadsDownAndUp) {
  Tree t;
  t.model.SetChecked(t.p, true);
  EXPECT_EQ(t.fired, (QList<QTreeWidgetItem*>{t.p, t.c[0], t.c[1], t.c[2]}));
  for (auto* n : t.c) EXPECT_EQ(Tree::st(n), S::csChecked);
  EXPECT_EQ(Tree::st(t.a), S::csPartially);  // Q is still cleared
  EXPECT_TRUE(S::IsChecked(t.a));
  t.fired.clear();
  t.model.SetChecked(t.c[1], false);
  EXPECT_EQ(t.fired, (QList<QTreeWidgetItem*>{t.c[1]}));
  EXPECT_EQ(Tree::st(t.p), S::csPartially);
  t.model.SetChecked(t.q, true);
  EXPECT_EQ(Tree::st(t.a), S::csPartially);  // a partly checked child keeps it partial
  t.model.SetChecked(t.c[1], true);
  EXPECT_EQ(Tree::st(t.p), S::csChecked);
  EXPECT_EQ(Tree::st(t.a), S::csChecked);
  // A partly checked node that is toggled is cleared with its whole subtree.
  t.model.SetChecked(t.c[0], false);
  ASSERT_EQ(Tree::st(t.p), S::csPartially);
  t.model.Toggle(t.p);
  for (auto* n : {t.p, t.c[0], t.c[1], t.c[2]}) EXPECT_EQ(Tree::st(n), S::csCleared);
  EXPECT_EQ(Tree::st(t.a), S::csPartially);  // Q is checked
}

TEST(CheckTreeModel, GreyedNodesKeepTheirGrey) {
  Tree t;
  t.model.SetGrayed(t.c[1], true);
  EXPECT_EQ(Tree::st(t.c[1]), S::csClearedGray);
  EXPECT_TRUE(S::IsGrayed(t.c[1]));
  t.model.SetChecked(t.p, true);
  EXPECT_EQ(Tree::st(t.c[1]), S::csCheckedGray);
  t.model.SetChecked(t.p, false);
  EXPECT_EQ(Tree::st(t.c[1]), S::csClearedGray);
  // A greyed node does not toggle.
  t.fired.clear();
  t.model.Toggle(t.c[1]);
  EXPECT_EQ(Tree::st(t.c[1]), S::csClearedGray);
  EXPECT_TRUE(t.fired.isEmpty());
  // A greyed parent over mixed children shows checked greyed, not partial.
  t.model.SetGrayed(t.p, true);
  t.model.SetChecked(t.c[0], true);
  EXPECT_EQ(Tree::st(t.p), S::csCheckedGray);
  // Greying leaves a partly checked or box-less node as it is, and ungreys the rest.
  S::SetStateIndex(t.q, S::csPartially);
  t.model.SetGrayed(t.q, true);
  EXPECT_EQ(Tree::st(t.q), S::csPartially);
  t.model.SetGrayed(t.p, false);
  EXPECT_EQ(Tree::st(t.p), S::csChecked);
}

TEST(CheckTreeModel, InitStatesAndAbsoluteIndexes) {
  QTreeWidgetItem root;
  auto* first = new QTreeWidgetItem(&root, {"first"});
  auto* x = new QTreeWidgetItem(first, {"x"});
  auto* y = new QTreeWidgetItem(first, {"y"});
  auto* second = new QTreeWidgetItem(&root, {"second"});
  auto* z = new QTreeWidgetItem(second, {"z"});
  S::SetStateIndex(first, S::csChecked);
  S::SetStateIndex(z, S::csChecked);
  TCheckTreeModel model(&root);
  model.InitStates();
  // The first top node's subtree: box-less nodes get a box and a checked parent checks its own.
  EXPECT_EQ(S::StateIndex(x), S::csChecked);
  EXPECT_EQ(S::StateIndex(y), S::csChecked);
  EXPECT_EQ(S::StateIndex(first), S::csChecked);
  // Later top nodes are only updated from their leaves.
  EXPECT_EQ(S::StateIndex(second), S::csChecked);
  EXPECT_EQ(model.NodeAt(0), first);
  EXPECT_EQ(model.NodeAt(2), y);
  EXPECT_EQ(model.NodeAt(4), z);
  EXPECT_EQ(model.NodeAt(5), nullptr);
}

struct ViewFixture : ::testing::Test {
  std::unique_ptr<TCheckTreeView> view = std::make_unique<TCheckTreeView>();
  QTreeWidgetItem *parent, *leaf, *gray;
  int clicks = 0;
  void SetUp() override {
    parent = new QTreeWidgetItem(view.get(), {QStringLiteral("Права")});
    leaf = new QTreeWidgetItem(parent, {QStringLiteral("Подпись")});
    gray = new QTreeWidgetItem(parent, {QStringLiteral("Отправка")});
    S::SetStateIndex(gray, S::csClearedGray);
    view->OnClick = [this](TCheckTreeView*) { ++clicks; };
    view->Loaded();
    view->expandAll();
    view->resize(300, 200);
    view->show();
    QTest::qWait(1);
  }
  void clickBox(QTreeWidgetItem* n) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->CheckBoxRect(n).center());
  }
  void clickText(QTreeWidgetItem* n) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(n).center() + QPoint(30, 0));
  }
};

TEST_F(ViewFixture, ClicksOnACheckBoxToggleItButNotAGreyedOne) {
  EXPECT_EQ(S::StateIndex(leaf), S::csCleared);
  clickBox(leaf);
  EXPECT_EQ(S::StateIndex(leaf), S::csChecked);
  EXPECT_EQ(S::StateIndex(parent), S::csPartially);
  EXPECT_EQ(clicks, 1);
  clickBox(leaf);  // the selected node again: toggled back, no editor
  EXPECT_EQ(S::StateIndex(leaf), S::csCleared);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  const QLineEdit* editor = view->findChild<QLineEdit*>();
  EXPECT_TRUE(!editor || !editor->isVisible());
  clickBox(gray);
  EXPECT_EQ(S::StateIndex(gray), S::csClearedGray);
  // A click on the text toggles only with ExtendedCheck on a read-only tree.
  clickText(leaf);
  EXPECT_EQ(S::StateIndex(leaf), S::csCleared);
  view->ExtendedCheck = true;
  view->SetReadOnly(true);
  clickText(leaf);
  EXPECT_EQ(S::StateIndex(leaf), S::csChecked);
  // The space bar toggles the selected node: partly checked becomes cleared, then checked.
  view->setCurrentItem(parent);
  ASSERT_EQ(S::StateIndex(parent), S::csPartially);
  QTest::keyClick(view.get(), Qt::Key_Space);
  EXPECT_EQ(S::StateIndex(parent), S::csCleared);
  EXPECT_EQ(S::StateIndex(leaf), S::csCleared);
  QTest::keyClick(view.get(), Qt::Key_Space);
  EXPECT_EQ(S::StateIndex(parent), S::csChecked);
  EXPECT_EQ(S::StateIndex(leaf), S::csChecked);
  EXPECT_EQ(S::StateIndex(gray), S::csCheckedGray);
  EXPECT_TRUE(view->GetCheckedByIndex(2));
  view->SetCheckedByIndex(1, false);
  EXPECT_EQ(S::StateIndex(parent), S::csPartially);
  EXPECT_EQ(clicks, 6);  // every toggle raises the click, also the greyed node's
}

TEST_F(ViewFixture, PicturesCollapseAndCustomDrawing) {
  ASSERT_EQ(view->StateImages().size(), 6u);
  for (const QPixmap& pm : view->StateImages()) EXPECT_EQ(pm.size(), QSize(16, 16));
  EXPECT_NE(view->StateImages()[1].toImage(), view->StateImages()[2].toImage());
  const QImage before = view->StateImages()[2].toImage();
  view->PictureChecked = QPixmap(16, 16);
  EXPECT_EQ(view->StateImages()[2].toImage(), before);

  view->collapseAll();
  view->SetAllowCollapse(false);
  EXPECT_TRUE(parent->isExpanded());
  view->collapseItem(parent);
  EXPECT_TRUE(parent->isExpanded());
  view->setCurrentItem(parent);
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_TRUE(parent->isExpanded());
  view->SetAllowCollapse(true);
  view->collapseItem(parent);
  EXPECT_FALSE(parent->isExpanded());
  view->expandAll();

  QStringList drawn;
  view->OnDrawNode = [&](TCheckTreeView*, QTreeWidgetItem* n, QFont& f, QColor& c) {
    drawn << n->text(0);
    if (n == leaf) {
      f.setBold(true);
      c = Qt::red;
    }
  };
  view->SetChecked(leaf, true);
  const QImage shot = view->grab().toImage();
  // What the user sees, for a person to look at after the run.
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/check-tree");
  QDir().mkpath(shots);
  shot.save(shots + QStringLiteral("/tree.png"));
  EXPECT_TRUE(drawn.contains(QStringLiteral("Подпись")));
  bool red = false;
  const QRect row = view->visualItemRect(leaf).translated(view->viewport()->pos());
  for (int y = row.top(); y <= row.bottom() && !red; ++y)
    for (int x = row.left(); x <= row.right() && !red; ++x) {
      const QColor px = shot.pixelColor(x, y);
      red = px.red() > 180 && px.green() < 80 && px.blue() < 80;
    }
  EXPECT_TRUE(red);
}

}  // namespace
