#pragma once
// The version facts of a program file: its product name, copyright and version from the
// program's own version data (the generated version header stands in for a version
// resource, so only the program's own file has one), and the file's date and size.
#include <QDateTime>
#include <QObject>
#include <QString>

class TVersionInfo : public QObject {
  Q_OBJECT
 public:
  explicit TVersionInfo(QObject* owner = nullptr);

  QString FileName() const { return fileName_; }
  // Looks the file up and reads its version data.
  void SetFileName(const QString& fileName);
  bool Valid() const { return valid_; }

  // The value of the key in the version data; empty when there is none.
  QString GetVerValue(const QString& name) const;
  QString Comments() const { return GetVerValue(QStringLiteral("Comments")); }
  QString CompanyName() const { return GetVerValue(QStringLiteral("CompanyName")); }
  QString FileDescription() const { return GetVerValue(QStringLiteral("FileDescription")); }
  QString FileVersion() const { return GetVerValue(QStringLiteral("FileVersion")); }
  QString InternalName() const { return GetVerValue(QStringLiteral("InternalName")); }
  QString LegalCopyright() const { return GetVerValue(QStringLiteral("LegalCopyright")); }
  QString LegalTrademarks() const { return GetVerValue(QStringLiteral("LegalTrademarks")); }
  QString OriginalFilename() const { return GetVerValue(QStringLiteral("OriginalFilename")); }
  QString PrivateBuild() const { return GetVerValue(QStringLiteral("PrivateBuild")); }
  QString ProductName() const { return GetVerValue(QStringLiteral("ProductName")); }
  QString ProductVersion() const { return GetVerValue(QStringLiteral("ProductVersion")); }
  QString SpecialBuild() const { return GetVerValue(QStringLiteral("SpecialBuild")); }
  // The file's last change in the program's date and time format.
  QString VerFileDate() const;
  // Bytes; -1 when the file does not exist.
  qint64 FileSize() const;

 private:
  QString fileName_;
  bool valid_ = false;
  bool found_ = false;
  QDateTime modified_;
};
