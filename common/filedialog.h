#pragma once
// The one file-dialog routine through which windows ask for a file name to open or save, so
// that tests can answer it. Filters are written as "Description|pattern;pattern|...", the
// way the program's texts hold them; filter indexes count from 1.
#include <QString>
#include <QStringList>
#include <functional>

struct FileDialogRequest {
  bool save = false;
  QString title;
  QString filter;
  int filterIndex = 1;
  QString defaultExt;  // without the point; added to a name typed without one
  QString initialDir;
  QString fileName;
};

struct FileDialogAnswer {
  bool accepted = false;
  QString fileName;
  int filterIndex = 1;
};

// Tests install a handler that answers instead of showing a dialog.
using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// Asks for a file name; fileName holds the suggestion and gets the answer, filterIndex (when
// given) the filter to start with and the one chosen. False when the user cancels.
bool PromptForFileName(QString& fileName, const QString& filter, const QString& defaultExt, const QString& title,
                       const QString& initialDir, bool saveDialog, int* filterIndex = nullptr);

// The filter text as the dialog's name filters: "Description (patterns)", "*.*" as "*".
QStringList FileDialogNameFilters(const QString& filter);
