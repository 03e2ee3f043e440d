#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <zlib.h>

#include "common/codec.h"
#include "common/file_dialog.h"
#include "common/process_fake.h"
#include "common/xml_dom.h"
#include "core/winapierror.h"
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
  QMap<QString, QString> types;  // "B6" -> the cell's type attribute ("" for a number)
  QList<double> widths;
  int rows = 0;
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
      s.types.insert(n->attribute("r"), n->attribute("t"));
    }
    if (n->name() == "row") ++s.rows;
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

// The cases of one table in every format: texts that look like formulas, numbers and dates
// written from their fields, a cell longer than a sheet cell holds, whole numbers around 2^53
// and a width no page holds.
struct Cases {
  data::MemTable t;
  ExportTable table;
  static inline const QString kFormulas[] = {"=cmd|' /C calc'!A0", "=HYPERLINK(\"http://x/\",\"y\")", "+1+2", "-2+3",
                                             "@SUM(A1)", "\tTAB", "\rCR"};
  Cases() {
    t.AddFieldDef("NAME", data::FieldType::String, 50000);
    t.AddFieldDef("N", data::FieldType::LargeInt);
    t.AddFieldDef("S", data::FieldType::BCD);
    t.AddFieldDef("D", data::FieldType::Date);
    t.CreateTable();
    t.Open();
    const qint64 big = qint64(1) << 53;
    const qint64 numbers[] = {-5, big, big + 1, -big - 1};
    QStringList names(std::begin(kFormulas), std::end(kFormulas));
    names << QString(40000, u'ж') + "end" << "plain";
    for (int i = 0; i < names.size(); ++i) {
      t.Append();
      t.FieldByName("NAME").SetAsString(names[i]);
      t.FieldByName("N").SetAsLargeInt(numbers[i % 4]);
      t.FieldByName("S").SetAsString(i == 0 ? "-1,5" : "2");
      t.FieldByName("D").SetAsDateTime(QDateTime(QDate(2026, 12, 29), QTime()));
      t.Post();
    }
    table.dataSet = &t;
    for (int i = 0; i < 4; ++i) {
      ExportColumn c;
      c.field = t.GetField(i);
      c.title = c.field->FieldName();
      c.width = i == 3 ? 2000000000 : 80;
      const data::Field* f = c.field;
      c.text = [f](int row) { return f->DisplayTextAt(row); };
      table.columns.push_back(c);
    }
  }
};

TEST_F(ExportTest, FormulasLongCellsLargeNumbersAndWideColumns) {
  Cases c;
  const int rows = c.t.RecordCount();
  for (ExportKind kind : {ExportKind::Csv, ExportKind::Text}) {
    const std::unique_ptr<GridExportWriter> w = MakeExportWriter(kind);
    const QString path = dir.file("cases." + w->extension());
    ASSERT_TRUE(w->write(c.table, path));
    EXPECT_TRUE(w->notice().isEmpty());
    const QStringList lines = win1251::toUnicode(dir.read(QFileInfo(path).fileName())).split("\r\n");
    ASSERT_EQ(lines.size(), rows + 2);  // titles, the rows, and the end of the last line
    const QChar sep = kind == ExportKind::Csv ? u';' : u'\t';
    for (int i = 0; i < 7; ++i) {
      const QString& f = Cases::kFormulas[i];
      QString want;
      if (kind == ExportKind::Csv) want = "\"'" + QString(f).replace("\"", "\"\"") + "\"";
      else want = "'" + QString(f).replace(u'\t', u' ').replace(u'\r', u' ');
      SCOPED_TRACE(f.toStdString());
      EXPECT_EQ(lines[i + 1].section(sep, 0, 0), want);
      // Numbers and dates from their fields stay as they are, a negative one too.
      EXPECT_EQ(lines[i + 1].section(sep, 1, 1), c.t.FieldByName("N").DisplayTextAt(i));
    }
    EXPECT_EQ(lines[1].section(sep, 1, 1), "-5");
    EXPECT_EQ(lines[1].section(sep, 2, 2), "-1,5");
    EXPECT_EQ(lines[1].section(sep, 3, 3), "29.12.2026");
    EXPECT_EQ(lines[9].section(sep, 0, 0), "plain");
    EXPECT_TRUE(lines[8].section(sep, 0, 0).endsWith("end")) << "text formats keep long texts whole";
  }
  // The sheet: every row, the long cell cut to what a cell holds, and a notice in Russian.
  const std::unique_ptr<GridExportWriter> xlsx = MakeExportWriter(ExportKind::Xlsx);
  ASSERT_TRUE(xlsx->write(c.table, dir.file("cases.xlsx")));
  const Sheet s = readSheet(dir.file("cases.xlsx"));
  EXPECT_EQ(s.rows, rows + 1);
  EXPECT_EQ(s.cells.value("A9").size(), 32767);
  EXPECT_EQ(s.cells.value("A10"), "plain");
  EXPECT_EQ(s.cells.value("A2"), Cases::kFormulas[0]) << "a sheet's text cell is never a formula";
  EXPECT_TRUE(xlsx->notice().contains(u("сокращены"))) << xlsx->notice().toStdString();
  EXPECT_FALSE(xlsx->notice().contains(QRegularExpression("[A-Za-z]")));
  // Whole numbers: up to 2^53 numbers, beyond it the exact digits as text.
  const struct {
    const char* cell;
    const char* text;
    bool number;
  } numbers[] = {{"B2", "-5", true}, {"B3", "9007199254740992", true}, {"B4", "9007199254740993", false},
                 {"B5", "-9007199254740993", false}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.cell);
    EXPECT_EQ(s.cells.value(n.cell), n.text);
    EXPECT_EQ(s.types.value(n.cell).isEmpty() || s.types.value(n.cell) == "n", n.number) << s.types.value(n.cell).toStdString();
  }
  EXPECT_EQ(s.cells.value("C2"), "-1.5");
  // RTF: a column of 2e9 pixels is no wider than the page, and the edges never wrap around.
  const std::unique_ptr<GridExportWriter> rtf = MakeExportWriter(ExportKind::Rtf);
  ASSERT_TRUE(rtf->write(c.table, dir.file("cases.rtf")));
  const QString doc = QString::fromLatin1(dir.read("cases.rtf"));
  QList<qint64> edges;
  for (auto it = QRegularExpression("\\\\cellx(-?\\d+)").globalMatch(doc); it.hasNext();) edges << it.next().captured(1).toLongLong();
  ASSERT_GE(edges.size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_GT(edges[i], i ? edges[i - 1] : 0);
  EXPECT_LE(edges[3] - edges[2], 11906 - 2 * 850);
}

// Every export failure is told in Russian, whatever failed: the target's folder, the rename
// into place, or a full disk (a file-size limit here, with SIGXFSZ ignored as the programs do).
// Nothing is left behind, and an existing file keeps its content.
TEST_F(ExportTest, FailuresAreToldInRussianAndLeaveNothing) {
  std::signal(SIGXFSZ, SIG_IGN);
  People p;
  for (int i = 0; i < 20000; ++i) p.add(100 + i, u("Получатель платежа номер %1").arg(i), i * 1.25, "12,5");
  p.grid.Columns.RebuildColumns();
  const ExportTable table = GridExportTable(p.grid, false);
  dir.write("plain", "x");
  QDir(dir.path()).mkdir("folder");
  QDir(dir.path()).mkdir("full");
  dir.write("full/kept.csv", "old");
  const QRegularExpression latin("[A-Za-z]");
  for (ExportKind kind : {ExportKind::Xlsx, ExportKind::Csv, ExportKind::Html, ExportKind::Rtf, ExportKind::Text}) {
    const QString ext = MakeExportWriter(kind)->extension();
    const struct {
      QString target;
      int reason;  // the errno whose text is told; 0: any Russian text
      bool limit;
    } cases[] = {{dir.file("plain/report." + ext), ENOTDIR, false},
                 {dir.file("folder"), EISDIR, false},
                 {dir.file("full/report." + ext), kind == ExportKind::Xlsx ? 0 : EFBIG, true},
                 {dir.file("full/kept.csv"), kind == ExportKind::Xlsx ? 0 : EFBIG, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE((ext + " to " + c.target).toStdString());
      rlimit saved{};
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
      if (c.limit) {
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      }
      QString error;
      const bool written = MakeExportWriter(kind)->write(table, c.target, &error);
      setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_FALSE(written);
      const QString prefix = u("Не удалось записать файл %1: ").arg(QDir::toNativeSeparators(QFileInfo(c.target).absoluteFilePath()));
      ASSERT_TRUE(error.startsWith(prefix)) << error.toStdString();
      const QString reason = error.mid(prefix.size());
      EXPECT_FALSE(reason.contains(latin)) << reason.toStdString();
      EXPECT_FALSE(reason.isEmpty());
      if (c.reason) {
        EXPECT_EQ(reason, SysErrorMessage(c.reason));
      }
    }
    EXPECT_EQ(names(dir.path()), QStringList{"plain"});
    EXPECT_EQ(names(dir.file("full")), QStringList{"kept.csv"}) << "no temporary stays";
    EXPECT_EQ(dir.read("full/kept.csv"), "old");
  }
  // The file-size limit's reason for the spreadsheet is the system's.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  QString error;
  const bool written = MakeExportWriter(ExportKind::Xlsx)->write(table, dir.file("full/book.xlsx"), &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.endsWith(SysErrorMessage(EFBIG))) << error.toStdString();
  // Through the window's command, the box says the same.
  TDBGridEhList list;
  list.AddGrid(&p.grid);
  FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest&) -> std::optional<FileDialogResult> {
    return FileDialogResult{dir.file("plain/report.csv"), 2};
  });
  EXPECT_FALSE(list.ExportToFile("report"));
  SetFileDialogHandler(previous);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.trimmed().endsWith(SysErrorMessage(ENOTDIR))) << boxes.asked()[0].text.toStdString();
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
