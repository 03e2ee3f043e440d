#pragma once
// The prepared report: what the band layout leaves behind. A list of pages, each a list of
// positioned texts and shapes in millimetres from the paper's top-left corner, with the fonts
// and pens they use kept once in tables. Pages are laid out once and painted on demand onto
// any device (the preview, a printer, a PDF writer); page numbers and the page count stand
// as "&[Page]" and "&[Pages]" in the texts that ask for them and are put in when painted.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

class QFontMetricsF;
class QPainter;
class QIODevice;

// An error of the report layer; its message is the text shown to the user.
class TQRError : public std::runtime_error {
 public:
  explicit TQRError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

enum class TPrinterOrientation : quint8 { poPortrait = 0, poLandscape = 1 };

// Horizontal alignment with the numbers export filters see: 0 left, 1 right, 2 centre.
enum class TQRAlignment : quint8 { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

struct TQRFont {
  QString Name = QStringLiteral("Arial");
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  QColor Color = Qt::black;

  // The font for painting and measuring: hinting off, so that widths scale with the device.
  QFont ToQFont() const;
  bool operator==(const TQRFont& o) const {
    return Name == o.Name && Size == o.Size && Bold == o.Bold && Italic == o.Italic && Underline == o.Underline &&
           StrikeOut == o.StrikeOut && Color == o.Color;
  }
};

// Pen and fill of a shape or a line; widths in millimetres.
struct TQRPen {
  QColor Color = Qt::black;
  double Width = 0.2;
  Qt::PenStyle Style = Qt::SolidLine;
  QColor Brush;  // invalid: no fill
  bool operator==(const TQRPen& o) const {
    return Color == o.Color && Width == o.Width && Style == o.Style && Brush == o.Brush;
  }
};

struct TQRPageItem {
  // A picture's style is its index in the report's picture table.
  enum Kind : quint8 { Text = 0, Rectangle = 1, Line = 2, Ellipse = 3, Picture = 4 };
  // Flags of a text.
  static constexpr quint8 kPageMacros = 0x01;  // "&[Page]" and "&[Pages]" are put in when painted
  static constexpr quint8 kMultiPageOnly = 0x02;  // empty in a report of one page

  Kind kind = Text;
  TQRAlignment alignment = TQRAlignment::taLeftJustify;
  quint8 flags = 0;
  quint16 style = 0;  // font of a text, pen of a shape
  // The box of a text or shape; a line runs from (x, y) to (x + w, y + h).
  float x = 0, y = 0, w = 0, h = 0;
  QString text;  // the lines of a text, as the layout broke them, joined by '\n'
};

struct TQRPage {
  float Width = 210;  // millimetres, as oriented
  float Height = 297;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  std::vector<TQRPageItem> Items;
};

class TQRPreparedReport {
 public:
  QString Title;
  std::vector<TQRFont> Fonts;
  std::vector<TQRPen> Pens;
  std::vector<TQRPage> Pages;
  // Pictures of the pages in QPicture's own form, drawn into their item's box.
  std::vector<QByteArray> Pictures;

  int PageCount() const { return int(Pages.size()); }
  void Clear();
  // The table index of a picture, added at the end.
  quint16 PictureIndex(const QByteArray& picture);
  // The table index of a font or pen, added when new.
  quint16 FontIndex(const TQRFont& font);
  quint16 PenIndex(const TQRPen& pen);

  // The text of an item as printed on the page (1-based) of a report of pageCount pages;
  // empty where it is not printed.
  static QString ItemText(const TQRPageItem& item, int pageNumber, int pageCount);

  // Our own report file (".QRP"). Reading checks everything it reads and raises TQRError on
  // a file that is not one of ours or is damaged; the report is unchanged then.
  void Write(QIODevice& out) const;
  void Read(QIODevice& in);
};

// Paints page `index` with its top-left corner at `origin` (device pixels), `scale` device
// pixels to the millimetre. The page's background is not painted.
void PaintReportPage(QPainter& painter, const TQRPreparedReport& report, int index, QPointF origin, double scale);

// Measures texts as the layout does: at one reference resolution, so that where a text is
// broken into lines does not depend on the device it is painted on later.
class TQRTextMeasure {
 public:
  TQRTextMeasure();
  ~TQRTextMeasure();
  double Width(const TQRFont& font, const QString& text);  // millimetres, the widest line
  double LineHeight(const TQRFont& font);                   // millimetres
  // The text broken into lines no wider than widthMm: at its line breaks, then between words,
  // a word wider than the width between its characters.
  QStringList Wrap(const TQRFont& font, const QString& text, double widthMm);

 private:
  QFontMetricsF& metrics(const TQRFont& font);
  QImage device_;
  std::vector<std::pair<TQRFont, std::unique_ptr<QFontMetricsF>>> cache_;
  size_t last_ = 0;
};
