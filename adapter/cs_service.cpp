#include "adapter/cs_service.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "common/codec.h"
#include "common/process.h"

namespace {

QString baseName(QString path) {
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(path).fileName();
}

}  // namespace

bool IsOldServiceRunning() {
  static const QStringList oldNames = {QStringLiteral("Tessarin.exe"), QStringLiteral("Tessarin31.exe"),
                                       QStringLiteral("Tessarin33.exe")};
  for (const ProcessEntry& p : Processes().processList()) {
    // The program's own name only: the first word of its command line names the program, the
    // words after it are its arguments ("cat Tessarin33.exe" is no crypto service).
    QStringList names = {p.name, baseName(p.exePath)};
    if (!p.arguments.isEmpty()) names << baseName(p.arguments.first());
    for (const QString& name : names)
      for (const QString& old : oldNames)
        if (!name.isEmpty() && AnsiSameText(name, old)) return true;
  }
  return false;
}

bool IsOldServiceRunningRecently() {
  constexpr qint64 kMaxAgeMs = 5000;
  static QElapsedTimer age;
  static bool running = false;
  if (!age.isValid() || age.elapsed() > kMaxAgeMs) {
    running = IsOldServiceRunning();
    age.start();
  }
  return running;
}

QDate CSCutOverDate() { return QDate(2019, 11, 11); }
