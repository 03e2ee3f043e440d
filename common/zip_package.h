#pragma once
// The parts of a package: a ZIP archive such as an office suite's workbook or document. Parts
// are listed, read, replaced, added and removed by name; saving writes the archive anew under a
// temporary name in the target's folder and renames it into place. Parts that were not
// replaced keep their compressed bytes exactly as they were.
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A file that is no readable package, or a package that cannot be written.
class PackageError : public std::runtime_error {
 public:
  explicit PackageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

class ZipPackage {
 public:
  // The largest part that is unpacked: far above any real sheet, so that a damaged or hostile
  // archive cannot claim all memory.
  static constexpr qint64 kPartLimit = qint64(1) << 30;

  // Reads the archive; raises PackageError for a file that cannot be read or is no ZIP archive.
  explicit ZipPackage(const QString& path);
  static ZipPackage FromBytes(const QByteArray& bytes, const QString& name = {});
  ~ZipPackage();
  ZipPackage(ZipPackage&& other) noexcept;
  ZipPackage& operator=(ZipPackage&&) = delete;
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // The parts in the archive's order, then the added ones in the order they were added.
  QStringList PartNames() const;
  bool HasPart(const QString& name) const;
  // The part as it stands now (replaced or as it was); raises PackageError when there is none.
  QByteArray ReadPart(const QString& name) const;
  // The last bytes of a part as it stands, read through the part without keeping it whole (its
  // CRC is checked); raises PackageError as ReadPart does.
  QByteArray ReadPartTail(const QString& name, qsizetype bytes) const;
  // Replaces the part, or adds it when there is none.
  void WritePart(const QString& name, const QByteArray& bytes);
  void RemovePart(const QString& name);
  bool IsChanged() const { return !written_.isEmpty() || !removed_.isEmpty(); }

  // Replaced and added parts are deflated at this level (1 fastest to 9 smallest).
  void SetCompressionLevel(int level) { level_ = level; }

  // The archive with the changes.
  QByteArray ToBytes() const;
  // Writes ToBytes() to the path by a temporary name in its folder and a rename.
  void SaveAs(const QString& path) const;

 private:
  ZipPackage() = default;
  void open();
  qint64 indexOf(const QString& name) const;

  QString name_;  // for the messages
  QByteArray original_;
  struct zip* archive_ = nullptr;
  QStringList names_;
  QMap<QString, QByteArray> written_;
  QStringList added_;
  QSet<QString> removed_;
  int level_ = 1;
};
