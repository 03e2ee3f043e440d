// The reference-data window over the test database: the tabs by budget, each tab's rows, the
// colours of the classification's levels, the per-tab layouts, the filter row, the window's font
// and tab kept between openings, and the directories' own rules.
#include "reference/nsi.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "common/program_folder.h"
#include "core/app_settings.h"
#include "core/dm.h"
#include "core/dm_test_helpers.h"
#include "core/ini_file.h"
#include "core/window_openers.h"
#include "framework/ui/dbgrid_eh.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "reference/default_layouts.h"
#include "reference/reference_windows.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/test_database.h"
#include "tools/testsupport/testsupport.h"

namespace {

const char* const kOtherBudgetTabs[] = {"Раздел/Подраздел/Вид/Параграф",
                                        "Программа/Подпрограмма",
                                        "Статья/Подстатья/Элемент",
                                        "Главы",
                                        "Банки",
                                        "Коды платежа",
                                        "Вид ЭД",
                                        "Домены",
                                        "Органы взыскания",
                                        "Коды платежей ОВ",
                                        "Справочник кодов категорий назначения перевода",
                                        "Справочник кодов назначения платежа",
                                        "Справочник зависимостей КНП от КПБ",
                                        "Справочник признаков средств",
                                        "Справочник типов ссылочных документов",
                                        "Фин. органы",
                                        "Спр. транз. внеб. счетов ГО"};

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(NsiDirectoriesTest, TheDirectoriesRules) {
  // The first three tabs follow the budget; the rest are the same for every budget.
  const std::vector<NsiDirectory> other = NsiDirectories(false);
  const std::vector<NsiDirectory> fund = NsiDirectories(true);
  ASSERT_EQ(other.size(), 17u);
  ASSERT_EQ(fund.size(), 17u);
  for (size_t i = 0; i < 17; ++i) EXPECT_EQ(other[i].caption, u8(kOtherBudgetTabs[i])) << i;
  const char* fundTabs[] = {"Раздел/Подраздел/Цель", "Вид/Программа", "Группа/Подгруппа/Статья/Подстатья"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(fund[i].caption, u8(fundTabs[i])) << i;
  for (size_t i = 3; i < 17; ++i) EXPECT_EQ(fund[i].dataSetName, other[i].dataSetName) << i;
  QStringList names;
  for (const auto& d : other) names << d.dataSetName;
  for (const auto& d : fund) names << d.dataSetName;
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 20) << "each data set's name keeps a layout of its own";
  EnsureReferenceLayouts();
  for (const QString& name : names)
    EXPECT_FALSE(TDMMnuGrdEh::DefaultTitles(QStringLiteral("frmNSI_") + name + QStringLiteral("_dbgMain")).isEmpty())
        << "a default layout with the titles: " << name.toStdString();
  for (size_t i = 0; i < 17; ++i) {
    const QString sql = other[i].sql.join(u' ');
    EXPECT_EQ(other[i].sql.isEmpty(), int(i) == kNsiFundKindsTab) << i;
    if (int(i) == kNsiFundKindsTab) continue;
    EXPECT_TRUE(other[i].sql.contains(i == 12 ? QStringLiteral("/*FILTER*/ 1=1") : QStringLiteral("/*Filter*/ 1=1"))) << i;
  }

  EXPECT_EQ(NsiPrintTitle(u8("Раздел/Подраздел/Вид/Параграф")), u8("Раздел-Подраздел-Вид-Параграф"));
  EXPECT_EQ(NsiPrintTitle(u8("Главы")), u8("Главы"));

  const struct {
    QVariant section, subsection;
    const char* symbol;
  } symbols[] = {{9, 12, "0912"}, {10, 1, "1001"}, {0, 0, "0000"}, {QVariant(), 5, "0005"}, {123, 4, "12304"}};
  for (const auto& s : symbols) EXPECT_EQ(NsiAssignmentSymbol(s.section, s.subsection), QLatin1String(s.symbol)) << s.symbol;

  EXPECT_EQ(NsiLevelColour(2), QColor(0, 0, 255));
  EXPECT_EQ(NsiLevelColour(3), QColor(255, 0, 0));
  for (const QVariant& plain : {QVariant(0), QVariant(1), QVariant(4), QVariant()}) EXPECT_FALSE(NsiLevelColour(plain).isValid());
}

class NsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    SetProgramFolder(dir.path());
    SetProgramBaseName(QStringLiteral("orvane"));
    SetProgramPaths();
    AppIni = std::make_unique<IniFile>(dir.file(QStringLiteral("orvane.ini")));
    // A columns file, so that the tabs' layouts are kept.
    IniFile(ColumnsIniPath).WriteString(QStringLiteral("init"), QStringLiteral("x"), QStringLiteral("1"));
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->IBDB.setDatabaseName(tdb.connectionString());
    dm->IBDB.setUser(tdb.user());
    dm->IBDB.setPassword(tdb.password());
    dm->IBDB.open();
    dm->OwnerUnp = QStringLiteral("190000001");
    dm->SelectBudget(1);
    DMMnuGrdEh = &grids;
  }
  void TearDown() override {
    DMMnuGrdEh = nullptr;
    dm.reset();
    DM = nullptr;
    AppIni.reset();
  }
  void Exec(const char* sql) { dmtest::Exec(dm->IBDB, QString::fromUtf8(sql)); }
  TFormPtr<TfrmNSI> Open() {
    auto w = CreateForm<TfrmNSI>();
    w->resize(900, 500);
    w->show();
    QApplication::processEvents();
    return w;
  }
  static QStringList Column(data::DataSet& ds, const char* field) {
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QLatin1String(field)).AsString().trimmed();
    return out;
  }
  static QStringList TabTexts(const TfrmNSI& w) {
    QStringList out;
    for (int i = 0; i < w.tbcMain->count(); ++i) out << w.tbcMain->tabText(i);
    return out;
  }
  static QAction* TabItem(const TfrmNSI& w, int index) { return w.agTabs->actions().value(index); }
  // The row's colour as the grid draws it, by the NAME column.
  static QColor RowColour(TfrmNSI& w, const char* name) {
    data::DataSet* ds = w.GetMainDataSet();
    const data::Field& field = ds->FieldByName(QStringLiteral("NAME"));
    TColumnEh* column = TDMMnuGrdEh::FindColumn(w.dbgMain, QStringLiteral("NAME"));
    for (int row = 0; row < ds->RecordCount(); ++row) {
      if (ds->ViewValue(row, field).toString().trimmed() != u8(name)) continue;
      TColCellParamsEh params;
      params.Row = row;
      column->OnGetCellParams(*column, false, params);
      return params.Foreground;
    }
    ADD_FAILURE() << name << " not shown";
    return {};
  }

  testsupport::TempDir dir;
  testsupport::TestDatabase tdb{testsupport::DbMode::Embedded, /*demo=*/true};
  std::unique_ptr<TDM> dm;
  TDMMnuGrdEh grids;
  testsupport::MessageBoxAnswerer boxes;
};

TEST_F(NsiTest, TheTabsAndTheirItemsFollowTheBudget) {
  struct Case {
    int budget;
    const char* first[3];
  } cases[] = {{1, {"Раздел/Подраздел/Вид/Параграф", "Программа/Подпрограмма", "Статья/Подстатья/Элемент"}},
               {5, {"Раздел/Подраздел/Цель", "Вид/Программа", "Группа/Подгруппа/Статья/Подстатья"}}};
  for (const Case& c : cases) {
    dm->SelectBudget(c.budget);
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), u8("Нормативно-справочная информация"));
    EXPECT_EQ(w->minimumSize(), QSize(310, 223));
    QStringList wanted;
    for (const char* t : c.first) wanted << u8(t);
    for (size_t i = 3; i < 17; ++i) wanted << u8(kOtherBudgetTabs[i]);
    EXPECT_EQ(TabTexts(*w), wanted) << c.budget;
    QStringList items;
    for (QAction* a : w->agTabs->actions()) {
      items << a->text();
      EXPECT_EQ(a->data().toInt(), items.size() - 1) << "the item's tag is its tab's index";
    }
    EXPECT_EQ(items, wanted) << c.budget;
    EXPECT_EQ(w->miTabs->title(), u8("Закладки"));
    EXPECT_TRUE(TabItem(*w, 0)->isChecked());
    EXPECT_EQ(w->PrintTitle, NsiPrintTitle(wanted[0]));
  }
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(NsiTest, EveryTabOpensWithItsRows) {
  // Levels 2 and 3 of the classification, a row of another budget, a kind with two cards.
  Exec("INSERT INTO NSI_FUNCTIONAL (SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, BUDGET, GROUPINGLEVEL) "
       "VALUES (9, NULL, NULL, NULL, 'Образование', NULL, 3)");
  Exec("INSERT INTO NSI_FUNCTIONAL (SECTION, SUBSECTION, DVIEW, PARAGRAPH, NAME, BUDGET, GROUPINGLEVEL) "
       "VALUES (9, 1, NULL, NULL, 'Дошкольное (подраздел)', NULL, 2)");
  Exec("INSERT INTO EDOCCARD (EDOCCODE, DOMENCODEFROM, DOMENCODETO, FILEMASK) VALUES (1, 22000, 24000, 'second*.xml')");
  auto w = Open();
  const int kinds = dmtest::Scalar(dm->IBDB, "SELECT COUNT(*) FROM EDOCTYPE").toInt();
  for (int i = 0; i < w->tbcMain->count(); ++i) {
    w->tbcMain->setCurrentIndex(i);
    data::DataSet* ds = w->GetMainDataSet();
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds, w->TabDataSet(i));
    EXPECT_TRUE(ds->Active()) << i;
    EXPECT_GT(w->dbgMain->Columns.Count(), 0) << i;
    if (i == 6) {
      EXPECT_EQ(ds->RecordCount(), kinds) << "each e-document kind once";
    }
  }
  for (const auto& b : boxes.asked()) ADD_FAILURE() << b.text.toStdString();

  w->tbcMain->setCurrentIndex(0);
  data::DataSet& nsi1 = *w->GetMainDataSet();
  const QStringList names = Column(nsi1, "NAME");
  EXPECT_TRUE(names.contains(u8("Дошкольное образование"))) << "a row without a budget is there";
  EXPECT_FALSE(names.contains(u8("Культура (областной бюджет)"))) << "a row of budget 2 is not";
  EXPECT_LT(names.indexOf(u8("Образование")), names.indexOf(u8("Дошкольное (подраздел)"))) << "empty values first";
  EXPECT_LT(names.indexOf(u8("Дошкольное (подраздел)")), names.indexOf(u8("Дошкольное образование")));
  EXPECT_FALSE(nsi1.FieldByName(QStringLiteral("GROUPINGLEVEL")).Visible());
  EXPECT_EQ(RowColour(*w, "Образование"), QColor(255, 0, 0));
  EXPECT_EQ(RowColour(*w, "Дошкольное (подраздел)"), QColor(0, 0, 255));
  EXPECT_FALSE(RowColour(*w, "Дошкольное образование").isValid());
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("PARAGRAPH"))->TitleCaption(), u8("Параграф"));
  w->grab().save(testsupport::TestOutputFolder(QStringLiteral("reference-windows")) + QStringLiteral("/nsi.png"));

  w->tbcMain->setCurrentIndex(3);
  EXPECT_EQ(Column(*w->GetMainDataSet(), "CHAPTERCODE"), (QStringList{"5", "8", "10"})) << "budget 1's chapters only";
  w->tbcMain->setCurrentIndex(5);
  data::DataSet& codes = *w->GetMainDataSet();
  ASSERT_TRUE(codes.Locate(QStringLiteral("SECTION;SUBSECTION"), QVariantList{9, 12}));
  EXPECT_EQ(codes.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).AsString(), QStringLiteral("0912"));
  EXPECT_FALSE(codes.FieldByName(QStringLiteral("ASSIGNMENTSYMBOL")).Visible());
  w->tbcMain->setCurrentIndex(12);
  EXPECT_FALSE(Column(*w->GetMainDataSet(), "SCT").contains(QStringLiteral("40"))) << "a code without its category is left out";
  w->tbcMain->setCurrentIndex(15);
  EXPECT_EQ(Column(*w->GetMainDataSet(), "NAME"), QStringList{u8("Финансовое управление Мингорисполкома")});
  w->tbcMain->setCurrentIndex(4);
  data::DataSet& banks = *w->GetMainDataSet();
  QStringList shortCodes = Column(banks, "SHORTBANKCODE");
  EXPECT_GT(shortCodes.size(), 2);
  QStringList sorted = shortCodes;
  sorted.sort();
  EXPECT_EQ(shortCodes, sorted);
  ASSERT_TRUE(banks.Locate(QStringLiteral("BANKCODE"), QStringLiteral("153001369")));
  EXPECT_EQ(banks.FieldByName(QStringLiteral("PARENTBANKCODE")).AsString(), QStringLiteral("153001749"));
  EXPECT_EQ(banks.FieldByName(QStringLiteral("UNP")).AsString(), QStringLiteral("100000114"));
}

TEST_F(NsiTest, TheSocialFundsClassificationOfItsBudget) {
  dm->SelectBudget(5);
  auto w = Open();
  EXPECT_EQ(Column(*w->GetMainDataSet(), "NAME"),
            (QStringList{u8("Социальная политика"), u8("Пенсионное обеспечение"), u8("Пенсии по возрасту"),
                         u8("Прочие расходы фонда"), u8("Содержание органов фонда"), u8("Оплата труда работников фонда")}))
      << "budget 5 and no budget, section 0 left out, each section before its subsections";
  EXPECT_EQ(RowColour(*w, "Социальная политика"), QColor(255, 0, 0));
  EXPECT_EQ(RowColour(*w, "Пенсионное обеспечение"), QColor(0, 0, 255));
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("DVIEW"))->TitleCaption(), u8("Цель"));
  w->tbcMain->setCurrentIndex(1);
  EXPECT_EQ(Column(*w->GetMainDataSet(), "NAME"),
            (QStringList{u8("Пенсионные выплаты"), u8("Трудовые пенсии"), u8("Общие выплаты"), u8("Прочие выплаты")}))
      << "each kind before its programmes";
  w->tbcMain->setCurrentIndex(2);
  const QStringList groups = Column(*w->GetMainDataSet(), "NAME");
  EXPECT_EQ(groups.indexOf(u8("Текущие расходы")) + 1, groups.indexOf(u8("Оплата коммунальных услуг")))
      << "a group before its articles";
  EXPECT_FALSE(groups.contains(u8("Капитальные вложения (республиканский бюджет)")));
  EXPECT_TRUE(groups.contains(u8("Трансферты")));
  EXPECT_TRUE(groups.contains(u8("Оплата коммунальных услуг"))) << "the articles of V_NSI3 below their group";
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(NsiTest, SwitchingTabsKeepsEachTabsLayoutAndDropsTheFilterRow) {
  {
    auto w = Open();
    // Saving the first tab's table proposes its caption without slashes.
    testsupport::FileDialogAnswerer files;
    w->acExport->trigger();
    ASSERT_EQ(files.asked().size(), 1);
    EXPECT_EQ(files.asked().first().fileName, u8("Раздел-Подраздел-Вид-Параграф"));

    TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("NAME"))->SetVisible(false);
    w->acFilter->trigger();
    ASSERT_TRUE(w->dbgMain->STFilter.Visible());
    w->tbcMain->setCurrentIndex(1);
    EXPECT_FALSE(w->acFilter->isChecked());
    EXPECT_FALSE(w->dbgMain->STFilter.Visible()) << "the filter row is off on the next tab";
    EXPECT_TRUE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("NAME"))->Visible()) << "the next tab keeps its own";
    EXPECT_EQ(w->PrintTitle, u8("Программа-Подпрограмма"));
    w->tbcMain->setCurrentIndex(0);
    EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("NAME"))->Visible()) << "the first tab's own back";

    // A "Закладки" item selects its tab, and a font item the window's size.
    TabItem(*w, 3)->trigger();
    EXPECT_EQ(w->tbcMain->currentIndex(), 3);
    EXPECT_TRUE(TabItem(*w, 3)->isChecked());
    EXPECT_FALSE(TabItem(*w, 0)->isChecked());
    EXPECT_EQ(w->GetMainDataSet(), w->TabDataSet(3));
    w->miFontLarge->trigger();
    EXPECT_EQ(w->tbcMain->font().pointSize(), 11);
    QTest::keyClick(w.get(), Qt::Key_Escape);
  }
  EXPECT_TRUE(IniFile(ColumnsIniPath).SectionExists(QStringLiteral("frmNSI_ibqNsi1_dbgMain")));
  auto w = Open();
  EXPECT_EQ(w->tbcMain->currentIndex(), 3) << "the tab it was closed on";
  EXPECT_EQ(w->GetMainDataSet(), w->TabDataSet(3));
  EXPECT_TRUE(TabItem(*w, 3)->isChecked());
  EXPECT_EQ(w->WindowFontSize(), 11);
  EXPECT_TRUE(w->miFontLarge->isChecked());
  EXPECT_FALSE(w->miFontSmall->isChecked());
  EXPECT_EQ(w->tbcMain->font().pointSize(), 11);
  w->tbcMain->setCurrentIndex(0);
  EXPECT_FALSE(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("NAME"))->Visible());
  EXPECT_TRUE(boxes.asked().isEmpty());
}

TEST_F(NsiTest, TheFilterRowFiltersTheTabsButTheFundKinds) {
  auto w = Open();
  w->tbcMain->setCurrentIndex(4);
  w->acFilter->trigger();
  int bankCode = -1;
  TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("SHORTBANKCODE"), &bankCode);
  w->dbgMain->TypeFilterText(bankCode, QStringLiteral("369"));
  EXPECT_EQ(Column(*w->GetMainDataSet(), "SHORTBANKCODE"), QStringList{QStringLiteral("369")});

  w->tbcMain->setCurrentIndex(kNsiFundKindsTab);
  data::DataSet& kinds = *w->GetMainDataSet();
  EXPECT_EQ(&kinds, &dm->QrBookFS);
  const int rows = kinds.RecordCount();
  ASSERT_GT(rows, 1);
  w->acFilter->trigger();
  for (const char* typed : {"1", "abc", "=null"}) {
    w->dbgMain->TypeFilterText(0, QLatin1String(typed));
    EXPECT_EQ(kinds.RecordCount(), rows) << typed;
  }
  EXPECT_EQ(TDMMnuGrdEh::FindColumn(w->dbgMain, QStringLiteral("NAMESHORT"))->TitleCaption(), u8("Краткое наименование"));
  for (const auto& b : boxes.asked()) ADD_FAILURE() << b.text.toStdString();
  w->close();
  EXPECT_TRUE(dm->QrBookFS.Active()) << "the main data module's query stays with it";
}

TEST_F(NsiTest, ATabWhoseQueryFailsStaysEmptyWithTheServersMessage) {
  auto w = Open();
  w->Queries[4]->SetSQL(QStringList{QStringLiteral("select * from NO_SUCH_BOOK where"), QStringLiteral("/*Filter*/ 1=1")});
  w->tbcMain->setCurrentIndex(4);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked().first().text.contains(QStringLiteral("NO_SUCH_BOOK"))) << boxes.asked().first().text.toStdString();
  EXPECT_FALSE(w->GetMainDataSet()->Active());
  EXPECT_EQ(w->dbgMain->Columns.Count(), 0);
  // The other tabs go on.
  w->tbcMain->setCurrentIndex(3);
  EXPECT_TRUE(w->GetMainDataSet()->Active());
  EXPECT_GT(w->dbgMain->Columns.Count(), 0);
  EXPECT_EQ(boxes.asked().size(), 1);
}

TEST_F(NsiTest, TheOpenerShowsTheWindow) {
  RegisterReferenceWindows();
  testsupport::ModalAnswerer modal;
  QString title;
  modal.then([&](QWidget* window) {
    title = window->windowTitle();
    window->close();
  });
  EXPECT_TRUE(TWindowOpeners::Instance().Open(QStringLiteral("TfrmNSI")));
  EXPECT_EQ(title, u8("Нормативно-справочная информация"));
  TWindowOpeners::Instance().Unregister(QStringLiteral("TfrmNSI"));
}

}  // namespace
