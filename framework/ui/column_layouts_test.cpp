#include <QFileInfo>
#include <QTableView>
#include <gtest/gtest.h>

#include "common/logsink.h"
#include "core/app_settings.h"
#include "core/form_storage.h"
#include "core/ini_file.h"
#include "core/user_registry.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/grid_test_data.h"
#include "tools/testsupport/testsupport.h"

class TfrmProviders : public QWidget {
  Q_OBJECT
 public:
  TfrmProviders() { setObjectName("frmProvidersMain"); }
};

namespace {

using gridtest::People;
using gridtest::u;

struct LayoutTest : ::testing::Test {
  testsupport::TempDir dir;
  QString savedColumns = ColumnsIniPath;
  TDMMnuGrdEh dm;
  People p;
  void SetUp() override {
    testsupport::EnsureApplication();
    ColumnsIniPath = dir.file("orvaneColumns.ini");
  }
  void TearDown() override { ColumnsIniPath = savedColumns; }
  // The window section of the test's grid.
  void section(const QStringList& lines, const QString& key = "frmTest") {
    IniFile ini(ColumnsIniPath);
    ini.EraseSection(key + "_GrdPeople");
    for (const QString& l : lines) {
      const qsizetype eq = l.indexOf('=');
      ini.WriteString(key + "_GrdPeople", l.left(eq), l.mid(eq + 1));
    }
  }
  TColumnEh* col(const char* name) { return TDMMnuGrdEh::FindColumn(&p.grid, name); }
  QStringList order() {
    QStringList out;
    for (const auto& c : p.grid.Columns) out << c->FieldName();
    return out;
  }
};

const QStringList kFull = {
    "ID=50, '', '',,L,0,V,",
    u("NAME=100, 'Имя', '',,L,1,V,"),
    u("AMOUNT=80, 'Кол', '0.##',,R,2,V,"),
    u("SUMMA=120, 'Сумма', ',0.00',Sum,R,3,V,"),
    u("D=70, 'Дата', 'dd.mm.yyyy',,C,4,V,"),
};

TEST_F(LayoutTest, RebuildingReaderReadsTheWrittenEntry) {
  section(kFull);
  dm.LoadColumns("frmTest", &p.grid);
  ASSERT_EQ(p.grid.Columns.Count(), 5);
  TColumnEh* summa = col("SUMMA");
  EXPECT_EQ(summa->Index(), 3);
  EXPECT_TRUE(summa->Visible());
  EXPECT_EQ(summa->Width(), 120);
  EXPECT_EQ(summa->Title.Caption, u("Сумма"));
  EXPECT_EQ(summa->DisplayFormat, ",0.00");
  EXPECT_EQ(summa->Footer.ValueType, fvtSum);
  EXPECT_EQ(summa->Alignment(), data::Alignment::Right);
  EXPECT_EQ(p.grid.FooterRowCount(), 1);
  EXPECT_EQ(col("AMOUNT")->DisplayFormat, "0.##");
  EXPECT_EQ(p.t.FieldByName("AMOUNT").DisplayFormat(), "0.##");
  EXPECT_EQ(col("ID")->Title.Caption, "ID");
  EXPECT_EQ(col("D")->Alignment(), data::Alignment::Center);
  EXPECT_EQ(p.t.FieldByName("D").DisplayFormat(), "dd.mm.yyyy");
  EXPECT_EQ(p.grid.FooterText(summa->Index()), "30,26");
}

TEST_F(LayoutTest, EdgeCasesOfWindowSections) {
  struct Case {
    const char* name;
    QStringList lines;
    std::function<void(LayoutTest&)> check;
  };
  const Case cases[] = {
      {"a format with a comma is cut at it",
       {u("SUMMA=120, 'Сумма', '#,##0.00',Sum,R,3,V,")},
       [](LayoutTest& t) {
         ASSERT_EQ(t.p.grid.Columns.Count(), 1);
         TColumnEh* c = t.col("SUMMA");
         EXPECT_EQ(c->DisplayFormat, "#");
         EXPECT_EQ(c->Footer.ValueType, fvtNon);   // "##0.00'" is no footer
         EXPECT_FALSE(c->AlignmentAssigned());  // "Sum" is no alignment
         EXPECT_TRUE(c->Visible());
       }},
      {"H leaves no column",
       {"ID=50, '', '',,L,0,V,", "NAME=100, 'x', '',,L,1,H,", "D=70, '', '',,L,2,V,"},
       [](LayoutTest& t) { EXPECT_EQ(t.order(), (QStringList{"ID", "D"})); }},
      {"order 7 of 5 columns and an order that is no number leave the column",
       {"ID=50, '', '',,L,7,V,", "NAME=100, '', '',,L,x,V,", "AMOUNT=1, '', '',,L,0,V,", "SUMMA=1, '', '',,L,,V,",
        "D=1, '', '',,L,-,N,"},
       [](LayoutTest& t) {
         EXPECT_EQ(t.order(), (QStringList{"AMOUNT", "ID", "NAME", "SUMMA", "D"}));
         EXPECT_FALSE(t.col("D")->Visible());
       }},
      {"a lone minus as width leaves it",
       {"ID=-, '', '',,L,0,V,"},
       [](LayoutTest& t) { EXPECT_EQ(t.col("ID")->Width(), 64); }},
      {"placeholders written by hand",
       {"AMOUNT=80, '', $1$,,R,0,V,", "SUMMA=80, '', '$3$',,R,1,V,"},
       [](LayoutTest& t) {
         EXPECT_EQ(t.col("AMOUNT")->DisplayFormat, ",0.##");
         EXPECT_EQ(t.col("SUMMA")->DisplayFormat, ",0.00");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.grid.Columns.Clear();
    section(c.lines);
    dm.LoadColumns("frmTest", &p.grid);
    c.check(*this);
  }
}

TEST_F(LayoutTest, MergingReader) {
  // No section (the file exists): every field gets a visible column, hidden ones included.
  section({"X=1"}, "other");
  p.t.FieldByName("D").SetVisible(false);
  p.grid.Columns.RebuildColumns();
  col("ID")->SetVisible(false);
  dm.ApplyColumnLayout("frmTest", &p.grid);
  EXPECT_EQ(p.grid.Columns.Count(), 5);
  for (const auto& c : p.grid.Columns) EXPECT_TRUE(c->Visible()) << c->FieldName().toStdString();
  // H makes the field invisible and keeps its column; an empty field 7 changes nothing.
  section({"NAME=100, 'x', '',,L,1,H,", "AMOUNT=33, 'y', '',,L,,", u("SUMMA=120, 'Сумма', ',0.00',Sum,R,0,V,")});
  dm.ApplyColumnLayout("frmTest", &p.grid);
  EXPECT_FALSE(p.t.FieldByName("NAME").Visible());
  ASSERT_TRUE(col("NAME"));
  EXPECT_NE(col("AMOUNT")->Width(), 33);
  EXPECT_EQ(col("SUMMA")->Index(), 0);
  EXPECT_EQ(col("SUMMA")->Footer.ValueType, fvtSum);
  EXPECT_EQ(p.grid.Columns.Count(), 5);
  // A float field's C asks for money display and shows the column.
  section({"AMOUNT=90, '', '0.00',,R,1,C,"});
  dm.ApplyColumnLayout("frmTest", &p.grid);
  EXPECT_TRUE(p.t.FieldByName("AMOUNT").Currency());
  EXPECT_EQ(col("AMOUNT")->Width(), 90);
}

TEST_F(LayoutTest, ADefaultSectionStandsInForTheFilesMissingSection) {
  TDMMnuGrdEh::AddDefaultSections(u("; the library's defaults\n[frmDefaults_GrdPeople]\r\n"
                                     "NAME = 150, 'Фамилия', '',,L,0,V,\r\nID=50, 'Номер', '',,R,1,N,\n[frmOther_X]\nA=1, 'a'"));
  EXPECT_EQ(TDMMnuGrdEh::DefaultSection("FRMDEFAULTS_GRDPEOPLE"),
            (QStringList{u("NAME=150, 'Фамилия', '',,L,0,V,"), "ID=50, 'Номер', '',,R,1,N,"}));
  const QHash<QString, QString> titles = TDMMnuGrdEh::DefaultTitles("frmDefaults_GrdPeople");
  EXPECT_EQ(titles.value("NAME"), u("Фамилия"));
  EXPECT_TRUE(titles.contains("ID"));
  EXPECT_TRUE(titles.value("ID").isEmpty()) << "a hidden column has no title to show";
  // No columns file: the default section is read by each reader.
  ASSERT_FALSE(QFileInfo::exists(ColumnsIniPath));
  dm.LoadColumns("frmDefaults", &p.grid);
  EXPECT_EQ(order(), (QStringList{"NAME", "ID"}));
  EXPECT_EQ(col("NAME")->Title.Caption, u("Фамилия"));
  EXPECT_FALSE(col("ID")->Visible());
  p.grid.Columns.RebuildColumns();
  dm.ApplyColumnLayout("frmDefaults", &p.grid);
  EXPECT_EQ(col("NAME")->Index(), 0);
  EXPECT_EQ(col("NAME")->Width(), 150);
  EXPECT_TRUE(col("SUMMA")->Visible()) << "a field the section does not name keeps its column";
  dm.LoadColumnsOrdered("frmDefaults", &p.grid);
  EXPECT_EQ(order(), (QStringList{"NAME", "ID"}));
  // The file's own section wins over the default; the default stays for other keys.
  section({"ID=60, 'Код', '',,L,0,V,"}, "frmDefaults");
  dm.LoadColumns("frmDefaults", &p.grid);
  EXPECT_EQ(order(), QStringList{"ID"});
  EXPECT_EQ(col("ID")->Title.Caption, u("Код"));
  // And a file without the section reads the default again.
  IniFile(ColumnsIniPath).EraseSection("frmDefaults_GrdPeople");
  dm.LoadColumns("frmDefaults", &p.grid);
  EXPECT_EQ(order(), (QStringList{"NAME", "ID"}));
}

TEST_F(LayoutTest, OrderedReader) {
  section({"ID=50, 'a', '',,L,5,V,", "NAME=2000, 'b', '',,R,2,V,", "AMOUNT=40, '', '',sum,L,,V,", "SUMMA=30, '', '',,L,1,N,"});
  dm.LoadColumnsOrdered("frmTest", &p.grid);
  EXPECT_EQ(order(), (QStringList{"NAME", "ID", "AMOUNT", "SUMMA"}));
  EXPECT_EQ(col("NAME")->Width(), 500);
  EXPECT_EQ(col("NAME")->Alignment(), data::Alignment::Right);
  EXPECT_EQ(col("AMOUNT")->Title.Caption, "AMOUNT");
  EXPECT_EQ(col("AMOUNT")->Footer.ValueType, fvtSum);
  EXPECT_FALSE(col("SUMMA")->Visible());
  EXPECT_EQ(dm.MtFields.RecordCount(), 4);
}

// Widths from a hand-edited file: out of -1..2000 the two column readers leave the width as
// it was; the ordered reader makes anything over 1000 500 and anything below -1 64; the shared
// section's characters never overflow into a width.
TEST_F(LayoutTest, WidthsOutOfRange) {
  const struct {
    const char* width;
    int column;   // rebuilding and merging readers; 0: unchanged
    int ordered;  // ordered reader
  } cases[] = {{"2000000000", 0, 500}, {"99999999999", 0, 500}, {"2001", 0, 500},  {"2000", 2000, 500},
               {"1000", 1000, 1000},    {"-1", -1, -1},          {"-2", 0, 64},      {"-2000000000", 0, 64},
               {"-99999999999", 0, 64}, {"12", 12, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const QString line = QStringLiteral("NAME=%1, '', '',,L,0,V,").arg(c.width);
    p.grid.Columns.Clear();
    section({line});
    dm.LoadColumns("frmTest", &p.grid);
    ASSERT_TRUE(col("NAME"));
    EXPECT_EQ(col("NAME")->Width(), c.column ? c.column : 64);
    p.grid.Columns.RebuildColumns();
    col("NAME")->SetWidth(77);
    dm.ApplyColumnLayout("frmTest", &p.grid);
    EXPECT_EQ(col("NAME")->Width(), c.column ? c.column : 77);
    dm.LoadColumnsOrdered("frmTest", &p.grid);
    EXPECT_EQ(col("NAME")->Width(), c.ordered);
  }
  IniFile ini(ColumnsIniPath);
  ini.WriteString("Columns", "NAME", "#300000000");
  TDBGridEhList list;
  list.AddGrid(&p.grid);
  RecordingLogSink log;
  ASSERT_TRUE(list.LoadColumns(-1));
  EXPECT_GE(col("NAME")->Width(), 0);
  EXPECT_LE(col("NAME")->Width(), 2000);
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines[0].contains("300000000"));
}

TEST_F(LayoutTest, WrittenLayoutReadsBack) {
  dm.LoadColumns("frmTest", &p.grid);  // an empty section: default columns
  p.grid.Columns.RebuildColumns();
  col("AMOUNT")->DisplayFormat = ",0.##";
  col("SUMMA")->DisplayFormat = ",0.00";
  col("SUMMA")->Footer.ValueType = fvtCount;
  col("SUMMA")->Title.Caption = u("Сумма");
  col("SUMMA")->SetAlignment(data::Alignment::Right);
  col("NAME")->SetWidth(77);
  col("D")->SetVisible(false);
  col("D")->SetIndex(0);
  IniFile(ColumnsIniPath).WriteString("x", "y", "z");
  dm.SaveColumns("frmTest", &p.grid);
  EXPECT_EQ(IniFile(ColumnsIniPath).ReadString("frmTest_GrdPeople", "SUMMA", ""), u("64, 'Сумма', ',0.00',Count,R,4,V,"));
  p.grid.Columns.RebuildColumns();
  dm.LoadColumns("frmTest", &p.grid);
  EXPECT_EQ(order(), (QStringList{"D", "ID", "NAME", "AMOUNT", "SUMMA"}));
  EXPECT_EQ(col("AMOUNT")->DisplayFormat, ",0.##");
  EXPECT_EQ(col("SUMMA")->DisplayFormat, ",0.00");
  EXPECT_EQ(col("SUMMA")->Footer.ValueType, fvtCount);
  EXPECT_EQ(col("SUMMA")->Title.Caption, u("Сумма"));
  EXPECT_EQ(col("NAME")->Width(), 77);
  EXPECT_FALSE(col("D")->Visible());
}

TEST_F(LayoutTest, NoFileWritesNothing) {
  ColumnsIniPath = dir.file("missing/orvaneColumns.ini");
  p.grid.Columns.RebuildColumns();
  col("ID")->SetWidth(99);
  TfrmProviders form;
  FormStorage storage(&form);
  storage.SetIniFileName(dir.file("forms.ini"));
  storage.SetActive(true);
  dm.SaveGrid(&form, &p.grid, true, &storage);
  EXPECT_FALSE(QFileInfo::exists(ColumnsIniPath));
  dm.LoadColumns("frmTest", &p.grid);
  dm.ApplyColumnLayout("frmTest", &p.grid);
  dm.LoadColumnsOrdered("frmTest", &p.grid);
  EXPECT_EQ(col("ID")->Width(), 99);
  EXPECT_FALSE(QFileInfo::exists(ColumnsIniPath));
}

TEST_F(LayoutTest, KeysOfTheWindowAndItsOptions) {
  TfrmProviders form;
  p.grid.setParent(&form);
  FormStorage storage(&form);
  storage.SetIniFileName(dir.file("forms.ini"));
  storage.SetActive(true);
  EXPECT_EQ(TDMMnuGrdEh::GetFormKey(&form), "frmProviders");
  EXPECT_EQ(TDMMnuGrdEh::GetFormKey(nullptr), "");
  p.grid.Columns.RebuildColumns();
  IniFile(ColumnsIniPath).WriteString("x", "y", "z");
  dm.SaveGrid(&form, &p.grid, true, &storage);
  dm.SaveGrid(&form, &p.grid, false, &storage);
  const IniFile ini(ColumnsIniPath);
  EXPECT_TRUE(ini.SectionExists("frmProviders_GrdPeople"));
  EXPECT_TRUE(ini.SectionExists("frmProvidersMain_GrdPeople"));
  EXPECT_EQ(storage.ReadInteger("frmProviders_GrdPeople_FontSize", 0), p.grid.font().pointSize());
  EXPECT_EQ(storage.ReadInteger("frmProviders_GrdPeople_ShowRecNo", -1), 0);
  // Stored options come back; a grid never saved gets 8 points and no numbers.
  storage.WriteInteger("frmProviders_GrdPeople_FontSize", 11);
  storage.WriteInteger("frmProviders_GrdPeople_ShowRecNo", 1);
  dm.LoadGridOptions(&form, &p.grid, QString(), &storage);
  EXPECT_EQ(p.grid.font().pointSize(), 11);
  EXPECT_EQ(p.grid.TitleFont().pointSize(), 11);
  EXPECT_TRUE(p.grid.OptionsEh() & dghShowRecNo);
  dm.LoadGridOptions(&form, &p.grid, "other", &storage);
  EXPECT_EQ(p.grid.font().pointSize(), 8);
  EXPECT_FALSE(p.grid.OptionsEh() & dghShowRecNo);
  p.grid.setParent(nullptr);
}

TEST_F(LayoutTest, SharedSection) {
  IniFile ini(ColumnsIniPath);
  ini.WriteString("Columns", "SUMMA", u("#15;Сумма;'#,##0.00';SUM;RIGHT"));
  ini.WriteString("Columns", "AMOUNT", "10;-;0.00");
  ini.WriteString("Columns933", "SUMMA", "#5");
  TDBGridEhList list;
  list.AddGrid(&p.grid);
  ASSERT_TRUE(list.LoadColumns(-1));
  TColumnEh* summa = col("SUMMA");
  EXPECT_EQ(summa->Width(), 120);
  EXPECT_EQ(summa->Title.Caption, u("Сумма"));
  EXPECT_EQ(p.t.FieldByName("SUMMA").DisplayFormat(), "#,##0.00");
  EXPECT_EQ(summa->Footer.ValueType, fvtSum);
  EXPECT_EQ(p.t.FieldByName("SUMMA").GetAlignment(), data::Alignment::Right);
  EXPECT_EQ(summa->Title.Alignment, data::Alignment::Right);
  TColumnEh* name = col("NAME");
  EXPECT_EQ(name->Width(), 40 * 8);
  EXPECT_EQ(name->Title.Alignment, data::Alignment::Center);
  EXPECT_EQ(col("AMOUNT")->Title.Caption, "AMOUNT");
  // Small amounts never look like zero under the section's format.
  QAbstractItemModel* m = p.grid.view()->model();
  const int amount = m->columnCount() > 0 ? col("AMOUNT")->Index() : -1;
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.004, "0,01"}, {-0.004, "-0,01"}, {0, "0,00"}, {1.235, "1,24"}, {0.00004, "0,00"}};
  for (const auto& c : cases) {
    p.t.First();
    p.t.Edit();
    p.t.FieldByName("AMOUNT").SetAsFloat(c.value);
    p.t.Post();
    p.t.First();
    EXPECT_EQ(m->data(m->index(0, amount)).toString(), c.text) << c.value;
  }
  // The currency code chooses another section; a bad width stops with a log line.
  list.CurrencyCode = 933;
  EXPECT_EQ(list.SharedSectionName(), "Columns933");
  ASSERT_TRUE(list.LoadColumns(0));
  EXPECT_EQ(col("SUMMA")->Width(), 40);
  list.BudgetCode = 5;
  EXPECT_EQ(list.SharedSectionName(), "Columns_Union");
  ini.WriteString("Columns_Union", "ID", "wide");
  RecordingLogSink log;
  EXPECT_FALSE(list.LoadColumns(0));
  ASSERT_EQ(log.lines.size(), 1);
  EXPECT_TRUE(log.lines[0].contains("wide"));
}

TEST_F(LayoutTest, RegistryLayoutMovesAndHidesKnownColumns) {
  TfrmProviders form;
  p.grid.setParent(&form);
  TDBGridEhList list;
  list.AddGrid(&p.grid);
  EXPECT_EQ(list.GetActiveGrid(), &p.grid);
  const QString saved = FormsRegKeyFmt;
  FormsRegKeyFmt = "\\Software\\Halmorn\\OrvaneTest\\Forms\\";
  EXPECT_EQ(list.GetRegistryKey(), FormsRegKeyFmt + "TfrmProviders");
  UserRegistry reg;
  ASSERT_TRUE(reg.OpenKey(list.RegistryKey, true));
  reg.WriteString("GrdPeople_MtPeople_Columns", "GONE,0,1;SUMMA,0,1;NAME,1,0");
  reg.CloseKey();
  ASSERT_TRUE(list.LoadColumns(-1));
  EXPECT_EQ(order(), (QStringList{"SUMMA", "NAME", "ID", "AMOUNT", "D"}));
  EXPECT_FALSE(col("NAME")->Visible());
  EXPECT_TRUE(col("ID")->Visible());
  reg.DeleteKey(list.RegistryKey);
  FormsRegKeyFmt = saved;
  p.grid.setParent(nullptr);
}

}  // namespace

#include "column_layouts_test.moc"
