#include "framework/sfrm_ibsql_lists_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "data/dataset_model.h"
#include "framework/sib_sql_list.h"
#include "tools/testsupport/testsupport.h"

namespace {
// One top-level item with two details; the second detail stays closed.
struct Lists {
  TSIBSqlList list;
  data::MemTable t0, t1, t2;
  TSIBSQLItem *top, *d1, *d2;
  Lists() {
    top = list.Items.Add();
    d1 = top->Items.Add();
    d2 = top->Items.Add();
    int n = 0;
    for (auto [it, t] : {std::pair{top, &t0}, std::pair{d1, &t1}, std::pair{d2, &t2}}) {
      it->DisplayName = QStringLiteral("Item%1").arg(n++);
      it->OpenOptions = ooFromList;
      it->AddFields << "ID, N, 0" << "NAME, C, 10";
      it->SetMemTable(t);
    }
    top->Open();
    d1->Open();
    for (int i = 3; i >= 1; --i) {
      d1->Append();
      t1.Edit();
      t1.FieldByName("ID").SetAsInteger(i);
      t1.Post();
    }
  }
};
}  // namespace

TEST(ListsView, TreeComboAndGrid) {
  Lists l;
  TSFrmIBSQLListsView w;
  w.SetList(&l.list);
  EXPECT_EQ(w.Tree->topLevelItemCount(), 1);
  EXPECT_EQ(w.Tree->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(w.ComboItems->count(), 2);
  EXPECT_EQ(w.ComboItems->itemText(1), "Item2");
  EXPECT_EQ(w.SpeedButton1->text(), QString::fromUtf8("Снять фильтр"));
  // The open detail shows its rows and its filter text
  l.t1.SetFilter("[ID] > 1");
  w.Tree->setCurrentItem(w.Tree->topLevelItem(0)->child(0));
  EXPECT_EQ(w.Grd->model()->rowCount(), 3);
  EXPECT_EQ(w.LbFilter->text(), "[ID] > 1");
  EXPECT_EQ(w.LbRecNo->text(), "3");
  l.t1.First();
  EXPECT_EQ(w.LbRecNo->text(), "1");
  // A closed item: empty grid and filter
  w.Tree->setCurrentItem(w.Tree->topLevelItem(0)->child(1));
  EXPECT_EQ(w.Grd->model()->rowCount(), 0);
  EXPECT_EQ(w.LbFilter->text(), "");
  // Bound through the combo box, sorting and saving act on the tree's item
  w.Tree->setCurrentItem(w.Tree->topLevelItem(0));
  w.ComboItems->setCurrentIndex(0);
  EXPECT_EQ(w.GridModel()->dataSet(), &l.t1);
  l.t0.SortFields = "ID";
  l.t1.SortFields = "ID";
  w.SpeedButton2Click();
  EXPECT_EQ(l.t0.SortFields, "");
  EXPECT_EQ(l.t1.SortFields, "ID");
  testsupport::TempDir dir;
  // The save dialog is the program's file dialog
  FileDialogRequest asked;
  FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
    asked = r;
    return FileDialogResult{dir.file(r.fileName), 1};
  });
  w.N1Click();
  SetFileDialogHandler(previous);
  EXPECT_EQ(asked.fileName, "Item0.stbl");
  EXPECT_EQ(asked.mode, FileDialogRequest::Save);
  EXPECT_TRUE(QFile::exists(dir.file("Item0.stbl")));
  // Switching the filter off
  l.t1.SetFiltered(true);
  EXPECT_EQ(l.t1.RecordCount(), 2);
  w.SpeedButton1Click();
  EXPECT_EQ(l.t1.RecordCount(), 3);
  // The list opens its own window, modeless, freed when closed
  QPointer<TSFrmIBSQLListsView> shown = l.list.ShowView();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->Tree->topLevelItemCount(), 1);
  EXPECT_EQ(shown->size(), QSize(565, 371));
  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown);
}
