#include "core/wizards/form_wizard_clear_db.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/clear_db_work.h"
#include "core/wizards/wizards_test_helpers.h"
#include "db/statement.h"
#include "framework/ui/check_tree_view.h"

namespace {

QTreeWidgetItem* node(TCheckTreeView* tree, const char* text) {
  const auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

class ClearDbWizardTest : public ::testing::Test {
 protected:
  // The data group codes utils_delete was called with, in order.
  QList<int> clearedCodes() {
    auto d = program.setting->tdb.newAttachment();
    d->open();
    db::Transaction t(*d);
    db::Statement s(t, QStringLiteral("select ARGS from CALL_LOG where PROC_NAME = 'UTILS_DELETE' order by ID"));
    QList<int> codes;
    for (s.open(); s.fetch();) codes << s.field(0).asString().section(u';', 0, 0).toInt();
    return codes;
  }
  // Ticks the nodes as a user does (the space bar on the selected node), runs the clearing
  // and finishes; the result page's text.
  QString clear(const QList<const char*>& ticks, const QString& shots = QString()) {
    QString result;
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* window) {
      auto* w = qobject_cast<TfrmWizardClearDB*>(window);
      ASSERT_TRUE(w);
      for (const char* text : ticks) {
        QTreeWidgetItem* item = node(w->ctvDataList, text);
        ASSERT_TRUE(item) << text;
        w->ctvDataList->setCurrentItem(item);
        QTest::keyClick(w->ctvDataList, Qt::Key_Space);
      }
      if (!shots.isEmpty()) wiztest::Screenshot(w, shots + QStringLiteral("-tree"));
      w->btnNext->click();
      result = w->memBigInfo->toPlainText();
      if (!shots.isEmpty()) wiztest::Screenshot(w, shots + QStringLiteral("-result"));
      w->btnNext->click();
    });
    EXPECT_TRUE(ShowClearDbWizard());
    EXPECT_EQ(modal.answered(), 1);
    return result;
  }

  wiztest::Program program{testsupport::DbMode::Embedded};
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(ClearDbWizardTest, TheTreeHoldsTheDataGroupsWithTheirCodes) {
  auto w = CreateForm<TfrmWizardClearDB>();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Очистка БД"));
  const auto& groups = TClearDbWork::Tree();
  for (int i = 0; i < groups.size(); ++i) {
    QTreeWidgetItem* item = w->ctvDataList->Model().NodeAt(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(0), groups[i].Text);
    EXPECT_EQ(item->data(0, TfrmWizardClearDB::kCodeRole).toInt(), groups[i].Code);
    EXPECT_FALSE(w->ctvDataList->IsChecked(item));
    EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << "the tree stays open";
  }
  EXPECT_FALSE(w->ctvDataList->AllowCollapse());
  EXPECT_EQ(w->lblSmallCaption->text(), QStringLiteral("Выбор данных"));
  w->UpdateActions();
  EXPECT_TRUE(w->btnNext->isEnabled()) << "Next without a tick too";
  EXPECT_FALSE(w->btnPrev->isVisible());
}

TEST_F(ClearDbWizardTest, TwoTickedLeavesAreClearedInTreeOrder) {
  const QString result = clear({"Реестр поставщиков", "Платежные документы"}, QStringLiteral("clear-db"));
  EXPECT_EQ(clearedCodes(), (QList<int>{40, 3}));
  EXPECT_EQ(result, QStringLiteral("Удалены следующие данные:\n - Платежные документы\n - Реестр поставщиков"));
}

TEST_F(ClearDbWizardTest, ATickedGroupNodeClearsEachOfItsLeavesOnce) {
  const QString result = clear({"Протокол"});
  EXPECT_EQ(clearedCodes(), (QList<int>{98, 97, 99}));
  EXPECT_EQ(result, QStringLiteral("Удалены следующие данные:\n - Принятых файлов\n - Отправленных файлов\n - Запросов"));
}

TEST_F(ClearDbWizardTest, NothingTickedLeavesOnlyTheHeading) {
  EXPECT_EQ(clear({}), QStringLiteral("Удалены следующие данные:"));
  EXPECT_TRUE(clearedCodes().isEmpty());
  EXPECT_TRUE(boxes.asked().isEmpty());
}

}  // namespace
