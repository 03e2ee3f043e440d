#pragma once
// Office documents of an e-document: a procurement contract's Word document converted to RTF,
// and a workbook marked, laid out and exported to PDF. The office program is LibreOffice
// without a window; the workbook is edited by the sheet editor, and no macro of it runs.
#include <QString>
#include <stdexcept>

namespace brinly {

// The office program is missing, or a workbook cannot be opened or exported.
class EOfficeError : public std::runtime_error {
 public:
  explicit EOfficeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The RTF made of a Word document: its path with the extension replaced by "_", the number
// (0 to 999) and ".RTF", in its folder.
QString RtfCopyPath(const QString& docPath, int number);

// The number of a monthly report: the two characters after the first "-" of the workbook's
// file name. Raises EConvertError when they are no number.
int ReportNumberOf(const QString& workbookPath);

}  // namespace brinly
