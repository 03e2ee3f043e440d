#pragma once
// The quick export of a grid to a spreadsheet or an RTF document: a new numbered file
// ("01.xlsx", "02.xlsx", ... or "01.rtf", ...) in the program's own export folder, named to
// the user and opened with the desktop's program. The window itself is never shown.
#include <QWidget>

#include "framework/ui/grid_export.h"

class TDBGridEh;
class TFindFile;

class TFormExp : public QWidget {
  Q_OBJECT
 public:
  explicit TFormExp(QWidget* parent = nullptr);

  // Kind 0 writes a spreadsheet, 1 an RTF document; any other kind writes nothing.
  void ExportGrid(TDBGridEh* grid, int kind);
  // Removes the exports 1 to 999 of earlier runs: names matching "0?.xlsx", "0??.xlsx",
  // "0???.xlsx" and the same with ".rtf"; other files stay.
  void ClearTempFiles();

  // The export folder: the program's own below the user's data folder, made when missing.
  static QString ExportFolder();
  // The grid's visible columns as the quick export writes them: widths plus 10, floats with
  // two decimals, values within ±0.00001 as 0, titles in row 5.
  static ExportTable QuickTable(const TDBGridEh& grid);

  // The file the last export wrote; empty when it wrote none.
  QString LastFile;
  TFindFile* FindFile;
};

// The one instance, created on the first export and kept until the end.
extern TFormExp* FormExp;
