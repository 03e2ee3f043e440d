#pragma once
// The print component of a window's grids: the active grid laid out as a band report (titles
// on every page, one row of framed cells per dataset row, rows as high as their wrapped
// texts, the grid's footer row after the last row), with a page header and footer whose
// texts may carry "&[Date]", "&[Time]", "&[Page]" and "&[Pages]". The report is shown in the
// program's preview, which prints it and saves it.
#include <QPageLayout>
#include <QStringList>
#include <functional>
#include <memory>

#include "framework/qr_report.h"

class TDBGridEh;

// Options of the grid print (a set of bits).
enum TPrintDBGridEhOption : unsigned {
  pghFitGridToPageWidth = 1u << 0,  // the columns share the page's width
  pghColored = 1u << 1,             // cell backgrounds and shaded titles
  pghRowAutoStretch = 1u << 2,      // rows as high as their wrapped texts
  pghOptimalColWidths = 1u << 3,    // widths from the texts instead of the screen
};
using TPrintDBGridEhOptions = unsigned;

enum class TPageColontitleLineType { pcltNon, pcltSingleLine, pcltDoubleLine };

// The texts of a page header or footer, each part possibly of several lines.
struct TPageColontitle {
  QStringList LeftText;
  QStringList CenterText;
  QStringList RightText;
  TQRFont Font;
  TPageColontitleLineType LineType = TPageColontitleLineType::pcltNon;
};

// Margins in centimetres, the paper in millimetres.
struct TPrintPageParams {
  double TopMargin = 1;
  double BottomMargin = 1;
  double LeftMargin = 2;
  double RightMargin = 2;
  double PaperWidth = 210;
  double PaperHeight = 297;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
};

class TPrintDBGridEh {
 public:
  TPrintDBGridEh();
  ~TPrintDBGridEh();

  QString Name = QStringLiteral("PrintDBGridEh");
  TDBGridEh* DBGridEh = nullptr;
  TPrintPageParams Page;
  QString PrintFontName = QStringLiteral("Tahoma");
  TPrintDBGridEhOptions Options = 0;
  TPageColontitle PageHeader;
  TPageColontitle PageFooter;
  QStringList BeforeGridText;
  QStringList AfterGridText;
  // The preview's caption and the saved report's title.
  QString Title;

  // The report of the grid as it is now; null without a grid.
  std::unique_ptr<TQuickRep> CreateReport() const;
  // Shows the report in the program's preview (modal), in Page's orientation. The preview
  // keeps its printer choice in the section "DefaultPrinter" of the settings file.
  void Preview();
  // The page set-up dialog over the page settings; true when the user confirmed it.
  bool PageSetup();

  // How the page set-up dialog is shown; tests answer it. It gets the page layout to start
  // with and returns false on cancel.
  using PageSetupDialogFn = std::function<bool(QPageLayout& layout)>;
  static PageSetupDialogFn SetPageSetupDialog(PageSetupDialogFn dialog);
};
