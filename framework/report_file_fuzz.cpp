// Fuzz target: any bytes as a report file that the preview loads. A file is refused with the
// reader's error and leaves the report as it was, or is read; what was read writes again, and
// that reads back and writes the same bytes once more.
#include <QBuffer>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/qr_page.h"

namespace {

QByteArray written(const TQRPreparedReport& report) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  report.Write(out);
  return bytes;
}

bool read(TQRPreparedReport& report, QByteArray bytes) {
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  try {
    report.Read(in);
    return true;
  } catch (const TQRError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts and pictures need the application object; no screen is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TQRPreparedReport report;
  report.Title = QStringLiteral("before");
  if (!read(report, bytes)) {
    if (report.Title != QStringLiteral("before") || report.PageCount() != 0) __builtin_trap();
    return 0;
  }
  const QByteArray once = written(report);
  TQRPreparedReport back;
  if (!read(back, once)) __builtin_trap();
  if (written(back) != once) __builtin_trap();
  return 0;
}
