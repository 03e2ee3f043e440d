// The external view of an e-document: the PDF copy with the copy mark on every page and the
// stamp page last, its names, its failures, batch mode and the long stamp. Containers are made
// by the real adapter library; PDFs are read back by poppler's pdftotext. The suites whose
// names begin with "Office" convert through the real LibreOffice.
#include "printserver/main_form.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QtEndian>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/process_fake.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "printserver/answer_form.h"
#include "printserver/pdf_merge.h"
#include "printserver/pdf_pages.h"
#include "printserver/test_pdf.h"
#include "printserver/print_server_test_helpers.h"
#include "printserver/work_files.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"

namespace {

using brinly::PdfRenderer;
using brinly::TfrmMain;
using Card = testsupport::EnvelopeCard;
using brinly_test::PdfPage;
using brinly_test::StartRecorder;

const QString kCannotOpen = QStringLiteral("  Не могу открыть файл: ");
// The message-box routine shows two blanks after every text.
const QString kNoApplication = QStringLiteral(".\n\rВозможно не установлено приложение для работы с данным типом файлов.  ");

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


QByteArray confirmation() {
  return win1251::fromUnicode(QStringLiteral(
      "<ConfirmationDoc><DocNumber>12</DocNumber><GetDate>03.02.2026</GetDate><UserCode>77</UserCode>"
      "<FullName>Сидорова А.А.</FullName><Note/><TreasuryName>Отделение</TreasuryName></ConfirmationDoc>"));
}

// The stamp lines that show on a page: blank ones leave no word.
QStringList visible(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines)
    if (!l.simplified().isEmpty()) out << l.simplified();
  return out;
}

// A baseline TIFF of grey pages, one image file directory per page.
QByteArray MultiPageTiff(int pages, int width, int height) {
  QByteArray tiff("II*\0\0\0\0\0", 8);
  const auto put16 = [&](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
  const auto put32 = [&](QByteArray& b, quint32 v) {
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
  };
  const auto set32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, tiff.data() + at); };
  qsizetype linkAt = 4;
  for (int p = 0; p < pages; ++p) {
    const quint32 data = quint32(tiff.size());
    tiff.append(QByteArray(width * height, char(40 + 60 * p)));
    if (tiff.size() % 2) tiff.append('\0');
    set32(linkAt, quint32(tiff.size()));
    const struct {
      quint16 tag, type;
      quint32 value;
    } entries[] = {{256, 4, quint32(width)}, {257, 4, quint32(height)}, {258, 3, 8},  {259, 3, 1},
                   {262, 3, 1},              {273, 4, data},            {277, 3, 1},  {278, 4, quint32(height)},
                   {279, 4, quint32(width * height)}};
    put16(tiff, quint16(std::size(entries)));
    for (const auto& e : entries) {
      put16(tiff, e.tag);
      put16(tiff, e.type);
      put32(tiff, 1);
      if (e.type == 3) {
        put16(tiff, quint16(e.value));
        put16(tiff, 0);
      } else {
        put32(tiff, e.value);
      }
    }
    linkAt = tiff.size();
    put32(tiff, 0);
  }
  return tiff;
}

QByteArray imageFile(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A PDF whose second page is turned by 90 degrees, as a scanner may leave it.
QByteArray withTurnedPage(const QByteArray& pdf) {
  QPDF q;
  q.processMemoryFile("turned", pdf.constData(), size_t(pdf.size()));
  QPDFPageDocumentHelper(q).getAllPages().at(1).rotatePage(90, false);
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  const auto buffer = w.getBufferSharedPointer();
  return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// Pages that share their shown size with an earlier page but not their placement: A4, A4
// turned by 90 degrees, A4 whose box starts at 100,100, A4 turned by 270 degrees, and A4
// landscape of its own.
QByteArray pagesPlacedApart() {
  QPDF q;
  const QByteArray a4 = brinly_test::MakePdf(4);
  q.processMemoryFile("a4", a4.constData(), size_t(a4.size()));
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  pages.at(1).rotatePage(90, false);
  pages.at(3).rotatePage(270, false);
  const QPDFObjectHandle::Rectangle box = pages.at(2).getMediaBox().getArrayAsRectangle();
  pages.at(2).getObjectHandle().replaceKey(
      "/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(box.llx + 100, box.lly + 100, box.urx + 100,
                                                                          box.ury + 100)));
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  const auto buffer = w.getBufferSharedPointer();
  const QByteArray turned(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
  return brinly::StampPdf(turned, {}, brinly_test::MakePdf(1, QStringLiteral("wide"), QSizeF(842, 595)));
}

// The rows of the picture that hold dark pixels in the band of rows from the top, with the
// middle of their columns; -1 rows when none does.
struct Ink {
  int top = -1, bottom = -1;
  double middle = 0;
};
Ink inkInBand(const QImage& image, int fromRow, int toRow) {
  Ink ink;
  int left = image.width(), right = -1;
  for (int y = fromRow; y < std::min(toRow, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) > 128) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (right >= 0) ink.middle = (left + right + 1) / 2.0;
  return ink;
}

// A workbook left to printing as it is, as when the spreadsheet program cannot export it.
class WorkbooksPrinted : public TfrmMain {
 protected:
  bool PrepareOfficeDocuments(brinly::PrepareJob&) override { return false; }
};

class ExternalView : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    ASSERT_TRUE(QDir().mkpath(programFolder()));
    ASSERT_TRUE(QFile::link(testsupport::BinDir() + QStringLiteral("/fake-lumbrel"), programFolder() + QStringLiteral("/lumbrel")));
    SetProgramFolder(programFolder());
    useCache(QStringLiteral("cache"));
    clock.set(QDateTime::currentDateTime());
    main.SetClock(&clock);
    main.SetPause([this](int ms) { clock.advanceMs(ms); });
    previousNotice = brinly::SetNoticeHandler([this](const QStringList& lines) { notices.append(lines); });
    settings(QStringLiteral("pdf-viewer --reuse"), fakeConverter("copy"));
  }
  void TearDown() override {
    brinly::SetNoticeHandler(previousNotice);
    qputenv("XDG_CACHE_HOME", savedCache);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }

  QString programFolder() const { return dir.file(QStringLiteral("program")); }
  void useCache(const QString& name) { qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.file(name))); }
  static QString work() { return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + QStringLiteral("/Brinly/"); }

  void settings(const QString& viewer, const QString& office) const {
    dir.write(QStringLiteral("program/Brinly.ini"),
              win1251::fromUnicode(QStringLiteral("[Common]\nPdfViewer=%1\nOffice=%2\n").arg(viewer, office)));
  }

  // The stand-in converter of brinly_test::FakeConverter in the test's folder.
  QString fakeConverter(const QString& mode) const { return brinly_test::FakeConverter(dir, mode); }

  QByteArray container(const Card& card, const QString& name, const QByteArray& data) const {
    return testsupport::MakeEnvelope(AdapterLibrary(), card, name, data);
  }
  // With the treasury office's confirmation and two signatures.
  QByteArray stamped(const QString& name, const QByteArray& data, const Card& card = {}) const {
    return testsupport::WithSignatures(testsupport::AddTag(AdapterLibrary(), container(card, name, data), confirmation()),
                                       testsupport::SignedFixture(), 2);
  }
  static QStringList stampLinesOf(const QByteArray& doc) {
    brinly::TEDocument e;
    e.LoadFromBytes(doc);
    QStringList lines;
    e.GetStampLines(lines);
    return lines;
  }

  void run(const QByteArray& text) { runOn(main, text); }
  void runOn(TfrmMain& server, const QByteArray& text) {
    QByteArray copy = text;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    server.BuildExternalView(stream);
  }

  static QStringList pdfsIn(const QString& folder) { return QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files); }

  testsupport::TempDir dir;
  ManualClock clock;
  TfrmMain main;
  QList<QStringList> notices;
  brinly::NoticeHandler previousNotice;
  QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
};

TEST_F(ExternalView, PdfGetsTheMarkOnEveryPageAndTheStampPageLast) {
  RecordingProcessLayer processes;
  testsupport::MessageBoxAnswerer boxes;
  const QByteArray doc = stamped(QStringLiteral("contract.pdf"), brinly_test::MakePdf(2));
  // A file at the path the copy would have without a stamp is removed.
  QDir().mkpath(work());
  QFile(work() + QStringLiteral("CONTRACT_PDF~.pdf")).open(QIODevice::WriteOnly);
  const qint64 before = clock.now().toMSecsSinceEpoch();
  run(doc);
  EXPECT_GE(clock.now().toMSecsSinceEpoch() - before, 500) << "the pause before the job";

  const QString pdf = work() + QStringLiteral("contract~.pdf");
  const QList<PdfPage> pages = brinly_test::ReadPdf(pdf);
  ASSERT_EQ(pages.size(), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(brinly_test::HasMarkAtTop(pages[i])) << "page " << i + 1;
    EXPECT_GE(pages[i].topOf(QStringLiteral("Page")), 60) << "the document's own text stays where it was";
  }
  EXPECT_EQ(pages[2].word(QStringLiteral("КОПИЯ")), nullptr);
  const QStringList expected = visible(stampLinesOf(doc));
  ASSERT_GE(expected.size(), 10);
  EXPECT_EQ(pages[2].lines(), expected);
  // The confirmation stands between the two signatures.
  const qsizetype sign1 = expected.indexOf(QStringLiteral("ЭЦП: MEUCIQDsign1"));
  const qsizetype sign2 = expected.indexOf(QStringLiteral("ЭЦП: MEUCIQDsign2"));
  const qsizetype accepted = expected.indexOf(QStringLiteral("Сообщает, что ваш документ №12 принят к исполнению"));
  EXPECT_TRUE(sign1 >= 0 && sign1 < accepted && accepted < sign2) << expected.join(u'|').toStdString();

  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].kind, QStringLiteral("start"));
  EXPECT_EQ(processes.calls[0].program, QStringLiteral("pdf-viewer"));
  EXPECT_EQ(processes.calls[0].arguments, QStringList({QStringLiteral("--reuse"), pdf}));
  EXPECT_TRUE(boxes.asked().isEmpty());
  EXPECT_EQ(pdfsIn(work()), QStringList({QStringLiteral("contract.pdf"), QStringLiteral("contract~.pdf")}));

  // Without a stamp line: both pages marked, no stamp page, at the name source's path.
  processes.calls.clear();
  run(container({}, QStringLiteral("plain.pdf"), brinly_test::MakePdf(2)));
  const QString plain = work() + QStringLiteral("PLAIN_PDF~.pdf");
  const QList<PdfPage> unstamped = brinly_test::ReadPdf(plain);
  ASSERT_EQ(unstamped.size(), 2);
  EXPECT_TRUE(brinly_test::HasMarkAtTop(unstamped[0]));
  EXPECT_TRUE(brinly_test::HasMarkAtTop(unstamped[1]));
  ASSERT_EQ(processes.calls.size(), 1);
  EXPECT_EQ(processes.calls[0].arguments.last(), plain);
}

TEST_F(ExternalView, TheMarkFollowsEachPagesSizeAndTurn) {
  RecordingProcessLayer processes;
  // A4, a landscape page of a custom size, and a turned page.
  QByteArray pdf = brinly_test::MakePdf(2);
  pdf = withTurnedPage(pdf);
  const QByteArray wide = brinly_test::MakePdf(1, QStringLiteral("wide"), QSizeF(700, 400));
  const QByteArray all = brinly::StampPdf(pdf, {}, wide);
  run(container({}, QStringLiteral("mixed.pdf"), all));
  const QList<PdfPage> pages = brinly_test::ReadPdf(work() + QStringLiteral("MIXED_PDF~.pdf"));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_NEAR(pages[2].width, 700, 1);
  EXPECT_NEAR(pages[2].height, 400, 1);
  // pdftotext gives a turned page its unturned size, and its words as the page is shown.
  const double shownWidth[] = {595, 842, 700};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(brinly_test::HasMarkAtTop(pages[i], shownWidth[i])) << "page " << i + 1;
  EXPECT_GT(pages[1].word(QStringLiteral("Page"))->xMin, 595) << "the turned page's own text stays turned";
}

// Every page has the mark 5 mm below its top edge as the reader sees it, also where an earlier
// page of the same shown size is turned otherwise or has its box elsewhere.
TEST_F(ExternalView, TheMarkStandsAtTheTopOfPagesTurnedOrMovedLikeNoEarlierOne) {
  RecordingProcessLayer processes;
  run(container({}, QStringLiteral("apart.pdf"), pagesPlacedApart()));
  const QString pdf = work() + QStringLiteral("APART_PDF~.pdf");
  const QList<PdfPage> pages = brinly_test::ReadPdf(pdf);
  ASSERT_EQ(pages.size(), 5);
  const QString pictures = testsupport::TestOutputFolder(QStringLiteral("copy-mark"));
  ASSERT_TRUE(testsupport::PdfToPng(pdf, pictures, QStringLiteral("apart"), 72));
  const QSizeF shown[] = {{595, 842}, {842, 595}, {595, 842}, {842, 595}, {842, 595}};
  const double topMm = 5;
  for (int i = 0; i < 5; ++i) {
    const char* turn[] = {"A4", "turned by 90", "box at 100,100", "turned by 270", "landscape"};
    // The words: the line's top at 5 mm, the line across the middle of the page.
    const brinly_test::PdfWord* first = pages[i].word(QStringLiteral("КОПИЯ"));
    const brinly_test::PdfWord* last = pages[i].word(QStringLiteral("ДОКУМЕНТА"));
    ASSERT_TRUE(first && last) << turn[i];
    EXPECT_NEAR(first->yMin, topMm * testsupport::kPointsPerMm, 1.5) << turn[i];
    EXPECT_NEAR(last->yMin, first->yMin, 0.5) << turn[i] << ": the line is not turned";
    EXPECT_NEAR((first->xMin + last->xMax) / 2, shown[i].width() / 2, 5) << turn[i];

    // The picture as a reader shows it: its size, and the mark's ink just below 5 mm.
    const QImage image(pictures + QStringLiteral("/apart-%1.png").arg(i + 1));
    ASSERT_FALSE(image.isNull()) << turn[i];
    EXPECT_NEAR(image.width(), shown[i].width(), 1) << turn[i];
    EXPECT_NEAR(image.height(), shown[i].height(), 1) << turn[i];
    const Ink ink = inkInBand(image, 0, 40);
    EXPECT_GE(ink.top, int(topMm * testsupport::kPointsPerMm)) << turn[i];
    EXPECT_LE(ink.bottom, 30) << turn[i];
    EXPECT_NEAR(ink.middle, shown[i].width() / 2, 5) << turn[i];
  }
}

TEST_F(ExternalView, PicturesGoOnA4PagesWithTheMarkAndTheStamp) {
  RecordingProcessLayer processes;
  const struct {
    const char* name;
    QString file;
    QByteArray data;
    QList<QSizeF> pages;  // the shown sizes of the picture pages, rounded to points
  } rows[] = {
      {"a landscape JPG", QStringLiteral("photo.jpg"), imageFile(400, 300, "JPG"), {QSizeF(842, 595)}},
      {"a portrait PNG", QStringLiteral("scan.PNG"), imageFile(300, 500, "PNG"), {QSizeF(595, 842)}},
      {"a three-page TIFF", QStringLiteral("pages.tif"), MultiPageTiff(3, 50, 80),
       {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)}},
  };
  for (const auto& row : rows) {
    const QByteArray doc = stamped(row.file, row.data);
    run(doc);
    const QList<PdfPage> pages = brinly_test::ReadPdf(brinly::CopyPdfPath(work() + row.file, {}));
    ASSERT_EQ(pages.size(), row.pages.size() + 1) << row.name;
    for (qsizetype i = 0; i < row.pages.size(); ++i) {
      EXPECT_NEAR(pages[i].width, row.pages[i].width(), 1) << row.name;
      EXPECT_NEAR(pages[i].height, row.pages[i].height(), 1) << row.name;
      EXPECT_TRUE(brinly_test::HasMarkAtTop(pages[i])) << row.name << " page " << i + 1;
    }
    EXPECT_EQ(pages.last().lines(), visible(stampLinesOf(doc))) << row.name;
  }
}

TEST_F(ExternalView, NamesOfTheCopy) {
  StartRecorder processes;
  testsupport::MessageBoxAnswerer boxes;
  const QString batch = dir.file(QStringLiteral("batch"));
  ASSERT_TRUE(QDir().mkpath(batch));
  const QByteArray pdf = brinly_test::MakePdf(1);
  const struct {
    const char* name;
    QString cache;  // the folder below which the working folder lies
    QString file;   // the attachment
    bool stamp;
    bool batch;
    QString copy;  // the PDF copy, in the working folder unless batch mode
  } rows[] = {
      {"no stamp: the name source, with its dots", QStringLiteral("cache"), QStringLiteral("my doc.v2.pdf"), false, false,
       QStringLiteral("MY_DOC_V2_PDF~.pdf")},
      {"a working folder with a blank", QStringLiteral("my cache"), QStringLiteral("a b.pdf"), false, false,
       QStringLiteral("A_B_PDF~.pdf")},
      {"a stamp: the file's own name", QStringLiteral("my cache"), QStringLiteral("my doc.v2.pdf"), true, false,
       QStringLiteral("my_doc.v2~.pdf")},
      {"dashes leave the name", QStringLiteral("cache"), QStringLiteral("act-2-b.pdf"), true, false,
       QStringLiteral("act2b~.pdf")},
      {"dashes, no stamp", QStringLiteral("cache"), QStringLiteral("act-2-b.pdf"), false, false,
       QStringLiteral("ACT2B_PDF~.pdf")},
      {"an extension of more than 5 characters", QStringLiteral("cache"), QStringLiteral("report.abcdefg"), false, false,
       QStringLiteral("REPORT_ABCDEFG_PDF~.pdf")},
      {"Cyrillic, upper-cased", QStringLiteral("cache"), QStringLiteral("счёт.pdf"), false, false,
       QStringLiteral("СЧЁТ_PDF~.pdf")},
      {"batch mode with a stamp", QStringLiteral("cache"), QStringLiteral("b-1.pdf"), true, true, QStringLiteral("b1~.pdf")},
      {"batch mode without one", QStringLiteral("cache"), QStringLiteral("b-2.pdf"), false, true, QStringLiteral("B2_PDF~.pdf")},
      {"a workbook: a plain copy", QStringLiteral("my cache"), QStringLiteral("re-port.xls"), true, false,
       QStringLiteral("report~.pdf")},
      {"a workbook in batch mode", QStringLiteral("cache"), QStringLiteral("re-port.xls"), true, true,
       QStringLiteral("report~.pdf")},
  };
  for (const auto& row : rows) {
    useCache(row.cache);
    QDir(work()).removeRecursively();
    for (const QString& f : pdfsIn(batch)) QFile::remove(batch + u'/' + f);
    processes.starts.clear();
    const bool workbook = row.file.endsWith(QLatin1String(".xls"));
    const QByteArray data = workbook ? QByteArray("workbook") : pdf;
    const QByteArray doc = row.stamp ? stamped(row.file, data) : container({}, row.file, data);
    WorkbooksPrinted printed;
    printed.SetClock(&clock);
    printed.SetPause([this](int ms) { clock.advanceMs(ms); });
    runOn(workbook ? printed : main, row.batch ? doc + "###" + QFile::encodeName(batch) : doc);
    const QString folder = row.batch ? batch + u'/' : work();
    const QList<PdfPage> pages = brinly_test::ReadPdf(folder + row.copy);
    EXPECT_EQ(pages.size(), workbook ? 2 : row.stamp ? 2 : 1) << row.name;
    const QStringList copies = pdfsIn(folder);
    EXPECT_TRUE(copies.contains(row.copy)) << row.name << ": " << copies.join(u' ').toStdString();
    if (workbook) {
      // No mark and no stamp page; the converter was given the working folder's file.
      ASSERT_EQ(pages.size(), 2) << row.name;
      EXPECT_FALSE(brinly_test::HasMarkAtTop(pages[0])) << row.name;
      EXPECT_EQ(pages[1].lines(), QStringList{QStringLiteral("Page 2 converted")}) << row.name;
      const QStringList args = QString::fromUtf8(readAll(fakeConverter(QStringLiteral("copy")) + QStringLiteral(".args")))
                                   .split(u'\n', Qt::SkipEmptyParts);
      EXPECT_EQ(args.value(args.size() - 1), work() + row.file) << row.name;
    }
    EXPECT_TRUE(boxes.asked().isEmpty()) << row.name << ": " << (boxes.asked().isEmpty() ? "" : boxes.asked().last().text.toStdString());
    EXPECT_EQ(processes.starts.size(), row.batch ? 0 : 1) << row.name;
    if (!row.batch && !processes.starts.isEmpty()) {
      EXPECT_EQ(processes.starts[0], QStringList({QStringLiteral("pdf-viewer"), QStringLiteral("--reuse"), folder + row.copy}))
          << row.name;
    }
  }
}

TEST_F(ExternalView, FailuresShowTheBoxAndLeaveNoPdf) {
  const QString viewerLog = dir.file(QStringLiteral("viewer.log"));
  const QString viewer = QStringLiteral("/bin/sh -c 'echo \"$0\" >> %1'").arg(viewerLog);
  const QByteArray pdf = brinly_test::MakePdf(1);
  const struct {
    const char* name;
    QString file;
    QByteArray data;
    QString office;   // the converter's mode, or a path
    bool imageBox;
  } rows[] = {
      {"a damaged PDF", QStringLiteral("damaged.pdf"), pdf.left(pdf.size() / 3).replace("obj", "xyz"), QStringLiteral("copy"), false},
      {"data that is no PDF", QStringLiteral("text.pdf"), QByteArray("just text"), QStringLiteral("copy"), false},
      {"a converter that leaves no file", QStringLiteral("letter.doc"), QByteArray("doc"), QStringLiteral("nothing"), false},
      {"a converter that never ends", QStringLiteral("slow.odt"), QByteArray("odt"), QStringLiteral("hang"), false},
      {"no converter at that path", QStringLiteral("memo.rtf"), QByteArray("{\\rtf1 x}"), QStringLiteral("/no/such/soffice"), false},
      {"a picture that does not read", QStringLiteral("photo.jpg"), QByteArray("not a picture"), QStringLiteral("copy"), true},
  };
  main.Printer().Converter().TimeoutMs = 1000;
  for (const auto& row : rows) {
    QDir(work()).removeRecursively();
    const QString office = row.office.startsWith(u'/') ? row.office : fakeConverter(row.office);
    settings(viewer, office);
    testsupport::MessageBoxAnswerer boxes;
    const QByteArray doc = stamped(row.file, row.data);
    run(doc);
    const QString file = work() + row.file;
    ASSERT_EQ(boxes.asked().size(), 1) << row.name;
    const MessageBoxRequest& box = boxes.asked()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Ошибка")) << row.name;
    if (row.imageBox) {
      EXPECT_EQ(box.text, QStringLiteral("Не могу открыть файл: ") + file + QStringLiteral("  ")) << row.name;
      EXPECT_EQ(box.flags, mb::ICONERROR) << row.name;
    } else {
      EXPECT_EQ(box.text, kCannotOpen + file + kNoApplication) << row.name;
      EXPECT_EQ(box.flags, mb::ICONINFORMATION) << row.name;
    }
    const QStringList left = pdfsIn(work());
    EXPECT_TRUE(left.isEmpty() || left == QStringList{row.file}) << row.name << ": " << left.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(viewerLog)) << row.name;
    if (row.office == u"hang") {
      const qint64 child = readAll(office + QStringLiteral(".child")).trimmed().toLongLong();
      ASSERT_GT(child, 1);
      EXPECT_FALSE(brinly_test::ProcessAlive(child)) << "the converter's child was ended too";
    }
  }

  // A viewer that cannot be started: the copy is made, and the box names it.
  QDir(work()).removeRecursively();
  settings(QStringLiteral("/no/such/viewer --new"), fakeConverter(QStringLiteral("copy")));
  testsupport::MessageBoxAnswerer boxes;
  run(stamped(QStringLiteral("ok.pdf"), pdf));
  const QString copy = work() + QStringLiteral("ok~.pdf");
  EXPECT_EQ(brinly_test::ReadPdf(copy).size(), 2);
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, kCannotOpen + copy + kNoApplication);

  // A viewer command whose quote is not closed is not started either.
  settings(QStringLiteral("'unclosed"), fakeConverter(QStringLiteral("copy")));
  testsupport::MessageBoxAnswerer again;
  run(stamped(QStringLiteral("ok.pdf"), pdf));
  ASSERT_EQ(again.asked().size(), 1);
}

TEST_F(ExternalView, BatchMode) {
  const QString out = dir.file(QStringLiteral("out folder"));
  ASSERT_TRUE(QDir().mkpath(out));
  const QString mutex = work() + TfrmMain::kBatchMutexName;
  {
    // The copy lands in the caller's folder and nothing is opened.
    RecordingProcessLayer processes;
    run(stamped(QStringLiteral("act.pdf"), brinly_test::MakePdf(1)) + "###" + QFile::encodeName(out));
    EXPECT_EQ(brinly_test::ReadPdf(out + QStringLiteral("/act~.pdf")).size(), 2);
    EXPECT_TRUE(processes.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(mutex));
    EXPECT_EQ(pdfsIn(work()), QStringList{QStringLiteral("act.pdf")});
  }
  {
    // The mutex is there while the converter runs, and gone afterwards.
    settings(QStringLiteral("/bin/true"), fakeConverter(QStringLiteral("slow")));
    int running = 0, withMutex = 0;
    main.Printer().Converter().WhileRunning = [&] {
      ++running;
      withMutex += QFile::exists(mutex);
    };
    run(stamped(QStringLiteral("letter.odt"), "odt") + "###" + QFile::encodeName(out));
    main.Printer().Converter().WhileRunning = nullptr;
    EXPECT_GT(running, 0);
    EXPECT_EQ(withMutex, running);
    EXPECT_FALSE(QFile::exists(mutex));
    EXPECT_EQ(brinly_test::ReadPdf(out + QStringLiteral("/letter~.pdf")).size(), 3);
  }
  {
    // A document for the viewer: the viewer saves it into the folder.
    RecordingProcessLayer processes;
    run(container({.kind = 30}, QStringLiteral("r.qrp"), "report") + "###" + QFile::encodeName(out));
    ASSERT_EQ(processes.calls.size(), 1);
    EXPECT_EQ(processes.calls[0].program, ProgramFolder() + QStringLiteral("/lumbrel"));
    EXPECT_EQ(processes.calls[0].arguments,
              QStringList{QStringLiteral("-FI") + work() + QStringLiteral("r.qrp#++") + out + u'/'});
    EXPECT_FALSE(QFile::exists(mutex));
  }
  {
    // A job that fails lets go of the mutex too.
    RecordingProcessLayer processes;
    EXPECT_ANY_THROW(run(QByteArray("<nothing/>###") + QFile::encodeName(out)));
    EXPECT_FALSE(QFile::exists(mutex));
  }
}

// Contract readers add lines of their own before the stamp lines.
class WithExtraLines : public TfrmMain {
 public:
  int count = 0;

 protected:
  void ReadContracts(brinly::PrepareJob& job) override {
    for (int i = 0; i < count; ++i) job.ExtraLines << QStringLiteral("Строка договора %1").arg(i + 1);
  }
};

TEST_F(ExternalView, ALongStampGoesOnOnAFurtherPage) {
  RecordingProcessLayer processes;
  // Line n stands 5 + 4n mm from the top, and A4 holds the places 0 to 69 above its 10 mm
  // margin. The contract's lines take the places from 0, one place is skipped, and the
  // container's 15 stamp lines follow: 40 contract lines fill 56 places, 60 fill 76.
  const struct {
    int extra;
    int stampPages;
  } rows[] = {{40, 1}, {60, 2}};
  constexpr double kMm = 72 / 25.4;
  for (const auto& row : rows) {
    WithExtraLines server;
    server.SetClock(&clock);
    server.SetPause([this](int ms) { clock.advanceMs(ms); });
    server.count = row.extra;
    const QByteArray doc = stamped(QStringLiteral("long.pdf"), brinly_test::MakePdf(1));
    QByteArray text = doc;
    QBuffer stream(&text);
    stream.open(QIODevice::ReadOnly);
    server.BuildExternalView(stream);

    const QList<PdfPage> pages = brinly_test::ReadPdf(work() + QStringLiteral("long~.pdf"));
    ASSERT_EQ(pages.size(), 1 + row.stampPages) << row.extra;
    QStringList expected;
    for (int i = 0; i < row.extra; ++i) expected << QStringLiteral("Строка договора %1").arg(i + 1);
    expected << visible(stampLinesOf(doc));
    QStringList found;
    for (int p = 1; p < pages.size(); ++p) found << pages[p].lines();
    EXPECT_EQ(found, expected) << row.extra;

    // Every stamp page begins at the top place, and its lines keep the places' spacing.
    for (int p = 1; p < pages.size(); ++p) {
      const QList<double> tops = pages[p].lineTops();
      ASSERT_FALSE(tops.isEmpty());
      EXPECT_NEAR(tops.first(), 5 * kMm, 1.5) << row.extra << ", page " << p + 1;
      for (qsizetype i = 1; i < tops.size(); ++i) {
        const double places = (tops[i] - tops[i - 1]) / (4 * kMm);
        EXPECT_NEAR(places, std::round(places), 0.05) << row.extra << ", page " << p + 1 << ", line " << i;
        EXPECT_GE(std::round(places), 1);
      }
      EXPECT_LT(tops.last(), (297 - 10) * kMm) << row.extra;
    }
  }
}

TEST_F(ExternalView, PrinterOptionsAndSetup) {
  PdfRenderer& printer = main.Printer();
  main.BeginPrinterSetup();
  EXPECT_FALSE(main.PrinterSetupFlag());
  EXPECT_FALSE(printer.InSetup()) << "setup begin, then setup end at once";
  EXPECT_THROW(printer.SetOption(QStringLiteral("Save.Nothing"), 1), brinly::EPdfPrinterError);
  EXPECT_THROW(printer.SetOption(QStringLiteral("Save.WhenExists"), QStringLiteral("Append")), brinly::EPdfPrinterError);
  EXPECT_THROW(printer.SetOption(QStringLiteral("Save.RunApp"), QStringLiteral("yes")), brinly::EPdfPrinterError);
  printer.SetOption(QStringLiteral("Save.RunApp"), false);
  printer.SetOption(QStringLiteral("Paper.PageScale"), qint16(1000));
  EXPECT_EQ(printer.Option(QStringLiteral("Paper.PageScale")).toInt(), 1000);

  main.AddHeaderWatermark();
  main.AddFooterWatermarks({QStringLiteral("a"), QStringLiteral("b")}, 3);
  const QList<brinly::Watermark>& marks = printer.Watermarks();
  ASSERT_EQ(marks.size(), 3);
  EXPECT_EQ(marks[0].name, QStringLiteral("ECPHeader"));
  EXPECT_EQ(marks[0].text, QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО  ДОКУМЕНТА"));
  EXPECT_EQ(marks[0].font, QStringLiteral("Arial"));
  EXPECT_EQ(marks[0].values, (std::array<int, 14>{0, 0, 0, 10, 0, 0, 0, 100, 50, 0, 100, 20, 1, 0}));
  EXPECT_EQ(marks[2].name, QStringLiteral("ECPFooter"));
  EXPECT_EQ(marks[2].values, (std::array<int, 14>{0, 0, 0, 10, 0, 0, 0, 100, 50 + 40 * 4, 0, 100, 4, 1, 0}));
  EXPECT_TRUE(marks[0].pageText().centred);
  EXPECT_DOUBLE_EQ(marks[2].pageText().topMm, 21);
  EXPECT_FALSE(marks[2].pageText().centred);

  // A job without a file to save to is refused.
  EXPECT_THROW(printer.PrintEmptyDocument(), brinly::EPdfPrinterError);
}

// ---- Through the real LibreOffice -------------------------------------------------------

class OfficeConversion : public ExternalView {
 protected:
  void SetUp() override {
    ExternalView::SetUp();
    ASSERT_TRUE(QFileInfo(brinly::OfficeConverter::kDefaultProgram).isExecutable())
        << "LibreOffice is missing (" << brinly::OfficeConverter::kDefaultProgram.toStdString()
        << "): run ./dev build, whose set-up installs libreoffice-writer-nogui and libreoffice-calc-nogui";
    settings(QStringLiteral("/bin/true"), brinly::OfficeConverter::kDefaultProgram);
  }
  // A file converted by the converter itself, for the fixtures.
  QByteArray converted(const QString& name, const QByteArray& data, const QString& format) const {
    dir.write(name, data);
    brinly::OfficeConverter converter;
    return converter.Convert(dir.file(name), format).value_or(QByteArray());
  }
};

const QByteArray kRtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
                        "\\'c4\\'ee\\'e3\\'ee\\'e2\\'ee\\'f0 \\'ef\\'ee\\'f1\\'f2\\'e0\\'e2\\'ea\\'e8\\par "
                        "Second paragraph\\page Third page\\par}";

TEST_F(OfficeConversion, OfficeFilesGetTheMarkOnEveryPageAndTheStampLast) {
  const QByteArray docx = converted(QStringLiteral("source.rtf"), kRtf, QStringLiteral("docx"));
  ASSERT_FALSE(docx.isEmpty()) << "the converter made no DOCX";
  const struct {
    const char* name;
    QString file;
    QByteArray data;
    int pages;
    QString word;  // a word of the document that the copy holds
  } rows[] = {
      {"RTF", QStringLiteral("letter.rtf"), kRtf, 2, QStringLiteral("Договор")},
      {"DOCX", QStringLiteral("letter.docx"), docx, 2, QStringLiteral("Договор")},
      {"windows-1251 text", QStringLiteral("note.txt"),
       win1251::fromUnicode(QStringLiteral("Платёжное поручение\r\nСумма прописью\r\n")), 1, QStringLiteral("Платёжное")},
  };
  for (const auto& row : rows) {
    testsupport::MessageBoxAnswerer boxes;
    const QByteArray doc = stamped(row.file, row.data);
    run(doc);
    EXPECT_TRUE(boxes.asked().isEmpty()) << row.name;
    const QList<PdfPage> pages = brinly_test::ReadPdf(brinly::CopyPdfPath(work() + row.file, {}));
    ASSERT_EQ(pages.size(), row.pages + 1) << row.name;
    for (int i = 0; i < row.pages; ++i) EXPECT_TRUE(brinly_test::HasMarkAtTop(pages[i])) << row.name << " page " << i + 1;
    EXPECT_NE(pages[0].word(row.word), nullptr) << row.name;
    EXPECT_EQ(pages.last().lines(), visible(stampLinesOf(doc))) << row.name;
  }
  const QList<PdfPage> text = brinly_test::ReadPdf(work() + QStringLiteral("note~.pdf"));
  ASSERT_FALSE(text.isEmpty());
  EXPECT_NE(text[0].word(QStringLiteral("прописью")), nullptr);
}

TEST_F(OfficeConversion, AWorkbookIsCopiedPlainly) {
  const QByteArray xls = converted(QStringLiteral("table.csv"), "Name,Sum\nA,1\nB,2\n", QStringLiteral("xls"));
  ASSERT_FALSE(xls.isEmpty()) << "the converter made no XLS";
  testsupport::MessageBoxAnswerer boxes;
  WorkbooksPrinted printed;
  runOn(printed, stamped(QStringLiteral("sums.xls"), xls));
  EXPECT_TRUE(boxes.asked().isEmpty());
  const QList<PdfPage> pages = brinly_test::ReadPdf(work() + QStringLiteral("sums~.pdf"));
  ASSERT_EQ(pages.size(), 1);
  EXPECT_FALSE(brinly_test::HasMarkAtTop(pages[0]));
  EXPECT_NE(pages[0].word(QStringLiteral("Sum")), nullptr);
}

}  // namespace
