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

#include "framework/qr_page.h"

class TQRPrinter;

namespace lumbrel {

// How a report's pages are shown: the standard preview opens at page 1, fitted to the width.
struct ReportPreviewRequest {
  TQRPrinter* printer = nullptr;
  bool fitToWidth = true;
};
// Shows the request modally; tests answer it in place of the preview window. Returns the one
// it replaces; the default opens the program's report preview without a settings file.
using ReportPreviewFn = std::function<void(const ReportPreviewRequest&)>;
ReportPreviewFn SetReportPreviewFn(ReportPreviewFn fn);

// True when the bytes hold an element TEDoc: an e-document envelope, not a report alone.
bool IsEnvelope(const QByteArray& bytes);

class TfrmViewRep {
 public:
  TfrmViewRep();
  virtual ~TfrmViewRep();
  TfrmViewRep(const TfrmViewRep&) = delete;
  TfrmViewRep& operator=(const TfrmViewRep&) = delete;

  static QString ReportTitle() { return QStringLiteral("Просмотр отчета"); }

  virtual TPrinterOrientation Orientation() const { return TPrinterOrientation::poPortrait; }

  // The prepared report of the stream (an envelope's attached data, or the stream itself)
  // shown in the preview. Raises the adapter library's and the report layer's errors.
  void ShowEDocReport(const QByteArray& stream, int reportZoom);
  // The stream's pages in the printer: through a temporary file "QRP…" in the temporary
  // folder, corrected by PatchReportFile and deleted on every path. Raises TQRError.
  static void LoadPreparedReport(const QByteArray& stream, TQRPrinter& printer);

  // The signature lines of the last shown envelope (none without signatures).
  const QStringList& SignLines() const { return signLines_; }

 private:
  QStringList signLines_;
};

class TfrmViewRepLand : public TfrmViewRep {
 public:
  TPrinterOrientation Orientation() const override { return TPrinterOrientation::poLandscape; }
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
