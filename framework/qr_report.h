#pragma once
// The band reports. A report is a class derived from TQuickRep that declares its bands and
// their elements in its constructor, in millimetres; the layout runs over the report's data
// set and lays the pages out once into a report printer (TQRPrinter):
//   - every page: the page header (on the first page only with FirstPageHeader), on the first
//     page the title, then the column header; the page footer at the page's foot (on the last
//     page only with LastPageFooter);
//   - for each record: the headers of the groups whose value changed, the detail band, the
//     sub-detail bands over their own data sets, then the footers of the groups that end;
//   - after the last record the summary;
//   - a child band follows its parent band each time the parent prints;
//   - a band that does not fit above the page footer starts a new page, and so does a band
//     with ForceNewPage that is not the first of its page; group headers with
//     ReprintOnNewPage come again on every new page.
// A TQRCompositeReport puts the pages of several reports into one printer.
#include <functional>
#include <memory>
#include <vector>

#include "framework/qr_elements.h"

class TQRPrinter;

// Report pixels (96 to the inch) of a design drawn at `zoom` (1: full size) in millimetres.
inline double ReportPixelsToMm(double pixels, double zoom = 1.0) { return pixels * 25.4 / 96.0 / zoom; }

enum class TQRBandType {
  rbTitle,
  rbPageHeader,
  rbDetail,
  rbPageFooter,
  rbSummary,
  rbGroupHeader,
  rbGroupFooter,
  rbSubDetail,
  rbColumnHeader,
  rbChild,
};

class TQRBand {
 public:
  TQRBand(TQuickRep* report, TQRBandType type, double height);
  virtual ~TQRBand();
  TQRBand(const TQRBand&) = delete;
  TQRBand& operator=(const TQRBand&) = delete;

  TQuickRep* Report() const { return report_; }

  TQRBandType BandType;
  QString Name;
  double Height;  // millimetres; stretching elements may make a printed band taller
  // A stretching element pushes down every element that starts below its own bottom, so that
  // what follows a long text stays under it (a form laid out in one band).
  bool StretchPushesDown = false;
  bool Enabled = true;
  bool ForceNewPage = false;
  TQRFrame Frame;
  QColor Color;  // background; none when invalid
  // printBand starts true; false leaves the band out this time.
  std::function<void(TQRBand& sender, bool& printBand)> BeforePrint;
  std::function<void(TQRBand& sender, bool printed)> AfterPrint;
  // Printed right after this band each time it prints (TQuickRep::AddChild).
  TQRBand* ChildBand = nullptr;
  TQRBand* ParentBand = nullptr;  // of a child band

  // Makes an element of the band: Add<TQRLabel>(left, top, width, height, caption).
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto element = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* raw = element.get();
    elements_.push_back(std::move(element));
    return raw;
  }
  const std::vector<std::unique_ptr<TQRPrintable>>& Elements() const { return elements_; }

 private:
  TQuickRep* report_;
  std::vector<std::unique_ptr<TQRPrintable>> elements_;
};

// A group header: printed when the value of Expression (field names, separated by ";")
// changes from one record to the next; its footer band, when set, after the group's last
// record. Groups nest in the order the report declares them.
class TQRGroup : public TQRBand {
 public:
  TQRGroup(TQuickRep* report, const QString& expression, double height);
  QString Expression;
  TQRBand* FooterBand = nullptr;
  bool ReprintOnNewPage = false;
};

// Printed for each record of its own data set after every detail record of the report; the
// data set is walked from its first record each time (a detail data set follows its master).
// Without a data set it prints once per detail record.
class TQRSubDetail : public TQRBand {
 public:
  TQRSubDetail(TQuickRep* report, data::DataSet* dataSet, double height);
  data::DataSet* DataSet;
  TQRBand* HeaderBand = nullptr;
  TQRBand* FooterBand = nullptr;
  bool PrintIfEmpty = true;  // header and footer also without records
};

struct TQRPageSettings {
  double PaperWidth = 210;  // millimetres, portrait
  double PaperHeight = 297;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  double TopMargin = 10;
  double BottomMargin = 10;
  double LeftMargin = 10;
  double RightMargin = 10;
  double Width() const { return Orientation == TPrinterOrientation::poLandscape ? PaperHeight : PaperWidth; }
  double Height() const { return Orientation == TPrinterOrientation::poLandscape ? PaperWidth : PaperHeight; }
};

struct TQRPrinterSettings {
  bool Duplex = false;
  int Copies = 1;
};

struct TQROptions {
  bool FirstPageHeader = true;
  bool LastPageFooter = true;
};

// What a single and a composite report have in common: they put pages into a printer.
class TQRReportBase {
 public:
  virtual ~TQRReportBase();
  QString ReportTitle;
  TQRPrinterSettings PrinterSettings;
  // Shows the report's pages instead of the program's preview window.
  std::function<void(TQRPrinter& printer)> OnPreview;

  // Lays the pages out into the printer, after those it already holds. Raises TQRError (and
  // the data layer's errors) on failure.
  virtual void CreatePages(TQRPrinter& printer) = 0;
  // The orientation its pages are laid out in.
  virtual TPrinterOrientation PageOrientation() const = 0;
};

class TQuickRep : public TQRReportBase {
 public:
  TQuickRep();
  ~TQuickRep() override;

  TQRPageSettings Page;
  TQRFont Font;  // the font new elements take
  data::DataSet* DataSet = nullptr;
  bool PrintIfEmpty = true;  // false: an empty data set gives no pages
  TQROptions Options;
  // printReport starts true; false gives no pages.
  std::function<void(TQuickRep& sender, bool& printReport)> BeforePrint;
  std::function<void(TQuickRep& sender)> AfterPrint;
  // Without a data set: the detail band prints while the handler says there is more data;
  // with neither, it prints once.
  std::function<void(TQuickRep& sender, bool& moreData)> OnNeedData;
  // Called while the layout runs, with the percentage of the records laid out.
  std::function<void(int percent)> OnProgress;

  TQRBand* AddBand(TQRBandType type, double height);
  TQRGroup* AddGroup(const QString& expression, double height);
  TQRSubDetail* AddSubDetail(data::DataSet* dataSet, double height);
  // A band printed right after its parent each time the parent prints; a child may have a
  // child of its own.
  TQRBand* AddChild(TQRBand* parent, double height);
  const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return bands_; }
  TQRBand* Band(TQRBandType type) const;  // the first band of the type, or null

  // The width between the left and right margins.
  double ContentWidth() const { return Page.Width() - Page.LeftMargin - Page.RightMargin; }

  // Lays the report out into its own printer (made on the first call).
  void Prepare();
  TQRPrinter* QRPrinter() const { return printer_.get(); }
  // While a layout runs: the report's page being laid out (from 1).
  int PageNumber() const { return pageNumber_; }

  // Shows the report in the program's preview: a new printer with the report's title and
  // duplex setting and the given orientation; the pages are laid out when the preview first
  // shows. The settings file's section keeps the printer choice.
  void Preview(const QString& section, const QString& iniFile, TPrinterOrientation orientation);

  void CreatePages(TQRPrinter& printer) override;
  TPrinterOrientation PageOrientation() const override { return Page.Orientation; }

 private:
  friend class TQRLayoutRun;
  std::vector<std::unique_ptr<TQRBand>> bands_;
  std::unique_ptr<TQRPrinter> printer_;
  int pageNumber_ = 0;
  bool laying_ = false;
};

class TQRCompositeReport : public TQRReportBase {
 public:
  TQRCompositeReport();
  ~TQRCompositeReport() override;
  // The reports, in order; not owned. OnAddReports may fill the list when the pages are made.
  std::vector<TQuickRep*> Reports;
  std::function<void(TQRCompositeReport& sender)> OnAddReports;

  void Prepare();
  TQRPrinter* QRPrinter() const { return printer_.get(); }
  // A printer that belongs to the composite report, shown in the program's preview.
  void Preview(const QString& section, const QString& iniFile);

  void CreatePages(TQRPrinter& printer) override;
  TPrinterOrientation PageOrientation() const override;

 private:
  std::unique_ptr<TQRPrinter> printer_;
};
