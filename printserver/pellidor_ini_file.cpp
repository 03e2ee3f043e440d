#include "printserver/pellidor_ini_file.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "common/codec.h"
#include "common/file_errors.h"

namespace brinly {

QStringList LoadStringsShared(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(fileName, file.errorString());
  const QString text = win1251::toUnicode(file.readAll());
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  // A final line break ends the last line; it does not start another.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString GetValueByName(const QStringList& lines, const QString& name) {
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (AnsiSameText(line.left(eq).trimmed(), name)) return line.mid(eq + 1);
  }
  return {};
}

TPellidorIniFile::TPellidorIniFile(const QString& fileName) : fileName_(fileName) {
  if (fileName.isEmpty()) return;
  const QStringList lines = LoadStringsShared(fileName);
  // Lines before the first header belong to the section without a name.
  auto current = std::make_unique<Section>();
  Section* target = current.get();
  sections_.push_back(std::move(current));
  std::unique_ptr<Section> discarded;  // the lines of a header seen before
  QString bracketed;
  const auto open = [&](const QString& name) {
    if (find(name)) {
      discarded = std::make_unique<Section>();
      target = discarded.get();
      return;
    }
    sections_.push_back(std::make_unique<Section>(Section{name, {}}));
    target = sections_.back().get();
  };
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      bracketed = line.mid(1, line.size() - 2).trimmed();
      const bool known = std::any_of(sectionNames_.cbegin(), sectionNames_.cend(),
                                     [&](const QString& s) { return AnsiSameText(s, bracketed); });
      if (!known) sectionNames_.append(bracketed);
      open(bracketed);
    } else if (line.startsWith(u'{') && line.endsWith(u'}')) {
      open(bracketed + u'.' + line.mid(1, line.size() - 2).trimmed());
    } else {
      target->lines.append(raw);
    }
  }
  std::sort(sectionNames_.begin(), sectionNames_.end(),
            [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
}

const TPellidorIniFile::Section* TPellidorIniFile::find(const QString& name) const {
  for (const auto& s : sections_)
    if (AnsiSameText(s->name, name)) return s.get();
  return nullptr;
}

QString TPellidorIniFile::ReadString(const QString& section, const QString& name, const QString& defaultValue) const {
  const Section* s = find(section);
  if (!s) return defaultValue;
  for (const QString& line : s->lines) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || !AnsiSameText(line.left(eq).trimmed(), name)) continue;
    QString value = line.mid(eq + 1).trimmed();
    if (value.isEmpty()) return defaultValue;
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first) value = value.mid(1, value.size() - 2);
    return value;
  }
  return defaultValue;
}

}  // namespace brinly
