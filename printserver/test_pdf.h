#pragma once
// PDFs for the print server's tests: documents made with QPdfWriter, and what poppler's
// pdftotext reads from a PDF (pages, words and their boxes), as an outside reader sees it.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>

namespace brinly_test {

// A PDF of count pages, each with "Page n" and the text, of the size in points (A4 portrait
// when not given).
inline QByteArray MakePdf(int count, const QString& text = QStringLiteral("Текст документа"), QSizeF points = {}) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(300);
  if (points.isValid()) {
    const bool landscape = points.width() > points.height();
    writer.setPageLayout(QPageLayout(QPageSize(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                                               QPageSize::ExactMatch),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
  } else {
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  }
  QPainter painter(&writer);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  painter.setFont(font);
  for (int i = 0; i < count; ++i) {
    if (i > 0) writer.newPage();
    // The document leaves its transformation changed, as Qt's pages do.
    painter.translate(100, 400);
    painter.drawText(QPointF(0, 0), QStringLiteral("Page %1 %2").arg(i + 1).arg(text));
  }
  painter.end();
  return bytes;
}

struct PdfWord {
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
  double width = 0, height = 0;
  QList<PdfWord> words;

  // The words that stand on one line (their tops within 1 pt), from the top down, each
  // line's words joined by one blank.
  QStringList lines() const {
    QList<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
      return std::abs(a.yMin - b.yMin) < 1 ? a.xMin < b.xMin : a.yMin < b.yMin;
    });
    QStringList out;
    double top = -100;
    for (const PdfWord& w : sorted) {
      if (std::abs(w.yMin - top) >= 1 || out.isEmpty()) {
        out.append(w.text);
        top = w.yMin;
      } else {
        out.last() += u' ' + w.text;
      }
    }
    return out;
  }
  // The tops of the lines that lines() gives, in its order.
  QList<double> lineTops() const {
    QList<double> tops;
    QList<PdfWord> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
    for (const PdfWord& w : sorted)
      if (tops.isEmpty() || std::abs(w.yMin - tops.last()) >= 1) tops.append(w.yMin);
    return tops;
  }
  // The top of the first line that holds the text, -1 when none does.
  double topOf(const QString& text) const {
    for (const PdfWord& w : words)
      if (w.text == text) return w.yMin;
    return -1;
  }
  const PdfWord* word(const QString& text) const {
    for (const PdfWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
};

// The pages of the PDF as pdftotext -bbox reads them; empty when it cannot read the file.
inline QList<PdfPage> ReadPdf(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  QList<PdfPage> pages;
  if (!p.waitForFinished(30'000) || p.exitCode() != 0) return pages;
  QXmlStreamReader xml(p.readAllStandardOutput());
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"page") {
      PdfPage page;
      page.width = a.value(QLatin1String("width")).toDouble();
      page.height = a.value(QLatin1String("height")).toDouble();
      pages.append(page);
    } else if (xml.name() == u"word" && !pages.isEmpty()) {
      PdfWord w;
      w.xMin = a.value(QLatin1String("xMin")).toDouble();
      w.yMin = a.value(QLatin1String("yMin")).toDouble();
      w.xMax = a.value(QLatin1String("xMax")).toDouble();
      w.yMax = a.value(QLatin1String("yMax")).toDouble();
      w.text = xml.readElementText();
      pages.last().words.append(w);
    }
  }
  return pages;
}

// The copy mark's words stand at the page's top, centred across the page as it is shown.
inline bool HasMarkAtTop(const PdfPage& page, double shownWidth = 0) {
  const PdfWord* first = page.word(QStringLiteral("КОПИЯ"));
  const PdfWord* last = page.word(QStringLiteral("ДОКУМЕНТА"));
  if (!first || !page.word(QStringLiteral("ЭЛЕКТРОННОГО")) || !last) return false;
  const double middle = (first->xMin + last->xMax) / 2;
  return first->yMin < 30 && std::abs(middle - (shownWidth > 0 ? shownWidth : page.width) / 2) < 5;
}

}  // namespace brinly_test
