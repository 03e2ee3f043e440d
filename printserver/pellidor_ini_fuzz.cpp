// Fuzz target: any bytes as the print server's settings file: its sections, every setting of
// the file read by name in each of them, and the settings of a plain list of lines.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "printserver/pellidor_ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pellidor.ini"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const brinly::TPellidorIniFile ini(path);
  const QStringList lines = brinly::LoadStringsShared(path);
  for (const QString& section : ini.sectionNames()) {
    for (const QString& line : lines) {
      const qsizetype eq = line.indexOf(u'=');
      if (eq <= 0) continue;
      const QString name = line.left(eq).trimmed();
      ini.ReadString(section, name, QString());
    }
  }
  brinly::GetValueByName(lines, QStringLiteral("Printer"));
  return 0;
}
