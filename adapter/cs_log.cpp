#include "adapter/cs_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <unistd.h>

#include "common/codec.h"

QString CSHex(const QByteArray& bytes, const QString& sep) {
  static const char digits[] = "0123456789ABCDEF";
  QString out;
  out.reserve(bytes.size() * (2 + sep.size()));
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (i && !sep.isEmpty()) out += sep;
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += QLatin1Char(digits[b >> 4]);
    out += QLatin1Char(digits[b & 0xF]);
  }
  return out;
}

QString CSProgramPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return QString::fromLocal8Bit(buf, n);
}

void CSLog::SetFiles(const QString& logFile, const QString& switchFile) {
  logFile_ = logFile;
  switchFile_ = switchFile;
}

QString CSLog::LogFile() const {
  if (!logFile_.isEmpty()) return logFile_;
  // A Linux program has no extension to replace: the name is appended to the full path.
  return CSProgramPath() + QStringLiteral("Vossel.log");
}

void CSLog::Refresh() {
  on_ = QFileInfo::exists(switchFile_.isEmpty() ? QStringLiteral("cs___log.prn") : switchFile_);
  receiveHidden_ = false;
  kindSet_ = false;
}

void CSLog::Write(const QString& text) {
  if (!on_) return;
  QFile f(LogFile());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  f.write(win1251::fromUnicode(text) + '\n');
}

QString CSLog::stamp() const {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat);
}

void CSLog::Sent(const CSField& field) {
  if (!on_ || !field.logged) return;
  switch (field.kind) {
    case CSField::Block:
      Write(QStringLiteral("Wstk=t  Length=%1").arg(field.bytes.size()));
      Write(CSHex(field.bytes));
      break;
    case CSField::Byte: Write(QStringLiteral("Wstk=1  ") + CSHex(field.bytes)); break;
    case CSField::Int: Write(QStringLiteral("Wstk=4   ") + CSHex(field.bytes, QStringLiteral(" "))); break;
  }
}

void CSLog::SendFailed(qint64 result) {
  if (on_) Write(QStringLiteral("Ошибка передачи  %1").arg(result));
}

void CSLog::BeginReceive(CSField::Kind kind, int socket) {
  kind_ = kind;
  kindSet_ = true;
  if (on_) Write(QStringLiteral("=== %1 = Receiv : nSocket = %2").arg(stamp()).arg(socket));
}

void CSLog::ReceiveStep(qint64 stillToReceive, qint64 received) {
  if (on_) Write(QStringLiteral("=== %1 = Receiv: iStillToReceive= %2, iReceiveStatus=%3").arg(stamp()).arg(stillToReceive).arg(received));
}

void CSLog::Received(const QByteArray& bytes) {
  if (!on_ || !kindSet_) return;
  kindSet_ = false;
  if (receiveHidden_) return;
  switch (kind_) {
    case CSField::Block:
      Write(QStringLiteral("W_stk=t,iReceiveStatus= %1  Length(W_stk)=%2").arg(bytes.size()).arg(bytes.size()));
      Write(CSHex(bytes));
      break;
    case CSField::Byte: Write(QStringLiteral("Wstk=1  ") + CSHex(bytes)); break;
    case CSField::Int: Write(QStringLiteral("Wstk=4  ") + CSHex(bytes, QStringLiteral(" "))); break;
  }
}
