#include "framework/ui/qr_orvane_preview.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "framework/qr_export.h"
#include "framework/qr_preview.h"
#include "framework/qr_printer.h"
#include "framework/qr_test_report.h"
#include "tools/testsupport/file_dialog_answerer.h"
#include "tools/testsupport/testsupport.h"

namespace {

using qrtest::PaymentsReport;

struct PreviewFixture : ::testing::Test {
  testsupport::TempDir dir;
  data::MemTable table;
  std::unique_ptr<PaymentsReport> report;
  std::unique_ptr<TQRPrinter> printer;
  QPointer<TQROrvanePreview> window;

  void SetUp() override {
    TQRSystemPrinter::OverridePrinters(TQRSystemPrinter::PrinterList{{"Canon", "HP LaserJet"}, "HP LaserJet"});
    RememberedPrinterName.clear();
  }
  void TearDown() override {
    delete window.data();
    TQRSystemPrinter::OverridePrinters(std::nullopt);
    RememberedPrinterName.clear();
  }
  QString ini() const { return dir.file("orvane.ini"); }
  // A preview of a report over `rows` payments, shown and activated as a user would see it.
  TQROrvanePreview* open(int rows, TPrinterOrientation orientation = TPrinterOrientation::poPortrait) {
    delete window.data();
    printer.reset();
    report.reset();
    table.DeleteTable();
    qrtest::FillPayments(table, rows);
    report = std::make_unique<PaymentsReport>(&table);
    report->Page.Orientation = orientation;
    printer = std::make_unique<TQRPrinter>(report.get());
    printer->Title = report->ReportTitle;
    printer->Orientation = orientation;
    window = new TQROrvanePreview(nullptr, *printer, ini(), QStringLiteral("DefaultPrinter"));
    window->show();
    window->FormActivate();
    return window;
  }
};

TEST_F(PreviewFixture, PagesNavigationAndStatusText) {
  TQROrvanePreview* w = open(100);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Список платежей"));
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(w->Activated);
  EXPECT_EQ(w->StatusText(0), QStringLiteral(" Стр. 1 из 3"));
  EXPECT_FALSE(w->tbtnFirstPage->isEnabled());
  EXPECT_FALSE(w->tbtnPrevPage->isEnabled());
  EXPECT_TRUE(w->tbtnNextPage->isEnabled());
  EXPECT_TRUE(w->tbtnLastPage->isEnabled());
  w->tbtnNextPage->click();
  EXPECT_EQ(w->StatusText(0), QStringLiteral(" Стр. 2 из 3"));
  for (QToolButton* b : {w->tbtnFirstPage, w->tbtnPrevPage, w->tbtnNextPage, w->tbtnLastPage}) EXPECT_TRUE(b->isEnabled());
  w->tbtnLastPage->click();
  EXPECT_EQ(w->StatusText(0), QStringLiteral(" Стр. 3 из 3"));
  EXPECT_FALSE(w->tbtnNextPage->isEnabled());
  EXPECT_FALSE(w->tbtnLastPage->isEnabled());
  EXPECT_TRUE(w->tbtnPrevPage->isEnabled());
  // Keys go to the window first, wherever the focus is.
  QTest::keyClick(w->QRPreview, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(w->QRPreview->PageNumber(), 1);
  QTest::keyClick(w->QRPreview, Qt::Key_PageDown);
  EXPECT_EQ(w->QRPreview->PageNumber(), 2);
  QTest::keyClick(w->QRPreview, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(w->QRPreview->PageNumber(), 3);
  // Ctrl with another shift key is not Ctrl.
  QTest::keyClick(w->QRPreview, Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->QRPreview->PageNumber(), 2);
  EXPECT_FALSE(w->Gauge->isVisible());

  TQROrvanePreview* one = open(5);
  EXPECT_EQ(one->StatusText(0), QStringLiteral(" Стр. 1 из 1"));
  for (QToolButton* b : {one->tbtnFirstPage, one->tbtnPrevPage, one->tbtnNextPage, one->tbtnLastPage})
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(PreviewFixture, ZoomButtonsMouseAndKeypad) {
  TQROrvanePreview* w = open(100);
  w->resize(900, 700);
  QTest::qWait(1);
  w->tbtnZoomToFit->click();
  EXPECT_TRUE(w->tbtnZoomToFit->isChecked());
  EXPECT_FALSE(w->tbtnZoomTo100->isChecked());
  const int fit = w->QRPreview->Zoom();
  // What the user sees, for a person to look at after the run.
  const QString shots = testsupport::BinDir() + QStringLiteral("/../test-output/report-preview");
  QDir().mkpath(shots);
  w->grab().save(shots + QStringLiteral("/fit.png"));
  QTest::mouseClick(w->QRPreview->widget(), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(w->QRPreview->Zoom(), fit + 20);
  EXPECT_FALSE(w->tbtnZoomToFit->isChecked());
  QTest::mouseClick(w->QRPreview->widget(), Qt::RightButton, {}, QPoint(30, 30));
  EXPECT_EQ(w->QRPreview->Zoom(), fit);
  QTest::keyClick(w->QRPreview, Qt::Key_Slash, Qt::KeypadModifier);
  EXPECT_EQ(w->QRPreview->Zoom(), 100);
  EXPECT_TRUE(w->tbtnZoomTo100->isChecked());
  QTest::keyClick(w->QRPreview, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(w->QRPreview->Zoom(), 120);
  EXPECT_FALSE(w->tbtnZoomTo100->isChecked());
  QTest::keyClick(w->QRPreview, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_TRUE(w->tbtnZoomTo100->isChecked());
  QTest::keyClick(w->QRPreview, Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_TRUE(w->tbtnZoomToWidth->isChecked());
  // The wheel moves by a third of its delta, upward for a positive one.
  w->QRPreview->SetZoom(200);
  QScrollBar* bar = w->QRPreview->verticalScrollBar();
  bar->setValue(300);
  w->QRPreview->OnMouseWheel(*w->QRPreview, 120);
  EXPECT_EQ(bar->value(), 260);
  w->QRPreview->OnMouseWheel(*w->QRPreview, -100);
  EXPECT_EQ(bar->value(), 293);
  QTest::keyClick(w->QRPreview, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(w->QRPreview, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(PreviewFixture, SaveAddsTheExtensionAndLoadsBackOrSaysTheFileIsMissing) {
  TQROrvanePreview* w = open(100);
  testsupport::FileDialogAnswerer dialogs;
  testsupport::MessageBoxAnswerer boxes;
  dialogs.choose(dir.file("payments"), 1);
  w->tbtnSave->click();
  ASSERT_EQ(dialogs.asked().size(), 1);
  EXPECT_TRUE(dialogs.asked()[0].mode == FileDialogRequest::Save);
  EXPECT_TRUE(dialogs.asked()[0].filter.startsWith(QStringLiteral("Файлы отчета (*.QRP)|*.QRP")));
  EXPECT_TRUE(QFile::exists(dir.file("payments.QRP")));
  dialogs.choose(dir.file("v1.2"), 1);
  w->tbtnSave->click();
  EXPECT_TRUE(QFile::exists(dir.file("v1.2")));

  TQROrvanePreview* other = open(5);
  ASSERT_EQ(other->StatusText(0), QStringLiteral(" Стр. 1 из 1"));
  dialogs.choose(dir.file("payments.QRP"));
  other->tbtnLoad->click();
  EXPECT_EQ(dialogs.asked().last().filter, QStringLiteral("Файлы отчета (*.QRP)|*.QRP|Все файлы|*.*"));
  EXPECT_EQ(dialogs.asked().last().defaultExt, QStringLiteral("QRP"));
  EXPECT_EQ(dialogs.asked().last().mode, FileDialogRequest::Open);
  EXPECT_EQ(other->StatusText(0), QStringLiteral(" Стр. 1 из 3"));
  EXPECT_TRUE(boxes.asked().isEmpty());
  dialogs.choose(dir.file("nothing.QRP"));
  other->tbtnLoad->click();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_EQ(boxes.asked()[0].text, QStringLiteral("Файл не создан  "));
  EXPECT_EQ(other->StatusText(0), QStringLiteral(" Стр. 1 из 3"));
  // A file that is not a report is refused with a message, and the pages stay.
  dir.write("junk.QRP", "junk");
  dialogs.choose(dir.file("junk.QRP"));
  other->tbtnLoad->click();
  EXPECT_EQ(boxes.asked().size(), 2);
  EXPECT_EQ(other->QRPreview->PageCount(), 3);
}

class TextFilter : public TQRExportFilter {
 public:
  explicit TextFilter(const QString& fileName) : TQRExportFilter(fileName) { ++made; }
  QString DescriptionText() const override { return QStringLiteral("Text"); }
  QString FileExtension() const override { return QStringLiteral("TXT"); }
  QString DisplayName() const override { return QStringLiteral("Текст"); }
  void AddText(double, double, const TQRFont&, const QColor&, TQRAlignment, const QString& text) override {
    if (text == QStringLiteral("Итого")) ++totals;
  }
  void EndDocument() override { lastFile = FileName(); }
  static inline int made = 0;
  static inline int totals = 0;
  static inline QString lastFile;
};

TEST_F(PreviewFixture, SaveWithAnotherFilterExportsThroughIt) {
  TQRExportFilterLibrary::Instance().Add<TextFilter>();
  TextFilter::made = TextFilter::totals = 0;
  TQROrvanePreview* w = open(100);
  testsupport::FileDialogAnswerer dialogs;
  dialogs.choose(dir.file("list.txt"), 2);
  w->tbtnSave->click();
  EXPECT_TRUE(dialogs.asked()[0].filter.endsWith(QStringLiteral("|Текст (*.TXT)|*.TXT")));
  EXPECT_EQ(TextFilter::totals, 1);
  EXPECT_EQ(TextFilter::lastFile, dir.file("list.txt"));
  EXPECT_FALSE(QFile::exists(dir.file("list.txt.QRP")));
  TQRExportFilterLibrary::Instance().Remove(QStringLiteral("Текст"));
}

TEST_F(PreviewFixture, ClosingKeepsPrinterAndOrientationOnlyInAnExistingSettingsFile) {
  TQROrvanePreview* w = open(100, TPrinterOrientation::poLandscape);
  EXPECT_EQ(w->QRPreview->PageCount(), 4);  // fewer rows fit on a landscape page
  w->close();
  EXPECT_FALSE(QFile::exists(ini()));

  dir.write("orvane.ini", "[DefaultPrinter]\r\nOther=1\r\n[DB Settings]\r\nServer=x\r\n");
  open(100, TPrinterOrientation::poLandscape);
  QTest::keyClick(window->QRPreview, Qt::Key_Escape);
  QTest::qWait(1);
  EXPECT_TRUE(window.isNull());
  IniFile file(ini());
  EXPECT_EQ(file.ReadInteger("DefaultPrinter", "DefPrnOrient", 0), 2);
  EXPECT_EQ(file.ReadString("DefaultPrinter", "DefPrnName", "?"), QStringLiteral("HP LaserJet"));
  EXPECT_EQ(file.ReadString("DefaultPrinter", "Other", ""), "1");
  EXPECT_EQ(file.ReadString("DB Settings", "Server", ""), "x");

  // With no printer installed the preview still works, and the name is written empty.
  TQRSystemPrinter::OverridePrinters(TQRSystemPrinter::PrinterList{});
  open(10);
  EXPECT_EQ(window->tbtnPrintA->text(), QStringLiteral("Печать()"));
  window->tbtnExit->click();
  EXPECT_EQ(file.ReadInteger("DefaultPrinter", "DefPrnOrient", 0), 1);
  EXPECT_EQ(file.ReadString("DefaultPrinter", "DefPrnName", "?"), QString());
}

TEST_F(PreviewFixture, ThePrinterChosenInOnePreviewIsPreselectedInTheNext) {
  TQROrvanePreview* w = open(10);
  EXPECT_EQ(w->tbtnPrintA->text(), QStringLiteral("Печать(HP LaserJet)"));
  EXPECT_EQ(w->tbtnPrintA->toolTip(), QStringLiteral("HP LaserJet"));
  EXPECT_EQ(w->TbPrnt->x(), w->tbMain->geometry().right() + 11);
  EXPECT_EQ(w->tbExit->x(), w->TbPrnt->geometry().right() + 11);
  TQRPrintDialogChoice seen;
  w->PrintDialog = [&](TQRPrintDialogChoice& c) {
    seen = c;
    c.printerIndex = 0;
    c.copies = 2;
    c.orientation = TPrinterOrientation::poLandscape;
    c.range = TQRPrintDialogChoice::Range::Pages;
    c.fromPage = 1;
    c.toPage = 1;
    return true;
  };
  w->tbtnPrintSetup->click();
  EXPECT_EQ(seen.pageCount, 1);
  EXPECT_EQ(seen.printers, QStringList({"Canon", "HP LaserJet"}));
  EXPECT_EQ(seen.printerIndex, 1);
  EXPECT_EQ(RememberedPrinterName, QStringLiteral("Canon"));
  EXPECT_EQ(w->tbtnPrintA->text(), QStringLiteral("Печать(Canon)"));
  EXPECT_EQ(printer->Copies, 2);
  EXPECT_EQ(printer->Orientation, TPrinterOrientation::poLandscape);
  EXPECT_EQ(printer->FirstPage, 1);
  EXPECT_EQ(printer->LastPage, 1);
  w->close();

  TQROrvanePreview* second = open(10);
  EXPECT_EQ(second->tbtnPrintA->text(), QStringLiteral("Печать(Canon)"));
  EXPECT_EQ(printer->PrinterName(), QStringLiteral("Canon"));
  // A remembered printer that is gone is ignored.
  second->close();
  RememberedPrinterName = QStringLiteral("Gone");
  EXPECT_EQ(open(10)->tbtnPrintA->text(), QStringLiteral("Печать(HP LaserJet)"));
}

TEST_F(PreviewFixture, DuplexStartsOnAndTheButtonSwitchesIt) {
  TQROrvanePreview* w = open(10);
  EXPECT_EQ(w->DuplexImageIndex(), 13);
  EXPECT_TRUE(printer->Duplex);
  EXPECT_EQ(w->BtnDuplex->toolTip(), QStringLiteral("Двусторонняя печать"));
  w->BtnDuplex->click();
  EXPECT_EQ(w->DuplexImageIndex(), 14);
  EXPECT_EQ(w->BtnDuplex->toolTip(), QStringLiteral("Односторонняя печать"));
  EXPECT_FALSE(printer->Duplex);
  // Applying the state after the printer set-up does not switch it.
  w->PrintDialog = [](TQRPrintDialogChoice&) { return true; };
  printer->Duplex = true;
  w->tbtnPrintSetup->click();
  EXPECT_EQ(w->DuplexImageIndex(), 14);
  EXPECT_FALSE(printer->Duplex);
  EXPECT_FALSE(w->tbtnPrint->isVisible());
  EXPECT_EQ(w->tbtnExit->text(), QStringLiteral(" Выход"));
}

TEST_F(PreviewFixture, ReportPreviewEntryShowsTheWindowModallyAndLaysPagesOutOnFirstShow) {
  InstallOrvanePreview();
  qrtest::FillPayments(table, 100);
  PaymentsReport rep(&table);
  rep.PrinterSettings.Duplex = false;
  QString status;
  bool shownWhileLaidOut = false;
  bool duplex = false;
  rep.BeforePrint = [&](TQuickRep&, bool&) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TQROrvanePreview*>(w) && w->isVisible()) shownWhileLaidOut = true;
  };
  // The window is looked at once it is shown and has laid its pages out, however long a busy
  // machine takes for that (at most ten seconds).
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* w = qobject_cast<TQROrvanePreview*>(QApplication::activeModalWidget());
    if (!w) return;
    if (!w->StatusText(0).startsWith(QStringLiteral(" Стр.")) && waited.elapsed() < 10000) return;
    poll.stop();
    status = w->StatusText(0);
    duplex = w->QRPreview->QRPrinter()->Duplex;
    w->close();
  });
  poll.start(20);
  dir.write("orvane.ini", "");
  rep.Preview(QStringLiteral("DefaultPrinter"), ini(), TPrinterOrientation::poLandscape);
  EXPECT_TRUE(shownWhileLaidOut);
  EXPECT_EQ(status, QStringLiteral(" Стр. 1 из 3"));
  EXPECT_TRUE(duplex);  // the button starts on two-sided printing
  EXPECT_EQ(IniFile(ini()).ReadInteger("DefaultPrinter", "DefPrnOrient", 0), 2);
  EXPECT_EQ(rep.QRPrinter(), nullptr);

  // A report's own preview handler replaces the window.
  int own = 0;
  rep.BeforePrint = nullptr;
  rep.OnPreview = [&](TQRPrinter& p) {
    p.Generate();
    own = p.PageCount();
  };
  rep.Preview(QStringLiteral("DefaultPrinter"), ini(), TPrinterOrientation::poPortrait);
  EXPECT_EQ(own, 3);
  SetQRPreviewOpener(nullptr);
}

TEST_F(PreviewFixture, ALayoutErrorIsShownAndTheWindowStaysUsable) {
  testsupport::MessageBoxAnswerer boxes;
  qrtest::FillPayments(table, 10);
  report = std::make_unique<PaymentsReport>(&table);
  report->Name->DataField = QStringLiteral("NOSUCH");
  printer = std::make_unique<TQRPrinter>(report.get());
  window = new TQROrvanePreview(nullptr, *printer, ini(), QStringLiteral("DefaultPrinter"));
  window->show();
  window->FormActivate();
  ASSERT_EQ(boxes.asked().size(), 1);
  EXPECT_TRUE(boxes.asked()[0].text.contains("NOSUCH"));
  EXPECT_EQ(window->StatusText(0), QStringLiteral(" Стр. 1 из 0"));
}

}  // namespace
