#pragma once
// The viewer's report pages: a prepared report (the report layer's own ".QRP" form), carried
// as an e-document's attached file or alone, shown in the report preview.
//
//   ShowReportFile<TfrmViewRep>(containerPath, zoom);      // portrait
//   ShowReportFile<TfrmViewRepLand>(containerPath, zoom);  // landscape
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

#include "data/memtable.h"
#include "framework/qr_report.h"

class TQRPrinter;

namespace lumbrel {

class TfrmViewRep;

// How a report's pages are shown: the standard preview of loaded pages opens at page 1,
// fitted to the width; the copy of a signed e-document at its report's zoom.
struct ReportPreviewRequest {
  TQRPrinter* printer = nullptr;
  bool fitToWidth = true;
  int zoom = 100;
  const TfrmViewRep* report = nullptr;  // the copy's report, none for the standard preview
};
// Shows the request modally; tests answer it in place of the preview window. Returns the one
// it replaces; the default opens the program's report preview without a settings file.
using ReportPreviewFn = std::function<void(const ReportPreviewRequest&)>;
ReportPreviewFn SetReportPreviewFn(ReportPreviewFn fn);

// True when the bytes hold an element TEDoc: an e-document envelope, not a report alone.
bool IsEnvelope(const QByteArray& bytes);

// The copy of a signed prepared report: each saved page as a picture on a page of its own
// under the title "КОПИЯ ЭЛЕКТРОННОГО ДОКУМЕНТА", the signature lines at the foot of the last.
class TfrmViewRep : public TQuickRep {
 public:
  TfrmViewRep() : TfrmViewRep(TPrinterOrientation::poPortrait) {}
  ~TfrmViewRep() override;

  static QString PrinterTitle() { return QStringLiteral("Просмотр отчета"); }

  TPrinterOrientation Orientation() const { return Page.Orientation; }
  bool IsLandscape() const { return Page.Orientation == TPrinterOrientation::poLandscape; }

  // The page pictures: Number (the page, from 1) and Page (its picture, QPicture's form).
  data::MemTable* cdsPages;
  TQRBand* qrbTitle;
  TQRLabel* qrlTitle;
  TQRBand* qrbDetail;
  TQRImage* QRImg;
  TQRBand* qrbECP;
  TQRMemo* qrmSigns;
  int Zoom;  // of the preview, percent

  // The prepared report of the stream (an envelope's attached data, or the stream itself)
  // shown in the preview. Raises the adapter library's and the report layer's errors.
  void ShowEDocReport(const QByteArray& stream, int reportZoom);
  // The stream's pages in the printer: through a temporary file "QRP…" in the temporary
  // folder, corrected by PatchReportFile and deleted on every path. Raises TQRError.
  static void LoadPreparedReport(const QByteArray& stream, TQRPrinter& printer);

 protected:
  explicit TfrmViewRep(TPrinterOrientation orientation);

 private:
  void qrbDetailBeforePrint(bool& printBand);
  void qrbECPBeforePrint(bool& printBand);
  // The signature lines into the memo, with the memo and its band as tall as its lines.
  void setSignLines(const QStringList& lines);

  data::MemTable pages_;
};

class TfrmViewRepLand : public TfrmViewRep {
 public:
  TfrmViewRepLand() : TfrmViewRep(TPrinterOrientation::poLandscape) {}
};

// Reads the file and shows it with the form; a missing file shows nothing.
template <class Form>
void ShowReportFile(const QString& fileName, int reportZoom) {
  QFile file(fileName);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  file.close();
  Form form;
  form.ShowEDocReport(bytes, reportZoom);
}

}  // namespace lumbrel
