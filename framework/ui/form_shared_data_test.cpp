#include "framework/ui/form_shared_data.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/winutils.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/form_services.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "data/query.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "framework/qr_printer.h"
#include "framework/ui/dataset_actions.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/form_sql_filter.h"
#include "framework/ui/frm_sel_list.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The selection of the test register: documents from a number on, and of one number.
class TfrmDocsFilter : public TfrmSqlFilter {
 public:
  explicit TfrmDocsFilter(QWidget* owner) : TfrmSqlFilter(owner) {
    auto* layout = new QVBoxLayout(pnlClient);
    lbMinId = new QLabel(u("Номер &от:"), pnlClient);
    edMinId = new QLineEdit(pnlClient);
    SetControlTag(edMinId, 100);
    lbMinId->setBuddy(edMinId);
    edNum = new QLineEdit(pnlClient);
    SetControlTag(edNum, 1001);
    layout->addWidget(lbMinId);
    layout->addWidget(edMinId);
    layout->addWidget(edNum);
  }
  void FormCreate() override {
    TfrmSqlFilter::FormCreate();
    ParamNames = QStringList{"MIN_ID", "NUM"};
  }
  QLabel* lbMinId;
  QLineEdit* edMinId;
  QLineEdit* edNum;
};

// What the test windows saw, kept after they are freed.
struct Seen {
  int shows = 0;
  int created = 0;
  QStringList paramsAtCreate;
  QStringList paramsAtShow;
  QList<int> idsShown;
};
Seen seen;
db::Transaction* transaction = nullptr;

// A register over FW_DOC whose query carries the selection's parameters and the filter line.
class TfrmDocs : public TfrmSharedData {
 public:
  explicit TfrmDocs(QWidget* owner) : TfrmSharedData(owner) { setWindowTitle(u("Реестр документов")); }
  void FormCreate() override {
    TfrmSharedData::FormCreate();
    ++seen.created;
    SetFilterFormClass<TfrmDocsFilter>();
    FilterChanged = false;
    q.Transaction = transaction;
    q.SetSQL(QStringList{"select ID, NUM, NOTE, SUMMA from FW_DOC", "where (ID >= :MIN_ID or :MIN_ID = -1)",
                         "  and (NUM = :NUM or cast(:NUM as varchar(20)) = '') and", "  /*Filter*/ 1=1", "order by ID"});
    q.ParamByName("MIN_ID").SetAsInteger(-1);
    q.ParamByName("NUM").SetAsString("");
    q.BeforeOpen = [this](data::DataSet&) { ApplyFilter(); };
    SetMainDataSet(&q);
    seen.paramsAtCreate = ParamList;
  }
  void FormShow() override {
    TfrmSharedData::FormShow();
    ++seen.shows;
    seen.paramsAtShow = ParamList;
    q.Open();
  }
  // The ID column as the grid shows it.
  QList<int> shownIds() const {
    QList<int> ids;
    QAbstractItemModel* m = dbgMain->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) ids << m->index(r, 0).data().toInt();
    return ids;
  }
  data::Query q;
};

// The same register without a selection dialog.
class TfrmPlainDocs : public TfrmDocs {
 public:
  explicit TfrmPlainDocs(QWidget* owner) : TfrmDocs(owner) {}
  void FormCreate() override {
    TfrmDocs::FormCreate();
    SetFilterFormClass(nullptr);
  }
};

class BrowseWindowTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase tdb;
  db::Database& dbase = tdb.database();
  // As the program's shared reads: every reopen sees what others committed.
  db::Transaction tr{dbase, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")}};

  void SetUp() override {
    testsupport::EnsureApplication();
    seen = Seen{};
    transaction = &tr;
    for (int id = 1; id <= 5; ++id)
      exec(QStringLiteral("insert into FW_DOC (ID, NUM, NOTE, SUMMA) values (%1, 'D%1', 'note %1', %1.5)").arg(id));
  }
  void TearDown() override { transaction = nullptr; }
  void exec(const QString& sql) {
    db::Transaction t(dbase);
    db::Statement s(t, sql);
    s.execute();
    t.commit();
  }
  // A window as the class-level entry makes it, not shown.
  TFormPtr<TfrmDocs> make() {
    TFormPtr<TfrmDocs> w(new TfrmDocs(nullptr));
    w->Create();
    return w;
  }
};

TEST_F(BrowseWindowTest, TheWindowHasThePartsActionsAndMenus) {
  auto w = make();
  EXPECT_EQ(w->objectName(), "frmSharedData");
  EXPECT_EQ(w->acTotal->text(), u("Итоговая  строка"));
  EXPECT_EQ(w->acTotal->toolTip(), u("Итоговая  строка"));
  EXPECT_EQ(w->acSqlFilter->text(), u("Отбор..."));
  EXPECT_EQ(w->acSqlFilter->toolTip(), u("Отбор  данных"));
  EXPECT_EQ(w->acFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_TRUE(w->acTotal->isChecked());
  EXPECT_FALSE(w->acNumRecord->isChecked());
  EXPECT_FALSE(w->acDSEdit->isVisible());
  EXPECT_FALSE(w->acDSPost->isVisible());
  QStringList menus;
  for (QAction* m : w->mMenuMain->actions()) menus << m->text();
  EXPECT_EQ(menus, (QStringList{u("Файл"), u("Вид"), u("Печать"), u("Таблица")}));
  QStringList buttons;
  for (QAction* a : w->tbrNavigator->actions()) buttons << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
  EXPECT_EQ(buttons, (QStringList{"acDSFirst", "acDSPrior", "acDSNext", "acDSLast", "|", "acRefresh", "acFind", "acFilter",
                                  "|", "acTotal", "acPrint", "acExport", "|", "acExit"}));
  for (QAction* a : w->tbrNavigator->actions()) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
  }
  EXPECT_EQ(w->PrintTitle, u("Реестр документов"));
  EXPECT_EQ(w->GridList->GetActiveGrid(), w->dbgMain);
  EXPECT_EQ(w->GridList->CurrencyCode, 973);
}

TEST_F(BrowseWindowTest, GridListTakesTheBudgetAndCurrencyOfTheMainDataModule) {
  TDM dm;
  DM = &dm;
  dm.Budget = 5;
  dm.CurrencyCode = 933;
  auto w = make();
  EXPECT_EQ(w->GridList->BudgetCode, 5);
  EXPECT_EQ(w->GridList->CurrencyCode, 933);
  EXPECT_EQ(w->GridList->SharedSectionName(), "Columns_Union");
  w.reset();
  DM = nullptr;
}

TEST_F(BrowseWindowTest, ExecuteFilteredShowsTheRowsTheSelectionChoseAndCancelNeverShows) {
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* w) {
    auto* f = dynamic_cast<TfrmDocsFilter*>(w);
    ASSERT_TRUE(f);
    f->edMinId->setText("3");
    f->btnOK->click();
  });
  modal.then([](QWidget* w) {
    auto* docs = dynamic_cast<TfrmDocs*>(w);
    ASSERT_TRUE(docs);
    seen.idsShown = docs->shownIds();
    docs->close();
  });
  TfrmSharedData::ExecuteFiltered<TfrmDocs>();
  EXPECT_EQ(modal.answered(), 2);
  EXPECT_EQ(seen.shows, 1);
  EXPECT_EQ(seen.idsShown, (QList<int>{3, 4, 5}));

  seen = Seen{};
  testsupport::ModalAnswerer cancel;
  cancel.then([](QWidget* w) { dynamic_cast<TfrmSqlFilter*>(w)->btnCancel->click(); });
  TfrmSharedData::ExecuteFiltered<TfrmDocs>();
  EXPECT_EQ(seen.created, 1);
  EXPECT_EQ(seen.shows, 0);
  EXPECT_EQ(cancel.unexpected(), 0);

  // Without a dialog class the window is made and freed unseen.
  seen = Seen{};
  testsupport::ModalAnswerer none;
  TfrmSharedData::ExecuteFiltered<TfrmPlainDocs>();
  EXPECT_EQ(seen.created, 1);
  EXPECT_EQ(seen.shows, 0);
  EXPECT_EQ(none.unexpected(), 0);
}

TEST_F(BrowseWindowTest, ExecuteFilteredStartsTheSelectionFromTheCurrentRow) {
  auto w = make();
  w->q.Open();
  w->q.Locate("ID", 4);
  TfrmSqlFilter* f = w->GetFilterForm();
  ASSERT_TRUE(f);
  f->LoadFromDataSet(&w->q);
  // NUM is a field of the row; MIN_ID is not, so its editor keeps its text.
  EXPECT_EQ(static_cast<TfrmDocsFilter*>(f)->edNum->text(), "D4");
  EXPECT_EQ(static_cast<TfrmDocsFilter*>(f)->edMinId->text(), "");
}

TEST_F(BrowseWindowTest, ParamLinesAreThereWhenTheWindowIsShownNotWhenItIsCreated) {
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* w) { w->close(); });
  TfrmSharedData::ExecuteWithParams<TfrmDocs>(QStringList{"Id=7"});
  EXPECT_TRUE(seen.paramsAtCreate.isEmpty());
  EXPECT_EQ(seen.paramsAtShow, QStringList{"Id=7"});

  seen = Seen{};
  testsupport::ModalAnswerer plain;
  plain.then([](QWidget* w) { w->close(); });
  TfrmSharedData::Execute<TfrmDocs>();
  EXPECT_EQ(seen.shows, 1);
  EXPECT_TRUE(seen.paramsAtShow.isEmpty());
}

TEST_F(BrowseWindowTest, SelectionDialogFeedsTheQueryAndStampsIt) {
  auto w = make();
  w->UpdateActions();
  EXPECT_TRUE(w->acSqlFilter->isEnabled());
  w->show();
  EXPECT_EQ(w->shownIds(), (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(w->q.Tag, 0);

  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* d) {
    auto* f = dynamic_cast<TfrmDocsFilter*>(d);
    f->edNum->setText("D2");
    f->btnOK->click();
  });
  w->acSqlFilter->trigger();
  EXPECT_TRUE(w->FilterChanged);
  EXPECT_EQ(w->shownIds(), QList<int>{2});
  const int stamp = w->GetFilterForm()->ChangeStamp;
  EXPECT_GE(stamp, 1);
  EXPECT_LE(stamp, 99);
  EXPECT_EQ(w->q.Tag, stamp);

  // Cancel changes nothing.
  w->FilterChanged = false;
  testsupport::ModalAnswerer cancel;
  cancel.then([](QWidget* d) {
    auto* f = dynamic_cast<TfrmDocsFilter*>(d);
    f->edNum->clear();
    f->btnCancel->click();
  });
  w->acSqlFilter->trigger();
  EXPECT_FALSE(w->FilterChanged);
  EXPECT_EQ(w->shownIds(), QList<int>{2});

  auto plain = CreateForm<TfrmPlainDocs>(nullptr);
  plain->UpdateActions();
  EXPECT_FALSE(plain->acSqlFilter->isEnabled());
  EXPECT_EQ(plain->ApplyFilter(), nullptr);
}

TEST_F(BrowseWindowTest, RefreshKeepsTheCurrentRowByItsId) {
  auto w = make();
  w->show();
  ASSERT_TRUE(w->q.Locate("ID", 4));
  EXPECT_EQ(w->q.RecNo(), 4);
  exec("insert into FW_DOC (ID, NUM) values (0, 'D0')");
  w->acRefresh->trigger();
  EXPECT_EQ(w->q.FieldByName("ID").AsInteger(), 4);
  EXPECT_EQ(w->q.RecNo(), 5);
  EXPECT_EQ(w->shownIds().first(), 0);
}

TEST_F(BrowseWindowTest, TabChangeRetitlesThePreviewAndTheExport) {
  auto w = make();
  data::Query drafts;
  drafts.Transaction = &tr;
  w->AddTab(u("Документы"), &w->q);
  w->AddTab(u("Черновики"), &drafts);
  EXPECT_EQ(w->PrintTitle, u("Реестр документов"));
  EXPECT_EQ(w->GetTabDataSet(), &w->q);
  w->show();

  QString previewTitle;
  QString previewSection;
  const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString&) {
    previewTitle = printer.Title;
    previewSection = section;
  });
  w->tbcMain->setCurrentIndex(1);
  EXPECT_EQ(w->GetTabDataSet(), &drafts);
  EXPECT_EQ(w->PrintTitle, u("Черновики"));
  w->acPrint->trigger();
  EXPECT_EQ(previewTitle, u("Черновики"));
  EXPECT_EQ(previewSection, "DefaultPrinter");
  SetQRPreviewOpener(previous);

  testsupport::FileDialogAnswerer files;
  files.cancel();
  w->acExport->trigger();
  ASSERT_EQ(files.asked().size(), 1);
  EXPECT_EQ(files.asked().first().fileName, u("Черновики"));
}

TEST_F(BrowseWindowTest, ChooserHidesAndReordersTheColumns) {
  auto w = make();
  w->show();
  TDBGridEh* g = w->dbgMain;
  ASSERT_EQ(g->Columns.Count(), 4);
  w->RunSelList = [](TFrmSelList& chooser) {
    // Shown: SUMMA, ID; hidden: NUM and NOTE.
    EXPECT_EQ(chooser.ListOut->count(), 4);
    EXPECT_EQ(chooser.ListIn->count(), 0);
    QListWidgetItem* summa = chooser.ListOut->takeItem(3);
    QListWidgetItem* note = chooser.ListOut->takeItem(2);
    QListWidgetItem* num = chooser.ListOut->takeItem(1);
    chooser.ListOut->insertItem(0, summa);
    chooser.ListIn->addItem(num);
    chooser.ListIn->addItem(note);
    return int(QDialog::Accepted);
  };
  w->acColumns->trigger();
  QStringList visible;
  for (int i = 0; i < g->Columns.Count(); ++i)
    if (g->Columns[i]->Visible()) visible << g->Columns[i]->FieldName();
  EXPECT_EQ(visible, (QStringList{"SUMMA", "ID"}));
  EXPECT_EQ(g->view()->model()->columnCount(), 2);
  EXPECT_EQ(g->view()->model()->headerData(0, Qt::Horizontal).toString(), "SUMMA");

  // Cancel leaves the columns.
  w->RunSelList = [](TFrmSelList& chooser) {
    chooser.ListIn->clear();
    return int(QDialog::Rejected);
  };
  w->acColumns->trigger();
  EXPECT_EQ(g->view()->model()->columnCount(), 2);
}

TEST_F(BrowseWindowTest, TotalsRowNumbersAndTheFilterRow) {
  auto w = make();
  TDBGridEh* g = w->dbgMain;
  // Row numbers on a closed dataset only set the option and the footer row.
  w->acTotal->setChecked(false);
  w->acTotalExecute();
  EXPECT_EQ(g->FooterRowCount(), 0);
  w->acNumRecord->setChecked(true);
  w->acNumRecordExecute();
  EXPECT_TRUE(g->OptionsEh() & dghShowRecNo);
  EXPECT_EQ(g->FooterRowCount(), 1);
  w->acNumRecord->setChecked(false);
  w->acTotal->setChecked(false);
  w->show();  // the totals, then the numbers: one footer row stays
  EXPECT_FALSE(g->OptionsEh() & dghShowRecNo);
  EXPECT_EQ(g->FooterRowCount(), 1);

  w->acFilter->trigger();
  EXPECT_TRUE(g->STFilter.Visible());
  EXPECT_FALSE(g->STFilter.Local());
  int note = -1;
  for (int i = 0; i < g->Columns.Count(); ++i)
    if (g->Columns[i]->FieldName() == "NOTE") note = i;
  testsupport::MessageBoxAnswerer boxes;
  g->TypeFilterText(note, "~note 3");
  EXPECT_EQ(g->Columns[note]->STFilter.ExpressionStr, u("'%NOTE 3%'"));
  EXPECT_EQ(w->shownIds(), QList<int>{3});
  w->acFilter->trigger();
  EXPECT_FALSE(g->STFilter.Visible());
  EXPECT_EQ(w->shownIds(), (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(BrowseWindowTest, DataSetActionsFollowTheCursor) {
  auto w = make();
  EXPECT_FALSE(w->acDSFirst->isEnabled());
  EXPECT_FALSE(w->acDSNext->isEnabled());
  w->show();
  EXPECT_FALSE(w->acDSFirst->isEnabled());
  EXPECT_FALSE(w->acDSPrior->isEnabled());
  EXPECT_TRUE(w->acDSNext->isEnabled());
  EXPECT_TRUE(w->acDSLast->isEnabled());
  w->acDSLast->trigger();
  EXPECT_EQ(w->q.FieldByName("ID").AsInteger(), 5);
  EXPECT_FALSE(w->acDSNext->isEnabled());
  EXPECT_TRUE(w->acDSPrior->isEnabled());
  w->acDSPrior->trigger();
  EXPECT_EQ(w->q.FieldByName("ID").AsInteger(), 4);
  w->acDSFirst->trigger();
  EXPECT_EQ(w->q.FieldByName("ID").AsInteger(), 1);
}

TEST_F(BrowseWindowTest, SummaryStaysOnWhenBindingTheMainDataSet) {
  auto w = make();
  data::Query other;
  w->SetMainDataSet(&other);
  EXPECT_EQ(w->GetMainDataSet(), &other);
  EXPECT_TRUE(w->dbgMain->SumList.Active());
  EXPECT_EQ(w->GetParams()->Count(), 0);
  EXPECT_EQ(w->ApplyFilter(), nullptr);
  w->SetMainDataSet(nullptr);
  EXPECT_EQ(w->GetParams(), nullptr);
  w->acRefresh->trigger();  // nothing to refresh
}

TEST_F(BrowseWindowTest, FormStorageKeepsTheTotalsAndRowNumbersOnceADescendantActivatesIt) {
  testsupport::TempDir dir;
  const QString before = FormsIniPath;
  FormsIniPath = dir.file("orvane_forms.ini");
  {
    auto w = make();
    w->show();
    w->close();
    EXPECT_FALSE(QFile::exists(FormsIniPath)) << "inactive unless the window asks";
  }
  {
    auto w = make();
    FormServices::Instance().InitFormStorage(*w->FS);
    w->show();
    w->acNumRecord->setChecked(true);
    w->acTotal->setChecked(false);
    QTest::keyClick(w.get(), Qt::Key_Escape);  // closes as the close button does
    EXPECT_FALSE(w->isVisible());
    const IniFile ini(FormsIniPath);
    EXPECT_EQ(ini.ReadString("TfrmSharedData", "acTotal.Checked", "?"), "0");
    EXPECT_EQ(ini.ReadString("TfrmSharedData", "acNumRecord.Checked", "?"), "1");
  }
  auto w = make();
  FormServices::Instance().InitFormStorage(*w->FS);
  w->show();
  EXPECT_TRUE(w->acNumRecord->isChecked());
  EXPECT_FALSE(w->acTotal->isChecked());
  EXPECT_TRUE(w->dbgMain->OptionsEh() & dghShowRecNo) << "restored before the show handler ran";
  EXPECT_EQ(w->dbgMain->FooterRowCount(), 1);
  w->resize(700, 300);
  w->grab().save(testsupport::TestOutputFolder("browse-window") + "/register.png");
  FormsIniPath = before;
}

}  // namespace
