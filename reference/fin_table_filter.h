#pragma once
// The column filters of the table report of financing as ".flt" files: one line per filtered
// column, the field name, "=" and the text of the column's filter as typed in the grid's filter
// row ("PARAGRAPH=<>null", "PROGRAM==null"). The files are windows-1251 with CR LF line ends,
// so that they travel between workstations; either line end is read.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TColumnFilterLine {
  QString Field;
  QString Expression;
  bool operator==(const TColumnFilterLine&) const = default;
};

// The default filter: the rows with a paragraph and without a program.
QStringList DefaultFinTableFilter();

// A line as the file holds it: trimmed, "=  =" and then "= =" read as "==", the field before the
// first "=" and the expression up to the next one ("==" keeps its second "=" in the
// expression). None for a line without "=" or without a field.
std::optional<TColumnFilterLine> ParseFilterLine(const QString& line);
// The lines to write: one per entry with a field and a non-empty expression.
QStringList FilterFileLines(const QList<TColumnFilterLine>& filters);

// The file's lines; a file that is not there is written with the default lines first. Raises
// EWinAPIError when it cannot be read or written.
QStringList ReadFilterFile(const QString& fileName, const QStringList& defaults);
// Replaces the file through a temporary name and a rename. Raises EWinAPIError.
void WriteFilterFile(const QString& fileName, const QStringList& lines);

