#include "viewer/report_view.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>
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
  if (request.fitToWidth) preview.QRPreview->ZoomToWidth();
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

TfrmViewRep::TfrmViewRep() = default;
TfrmViewRep::~TfrmViewRep() = default;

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
  (void)reportZoom;
  auto printer = std::make_unique<TQRPrinter>();
  printer->Title = ReportTitle();
  QByteArray data = stream;
  signLines_.clear();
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
    info.GetSignLines(signLines_);
  }
  LoadPreparedReport(data, *printer);
  if (Orientation() == TPrinterOrientation::poLandscape) printer->Orientation = TPrinterOrientation::poLandscape;
  previewFn()(ReportPreviewRequest{printer.get(), true});
}

}  // namespace lumbrel
