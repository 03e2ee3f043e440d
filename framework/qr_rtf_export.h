#pragma once
// The RTF export filter of the reports: the texts of each page are put on a grid of one-point
// rows; every occupied row becomes one paragraph whose texts sit on tab stops at their
// horizontal places, and pages are separated by page breaks. Lines, boxes and pictures are
// not exported. The file is written under a temporary name and renamed at EndDocument.
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "framework/qr_export.h"

class TQRRTFExportFilter : public TQRExportFilter {
 public:
  explicit TQRRTFExportFilter(const QString& fileName);
  ~TQRRTFExportFilter() override;

  QString DescriptionText() const override { return QStringLiteral("RTF Export filter"); }
  QString FileExtension() const override { return QStringLiteral("RTF"); }
  QString DisplayName() const override { return QStringLiteral("RTF File"); }

  void BeginDocument(int paperWidth, int paperHeight, const TQRFont& font) override;
  void BeginPage() override;
  void AddText(double x, double y, const TQRFont& font, const QColor& background, TQRAlignment alignment,
               const QString& text) override;
  void FlushPage() override;
  void EndDocument() override;

  // A face of the document's font table with its family class: 0 none, 1 roman (serif),
  // 2 swiss (sans serif), 3 modern (fixed pitch).
  struct FontFace {
    QString Name;
    int FamilyClass = 0;
  };
  // The installed faces, sorted without regard to case, adjacent duplicates dropped; the
  // faces the reports ask for ("Times New Roman", "Arial", "Courier New") are named where
  // their metric-compatible Liberation families are installed.
  static std::vector<FontFace> InstalledFonts();
  // Tests put a fixed list in place of the installed faces (nullopt: the installed ones).
  static void OverrideFonts(std::optional<std::vector<FontFace>> fonts);

 private:
  struct Item {
    double x = 0, y = 0;
    int size = 0;  // half-points
    int font = -1;
    int colour = 0;  // entry of the colour table, 0: none
    quint8 style = 0;
    TQRAlignment alignment = TQRAlignment::taLeftJustify;
    QByteArray text;  // escaped
  };
  void write(const QByteArray& line);
  int fontNumber(const QString& name) const;

  std::unique_ptr<QSaveFile> file_;
  std::vector<FontFace> fonts_;
  std::vector<std::vector<Item>> rows_;
  int rowsPerPage_ = 0;
  bool pageWritten_ = false;
  QByteArray buffer_;
};
