#pragma once
// The words of a PDF with their places, as poppler's `pdftotext -bbox` reads them, and a
// folder for files a person may look at after the run (build/test-output/<name>).
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "tools/testsupport/testsupport.h"

namespace testsupport {

constexpr double kPointsPerMm = 72.0 / 25.4;

struct PdfWord {
  QString text;
  double xMin, yMin, xMax, yMax;  // points from the page's top left corner
  int page;                       // from 1
};

inline std::vector<PdfWord> PdfWords(const QString& pdf) {
  QProcess proc;
  proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(proc.waitForFinished(30000));
  const QString html = QString::fromUtf8(proc.readAllStandardOutput());
  static const QRegularExpression page(QStringLiteral("<page "));
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  std::vector<PdfWord> out;
  int pageNo = 0;
  for (const QString& p : html.split(page)) {
    for (auto it = word.globalMatch(p); it.hasNext();) {
      const auto m = it.next();
      out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), pageNo});
    }
    ++pageNo;
  }
  return out;
}

// The first word of that text on the page; nullptr when there is none.
inline const PdfWord* FindPdfWord(const std::vector<PdfWord>& words, const QString& text, int page) {
  for (const PdfWord& w : words)
    if (w.text == text && w.page == page) return &w;
  return nullptr;
}

inline int PdfPageCount(const std::vector<PdfWord>& words) {
  int pages = 0;
  for (const PdfWord& w : words) pages = std::max(pages, w.page);
  return pages;
}

// A folder under build/test-output whose files a person can look at after the run.
inline QString TestOutputFolder(const QString& name) {
  const QString dir = BinDir() + QStringLiteral("/../test-output/") + name;
  QDir().mkpath(dir);
  return QDir(dir).absolutePath();
}

// The PDF's pages as PNG files "<prefix>-N.png" in the folder.
inline bool PdfToPng(const QString& pdf, const QString& folder, const QString& prefix, int dpi = 60) {
  QProcess png;
  png.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, folder + u'/' + prefix});
  return png.waitForFinished(30000) && png.exitCode() == 0;
}

}  // namespace testsupport
