#pragma once
// File errors of the stream routines: a file that cannot be opened for reading, or one that
// cannot be created or written. The message names the file and the system's reason.
#include <QString>
#include <stdexcept>

class EStreamError : public std::runtime_error {
 public:
  explicit EStreamError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

class EFOpenError : public EStreamError {
 public:
  EFOpenError(const QString& fileName, const QString& reason)
      : EStreamError(QStringLiteral("Не удаётся открыть файл \"%1\". %2").arg(fileName, reason)) {}
};

class EFCreateError : public EStreamError {
 public:
  EFCreateError(const QString& fileName, const QString& reason)
      : EStreamError(QStringLiteral("Не удаётся создать файл \"%1\". %2").arg(fileName, reason)) {}
};
