#pragma once
// The print server's read-only settings file reader: sections in square brackets,
// sub-sections in braces, ";" comment lines, the whole file kept in memory. Its rules differ
// from the main program's settings files (the first of two equal headers wins, one pair of
// quotes is stripped from a value), hence a class of its own.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace brinly {

class TPellidorIniFile {
 public:
  // Reads the file at once (windows-1251 text); raises EFOpenError when it cannot be opened.
  // No file name gives no sections.
  explicit TPellidorIniFile(const QString& fileName = {});

  const QString& fileName() const { return fileName_; }
  // The names of the bracketed sections, sorted without regard to letter case.
  const QStringList& sectionNames() const { return sectionNames_; }

  // The first setting of that name in that section (both compared without regard to letter
  // case), trimmed; an empty value or a missing one gives Default. Then one pair of equal
  // quotes (" or ') around the value is removed, so "" reads as an empty text.
  QString ReadString(const QString& section, const QString& name, const QString& defaultValue) const;

 private:
  struct Section {
    QString name;
    QStringList lines;
  };
  const Section* find(const QString& name) const;

  QString fileName_;
  std::vector<std::unique_ptr<Section>> sections_;
  QStringList sectionNames_;
};

// The text after the first "=" of the first line whose text before its first "=", trimmed,
// equals the name without regard to letter case; empty when there is none.
QString GetValueByName(const QStringList& lines, const QString& name);

// The lines of a windows-1251 text file, read while other programs may read and write it.
// Raises EFOpenError when the file cannot be opened.
QStringList LoadStringsShared(const QString& fileName);

}  // namespace brinly
