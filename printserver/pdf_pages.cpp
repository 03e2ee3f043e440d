#include "printserver/pdf_pages.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <memory>

namespace brinly {

namespace {

constexpr int kDpi = 1200;
constexpr double kMmPerInch = 25.4;
// Pictures that do not tell their resolution are taken at the screen's usual one.
constexpr double kDefaultImageDpi = 96;

double units(double mm) { return mm / kMmPerInch * kDpi; }

QPageLayout layoutOf(const QPageSize& size, bool landscape) {
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// A page of exactly that shown size in points.
QPageLayout layoutOf(const QSizeF& points) {
  const bool landscape = points.width() > points.height();
  const QSizeF portrait = landscape ? points.transposed() : points;
  return layoutOf(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch), landscape);
}

QPageLayout a4(bool landscape) { return layoutOf(QPageSize(QPageSize::A4), landscape); }

// A writer into memory whose painter is ready on its first page.
class PdfPages {
 public:
  explicit PdfPages(const QPageLayout& first) : buffer_(&bytes_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(kDpi);
    writer_->setCreator(QStringLiteral("Brinly"));
    writer_->setPageLayout(first);
    painter_.begin(writer_.get());
  }
  void newPage(const QPageLayout& layout) {
    writer_->setPageLayout(layout);
    writer_->newPage();
  }
  QPainter& painter() { return painter_; }
  // The full page in device units.
  QRectF pageRect() const { return writer_->pageLayout().fullRectPixels(kDpi); }
  QByteArray finish() {
    painter_.end();
    writer_.reset();
    buffer_.close();
    return bytes_;
  }

 private:
  QByteArray bytes_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
};

QFont fontOf(const PageText& t) {
  QFont font;
  font.setFamilies(FontFamiliesFor(t.font));
  font.setPointSizeF(t.pointSize);
  return font;
}

void drawText(QPainter& painter, const QRectF& page, const PageText& t, double topMm) {
  if (t.text.trimmed().isEmpty()) return;
  painter.setFont(fontOf(t));
  const QFontMetricsF metrics(painter.font(), painter.device());
  const double left = t.centred ? page.left() : page.left() + units(t.leftMm);
  const double width = t.centred ? page.width() : page.width() - units(t.leftMm);
  const QRectF box(left, page.top() + units(topMm), width, metrics.height());
  painter.drawText(box, Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignTop |
                            (t.centred ? Qt::AlignHCenter : Qt::AlignLeft), t.text);
}

// The line's height in millimetres, as the font draws it on the page.
double lineHeightMm(QPainter& painter, const PageText& t) {
  return QFontMetricsF(fontOf(t), painter.device()).height() / units(1);
}

QSizeF imageSizeMm(const QImage& image) {
  const auto mmPerPixel = [](int dotsPerMeter) {
    return dotsPerMeter > 0 ? 1000.0 / dotsPerMeter : kMmPerInch / kDefaultImageDpi;
  };
  return QSizeF(image.width() * mmPerPixel(image.dotsPerMeterX()), image.height() * mmPerPixel(image.dotsPerMeterY()));
}

QList<QImage> readImages(const QString& path) {
  QList<QImage> images;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const int count = reader.format() == "tiff" ? reader.imageCount() : 1;
  for (int i = 0; i < std::max(1, count); ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    const QImage image = reader.read();
    if (image.isNull()) break;
    images.append(image);
  }
  return images;
}

}  // namespace

QStringList FontFamiliesFor(const QString& font) {
  if (font.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 || font.isEmpty())
    return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  return {font, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
}

QByteArray DrawOverlayPages(const QList<QSizeF>& sizes, const QList<PageText>& texts) {
  if (sizes.isEmpty()) return {};
  PdfPages pages(layoutOf(sizes.first()));
  for (qsizetype i = 0; i < sizes.size(); ++i) {
    if (i > 0) pages.newPage(layoutOf(sizes[i]));
    for (const PageText& t : texts) drawText(pages.painter(), pages.pageRect(), t, t.topMm);
  }
  return pages.finish();
}

QByteArray DrawStampPages(const QList<PageText>& lines) {
  QList<PageText> ordered = lines;
  std::stable_sort(ordered.begin(), ordered.end(), [](const PageText& a, const PageText& b) { return a.topMm < b.topMm; });
  PdfPages pages(a4(false));
  const double bottom = pages.pageRect().height() / units(1) - kPageMarginMm;
  double shift = 0;
  for (const PageText& line : ordered) {
    double top = line.topMm - shift;
    if (top + lineHeightMm(pages.painter(), line) > bottom && top > kStampTopMm) {
      pages.newPage(a4(false));
      shift = line.topMm - kStampTopMm;
      top = kStampTopMm;
    }
    drawText(pages.painter(), pages.pageRect(), line, top);
  }
  return pages.finish();
}

QByteArray DrawImagePages(const QString& path) {
  const QList<QImage> images = readImages(path);
  if (images.isEmpty()) return {};
  std::unique_ptr<PdfPages> pages;
  for (const QImage& image : images) {
    const bool landscape = image.width() > image.height();
    if (!pages)
      pages = std::make_unique<PdfPages>(a4(landscape));
    else
      pages->newPage(a4(landscape));
    const QRectF page = pages->pageRect();
    const QRectF area = page.adjusted(units(kPageMarginMm), units(kPageMarginMm), -units(kPageMarginMm), -units(kPageMarginMm));
    const QSizeF natural = imageSizeMm(image);
    const double scale = std::min({1.0, area.width() / units(natural.width()), area.height() / units(natural.height())});
    const QSizeF drawn(units(natural.width()) * scale, units(natural.height()) * scale);
    const QRectF target(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    pages->painter().drawImage(target, image);
  }
  return pages->finish();
}

}  // namespace brinly
