// The plans window over the demo plans in a test database: its tabs per budget, the parameters
// its procedures get with and without "Отбор планов", the remainders of the off-budget funds,
// and the statistics of the current remainder row.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/grid_model.h"
#include "reference/plan_windows_test_helpers.h"
#include "reference/plans.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/modal_answerer.h"

namespace {

// SetId;FinId;Chapter;Organization;Section;SubSection;DView;Paragraph;Program;SubProgram;Article;
// SubArticle;Item;OwnerId;Source, as the overlay records them.
QString Args(const QString& classification, const QString& source = QStringLiteral("-1")) {
  return QStringLiteral("2;90100;") + classification + QStringLiteral(";190000001;") + source;
}
const QString kNoCondition = QStringLiteral("-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;-1");

QStringList TabTexts(const TfrmPlan& w) {
  QStringList texts;
  for (int i = 0; i < w.tbcMain->count(); ++i) texts << w.tbcMain->tabText(i);
  return texts;
}

TColumnEh* Column(TDBGridEh* grid, const char* field) { return TDMMnuGrdEh::FindColumn(grid, QLatin1String(field)); }

class PlanTest : public PlanWindowsTest {
 protected:
  TFormPtr<TfrmPlan> Shown() {
    auto w = CreateForm<TfrmPlan>();
    w->show();
    return w;
  }
  // The off-budget remainders as "Group/VBSGO/VBSBO" rows.
  static QStringList OffBudget(TfrmPlan& w) {
    QStringList rows;
    for (w.MemTOst.First(); !w.MemTOst.Eof(); w.MemTOst.Next()) {
      QStringList cells;
      for (const char* f : {"Group", "VBSGO", "VBSBO"}) {
        const data::Field& field = w.MemTOst.FieldByName(QLatin1String(f));
        if (field.IsNull()) cells << QStringLiteral("-");
        else if (field.DataType() == data::FieldType::Currency) cells << QString::number(double(field.AsCurrency()) / 10000.0, 'f', 2);
        else cells << field.AsString();
      }
      rows << cells.join(u'/');
    }
    return rows;
  }
};

TEST_F(PlanTest, TheTabsFollowTheBudgetAndTheProceduresGetNoConditionWithoutAFilter) {
  {
    auto w = Shown();
    EXPECT_EQ(w->windowTitle(), "Планы, финансирование, остатки");
    EXPECT_EQ(TabTexts(*w), (QStringList{"План", "История планов", "Финансирование", "Остатки",
                                         "Остатки внебюджетных средств"}));
    w->UpdateActions();
    EXPECT_TRUE(w->acSqlFilter->isEnabled());
    EXPECT_EQ(w->GetMainDataSet(), &w->ibqPlan);
    EXPECT_EQ(LastCall("SP_V_PLAN"), Args(kNoCondition)) << "the current finance body, -1 for the rest";
    ASSERT_TRUE(w->ibqPlan.Active());
    EXPECT_GT(w->ibqPlan.RecordCount(), 0);
    EXPECT_TRUE(Column(w->dbgMain, "Grp")->Visible());
    EXPECT_EQ(Column(w->dbgMain, "QUARTER1")->Title.Caption, "1 квартал");
    EXPECT_EQ(w->PrintTitle, "План");
    EXPECT_TRUE(w->grab().save(Shots() + "/plans.png"));

    w->tbcMain->setCurrentIndex(2);
    EXPECT_EQ(LastCall("SP_V_PAYMENTSUM_FIN_FS"), Args(kNoCondition) + QStringLiteral(";0")) << "FS 0";
    EXPECT_FALSE(w->ibqPlan.Active()) << "the tab left closes its query";
    EXPECT_EQ(w->PrintTitle, "Финансирование");
  }
  dm->Budget = 7;
  {
    auto w = Shown();
    EXPECT_EQ(TabTexts(*w), QStringList{"Остатки внебюджетных средств"});
    w->UpdateActions();
    EXPECT_FALSE(w->acSqlFilter->isEnabled());
    EXPECT_EQ(w->GetMainDataSet(), &w->MemTOst);
    EXPECT_TRUE(Calls("SP_V_PLAN").size() == 1) << "no plan is read for budget 7";
  }
  dm->Budget = 5;
  {
    auto w = Shown();
    for (int tab : {0, 1, 2, 3}) {
      w->tbcMain->setCurrentIndex(tab);
      ASSERT_NE(Column(w->dbgMain, "Grp"), nullptr);
      EXPECT_FALSE(Column(w->dbgMain, "Grp")->Visible()) << "tab " << tab;
    }
  }
}

TEST_F(PlanTest, AConfirmedFilterReachesEveryTabAndTheHistoryShowsALoadDateOnce) {
  auto w = Shown();
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* shown) {
    auto* f = qobject_cast<TfrmPlanFilter*>(shown);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Отбор планов");
    EXPECT_EQ(f->cbFinId->currentText(), "90100");
    // Letters go nowhere; Enter moves on to the next editor.
    f->edChapter->setFocus();
    QTest::keyClicks(f->edChapter, "1x0");
    QTest::keyClick(f->edChapter, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->edSection);
    QTest::keyClicks(f->edArticle, "1");
    f->cbSource->setCurrentIndex(f->cbSource->findData(0));
    f->btnOK->click();
  });
  w->acSqlFilter->trigger();
  EXPECT_TRUE(modal.done());
  const QString chosen = QStringLiteral("10;-1;-1;-1;-1;-1;-1;-1;1;-1;-1");
  EXPECT_EQ(LastCall("SP_V_PLAN").toStdString(), Args(chosen, "0").toStdString());
  w->tbcMain->setCurrentIndex(1);
  EXPECT_EQ(LastCall("SP_V_PLANHIST").toStdString(), Args(chosen, "0").toStdString());
  w->tbcMain->setCurrentIndex(3);
  EXPECT_EQ(LastCall("SP_V_OST_FS").toStdString(), Args(chosen, "0").toStdString());
  w->tbcMain->setCurrentIndex(0);
  EXPECT_EQ(Calls("SP_V_PLAN").size(), 3) << "shown, refreshed, and the tab again";
  EXPECT_EQ(LastCall("SP_V_PLAN").toStdString(), Args(chosen, "0").toStdString());

  // Two loads of the plan, each load date once at the head of its lines.
  w->tbcMain->setCurrentIndex(1);
  ASSERT_TRUE(w->ibqPlanHist.Active());
  TColumnEh* date = Column(w->dbgMain, "DATELOAD");
  ASSERT_NE(date, nullptr);
  EXPECT_TRUE(date->HideDuplicates);
  GridModel* m = w->dbgMain->model();
  int col = -1;
  for (int i = 0; i < m->columnCount(); ++i)
    if (m->columnAt(i) == date) col = i;
  ASSERT_GE(col, 0);
  const data::Field& loaded = w->ibqPlanHist.FieldByName("DATELOAD");
  ASSERT_EQ(w->ibqPlanHist.ViewValue(0, loaded), w->ibqPlanHist.ViewValue(1, loaded));
  EXPECT_FALSE(m->data(m->index(0, col)).toString().isEmpty());
  EXPECT_TRUE(m->data(m->index(1, col)).toString().isEmpty()) << "the same load date as the row above";
  EXPECT_TRUE(w->grab().save(Shots() + "/plans_history.png"));
}

TEST_F(PlanTest, RowsAreColouredByTheirLevelAndTheMemoryTableTakesNoFilterItems) {
  auto w = Shown();
  const data::Field& level = w->ibqPlan.FieldByName("GROUPINGLEVEL");
  QMap<int, QColor> seen;
  TColumnEh* allYear = Column(w->dbgMain, "ALLYEAR");
  TColumnEh* chapter = Column(w->dbgMain, "CHAPTER");
  ASSERT_TRUE(allYear && chapter);
  for (int r = 0; r < w->ibqPlan.ViewRowCount(); ++r) {
    TColCellParamsEh p;
    p.Row = r;
    chapter->OnGetCellParams(*chapter, false, p);
    seen[w->ibqPlan.ViewValue(r, level).toInt()] = p.Foreground;
    EXPECT_FALSE(p.Background.isValid());
    TColCellParamsEh cream;
    cream.Row = r;
    allYear->OnGetCellParams(*allYear, false, cream);
    EXPECT_EQ(cream.Background, QColor(255, 251, 240));
  }
  EXPECT_EQ(seen.value(3), QColor(Qt::red));
  EXPECT_EQ(seen.value(2), QColor(Qt::blue));
  EXPECT_EQ(seen.value(1), QColor(Qt::blue));

  w->tbcMain->setCurrentIndex(4);
  ASSERT_EQ(w->GetMainDataSet(), &w->MemTOst);
  w->dbgMain->OnEnter(*w->dbgMain);
  w->dbgMain->setFocus();
  DMMnuGrdEh->CurrentGrid = w->dbgMain;
  QMetaObject::invokeMethod(DMMnuGrdEh->PopMnuGrd, "aboutToShow", Qt::DirectConnection);
  EXPECT_FALSE(DMMnuGrdEh->NAddFilter->isEnabled());
  EXPECT_FALSE(DMMnuGrdEh->NClearFilter->isEnabled());
  EXPECT_TRUE(w->grab().save(Shots() + "/plans_offbudget.png"));
}

TEST_F(PlanTest, OffBudgetRemaindersComeOnePerGroupThenTheBoFundsAndNeverEmpty) {
  // Organisation 1002 with two groups and none of its own documents.
  Exec("insert into VBSGROUP (SETID, ORGANIZATION, VBSGRP, CPB, ISDOHOD) values (2, 1002, 5, 3003, 0)");
  dm->Organization = 1002;
  {
    auto w = CreateForm<TfrmPlan>();
    EXPECT_EQ(OffBudget(*w), (QStringList{"4/0.00/-", "5/0.00/-", "-/-/0.00"}));
  }
  // Organisation 1001: the demo statement, whose refused payment and ВБС БО payment in state 6
  // do not count.
  dm->Organization = 1001;
  auto w = CreateForm<TfrmPlan>();
  EXPECT_EQ(OffBudget(*w), (QStringList{"1/9500.00/-", "2/3000.00/-", "3/0.00/-", "-/-/6750.00"}));
}

TEST_F(PlanTest, EachRuleOfTheOffBudgetStatementsCountsAsThePartSays) {
  Exec("delete from EXTRABUDGETDOCS");
  const QDate today = clock.now().date();
  const struct {
    const char* name;
    int fs, opertype;
    QVariant state;
    QDate registered, fact;
    bool counts;
  } cases[] = {
      {"a receipt of the group", 1, 9, {}, today, {}, true},
      {"Opertype 18", 1, 18, {}, today, {}, true},
      {"Opertype 7 whatever its state", 1, 7, 12, today, {}, true},
      {"Opertype 5 in state 9", 1, 5, 9, today, {}, true},
      {"Opertype 5 refused (11)", 1, 5, 11, today, {}, false},
      {"Opertype 4 in state 2", 1, 4, 2, today, {}, true},
      {"Opertype 4 in state 9", 1, 4, 9, today, {}, false},
      {"Opertype 15 executed today", 1, 15, {}, QDate(), today, true},
      {"Opertype 15 executed yesterday", 1, 15, {}, QDate(), today.addDays(-1), false},
      {"registered after today", 1, 9, {}, today.addDays(1), {}, false},
      {"Opertype 1 counts only for ВБС БО", 1, 1, 9, today, {}, false},
      {"ВБС БО: Opertype 16", 2, 16, {}, today, {}, true},
      {"ВБС БО: Opertype 2 in state 9", 2, 2, 9, today, {}, true},
      {"ВБС БО: Opertype 4 in state 13", 2, 4, 13, today, {}, false},
      {"ВБС БО: Opertype 15 executed today", 2, 15, {}, QDate(), today, true},
      {"ВБС БО: Opertype 9 counts only for a group", 2, 9, {}, today, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("delete from EXTRABUDGETDOCS");
    db::Transaction t(dm->IBDB);
    db::Statement s(t, QStringLiteral(
                           "insert into EXTRABUDGETDOCS (SETID, FINID, OWNERID, UNK, VBSGRP, FS, OPERTYPE, STATEDOCCODE, "
                           "SUMBR, DOCDATE, DATEREGISTR, DATEFACT) values (2, 90100, 190000001, '1001', :G, :FS, :OP, :ST, "
                           "123.456, :DD, :DR, :DF)"));
    s.param(QStringLiteral("G")).setValue(c.fs == 1 ? QVariant(1) : QVariant());
    s.param(QStringLiteral("FS")).setInt(c.fs);
    s.param(QStringLiteral("OP")).setInt(c.opertype);
    s.param(QStringLiteral("ST")).setValue(c.state);
    s.param(QStringLiteral("DD")).setDate(today.addDays(-3));
    s.param(QStringLiteral("DR")).setValue(c.registered.isValid() ? QVariant(c.registered) : QVariant());
    s.param(QStringLiteral("DF")).setValue(c.fact.isValid() ? QVariant(c.fact) : QVariant());
    s.execute();
    t.commit();
    auto w = CreateForm<TfrmPlan>();
    const QString sum = c.counts ? QStringLiteral("123.46") : QStringLiteral("0.00");
    const QStringList rows = OffBudget(*w);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("1/") + (c.fs == 1 ? sum : QStringLiteral("0.00")) + QStringLiteral("/-"));
    EXPECT_EQ(rows[3], QStringLiteral("-/-/") + (c.fs == 2 ? sum : QStringLiteral("0.00")));
  }
}

TEST_F(PlanTest, AStatementWithTheNewFieldsCountsAndOneWithoutThemLoadsAsBefore) {
  Exec("delete from EXTRABUDGETDOCS");
  const QString day = clock.now().date().toString(Qt::ISODate);
  // The fields a statement brings bind by name; those it lacks stay null.
  Exec(QStringLiteral("execute procedure MAIL_LOADEXTRABUDGET_FS (2, 90100, '190000001', '1001', 9, '%1', 7, 190000001, "
                      "0, 250.00, 2, 1, '%1', null, null)")
           .arg(day));
  Exec(QStringLiteral("execute procedure MAIL_LOADEXTRABUDGET_FS (2, 90100, '190000001', '1001', 16, '%1', 7, 190000001, 0)")
           .arg(day));
  EXPECT_EQ(Count("select count(*) from EXTRABUDGETDOCS"), 2);
  EXPECT_EQ(Count("select count(*) from VT_EXTRABUDGETDOCS_FS where SUMBR is null and FS is null"), 1);
  auto w = CreateForm<TfrmPlan>();
  EXPECT_EQ(OffBudget(*w), (QStringList{"1/0.00/-", "2/250.00/-", "3/0.00/-", "-/-/0.00"}));
}

TEST_F(PlanTest, TheStatisticsFollowTheCurrentRemainderRow) {
  auto w = Shown();
  w->UpdateActions();
  EXPECT_FALSE(w->acShowStat->isEnabled()) << "on the plan";
  w->tbcMain->setCurrentIndex(3);
  w->UpdateActions();
  EXPECT_TRUE(w->acShowStat->isEnabled()) << "on the remainders";
  EXPECT_FALSE(w->pcStat->isVisible());
  w->acShowStat->trigger();
  EXPECT_TRUE(w->pcStat->isVisible());
  ASSERT_TRUE(w->ibqStatBudget.Active());
  ASSERT_TRUE(w->ibqStatVbs.Active());

  // The first rows: the article's total, the subarticle's, then a line.
  QStringList budget, vbs, kind9;
  for (int r = 1; r <= 3; ++r) {
    w->ibqOst.SetRecNo(r);
    ASSERT_TRUE(w->ibqStatBudget.Active()) << r;
    ASSERT_TRUE(w->ibqStatVbs.Active()) << r;
    budget << LastCall("SP_GETOSTATOKPLANINFO_FS");
    vbs << LastCall("SP_GETOSTATOK_VBS_INFO");
    ASSERT_TRUE(w->ibqStatBudget.Locate("KIND", 9));
    QStringList q;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_DOUBLE_EQ(w->ibqStatBudget.FieldByName(QStringLiteral("Q%1").arg(i)).AsFloat(),
                       w->ibqOst.FieldByName(QStringLiteral("QUARTER%1").arg(i)).AsFloat());
    }
    ASSERT_TRUE(w->ibqStatBudget.Locate("KIND", 1));
    EXPECT_DOUBLE_EQ(w->ibqStatBudget.FieldByName("Q1").AsFloat(), w->ibqStatBudget.FieldByName("QUARTER1").AsFloat())
        << "other rows show their own quarters";
  }
  // SetId;FinId;Chapter;Organization;Section;...;Item;OwnerId(;FS)
  EXPECT_EQ(budget, (QStringList{"2;90100;10;1001;9;1;1;1;0;0;1;<null>;<null>;190000001",
                                 "2;90100;10;1001;9;1;1;1;0;0;1;10;<null>;190000001",
                                 "2;90100;10;1001;9;1;1;1;0;0;1;10;3;190000001"}));
  EXPECT_EQ(vbs, (QStringList{"2;90100;10;1001;9;1;1;1;0;0;1;-1;-1;190000001;2",
                              "2;90100;10;1001;9;1;1;1;0;0;1;10;-1;190000001;2",
                              "2;90100;10;1001;9;1;1;1;0;0;1;10;3;190000001;2"}));
  EXPECT_EQ(w->dbgStatBudget->Columns.Count() > 0, true);
  EXPECT_EQ(Column(w->dbgStatBudget, "KINDNAME")->Title.Caption, "Наименование");
  EXPECT_EQ(Column(w->dbgStatBudget, "Q1")->Title.Caption, "1 квартал");
  EXPECT_EQ(Column(w->dbgStatVbs, "QUARTER1")->Footer.Color, QColor(255, 255, 235));
  EXPECT_TRUE(w->grab().save(Shots() + "/plans_statistics.png"));

  w->acShowStat->trigger();
  EXPECT_FALSE(w->pcStat->isVisible());
  EXPECT_FALSE(w->ibqStatBudget.Active());
  EXPECT_FALSE(w->ibqStatVbs.Active());
}

TEST_F(PlanTest, AFailingProcedureIsReportedAndItsTabStaysEmpty) {
  Exec("insert into TEST_PROC_RESULT (PROC_NAME, ERROR_TEXT) values ('SP_V_PLAN', 'План не получен')");
  auto w = Shown();
  EXPECT_FALSE(w->ibqPlan.Active());
  EXPECT_TRUE(LastBox().contains("План не получен")) << LastBox().toStdString();
  w->tbcMain->setCurrentIndex(1);
  EXPECT_TRUE(w->ibqPlanHist.Active()) << "the other tabs still open";
}

TEST_F(PlanTest, TheMainWindowsCommandsOpenTheWindowsByName) {
  RegisterReferenceWindows();
  for (const char* name : {"TfrmPlan", "TfrmReserv", "TfrmContractClass"}) {
    testsupport::ModalAnswerer modal;
    QString opened;
    modal.then([&](QWidget* shown) {
      opened = shown->metaObject()->className();
      static_cast<QDialog*>(shown)->reject();
    });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QLatin1String(name)));
    EXPECT_EQ(opened, QLatin1String(name));
  }
}

}  // namespace
