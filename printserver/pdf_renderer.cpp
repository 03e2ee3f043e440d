#include "printserver/pdf_renderer.h"

#include <QFile>
#include <QFileInfo>

#include "common/process.h"
#include "core/fileutils.h"
#include "printserver/pdf_merge.h"
#include "printserver/work_files.h"

namespace brinly {

namespace {

const QString kWhenExists = QStringLiteral("Save.WhenExists");
const QString kOverwrite = QStringLiteral("Overwrite");
const QString kInsertBefore = QStringLiteral("InsertBefore");

// Tenths of a millimetre, the unit of a watermark's place.
constexpr double kTenthMm = 0.1;
constexpr int kCentred = 20;

bool truthOf(const QVariant& value, bool* ok) {
  *ok = true;
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const QString text = value.toString();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  *ok = false;
  return false;
}

bool isTruthOption(const QString& name) {
  return name == u"Paper.Fit" || name == u"Save.ShowSaveDialog" || name == u"Save.RunApp" ||
         name == u"Save.RunCustom" || name == u"Watermarks.Enabled";
}

}  // namespace

PageText Watermark::pageText() const {
  PageText t;
  t.text = text;
  t.font = font;
  t.pointSize = values[3] > 0 ? values[3] : 10;
  t.topMm = values[8] * kTenthMm;
  t.centred = values[11] == kCentred;
  t.leftMm = kPageMarginMm;
  return t;
}

PdfRenderer::PdfRenderer() {
  options_ = {
      {QStringLiteral("Paper.PageScale"), 1000},
      {QStringLiteral("Paper.Fit"), false},
      {QStringLiteral("Save.File"), QString()},
      {kWhenExists, kOverwrite},
      {QStringLiteral("Save.ShowSaveDialog"), false},
      {QStringLiteral("Save.RunApp"), false},
      {QStringLiteral("Save.RunCustom"), false},
      {QStringLiteral("Watermarks.Watermarks"), QString()},
      {QStringLiteral("Watermarks.Enabled"), false},
  };
}

void PdfRenderer::SetOption(const QString& name, const QVariant& value) {
  if (!options_.contains(name)) throw EPdfPrinterError("unknown printer option " + name.toStdString());
  bool ok = true;
  if (isTruthOption(name)) truthOf(value, &ok);
  if (name == kWhenExists) ok = value.toString() == kOverwrite || value.toString() == kInsertBefore;
  if (!ok) throw EPdfPrinterError("printer option " + name.toStdString() + " cannot be " + value.toString().toStdString());
  options_[name] = value;
}

QVariant PdfRenderer::Option(const QString& name) const { return options_.value(name); }

bool PdfRenderer::flag(const QString& name) const {
  bool ok = true;
  return truthOf(options_.value(name), &ok);
}

void PdfRenderer::ResetWatermarks() { watermarks_.clear(); }

void PdfRenderer::AddWatermark(const QString& name, const QString& text, const QString& font,
                               const std::array<int, 14>& values) {
  watermarks_.append({name, text, font, values});
}

QList<PageText> PdfRenderer::selectedMarks() const {
  QList<PageText> marks;
  if (!flag(QStringLiteral("Watermarks.Enabled"))) return marks;
  const QString selected = options_.value(QStringLiteral("Watermarks.Watermarks")).toString();
  for (const Watermark& w : watermarks_)
    if (w.name == selected) marks.append(w.pageText());
  return marks;
}

bool PdfRenderer::IsImageExtension(const QString& upperExt) {
  static const QStringList images = {QStringLiteral(".JPG"), QStringLiteral(".JPEG"), QStringLiteral(".PNG"),
                                     QStringLiteral(".BMP"), QStringLiteral(".GIF"),  QStringLiteral(".TIF"),
                                     QStringLiteral(".TIFF")};
  return images.contains(upperExt);
}

PdfRenderer::Outcome PdfRenderer::PrintEmptyDocument() { return deliver(DrawStampPages(selectedMarks()), false); }

PdfRenderer::Outcome PdfRenderer::PrintFile(const QString& path) {
  const QString ext = UpperFileExt(path);
  QByteArray pages;
  if (ext == u".PDF") {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Outcome::NotPrintable;
    pages = file.readAll();
  } else if (IsImageExtension(ext)) {
    pages = DrawImagePages(path);
    if (pages.isEmpty()) return Outcome::ImageUnreadable;
  } else {
    const std::optional<QByteArray> converted =
        converter_.Convert(path, QStringLiteral("pdf"), ext == u".TXT" ? OfficeConverter::kText1251Filter : QString());
    if (!converted) return Outcome::NotPrintable;
    pages = *converted;
  }
  return deliver(pages, true);
}

PdfRenderer::Outcome PdfRenderer::deliver(const QByteArray& pages, bool overlay) {
  const QString target = options_.value(QStringLiteral("Save.File")).toString();
  if (target.isEmpty()) throw EPdfPrinterError("the printer has no file to save to");

  QByteArray existing;
  if (options_.value(kWhenExists).toString() == kInsertBefore && QFileInfo(target).isFile()) {
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) return Outcome::NotPrintable;
    existing = file.readAll();
  }
  const QList<PageText> marks = overlay ? selectedMarks() : QList<PageText>();
  OverlayMaker makeOverlay;
  if (!marks.isEmpty()) makeOverlay = [&](const QList<QSizeF>& sizes) { return overlayFor(sizes, marks); };

  QByteArray result;
  try {
    result = StampPdf(pages, makeOverlay, existing);
  } catch (const PdfError&) {
    return Outcome::NotPrintable;
  }
  WriteFileAtomically(target, result);
  if (flag(QStringLiteral("Save.RunApp")) && !OpenPdf(target)) return Outcome::ViewerNotStarted;
  return Outcome::Printed;
}

QByteArray PdfRenderer::overlayFor(const QList<QSizeF>& sizes, const QList<PageText>& marks) {
  QStringList parts;
  for (const QSizeF& s : sizes) parts << QString::number(s.width()) << QString::number(s.height());
  for (const PageText& m : marks)
    parts << m.text << m.font << QString::number(m.pointSize) << QString::number(m.topMm) << QString::number(m.centred)
          << QString::number(m.leftMm);
  // The parts joined by a character that no text holds.
  const QString key = parts.join(QChar(0));
  if (key != overlayKey_) {
    overlay_ = DrawOverlayPages(sizes, marks);
    overlayKey_ = key;
  }
  return overlay_;
}

bool PdfRenderer::OpenPdf(const QString& pdfPath) const {
  bool ok = false;
  QStringList words = SplitCommandLine(ViewerCommand, &ok);
  if (!ok || words.isEmpty()) return false;
  const QString program = words.takeFirst();
  words << pdfPath;
  int error = 0;
  return Processes().startDetached(program, words, QString(), &error);
}

}  // namespace brinly
