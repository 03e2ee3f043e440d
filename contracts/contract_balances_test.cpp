// The contract balances window on the demo database: the list and its selection, the filter
// dialog as a user types into it, the detail grids, the detail pane's resize rule, and the two
// reports written to PDF through the report layer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "contracts/contract_balances.h"
#include "contracts/contracts_filter.h"
#include "contracts/rep_contracts.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/form_services.h"
#include "core/ini_file.h"
#include "framework/qr_printer.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/frm_mess.h"
#include "framework/ui/qr_orvane_preview.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

using testsupport::PdfWord;

class ContractBalancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    dm = std::make_unique<TDM>(nullptr, &clock);
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    dm->SetId = 2;
    dm->FinId = 90100;
    dm->CurrencyCode = 933;
    grids = std::make_unique<TDMMnuGrdEh>();
    previousBox = SetMessageBoxHandler([](const MessageBoxRequest& r) {
      ADD_FAILURE() << "message box: " << r.text.toStdString();
      return mb::IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previousBox);
    grids.reset();
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  db::Database& Other() {
    if (!other) {
      other = tdb.newAttachment();
      other->open();
    }
    return *other;
  }
  void Exec(const QString& sql) { dmtest::Exec(Other(), sql); }

  TFormPtr<TfrmContracts> Shown() {
    auto w = CreateForm<TfrmContracts>();
    w->show();
    return w;
  }
  static TfrmContractsFilter& Filter(TfrmContracts& w) { return *static_cast<TfrmContractsFilter*>(w.GetFilterForm()); }
  // The system numbers of the listed contracts, in the grid's order.
  static QList<int> Listed(TfrmContracts& w) {
    QList<int> out;
    data::DataSet& ds = w.ibqMain;
    const data::Bookmark mark = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QStringLiteral("SYSNUM")).AsInteger();
    if (ds.BookmarkValid(mark)) ds.GotoBookmark(mark);
    return out;
  }
  static QStringList Column(data::DataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QLatin1String(field)).AsString();
    return out;
  }
  // The report the preview entry shows, written to a PDF and read back.
  std::vector<PdfWord> Printed(const std::function<void()>& run, const QString& name, TQRPrinter** seen = nullptr,
                               TPrinterOrientation* orientation = nullptr) {
    const QString folder = testsupport::TestOutputFolder(QStringLiteral("contracts"));
    const QString pdf = folder + u'/' + name + QStringLiteral(".pdf");
    QFile::remove(pdf);
    const TQRPreviewOpener previous = SetQRPreviewOpener([&](TQRPrinter& printer, const QString& section, const QString&) {
      EXPECT_EQ(section, QStringLiteral("DefaultPrinter"));
      if (seen) *seen = &printer;
      if (orientation) *orientation = printer.Orientation;
      printer.Generate();
      EXPECT_TRUE(printer.ExportToPdf(pdf));
    });
    run();
    SetQRPreviewOpener(previous);
    EXPECT_TRUE(testsupport::PdfToPng(pdf, folder, name));
    return testsupport::PdfWords(pdf);
  }
  // The words on the line of the word, right of it, in their order.
  static QStringList RightOf(const std::vector<PdfWord>& words, const PdfWord& at, double upTo = 1e9) {
    std::vector<const PdfWord*> line;
    for (const PdfWord& w : words)
      if (w.page == at.page && std::abs(w.yMin - at.yMin) < 2.5 && w.xMin > at.xMax && w.xMin < upTo) line.push_back(&w);
    std::sort(line.begin(), line.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    QStringList out;
    for (const PdfWord* w : line) out << w->text;
    return out;
  }
  // The page's lines, top down, each its words from the left joined by blanks.
  static QStringList Lines(const std::vector<PdfWord>& words) {
    std::vector<const PdfWord*> sorted;
    for (const PdfWord& w : words) sorted.push_back(&w);
    std::sort(sorted.begin(), sorted.end(), [](const PdfWord* a, const PdfWord* b) {
      if (a->page != b->page) return a->page < b->page;
      if (std::abs(a->yMin - b->yMin) >= 2.5) return a->yMin < b->yMin;
      return a->xMin < b->xMin;
    });
    QStringList lines;
    const PdfWord* first = nullptr;
    for (const PdfWord* w : sorted) {
      if (first && w->page == first->page && std::abs(w->yMin - first->yMin) < 2.5) {
        lines.last() += u' ' + w->text;
        continue;
      }
      first = w;
      lines << w->text;
    }
    return lines;
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<db::Database> other;
  ManualClock clock{QDateTime(QDate(2026, 3, 17), QTime(10, 0))};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TDMMnuGrdEh> grids;
  MessageBoxHandler previousBox;
};

TEST(ContractBalancesRules, PaymentKindsAndTheDetailPaneHeight) {
  EXPECT_EQ(PaymentKindName(0), QString());
  EXPECT_EQ(PaymentKindName(10), QString());
  EXPECT_EQ(PaymentKindName(-1), QString());
  EXPECT_EQ(PaymentKindName(1), QStringLiteral("аванс целевой"));
  EXPECT_EQ(PaymentKindName(3), QStringLiteral("расчет за выполненные работы"));
  EXPECT_EQ(PaymentKindName(8), QStringLiteral("предоплата 100%"));
  EXPECT_EQ(PaymentKindName(9), QStringLiteral("за предыдущие годы"));

  const struct {
    int window, toolBar, main, detail, expected;
    const char* why;
  } cases[] = {
      {600, 30, 300, 200, 200, "fits: kept"},
      {600, 30, 300, 358, 358, "exactly main + tool bar + 28: kept"},
      {600, 30, 100, 159, 200, "too tall, and the main part would be too small again: a third"},
      {900, 30, 700, 820, 300, "too tall: window - bar - 60 (810) leaves the main part 710, too small again: a third"},
      {900, 30, 1000, 1100, 810, "too tall, and the main part that takes the rest (1290) is big enough: window - bar - 60"},
      {300, 20, 0, 280, 100, "no main part at all: a third"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ContractsDetailHeight(c.window, c.toolBar, c.main, c.detail), c.expected) << c.why;
}

TEST_F(ContractBalancesTest, TheListHoldsTheSetsAndOwnersContractsWithLinesAndTheFilterNarrowsIt) {
  // A contract of another owner and one of last year's data set, both with lines.
  Exec(QStringLiteral("insert into CONTRACTS (ID, SETID, FINID, OWNERID, SYSNUM, CONTRNUM, ORGANIZATION) "
                      "values (60, 2, 90100, 190000002, 2001, 'чужой', 1001)"));
  Exec(QStringLiteral("insert into CONTRACTS (ID, SETID, FINID, OWNERID, SYSNUM, CONTRNUM, ORGANIZATION) "
                      "values (61, 1, 90100, 190000001, 2002, 'прошлый', 1001)"));
  for (int id : {60, 61})
    Exec(QStringLiteral("insert into CONTRACTITEMS (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM) values (%1, 10, 9, 1, 1, 1, 0, 0, 1, 10, 3)")
             .arg(id));
  auto w = Shown();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Остатки по договорам"));
  TfrmContractsFilter& f = Filter(*w);
  EXPECT_EQ(f.cbDFinID->currentData().toInt(), 90100) << "the current finance body is selected";
  EXPECT_EQ(Listed(*w), (QList<int>{1101, 1102, 1103, 1104, 1105, 1106}))
      << "sorted by the system number; 1108 has no lines, 1107 is of 90200";

  const struct {
    const char* name;
    std::function<void()> set;
    QList<int> listed;
  } cases[] = {
      {"chapter 5 lies only in 90200's contract", [&] { f.edDChapter->setText(QStringLiteral("5")); }, {}},
      {"every finance body", [&] { f.cbDFinID->setCurrentIndex(-1); }, {1107}},
      {"article 2, whatever the header", [&] {
         f.edDChapter->clear();
         f.edDArticle->setText(QStringLiteral("2"));
       }, {1105, 1106, 1107}},
      {"and organisation 1002", [&] { f.edDOrganization->setText(QStringLiteral("1002")); }, {1105, 1106}},
      {"everything cleared: all bodies, still no contract without lines", [&] { f.ClearEditors(); },
       {1101, 1102, 1103, 1104, 1105, 1106, 1107}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    w->acRefresh->trigger();
    EXPECT_EQ(Listed(*w), c.listed);
  }
}

TEST_F(ContractBalancesTest, TheFilterDialogAssignsItsEditorsAndTakesDigitsOnly) {
  auto w = CreateForm<TfrmContracts>();
  TfrmContractsFilter& f = Filter(*w);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Отбор договоров"));
  EXPECT_EQ(f.ParamNames.size(), 12);
  data::Params& params = w->ibqMain.GetParams();
  const auto value = [&](const char* name) { return params.ParamByName(QLatin1String(name)).Value.toInt(); };

  const struct {
    const char* name;
    std::function<void()> set;
    QMap<QString, int> expected;
  } cases[] = {
      {"as created", [] {}, {{"FinId", 90100}, {"Organization", -1}, {"Chapter", -1}, {"Item", -1}}},
      {"edits with numbers", [&] {
         f.edDOrganization->setText(QStringLiteral("1002"));
         f.edDSubArticle->setText(QStringLiteral("10"));
       }, {{"Organization", 1002}, {"SubArticle", 10}, {"Article", -1}}},
      {"no finance body selected", [&] { f.cbDFinID->setCurrentIndex(-1); }, {{"FinId", -1}}},
      {"cleared", [&] { f.btnClearClick(); }, {{"Organization", -1}, {"SubArticle", -1}, {"FinId", -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    f.AssignParams(&params);
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
      EXPECT_EQ(value(it.key().toLatin1().constData()), it.value()) << it.key().toStdString();
    EXPECT_EQ(value("SetId"), 2);
    EXPECT_EQ(value("OwnerId"), 190000001);
  }

  // Typing: a letter is dropped, digits and Backspace work, Enter moves on.
  f.show();
  f.edDChapter->setFocus();
  QTest::keyClicks(f.edDChapter, QStringLiteral("1a2"));
  EXPECT_EQ(f.edDChapter->text(), QStringLiteral("12"));
  QTest::keyClick(f.edDChapter, Qt::Key_Backspace);
  EXPECT_EQ(f.edDChapter->text(), QStringLiteral("1"));
  QTest::keyClick(f.edDChapter, Qt::Key_Return);
  EXPECT_TRUE(f.isVisible()) << "Enter does not confirm the dialog";
  EXPECT_EQ(f.focusWidget(), f.edDSection);
  QTest::keyClicks(f.edDSection, QStringLiteral("-3 "));
  EXPECT_EQ(f.edDSection->text(), QStringLiteral("3"));
  f.hide();
}

TEST_F(ContractBalancesTest, TheSocialFundBudgetRelabelsTheClassification) {
  dm->Budget = 5;
  auto w = CreateForm<TfrmContracts>();
  TfrmContractsFilter& f = Filter(*w);
  QStringList labels;
  for (const char* name : {"lbChapter", "lbSection", "lbSubSection", "lbDView", "lbParagraph", "lbProgram",
                           "lbSubProgram", "lbArticle", "lbSubArticle", "lbItem"})
    labels << f.findChild<QLabel*>(QLatin1String(name))->text();
  EXPECT_EQ(labels, (QStringList{"Глава:", "Раздел:", "Подраздел:", "Цель:", "Вид:", "Программа:", "Группа:",
                                 "Подгруппа:", "Статья:", "Подст.+Элем:"}));
  EXPECT_EQ(f.lbFinId->text(), QStringLiteral("Финорган:"));
  EXPECT_EQ(f.cbDFinID->count(), 0) << "the demo owner has no finance body in budget 5";
}

TEST_F(ContractBalancesTest, TheWindowOpensUnderTheWaitMessageAndFollowsTheContractInItsDetails) {
  bool waitShownAtOpen = false;
  data::DataSource watch;
  auto w = CreateForm<TfrmContracts>();
  watch.SetDataSet(&w->ibqMain);
  watch.OnStateChange = [&](data::DataSource&) {
    if (w->ibqMain.Active() && WaitMessageWindow() && WaitMessageWindow()->isVisible()) waitShownAtOpen = true;
  };
  w->resize(1000, 700);
  w->show();
  watch.SetDataSet(nullptr);
  EXPECT_TRUE(waitShownAtOpen);
  ASSERT_TRUE(WaitMessageWindow());
  EXPECT_FALSE(WaitMessageWindow()->isVisible());
  EXPECT_FALSE(w->NReport->menuAction()->isVisible());
  EXPECT_EQ(w->acRepContracts->text(), QStringLiteral("Исполнение договоров в разрезе статей "));
  EXPECT_EQ(w->acOpen->text(), QStringLiteral("Открыть"));
  EXPECT_TRUE(w->acOpen->isEnabled());

  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("SYSNUM"), 1105));
  EXPECT_EQ(Column(w->ibqContractItems, "ARTICLE"), (QStringList{"3", "2"}));
  EXPECT_EQ(Column(w->ibqContrDocs, "PAYMCODENAME"),
            (QStringList{"предоплата", "предоплата 100%", "за предыдущие годы"}));
  EXPECT_EQ(Column(w->ibqContrDocs, "STATEDOCCODENAME"), (QStringList{"Обработан_9 ", "Отправлен_2 ", "Новый_0 "}));
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("SYSNUM"), 1106));
  EXPECT_EQ(Column(w->ibqContrDocs, "PAYMCODENAME"), (QStringList{"аванс в размере материальных затрат", "аванс на НИР", ""}))
      << "PAYMCODE 10 names nothing";
  EXPECT_EQ(Column(w->ibqContrDocs, "STATEDOCCODENAME"), (QStringList{"Обработан_9 ", "Ошибочный_-1", "Подписан_1 "}));
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("SYSNUM"), 1102));
  EXPECT_EQ(Column(w->ibqContrDocs, "PAYMCODENAME"), QStringList{""}) << "PAYMCODE 0 names nothing";

  // The columns of the grids.
  TColumnEh* rest = TDMMnuGrdEh::FindColumn(w->dbgContractItems, QStringLiteral("OSTATOK"));
  TColumnEh* total = TDMMnuGrdEh::FindColumn(w->dbgContractItems, QStringLiteral("TOTALSUM"));
  ASSERT_TRUE(rest && total);
  EXPECT_EQ(rest->TitleCaption(), QStringLiteral("Остаток св. от дог. обяз."));
  EXPECT_EQ(rest->Width(), total->Width() + 45);
  TColCellParamsEh cell;
  cell.Row = 0;
  ASSERT_TRUE(rest->OnGetCellParams);
  rest->OnGetCellParams(*rest, false, cell);
  EXPECT_EQ(cell.Background, QColor(255, 251, 240));
  EXPECT_EQ(rest->Footer.Color, QColor(255, 255, 235));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgContractItems, QStringLiteral("CHAPTER"))->Footer.ValueType, fvtCount);
  TColumnEh* left = TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("CUROSTSUM"));
  ASSERT_TRUE(left && left->OnGetCellParams);
  TColCellParamsEh mainCell;
  left->OnGetCellParams(*left, false, mainCell);
  EXPECT_EQ(mainCell.Background, QColor(255, 251, 240));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgContrDocs, QStringLiteral("CURSUM"))->Footer.Color, QColor(255, 255, 235));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgContrDocs, QStringLiteral("DOCKIND"))->TitleCaption(), QStringLiteral("Вид док."));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgContrDocs, QStringLiteral("NUMMONTH"))->TitleCaption(), QStringLiteral("№ месяца"));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgContrDocs, QStringLiteral("PAYMCODENAME"))->TitleCaption(),
            QStringLiteral("Вид платежа"));
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgContrDocs, QStringLiteral("PAYMCODE"))->Visible());
  EXPECT_LE(w->dbgContrDocs->width(), w->width() - 50);
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("contracts")) + QStringLiteral("/contract_balances.png"));

  // An empty list: nothing to open.
  Filter(*w).edDChapter->setText(QStringLiteral("999"));
  w->acRefresh->trigger();
  EXPECT_TRUE(w->ibqMain.IsEmpty());
  EXPECT_FALSE(w->acOpen->isEnabled());
  EXPECT_TRUE(w->ibqContractItems.IsEmpty());
}

TEST_F(ContractBalancesTest, TheContractReportPrintsTheBlockBothSubDetailsAndTheirTotals) {
  Exec(QStringLiteral("insert into CONTRACTS (ID, SETID, FINID, OWNERID, SYSNUM, CONTRNUM, ORGANIZATION, KINDCODE, "
                      "CONTRDATE, PROVIDERNAME, REASON, CURSUM, CUROSTSUM) values (50, 2, 90100, 190000001, 777, "
                      "'K-50', 1001, 1, '2026-02-03', 'Поставщик', 'Ремонт', 1234567.50, 0)"));
  Exec(QStringLiteral("insert into CONTRACTITEMS (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                      "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM) values (50, 10, 9, 1, 1, 1, 0, 0, 1, 10, 3, "
                      "1234567.50)"));
  Exec(QStringLiteral("insert into CONTRACTITEMS (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                      "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM) values (50, 10, 9, 2, 1, 1, 0, 0, 2, 50, 1, 0)"));
  const char* payments[] = {"'ПП', 31, '2026-02-10', 9, 100.00, 1, 1", "'ПП', 32, '2026-02-11', 3, 200.25, 2, 4",
                            "'ПТ', 33, '2026-02-12', 6, 300.00, 3, 0"};
  for (const char* p : payments)
    Exec(QStringLiteral("insert into CONTRACTPAYMENTS (MASTERID, DOCKIND, DOCNUMBER, DOCDATE, STATEDOCCODE, CURSUM, "
                        "NUMMONTH, PAYMCODE) values (50, %1)")
             .arg(QString::fromUtf8(p)));
  auto w = Shown();
  ASSERT_TRUE(w->ibqMain.Locate(QStringLiteral("ID"), 50));
  w->ibqContractItems.Last();
  w->ibqContrDocs.SetRecNo(2);

  const auto words = Printed([&] { w->acOpen->trigger(); }, QStringLiteral("contract"));
  ASSERT_FALSE(words.empty());
  const QStringList lines = Lines(words);
  const QString text = lines.join(u'\n');
  const auto at = [&](const QString& word) -> const PdfWord& {
    static const PdfWord none{};
    const PdfWord* found = testsupport::FindPdfWord(words, word, 1);
    EXPECT_TRUE(found) << word.toStdString();
    return found ? *found : none;
  };
  EXPECT_EQ(RightOf(words, at(QStringLiteral("договору"))).value(1), QStringLiteral("17.03.2026")) << "the clock's day";
  EXPECT_EQ(RightOf(words, at(QStringLiteral("Лист"))), (QStringList{"1", "933"}));
  EXPECT_EQ(RightOf(words, at(QStringLiteral("Организация:")), 200).value(0), QStringLiteral("1001"));
  EXPECT_EQ(RightOf(words, at(QStringLiteral("системный:"))).value(0), QStringLiteral("777"));
  EXPECT_EQ(RightOf(words, at(QStringLiteral("заключения:"))).value(0), QStringLiteral("03.02.2026"));
  EXPECT_EQ(RightOf(words, at(QStringLiteral("внешний:")), 200).value(0), QStringLiteral("K-50"));
  EXPECT_TRUE(RightOf(words, at(QStringLiteral("Остаток:"))).isEmpty()) << "a zero remainder prints nothing";
  EXPECT_EQ(RightOf(words, at(QStringLiteral("Поставщик:"))), QStringList{"Поставщик"});
  EXPECT_EQ(RightOf(words, at(QStringLiteral("Предмет:"))), QStringList{"Ремонт"});
  EXPECT_EQ(RightOf(words, at(QStringLiteral("договору:")), 200).join(u' '), QStringLiteral("1 234 567,50"));
  for (const char* title : {"Глава", "Раздел", "П\\Раздел", "Параграф", "Прогр.", "П\\Прогр.", "П\\Статья", "Элемент",
                            "Тип", "Номер", "Вид платежа", "Состояние", "мес.", "оплаты"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
  for (const char* line : {"10 9 1 1 1 0 0 1 10 3 1 234 567,50", "10 9 2 1 1 0 0 2 50 1", "Итого: 1 234 567,50",
                           "Тип док. Номер Дата Вид платежа Сумма Состояние № мес.", "оплаты",
                           "ПП 31 10.02.2026 аванс целевой 100,00 Обработан_9 1",
                           "ПП 32 11.02.2026 предоплата 200,25 Принят_3 2", "ПТ 33 12.02.2026 300,00 К исполнению_6 3",
                           "Итого: 600,25"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();

  EXPECT_EQ(w->ibqContractItems.RecNo(), 2) << "the grids stand where they stood";
  EXPECT_EQ(w->ibqContrDocs.RecNo(), 2);
}

TEST_F(ContractBalancesTest, TheArticleReportGroupsTheContractsByArticleAndSumsEachGroup) {
  Exec(QStringLiteral("delete from CONTRACTS"));
  // Three articles with three, two and three contracts of one line each; the lines of
  // article 1 stand on the demo plan's line of 20 000.
  struct Row {
    int article, id;
    double rest, total, bank, apply, left;
  };
  const Row rows[] = {
      {1, 71, 10.50, 100.00, 20.00, 5.25, 50.00}, {1, 72, 1.00, 200.00, 30.00, 0.00, 60.00},
      {1, 73, 2.25, 300.00, 0.00, 40.00, 70.00},  {2, 74, 3.00, 110.00, 11.00, 12.00, 13.00},
      {2, 75, 4.00, 120.00, 14.00, 15.00, 16.00}, {3, 76, 5.00, 130.00, 17.00, 18.00, 19.00},
      {3, 77, 6.00, 140.00, 20.00, 21.00, 22.00}, {3, 78, 7.00, 150.00, 23.00, 24.00, 25.00},
  };
  for (const Row& r : rows) {
    Exec(QStringLiteral("insert into CONTRACTS (ID, SETID, FINID, OWNERID, SYSNUM, CONTRNUM, ORGANIZATION, CONTRDATE, "
                        "REASON, CURSUM, CUROSTSUM) values (%1, 2, 90100, 190000001, %1, 'N%1', 1001, '2026-01-%2', "
                        "'Предмет %1', %3, %4)")
             .arg(r.id)
             .arg(r.id - 60)
             .arg(r.total)
             .arg(r.left));
    const QString codes = r.article == 1 ? QStringLiteral("1, 10, 3") : QStringLiteral("%1, 10, 1").arg(r.article);
    Exec(QStringLiteral("insert into CONTRACTITEMS (MASTERID, CHAPTER, SECTION, SUBSECTION, DVIEW, PARAGRAPH, PROGRAM, "
                        "SUBPROGRAM, ARTICLE, SUBARTICLE, ITEM, TOTALSUM, OSTATOK) values (%1, 10, 9, 1, 1, 1, 0, 0, "
                        "%2, %3, %4)")
             .arg(r.id)
             .arg(codes)
             .arg(r.total)
             .arg(r.rest));
    if (r.bank > 0)
      Exec(QStringLiteral("insert into CONTRACTPAYMENTS (MASTERID, DOCNUMBER, STATEDOCCODE, CURSUM) values (%1, 1, 9, %2)")
               .arg(r.id)
               .arg(r.bank));
    if (r.apply > 0)
      Exec(QStringLiteral("insert into CONTRACTPAYMENTS (MASTERID, DOCNUMBER, STATEDOCCODE, CURSUM) values (%1, 2, 3, %2)")
               .arg(r.id)
               .arg(r.apply));
    // A refused payment counts nowhere.
    Exec(QStringLiteral("insert into CONTRACTPAYMENTS (MASTERID, DOCNUMBER, STATEDOCCODE, CURSUM) values (%1, 3, 4, 1)")
             .arg(r.id));
  }
  ResetFormatSettings();
  const auto money = [](double v) { return FormatFloat(QString::fromLatin1(kContractMoneyMask), v); };
  std::map<int, QStringList> expected;
  for (int article : {1, 2, 3}) {
    const double plan = article == 1 ? 20000.00 : 0.00;
    double rest = 0, total = 0, bank = 0, apply = 0, left = 0, unused = 0;
    for (const Row& r : rows) {
      if (r.article != article) continue;
      rest += r.rest;
      total += r.total;
      bank += r.bank;
      apply += r.apply;
      left += r.left;
      unused += plan - r.bank - r.apply;
    }
    for (double v : {rest, total, bank, apply, bank + apply, left, unused}) expected[article] << money(v).split(u' ');
  }

  TPrinterOrientation orientation = TPrinterOrientation::poPortrait;
  const auto words = Printed([&] { TfrmRepContracts::Execute(clock); }, QStringLiteral("contracts_by_article"), nullptr,
                             &orientation);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(orientation, TPrinterOrientation::poLandscape);
  double widest = 0;
  for (const PdfWord& w : words) widest = std::max(widest, w.xMax);
  EXPECT_GT(widest, 600) << "beyond a portrait A4 page's 595 points";
  const auto lineOf = [&](const QString& word, int nth = 0) {
    for (const PdfWord& w : words)
      if (w.text == word && nth-- == 0) return RightOf(words, w).join(u' ');
    return QStringLiteral("(no %1)").arg(word);
  };
  EXPECT_EQ(lineOf(QStringLiteral("Исполнение")), QStringLiteral("договоров на 17.03.2026"));
  EXPECT_EQ(lineOf(QStringLiteral("Статья"), 0), QStringLiteral("1 Оплата коммунальных услуг"));
  EXPECT_EQ(lineOf(QStringLiteral("Статья"), 1), QStringLiteral("2 Финансовая помощь"));
  EXPECT_EQ(lineOf(QStringLiteral("Статья"), 2), QStringLiteral("3 Капитальные расходы"));
  EXPECT_EQ(lineOf(QStringLiteral("Статья"), 3), QStringLiteral("(no Статья)")) << "one header per article";
  EXPECT_EQ(lineOf(QStringLiteral("N71,")), QStringLiteral("11.01.2026 Предмет 71 10,50 20 000,00 100,00 20,00 5,25 25,25 "
                                                           "50,00 19 974,75"));
  EXPECT_EQ(lineOf(QStringLiteral("N72,")), QStringLiteral("12.01.2026 Предмет 72 1,00 20 000,00 200,00 30,00 30,00 60,00 "
                                                           "19 970,00"))
      << "nothing applied: an empty cell";

  std::vector<const PdfWord*> footers;
  for (const PdfWord& w : words)
    if (w.text == QStringLiteral("Итого:")) footers.push_back(&w);
  ASSERT_EQ(footers.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RightOf(words, *footers[size_t(i)]), expected[i + 1]) << "article " << i + 1;
}

TEST_F(ContractBalancesTest, ClosingAReportsPreviewKeepsThePrinterChoiceInTheProgramsSettings) {
  QFile ini(AppIniPath);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[DefaultPrinter]\r\nDefPrnOrient=1\r\n");
  ini.close();
  const TQRPreviewOpener previous = SetQRPreviewOpener(nullptr);
  InstallOrvanePreview();
  int previews = 0;
  const auto closeIt = [&] {
    QTimer::singleShot(50, [&] {
      if (auto* p = qobject_cast<TQROrvanePreview*>(QApplication::activeModalWidget())) {
        ++previews;
        p->close();
      }
    });
  };
  closeIt();
  TfrmRepContracts::Execute(clock);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(IniFile(AppIniPath).ReadInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), 0), 2)
      << "landscape";
  EXPECT_NE(IniFile(AppIniPath).ReadString(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnName"), QStringLiteral("?")),
            QStringLiteral("?"));

  auto w = Shown();
  closeIt();
  w->acOpen->trigger();
  EXPECT_EQ(previews, 2);
  EXPECT_EQ(IniFile(AppIniPath).ReadInteger(QStringLiteral("DefaultPrinter"), QStringLiteral("DefPrnOrient"), 0), 1)
      << "portrait";
  SetQRPreviewOpener(previous);
}

}  // namespace
