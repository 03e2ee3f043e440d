#include "adapter/cs_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/codec.h"

namespace {

// The program file name of a process: the base name of its first argument (a Windows
// program started through a loader shows there), else the kernel's short name.
QStringList processNames(const QString& dir) {
  QStringList names;
  QFile cmdline(dir + QStringLiteral("/cmdline"));
  if (cmdline.open(QIODevice::ReadOnly)) {
    const QByteArray all = cmdline.read(8192);
    for (const QByteArray& arg : all.split('\0')) {
      if (arg.isEmpty()) continue;
      QString a = QString::fromLocal8Bit(arg);
      a.replace(QLatin1Char('\\'), QLatin1Char('/'));
      names << QFileInfo(a).fileName();
      if (names.size() == 2) break;  // the loader and the program it runs
    }
  }
  QFile comm(dir + QStringLiteral("/comm"));
  if (comm.open(QIODevice::ReadOnly)) names << QString::fromLocal8Bit(comm.readAll()).trimmed();
  return names;
}

}  // namespace

bool IsOldServiceRunning(const QString& procRoot) {
  static const QStringList oldNames = {QStringLiteral("Tessarin.exe"), QStringLiteral("Tessarin31.exe"),
                                       QStringLiteral("Tessarin33.exe")};
  const QDir root(procRoot);
  const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    entry.toLongLong(&numeric);
    if (!numeric) continue;
    for (const QString& name : processNames(root.filePath(entry)))
      for (const QString& old : oldNames)
        if (AnsiSameText(name, old)) return true;
  }
  return false;
}

QDate CSCutOverDate() { return QDate(2019, 11, 11); }
