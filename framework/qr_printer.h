#pragma once
// The report printer: it holds the prepared pages of a report (or of a loaded report file)
// and the printing choices (printer, orientation, copies, pages, duplex), and it shows,
// prints, writes PDF, saves, loads and exports those pages. The system's printers come from
// QPrinterInfo through the one system printer object.
#include <QImage>
#include <QStringList>
#include <functional>
#include <optional>

#include "framework/qr_page.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class TQRExportFilter;
class TQRReportBase;

// The printer the user chose last in any preview during the run; at start-up the system's
// default printer when one is installed.
extern QString RememberedPrinterName;

// The platform's printer object: the installed printers, the one selected and its
// orientation. With no printer installed the list is empty and the index -1.
class TQRSystemPrinter {
 public:
  static TQRSystemPrinter& Instance();

  // Re-reads the installed printers and selects the default one (the first when there is no
  // default).
  void Refresh();
  const QStringList& Printers() const { return printers_; }
  int PrinterIndex = -1;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  QString PrinterName() const { return printers_.value(PrinterIndex); }
  QString DefaultPrinterName() const;
  int IndexOf(const QString& name) const { return printers_.indexOf(name); }

  // Tests put a list of printers and a default in place of the system's (nullopt: the system's).
  struct PrinterList {
    QStringList names;
    QString defaultName;
  };
  static void OverridePrinters(std::optional<PrinterList> list);

 private:
  QStringList printers_;
};

class TQRPrinter {
 public:
  // The printer of a report (master), or of loaded pages alone.
  explicit TQRPrinter(TQRReportBase* master = nullptr);
  ~TQRPrinter();
  TQRPrinter(const TQRPrinter&) = delete;
  TQRPrinter& operator=(const TQRPrinter&) = delete;

  TQRReportBase* Master() const { return master_; }

  QString Title;
  int Copies = 1;
  int FirstPage = 0;  // 1-based; 0 and 0: every page
  int LastPage = 0;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  bool Duplex = false;

  // The printer choice, over the system's list as last re-read.
  void RefreshPrinters();  // takes the system printer object's list and selected printer
  const QStringList& Printers() const { return printers_; }
  int PrinterIndex = -1;
  QString PrinterName() const { return printers_.value(PrinterIndex); }
  bool SelectPrinter(const QString& name);  // false when it is not in the list

  // The pages.
  TQRPreparedReport& Report() { return report_; }
  const TQRPreparedReport& Report() const { return report_; }
  int PageCount() const { return report_.PageCount(); }
  // Forgets the pages and has the master report lay them out again.
  void Generate();
  // The layout tells the printer about each page it has begun.
  void PageAdded();

  // Printing is cancelled between two pages.
  bool Cancelled = false;
  void Cancel() { Cancelled = true; }

  // Events.
  std::function<void(TQRPrinter&)> OnPreview;     // the report's own preview
  std::function<void(TQRPrinter&)> OnPrintSetup;  // PrinterSetup's dialog
  std::function<void(int percent)> OnProgress;    // layout and printing
  std::function<void(int pageCount)> OnPageAvailable;

  // The report's own preview when it has one, otherwise the program's preview window for
  // this printer, shown modally; the section of the settings file keeps the printer choice.
  void Preview(const QString& section, const QString& iniFile);
  void PrinterSetup();

  // Prints the chosen pages on the selected printer; false with the reason on failure.
  bool Print(QString* error = nullptr);
  // Paints the chosen pages onto a paged device that the caller has set up (a QPrinter with
  // PDF output, a QPdfWriter); every page gets its own size and orientation.
  bool PrintTo(QPagedPaintDevice& device, QString* error = nullptr);
  // Every page into a PDF file, written under a temporary name and renamed into place.
  bool ExportToPdf(const QString& fileName, QString* error = nullptr);
  // Our report file; a failed save leaves the old file, a failed load the pages as they were.
  bool Save(const QString& fileName, QString* error = nullptr);
  bool Load(const QString& fileName, QString* error = nullptr);
  bool ExportToFilter(TQRExportFilter& filter, QString* error = nullptr);

  // Page `index` (from 0) onto a painter, `scale` device pixels to the millimetre.
  void PaintPage(QPainter& painter, int index, QPointF origin, double scale) const;
  // Page `index` as a white picture of `pixelsPerMm`.
  QImage PageImage(int index, double pixelsPerMm) const;

 private:
  bool paintPages(QPagedPaintDevice& device, QPainter& painter, QString* error);

  TQRReportBase* master_;
  TQRPreparedReport report_;
  QStringList printers_;
};

// How TQRPrinter::Preview opens the program's preview window; the window's library installs
// it. Returns the opener it replaces.
using TQRPreviewOpener = std::function<void(TQRPrinter& printer, const QString& section, const QString& iniFile)>;
TQRPreviewOpener SetQRPreviewOpener(TQRPreviewOpener opener);
