// Office documents of e-documents: workbooks written by libxlsxwriter are marked, laid out and
// exported, and read back by openpyxl; a procurement contract's Word document is converted.
// The suites whose names begin with "Office" convert through the real LibreOffice.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QXmlStreamReader>

#include "common/codec.h"
#include "common/format.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/sheet_editor_test_helpers.h"
#include "common/vossel.h"
#include "common/zip_package.h"
#include "printserver/answer_form.h"
#include "printserver/main_form.h"
#include "printserver/office_converter.h"
#include "printserver/office_documents.h"
#include "printserver/sheet_form.h"
#include "printserver/test_pdf.h"
#include "printserver/print_server_test_helpers.h"
#include "printserver/work_files.h"
#include "printserver/workbook_report.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/modal_answerer.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::TfrmMain;
using Card = testsupport::EnvelopeCard;
using brinly_test::PdfPage;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject sheetOf(const QJsonObject& book, int index) {
  return book[QStringLiteral("sheets")].toArray().at(index).toObject();
}
QString cell(const QJsonObject& sheet, const QString& name) {
  return sheet[QStringLiteral("cells")].toObject()[name].toVariant().toString();
}
QJsonObject style(const QJsonObject& sheet, const QString& name) {
  return sheet[QStringLiteral("styles")].toObject()[name].toObject();
}
QString fill(const QJsonObject& sheet, const QString& name) { return style(sheet, name)[QStringLiteral("fill")].toString(); }
double rowHeight(const QJsonObject& sheet, int row) {
  return sheet[QStringLiteral("rows")].toObject()[QString::number(row)].toObject()[QStringLiteral("height")].toDouble();
}
double margin(const QJsonObject& sheet, const char* name) {
  return sheet[QStringLiteral("margins")].toObject()[QString::fromLatin1(name)].toDouble() * 72;
}
// The column A texts of the sheet from the row on, as many as asked for.
QStringList columnA(const QJsonObject& sheet, int from, int count) {
  QStringList texts;
  for (int r = from; r < from + count; ++r) texts << cell(sheet, QStringLiteral("A%1").arg(r));
  return texts;
}
QStringList trimmed(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) out << l.trimmed();
  return out;
}

// Well-formed XML that declares UTF-8.
bool utf8Xml(const QByteArray& bytes) {
  if (!bytes.left(100).contains("encoding=\"UTF-8\"")) return false;
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) xml.readNext();
  return !xml.hasError();
}

// Entries of the sheet choice as it shows them.
QStringList entriesOf(QWidget* window) {
  auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(window);
  QStringList entries;
  if (!sheet) return entries;
  for (int i = 0; i < sheet->ListBox_Sheet->count(); ++i) entries << sheet->ListBox_Sheet->item(i)->text();
  return entries;
}

class Workbooks : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureApplication();
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("program"))));
    SetProgramFolder(dir.file(QStringLiteral("program")));
    useCache(QStringLiteral("cache"));
    clock.set(QDateTime::currentDateTime());
    main.SetClock(&clock);
    main.SetPause([this](int ms) { clock.advanceMs(ms); });
    previousNotice = brinly::SetNoticeHandler([this](const QStringList& lines) { notices.append(lines); });
    settings(brinly_test::FakeConverter(dir, QStringLiteral("copy")));
  }
  void TearDown() override {
    brinly::SetNoticeHandler(previousNotice);
    qputenv("XDG_CACHE_HOME", savedCache);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }
  void useCache(const QString& name) { qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(name))); }
  static QString work() { return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/Brinly/"); }
  void settings(const QString& office) const {
    dir.write(QStringLiteral("program/Brinly.ini"),
              win1251::fromUnicode(QStringLiteral("[Common]\nPdfViewer=pdf-viewer\nOffice=%1\n").arg(office)));
  }

  // A workbook of the test's folder, written by build().
  QByteArray workbook(const std::function<void(lxw_workbook*)>& build) const {
    const QString path = dir.file(QStringLiteral("fixture.xlsx"));
    QFile::remove(path);
    EXPECT_TRUE(xlsx_test::WriteWorkbook(path, build));
    return readAll(path);
  }
  // Three sheets of distinct words: the first with a formula and a picture, the second of a
  // Cyrillic name with 8 rows and a formula, the third with 3 rows. hidden hides one (from 1);
  // the sheets of printAreas (from 1) get a print area over their words.
  QByteArray threeSheets(int hidden = 0, std::initializer_list<int> printAreas = {}) const {
    const QString picture = dir.file(QStringLiteral("picture.png"));
    EXPECT_TRUE(xlsx_test::WritePicture(picture));
    return workbook([&](lxw_workbook* book) {
      lxw_worksheet* first = xlsx_test::AddSheet(book, QStringLiteral("Баланс"));
      xlsx_test::WriteText(first, 1, 1, QStringLiteral("ПЕРВЫЙЛИСТ"));
      worksheet_write_number(first, 1, 1, 3, nullptr);
      worksheet_write_formula_num(first, 2, 1, "=B2*2", nullptr, 6);
      worksheet_insert_image(first, 4, 3, picture.toUtf8().constData());
      lxw_worksheet* second = xlsx_test::AddSheet(book, QStringLiteral("Отчёт о доходах"));
      xlsx_test::WriteText(second, 1, 1, QStringLiteral("ВТОРОЙЛИСТ"));
      worksheet_write_number(second, 2, 1, 12, nullptr);
      worksheet_write_number(second, 3, 1, 8, nullptr);
      worksheet_write_formula_num(second, 4, 1, "=B3+B4", nullptr, 20);
      xlsx_test::WriteText(second, 8, 1, QStringLiteral("конец"));
      lxw_worksheet* third = xlsx_test::AddSheet(book, QStringLiteral("Справка"));
      xlsx_test::WriteText(third, 1, 1, QStringLiteral("ТРЕТИЙЛИСТ"));
      xlsx_test::WriteText(third, 3, 2, QStringLiteral("x"));
      lxw_worksheet* sheets[] = {first, second, third};
      if (hidden > 0) worksheet_hide(sheets[hidden - 1]);
      for (const int s : printAreas) worksheet_print_area(sheets[s - 1], 0, 0, 4, 2);
    });
  }
  QByteArray oneSheet(int rows = 5) const {
    return workbook([&](lxw_workbook* book) {
      lxw_worksheet* s = xlsx_test::AddSheet(book, QStringLiteral("Лист1"));
      for (int r = 1; r <= rows; ++r) worksheet_write_number(s, lxw_row_t(r - 1), 0, r, nullptr);
      xlsx_test::WriteText(s, 1, 2, QStringLiteral("ЕДИНСТВЕННЫЙ"));
      worksheet_print_area(s, 0, 0, 2, 2);
    });
  }

  QByteArray signedFixture() const {
    return testsupport::SignedFixture();
  }
  QByteArray container(const Card& card, const QString& name, const QByteArray& data) const {
    return testsupport::WithSignatures(testsupport::MakeEnvelope(AdapterLibrary(), card, name, data), signedFixture(), 2);
  }
  static QStringList stampLinesOf(const QByteArray& doc) {
    brinly::TEDocument e;
    e.LoadFromBytes(doc);
    QStringList lines;
    e.GetStampLines(lines);
    return lines;
  }
  // A procurement contract whose document is the file.
  static QByteArray jsonContract(const QString& fileName, const QByteArray& document) {
    return QStringLiteral(
               "{\"contractData\": {\"link\":\"l1\", \"link\":\"l2\", \"name\":\"Договор\", \"description\": \"d\", "
               "\"signers\": [{\"name\": \"Иванов И.И.\", \"position\": \"Директор\", \"dateTime\": \"1700000000\", "
               "\"dsi\": \"MEQCIA\"}], \"document\": {\"link\":\"l3\", \"filename\": \"%1\", \"data\": \"%2\"}}}")
        .arg(fileName, QString::fromLatin1(document.toBase64()))
        .toUtf8();
  }

  struct Result {
    QStringList stamp, extra;
    QString mainPath, docPath;
  };
  Result prepare(const QByteArray& text) {
    QByteArray copy = text;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    Result r;
    main.PrepareEDoc(stream, r.stamp, r.mainPath, r.docPath, r.extra);
    return r;
  }
  void build(const QByteArray& text) {
    QByteArray copy = text;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    main.BuildExternalView(stream);
  }
  // The copy of the workbook that the converter was given last.
  QString convertedCopy() const { return dir.file(QStringLiteral("office-copy.input.xlsx")); }

  testsupport::TempDir dir;
  ManualClock clock;
  TfrmMain main;
  QList<QStringList> notices;
  brinly::NoticeHandler previousNotice;
  QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
};

TEST_F(Workbooks, OneSheetIsLaidOutWithoutAChoiceOrAList) {
  brinly_test::StartRecorder processes;
  testsupport::ModalAnswerer modal;
  const QByteArray doc = container({}, QStringLiteral("book.xlsx"), oneSheet(5));
  const Result r = prepare(doc);
  EXPECT_EQ(modal.unexpected(), 0) << "no sheet choice";
  EXPECT_TRUE(r.mainPath.isEmpty()) << "nothing is left to print";
  EXPECT_TRUE(main.AttachmentPath.isEmpty());
  EXPECT_EQ(main.ExcelVersion, 12);

  const QJsonObject s = sheetOf(xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("book.xlsx")), 0);
  const QStringList stamp = stampLinesOf(doc);
  EXPECT_EQ(columnA(s, 7, int(stamp.size())), trimmed(stamp)) << "from the last used row + 2";
  EXPECT_TRUE(cell(s, QStringLiteral("A6")).isEmpty());
  for (int row = 7; row < 7 + stamp.size(); ++row) EXPECT_EQ(rowHeight(s, row), 22) << row;
  EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  EXPECT_TRUE(s[QStringLiteral("print_area")].isNull()) << "sheet 1 prints whole";
  for (const QJsonValue& c : s[QStringLiteral("cells")].toObject())
    EXPECT_NE(c.toString(), brinly::kReportsHeading);

  // The PDF beside the workbook, opened in the viewer; the converter had the edited copy.
  const QString pdf = work() + QStringLiteral("book.pdf");
  EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
  ASSERT_EQ(processes.starts.size(), 1);
  EXPECT_EQ(processes.starts[0], QStringList({QStringLiteral("pdf-viewer"), pdf}));
  EXPECT_EQ(sheetOf(xlsx_test::ReadWithOpenpyxl(convertedCopy()), 0)[QStringLiteral("first_header_left")].toString(),
            QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
}

TEST_F(Workbooks, AHiddenSheetTakesAwayAllReportsAndTheList) {
  brinly_test::StartRecorder processes;
  testsupport::ModalAnswerer modal;
  QStringList offered;
  modal.then([&](QWidget* w) {
    offered = entriesOf(w);
    auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(w);
    sheet->ListBox_Sheet->setCurrentRow(1);
    sheet->Button1->click();
  });
  const QByteArray doc = container({}, QStringLiteral("hidden.xlsx"), threeSheets(2));
  prepare(doc);
  EXPECT_EQ(offered, QStringList({QStringLiteral("1^  -  Баланс"), QStringLiteral("3^  -  Справка")}));
  const QJsonObject book = xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("hidden.xlsx"));
  const QJsonObject third = sheetOf(book, 2);
  EXPECT_EQ(columnA(third, 5, 2), trimmed(stampLinesOf(doc)).mid(0, 2)) << "no list before the stamp";
  EXPECT_TRUE(sheetOf(book, 0)[QStringLiteral("first_header_left")].isNull());
  // The copy for the PDF shows the chosen sheet alone.
  const QJsonObject copy = xlsx_test::ReadWithOpenpyxl(convertedCopy());
  EXPECT_EQ(sheetOf(copy, 0)[QStringLiteral("state")].toString(), QStringLiteral("hidden"));
  EXPECT_EQ(sheetOf(copy, 1)[QStringLiteral("state")].toString(), QStringLiteral("hidden"));
  EXPECT_EQ(sheetOf(copy, 2)[QStringLiteral("state")].toString(), QStringLiteral("visible"));
  EXPECT_EQ(sheetOf(book, 0)[QStringLiteral("state")].toString(), QStringLiteral("visible")) << "the workbook keeps its sheets";
}

TEST_F(Workbooks, TheChosenSheetOfAProcurementContractGetsTheListTheLinesAndTheMark) {
  brinly_test::StartRecorder processes;
  testsupport::ModalAnswerer modal;
  QStringList offered;
  bool exportable = false;
  modal.then([&](QWidget* w) {
    offered = entriesOf(w);
    auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(w);
    exportable = sheet->Button1->isEnabled();
    sheet->ListBox_Sheet->setCurrentRow(2);
    sheet->Button1->click();
  });
  const QByteArray original = threeSheets();
  // Kind 208 sets no page layout of its own: the margins of the layout stay.
  const QByteArray doc = container({.kind = 208}, QStringLiteral("contract.json"),
                                   jsonContract(QStringLiteral("Отчёт.xlsx"), original));
  const Result r = prepare(doc);
  EXPECT_EQ(offered, QStringList({QStringLiteral("0^Вcе отчеты"), QStringLiteral("1^  -  Баланс"),
                                  QStringLiteral("2^  -  Отчёт о доходах"), QStringLiteral("3^  -  Справка")}));
  EXPECT_TRUE(exportable);
  EXPECT_TRUE(r.mainPath.isEmpty());
  const QString path = work() + QStringLiteral("Отчёт.xlsx");
  const QJsonObject book = xlsx_test::ReadWithOpenpyxl(path);
  ASSERT_FALSE(book.isEmpty());
  const QJsonObject s = sheetOf(book, 1);
  EXPECT_EQ(s[QStringLiteral("title")].toString(), QStringLiteral("Отчёт о доходах"));

  // The list of reports after the last used row (8) and one empty row.
  EXPECT_EQ(columnA(s, 10, 4), QStringList({brinly::kReportsHeading, QStringLiteral("Баланс"),
                                            QStringLiteral("Отчёт о доходах") + brinly::kShownReportSuffix,
                                            QStringLiteral("Справка")}));
  for (const char* column : {"A", "D"}) {
    EXPECT_EQ(fill(s, QLatin1String(column) + QStringLiteral("10")), QStringLiteral("FFE6E6E6")) << column;
    EXPECT_EQ(fill(s, QLatin1String(column) + QStringLiteral("11")), QStringLiteral("FFC8C8C8")) << column;
    EXPECT_EQ(fill(s, QLatin1String(column) + QStringLiteral("12")), QStringLiteral("FFE6E6E6")) << column;
    EXPECT_EQ(fill(s, QLatin1String(column) + QStringLiteral("13")), QStringLiteral("FFC8C8C8")) << column;
  }
  EXPECT_TRUE(fill(s, QStringLiteral("E10")).isEmpty());
  EXPECT_FALSE(style(s, QStringLiteral("A10"))[QStringLiteral("wrap")].toBool());

  // Then the contract's lines and the stamp, each row 22 high, left and top, not wrapped.
  const QStringList lines = trimmed(r.extra) + trimmed(r.stamp);
  ASSERT_GT(r.extra.size(), 3);
  EXPECT_EQ(columnA(s, 15, int(lines.size())), lines);
  EXPECT_EQ(cell(s, QStringLiteral("A16")), QStringLiteral("Имя файла документа :Отчёт.xlsx"));
  for (int row = 15; row < 15 + lines.size(); ++row) {
    EXPECT_EQ(rowHeight(s, row), 22) << row;
    const QJsonObject a = style(s, QStringLiteral("A%1").arg(row));
    EXPECT_EQ(a[QStringLiteral("horizontal")].toString(), QStringLiteral("left")) << row;
    EXPECT_EQ(a[QStringLiteral("vertical")].toString(), QStringLiteral("top")) << row;
    EXPECT_FALSE(a[QStringLiteral("wrap")].toBool()) << row;
  }
  EXPECT_DOUBLE_EQ(margin(s, "left"), 40);
  EXPECT_DOUBLE_EQ(margin(s, "header"), 5);
  EXPECT_DOUBLE_EQ(margin(s, "top"), 25);
  EXPECT_DOUBLE_EQ(margin(s, "bottom"), 12);
  EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  EXPECT_EQ(cell(s, QStringLiteral("B5")), QStringLiteral("=B3+B4")) << "the data keeps its rows";
  EXPECT_EQ(book[QStringLiteral("active")].toInt(), 1);

  // What the layout did not touch is as it was: the picture, the other sheets, the rest.
  const ZipPackage before = ZipPackage::FromBytes(original);
  const ZipPackage after(path);
  const QStringList changed = {QStringLiteral("xl/worksheets/sheet2.xml"), QStringLiteral("xl/styles.xml"),
                               QStringLiteral("xl/workbook.xml")};
  EXPECT_EQ(after.PartNames(), before.PartNames());
  for (const QString& name : before.PartNames()) {
    if (changed.contains(name)) {
      EXPECT_TRUE(utf8Xml(after.ReadPart(name))) << name.toStdString();
    } else {
      EXPECT_EQ(after.ReadPart(name), before.ReadPart(name)) << name.toStdString();
    }
  }
  EXPECT_TRUE(before.HasPart(QStringLiteral("xl/media/image1.png")));
  ASSERT_EQ(processes.starts.size(), 1);
  EXPECT_EQ(processes.starts[0].last(), work() + QStringLiteral("Отчёт.pdf"));
}

TEST_F(Workbooks, ThePageSetupFollowsTheKind) {
  brinly_test::StartRecorder processes;
  const struct {
    const char* name;
    Card card;
    QString orientation;
    bool fitted;
    int wide, tall, scale;
    double left, right;
  } rows[] = {
      {"kind 125", {.kind = 125}, QStringLiteral("portrait"), false, 1, 1, 86, 20, 10},
      {"kind 152", {.kind = 152, .senderDomain = 1}, QStringLiteral("landscape"), true, 0, 1, 100, 20, 10},
      {"kind 179, before its page layout", {.kind = 179}, QString(), false, 1, 1, 100, 40, 0.7 * 72},
      {"the page layout of the sender", {.kind = 1, .senderDomain = 1}, QStringLiteral("landscape"), true, 0, 1, 100, 20, 10},
      {"another kind", {.kind = 7}, QStringLiteral("portrait"), true, 1, 0, 100, 20, 10},
  };
  for (const auto& row : rows) {
    prepare(container(row.card, QStringLiteral("page.xlsx"), oneSheet()));
    const QJsonObject s = sheetOf(xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("page.xlsx")), 0);
    EXPECT_EQ(s[QStringLiteral("orientation")].toString(), row.orientation) << row.name;
    EXPECT_EQ(s[QStringLiteral("fit_to_page")].toBool(), row.fitted) << row.name;
    if (row.fitted) {
      EXPECT_EQ(s[QStringLiteral("fit_width")].toInt(), row.wide) << row.name;
      EXPECT_EQ(s[QStringLiteral("fit_height")].toInt(), row.tall) << row.name;
    }
    EXPECT_EQ(s[QStringLiteral("scale")].toInt(), row.scale) << row.name;
    EXPECT_EQ(s[QStringLiteral("paper")].toInt(), row.orientation.isEmpty() ? 0 : 1) << row.name;
    EXPECT_NEAR(margin(s, "left"), row.left, 1e-9) << row.name;
    EXPECT_NEAR(margin(s, "right"), row.right, 1e-9) << row.name;
    EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), brinly::kWorkbookMark) << row.name;
  }
}

TEST_F(Workbooks, Kind248TakesTheFirstSheetAndACancelledChoiceLeavesNothing) {
  brinly_test::StartRecorder processes;
  {
    testsupport::ModalAnswerer modal;
    const QByteArray doc = container({.kind = 248}, QStringLiteral("k248.xlsx"), threeSheets(0, {1, 2}));
    prepare(doc);
    EXPECT_EQ(modal.unexpected(), 0) << "no sheet choice";
    const QJsonObject book = xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("k248.xlsx"));
    const QJsonObject first = sheetOf(book, 0);
    EXPECT_EQ(cell(first, QStringLiteral("A5")), stampLinesOf(doc).first().trimmed()) << "no list for kind 248";
    EXPECT_TRUE(first[QStringLiteral("print_area")].isNull()) << "sheet 1 prints whole";
    EXPECT_EQ(sheetOf(book, 1)[QStringLiteral("print_area")].toString(), QStringLiteral("$A$1:$C$5"))
        << "the saved workbook keeps the other sheet's print area";
    // The copy for the PDF keeps every sheet, for the formulas that refer to them, but the
    // others neither show nor print.
    const QJsonArray copy = xlsx_test::ReadWithOpenpyxl(convertedCopy())[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(copy.size(), 3);
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(copy[i].toObject()[QStringLiteral("state")].toString(), QStringLiteral("hidden")) << i;
      EXPECT_TRUE(copy[i].toObject()[QStringLiteral("print_area")].isNull()) << i;
    }
  }
  processes.starts.clear();
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* w) { qobject_cast<brinly::Tfrm_Sheet*>(w)->Button2->click(); });
  const QByteArray received = threeSheets();
  const Result r = prepare(container({}, QStringLiteral("cancel.xlsx"), received));
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_TRUE(r.mainPath.isEmpty());
  EXPECT_TRUE(main.AttachmentPath.isEmpty());
  EXPECT_FALSE(QFile::exists(work() + QStringLiteral("cancel.pdf")));
  EXPECT_TRUE(processes.starts.isEmpty());
  EXPECT_EQ(readAll(work() + QStringLiteral("cancel.xlsx")), received);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(Workbooks, TheTemplateOfKind138) {
  brinly_test::StartRecorder processes;
  const auto columns = [&](int count) {
    return workbook([&](lxw_workbook* book) {
      lxw_worksheet* s = xlsx_test::AddSheet(book, QStringLiteral("Шаблон"));
      for (int c = 0; c < count; ++c) worksheet_write_number(s, 0, lxw_col_t(c), c, nullptr);
      worksheet_write_number(s, 3, 0, 1, nullptr);
    });
  };
  const QString twoSheets = QStringLiteral(" не соответствует шаблону -  содержит несколько листов(в т.ч. скрытых).");
  const QString wide = QStringLiteral(" не соответствует шаблону -  добавлены столбцы справа.");
  const struct {
    const char* name;
    QByteArray workbook;
    QString notice;  // the notice's third line; none when the template is kept
    int sheet;       // where the stamp goes, from 0
    QString column;
    int firstRow;
  } rows[] = {
      {"two sheets", workbook([](lxw_workbook* book) {
         worksheet_write_number(xlsx_test::AddSheet(book, QStringLiteral("Первый")), 0, 0, 1, nullptr);
         worksheet_write_number(xlsx_test::AddSheet(book, QStringLiteral("Второй")), 1, 0, 2, nullptr);
       }),
       twoSheets, 1, QStringLiteral("A"), 4},
      {"a value in column W", columns(23), wide, 0, QStringLiteral("A"), 6},
      {"22 columns", columns(22), QString(), 0, QStringLiteral("K"), 6},
  };
  for (const auto& row : rows) {
    notices.clear();
    const QByteArray doc = container({.kind = 138}, QStringLiteral("t138.xlsx"), row.workbook);
    prepare(doc);
    if (row.notice.isEmpty()) {
      EXPECT_TRUE(notices.isEmpty()) << row.name;
    } else {
      ASSERT_EQ(notices.size(), 1) << row.name;
      EXPECT_EQ(notices[0], QStringList({QString(), QStringLiteral("  Файл t138.xlsx"), row.notice, QString(),
                                         QStringLiteral("               Произведем попытку сформировать внешнее представление.")}))
          << row.name;
    }
    const QJsonObject s = sheetOf(xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("t138.xlsx")), row.sheet);
    const QStringList stamp = stampLinesOf(doc);
    for (int i = 0; i < stamp.size(); ++i)
      EXPECT_EQ(cell(s, row.column + QString::number(row.firstRow + i)), stamp[i]) << row.name << " line " << i;
    EXPECT_EQ(s[QStringLiteral("print_area")].toString(),
              QStringLiteral("$A$1:$V$%1").arg(row.firstRow + stamp.size()))
        << row.name;
    EXPECT_EQ(s[QStringLiteral("orientation")].toString(), QStringLiteral("landscape")) << row.name;
    EXPECT_EQ(s[QStringLiteral("fit_width")].toInt(), 2) << row.name;
    EXPECT_EQ(s[QStringLiteral("first_header_left")].toString(), brinly::kWorkbookMark) << row.name;
  }
}

TEST_F(Workbooks, AMissingOrDamagedWorkbook) {
  brinly_test::StartRecorder processes;
  Result r;
  // A workbook that is gone by the time it is laid out.
  class RemovedLater : public TfrmMain {
   protected:
    bool PrepareOfficeDocuments(brinly::PrepareJob& job) override {
      QFile::remove(AttachmentPath);
      return TfrmMain::PrepareOfficeDocuments(job);
    }
  } later;
  later.SetPause([](int) {});
  QByteArray second = container({}, QStringLiteral("later.xlsx"), oneSheet());
  QBuffer again(&second);
  again.open(QIODevice::ReadOnly);
  later.PrepareEDoc(again, r.stamp, r.mainPath, r.docPath, r.extra);
  EXPECT_TRUE(r.mainPath.isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0], QStringList({QString(), QStringLiteral("  Файл  ") + work() + QStringLiteral("later.xlsx"),
                                     QStringLiteral("  не существует."), QString(),
                                     QStringLiteral("  Внешнее представление не сформировано.")}));

  // A file that is no workbook ends the job in words, and stays as it was.
  EXPECT_THROW(prepare(container({}, QStringLiteral("bad.xlsx"), "not a workbook")), PackageError);
  EXPECT_EQ(readAll(work() + QStringLiteral("bad.xlsx")), QByteArray("not a workbook"));
}

TEST(ManualFitting, SmallZoomsGrowWithinTheScalesRange) {
  const struct {
    int zoom, fitted;
  } rows[] = {{0, 0}, {10, 400}, {12, 400}, {13, 382}, {30, 60}, {50, 56}, {69, 71}, {70, 70}, {100, 100}};
  for (const auto& row : rows) EXPECT_EQ(brinly::FittedZoom(row.zoom), row.fitted) << row.zoom;
  EXPECT_EQ(brinly::ReportNumberOf(QStringLiteral("/w/my-folder/otchet-75.xlsx")), 75);
  EXPECT_THROW(brinly::ReportNumberOf(QStringLiteral("/w/otchet-ab.xlsx")), EConvertError);
  EXPECT_EQ(brinly::RtfCopyPath(QStringLiteral("/w/a.b/contract.docx"), 7), QStringLiteral("/w/a.b/contract_7.RTF"));
}

// ---- Word documents ---------------------------------------------------------------------------

TEST_F(Workbooks, AWordDocumentThatDoesNotConvertIsPrintedAsItIs) {
  brinly_test::StartRecorder processes;
  testsupport::MessageBoxAnswerer boxes;
  settings(brinly_test::FakeConverter(dir, QStringLiteral("nothing")));
  build(container({.kind = 198}, QStringLiteral("c.json"), jsonContract(QStringLiteral("Договор.docx"), "PK docx")));
  const QString docx = work() + QStringLiteral("Договор.docx");
  ASSERT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Ошибка открытия документа  Word \r\nфайл ") + docx + QStringLiteral("  "));
  EXPECT_EQ(boxes.asked()[1].text, brinly::CannotOpenFileText(docx) + QStringLiteral("  "));
  EXPECT_TRUE(QDir(work()).entryList({QStringLiteral("*.RTF")}).isEmpty());

  // Without the converter the job ends with its exception.
  settings(dir.file(QStringLiteral("no-such-office")));
  try {
    build(container({.kind = 198}, QStringLiteral("c.json"), jsonContract(QStringLiteral("Договор.docx"), "PK docx")));
    FAIL() << "the job went on without Word";
  } catch (const brinly::EOfficeError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Word is not available."));
  }
}

// ---- Through the real LibreOffice -------------------------------------------------------------

class OfficeDocuments : public Workbooks {
 protected:
  void SetUp() override {
    Workbooks::SetUp();
    ASSERT_TRUE(QFileInfo(brinly::OfficeConverter::kDefaultProgram).isExecutable())
        << "LibreOffice is missing (" << brinly::OfficeConverter::kDefaultProgram.toStdString()
        << "): run ./dev build, whose set-up installs libreoffice-writer-nogui and libreoffice-calc-nogui";
    settings(brinly::OfficeConverter::kDefaultProgram);
  }
  QByteArray converted(const QString& name, const QByteArray& data, const QString& format) const {
    dir.write(name, data);
    brinly::OfficeConverter converter;
    return converter.Convert(dir.file(name), format).value_or(QByteArray());
  }
  static QStringList words(const QList<PdfPage>& pages) {
    QStringList all;
    for (const PdfPage& p : pages)
      for (const auto& w : p.words) all << w.text;
    return all;
  }
};

TEST_F(OfficeDocuments, OneSheetOfThreeIsExportedWithItsMarkAndStamp) {
  brinly_test::StartRecorder processes;
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* w) {
    auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(w);
    sheet->ListBox_Sheet->setCurrentRow(2);
    sheet->Button1->click();
  });
  const QByteArray doc = container({}, QStringLiteral("three.xlsx"), threeSheets());
  build(doc);
  const QString pdf = work() + QStringLiteral("three.pdf");
  // For a person to look at after the run.
  QFile::copy(pdf, testsupport::TestOutputFolder(QStringLiteral("workbooks")) + QStringLiteral("/one-sheet-of-three.pdf"));
  const QList<PdfPage> pages = brinly_test::ReadPdf(pdf);
  ASSERT_FALSE(pages.isEmpty()) << "no PDF";
  const QStringList all = words(pages);
  for (const QString& w : {QStringLiteral("ВТОРОЙЛИСТ"), QStringLiteral("КОПИЯ"), QStringLiteral("ЭЛЕКТРОННОГО"),
                           QStringLiteral("ДОКУМЕНТА"), QStringLiteral("20"), QStringLiteral("развернут)")})
    EXPECT_TRUE(all.contains(w)) << w.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("ПЕРВЫЙЛИСТ")));
  EXPECT_FALSE(all.contains(QStringLiteral("ТРЕТИЙЛИСТ")));
  for (const QString& line : stampLinesOf(doc))
    for (const QString& w : line.split(u' ', Qt::SkipEmptyParts)) EXPECT_TRUE(all.contains(w)) << w.toStdString();
  ASSERT_EQ(processes.starts.size(), 1);
  EXPECT_EQ(processes.starts[0].last(), work() + QStringLiteral("three.pdf"));
}

// The other sheets' print areas print nothing beside the one sheet.
TEST_F(OfficeDocuments, OneSheetPrintsAloneWhateverPrintAreasTheOthersHave) {
  brinly_test::StartRecorder processes;
  const QStringList sheetWords = {QStringLiteral("ПЕРВЫЙЛИСТ"), QStringLiteral("ВТОРОЙЛИСТ"), QStringLiteral("ТРЕТИЙЛИСТ")};
  const struct {
    const char* name;
    Card card;
    std::initializer_list<int> printAreas;
    int chosenRow;  // in the sheet choice; -1 for none
    int shown;      // from 0
  } rows[] = {
      {"kind 248, sheet 1 without asking", {.kind = 248}, {1, 2}, -1, 0},
      {"the second sheet chosen", {}, {1, 3}, 2, 1},
  };
  for (const auto& row : rows) {
    testsupport::ModalAnswerer modal;
    if (row.chosenRow >= 0)
      modal.then([&](QWidget* w) {
        auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(w);
        sheet->ListBox_Sheet->setCurrentRow(row.chosenRow);
        sheet->Button1->click();
      });
    const QString name = QStringLiteral("areas%1.xlsx").arg(row.shown + 1);
    build(container(row.card, name, threeSheets(0, row.printAreas)));
    EXPECT_EQ(modal.unexpected(), 0) << row.name;
    const QString pdf = work() + QFileInfo(name).completeBaseName() + QStringLiteral(".pdf");
    QFile::copy(pdf, testsupport::TestOutputFolder(QStringLiteral("workbooks")) + u'/' + QFileInfo(pdf).fileName());
    const QList<PdfPage> pages = brinly_test::ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 1) << row.name;
    const QStringList all = words(pages);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all.contains(sheetWords[i]), i == row.shown) << row.name << " " << i;
    for (const QString& w : {QStringLiteral("КОПИЯ"), QStringLiteral("ЭЛЕКТРОННОГО"), QStringLiteral("ДОКУМЕНТА")}) {
      ASSERT_NE(pages[0].word(w), nullptr) << row.name << " " << w.toStdString();
      EXPECT_LT(pages[0].word(w)->yMin, 30) << row.name << " the mark is in the header";
    }
  }
}

TEST_F(OfficeDocuments, AllReportsOfAMonthlyReportWithItsKeySheet) {
  brinly_test::StartRecorder processes;
  // The working folder's own path holds a "-": the report's number comes from the file name.
  useCache(QStringLiteral("cache-75"));
  testsupport::ModalAnswerer modal;
  modal.then([](QWidget* w) {
    auto* sheet = qobject_cast<brinly::Tfrm_Sheet*>(w);
    sheet->ListBox_Sheet->setCurrentRow(0);
    sheet->Button1->click();
  });
  const QByteArray received = workbook([](lxw_workbook* book) {
    lxw_worksheet* first = xlsx_test::AddSheet(book, QStringLiteral("Раздел1"));
    xlsx_test::WriteText(first, 1, 1, QStringLiteral("РАЗДЕЛОДИН"));
    worksheet_set_print_scale(first, 50);
    lxw_worksheet* second = xlsx_test::AddSheet(book, QStringLiteral("Раздел2"));
    xlsx_test::WriteText(second, 1, 1, QStringLiteral("РАЗДЕЛДВА"));
    for (int c = 1; c < 30; ++c) worksheet_write_number(second, 2, lxw_col_t(c), c, nullptr);
    worksheet_fit_to_pages(second, 1, 0);
    lxw_worksheet* key = xlsx_test::AddSheet(book, brinly::kKeySheetName);
    xlsx_test::WriteText(key, 1, 1, QStringLiteral("КЛЮЧИОТЧЕТОВ"));
  });
  const QByteArray doc = container({.kind = 75}, QStringLiteral("otchet-75.xlsx"), received);
  build(doc);
  EXPECT_EQ(modal.answered(), 1);
  EXPECT_TRUE(notices.isEmpty());
  const QString pdf = work() + QStringLiteral("otchet-75.pdf");
  QFile::copy(pdf, testsupport::TestOutputFolder(QStringLiteral("workbooks")) + QStringLiteral("/all-reports.pdf"));
  const QList<PdfPage> pages = brinly_test::ReadPdf(pdf);
  ASSERT_FALSE(pages.isEmpty()) << "no PDF";
  const QStringList all = words(pages);
  EXPECT_TRUE(all.contains(QStringLiteral("РАЗДЕЛОДИН")));
  EXPECT_TRUE(all.contains(QStringLiteral("РАЗДЕЛДВА")));
  EXPECT_TRUE(all.contains(QStringLiteral("КОПИЯ")));
  EXPECT_FALSE(all.contains(QStringLiteral("КЛЮЧИОТЧЕТОВ")));
  EXPECT_EQ(pages[0].word(QStringLiteral("КОПИЯ")) != nullptr, true) << "the mark heads the first page";

  // The saved workbook: no key sheet, the stamp in the last report, and the manual fitting.
  const QJsonObject book = xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("otchet-75.xlsx"));
  ASSERT_EQ(book[QStringLiteral("sheets")].toArray().size(), 2);
  const QJsonObject first = sheetOf(book, 0), second = sheetOf(book, 1);
  EXPECT_EQ(first[QStringLiteral("scale")].toInt(), 56);
  EXPECT_DOUBLE_EQ(margin(first, "left"), 15);
  EXPECT_DOUBLE_EQ(margin(first, "right"), 0);
  EXPECT_TRUE(second[QStringLiteral("fit_to_page")].toBool()) << "a sheet fitted to pages keeps its fitting";
  EXPECT_EQ(second[QStringLiteral("fit_width")].toInt(), 1);
  EXPECT_EQ(cell(second, QStringLiteral("A5")), stampLinesOf(doc).first().trimmed());
  EXPECT_EQ(first[QStringLiteral("first_header_left")].toString(), brinly::kWorkbookMark);
}

TEST_F(OfficeDocuments, AnOlderWorkbookGoesTheSameWayAndBatchModeOpensNothing) {
  brinly_test::StartRecorder processes;
  const QByteArray xls = converted(QStringLiteral("old.xlsx"), oneSheet(3), QStringLiteral("xls"));
  ASSERT_FALSE(xls.isEmpty()) << "the converter made no XLS";
  const QString batch = dir.file(QStringLiteral("batch out"));
  ASSERT_TRUE(QDir().mkpath(batch));
  const QByteArray doc = container({}, QStringLiteral("old.xls"), xls);
  build(doc + "###" + QFile::encodeName(batch));
  const QList<PdfPage> pages = brinly_test::ReadPdf(batch + QStringLiteral("/old.pdf"));
  ASSERT_FALSE(pages.isEmpty()) << "no PDF in the batch folder";
  const QStringList all = words(pages);
  EXPECT_TRUE(all.contains(QStringLiteral("ЕДИНСТВЕННЫЙ")));
  EXPECT_TRUE(all.contains(QStringLiteral("КОПИЯ")));
  EXPECT_TRUE(processes.starts.isEmpty()) << "batch mode opens no viewer";
  EXPECT_EQ(readAll(work() + QStringLiteral("old.xls")), xls) << "the received file stays as it was";
  const QJsonObject saved = sheetOf(xlsx_test::ReadWithOpenpyxl(work() + QStringLiteral("old.xls.xlsx")), 0);
  EXPECT_EQ(saved[QStringLiteral("first_header_left")].toString(), brinly::kWorkbookMark);
  EXPECT_FALSE(QFile::exists(work() + QStringLiteral("ONE_PROCESS_PDF_SAVE")));
}

TEST_F(OfficeDocuments, AContractsWordDocumentIsConvertedAndPrintedWithItsStamp) {
  brinly_test::StartRecorder processes;
  const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
                         "\\'c4\\'ee\\'e3\\'ee\\'e2\\'ee\\'f0 \\'ef\\'ee\\'f1\\'f2\\'e0\\'e2\\'ea\\'e8\\par}";
  const QByteArray docx = converted(QStringLiteral("source.rtf"), rtf, QStringLiteral("docx"));
  ASSERT_FALSE(docx.isEmpty()) << "the converter made no DOCX";
  testsupport::MessageBoxAnswerer boxes;
  const QByteArray doc = container({.kind = 198}, QStringLiteral("c.json"), jsonContract(QStringLiteral("Договор.docx"), docx));
  build(doc);
  EXPECT_TRUE(boxes.asked().isEmpty()) << boxes.asked().value(0).text.toStdString();
  const QStringList rtfs = QDir(work()).entryList({QStringLiteral("Договор_*.RTF")});
  ASSERT_EQ(rtfs.size(), 1);
  bool ok = false;
  const int n = rtfs[0].mid(8, rtfs[0].size() - 12).toInt(&ok);
  EXPECT_TRUE(ok && n >= 0 && n < 1000) << rtfs[0].toStdString();
  const QList<PdfPage> pages = brinly_test::ReadPdf(brinly::CopyPdfPath(work() + rtfs[0], {}));
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(brinly_test::HasMarkAtTop(pages[0]));
  EXPECT_NE(pages[0].word(QStringLiteral("Договор")), nullptr);
  const QStringList stampPage = pages[1].lines();
  EXPECT_TRUE(stampPage.contains(QStringLiteral("Имя файла документа :Договор.docx")));
  EXPECT_TRUE(stampPage.contains(QStringLiteral("ЭЦП ГИАС:MEQCIA")));
  EXPECT_TRUE(stampPage.contains(QStringLiteral("ЭЦП: MEUCIQDsign1"))) << stampPage.join(u'|').toStdString();
}

}  // namespace
