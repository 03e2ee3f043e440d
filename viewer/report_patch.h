#pragma once
// The correction of a prepared report file before the report engine loads its pages.
#include <QString>

namespace lumbrel {

// Walks the file's zero-terminated runs of bytes up to ten bytes before its end and, in each
// run longer than 7 bytes, replaces every occurrence of the two single-precision numbers
// 16.666666 and 22.222221 (55 55 85 41 1C C7 B1 41) by 27.447916 and 27.407408
// (55 95 DB 41 5F 42 DB 41), in place. False when the file cannot be read or written.
bool PatchReportFile(const QString& fileName);

}  // namespace lumbrel
