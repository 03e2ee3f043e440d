#pragma once
// Stamping and joining PDFs with qpdf: a page of marks laid over every page of a document,
// and the pages of another PDF put behind it.
#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <functional>
#include <stdexcept>

namespace brinly {

// Data that is no readable PDF, or a PDF without pages.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws a PDF whose i-th page is the overlay for pages shown at sizes[i] (in points).
using OverlayMaker = std::function<QByteArray(const QList<QSizeF>& sizes)>;

// The pages of doc, each with the overlay page of its shown size (its trim box, turned by its
// rotation) laid over it, then the pages of after (when not empty), as a new PDF. The old
// content of a marked page is wrapped in "q … Q", so that whatever it leaves changed does not
// move the mark. Without makeOverlay the pages stay as they are. Raises PdfError.
QByteArray StampPdf(const QByteArray& doc, const OverlayMaker& makeOverlay, const QByteArray& after = {});

// The number of pages; raises PdfError.
int PdfPageCount(const QByteArray& pdf);

}  // namespace brinly
