#pragma once
// Names and files of the print server's working folder (a container's name for its attachment
// goes through SafeAttachmentName of common/strutils.h first): free names, the batch trailer of a received text, and the daily
// clean-up.
#include <QByteArray>
#include <QDate>
#include <QString>

namespace brinly {

// "<n>.xml" in the folder for the largest n from 99999 down that no entry of the folder has.
QString NumberedFileName(const QString& folder);

// While an entry of that path exists and cannot be deleted (a folder, a file of a locked
// folder), "1" goes before the extension: a.pdf, a1.pdf, a11.pdf. The first path that did not
// exist or was deleted.
QString MakeFreeFileName(const QString& path);

// The path with every "-" removed from its file name.
QString RemoveDashes(const QString& path);

// The size in bytes; raises EFOpenError when the file cannot be opened.
qint64 GetFileSizeOf(const QString& path);

// The extension from the file name's last ".", in upper case; empty when there is none.
QString UpperFileExt(const QString& path);

// A path whose extension is longer than 5 characters (the dot counted) becomes its folder,
// its file name (extension included) in upper case cut to 30 characters, and ".PDF"; other
// paths stay as they are.
QString ShortPdfName(const QString& path);

// The name from which a copy's PDF is named: in the file name, blanks become "_"; the name is
// upper-cased, every "." in it becomes "_", and the upper-case extension is appended
// ("/w/my doc.v2.pdf" gives "/w/MY_DOC_V2_PDF.PDF"). The folder stays as it is.
QString PdfNameSource(const QString& path);

// The PDF copy of a file: the path with RemoveDashes and its extension replaced by "~.pdf"
// ("contract.docx" gives "contract~.pdf"); in batch mode (a batch folder with its trailing
// "/") that file name in the batch folder.
QString CopyPdfPath(const QString& path, const QString& batchFolder);

// Deletes the files of the folder (not its sub-folders) last changed before the day, except
// those with the extension ".exe" or ".dll" (letter case counting). Failures are ignored.
void CleanWorkFolder(const QString& folder, const QDate& today);

// The batch trailer "###<folder>" after a container: the first "###" in the last 254 bytes (or
// the whole text when it is shorter). at is where the trailer starts, -1 without one; the
// folder is the text after "###", at most 251 characters, up to the end or a NUL byte.
struct BatchTrailer {
  qsizetype at = -1;
  QString folder;
};
BatchTrailer FindBatchTrailer(const QByteArray& text);

// The information box's text for a file that no PDF could be made of, or that the PDF viewer
// cannot be started on.
QString CannotOpenFileText(const QString& file);

// The 32-bit record count of a dBase table (offset 4, low byte first); 0 for shorter data.
quint32 DbfRecordCount(const QByteArray& table);

}  // namespace brinly
