#include "framework/qr_rtf_export.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "common/colour.h"
#include "common/rtf_text.h"

namespace {

constexpr double kRowHeight = 254.0 / 72.0;              // one point in tenths of a millimetre
constexpr double kTwipsPerTenth = 5.669291338582677;     // twips in a tenth of a millimetre
constexpr double kTenthsPerTwip = 0.1763888888888889;    // tenths of a millimetre in a twip
constexpr int kMargin = 720;                             // twips on every side
constexpr int kRowSpacing = 50;                          // twips of allowance between rows
constexpr int kFlushThreshold = 1 << 16;                 // bytes kept before they are written

const char* const kFamilyWords[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                    "\\fscript", "\\fdecor", "\\ftech", "\\fbidi"};

struct Rgb {
  int r, g, b;
};
constexpr Rgb kColours[18] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                              {128, 0, 128},   {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
                              {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
                              {192, 192, 192}, {128, 128, 128}, {255, 255, 255}};

// Texts the report layer of the old engine marked as its own; they are never exported.
const QString& hiddenPrefix() {
  static const QString p = QString(QChar(1)) + QChar(2) + QChar(3) + QChar(2) + QChar(1) + QStringLiteral("$$$_");
  return p;
}

int nearest(double v) { return int(std::nearbyint(v)); }

std::optional<std::vector<TQRRTFExportFilter::FontFace>>& overriddenFonts() {
  static std::optional<std::vector<TQRRTFExportFilter::FontFace>> fonts;
  return fonts;
}

int familyClass(const QString& name, bool fixedPitch) {
  if (fixedPitch) return 3;
  if (name == QLatin1String("Times New Roman") || name.contains(QLatin1String("Serif"))) return 1;
  if (name == QLatin1String("Arial") || name.contains(QLatin1String("Sans"))) return 2;
  return 0;
}

}  // namespace

std::vector<TQRRTFExportFilter::FontFace> TQRRTFExportFilter::InstalledFonts() {
  if (overriddenFonts()) return *overriddenFonts();
  std::vector<FontFace> faces;
  const QStringList families = QFontDatabase::families();
  for (const QString& f : families) faces.push_back({f, familyClass(f, QFontDatabase::isFixedPitch(f))});
  const std::pair<const char*, const char*> aliases[] = {
      {"Liberation Serif", "Times New Roman"}, {"Liberation Sans", "Arial"}, {"Liberation Mono", "Courier New"}};
  for (const auto& [liberation, face] : aliases)
    if (families.contains(QLatin1String(liberation))) {
      const QString name = QLatin1String(face);
      faces.push_back({name, familyClass(name, QFontDatabase::isFixedPitch(QLatin1String(liberation)))});
    }
  std::stable_sort(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
    return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
  });
  faces.erase(std::unique(faces.begin(), faces.end(),
                          [](const FontFace& a, const FontFace& b) {
                            return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) == 0;
                          }),
              faces.end());
  return faces;
}

void TQRRTFExportFilter::OverrideFonts(std::optional<std::vector<FontFace>> fonts) {
  overriddenFonts() = std::move(fonts);
}

TQRRTFExportFilter::TQRRTFExportFilter(const QString& fileName) : TQRExportFilter(fileName) {}

// Without EndDocument the temporary file goes and an older file of the name stays.
TQRRTFExportFilter::~TQRRTFExportFilter() = default;

void TQRRTFExportFilter::write(const QByteArray& line) {
  buffer_ += line;
  buffer_ += "\r\n";
  if (buffer_.size() < kFlushThreshold) return;
  if (file_->write(buffer_) != buffer_.size() || !file_->flush())
    throw TQRError(QStringLiteral("Не удалось записать файл %1: %2").arg(FileName(), file_->errorString()));
  buffer_.clear();
}

int TQRRTFExportFilter::fontNumber(const QString& name) const {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (QString::compare(fonts_[i].Name, name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void TQRRTFExportFilter::BeginDocument(int paperWidth, int paperHeight, const TQRFont& font) {
  (void)paperWidth;
  (void)font;
  fonts_ = InstalledFonts();
  file_ = std::make_unique<QSaveFile>(FileName());
  if (!file_->open(QIODevice::WriteOnly))
    throw TQRError(QStringLiteral("Не удалось создать файл %1: %2").arg(FileName(), file_->errorString()));
  buffer_.clear();
  pageWritten_ = false;
  rowsPerPage_ = std::max(0, nearest(paperHeight / kRowHeight));
  rows_.clear();

  // The code page follows \ansi: readers would otherwise take the 8-bit texts as windows-1252.
  QByteArray header = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deftab720";
  for (const char* m : {"\\margl", "\\margr", "\\margt", "\\margb"}) header += m + QByteArray::number(kMargin);
  header += "{\\fonttbl";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const int family = std::clamp(fonts_[i].FamilyClass, 0, 7);
    header += "{\\f" + QByteArray::number(qsizetype(i)) + kFamilyWords[family] + ' ' + RtfEscape(fonts_[i].Name) + ";}";
  }
  header += '}';
  write(header);
  QByteArray colours = "{\\colortbl";
  for (const Rgb& c : kColours)
    colours += "\\red" + QByteArray::number(c.r) + "\\green" + QByteArray::number(c.g) + "\\blue" +
               QByteArray::number(c.b) + ';';
  colours += '}';
  write(colours);
  write("\\deflang1033");
}

void TQRRTFExportFilter::BeginPage() {
  rows_.resize(size_t(rowsPerPage_));
  for (auto& row : rows_) row.clear();
}

void TQRRTFExportFilter::AddText(double x, double y, const TQRFont& font, const QColor& background,
                                 TQRAlignment alignment, const QString& text) {
  (void)background;
  if (text.startsWith(hiddenPrefix())) return;
  const int row = nearest(y / kRowHeight);
  if (row < 0 || row >= int(rows_.size())) return;
  Item item;
  item.x = x;
  item.y = y;
  item.alignment = alignment;
  item.size = nearest(font.Size * 2);
  item.font = fontNumber(font.Name);
  item.style = quint8((font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0));
  const std::uint32_t bgr = ColorToBGR(font.Color);
  for (int n = 1; n < 18; ++n)
    if (bgr == ColorToBGR(QColor(kColours[n].r, kColours[n].g, kColours[n].b))) {
      item.colour = n;
      break;
    }
  item.text = RtfEscape(text);
  std::vector<Item>& items = rows_[size_t(row)];
  const auto at = std::upper_bound(items.begin(), items.end(), x, [](double v, const Item& i) { return v < i.x; });
  items.insert(at, std::move(item));
}

void TQRRTFExportFilter::FlushPage() {
  if (pageWritten_) write("{\\page }");
  double y = nearest(kMargin * kTenthsPerTwip);
  int largest = 0;
  QByteArray p, r;
  for (const std::vector<Item>& row : rows_) {
    if (row.empty()) continue;
    p = "\\pard\\plain";
    r.clear();
    bool first = true;
    for (const Item& item : row) {
      if (first) {
        const int space = nearest((item.y - y) * kTwipsPerTenth) - largest * 10 - kRowSpacing;
        if (space > 0) p += "\\sb" + QByteArray::number(space);
        first = false;
      }
      largest = std::max(largest, item.size);
      y = std::max(y, item.y);
      switch (item.alignment) {
        case TQRAlignment::taLeftJustify: p += "\\tql"; break;
        case TQRAlignment::taRightJustify: p += "\\tqr"; break;
        case TQRAlignment::taCenter: p += "\\tqc"; break;
      }
      p += "\\tx" + QByteArray::number(nearest(item.x * kTwipsPerTenth - kMargin) + 20);
      r += "\\tab\\plain";
      if (item.font >= 0) r += "\\f" + QByteArray::number(item.font);
      r += "\\fs" + QByteArray::number(item.size);
      if (item.style & 1) r += "\\b";
      if (item.style & 2) r += "\\i";
      if (item.style & 4) r += "\\ul";
      if (item.style & 8) r += "\\strike";
      if (item.colour > 0) r += "\\cf" + QByteArray::number(item.colour) + ' ';
      r += ' ';
      r += item.text;
    }
    write(p);
    write("{\\plain" + r + "{\\fs1\\par}}");
    pageWritten_ = true;
  }
}

void TQRRTFExportFilter::EndDocument() {
  write("\\par }");
  rows_.clear();
  if (!file_) return;
  if (file_->write(buffer_) != buffer_.size() || !file_->commit())
    throw TQRError(QStringLiteral("Не удалось записать файл %1: %2").arg(FileName(), file_->errorString()));
  buffer_.clear();
  file_.reset();
}
