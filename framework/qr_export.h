#pragma once
// Export filters of the report layer: a filter gets every printed text of a prepared report
// with its position, font and alignment, page by page. Filters are registered in the one
// filter library, whose order the preview's save dialog follows after the report file itself.
#include <functional>
#include <memory>
#include <vector>

#include "framework/qr_page.h"

class TQRExportFilter {
 public:
  explicit TQRExportFilter(const QString& fileName) : fileName_(fileName) {}
  virtual ~TQRExportFilter() = default;
  TQRExportFilter(const TQRExportFilter&) = delete;
  TQRExportFilter& operator=(const TQRExportFilter&) = delete;

  const QString& FileName() const { return fileName_; }

  virtual QString DescriptionText() const = 0;
  virtual QString FileExtension() const = 0;  // without the point
  virtual QString DisplayName() const = 0;
  virtual QString VendorName() const { return QStringLiteral("Orvane"); }

  // The calls of one export, in this order: BeginDocument once; for every page BeginPage,
  // AddText for each printed text line, FlushPage; EndDocument once. Sizes and positions
  // are tenths of a millimetre from the page's top-left corner; x is the text's left edge,
  // right edge or centre as its alignment says, y the top of the line. An I/O error raises
  // TQRError and ends the export.
  virtual void BeginDocument(int paperWidth, int paperHeight, const TQRFont& font) {
    (void)paperWidth;
    (void)paperHeight;
    (void)font;
  }
  virtual void BeginPage() {}
  virtual void AddText(double x, double y, const TQRFont& font, const QColor& background, TQRAlignment alignment,
                       const QString& text) = 0;
  virtual void FlushPage() {}
  virtual void EndDocument() {}

 private:
  QString fileName_;
};

// Hands the pages of a prepared report to a filter.
void ExportReport(const TQRPreparedReport& report, TQRExportFilter& filter);

class TQRExportFilterLibrary {
 public:
  struct Entry {
    QString DisplayName;
    QString Extension;
    std::function<std::unique_ptr<TQRExportFilter>(const QString& fileName)> Create;
  };

  static TQRExportFilterLibrary& Instance();

  // Registers a filter class; its name and extension are taken from a filter object.
  template <class Filter>
  void Add() {
    Filter probe{QString()};
    Add(Entry{probe.DisplayName(), probe.FileExtension(),
              [](const QString& fileName) { return std::unique_ptr<TQRExportFilter>(new Filter(fileName)); }});
  }
  void Add(Entry entry);
  void Remove(const QString& displayName);
  const std::vector<Entry>& Filters() const { return filters_; }

  // The save dialog's filter text: the report file first, then every filter in order.
  QString SaveDialogFilter() const;

 private:
  std::vector<Entry> filters_;
};

// The report file's description and extension, as the preview's dialogs name it.
QString ReportFileFilter();  // "Файлы отчета (*.QRP)|*.QRP"
