#include "framework/qr_page.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>

namespace {

const QByteArray kMagic("ORVQRP");
constexpr quint16 kVersion = 1;
const QString kPageMacro = QStringLiteral("&[Page]");
const QString kPagesMacro = QStringLiteral("&[Pages]");

TQRError damaged() { return TQRError(QStringLiteral("Файл отчета поврежден или имеет неизвестный формат")); }

void writeColor(QDataStream& s, const QColor& c) { s << quint8(c.isValid()) << quint32(c.rgba()); }

QColor readColor(QDataStream& s) {
  quint8 valid = 0;
  quint32 rgba = 0;
  s >> valid >> rgba;
  return valid ? QColor::fromRgba(rgba) : QColor();
}

// A count read from the file may not promise more entries than the bytes left can hold.
quint32 readCount(QDataStream& s, QIODevice& in, qint64 minEntryBytes) {
  quint32 n = 0;
  s >> n;
  if (s.status() != QDataStream::Ok) throw damaged();
  if (!in.isSequential() && qint64(n) * minEntryBytes > in.bytesAvailable()) throw damaged();
  return n;
}

}  // namespace

QFont TQRFont::ToQFont() const {
  QFont f(Name);
  f.setPointSizeF(Size > 0 ? Size : 1);
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setUnderline(Underline);
  f.setStrikeOut(StrikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

void TQRPreparedReport::Clear() {
  Fonts.clear();
  Pens.clear();
  Pages.clear();
  Pictures.clear();
}

quint16 TQRPreparedReport::PictureIndex(const QByteArray& picture) {
  if (Pictures.size() > 0xFFFF) throw TQRError(QStringLiteral("Слишком много рисунков в отчете"));
  Pictures.push_back(picture);
  return quint16(Pictures.size() - 1);
}

quint16 TQRPreparedReport::FontIndex(const TQRFont& font) {
  for (size_t i = 0; i < Fonts.size(); ++i)
    if (Fonts[i] == font) return quint16(i);
  if (Fonts.size() >= 0xFFFF) throw TQRError(QStringLiteral("Слишком много шрифтов в отчете"));
  Fonts.push_back(font);
  return quint16(Fonts.size() - 1);
}

quint16 TQRPreparedReport::PenIndex(const TQRPen& pen) {
  for (size_t i = 0; i < Pens.size(); ++i)
    if (Pens[i] == pen) return quint16(i);
  if (Pens.size() >= 0xFFFF) throw TQRError(QStringLiteral("Слишком много линий разного вида в отчете"));
  Pens.push_back(pen);
  return quint16(Pens.size() - 1);
}

QString TQRPreparedReport::ItemText(const TQRPageItem& item, int pageNumber, int pageCount) {
  if ((item.flags & TQRPageItem::kMultiPageOnly) && pageCount < 2) return {};
  if (!(item.flags & TQRPageItem::kPageMacros)) return item.text;
  QString s = item.text;
  s.replace(kPagesMacro, QString::number(pageCount));
  s.replace(kPageMacro, QString::number(pageNumber));
  return s;
}

void TQRPreparedReport::Write(QIODevice& out) const {
  QDataStream s(&out);
  s.setVersion(QDataStream::Qt_6_0);
  s.setFloatingPointPrecision(QDataStream::SinglePrecision);
  s.writeRawData(kMagic.constData(), int(kMagic.size()));
  s << kVersion << Title;
  s << quint32(Fonts.size());
  for (const TQRFont& f : Fonts) {
    const quint8 style = quint8((f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0) | (f.StrikeOut ? 8 : 0));
    s << f.Name << float(f.Size) << style;
    writeColor(s, f.Color);
  }
  s << quint32(Pens.size());
  for (const TQRPen& p : Pens) {
    writeColor(s, p.Color);
    s << float(p.Width) << quint8(p.Style);
    writeColor(s, p.Brush);
  }
  s << quint32(Pages.size());
  for (const TQRPage& page : Pages) {
    s << page.Width << page.Height << quint8(page.Orientation) << quint32(page.Items.size());
    for (const TQRPageItem& it : page.Items)
      s << quint8(it.kind) << quint8(it.alignment) << it.flags << it.style << it.x << it.y << it.w << it.h << it.text;
  }
  // The picture table follows the pages; a file without one has no pictures.
  s << quint32(Pictures.size());
  for (const QByteArray& picture : Pictures) s << picture;
  if (s.status() != QDataStream::Ok) throw TQRError(QStringLiteral("Ошибка записи файла отчета"));
}

void TQRPreparedReport::Read(QIODevice& in) {
  QDataStream s(&in);
  s.setVersion(QDataStream::Qt_6_0);
  s.setFloatingPointPrecision(QDataStream::SinglePrecision);
  QByteArray magic(kMagic.size(), '\0');
  if (s.readRawData(magic.data(), int(magic.size())) != kMagic.size() || magic != kMagic) throw damaged();
  quint16 version = 0;
  s >> version;
  if (version != kVersion) throw damaged();
  TQRPreparedReport r;
  s >> r.Title;
  const quint32 fonts = readCount(s, in, 14);
  for (quint32 i = 0; i < fonts; ++i) {
    TQRFont f;
    float size = 0;
    quint8 style = 0;
    s >> f.Name >> size >> style;
    f.Size = size;
    f.Bold = style & 1;
    f.Italic = style & 2;
    f.Underline = style & 4;
    f.StrikeOut = style & 8;
    f.Color = readColor(s);
    if (s.status() != QDataStream::Ok) throw damaged();
    r.Fonts.push_back(f);
  }
  const quint32 pens = readCount(s, in, 15);
  for (quint32 i = 0; i < pens; ++i) {
    TQRPen p;
    float width = 0;
    quint8 style = 0;
    p.Color = readColor(s);
    s >> width >> style;
    p.Brush = readColor(s);
    if (s.status() != QDataStream::Ok || style > quint8(Qt::DashDotDotLine)) throw damaged();
    p.Width = width;
    p.Style = Qt::PenStyle(style);
    r.Pens.push_back(p);
  }
  const quint32 pages = readCount(s, in, 13);
  r.Pages.reserve(pages);
  for (quint32 i = 0; i < pages; ++i) {
    TQRPage page;
    quint8 orientation = 0;
    s >> page.Width >> page.Height >> orientation;
    if (orientation > 1 || !(page.Width > 0 && page.Width < 10000) || !(page.Height > 0 && page.Height < 10000)) throw damaged();
    page.Orientation = TPrinterOrientation(orientation);
    const quint32 items = readCount(s, in, 25);
    page.Items.resize(items);
    for (TQRPageItem& it : page.Items) {
      quint8 kind = 0, align = 0;
      s >> kind >> align >> it.flags >> it.style >> it.x >> it.y >> it.w >> it.h >> it.text;
      if (s.status() != QDataStream::Ok || kind > TQRPageItem::Picture || align > 2) throw damaged();
      it.kind = TQRPageItem::Kind(kind);
      it.alignment = TQRAlignment(align);
      if (it.kind != TQRPageItem::Picture && it.style >= (it.kind == TQRPageItem::Text ? r.Fonts.size() : r.Pens.size()))
        throw damaged();
    }
    r.Pages.push_back(std::move(page));
  }
  if (s.status() != QDataStream::Ok) throw damaged();
  if (!in.atEnd()) {
    const quint32 pictures = readCount(s, in, 4);
    r.Pictures.reserve(pictures);
    for (quint32 i = 0; i < pictures; ++i) {
      QByteArray picture;
      s >> picture;
      if (s.status() != QDataStream::Ok) throw damaged();
      r.Pictures.push_back(std::move(picture));
    }
  }
  for (const TQRPage& page : r.Pages)
    for (const TQRPageItem& it : page.Items)
      if (it.kind == TQRPageItem::Picture && it.style >= r.Pictures.size()) throw damaged();
  *this = std::move(r);
}

namespace {

// The picture scaled into the box.
void paintPicture(QPainter& painter, const QByteArray& bytes, const QRectF& box) {
  QPicture picture;
  if (bytes.isEmpty()) return;
  picture.setData(bytes.constData(), uint(bytes.size()));
  if (picture.isNull()) return;
  const QRectF bounds = picture.boundingRect();
  if (bounds.width() <= 0 || bounds.height() <= 0 || box.width() <= 0 || box.height() <= 0) return;
  painter.save();
  painter.translate(box.topLeft());
  painter.scale(box.width() / bounds.width(), box.height() / bounds.height());
  painter.translate(-bounds.topLeft());
  // Drawing scales by the device's resolution over the picture's; the box already holds it.
  if (const QPaintDevice* device = painter.device(); device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
    painter.scale(double(picture.logicalDpiX()) / device->logicalDpiX(), double(picture.logicalDpiY()) / device->logicalDpiY());
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

}  // namespace

void PaintReportPage(QPainter& painter, const TQRPreparedReport& report, int index, QPointF origin, double scale) {
  if (index < 0 || index >= report.PageCount()) return;
  const TQRPage& page = report.Pages[size_t(index)];
  const int pageCount = report.PageCount();
  // A font of Size points spans Size * 25.4 / 72 mm: in the device's own points that is the
  // size times the scale over the device's pixels per millimetre.
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
  const double fontFactor = scale * 25.4 / (dpi > 0 ? dpi : 96.0);
  std::vector<QFont> fonts(report.Fonts.size());
  std::vector<bool> fontReady(report.Fonts.size(), false);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  int currentFont = -1;
  int currentPen = -1;
  for (const TQRPageItem& it : page.Items) {
    const QRectF box(origin.x() + it.x * scale, origin.y() + it.y * scale, it.w * scale, it.h * scale);
    if (it.kind == TQRPageItem::Text) {
      if (it.style >= fonts.size()) continue;
      if (currentFont != it.style) {
        if (!fontReady[it.style]) {
          fonts[it.style] = report.Fonts[it.style].ToQFont();
          fonts[it.style].setPointSizeF(std::max(0.1, report.Fonts[it.style].Size * fontFactor));
          fontReady[it.style] = true;
        }
        painter.setFont(fonts[it.style]);
        painter.setPen(report.Fonts[it.style].Color);
        currentFont = it.style;
        currentPen = -1;
      }
      int flags = Qt::AlignTop;
      switch (it.alignment) {
        case TQRAlignment::taLeftJustify: flags |= Qt::AlignLeft; break;
        case TQRAlignment::taRightJustify: flags |= Qt::AlignRight; break;
        case TQRAlignment::taCenter: flags |= Qt::AlignHCenter; break;
      }
      painter.drawText(box, flags, TQRPreparedReport::ItemText(it, index + 1, pageCount));
      continue;
    }
    if (it.kind == TQRPageItem::Picture) {
      if (it.style < report.Pictures.size()) paintPicture(painter, report.Pictures[it.style], box);
      currentFont = currentPen = -1;
      continue;
    }
    if (it.style >= report.Pens.size()) continue;
    const TQRPen& p = report.Pens[it.style];
    if (currentPen != it.style) {
      QPen pen(p.Color, std::max(0.0, p.Width * scale), p.Style);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(p.Width > 0 ? pen : QPen(Qt::NoPen));
      painter.setBrush(p.Brush.isValid() ? QBrush(p.Brush) : QBrush(Qt::NoBrush));
      currentPen = it.style;
      currentFont = -1;
    }
    switch (it.kind) {
      case TQRPageItem::Rectangle: painter.drawRect(box); break;
      case TQRPageItem::Ellipse: painter.drawEllipse(box); break;
      case TQRPageItem::Line: painter.drawLine(box.topLeft(), box.topLeft() + QPointF(box.width(), box.height())); break;
      case TQRPageItem::Text:
      case TQRPageItem::Picture: break;
    }
  }
  painter.restore();
}

namespace {
constexpr double kReferenceDpi = 600.0;
constexpr double kPixelsPerMm = kReferenceDpi / 25.4;
}  // namespace

TQRTextMeasure::TQRTextMeasure() : device_(8, 8, QImage::Format_ARGB32_Premultiplied) {
  const int dotsPerMeter = int(kReferenceDpi / 0.0254 + 0.5);
  device_.setDotsPerMeterX(dotsPerMeter);
  device_.setDotsPerMeterY(dotsPerMeter);
}

TQRTextMeasure::~TQRTextMeasure() = default;

QFontMetricsF& TQRTextMeasure::metrics(const TQRFont& font) {
  if (last_ < cache_.size() && cache_[last_].first == font) return *cache_[last_].second;
  for (size_t i = 0; i < cache_.size(); ++i)
    if (cache_[i].first == font) {
      last_ = i;
      return *cache_[i].second;
    }
  cache_.emplace_back(font, std::make_unique<QFontMetricsF>(font.ToQFont(), &device_));
  last_ = cache_.size() - 1;
  return *cache_.back().second;
}

double TQRTextMeasure::Width(const TQRFont& font, const QString& text) {
  QFontMetricsF& fm = metrics(font);
  double widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest / kPixelsPerMm;
}

double TQRTextMeasure::LineHeight(const TQRFont& font) { return metrics(font).lineSpacing() / kPixelsPerMm; }

QStringList TQRTextMeasure::Wrap(const TQRFont& font, const QString& text, double widthMm) {
  QFontMetricsF& fm = metrics(font);
  const double limit = std::max(0.0, widthMm) * kPixelsPerMm;
  QStringList out;
  QString plain = text;
  plain.remove(QLatin1Char('\r'));
  for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
    if (fm.horizontalAdvance(paragraph) <= limit) {
      out << paragraph;
      continue;
    }
    QString line;
    for (QString word : paragraph.split(QLatin1Char(' '))) {
      const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (fm.horizontalAdvance(candidate) <= limit) {
        line = candidate;
        continue;
      }
      if (!line.isEmpty()) out << line;
      line.clear();
      // A word wider than the line is cut where it stops fitting, one character at least.
      while (word.size() > 1 && fm.horizontalAdvance(word) > limit) {
        qsizetype n = 1;
        while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit) ++n;
        out << word.left(n);
        word = word.mid(n);
      }
      line = word;
    }
    out << line;
  }
  return out;
}
