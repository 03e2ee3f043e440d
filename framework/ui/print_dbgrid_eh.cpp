#include "framework/ui/print_dbgrid_eh.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <algorithm>

#include "core/app_settings.h"
#include "framework/qr_printer.h"
#include "framework/ui/dbgrid_eh.h"

namespace {

constexpr double kCellPad = 0.6;       // millimetres between a cell's frame and its text
constexpr double kMinColumnWidth = 6;  // millimetres
constexpr double kMmPerCm = 10;
constexpr double kMmPerScreenPixel = 25.4 / 96;
constexpr double kGridLine = 0.15;
const QColor kShade(0xe4, 0xe4, 0xe4);  // titles and the footer row, as the grid paints them

TPrintDBGridEh::PageSetupDialogFn& pageSetupDialog() {
  static TPrintDBGridEh::PageSetupDialogFn dialog = [](QPageLayout& layout) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog d(&printer);
    if (d.exec() != QDialog::Accepted) return false;
    layout = printer.pageLayout();
    return true;
  };
  return dialog;
}

TQRAlignment reportAlignment(data::Alignment a) {
  switch (a) {
    case data::Alignment::Right: return TQRAlignment::taRightJustify;
    case data::Alignment::Center: return TQRAlignment::taCenter;
    default: return TQRAlignment::taLeftJustify;
  }
}

// A widget font in the print font's face.
TQRFont printFont(const QString& face, const QFont& font, double fallbackSize) {
  TQRFont f;
  f.Name = face;
  f.Size = font.pointSizeF() > 0 ? font.pointSizeF() : fallbackSize;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.StrikeOut = font.strikeOut();
  return f;
}

// The grid as a band report: one framed cell per column and row.
class GridReport : public TQuickRep {
 public:
  GridReport(const TPrintDBGridEh& print, TDBGridEh& grid) : print_(print), grid_(grid) {
    DataSet = grid.DataSet();
    ReportTitle = print.Title;
    const TPrintPageParams& pp = print.Page;
    Page.PaperWidth = pp.PaperWidth;
    Page.PaperHeight = pp.PaperHeight;
    Page.Orientation = pp.Orientation;
    Page.TopMargin = pp.TopMargin * kMmPerCm;
    Page.BottomMargin = pp.BottomMargin * kMmPerCm;
    Page.LeftMargin = pp.LeftMargin * kMmPerCm;
    Page.RightMargin = pp.RightMargin * kMmPerCm;
    baseSize_ = grid.font().pointSizeF() > 0 ? grid.font().pointSizeF() : 8;
    Font = printFont(print.PrintFontName, grid.font(), baseSize_);
    for (const auto& c : grid.Columns)
      if (c->Visible()) columns_.push_back(Column{c.get(), 0, 0});
    placeColumns();
    addColontitle(print.PageHeader, TQRBandType::rbPageHeader);
    if (!print.BeforeGridText.isEmpty()) addTextBand(TQRBandType::rbTitle, print.BeforeGridText);
    addTitles();
    addRows();
    addFooter();
    addColontitle(print.PageFooter, TQRBandType::rbPageFooter);
  }

 private:
  struct Column {
    TColumnEh* column;
    double left;
    double width;
  };
  // One cell of a band: its frame with the background, and the text inside.
  struct Cell {
    TQRShape* frame;
    TQRLabel* text;
  };

  bool colored() const { return print_.Options & pghColored; }
  bool stretch() const { return print_.Options & pghRowAutoStretch; }
  double contentWidth() const { return ContentWidth(); }

  // The text a cell shows in the grid, with the font and background the window gives it.
  QString cellText(const TColumnEh& c, int row, TColCellParamsEh* params) const {
    QString text = c.DisplayText(row);
    if (params) {
      params->Row = row;
      params->Text = text;
      params->Font = c.Font();
      params->Alignment = c.Alignment();
      params->ReadOnly = c.ReadOnly;
      if (c.OnGetCellParams) c.OnGetCellParams(const_cast<TColumnEh&>(c), false, *params);
      text = params->Text;
    }
    return text;
  }

  void placeColumns() {
    const bool optimal = print_.Options & pghOptimalColWidths;
    const double room = contentWidth();
    // A single long text does not take the page from the other columns.
    const double widest = columns_.size() > 2 ? room / 3 : room;
    data::DataSet* ds = DataSet;
    if (optimal && ds && ds->Active()) {
      try {
        ds->FetchAll();
      } catch (const std::exception&) {
        // The rows fetched so far still give widths.
      }
    }
    const int rows = ds && ds->Active() ? ds->ViewRowCount() : 0;
    double total = 0;
    for (Column& col : columns_) {
      double w = 0;
      if (optimal) {
        const TQRFont titleFont = printFont(print_.PrintFontName, col.column->TitleFont(), baseSize_);
        w = measure_.Width(titleFont, col.column->TitleCaption());
        TColCellParamsEh params;
        for (int row = 0; row < rows; ++row) {
          const QString text = cellText(*col.column, row, col.column->OnGetCellParams ? &params : nullptr);
          w = std::max(w, measure_.Width(Font, text));
        }
        w = std::min(w + 2 * kCellPad + 0.5, widest);
      } else {
        w = col.column->Width() * kMmPerScreenPixel;
      }
      col.width = std::max(w, kMinColumnWidth);
      total += col.width;
    }
    const bool fit = (print_.Options & pghFitGridToPageWidth) && total > 0;
    const double scale = fit ? room / total : 1;
    double left = 0;
    for (Column& col : columns_) {
      col.width *= scale;
      col.left = left;
      left += col.width;
    }
  }

  Cell addCell(TQRBand* band, const Column& col) {
    Cell cell;
    cell.frame = band->Add<TQRShape>(col.left, 0, col.width, 1, TQRShapeType::qrsRectangle);
    cell.frame->Pen.Width = kGridLine;
    cell.text = band->Add<TQRLabel>(col.left + kCellPad, kCellPad, std::max(0.0, col.width - 2 * kCellPad), 1);
    return cell;
  }

  // Puts the texts into the cells and makes every cell as high as the highest text.
  double fillCells(std::vector<Cell>& cells, const std::vector<QString>& texts, const std::vector<TQRFont>& fonts) {
    double textHeight = measure_.LineHeight(Font);
    for (size_t i = 0; i < cells.size(); ++i) {
      TQRLabel* label = cells[i].text;
      label->Font = fonts[i];
      QStringList lines = stretch() ? measure_.Wrap(fonts[i], texts[i], label->Width) : QStringList{texts[i]};
      if (!stretch() && !lines.isEmpty()) lines = QStringList{lines.first().section(QLatin1Char('\n'), 0, 0)};
      label->Caption = lines.join(QLatin1Char('\n'));
      label->Height = std::max<qsizetype>(1, lines.size()) * measure_.LineHeight(fonts[i]);
      textHeight = std::max(textHeight, label->Height);
    }
    const double height = textHeight + 2 * kCellPad;
    for (Cell& c : cells) c.frame->Height = height;
    return height;
  }

  void addColontitle(const TPageColontitle& t, TQRBandType type) {
    const int lines = int(std::max({t.LeftText.size(), t.CenterText.size(), t.RightText.size()}));
    if (lines == 0 && t.LineType == TPageColontitleLineType::pcltNon) return;
    const double lineHeight = measure_.LineHeight(t.Font);
    const double gap = 1.5;  // between the texts and the line that sets them off
    TQRBand* band = AddBand(type, lines * lineHeight + gap);
    const bool footer = type == TQRBandType::rbPageFooter;
    const double top = footer ? gap : 0;
    const double room = contentWidth();
    auto add = [&](const QStringList& text, TQRAlignment align) {
      if (text.isEmpty()) return;
      TQRLabel* l = band->Add<TQRLabel>(0, top, room, lines * lineHeight, text.join(QLatin1Char('\n')));
      l->Font = t.Font;
      l->Alignment = align;
      l->Macros = true;
    };
    add(t.LeftText, TQRAlignment::taLeftJustify);
    add(t.CenterText, TQRAlignment::taCenter);
    add(t.RightText, TQRAlignment::taRightJustify);
    if (t.LineType == TPageColontitleLineType::pcltNon) return;
    const double y = footer ? 0.2 : band->Height - 0.2;
    band->Add<TQRShape>(0, y - 0.5, room, 1, TQRShapeType::qrsHorLine)->Pen.Width = kGridLine;
    if (t.LineType == TPageColontitleLineType::pcltDoubleLine)
      band->Add<TQRShape>(0, y + (footer ? 0.5 : -0.5) - 0.5, room, 1, TQRShapeType::qrsHorLine)->Pen.Width = kGridLine;
  }

  void addTextBand(TQRBandType type, const QStringList& text) {
    const double height = measure_.LineHeight(Font) * text.size() + 2;
    TQRBand* band = AddBand(type, height);
    band->Add<TQRLabel>(0, 1, contentWidth(), height - 2, text.join(QLatin1Char('\n')));
  }

  void addTitles() {
    if (columns_.empty()) return;
    TQRBand* band = AddBand(TQRBandType::rbColumnHeader, 1);
    std::vector<Cell> cells;
    std::vector<QString> texts;
    std::vector<TQRFont> fonts;
    for (const Column& col : columns_) {
      Cell cell = addCell(band, col);
      cell.text->Alignment = TQRAlignment::taCenter;
      if (colored()) cell.frame->Pen.Brush = kShade;
      cells.push_back(cell);
      texts.push_back(col.column->TitleCaption());
      fonts.push_back(printFont(print_.PrintFontName, col.column->TitleFont(), baseSize_));
    }
    // Titles always wrap, whatever the rows do.
    double textHeight = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const QStringList lines = measure_.Wrap(fonts[i], texts[i], cells[i].text->Width);
      cells[i].text->Font = fonts[i];
      cells[i].text->Caption = lines.join(QLatin1Char('\n'));
      cells[i].text->Height = std::max<qsizetype>(1, lines.size()) * measure_.LineHeight(fonts[i]);
      textHeight = std::max(textHeight, cells[i].text->Height);
    }
    band->Height = textHeight + 2 * kCellPad;
    for (Cell& c : cells) c.frame->Height = band->Height;
  }

  void addRows() {
    detail_ = AddBand(TQRBandType::rbDetail, 1);
    for (const Column& col : columns_) rowCells_.push_back(addCell(detail_, col));
    detail_->BeforePrint = [this](TQRBand& band, bool&) {
      data::DataSet* ds = DataSet;
      const int row = ds ? ds->ViewCurrentRow() : -1;
      std::vector<QString> texts;
      std::vector<TQRFont> fonts;
      for (size_t i = 0; i < columns_.size(); ++i) {
        const TColumnEh& c = *columns_[i].column;
        TColCellParamsEh params;
        texts.push_back(row >= 0 ? cellText(c, row, &params) : QString());
        fonts.push_back(printFont(print_.PrintFontName, params.Font, baseSize_));
        rowCells_[i].text->Alignment = reportAlignment(params.Alignment);
        rowCells_[i].frame->Pen.Brush = colored() && params.Background.isValid() ? params.Background : QColor();
      }
      band.Height = fillCells(rowCells_, texts, fonts);
    };
  }

  // The grid's footer row after the last row (when it shows one with texts), then the text
  // that follows the grid.
  void addFooter() {
    const bool footer = grid_.FooterRowCount() > 0 && !columns_.empty();
    if (!footer && print_.AfterGridText.isEmpty()) return;
    TQRBand* band = AddBand(TQRBandType::rbSummary, 1);
    if (footer) {
      for (const Column& col : columns_) {
        Cell cell = addCell(band, col);
        if (colored()) cell.frame->Pen.Brush = kShade;
        const TColumnEh& c = *col.column;
        cell.text->Alignment = reportAlignment(c.Footer.Alignment.value_or(c.Alignment()));
        footerCells_.push_back(cell);
      }
    }
    TQRLabel* after = nullptr;
    if (!print_.AfterGridText.isEmpty())
      after = band->Add<TQRLabel>(0, 0, contentWidth(), measure_.LineHeight(Font) * print_.AfterGridText.size(),
                                  print_.AfterGridText.join(QLatin1Char('\n')));
    band->BeforePrint = [this, after](TQRBand& b, bool& printIt) {
      std::vector<QString> texts;
      std::vector<TQRFont> fonts;
      bool any = false;
      for (const Column& col : columns_) {
        if (footerCells_.empty()) break;
        texts.push_back(grid_.FooterText(col.column->Index()));
        any = any || !texts.back().isEmpty();
        fonts.push_back(printFont(print_.PrintFontName, grid_.FooterFont(), baseSize_));
      }
      double height = 0;
      if (any) height = fillCells(footerCells_, texts, fonts);
      for (Cell& c : footerCells_) {
        c.frame->Enabled = any;
        c.text->Enabled = any;
      }
      if (after) {
        after->Top = height + 1;
        height = after->Top + after->Height + 1;
      }
      printIt = height > 0;
      b.Height = height;
    };
  }

  const TPrintDBGridEh& print_;
  TDBGridEh& grid_;
  TQRTextMeasure measure_;
  double baseSize_ = 8;
  std::vector<Column> columns_;
  TQRBand* detail_ = nullptr;
  std::vector<Cell> rowCells_;
  std::vector<Cell> footerCells_;
};

}  // namespace

TPrintDBGridEh::TPrintDBGridEh() {
  PageHeader.Font.Name = PrintFontName;
  PageHeader.Font.Size = 10;
  PageFooter.Font.Name = PrintFontName;
  PageFooter.Font.Size = 8;
}

TPrintDBGridEh::~TPrintDBGridEh() = default;

std::unique_ptr<TQuickRep> TPrintDBGridEh::CreateReport() const {
  if (!DBGridEh || !DBGridEh->DataSet() || !DBGridEh->DataSet()->Active()) return nullptr;
  return std::make_unique<GridReport>(*this, *DBGridEh);
}

void TPrintDBGridEh::Preview() {
  std::unique_ptr<TQuickRep> report = CreateReport();
  if (!report) return;
  report->Preview(QStringLiteral("DefaultPrinter"), AppIniPath, Page.Orientation);
}

bool TPrintDBGridEh::PageSetup() {
  const bool landscape = Page.Orientation == TPrinterOrientation::poLandscape;
  QPageLayout layout(QPageSize(QSizeF(Page.PaperWidth, Page.PaperHeight), QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(Page.LeftMargin * kMmPerCm, Page.TopMargin * kMmPerCm, Page.RightMargin * kMmPerCm,
                               Page.BottomMargin * kMmPerCm),
                     QPageLayout::Millimeter);
  if (!pageSetupDialog() || !pageSetupDialog()(layout)) return false;
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  Page.PaperWidth = std::min(paper.width(), paper.height());
  Page.PaperHeight = std::max(paper.width(), paper.height());
  Page.Orientation = layout.orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                      : TPrinterOrientation::poPortrait;
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  Page.LeftMargin = m.left() / kMmPerCm;
  Page.TopMargin = m.top() / kMmPerCm;
  Page.RightMargin = m.right() / kMmPerCm;
  Page.BottomMargin = m.bottom() / kMmPerCm;
  return true;
}

TPrintDBGridEh::PageSetupDialogFn TPrintDBGridEh::SetPageSetupDialog(PageSetupDialogFn dialog) {
  PageSetupDialogFn old = std::move(pageSetupDialog());
  pageSetupDialog() = std::move(dialog);
  return old;
}
