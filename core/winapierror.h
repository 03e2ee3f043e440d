#pragma once
// The exception of the file routines: the system error (an errno value) and a message in the
// users' language that names the file or files concerned.
#include <QString>
#include <stdexcept>

class EWinAPIError : public std::runtime_error {
 public:
  EWinAPIError(int errorCode, const QString& message);
  // "<system message>. Файл "<path>"", or the path in the message's "%s" when it has one.
  static EWinAPIError ForFile(int errorCode, const QString& file);
  // "<system message without its placeholders>. Файлы "<source>", "<target>"".
  static EWinAPIError ForFiles(int errorCode, const QString& source, const QString& target);

  int ErrorCode() const { return errorCode_; }
  QString message() const { return message_; }

 private:
  int errorCode_;
  QString message_;
};

// The system's text for an errno value: Russian for the common ones, strerror for the rest.
QString SysErrorMessage(int errorCode);
QString FileErrorMessage(const QString& systemMessage, const QString& file);
QString FilesErrorMessage(const QString& systemMessage, const QString& source, const QString& target);
