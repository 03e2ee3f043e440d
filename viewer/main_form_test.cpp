// The viewer's window driven as the print server starts it: one "-FI" parameter with a
// container made by the real adapter library, offscreen, with the error box answered.
#include "viewer/main_form.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <cmath>

#include "common/codec.h"
#include "common/msgbox.h"
#include "common/program_folder.h"
#include "common/vossel.h"
#include "common/work_folder.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_report.h"
#include "tools/testsupport/adapter_library.h"
#include "tools/testsupport/pdf_words.h"
#include "tools/testsupport/testsupport.h"
#include "viewer/report_view.h"
#include "viewer/test_dbf.h"

namespace {

using lumbrel::TfrmHtmlPrev;
using Card = testsupport::EnvelopeCard;

const char kStyle[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\" encoding=\"windows-1251\"/>"
    "<xsl:template match=\"/\"><html><body><h1>Документ</h1><p><xsl:value-of select=\"//Org\"/></p></body></html>"
    "</xsl:template></xsl:stylesheet>";
const char kRegisterStyle[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"html\"/>"
    "<xsl:template match=\"/\"><html><body><h2>Реестр</h2><table border=\"1\">"
    "<xsl:for-each select=\"//Sh/Lines\"><tr><th><xsl:value-of select=\".\"/></th></tr></xsl:for-each>"
    "<xsl:for-each select=\"//TR/Lines\"><tr><td><xsl:value-of select=\".\"/></td></tr></xsl:for-each>"
    "</table></body></html></xsl:template></xsl:stylesheet>";

class ViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadAdapterLibrary(testsupport::BinDir() + QStringLiteral("/libvossel.so"));
    ASSERT_TRUE(AdapterLibrary().loaded());
    SetProgramFolder(program.path());
    QDir().mkpath(folder());
    previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      boxes << r;
      return mb::IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler(previousBox);
    SetProgramFolder(QString());
    FreeAdapterLibrary();
  }

  QString folder() const { return docs.path() + QStringLiteral("/my docs"); }

  QString container(const QString& name, const QByteArray& data, const QString& attachment, int signatures = 2,
                    const Card& card = {}) const {
    const QString path = folder() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray envelope = testsupport::MakeEnvelope(card, attachment, data);
    if (signatures) envelope = testsupport::WithSignatures(envelope, testsupport::SignedFixture(), signatures);
    f.write(envelope);
    return path;
  }

  void settings() const {
    program.write(QStringLiteral("lumbrel.ini"), "[XSLFile]\r\nTXData=XSL\\register.xslt\r\n");
    QDir().mkpath(program.file(QStringLiteral("XSL")));
    // The document's own kind ("Doc", its root) chooses its stylesheet.
    program.write(QStringLiteral("XSL/Doc.xslt"), kStyle);
    program.write(QStringLiteral("XSL/register.xslt"), kRegisterStyle);
  }

  static QString shownText(TfrmHtmlPrev& w) { return w.wbBrowser->toPlainText(); }

  testsupport::TempDir program;
  testsupport::TempDir docs;
  QList<MessageBoxRequest> boxes;
  MessageBoxHandler previousBox;
};

const QByteArray kDoc = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Doc><Org>\xd8\xea\xee\xeb\xe0</Org></Doc>";

TEST_F(ViewerWindow, ShowsTheHtmlOfItsKindOrTheXmlText) {
  const QString path = container(QStringLiteral("a b.xml"), kDoc, QStringLiteral("doc.xml"));
  {
    // Without the settings file the XML text itself is shown.
    TfrmHtmlPrev w({QStringLiteral("-FI") + path});
    EXPECT_TRUE(w.Shown());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Просмотр ЭД [файл - doc.xml]"));
    EXPECT_TRUE(shownText(w).contains(QStringLiteral("Школа")));
    EXPECT_FALSE(shownText(w).contains(QStringLiteral("Документ")));
  }
  settings();
  TfrmHtmlPrev w({QStringLiteral("x"), QStringLiteral("-FI") + path});
  EXPECT_TRUE(boxes.isEmpty());
  EXPECT_EQ(w.objectName(), QStringLiteral("frmHtmlPrev"));
  EXPECT_TRUE(shownText(w).contains(QStringLiteral("Документ"))) << shownText(w).toStdString();
  EXPECT_TRUE(shownText(w).contains(QStringLiteral("Школа")));
  // The geometry of the primary screen, in the normal state.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_FALSE(w.isMaximized());
  EXPECT_EQ(w.size(), QSize((screen.width() / 4) * 3, screen.height() - screen.height() / 5));
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.pos(), QPoint(screen.width() / 8, screen.height() / 10));
  EXPECT_FALSE(w.EndRequested());
  w.grab().save(testsupport::TestOutputFolder(QStringLiteral("viewer")) + QStringLiteral("/document.png"));
}

TEST_F(ViewerWindow, RegisterThroughItsStyleSheet) {
  settings();
  const QString path = container(QStringLiteral("reg.xml"), win1251::fromUnicode(QStringLiteral("Иванов И.И.;10,00\r\nПетров П.П.;20,00")),
                                 QStringLiteral("SPFR0101.txt"));
  TfrmHtmlPrev w({QStringLiteral("-FI") + path});
  const QString text = shownText(w);
  EXPECT_TRUE(text.contains(QStringLiteral("Реестр")));
  EXPECT_TRUE(text.contains(QStringLiteral("финансирования выплат пенсий и пособий за счет средств ФСЗН")));
  w.show();
  QCoreApplication::processEvents();
  w.grab().save(testsupport::TestOutputFolder(QStringLiteral("viewer")) + QStringLiteral("/register.png"));
}

TEST_F(ViewerWindow, SaveFolderGetsTheDocFileAndTheProgramEnds) {
  settings();
  const QString path = container(QStringLiteral("pay order.xml"), kDoc, QStringLiteral("doc.xml"));
  testsupport::TempDir out;
  const QString dir = out.path() + QStringLiteral("/out dir/");
  QDir().mkpath(dir);
  TfrmHtmlPrev w({QStringLiteral("-FI") + path + QStringLiteral("#++") + dir});
  bool ended = false;
  QObject::connect(&w, &TfrmHtmlPrev::EndProgramRequested, [&] { ended = true; });
  QFile doc(dir + QStringLiteral("pay order.doc"));
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
  const QByteArray bytes = doc.readAll();
  EXPECT_TRUE(bytes.startsWith("<html>")) << bytes.left(40).constData();
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_TRUE(bytes.trimmed().endsWith("</html>"));
  EXPECT_FALSE(bytes.endsWith("\r\n\r\n"));
  EXPECT_TRUE(bytes.contains("\xd8\xea\xee\xeb\xe0"));  // windows-1251
  EXPECT_TRUE(shownText(w).isEmpty());
  w.show();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(w.isVisible());

  EXPECT_EQ(lumbrel::SavedHtmlBytes(QStringLiteral("<?xml?><HTML><html>ы")), QByteArray("<html>\xfb\r\n"));
  EXPECT_EQ(lumbrel::SavedHtmlBytes(QStringLiteral("<Doc/>")), QByteArray("<Doc/>\r\n"));
  EXPECT_EQ(lumbrel::SavedHtmlPath(QStringLiteral("/d/"), QStringLiteral("/a/x.y.xml")), QStringLiteral("/d/x.y.doc"));
}

TEST_F(ViewerWindow, DebugCopiesOnlyWithTheSwitchFile) {
  settings();
  const QString work = GetWorkFolder();
  const QStringList copies = {QStringLiteral("aXmlStyle.XML"), QStringLiteral("aXml.XML"), QStringLiteral("eXML_ansi.XML")};
  for (const QString& c : copies) QFile::remove(work + c);
  const QString path = container(QStringLiteral("d.xml"), kDoc, QStringLiteral("doc.xml"));
  { TfrmHtmlPrev w({QStringLiteral("-FI") + path}); }
  for (const QString& c : copies) EXPECT_FALSE(QFile::exists(work + c)) << c.toStdString();
  QFile(work + QStringLiteral("SAVE_XML.999")).open(QIODevice::WriteOnly);
  {
    TfrmHtmlPrev w({QStringLiteral("-FI") + path});
    QFile style(work + copies[0]), xml(work + copies[1]);
    ASSERT_TRUE(style.open(QIODevice::ReadOnly));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_EQ(style.readAll(), QByteArray(kStyle));
    EXPECT_EQ(xml.readAll(), w.Logic().Document().GetPrintXml());
    EXPECT_TRUE(QFile::exists(work + copies[2]));
  }
  // The hook goes with the window: a preview of the main program writes nothing.
  for (const QString& c : copies) QFile::remove(work + c);
  QString html;
  TfrmHtmlPreview::Transform(kDoc, kStyle, html);
  EXPECT_FALSE(QFile::exists(work + copies[0]));
  QFile::remove(work + QStringLiteral("SAVE_XML.999"));
  for (const QString& c : copies) QFile::remove(work + c);
}

TEST_F(ViewerWindow, ErrorsGoToTheErrorBoxAndTheWindowOpensEmpty) {
  settings();
  QFile notEnvelope(folder() + QStringLiteral("/plain.xml"));
  ASSERT_TRUE(notEnvelope.open(QIODevice::WriteOnly));
  notEnvelope.write("<Other/>");
  notEnvelope.close();
  QByteArray damaged = testsupport::MakeEnvelope(Card{}, QStringLiteral("a.xml"), kDoc);
  const qsizetype at = damaged.indexOf("FileName=");
  const qsizetype from = damaged.indexOf('>', at) + 1;
  damaged.replace(from, damaged.indexOf("</EDocData>") - from, "AAAAAAAA");
  QFile broken(folder() + QStringLiteral("/broken.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(damaged);
  broken.close();
  const QString good = container(QStringLiteral("good.xml"), kDoc, QStringLiteral("doc.xml"));

  struct Case {
    const char* name;
    QString path;
    QByteArray style;  // replaces the stylesheet of the empty kind when set
    QString text;      // the box holds it
  } cases[] = {
      {"bad stylesheet", good, "<xsl:stylesheet", QStringLiteral("Ошибка при загрузке документа")},
      {"no envelope", notEnvelope.fileName(), {}, QStringLiteral("Данный ФОРМАТ ЭД НЕ поддерживается!")},
      {"library failure", broken.fileName(), {}, QString()},
      {"missing file", folder() + QStringLiteral("/missing.xml"), {}, QStringLiteral("missing.xml")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.write(QStringLiteral("XSL/Doc.xslt"), c.style.isEmpty() ? QByteArray(kStyle) : c.style);
    boxes.clear();
    TfrmHtmlPrev w({QStringLiteral("-FI") + c.path});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(c.text)) << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].text.trimmed().isEmpty());
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Просмотр ЭД"));
    EXPECT_EQ(boxes[0].flags, mb::OK | mb::ICONERROR);
    EXPECT_FALSE(w.Shown());
    EXPECT_TRUE(shownText(w).isEmpty());
    w.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.EndRequested());
  }
}

TEST_F(ViewerWindow, LargeTableInTwoOffsetWindows) {
  const QString path = container(QStringLiteral("big.xml"), lumbrel_test::NumberedDbf(3501), QStringLiteral("big.dbf"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QString parameter = QStringLiteral("-FI") + path;
  {
    TfrmHtmlPrev w({parameter});
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" part1")));
    EXPECT_EQ(w.Logic().Kind, QStringLiteral("dbf"));
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.pos(), QPoint(screen.width() / 8 - 20, screen.height() / 10 + 20));
  }
  TfrmHtmlPrev w({parameter});
  EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" part2")));
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.pos(), QPoint(screen.width() / 8 + 20, screen.height() / 10 - 20));
  EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.DBF")}, QDir::Files).isEmpty());
}

// A prepared report of three pages as the report layer saves it.
QByteArray threePageReport() {
  data::MemTable table;
  qrtest::FillPayments(table, 100);
  qrtest::PaymentsReport report(&table);
  report.Prepare();
  EXPECT_EQ(report.QRPrinter()->PageCount(), 3);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  report.QRPrinter()->Report().Write(buffer);
  return bytes;
}

TEST_F(ViewerWindow, PreparedReportRouteEndsTheProgram) {
  const QByteArray report = threePageReport();
  QList<lumbrel::ReportPreviewRequest> previews;
  QList<TPrinterOrientation> orientations;
  const auto previous = lumbrel::SetReportPreviewFn([&](const lumbrel::ReportPreviewRequest& r) {
    previews << r;
    orientations << TQRSystemPrinter::Instance().Orientation;
    EXPECT_EQ(r.printer->PageCount(), 3);
    EXPECT_EQ(r.printer->Title, QStringLiteral("Просмотр отчета"));
  });
  const QString path = container(QStringLiteral("rep.xml"), report, QStringLiteral("report.qrp"), 0);
  for (const QString& suffix : {QString(), QStringLiteral("###"), QStringLiteral("#+#")}) {
    SCOPED_TRACE(suffix.toStdString());
    previews.clear();
    orientations.clear();
    TfrmHtmlPrev w({QStringLiteral("-FI") + path + suffix});
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].fitToWidth);
    EXPECT_EQ(previews[0].report, nullptr);
    const bool land = suffix == QLatin1String("###");
    EXPECT_EQ(previews[0].printer == nullptr, false);
    EXPECT_EQ(orientations[0], land ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    EXPECT_EQ(TQRSystemPrinter::Instance().Orientation, TPrinterOrientation::poPortrait);
    EXPECT_TRUE(w.EndRequested());
  }
  // A report in another binary form: the layer's load error, and the window stays.
  previews.clear();
  const QStringList temporaries = QDir(QDir::tempPath()).entryList({QStringLiteral("QRP*")});
  const QString other = container(QStringLiteral("old.xml"), QByteArray("TPF0\x01\x02\x03 other engine", 22),
                                  QStringLiteral("old.QRP"), 0);
  TfrmHtmlPrev w({QStringLiteral("-FI") + other});
  EXPECT_TRUE(previews.isEmpty());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_FALSE(w.EndRequested());
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("отчет"))) << boxes[0].text.toStdString();
  EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("QRP*")}), temporaries);
  lumbrel::SetReportPreviewFn(previous);
}

TEST_F(ViewerWindow, SignedReportIsACopyWithTheSignaturesOnItsLastPage) {
  const QString path = container(QStringLiteral("signed.xml"), threePageReport(), QStringLiteral("report.QRP"), 2);
  const QString out = testsupport::TestOutputFolder(QStringLiteral("viewer"));
  int shown = 0;
  QString suffixShown;
  const auto previous = lumbrel::SetReportPreviewFn([&](const lumbrel::ReportPreviewRequest& r) {
    ++shown;
    ASSERT_NE(r.report, nullptr);
    const lumbrel::TfrmViewRep& rep = *r.report;
    EXPECT_FALSE(r.fitToWidth);
    const bool land = suffixShown == QLatin1String("###");
    EXPECT_EQ(rep.IsLandscape(), land);
    EXPECT_EQ(r.zoom, land ? 90 : suffixShown == QLatin1String("#+#") ? 93 : 100);
    EXPECT_EQ(rep.qrmSigns->Font.Size, land ? 8 : 10);
    // The pages in ascending order.
    data::MemTable& pages = *rep.cdsPages;
    QList<int> numbers;
    for (pages.First(); !pages.Eof(); pages.Next()) {
      numbers << pages.FieldByName(QStringLiteral("Number")).AsInteger();
      EXPECT_FALSE(pages.FieldByName(QStringLiteral("Page")).AsBytes().isEmpty());
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    ASSERT_EQ(rep.qrmSigns->Lines.size(), 8);
    if (!land) {
      // More than four lines stand 25 mm higher, and the picture leaves room for them twice.
      EXPECT_EQ(rep.qrmSigns->Top, -25);
      EXPECT_EQ(rep.QRImg->Height, std::round(rep.Page.Height() - 2 * rep.qrmSigns->Height));
    }
    ASSERT_EQ(r.printer->PageCount(), 3);
    // The title on the first page, the signatures on the last page only.
    const QString pdf = out + (land ? QStringLiteral("/signed-landscape.pdf") : QStringLiteral("/signed-portrait.pdf"));
    QString error;
    ASSERT_TRUE(r.printer->ExportToPdf(pdf, &error)) << error.toStdString();
    const auto words = testsupport::PdfWords(pdf);
    const QString signWord = rep.qrmSigns->Lines[0].split(u' ', Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(signWord.isEmpty());
    EXPECT_NE(testsupport::FindPdfWord(words, QStringLiteral("КОПИЯ"), 1), nullptr);
    EXPECT_EQ(testsupport::FindPdfWord(words, QStringLiteral("КОПИЯ"), 2), nullptr);
    EXPECT_EQ(testsupport::FindPdfWord(words, signWord, 1), nullptr);
    EXPECT_EQ(testsupport::FindPdfWord(words, signWord, 2), nullptr);
    EXPECT_NE(testsupport::FindPdfWord(words, signWord, 3), nullptr) << signWord.toStdString();
    // The saved pages came through as pictures: the list's texts are on them.
    EXPECT_NE(testsupport::FindPdfWord(words, QStringLiteral("Список"), 3), nullptr);
    r.printer->PageImage(2, 4).save(out + (land ? QStringLiteral("/signed-landscape-last.png")
                                                 : QStringLiteral("/signed-portrait-last.png")));
  });
  for (const QString& suffix : {QString(), QStringLiteral("###"), QStringLiteral("#+#")}) {
    SCOPED_TRACE(suffix.toStdString());
    suffixShown = suffix;
    shown = 0;
    TfrmHtmlPrev w({QStringLiteral("-FI") + path + suffix});
    EXPECT_TRUE(boxes.isEmpty()) << (boxes.isEmpty() ? std::string() : boxes[0].text.toStdString());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w.EndRequested());
  }
  lumbrel::SetReportPreviewFn(previous);
}

}  // namespace
