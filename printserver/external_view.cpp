// The second half of the external view: the printer's options and watermarks, the PDF copy of
// the prepared file with its stamp page, and opening it.
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "common/msgbox.h"
#include "common/program_folder.h"
#include "printserver/main_form.h"
#include "printserver/pellidor_ini_file.h"
#include "printserver/work_files.h"

namespace brinly {

namespace {

constexpr int kJobPauseMs = 500;
constexpr int kPauseSliceMs = 100;

const QString kFooter = QStringLiteral("ECPFooter");
const QString kHeader = QStringLiteral("ECPHeader");
const QString kArial = QStringLiteral("Arial");
const QString kErrorCaption = QStringLiteral("Ошибка");

void reportFailure(PdfRenderer::Outcome outcome, const QString& file, const QString& pdf) {
  switch (outcome) {
    case PdfRenderer::Outcome::Printed:
      break;
    case PdfRenderer::Outcome::ImageUnreadable:
      MsgBox(QStringLiteral("Не могу открыть файл: ") + file, kErrorCaption, mb::ICONERROR);
      break;
    case PdfRenderer::Outcome::NotPrintable:
      MsgBox(CannotOpenFileText(file), kErrorCaption, mb::ICONINFORMATION);
      break;
    case PdfRenderer::Outcome::ViewerNotStarted:
      MsgBox(CannotOpenFileText(pdf), kErrorCaption, mb::ICONINFORMATION);
      break;
  }
}

}  // namespace

void TfrmMain::CreatePdfPrinter() {
  // The renderer is part of the program: there is nothing that could be missing.
  printer_ = std::make_unique<PdfRenderer>();
  printerSetup_ = false;
}

void TfrmMain::readPrinterSettings() {
  QString viewer = QStringLiteral("xdg-open"), office = OfficeConverter::kDefaultProgram;
  const QString path = ProgramFolder() + u'/' + kSettingsFileName;
  if (QFileInfo(path).isFile()) {
    try {
      const TPellidorIniFile ini(path);
      viewer = ini.ReadString(QStringLiteral("Common"), QStringLiteral("PdfViewer"), viewer);
      office = ini.ReadString(QStringLiteral("Common"), QStringLiteral("Office"), office);
    } catch (const std::exception&) {
      // An unreadable settings file leaves the defaults.
    }
  }
  Printer().ViewerCommand = viewer;
  Printer().Converter().Program = office;
}

void TfrmMain::waitMs(int ms) {
  const QDateTime end = clock_->now().addMSecs(ms);
  for (qint64 left = clock_->now().msecsTo(end); left > 0; left = clock_->now().msecsTo(end))
    pause_(int(std::min<qint64>(left, kPauseSliceMs)));
}

void TfrmMain::AddHeaderWatermark() {
  Printer().AddWatermark(kHeader, kHeaderMark, kArial, {0, 0, 0, 10, 0, 0, 0, 100, 50, 0, 100, 20, 1, 0});
}

void TfrmMain::AddFooterWatermarks(const QStringList& lines, int firstLine) {
  for (int k = 0; k < lines.size(); ++k)
    Printer().AddWatermark(kFooter, lines[k], kArial, {0, 0, 0, 10, 0, 0, 0, 100, 50 + 40 * (firstLine + k), 0, 100, 4, 1, 0});
}

void TfrmMain::BeginPrinterSetup() {
  Printer().BeginSetup();
  printerSetup_ = true;
  EndPrinterSetup();
}

void TfrmMain::EndPrinterSetup() {
  if (!printerSetup_ || !printer_) return;
  printerSetup_ = false;
  Printer().EndSetup();
}

void TfrmMain::BuildExternalView(QIODevice& stream) {
  QStringList stampLines, extraLines;
  // A PDF that holds the stamp page but not yet the document's pages: no copy of it.
  QString stampOnly;
  const auto atEnd = qScopeGuard([&] {
    if (!stampOnly.isEmpty()) QFile::remove(stampOnly);
    CloseMutexAll();
  });
  waitMs(kJobPauseMs);
  QString mainPath, docPath;
  PrepareEDoc(stream, stampLines, mainPath, docPath, extraLines);
  if (mainPath.isEmpty()) return;
  readPrinterSettings();

  mainPath = ShortPdfName(mainPath);
  const QString nameSource = PdfNameSource(mainPath);
  const QString docExt = docPath.isEmpty() ? QString() : UpperFileExt(docPath);
  const QString mainExt = UpperFileExt(mainPath);

  PdfRenderer& printer = Printer();
  printer.ResetWatermarks();
  const bool marked = !mainExt.contains(QLatin1String(".XLS"));
  if (marked) {
    AddHeaderWatermark();
    AddFooterWatermarks(extraLines, 0);
    AddFooterWatermarks(stampLines, int(extraLines.size()) + 1);
  }
  const qsizetype stampTotal = stampLines.size() + extraLines.size();
  stampLines.clear();
  extraLines.clear();

  const QString expected = CopyPdfPath(docExt.isEmpty() ? nameSource : docPath, BatchFolder);
  printer.SetOption(QStringLiteral("Save.File"), expected);
  QFile::remove(expected);

  const QString toPrint = docExt.isEmpty() ? mainPath : docPath;
  if (!QFileInfo(toPrint).isFile()) return;

  BeginPrinterSetup();
  if (PdfFitPage) {
    printer.SetOption(QStringLiteral("Paper.PageScale"), qint16(1000));
    printer.SetOption(QStringLiteral("Paper.Fit"), QStringLiteral("False"));
  }
  printer.SetOption(QStringLiteral("Save.WhenExists"), QStringLiteral("Overwrite"));
  printer.SetOption(QStringLiteral("Save.ShowSaveDialog"), QStringLiteral("False"));
  printer.BeginSetup();

  const bool batch = !BatchFolder.isEmpty();
  const bool printsItself = !docExt.isEmpty() || mainExt != u".XLS";
  // The stamp page carries the footer lines, which a workbook does not get.
  if (stampTotal > 0 && printsItself && marked) {
    printer.SetOption(QStringLiteral("Watermarks.Watermarks"), kFooter);
    printer.SetOption(QStringLiteral("Watermarks.Enabled"), QStringLiteral("True"));
    const QString stampPath = CopyPdfPath(toPrint, BatchFolder);
    printer.SetOption(QStringLiteral("Save.File"), stampPath);
    printer.SetOption(QStringLiteral("Save.RunApp"), QStringLiteral("False"));
    if (printer.PrintEmptyDocument() == PdfRenderer::Outcome::Printed) stampOnly = stampPath;
  }

  printer.SetOption(QStringLiteral("Watermarks.Watermarks"), kHeader);
  printer.SetOption(QStringLiteral("Watermarks.Enabled"), QStringLiteral("True"));
  printer.SetOption(QStringLiteral("Save.RunApp"), QStringLiteral("False"));
  printer.SetOption(QStringLiteral("Save.WhenExists"), QStringLiteral("InsertBefore"));

  PdfRenderer::Outcome outcome;
  if (printsItself) {
    printer.SetOption(QStringLiteral("Save.RunApp"), batch ? QStringLiteral("False") : QStringLiteral("True"));
    printer.EndSetup();
    if (batch && UpperFileExt(toPrint) != u".RTF") {
      printer.SetOption(QStringLiteral("Save.RunApp"), false);
      printer.SetOption(QStringLiteral("Save.RunCustom"), false);
    }
    outcome = printer.PrintFile(toPrint);
  } else {
    // A workbook without a document of its own: a plain copy without mark or stamp.
    printer.SetOption(QStringLiteral("Save.RunApp"), QStringLiteral("False"));
    EndPrinterSetup();
    const QString pdf = CopyPdfPath(toPrint, BatchFolder);
    printer.SetOption(QStringLiteral("Save.File"), pdf);
    QFile::remove(pdf);
    outcome = printer.PrintFile(toPrint);
    if (outcome == PdfRenderer::Outcome::Printed && !batch && !printer.OpenPdf(pdf))
      outcome = PdfRenderer::Outcome::ViewerNotStarted;
  }
  const bool copyMade = outcome == PdfRenderer::Outcome::Printed || outcome == PdfRenderer::Outcome::ViewerNotStarted;
  if (!copyMade && !stampOnly.isEmpty()) QFile::remove(stampOnly);
  stampOnly.clear();
  reportFailure(outcome, toPrint, printer.Option(QStringLiteral("Save.File")).toString());
}

}  // namespace brinly
