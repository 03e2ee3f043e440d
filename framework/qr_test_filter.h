#pragma once
// An export filter that records what the report layer hands it, shared by the report tests:
// they read a prepared report's pages through it as every filter sees them.
#include <QStringList>
#include <memory>
#include <vector>

#include "framework/qr_export.h"
#include "framework/qr_printer.h"

namespace qrtest {

struct ExportedText {
  QString text;
  double x = 0, y = 0;  // tenths of a millimetre: the anchor its alignment gives, the line's top
  TQRFont font;
  TQRAlignment alignment = TQRAlignment::taLeftJustify;
  int page = 0;  // from 0
};

class RecordingFilter : public TQRExportFilter {
 public:
  using TQRExportFilter::TQRExportFilter;
  QString DescriptionText() const override { return QStringLiteral("Recording filter"); }
  QString FileExtension() const override { return QStringLiteral("REC"); }
  QString DisplayName() const override { return QStringLiteral("Запись"); }
  void BeginDocument(int w, int h, const TQRFont&) override { calls << QStringLiteral("begin %1x%2").arg(w).arg(h); }
  void BeginPage() override {
    calls << QStringLiteral("page");
    ++pages;
  }
  void AddText(double x, double y, const TQRFont& font, const QColor&, TQRAlignment a, const QString& text) override {
    added.push_back({text, x, y, font, a, pages - 1});
  }
  void FlushPage() override { calls << QStringLiteral("flush"); }
  void EndDocument() override { calls << QStringLiteral("end"); }

  // The texts of one page (from 0), in the order they came.
  QStringList PageTexts(int page) const {
    QStringList out;
    for (const ExportedText& t : added)
      if (t.page == page) out << t.text;
    return out;
  }
  // The first text equal to `text` (on `page` when it is 0 or more).
  const ExportedText* Find(const QString& text, int page = -1) const {
    for (const ExportedText& t : added)
      if (t.text == text && (page < 0 || t.page == page)) return &t;
    return nullptr;
  }
  // The first text that starts with `prefix`.
  const ExportedText* FindPrefix(const QString& prefix, int page = -1) const {
    for (const ExportedText& t : added)
      if (t.text.startsWith(prefix) && (page < 0 || t.page == page)) return &t;
    return nullptr;
  }

  QStringList calls;
  std::vector<ExportedText> added;
  int pages = 0;
};

// Every page of a prepared printer, as a filter reads it.
inline std::unique_ptr<RecordingFilter> Record(TQRPrinter& printer) {
  auto filter = std::make_unique<RecordingFilter>(QString());
  printer.ExportToFilter(*filter);
  return filter;
}

}  // namespace qrtest
