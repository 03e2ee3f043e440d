#include "framework/qr_export.h"

#include <cmath>

void ExportReport(const TQRPreparedReport& report, TQRExportFilter& filter) {
  const int pageCount = report.PageCount();
  const TQRPage blank;
  const TQRPage& first = pageCount > 0 ? report.Pages.front() : blank;
  filter.BeginDocument(int(std::lround(first.Width * 10)), int(std::lround(first.Height * 10)), TQRFont());
  TQRTextMeasure measure;
  for (int i = 0; i < pageCount; ++i) {
    filter.BeginPage();
    for (const TQRPageItem& it : report.Pages[size_t(i)].Items) {
      if (it.kind != TQRPageItem::Text || it.style >= report.Fonts.size()) continue;
      const TQRFont& font = report.Fonts[it.style];
      double x = it.x;
      if (it.alignment == TQRAlignment::taRightJustify) x += it.w;
      if (it.alignment == TQRAlignment::taCenter) x += it.w / 2.0;
      const QString text = TQRPreparedReport::ItemText(it, i + 1, pageCount);
      if (text.isEmpty()) continue;
      const QStringList lines = text.split(QLatin1Char('\n'));
      const double lineHeight = lines.size() > 1 ? measure.LineHeight(font) : 0;
      for (qsizetype k = 0; k < lines.size(); ++k)
        filter.AddText(x * 10, (it.y + k * lineHeight) * 10, font, QColor(), it.alignment, lines[k]);
    }
    filter.FlushPage();
  }
  filter.EndDocument();
}

TQRExportFilterLibrary& TQRExportFilterLibrary::Instance() {
  static TQRExportFilterLibrary library;
  return library;
}

void TQRExportFilterLibrary::Add(Entry entry) {
  Remove(entry.DisplayName);
  filters_.push_back(std::move(entry));
}

void TQRExportFilterLibrary::Remove(const QString& displayName) {
  std::erase_if(filters_, [&](const Entry& e) { return e.DisplayName == displayName; });
}

QString ReportFileFilter() { return QStringLiteral("Файлы отчета (*.QRP)|*.QRP"); }

QString TQRExportFilterLibrary::SaveDialogFilter() const {
  QString s = ReportFileFilter();
  for (const Entry& e : filters_)
    s += QStringLiteral("|%1 (*.%2)|*.%2").arg(e.DisplayName, e.Extension);
  return s;
}
