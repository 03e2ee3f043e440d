#pragma once
// Conversion of office files through LibreOffice without a window. The converter runs with a
// profile of this process's own, so that a LibreOffice the user has open does not take the
// job (and return without a file), and the fresh profile's defaults keep a document's macros
// from running. Each run writes into a folder of its own; at the time-out the converter is
// ended with everything it started.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/clock.h"

namespace brinly {

class OfficeConverter {
 public:
  static inline const QString kDefaultProgram = QStringLiteral("/usr/bin/soffice");
  static constexpr int kDefaultTimeoutMs = 120'000;
  // The import filter that reads a text file as windows-1251.
  static inline const QString kText1251Filter = QStringLiteral("Text (encoded):MS_1251");

  QString Program = kDefaultProgram;
  int TimeoutMs = kDefaultTimeoutMs;
  // Runs on every wait slice while the converter runs (tests look around then).
  std::function<void()> WhileRunning;

  void SetClock(const Clock* clock) { clock_ = clock ? clock : &SystemClock::instance(); }

  // The file converted to the format ("pdf", "docx"), read with the import filter when one is
  // given. None when the converter cannot be started, ends without a file, or is ended at the
  // time-out; started, when asked for, tells whether it could be started at all. Raises
  // EJobInterrupted, the converter ended with everything it started, once the print server's
  // jobs are interrupted (print_jobs.h).
  std::optional<QByteArray> Convert(const QString& path, const QString& format, const QString& importFilter = {},
                                    bool* started = nullptr) const;

  // The process's profile folder: made on first use, removed when the process ends.
  static QString ProfileFolder();

 private:
  const Clock* clock_ = &SystemClock::instance();
};

}  // namespace brinly
