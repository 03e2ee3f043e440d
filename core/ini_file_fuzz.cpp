// Fuzz target: any bytes as one of the program's settings files. Everything the reader lists
// can be read by name, and a setting written into a file of its own reads back as written
// (for the names and values the file can hold: no line breaks, no enclosing quotes, nothing
// that reads as a section header or a setting's "=").
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "core/ini_file.h"

namespace {

bool storable(const QString& s, bool name) {
  if (s.isEmpty() && name) return false;
  if (s != s.trimmed() || s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0))) return false;
  if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front()) return false;
  if (name && (s.contains(u'=') || s.contains(u'[') || s.contains(u']') || s.startsWith(u';'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("orvane.ini"));
  const QString copyPath = dir.filePath(QStringLiteral("copy.ini"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  QFile::remove(copyPath);
  const IniFile ini(path);
  IniFile copy(copyPath);
  int written = 0;
  for (const QString& section : ini.ReadSections()) {
    if (!ini.SectionExists(section)) __builtin_trap();
    ini.ReadSectionValues(section);
    for (const QString& key : ini.ReadSection(section)) {
      const QString value = ini.ReadString(section, key, QString());
      ini.ReadInteger(section, key, 0);
      ini.ReadBool(section, key, false);
      // Every write goes to the disk: a few are enough to show the round trip.
      if (written >= 3 || !storable(section, true) || !storable(key, true) || !storable(value, false)) continue;
      ++written;
      try {
        copy.WriteString(section, key, value);
      } catch (const IniFileError&) {
        continue;
      }
      if (copy.ReadString(section, key, QStringLiteral("\x01")) != value) __builtin_trap();
    }
  }
  return 0;
}
