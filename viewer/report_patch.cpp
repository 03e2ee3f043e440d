#include "viewer/report_patch.h"

#include <QFile>

namespace lumbrel {

bool PatchReportFile(const QString& fileName) {
  static constexpr QByteArrayView kFind("\x55\x55\x85\x41\x1C\xC7\xB1\x41", 8);
  static constexpr QByteArrayView kPut("\x55\x95\xDB\x41\x5F\x42\xDB\x41", 8);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return false;
  const QByteArray buffer = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  const qsizetype limit = buffer.size() - 10;
  qsizetype run = 0;
  while (run < limit) {
    qsizetype end = buffer.indexOf('\0', run);
    if (end < 0) end = buffer.size();
    if (end - run > 7) {
      const QByteArrayView bytes = QByteArrayView(buffer).sliced(run, end - run);
      for (qsizetype at = bytes.indexOf(kFind); at >= 0; at = bytes.indexOf(kFind, at + kFind.size())) {
        if (!file.seek(run + at) || file.write(kPut.data(), kPut.size()) != kPut.size()) return false;
      }
    }
    run = end + 1;
  }
  return file.flush();
}

}  // namespace lumbrel
