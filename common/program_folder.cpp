#include "common/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& overrideFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString ProgramFolder() {
  if (!overrideFolder().isEmpty()) return overrideFolder();
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void SetProgramFolder(const QString& folder) { overrideFolder() = QDir::cleanPath(folder); }
