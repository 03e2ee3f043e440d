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
    QStringList names = {p.name, baseName(p.exePath)};
    for (qsizetype i = 0; i < std::min<qsizetype>(2, p.arguments.size()); ++i) names << baseName(p.arguments[i]);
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
