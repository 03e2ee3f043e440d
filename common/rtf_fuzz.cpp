// Fuzz target: any bytes as the rich-text body of a treasury message. Whatever the reader
// takes, the document holds text only it can show again: reading the same bytes twice gives
// the same text.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/rtf_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts and colours need the application object; no screen is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument first;
  const bool read = LoadRtf(first, rtf);
  if (!read && !first.isEmpty()) __builtin_trap();
  QTextDocument second;
  LoadRtf(second, rtf);
  if (first.toPlainText() != second.toPlainText()) __builtin_trap();
  return 0;
}
