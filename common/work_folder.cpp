#include "common/work_folder.h"

#include <QDir>
#include <QStandardPaths>

QString GetWorkFolder() {
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Brinly/");
  QDir().mkpath(folder);
  return folder;
}

QString DbfBaseName(const QString& containerFileName) {
  const QString six = containerFileName.left(6);
  // Positions counted from 1, as the viewer counts them.
  if (six.size() >= 6 && six[5] == u'.') return six.left(5) + QStringLiteral("_");
  if (six.size() >= 5 && six[4] == u'.') return six.left(4) + QStringLiteral("__");
  if (six.size() >= 4 && six[3] == u'.') return six.left(3) + QStringLiteral("___");
  return six;
}
