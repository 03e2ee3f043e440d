// "Выписка из лицевого счета БО" as a grid, opened through the window openers over a
// statement of the test's own: the filter, the caption, the totals by the chapter rule, the
// colours, the kinds of funds and the export without the footer and the masks.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/codec.h"
#include "common/format.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "contracts/dm_contracts_add_info.h"
#include "core/dm.h"
#include "core/fileutils.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "framework/date_edit.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/reference_windows.h"
#include "reference/rep_acc_bo_stat.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

QString Money(double v) { return FormatFloat(QStringLiteral(",0.00"), v); }

class RepAccBOStatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    tdb.database().close();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    dm->Organization = 4242;
    grids = std::make_unique<TDMMnuGrdEh>();
    RegisterReferenceWindows();
  }
  void TearDown() override {
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  // A statement line of the current finance body and owner for the organisation 4242.
  void Line(const char* day, const char* chapter, const char* debit, const char* credit, int fs, int number) {
    db::Database& d = tdb.database();
    if (!d.connected()) d.open();
    dmtest::Exec(d, QStringLiteral("INSERT INTO STATEMENTLINE (ID, SETID, FINID, OWNERID, ORGANIZATION, BANKDATE, "
                                   "VIEWOPERATION, BANKCODEPROVIDER, ACCOUNTPROVIDER, DOCNUMBER, CHAPTER, DEBITM, CREDITM, "
                                   "TKNUMBER, FS) VALUES (%1, %2, %3, 190000001, 4242, '%4', '01', '153001749', "
                                   "'BY20AKBB30120000000000000001', %5, %6, %7, %8, '7%5', %9)")
                        .arg(900000 + number).arg(dm->SetId).arg(dm->FinId).arg(QLatin1String(day)).arg(number)
                        .arg(QLatin1String(chapter), QLatin1String(debit), QLatin1String(credit)).arg(fs));
    dmtest::Exec(d, QStringLiteral("INSERT INTO STATEMENTLINE_INFO (LINEID, UNNPROVIDER, PROVIDERNAME, ASSIGNMENT) "
                                   "VALUES (%1, '190100001', 'ЧУП', 'Оплата')")
                        .arg(900000 + number));
  }
  struct Shown {
    QString caption;
    int rows = -1;
    QString debit, credit, docNumber2;
    QColor dated, footer;
  };
  // Opens the window through its opener with the filter set by `set`; Cancel when `cancel`.
  Shown Open(std::function<void(TfrmRepAccBOStatFilter&)> set, bool cancel = false,
             std::function<void(TfrmRepAccBOStat&)> more = nullptr) {
    Shown shown;
    testsupport::ModalAnswerer modal;
    modal.then([&](QWidget* w) {
      auto* filter = qobject_cast<TfrmRepAccBOStatFilter*>(w);
      ASSERT_TRUE(filter);
      filter->deDBDocDate->SetDate(QDate(2024, 11, 1));
      filter->deDEDocDate->SetDate(QDate(2024, 11, 30));
      set(*filter);
      (cancel ? filter->btnCancel : filter->btnOK)->click();
    });
    if (!cancel)
      modal.then([&](QWidget* w) {
        auto* window = qobject_cast<TfrmRepAccBOStat*>(w);
        ASSERT_TRUE(window);
        shown.caption = window->windowTitle();
        shown.rows = window->ibqRepAccBO.RecordCount();
        TDBGridEh* g = window->dbgMain;
        for (int i = 0; i < g->Columns.Count(); ++i) {
          const QString name = g->Columns[i]->FieldName().toUpper();
          if (name == "DEBITM") shown.debit = g->FooterText(i), shown.footer = g->Columns[i]->Footer.Color;
          if (name == "CREDITM") shown.credit = g->FooterText(i);
        }
        if (!window->ibqRepAccBO.IsEmpty()) {
          window->ibqRepAccBO.First();
          shown.docNumber2 = window->ibqRepAccBO.FieldByName("DOCNUMBER2").AsString();
          TColCellParamsEh params;
          params.Row = 0;
          window->dbgMainGetCellParams(*g->Columns[0], params);
          shown.dated = params.Background;
        }
        if (more) more(*window);
        window->close();
      });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmRepAccBOStat")));
    EXPECT_TRUE(modal.done());
    return shown;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
};

TEST_F(RepAccBOStatTest, TotalsCountTheRowsWithAChapterWhenThereAreSome) {
  Line("2024-11-04", "10", "100.25", "0", 0, 1);
  Line("2024-11-05", "NULL", "50.00", "7.50", 0, 2);
  Line("2024-11-06", "10", "0", "20.00", 1, 3);
  Line("2024-12-02", "10", "999.00", "0", 0, 4);  // after the period
  tdb.database().close();

  EXPECT_EQ(Open([](TfrmRepAccBOStatFilter&) {}, /*cancel=*/true).rows, -1) << "Cancel shows nothing";

  const Shown all = Open([](TfrmRepAccBOStatFilter& f) { EXPECT_TRUE(f.ChBAll->isChecked()); });
  EXPECT_EQ(all.caption, "Выписка из лицевого счета БО c 01.11.2024 по 30.11.2024");
  EXPECT_EQ(all.caption.at(29), QChar(u'c')) << "the Latin letter";
  EXPECT_EQ(all.rows, 3);
  EXPECT_EQ(all.debit, Money(100.25)) << "the row without a chapter is left out";
  EXPECT_EQ(all.credit, Money(20));
  EXPECT_EQ(all.docNumber2, "71 (, 1)");
  EXPECT_EQ(all.dated, QColor(255, 251, 240));
  EXPECT_EQ(all.footer, QColor(255, 255, 235));

  const Shown budget = Open([](TfrmRepAccBOStatFilter& f) { f.ChBBudget->setChecked(true); });
  EXPECT_EQ(budget.rows, 2) << "FS 0";
  EXPECT_EQ(budget.debit, Money(100.25));
  EXPECT_EQ(budget.credit, Money(0));

  const Shown none = Open([](TfrmRepAccBOStatFilter& f) { f.edDOrganization->setText("4243"); });
  EXPECT_EQ(none.rows, 0);
  EXPECT_EQ(none.debit, Money(0));
  EXPECT_EQ(none.caption, "Выписка из лицевого счета БО c 01.11.2024 по 30.11.2024");
}

TEST_F(RepAccBOStatTest, WithoutChaptersEveryRowCounts) {
  Line("2024-11-04", "NULL", "10.00", "1.00", 2, 1);
  Line("2024-11-05", "NULL", "20.00", "2.00", 2, 2);
  tdb.database().close();
  const Shown shown = Open([](TfrmRepAccBOStatFilter& f) {
    f.grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/rep_acc_bo_stat_filter.png"));
  }, false, [](TfrmRepAccBOStat& w) {
    w.grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/rep_acc_bo_stat.png"));
  });
  EXPECT_EQ(shown.debit, Money(30));
  EXPECT_EQ(shown.credit, Money(3));
}

TEST_F(RepAccBOStatTest, FundKindsFollowTheBudget) {
  struct Case {
    int budget;
    bool budgetFunds, go, bo;
  };
  for (const Case c : {Case{1, true, false, false}, Case{7, false, true, true}}) {
    dm->Budget = c.budget;
    auto f = CreateForm<TfrmRepAccBOStatFilter>();
    EXPECT_EQ(f->ChBBudget->isEnabled(), c.budgetFunds) << c.budget;
    EXPECT_EQ(f->ChBVBS_GO->isEnabled(), c.go) << c.budget;
    EXPECT_EQ(f->ChBVBS_BO->isEnabled(), c.bo) << c.budget;
    EXPECT_EQ(f->GetFundKind(), -1);
    f->ChBVBS_BO->setChecked(true);
    EXPECT_EQ(f->GetFundKind(), 2);
    f->ChBVBS_GO->setChecked(true);
    EXPECT_EQ(f->GetFundKind(), 1);
    // Letters are swallowed in the number edits.
    QTest::keyClicks(f->edDChapter, "1x0");
    EXPECT_EQ(f->edDChapter->text(), "10");
  }
}

TEST_F(RepAccBOStatTest, TheSavedTableHasNoFooterAndPlainAccounts) {
  Line("2024-11-04", "10", "100.25", "0", 0, 1);
  tdb.database().close();
  const QString file = dir.file(QStringLiteral("statement.csv"));
  testsupport::FileDialogAnswerer files;
  int footersAfter = -1;
  QString accountAfter;
  Open([](TfrmRepAccBOStatFilter&) {}, false, [&](TfrmRepAccBOStat& w) {
    files.choose(file, 2);
    w.acExportExecute();
    footersAfter = w.dbgMain->FooterRowCount();
    accountAfter = w.ibqRepAccBO.FieldByName("ACCOUNTPROVIDER").DisplayText();
    // A failed export (a folder that is not there) gives the grid back as it was too.
    files.choose(dir.file(QStringLiteral("missing/statement.csv")), 2);
    testsupport::MessageBoxAnswerer boxes;
    w.acExportExecute();
    EXPECT_EQ(w.dbgMain->FooterRowCount(), 1);
    EXPECT_EQ(w.ibqRepAccBO.FieldByName("ACCOUNTPROVIDER").DisplayText(), accountAfter);
  });
  EXPECT_EQ(footersAfter, 1);
  EXPECT_NE(accountAfter, "BY20AKBB30120000000000000001") << "the grid groups the account";
  ASSERT_FALSE(files.asked().isEmpty());
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "the export was written";
  const QString text = QString::fromLatin1(out.readAll());
  EXPECT_TRUE(text.contains("BY20AKBB30120000000000000001")) << text.toStdString();
  EXPECT_TRUE(text.contains("153001749"));
  EXPECT_EQ(text.count(Money(100.25)), 1) << "the row's debit, and no footer row\n" << text.toStdString();
}

TEST_F(RepAccBOStatTest, TheDefaultLayoutGivesTheGridItsColumns) {
  Line("2024-11-04", "10", "100.25", "0", 0, 1);
  tdb.database().close();
  // The columns file as "Загрузить настройки по умолчанию" writes it from the default lists.
  TDMContractsAddInfo lists(*dm);
  TStringsItem* defaults = lists.ListCol.FindList("DefColumns1");
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->List.contains("DEBITM=96, 'Дебет', ',0.00',Sum,R,4,V,"));
  WriteFileAtomically(ColumnsIniPath, win1251::fromUnicode(defaults->List.join("\r\n") + "\r\n"));
  QStringList shown;
  QString debitTitle;
  bool docNumberShown = false;
  QString debit;
  Open([](TfrmRepAccBOStatFilter&) {}, false, [&](TfrmRepAccBOStat& w) {
    for (const auto& c : w.dbgMain->Columns) {
      if (c->Visible()) shown << c->FieldName().toUpper();
      if (c->FieldName().toUpper() == "DEBITM") debitTitle = c->Title.Caption;
      if (c->FieldName().toUpper() == "DOCNUMBER") docNumberShown = c->Visible();
    }
    for (int i = 0; i < w.dbgMain->Columns.Count(); ++i)
      if (w.dbgMain->Columns[i]->FieldName().toUpper() == "DEBITM") debit = w.dbgMain->FooterText(i);
  });
  ASSERT_GE(shown.size(), 3);
  EXPECT_EQ(shown.mid(0, 3), QStringList({"BANKCODEPROVIDER", "ACCOUNTPROVIDER", "VIEWOPERATION"}));
  EXPECT_FALSE(shown.contains("FS"));
  EXPECT_FALSE(docNumberShown);
  EXPECT_EQ(debitTitle, "Дебет");
  EXPECT_EQ(debit, Money(100.25)) << "the window's own sum in place of the layout's";
}

}  // namespace
