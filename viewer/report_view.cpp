#include "viewer/report_view.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPicture>
#include <QTemporaryFile>
#include <cmath>
#include <memory>

#include "common/sign_list.h"
#include "common/vossel.h"
#include "framework/qr_printer.h"
#include "framework/ui/qr_orvane_preview.h"
#include "framework/qr_preview.h"
#include "viewer/report_patch.h"

namespace lumbrel {

namespace {

void openPreview(const ReportPreviewRequest& request) {
  TQROrvanePreview preview(nullptr, *request.printer, QString(), QString());
  preview.QRPreview->SetPageNumber(1);
  if (request.fitToWidth)
    preview.QRPreview->ZoomToWidth();
  else
    preview.QRPreview->SetZoom(request.zoom);
  preview.exec();
}

ReportPreviewFn& previewFn() {
  static ReportPreviewFn fn = openPreview;
  return fn;
}

}  // namespace

ReportPreviewFn SetReportPreviewFn(ReportPreviewFn fn) {
  ReportPreviewFn old = std::move(previewFn());
  previewFn() = fn ? std::move(fn) : ReportPreviewFn(openPreview);
  return old;
}

bool IsEnvelope(const QByteArray& bytes) {
  for (qsizetype at = bytes.indexOf("<TEDoc"); at >= 0; at = bytes.indexOf("<TEDoc", at + 1)) {
    const char next = at + 6 < bytes.size() ? bytes[at + 6] : '\0';
    if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n') return true;
  }
  return false;
}

namespace {

// Pixels of a page picture to the millimetre.
constexpr double kPictureScale = 10;

// Page `index` as a picture of its whole paper, white behind what it prints.
QByteArray pagePicture(const TQRPrinter& printer, int index) {
  const TQRPage& page = printer.Report().Pages[size_t(index)];
  QPicture picture;
  QPainter painter(&picture);
  painter.fillRect(QRectF(0, 0, page.Width * kPictureScale, page.Height * kPictureScale), Qt::white);
  printer.PaintPage(painter, index, QPointF(0, 0), kPictureScale);
  painter.end();
  return QByteArray(picture.data(), int(picture.size()));
}

}  // namespace

TfrmViewRep::TfrmViewRep(TPrinterOrientation orientation) {
  ReportTitle = PrinterTitle();
  Page.Orientation = orientation;
  Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 10;
  Options.FirstPageHeader = true;
  Options.LastPageFooter = true;
  PrintIfEmpty = false;
  Zoom = orientation == TPrinterOrientation::poLandscape ? 90 : 100;

  pages_.AddFieldDef(QStringLiteral("Number"), data::FieldType::Integer);
  pages_.AddFieldDef(QStringLiteral("Page"), data::FieldType::Blob);
  pages_.CreateTable();
  cdsPages = &pages_;
  DataSet = cdsPages;

  qrbTitle = AddBand(TQRBandType::rbTitle, 10);
  qrbTitle->Name = QStringLiteral("qrbTitle");
  qrlTitle = qrbTitle->Add<TQRLabel>(0, 1, ContentWidth(), 8, QStringLiteral("КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА"));
  qrlTitle->Name = QStringLiteral("qrlTitle");
  qrlTitle->Alignment = TQRAlignment::taCenter;
  qrlTitle->Font.Size = 12;
  qrlTitle->Font.Bold = true;

  qrbDetail = AddBand(TQRBandType::rbDetail, 100);
  qrbDetail->Name = QStringLiteral("qrbDetail");
  qrbDetail->ForceNewPage = true;
  QRImg = qrbDetail->Add<TQRImage>(0, 0, ContentWidth(), 100, QStringLiteral("Page"));
  QRImg->Name = QStringLiteral("QRImg");
  QRImg->Center = true;
  qrbDetail->BeforePrint = [this](TQRBand&, bool& printBand) { qrbDetailBeforePrint(printBand); };

  qrbECP = AddBand(TQRBandType::rbPageFooter, 10);
  qrbECP->Name = QStringLiteral("qrbECP");
  qrmSigns = qrbECP->Add<TQRMemo>(0, 0, ContentWidth(), 10);
  qrmSigns->Name = QStringLiteral("qrmSigns");
  qrmSigns->WordWrap = true;
  qrmSigns->AutoStretch = true;
  qrmSigns->Font.Size = orientation == TPrinterOrientation::poLandscape ? 8 : 10;
  qrbECP->BeforePrint = [this](TQRBand&, bool& printBand) { qrbECPBeforePrint(printBand); };
}

TfrmViewRep::~TfrmViewRep() = default;

void TfrmViewRep::setSignLines(const QStringList& lines) {
  qrmSigns->Lines = lines;
  qrmSigns->Width = ContentWidth();
  TQRTextMeasure measure;
  int count = 0;
  for (const QString& line : lines) count += std::max<int>(1, int(measure.Wrap(qrmSigns->Font, line, qrmSigns->Width).size()));
  qrmSigns->Height = std::max(1.0, count * measure.LineHeight(qrmSigns->Font));
  // Many lines stand partly over the picture, which leaves them room; a few keep their gap.
  if (!IsLandscape()) qrmSigns->Top = lines.size() > 4 ? -25 : 10;
  qrbECP->Height = std::max(1.0, qrmSigns->Top + qrmSigns->Height);
}

void TfrmViewRep::qrbDetailBeforePrint(bool& printBand) {
  (void)printBand;
  const double reportHeight = Page.Height() - Page.TopMargin - Page.BottomMargin;
  QRImg->Width = ContentWidth();
  double height = reportHeight - qrmSigns->Height;
  if (!IsLandscape() && qrmSigns->Lines.size() > 4) height = std::round(reportHeight - 2 * qrmSigns->Height);
  // The picture stays within the body of a page: under the title, above the signatures.
  height = std::min(height, reportHeight - qrbTitle->Height - qrbECP->Height);
  QRImg->Height = std::max(1.0, height);
  qrbDetail->Height = QRImg->Height;
}

void TfrmViewRep::qrbECPBeforePrint(bool& printBand) { printBand = cdsPages->Eof(); }

void TfrmViewRep::LoadPreparedReport(const QByteArray& stream, TQRPrinter& printer) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/QRPXXXXXX"));
  // The temporary file goes with the object, on every path.
  if (!file.open()) throw TQRError(QStringLiteral("Не удаётся создать временный файл отчета: %1").arg(file.errorString()));
  if (file.write(stream) != stream.size() || !file.flush())
    throw TQRError(QStringLiteral("Ошибка записи временного файла отчета: %1").arg(file.errorString()));
  file.close();
  if (!PatchReportFile(file.fileName()))
    throw TQRError(QStringLiteral("Ошибка исправления временного файла отчета \"%1\"").arg(file.fileName()));
  QString error;
  if (!printer.Load(file.fileName(), &error)) throw TQRError(error);
}

void TfrmViewRep::ShowEDocReport(const QByteArray& stream, int reportZoom) {
  auto printer = std::make_unique<TQRPrinter>();
  printer->Title = PrinterTitle();
  QByteArray data = stream;
  QStringList signLines;
  if (IsEnvelope(stream)) {
    QByteArray source = stream, signs;
    data.clear();
    QBuffer in(&source), out(&data), signList(&signs);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    signList.open(QIODevice::WriteOnly);
    CSExtractDataFromXMLEDoc(in, out);
    CSExtractSignsFromXMLEDoc(in, signList);
    signlist::TSignInfo info;
    info.LoadFromBytes(signs);
    if (info.Signs.count() > 0) info.GetSignLines(signLines);
  }
  LoadPreparedReport(data, *printer);

  if (signLines.isEmpty()) {
    if (IsLandscape()) printer->Orientation = TPrinterOrientation::poLandscape;
    previewFn()(ReportPreviewRequest{printer.get(), true, 100, nullptr});
    return;
  }
  // From the last page down: each record goes in before the one after it, in page order.
  cdsPages->Open();
  for (int i = printer->PageCount() - 1; i >= 0; --i) {
    cdsPages->Insert();
    cdsPages->FieldByName(QStringLiteral("Number")).SetAsInteger(i + 1);
    cdsPages->FieldByName(QStringLiteral("Page")).SetAsBytes(pagePicture(*printer, i));
    cdsPages->Post();
  }
  cdsPages->First();
  printer.reset();
  // Margins below 0 would put the picture beyond the paper's edge, where no device prints.
  Page.TopMargin = Page.BottomMargin = Page.LeftMargin = Page.RightMargin = 0;
  qrlTitle->Width = ContentWidth();
  setSignLines(signLines);
  if (!IsLandscape() && reportZoom < 100) Zoom = reportZoom;
  Prepare();
  previewFn()(ReportPreviewRequest{QRPrinter(), false, Zoom, this});
}

}  // namespace lumbrel
