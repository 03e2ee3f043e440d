#pragma once
// Pages the print server draws itself with QPdfWriter: the marks laid over a document's pages,
// the stamp pages with the signatures, and pictures on A4 pages. Each routine returns the bytes
// of a PDF.
#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

namespace brinly {

// One line of text on a page.
struct PageText {
  QString text;
  QString font = QStringLiteral("Arial");  // "Arial" is drawn in Liberation Sans
  double pointSize = 10;
  double topMm = 5;      // from the page's top edge to the top of the line
  bool centred = false;  // across the page's width; else from leftMm
  double leftMm = 10;
};

// The margin below which no stamp line goes, and around a picture.
inline constexpr double kPageMarginMm = 10;

// One page for each size (in points, as the page is shown), each with all the texts.
QByteArray DrawOverlayPages(const QList<QSizeF>& sizes, const QList<PageText>& texts);

// A4 portrait pages with the lines, in the order of their places from the top. A line that
// would pass the bottom margin opens a further page; there it and the lines after it keep
// their spacing, from the top place of a page (kStampTopMm) on.
inline constexpr double kStampTopMm = 5;
QByteArray DrawStampPages(const QList<PageText>& lines);

// Every picture of the file (each page of a multi-page TIFF) on an A4 page of its own, in
// landscape when it is wider than high, at its own size and shrunk to fit within the margins
// when it is larger, centred. Empty when the file holds no picture that can be read.
QByteArray DrawImagePages(const QString& path);

// The font families a watermark font stands for, the first one present drawn.
QStringList FontFamiliesFor(const QString& font);

}  // namespace brinly
