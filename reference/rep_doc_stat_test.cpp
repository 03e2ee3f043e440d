// The register of payment documents with sums over payment documents of one organisation in a
// test database: its first list, its footer sums, colours, filter and export.
#include <gtest/gtest.h>

#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "common/format.h"
#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "data/memtable.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/all_docs_filter.h"
#include "reference/reference_windows.h"
#include "reference/rep_doc_stat.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

class RepDocStatTest : public ::testing::Test {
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
    grids = std::make_unique<TDMMnuGrdEh>();
    RegisterReferenceWindows();
  }
  void TearDown() override {
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  void Exec(const QString& sql) { dmtest::Exec(dm->IBDB, sql); }
  // A payment document of organisation 4242 with its classification lines (paragraphs, -1 none).
  void Doc(int id, int finId, int state, const char* amount, std::initializer_list<int> paragraphs) {
    Exec(QStringLiteral("INSERT INTO PAYMENTDOC (ID, SETID, FINID, OWNERID, ORGANIZATION, DOCNUMBER, PERSONALNUMBER, "
                        "DOCDATE, DOCCODE, ALLSUMM, MASKFS, STATEDOCCODE, USERNAME, NAMEPROVIDER) VALUES (%1, %2, %3, "
                        "190000001, 4242, %1, 7, CURRENT_DATE, 3, %4, 1, %5, 'MAIN', 'ЧУП')")
             .arg(id).arg(dm->SetId).arg(finId).arg(QLatin1String(amount)).arg(state));
    int line = 0;
    for (int p : paragraphs) {
      Exec(QStringLiteral("INSERT INTO PAYMENTDOCSCORES (ID, MASTERID, CHAPTER, ARTICLE, PARAGRAPH, TOTALSUM) "
                          "VALUES (%1, %2, 10, %3, %4, 1)")
               .arg(id * 10 + line).arg(id).arg(line + 1).arg(p < 0 ? QStringLiteral("NULL") : QString::number(p)));
      ++line;
    }
  }
  // Opens the register through its opener; the filter narrowed to organisation 4242 and then
  // `set`; `more` looks at the window before it closes.
  void Open(std::function<void(TfrmAllDocsFilter&)> set, std::function<void(TfrmRepDocStat&)> more, bool cancel = false) {
    testsupport::ModalAnswerer modal;
    modal.then([&, set](QWidget* w) {
      auto* filter = qobject_cast<TfrmAllDocsFilter*>(w);
      ASSERT_TRUE(filter);
      assignmentEnabled = filter->edDAssignment1->isEnabled();
      filter->edDOrganization->setText("4242");
      if (set) set(*filter);
      (cancel ? filter->btnCancel : filter->btnOK)->click();
    });
    if (!cancel)
      modal.then([&](QWidget* w) {
        auto* window = qobject_cast<TfrmRepDocStat*>(w);
        ASSERT_TRUE(window);
        if (more) more(*window);
        window->close();
      });
    EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmRepDocStat")));
    EXPECT_TRUE(modal.done());
  }
  static QString Footer(TfrmRepDocStat& w, const char* field) {
    for (int i = 0; i < w.dbgMain->Columns.Count(); ++i)
      if (w.dbgMain->Columns[i]->FieldName().toUpper() == QLatin1String(field)) return w.dbgMain->FooterText(i);
    return QStringLiteral("<no column>");
  }
  static QList<int> Ids(TfrmRepDocStat& w) {
    QList<int> ids;
    for (w.ibqMain.First(); !w.ibqMain.Eof(); w.ibqMain.Next()) ids << w.ibqMain.FieldByName("ID").AsInteger();
    return ids;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  bool assignmentEnabled = true;
};

TEST(RepDocStatSums, TheAmountCountsParagraphRowsWhenThereAreSomeAndOtherSumsAreHalved) {
  data::MemTable t;
  t.AddFieldDef("ALLSUMM", data::FieldType::Currency);
  t.AddFieldDef("PARAGRAPH", data::FieldType::Integer);
  t.AddFieldDef("TOTALSUM", data::FieldType::Currency);
  t.CreateTable();
  EXPECT_EQ(TfrmRepDocStat::AmountTotal(t), 0) << "closed";
  t.Open();
  EXPECT_EQ(TfrmRepDocStat::AmountTotal(t), 0) << "empty";
  const auto row = [&](const char* amount, QVariant paragraph, qint64 total) {
    t.Append();
    if (amount) t.FieldByName("ALLSUMM").SetAsCurrency(QString::fromLatin1(amount).toLongLong());
    if (paragraph.isValid()) t.FieldByName("PARAGRAPH").SetAsInteger(paragraph.toInt());
    t.FieldByName("TOTALSUM").SetAsCurrency(total);
    t.Post();
  };
  row("1000000", {}, 3);
  row("500000", {}, 2);
  row(nullptr, {}, 0);
  t.SetRecNo(2);
  EXPECT_EQ(TfrmRepDocStat::AmountTotal(t), 1500000) << "no paragraph anywhere: every row, nulls skipped";
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(TfrmRepDocStat::HalfSum(t, t.FieldByName("TOTALSUM")), 3) << "5 / 2 to four decimals";
  row("250000", 1, 0);
  EXPECT_EQ(TfrmRepDocStat::AmountTotal(t), 250000) << "only the row with a paragraph";
}

TEST_F(RepDocStatTest, TheFirstListIsTheCurrentFinanceBodysInEveryStateAndTheFooterFollowsTheParagraphs) {
  Doc(7311, dm->FinId, 1, "100.00", {-1});
  Doc(7312, dm->FinId, 9, "50.00", {-1, -1});
  Doc(7313, 90200, 1, "70.00", {-1});
  tdb.database().close();
  QList<int> first, afterFilter;
  QString total, totalAfter;
  QColor paid, dated;
  Open([](TfrmAllDocsFilter& f) { f.cbDFinID->setCurrentIndex(-1); },
       [&](TfrmRepDocStat& w) {
         EXPECT_EQ(w.windowTitle(), "Реестр платежных докуметов");
         first = Ids(w);
         total = Footer(w, "ALLSUMM");
         w.ibqMain.Locate("ID", 7312);
         TColCellParamsEh p;
         p.Row = w.dbgMain->Row();
         w.dbgMainGetCellParams(p);
         paid = p.Foreground;
         dated = p.Background;
         EXPECT_TRUE(w.grab().save(testsupport::TestOutputFolder(QStringLiteral("reference")) + QStringLiteral("/rep-doc-stat.png")));
         // "Отбор..." takes the dialog's finance body (none chosen: every one).
         testsupport::ModalAnswerer again;
         again.then([](QWidget* d) { qobject_cast<TfrmAllDocsFilter*>(d)->btnOK->click(); });
         w.acSqlFilter->trigger();
         afterFilter = Ids(w);
         Exec("UPDATE PAYMENTDOCSCORES SET PARAGRAPH = 2 WHERE ID = 73120");
         w.acRefresh->trigger();
         totalAfter = Footer(w, "ALLSUMM");
       });
  EXPECT_FALSE(assignmentEnabled) << "the register's statement has no purpose parameter";
  EXPECT_EQ(first, (QList<int>{7312, 7312, 7311})) << "by number descending, a paid one too";
  EXPECT_EQ(total, FormatFloat(",0.00", 200.0)) << "no row has a paragraph: every row's amount";
  EXPECT_EQ(paid, QColor(0, 0, 255));
  EXPECT_EQ(dated, QColor(255, 251, 240));
  EXPECT_TRUE(afterFilter.contains(7313));
  EXPECT_EQ(totalAfter, FormatFloat(",0.00", 50.0)) << "only the row with a paragraph";
}

TEST_F(RepDocStatTest, ASecondSumShowsHalfAndTheExportHasNoFooter) {
  Doc(7321, dm->FinId, 0, "10.00", {-1, -1});
  tdb.database().close();
  {
    IniFile ini(ColumnsIniPath);
    ini.WriteString("frmRepDocStat_dbgMain", "ALLSUMM", "96, 'Сумма', ',0.00',Sum,R,0,V,");
    ini.WriteString("frmRepDocStat_dbgMain", "PERSONALNUMBER", "60, 'Внутр.', '',Sum,R,1,V,");
  }
  const QString file = dir.file(QStringLiteral("register.csv"));
  testsupport::FileDialogAnswerer files;
  QString amount, half;
  int footersAfter = -1;
  Open(nullptr, [&](TfrmRepDocStat& w) {
    amount = Footer(w, "ALLSUMM");
    half = Footer(w, "PERSONALNUMBER");
    files.choose(file, 2);
    w.acExportExecute();
    footersAfter = w.dbgMain->FooterRowCount();
  });
  EXPECT_EQ(amount, FormatFloat(",0.00", 20.0));
  EXPECT_EQ(half, FormatFloat(",0.00##", 7.0)) << "7 + 7, halved";
  EXPECT_EQ(footersAfter, 1) << "the footers are back";
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(out.readAll());
  EXPECT_FALSE(text.contains(FormatFloat(",0.00", 20.0))) << "no footer row\n" << text.toStdString();
}

TEST_F(RepDocStatTest, CancelShowsNoWindow) {
  Open(nullptr, nullptr, /*cancel=*/true);
}

}  // namespace
