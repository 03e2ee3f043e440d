#include "core/ui/version_info.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "common/format.h"
#include "core/app_settings.h"
#include "orvane_version.h"

TVersionInfo::TVersionInfo(QObject* owner) : QObject(owner) {}

void TVersionInfo::SetFileName(const QString& fileName) {
  fileName_ = fileName;
  const QFileInfo file(fileName);
  found_ = file.exists();
  if (!found_) return;
  modified_ = file.lastModified();
  const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  valid_ = !own.isEmpty() && file.canonicalFilePath() == own;
}

QString TVersionInfo::GetVerValue(const QString& name) const {
  if (!valid_) return {};
  const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const struct {
    const char* key;
    QString value;
  } values[] = {
      {"CompanyName", QStringLiteral(ORVANE_COMPANY_NAME)},
      {"FileDescription", QStringLiteral(ORVANE_FILE_DESCRIPTION)},
      {"FileVersion", QStringLiteral(ORVANE_VERSION_TEXT)},
      {"InternalName", QFileInfo(exe).completeBaseName()},
      {"LegalCopyright", QStringLiteral(ORVANE_LEGAL_COPYRIGHT)},
      {"OriginalFilename", exe},
      {"ProductName", QStringLiteral(ORVANE_PRODUCT_NAME)},
      {"ProductVersion", QStringLiteral(ORVANE_VERSION_TEXT)},
  };
  for (const auto& v : values)
    if (name == QLatin1String(v.key)) return v.value;
  return {};
}

QString TVersionInfo::VerFileDate() const {
  const QDateTime when = found_ ? modified_ : QFileInfo(fileName_).lastModified();
  return when.isValid() ? DateTimeToStr(when, AppFormatSettings) : QString();
}

qint64 TVersionInfo::FileSize() const {
  const QFileInfo file(fileName_);
  return file.exists() ? file.size() : -1;
}
