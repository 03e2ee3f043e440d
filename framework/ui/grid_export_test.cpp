#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cmath>
#include <zlib.h>

#include "common/codec.h"
#include "common/file_dialog.h"
#include "common/process_fake.h"
#include "common/xml_dom.h"
#include "core/app_settings.h"
#include "framework/ui/dbgrid_eh_list.h"
#include "framework/ui/dm_mnu_grd_eh.h"
#include "framework/ui/form_exp.h"
#include "framework/ui/grid_export.h"
#include "framework/ui/grid_test_data.h"
#include "tools/testsupport/testsupport.h"

namespace {

using gridtest::People;
using gridtest::u;

// The members of a zip archive, read through its central directory.
QMap<QString, QByteArray> unzip(const QByteArray& zip) {
  QMap<QString, QByteArray> out;
  auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
  auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
  qsizetype end = zip.size() - 22;
  while (end >= 0 && u32(end) != 0x06054b50) --end;
  if (end < 0) return out;
  qsizetype p = u32(end + 16);
  for (int n = u16(end + 10); n > 0; --n) {
    if (u32(p) != 0x02014b50) break;
    const int method = u16(p + 10);
    const quint32 packed = u32(p + 20), size = u32(p + 24);
    const int nameLen = u16(p + 28), extra = u16(p + 30), comment = u16(p + 32);
    const quint32 local = u32(p + 42);
    const QString name = QString::fromUtf8(zip.mid(p + 46, nameLen));
    const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
    QByteArray body = zip.mid(data, packed);
    if (method == 8) {
      QByteArray inflated(qsizetype(size), '\0');
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      z.next_in = reinterpret_cast<Bytef*>(body.data());
      z.avail_in = uInt(body.size());
      z.next_out = reinterpret_cast<Bytef*>(inflated.data());
      z.avail_out = uInt(inflated.size());
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
      body = inflated;
    }
    out.insert(name, body);
    p += 46 + nameLen + extra + comment;
  }
  return out;
}

struct Sheet {
  QMap<QString, QString> cells;  // "B6" -> text or number as written
  QList<double> widths;
};

Sheet readSheet(const QString& path, const QString& member = "xl/worksheets/sheet1.xml") {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  const QMap<QString, QByteArray> files = unzip(f.readAll());
  std::unique_ptr<XmlDocument> doc = XmlDocument::parse(files.value(member));
  Sheet s;
  if (!doc) {
    ADD_FAILURE() << "no sheet " << member.toStdString();
    return s;
  }
  std::function<void(const XmlNode*)> walk = [&](const XmlNode* n) {
    if (n->name() == "col") s.widths << n->attribute("width").toDouble();
    if (n->name() == "c") {
      QString text;
      for (const XmlNode* k : n->childElements()) {
        if (k->name() == "v") text = k->text();
        if (k->name() == "is")
          for (const XmlNode* t : k->childElements()) text += t->text();
      }
      s.cells.insert(n->attribute("r"), text);
    }
    for (const XmlNode* k : n->childElements()) walk(k);
  };
  walk(doc->root());
  return s;
}

// The cells of an RTF document's tables, row by row: escapes, code-page bytes and \u read.
QList<QStringList> readRtfTable(const QByteArray& rtf) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  int depth = 0, skipDepth = -1;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      continue;
    }
    if (c == '}') {
      if (depth == skipDepth) skipDepth = -1;
      --depth;
      continue;
    }
    if (c == '\r' || c == '\n') continue;
    if (c != '\\') {
      if (skipDepth < 0) cell += QChar::fromLatin1(c);
      continue;
    }
    const char next = rtf[++i];
    if (next == '\\' || next == '{' || next == '}') {
      if (skipDepth < 0) cell += QChar::fromLatin1(next);
      continue;
    }
    if (next == '\'') {
      if (skipDepth < 0) cell += win1251::toChar(uchar(rtf.mid(i + 1, 2).toInt(nullptr, 16)));
      i += 2;
      continue;
    }
    QByteArray word;
    while (i < rtf.size() && QChar::fromLatin1(rtf[i]).isLetter()) word += rtf[i++];
    QByteArray number;
    while (i < rtf.size() && (rtf[i] == '-' || QChar::fromLatin1(rtf[i]).isDigit())) number += rtf[i++];
    if (i < rtf.size() && rtf[i] != ' ') --i;
    if (word == "fonttbl") skipDepth = depth;
    else if (word == "cell") {
      row << cell;
      cell.clear();
    } else if (word == "row") {
      rows << row;
      row.clear();
    } else if (word == "line") {
      cell += '\n';
    } else if (word == "u") {
      cell += QChar(ushort(number.toShort()));
      ++i;  // the replacement character
    } else if (word == "pard" || word == "trowd") {
      cell.clear();
    }
  }
  return rows;
}

struct ExportTest : ::testing::Test {
  testsupport::TempDir dir;
  testsupport::MessageBoxAnswerer boxes;
  RecordingProcessLayer processes;
  void SetUp() override {
    testsupport::EnsureApplication();
    QDir(TFormExp::ExportFolder()).removeRecursively();
  }
  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  static QStringList names(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

TEST_F(ExportTest, ExportToFileNamesTheFileByTheChosenFilter) {
  People p;
  TDBGridEhList list;
  list.AddGrid(&p.grid);
  const struct {
    const char* chosen;
    int filter;
    const char* written;
  } cases[] = {{"report", 2, "report.csv"},
               {"report.CSV", 2, "report.CSV"},
               {"report.xlsx", 5, "report.xlsx.txt"},
               {"report", 1, "report.xlsx"},
               {"page", 3, "page.htm"},
               {"doc.rtf", 4, "doc.rtf"}};
  const QString home = QDir::currentPath();
  const QString savedAppDir = AppDir;
  AppDir = home;
  for (const auto& c : cases) {
    FileDialogRequest asked;
    FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest& r) -> std::optional<FileDialogResult> {
      asked = r;
      QDir::setCurrent(dir.path());
      return FileDialogResult{dir.file(c.chosen), c.filter};
    });
    EXPECT_TRUE(list.ExportToFile("report")) << c.chosen;
    SetFileDialogHandler(previous);
    EXPECT_TRUE(QFileInfo::exists(dir.file(c.written))) << c.written;
    EXPECT_EQ(asked.fileName, "report");
    EXPECT_EQ(asked.mode, FileDialogRequest::Save);
    EXPECT_EQ(asked.filter, TDBGridEhList::kExportFilter);
    EXPECT_EQ(QDir::currentPath(), home);
  }
  AppDir = savedAppDir;
  // The text formats hold the grid's texts in windows-1251.
  const QString csv = win1251::toUnicode(dir.read("report.csv"));
  EXPECT_TRUE(csv.startsWith("ID;NAME;AMOUNT;SUMMA;D\r\n"));
  EXPECT_TRUE(csv.contains(u("1;Иванов;1,5;10,25;\r\n")));
  const QString html = win1251::toUnicode(dir.read("page.htm"));
  EXPECT_TRUE(html.contains("charset=windows-1251"));
  EXPECT_TRUE(html.contains(u("<td align=\"left\">Иванов</td>")));
  const Sheet sheet = readSheet(dir.file("report.xlsx"));
  EXPECT_EQ(sheet.cells.value("B1"), "NAME");
  EXPECT_EQ(sheet.cells.value("B2"), u("Иванов"));
  EXPECT_EQ(sheet.cells.value("D2"), "10.25");
  // Cancelled: nothing written.
  FileDialogHandler previous = SetFileDialogHandler([](const FileDialogRequest&) { return std::optional<FileDialogResult>(); });
  EXPECT_FALSE(list.ExportToFile("other"));
  SetFileDialogHandler(previous);
}

TEST_F(ExportTest, WriterFailureIsToldAndLeavesNoFile) {
  People p;
  QString error;
  const QString path = dir.file("missing/report.csv");
  EXPECT_FALSE(MakeExportWriter(ExportKind::Csv)->write(GridExportTable(p.grid, false), path, &error));
  EXPECT_TRUE(error.contains("report.csv"));
  EXPECT_FALSE(QFileInfo::exists(path));
  // An existing file is replaced whole; no temporary file stays beside it.
  dir.write("keep.txt", "old");
  ASSERT_TRUE(MakeExportWriter(ExportKind::Text)->write(GridExportTable(p.grid, false), dir.file("keep.txt")));
  EXPECT_EQ(names(dir.path()), QStringList{"keep.txt"});
  EXPECT_TRUE(dir.read("keep.txt").startsWith("ID\tNAME"));
}

TEST_F(ExportTest, QuickExportsAreNumberedPerKindAndOldOnesCleared) {
  const QString folder = TFormExp::ExportFolder();
  for (const char* name : {"01.xlsx", "0999.xlsx", "01000.xlsx", "0.xlsx", "01.rtf", "012.rtf", "01.xlsx.bak", "other.txt"})
    touch(folder + name);
  TFormExp exp;
  EXPECT_EQ(names(folder), (QStringList{"0.xlsx", "01.xlsx.bak", "01000.xlsx", "other.txt"}));
  People p;
  touch(folder + "01.xlsx");
  touch(folder + "02.xlsx");
  exp.ExportGrid(&p.grid, 0);
  EXPECT_EQ(exp.LastFile, folder + "03.xlsx");
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, u("Данные выгружены в файл: ") + folder + "03.xlsx  ");
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, "open");
  EXPECT_EQ(processes.calls[0].program, folder + "03.xlsx");
  exp.ExportGrid(&p.grid, 1);
  EXPECT_EQ(exp.LastFile, folder + "01.rtf");
  exp.ExportGrid(&p.grid, 7);
  EXPECT_EQ(exp.LastFile, "");
  EXPECT_EQ(boxes.asked().size(), 2);
}

TEST_F(ExportTest, TheSharedMenuExportsItsCurrentGrid) {
  People p;
  TDMMnuGrdEh dm;
  dm.AttachGrid(&p.grid, nullptr, {}, {}, {}, QString());
  dm.Excel1Click();
  EXPECT_TRUE(processes.calls.isEmpty());  // no current grid yet: the menu was not opened
  dm.PopMnuGrdPopup(&p.grid);
  dm.Excel1Click();
  ASSERT_TRUE(FormExp);
  EXPECT_TRUE(FormExp->LastFile.endsWith("/01.xlsx"));
  dm.Word1Click();
  EXPECT_TRUE(FormExp->LastFile.endsWith("/01.rtf"));
  EXPECT_EQ(processes.calls.size(), 2);
}

TEST_F(ExportTest, QuickSpreadsheetHoldsTheVisibleColumnsAndRows) {
  People p;
  p.t.Locate("ID", 3);
  p.t.Edit();
  p.t.FieldByName("AMOUNT").SetAsFloat(0.000004);
  p.t.Post();
  p.add(5, "tiny", -0.00001, "");
  p.add(6, "small", 0.00002, "");
  p.t.Locate("ID", 2);
  p.grid.Columns.RebuildColumns();
  TDMMnuGrdEh::FindColumn(&p.grid, "D")->SetVisible(false);
  TDMMnuGrdEh::FindColumn(&p.grid, "NAME")->SetWidth(100);
  TDMMnuGrdEh::FindColumn(&p.grid, "NAME")->Title.Caption = u("Фамилия");
  const ExportTable table = TFormExp::QuickTable(p.grid);
  ASSERT_EQ(table.columns.size(), 4u);
  EXPECT_EQ(table.columns[1].width, 110);
  EXPECT_EQ(table.columns[2].text(2), "0,00");
  TFormExp exp;
  exp.ExportGrid(&p.grid, 0);
  EXPECT_EQ(p.t.FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(p.grid.Row(), 1);
  const Sheet s = readSheet(exp.LastFile);
  // Titles in row 5, rows below; the hidden column is not there.
  EXPECT_EQ(s.cells.value("A5"), "ID");
  EXPECT_EQ(s.cells.value("B5"), u("Фамилия"));
  EXPECT_EQ(s.cells.value("D5"), "SUMMA");
  EXPECT_FALSE(s.cells.contains("E5"));
  EXPECT_EQ(s.cells.value("B6"), u("Иванов"));
  EXPECT_EQ(s.cells.value("B7"), "O'Neil");
  EXPECT_EQ(s.cells.value("C8"), "0");
  EXPECT_EQ(s.cells.value("C10"), "0");
  EXPECT_EQ(s.cells.value("C11").toDouble(), 0.00002);
  EXPECT_EQ(s.cells.value("D6"), "10.25");
  ASSERT_EQ(s.widths.size(), 4);
  // The stored width carries Excel's padding; in pixels it is the column's 110.
  EXPECT_EQ(std::lround(s.widths[1] * 7), 110);
}

TEST_F(ExportTest, QuickRtfReadsBackWithBracesIntact) {
  People p;
  p.add(5, u("a{b}c\\d Ёж"), 1, "");
  TFormExp exp;
  exp.ExportGrid(&p.grid, 1);
  QFile f(exp.LastFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
  const QList<QStringList> rows = readRtfTable(rtf);
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0], (QStringList{"ID", "NAME", "AMOUNT", "SUMMA", "D"}));
  EXPECT_EQ(rows[1].value(1), u("Иванов"));
  EXPECT_EQ(rows[1].value(2), "1,50");
  EXPECT_EQ(rows[5].value(1), u("a{b}c\\d Ёж"));
}

TEST_F(ExportTest, SheetNamesFitTheSpreadsheet) {
  ExportTable t;
  data::MemTable table;
  table.AddFieldDef("N", data::FieldType::Integer);
  table.CreateTable();
  table.Open();
  table.Append();
  table.GetField(0)->SetAsInteger(7);
  table.Post();
  t.dataSet = &table;
  ExportColumn c;
  c.field = table.GetField(0);
  c.title = "N";
  t.columns.push_back(c);
  t.sheetName = "a/b:c*d?e[f]g\\" + QString(40, u'x');
  EXPECT_EQ(SheetNameOf(t.sheetName).size(), 31);
  EXPECT_FALSE(SheetNameOf(t.sheetName).contains('/'));
  EXPECT_EQ(SheetNameOf(""), "Sheet1");
  ASSERT_TRUE(MakeExportWriter(ExportKind::Xlsx)->write(t, dir.file("one.xlsx")));
  EXPECT_EQ(readSheet(dir.file("one.xlsx")).cells.value("A2"), "7");
}

}  // namespace
