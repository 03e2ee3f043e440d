#pragma once
// The print server's PDF printer. Like a virtual printer it is set up by named options and
// watermarks and then given print jobs: a file, or a job without pages that yields a page of
// its watermarks. Each job writes its pages to "Save.File" (by a temporary name and a rename),
// either alone ("Save.WhenExists" "Overwrite") or before the pages already there
// ("InsertBefore"), with the watermarks that "Watermarks.Watermarks" names laid over them, and
// opens the result in the PDF viewer when "Save.RunApp" is true.
//
// What a file becomes: a PDF keeps its pages and their sizes; a picture goes on A4 pages; any
// other file is converted by LibreOffice, a ".TXT" read as windows-1251 text.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>
#include <stdexcept>

#include "printserver/office_converter.h"
#include "printserver/pdf_pages.h"

namespace brinly {

// A call the printer cannot take: an unknown option or value, a job without "Save.File".
class EPdfPrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Watermark {
  QString name;
  QString text;
  QString font;
  // The print server's 14 numbers; those the printer reads: [3] the size in points, [8] the
  // line's distance from the page's top in tenths of a millimetre, [11] 20 for a line centred
  // across the page (any other value: from the left margin).
  std::array<int, 14> values{};

  PageText pageText() const;
};

class PdfRenderer {
 public:
  enum class Outcome {
    Printed,
    ImageUnreadable,   // a picture that does not read
    NotPrintable,      // no PDF could be made of the file
    ViewerNotStarted,  // the PDF is there; the viewer could not be started on it
  };

  PdfRenderer();

  // The options of the print server: "Paper.PageScale", "Paper.Fit", "Save.File",
  // "Save.WhenExists" ("Overwrite" or "InsertBefore"), "Save.ShowSaveDialog", "Save.RunApp",
  // "Save.RunCustom", "Watermarks.Watermarks", "Watermarks.Enabled". Truth values are Booleans
  // or the texts "True" and "False". Raises EPdfPrinterError for any other name or value.
  void SetOption(const QString& name, const QVariant& value);
  QVariant Option(const QString& name) const;

  // Forgets the watermarks of the last document.
  void ResetWatermarks();
  void AddWatermark(const QString& name, const QString& text, const QString& font, const std::array<int, 14>& values);
  const QList<Watermark>& Watermarks() const { return watermarks_; }

  // The settings of a job are made between these; the printer keeps no other state for them.
  void BeginSetup() { inSetup_ = true; }
  void EndSetup() { inSetup_ = false; }
  bool InSetup() const { return inSetup_; }

  // A job without pages: the named watermarks on a page of their own (A4), and further pages
  // for lines that pass its bottom margin.
  Outcome PrintEmptyDocument();
  // A job of the file's pages. Raises what writing "Save.File" raises (EWinAPIError).
  Outcome PrintFile(const QString& path);

  // Starts the PDF viewer command (split by the shell's quoting rules, never run by a shell)
  // with the PDF's path as one more argument, detached. False when it cannot be started.
  bool OpenPdf(const QString& pdfPath) const;
  QString ViewerCommand = QStringLiteral("xdg-open");

  OfficeConverter& Converter() { return converter_; }

  // The extensions that are read as pictures.
  static bool IsImageExtension(const QString& upperExt);

 private:
  bool flag(const QString& name) const;
  QList<PageText> selectedMarks() const;
  Outcome deliver(const QByteArray& pages, bool overlay);

  // The overlay of the last job: the next one mostly has the same marks on pages of the same
  // sizes.
  QByteArray overlayFor(const QList<QSizeF>& sizes, const QList<PageText>& marks);
  QString overlayKey_;
  QByteArray overlay_;

  QMap<QString, QVariant> options_;
  QList<Watermark> watermarks_;
  OfficeConverter converter_;
  bool inSetup_ = false;
};

}  // namespace brinly
