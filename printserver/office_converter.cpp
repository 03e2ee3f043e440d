#include "printserver/office_converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "common/process.h"
#include "printserver/print_jobs.h"

namespace brinly {

namespace {

constexpr int kSliceMs = 100;
// How long a converter ended because the print server ends gets before it is killed.
constexpr int kInterruptedGraceMs = 1000;

QString temporaryTemplate(const QString& name) { return QDir::tempPath() + u'/' + name + QStringLiteral("-XXXXXX"); }

}  // namespace

QString OfficeConverter::ProfileFolder() {
  static QTemporaryDir profile(temporaryTemplate(QStringLiteral("brinly-office-profile")));
  return profile.path();
}

std::optional<QByteArray> OfficeConverter::Convert(const QString& path, const QString& format,
                                                   const QString& importFilter, bool* started) const {
  if (started) *started = false;
  if (JobsInterrupted()) throw EJobInterrupted();
  QTemporaryDir out(temporaryTemplate(QStringLiteral("brinly-office")));
  if (!out.isValid()) return std::nullopt;
  QStringList arguments = {QStringLiteral("--headless"),
                           QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(ProfileFolder()).toString(QUrl::FullyEncoded)};
  if (!importFilter.isEmpty()) arguments << QStringLiteral("--infilter=") + importFilter;
  arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << out.path()
            << QFileInfo(path).absoluteFilePath();

  const QDateTime deadline = clock_->now().addMSecs(TimeoutMs);
  bool ended = false, interrupted = false;
  const ProcessResult result =
      Processes().runInOwnGroupAndWait(Program, arguments, kSliceMs, [&](qint64 pid) {
        if (WhileRunning) WhileRunning();
        if (ended) return;
        if (JobsInterrupted()) {
          Processes().endProcess(pid, true, kInterruptedGraceMs);
          ended = interrupted = true;
        } else if (clock_->now() >= deadline) {
          Processes().endProcess(pid, true);
          ended = true;
        }
      });
  if (started) *started = result.started;
  // The folder of this run goes with the exception.
  if (interrupted) throw EJobInterrupted();
  if (!result.started || ended) return std::nullopt;

  const QFileInfoList files = QDir(out.path()).entryInfoList(QDir::Files);
  for (const QFileInfo& file : files) {
    if (file.suffix().compare(format, Qt::CaseInsensitive) != 0) continue;
    QFile converted(file.absoluteFilePath());
    if (converted.open(QIODevice::ReadOnly)) return converted.readAll();
  }
  return std::nullopt;
}

}  // namespace brinly
