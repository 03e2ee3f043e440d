#include "core/slog_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

#include "common/codec.h"
#include "common/format.h"

namespace {
QMutex handlerMutex;
AppExceptionHandler& handlerSlot() {
  static AppExceptionHandler handler;
  return handler;
}
}  // namespace

AppExceptionHandler SetAppExceptionHandler(AppExceptionHandler handler) {
  QMutexLocker lock(&handlerMutex);
  std::swap(handlerSlot(), handler);
  return handler;
}

AppExceptionHandler CurrentAppExceptionHandler() {
  QMutexLocker lock(&handlerMutex);
  return handlerSlot();
}

bool DispatchAppException(QObject* sender, const std::exception& e) {
  const AppExceptionHandler h = CurrentAppExceptionHandler();
  if (!h) return false;
  h(sender, e);
  return true;
}

TSlogFile::TSlogFile(QObject* owner) : QObject(owner) {}

QString TSlogFile::LogName() {
  QString candidate;
  if (OnGetLogName) {
    OnGetLogName(this, candidate);
    if (!candidate.isEmpty()) logName_ = candidate;
  }
  return logName_;
}

void TSlogFile::SetHookAppException(bool on) {
  hookAppException_ = on;
  if (!on) return;
  // Switching the hook off later leaves it installed; a destroyed log only stops logging.
  const AppExceptionHandler previous = CurrentAppExceptionHandler();
  QPointer<TSlogFile> self(this);
  SetAppExceptionHandler([self, previous](QObject* sender, const std::exception& e) {
    if (self) self->HandleAppException(sender, e);
    if (previous) previous(sender, e);
  });
}

void TSlogFile::HandleAppException(QObject*, const std::exception& e) {
  UseTime = true;
  Add(QString::fromLocal8Bit(e.what()));
}

void TSlogFile::Add(const QString& text) {
  const QString name = LogName();
  if (name.trimmed().isEmpty()) return;
  if (LogSize > 0) {
    const QFileInfo info(name);
    const quint32 size = info.exists() ? quint32(quint64(info.size()) & 0xFFFFFFFFu) : 0;
    if (size / 1024 > LogSize) return;
  }
  QFile file(name);
  if (!file.exists()) {
    const QFileInfo info(name);
    if (!QDir().mkpath(info.absolutePath())) return;
  }
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;

  const QString line = UseTime ? FormatDateTime(MaskDateTime, clock_->now()) + QStringLiteral(" - ") + text : text;
  QByteArray bytes = win1251::fromUnicode(line);
  bytes += "\r\n";
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  if (!written || file.error() != QFileDevice::NoError)
    throw EInOutError(QStringLiteral("Ошибка записи в файл %1: %2").arg(QDir::toNativeSeparators(name), file.errorString()));

  if (ListLog) {
    ListLog->append(line);
    trimListLog();
  }
  if (OnAddListLog) OnAddListLog(this, line);
}

void TSlogFile::trimListLog() {
  if (ListLog->size() > LimitStr + 50) ListLog->remove(0, ListLog->size() - qMax(LimitStr, 0));
}

void TSlogFile::AddNoTime(const QString& text) {
  const bool saved = UseTime;
  UseTime = false;
  try {
    Add(text);
  } catch (...) {
    UseTime = saved;
    throw;
  }
  UseTime = saved;
}

void TSlogFile::AddTimed(const QString& text) {
  const bool saved = UseTime;
  UseTime = true;
  try {
    Add(text);
  } catch (...) {
    UseTime = saved;
    throw;
  }
  UseTime = saved;
}
