// The contracts' execution by classification: the example of two contracts under one plan, the
// grand total's annual plan with equal plans, the two groupings and their layouts, and the
// footer's sums.
#include <QFile>

#include "core/app_settings.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/grid_model.h"
#include "reference/contract_class.h"
#include "reference/plan_windows_test_helpers.h"

namespace {

class ContractClassTest : public PlanWindowsTest {
 protected:
  void SetUp() override {
    PlanWindowsTest::SetUp();
    // Only this test's contracts.
    Exec("delete from CONTRACTS");
  }
  // A plan of 100 for the classification chapter 8, 9-1-1-<paragraph>, article 1-30-<item>.
  void Plan(int paragraph, int item, double amount = 100) {
    Exec(QStringLiteral("insert into CLASS_PLAN (SETID, FINID, OWNERID, ORGANIZATION, SOURCE, CHAPTER, SECTION, SUBSECTION, "
                        "DVIEW, PARAGRAPH, PROGRAM, SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, QUARTER1) values (2, 90100, "
                        "190000001, 1001, 0, 8, 9, 1, 1, %1, 0, 0, 1, 30, %2, %3)")
             .arg(paragraph)
             .arg(item)
             .arg(amount));
  }
  // A contract of that sum with one line of the classification and an executed payment.
  void Contract(int id, const char* number, int paragraph, int item, double sum, double executed) {
    Exec(QStringLiteral("insert into CONTRACTS (ID, SETID, FINID, OWNERID, SYSNUM, CONTRNUM, ORGANIZATION, CURSUM, "
                        "CUROSTSUM, BANKCODEPROVIDER, ACCOUNTPROVIDER) values (%1, 2, 90100, 190000001, %1, '%2', 1001, %3, "
                        "%4, '153001749', 'BY48AKBB30120000000000000001')")
             .arg(id)
             .arg(QLatin1String(number))
             .arg(sum)
             .arg(sum - executed));
    Exec(QStringLiteral("insert into CONTRACTITEMS (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, OSTATOK) values (%1, 8, 9, 1, 1, %2, 0, 0, 1, 30, "
                        "%3, %4, %5)")
             .arg(id)
             .arg(paragraph)
             .arg(item)
             .arg(sum)
             .arg(sum - executed));
    Exec(QStringLiteral("insert into CONTRACTPAYMENTS (MASTERID, STATEDOCCODE, CURSUM) values (%1, 9, %2)").arg(id).arg(executed));
  }
  TFormPtr<TfrmContractClass> Shown() {
    auto w = CreateForm<TfrmContractClass>();
    w->show();
    return w;
  }
  // The rows as "GROUPCODE|CONTRNUM|<field>" for the fields asked.
  static QStringList Rows(TfrmContractClass& w, std::initializer_list<const char*> fields) {
    QStringList rows;
    data::Query& q = w.ibqMain;
    for (int r = 0; r < q.ViewRowCount(); ++r) {
      QStringList cells{q.ViewValue(r, q.FieldByName("GROUPCODE")).toString(),
                        q.ViewValue(r, q.FieldByName("CONTRNUM")).toString()};
      for (const char* f : fields) {
        const data::Field& field = q.FieldByName(QLatin1String(f));
        const QVariant v = q.ViewValue(r, field);
        cells << (v.isNull() ? QStringLiteral("-")
                             : data::IsExactNumberType(field.DataType()) ? QString::number(double(v.toLongLong()) / 10000.0)
                                                                         : v.toString());
      }
      rows << cells.join(u'|');
    }
    return rows;
  }
  static double Sum(const TfrmContractClass& w, const char* field) {
    for (size_t i = 0; i < TfrmContractClass::kSumFields.size(); ++i)
      if (qstrcmp(TfrmContractClass::kSumFields[i], field) == 0) return double(w.FooterSums()[i]);
    return -1;
  }
  static QString ShownText(TfrmContractClass& w, int row, const char* field) {
    GridModel* m = w.dbgMain->model();
    for (int i = 0; i < m->columnCount(); ++i)
      if (m->columnAt(i)->FieldName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
        return m->data(m->index(row, i)).toString();
    return QStringLiteral("<no column>");
  }
};

TEST_F(ContractClassTest, TwoContractsUnderOnePlanGiveTheSubtotalAndTheFooterOfThePart) {
  Plan(1, 1);
  Contract(1, "1/A", 1, 1, 30, 10);
  Contract(2, "2/A", 1, 1, 50, 20);
  auto w = Shown();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Исполнение договоров на 05-03-%1").arg(clock.now().date().year()));
  EXPECT_EQ(w->Grouping(), "GrClass");
  QStringList rows = Rows(*w, {"PLANSUM2", "CONTRSUM", "BANKSUM", "BANKALLSUM", "PLANOSTSUM2", "PLANOSTSUM3", "PROVIDERNAME"});
  ASSERT_EQ(rows.size(), 4) << LastBox().toStdString();
  if (rows[0] > rows[1]) rows.swapItemsAt(0, 1);  // the two lines of one classification in either order
  EXPECT_EQ(rows,
            (QStringList{"1|1/A|-|30|10|10|-|-|ОАО \"Энергосбыт\"", "1|2/A|-|50|20|20|-|-|ОАО \"Энергосбыт\"",
                         "2|Итого по бюдж. кл|100|80|30|30|70|20|-", "3|Итого:|100|80|30|30|70|20|-"}));
  EXPECT_DOUBLE_EQ(Sum(*w, "CONTRSUM"), 80);
  EXPECT_DOUBLE_EQ(Sum(*w, "PLANSUM2"), 100) << "from the subtotal, not doubled by the grand total";
  EXPECT_DOUBLE_EQ(Sum(*w, "PLANOSTSUM3"), 20);
  TColumnEh* plan = TDMMnuGrdEh::FindColumn(w->dbgMain, "PLANSUM2");
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->Title.Caption, "Годовой план");
  EXPECT_EQ(plan->Footer.Color, QColor(255, 255, 235));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, "PLANOSTSUM2")->Title.Caption, "Остаток неосвоенных плановых назначений ");
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, "TOTALSUM")->Visible());
  EXPECT_EQ(ShownText(*w, 0, "CHAPTER"), "8");
  EXPECT_EQ(ShownText(*w, 3, "CHAPTER"), "") << "the grand total's chapter 9999 shows empty";
  EXPECT_EQ(ShownText(*w, 2, "PLANSUM2"), "100,00");
  TColCellParamsEh p;
  for (int row : {2, 3}) {
    p.Row = row;
    plan->OnGetCellParams(*plan, false, p);
    EXPECT_EQ(p.Foreground, row == 2 ? QColor(Qt::blue) : QColor(Qt::red));
  }
  EXPECT_TRUE(w->grab().save(Shots() + "/contract_class.png"));
}

TEST_F(ContractClassTest, EqualPlansOfTwoClassificationsBothCountInTheGrandTotal) {
  Plan(1, 1);
  Plan(1, 2);
  Contract(1, "1/A", 1, 1, 30, 10);
  Contract(2, "2/A", 1, 1, 50, 20);
  Contract(3, "3/B", 1, 2, 40, 0);
  auto w = Shown();
  const QStringList rows = Rows(*w, {"PLANSUM", "PLANSUM2", "PLANOSTSUM2", "PLANOSTSUM3"});
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows.last(), "3|Итого:|300|200|170|80")
      << "each classification's plan once; the hidden PLANSUM counts it per contract line";
  EXPECT_DOUBLE_EQ(Sum(*w, "PLANSUM2"), 200) << "the footer agrees with the grand total";

  // Plans that differ give the Part's sums as they were.
  Exec("update CLASS_PLAN set QUARTER1 = 60 where CHAPTER = 8 and ITEM = 2");
  w->acRefresh->trigger();
  EXPECT_EQ(Rows(*w, {"PLANSUM", "PLANSUM2"}).last(), "3|Итого:|260|160");
}

TEST_F(ContractClassTest, EachGroupingKeepsItsOwnLayoutAndTheSwitchClearsTheColumnFilters) {
  Plan(1, 1);
  Plan(2, 2);
  Contract(1, "1/A", 1, 1, 30, 10);
  Contract(2, "2/B", 2, 2, 50, 20);
  QFile columns(ColumnsIniPath);
  ASSERT_TRUE(columns.open(QIODevice::WriteOnly));
  columns.close();
  auto w = Shown();
  TDMMnuGrdEh::FindColumn(w->dbgMain, "REASON")->SetVisible(false);
  w->acFilter->setChecked(true);
  w->acFilterExecute();
  ASSERT_TRUE(w->dbgMain->STFilter.Visible());

  w->acGrParagraph->trigger();
  EXPECT_EQ(w->Grouping(), "GrParagraph");
  EXPECT_TRUE(w->acGrParagraph->isChecked());
  EXPECT_FALSE(w->dbgMain->STFilter.Visible()) << "the filter row is hidden and cleared";
  EXPECT_EQ(Rows(*w, {"CHAPTER", "PARAGRAPH", "PLANSUM2"}),
            (QStringList{"1|1/A|-|1|-", "2|Итого по ПАР. 1|-|1|100", "1|2/B|-|2|-", "2|Итого по ПАР. 2|-|2|100",
                         "3|Итого:|-|9999|200"}));
  EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, "REASON")->Visible()) << "the paragraph's own layout";
  TDMMnuGrdEh::FindColumn(w->dbgMain, "PROVIDERNAME")->SetVisible(false);
  EXPECT_TRUE(w->grab().save(Shots() + "/contract_class_paragraph.png"));

  w->acGrClass->trigger();
  EXPECT_EQ(w->Grouping(), "GrClass");
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, "REASON")->Visible()) << "the classification's layout again";
  EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, "PROVIDERNAME")->Visible());
  w->acGrParagraph->trigger();
  EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, "REASON")->Visible());
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, "PROVIDERNAME")->Visible());
}

TEST(ContractClassFooter, WithoutContractLinesEveryRowAddsAllElevenAmounts) {
  testsupport::EnsureApplication();
  data::MemTable t;
  t.AddFieldDef(QStringLiteral("GROUPCODE"), data::FieldType::String, 2);
  for (const char* f : TfrmContractClass::kSumFields) t.AddFieldDef(QLatin1String(f), data::FieldType::Float);
  t.CreateTable();
  t.Open();
  auto row = [&](const char* code, double base) {
    t.Append();
    t.FieldByName("GROUPCODE").SetAsString(QLatin1String(code));
    for (size_t i = 0; i < TfrmContractClass::kSumFields.size(); ++i)
      if (i != 3) t.FieldByName(QLatin1String(TfrmContractClass::kSumFields[i])).SetAsFloat(base + double(i));
    t.Post();
  };
  row("2", 10);
  row("3", 100);
  t.SetRecNo(1);
  TfrmContractClass::Sums sums = TfrmContractClass::ComputeFooterSums(t);
  for (size_t i = 0; i < sums.size(); ++i)
    EXPECT_DOUBLE_EQ(double(sums[i]), i == 3 ? 0.0 : 110.0 + 2.0 * double(i)) << TfrmContractClass::kSumFields[i];
  EXPECT_EQ(t.RecNo(), 1) << "the current row is kept";
  EXPECT_FALSE(t.ControlsDisabled());

  // With a line among them, the lines give the contract amounts and the subtotals the plan's.
  row("1", 1000);
  sums = TfrmContractClass::ComputeFooterSums(t);
  const QStringList plan = {"PLANOSTSUM2", "PLANOSTSUM3", "PLANSUM2"};
  for (size_t i = 0; i < sums.size(); ++i) {
    const bool ofPlan = plan.contains(QLatin1String(TfrmContractClass::kSumFields[i]));
    EXPECT_DOUBLE_EQ(double(sums[i]), i == 3 ? 0.0 : (ofPlan ? 10.0 : 1000.0) + double(i)) << TfrmContractClass::kSumFields[i];
  }
}

}  // namespace
