#include "core/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sys/stat.h>

#include "common/codec.h"
#include "common/logsink.h"
#include "core/fileutils.h"

IniFileError::IniFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

namespace {

struct Signature {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  qint64 mtimeNs = 0;
  bool operator==(const Signature&) const = default;
};

Signature statFile(const QByteArray& path) {
  struct stat st {};
  Signature s;
  if (::stat(path.constData(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

IniFileError writeError(const QString& fileName, const EWinAPIError& e) {
  return IniFileError(QStringLiteral("Невозможно записать файл %1: %2").arg(QDir::toNativeSeparators(fileName), SysErrorMessage(e.ErrorCode())));
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

QString unquote(const QString& v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) return v.mid(1, v.size() - 2);
  return v;
}

// One line of the file, as far as lookups care.
struct Parsed {
  enum Kind { Other, Section, Entry } kind = Other;
  QString name;   // section or key, trimmed
  QString value;  // trimmed, unquoted
};

Parsed parseLine(const QString& line) {
  Parsed p;
  const QString t = trimBlanks(line);
  if (t.isEmpty() || t.front() == u';') return p;
  if (t.front() == u'[') {
    const qsizetype close = t.indexOf(u']');
    p.kind = Parsed::Section;
    p.name = trimBlanks(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
    return p;
  }
  p.kind = Parsed::Entry;
  const qsizetype eq = t.indexOf(u'=');
  if (eq < 0) {
    p.name = t;
  } else {
    p.name = trimBlanks(QStringView(t).left(eq));
    p.value = unquote(trimBlanks(QStringView(t).mid(eq + 1)));
  }
  return p;
}

}  // namespace

// One file's lines, shared by every IniFile object on that file in this process.
struct IniFile::Shared {
  QString path;
  QByteArray nativePath;
  QMutex mutex;
  QStringList lines;
  QByteArray eol = "\r\n";
  Signature loaded;
  bool everLoaded = false;
  QString readError;

  void refresh() {
    const Signature now = statFile(nativePath);
    if (everLoaded && now == loaded) return;
    everLoaded = true;
    loaded = now;
    lines.clear();
    readError.clear();
    if (!now.exists) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      readError = f.errorString();
      loaded = Signature{};
      everLoaded = false;
      return;
    }
    const QByteArray bytes = f.readAll();
    eol = bytes.contains("\r\n") || !bytes.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");
    qsizetype start = 0;
    while (start < bytes.size()) {
      qsizetype end = bytes.indexOf('\n', start);
      if (end < 0) end = bytes.size();
      qsizetype stop = end;
      if (stop > start && bytes[stop - 1] == '\r') --stop;
      lines.append(win1251::toUnicode(bytes.constData() + start, stop - start));
      start = end + 1;
    }
  }

  // One change of the file: under its write lock, so that no other process writes between
  // the refresh, the change and the save; the refresh keeps what another process wrote. The
  // change returns false when it has nothing to write. When the save fails the lines stay as
  // they were and IniFileError is raised.
  template <class Change>
  void change(Change&& apply) {
    try {
      const AdvisoryFileLock lock(WriteLockFileName(path));
      refresh();
      const QStringList before = lines;
      if (!apply()) return;
      try {
        // Every writer holds the lock, so a temporary file seen now is one a killed write left.
        RemoveStaleWriteTemporaries(path);
        save();
      } catch (...) {
        lines = before;
        throw;
      }
    } catch (const EWinAPIError& e) {
      throw writeError(path, e);
    }
  }

  void save() {
    QByteArray bytes;
    for (const QString& l : lines) {
      bytes += win1251::fromUnicode(l);
      bytes += eol;
    }
    WriteFileAtomically(path, bytes);
    loaded = statFile(nativePath);
    everLoaded = true;
  }

  // Index of the first header of the section, or -1.
  qsizetype findSection(const QString& section) const {
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const Parsed p = parseLine(lines[i]);
      if (p.kind == Parsed::Section && AnsiSameText(p.name, section)) return i;
    }
    return -1;
  }

  // End of the section body that starts after header index h: the next header or the end.
  qsizetype sectionEnd(qsizetype h) const {
    for (qsizetype i = h + 1; i < lines.size(); ++i)
      if (parseLine(lines[i]).kind == Parsed::Section) return i;
    return lines.size();
  }

  qsizetype findKey(qsizetype h, const QString& key, Parsed* out = nullptr) const {
    const qsizetype end = sectionEnd(h);
    for (qsizetype i = h + 1; i < end; ++i) {
      Parsed p = parseLine(lines[i]);
      if (p.kind == Parsed::Entry && AnsiSameText(p.name, key)) {
        if (out) *out = std::move(p);
        return i;
      }
    }
    return -1;
  }
};

namespace {

QMutex registryMutex;
QHash<QString, std::weak_ptr<IniFile::Shared>>& registry() {
  static QHash<QString, std::weak_ptr<IniFile::Shared>> map;
  return map;
}

std::shared_ptr<IniFile::Shared> sharedFor(const QString& path) {
  QMutexLocker lock(&registryMutex);
  auto& map = registry();
  if (auto existing = map.value(path).lock()) return existing;
  auto fresh = std::make_shared<IniFile::Shared>();
  fresh->path = path;
  fresh->nativePath = QFile::encodeName(path);
  map.insert(path, fresh);
  return fresh;
}

}  // namespace

IniFile::IniFile(const QString& fileName)
    : fileName_(QFileInfo(fileName).absoluteFilePath()), shared_(sharedFor(fileName_)) {}

IniFile::~IniFile() = default;

QString IniFile::readError() const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  if (shared_->readError.isEmpty()) return {};
  return QStringLiteral("Невозможно прочитать файл настроек %1: %2").arg(QDir::toNativeSeparators(fileName_), shared_->readError);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  const qsizetype h = shared_->findSection(section);
  if (h < 0) return def;
  Parsed p;
  if (shared_->findKey(h, key, &p) < 0) return def;
  return p.value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const QString s = ReadString(section, key, QString()).trimmed();
  if (s.isEmpty()) return def;
  bool ok = false;
  int v = 0;
  if (s.startsWith(u'$'))
    v = s.mid(1).toInt(&ok, 16);
  else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = s.mid(2).toInt(&ok, 16);
  else
    v = s.toInt(&ok, 10);
  return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  if (!storable(section, key, value)) return;
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.change([&] {
    const qsizetype h = s.findSection(section);
    if (h < 0) {
      while (!s.lines.isEmpty() && trimBlanks(s.lines.back()).isEmpty()) s.lines.removeLast();
      if (!s.lines.isEmpty()) s.lines.append(QString());
      s.lines.append(u'[' + section + u']');
      s.lines.append(key + u'=' + value);
      return true;
    }
    Parsed p;
    const qsizetype k = s.findKey(h, key, &p);
    if (k >= 0) {
      // The value the key holds already leaves the file as it is.
      const QString line = p.name + u'=' + value;
      if (s.lines[k] == line) return false;
      s.lines[k] = line;
    } else {
      // After the section's last entry, before the blank lines that separate it from the next.
      qsizetype at = s.sectionEnd(h);
      while (at > h + 1 && trimBlanks(s.lines[at - 1]).isEmpty()) --at;
      s.lines.insert(at, key + u'=' + value);
    }
    return true;
  });
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::ReadSections() const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  QStringList out;
  for (const QString& l : shared_->lines) {
    const Parsed p = parseLine(l);
    if (p.kind == Parsed::Section) out.append(p.name);
  }
  return out;
}

QStringList IniFile::ReadSection(const QString& section) const {
  QStringList out;
  for (const QString& kv : ReadSectionValues(section)) out.append(kv.section(u'=', 0, 0));
  return out;
}

QStringList IniFile::ReadSectionValues(const QString& section) const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  QStringList out;
  const qsizetype h = shared_->findSection(section);
  if (h < 0) return out;
  const qsizetype end = shared_->sectionEnd(h);
  for (qsizetype i = h + 1; i < end; ++i) {
    const Parsed p = parseLine(shared_->lines[i]);
    if (p.kind == Parsed::Entry) out.append(p.name + u'=' + p.value);
  }
  return out;
}

bool IniFile::SectionExists(const QString& section) const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  return shared_->findSection(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  QMutexLocker lock(&shared_->mutex);
  shared_->refresh();
  const qsizetype h = shared_->findSection(section);
  return h >= 0 && shared_->findKey(h, key) >= 0;
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.change([&] {
    const qsizetype h = s.findSection(section);
    const qsizetype k = h < 0 ? -1 : s.findKey(h, key);
    if (k < 0) return false;
    s.lines.removeAt(k);
    return true;
  });
}

void IniFile::EraseSection(const QString& section) {
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.change([&] {
    const qsizetype h = s.findSection(section);
    if (h < 0) return false;
    s.lines.remove(h, s.sectionEnd(h) - h);
    return true;
  });
}

void IniFile::RenameSection(const QString& section, const QString& newName) {
  if (!storable(newName, QString(), QString())) return;
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.change([&] {
    const qsizetype h = s.findSection(section);
    if (h < 0) return false;
    s.lines[h] = u'[' + newName + u']';
    return true;
  });
}

void IniFile::ReplaceContent(const QByteArray& bytes) {
  QMutexLocker lock(&shared_->mutex);
  try {
    const AdvisoryFileLock fileLock(WriteLockFileName(fileName_));
    RemoveStaleWriteTemporaries(fileName_);
    WriteFileAtomically(fileName_, bytes);
  } catch (const EWinAPIError& e) {
    throw writeError(fileName_, e);
  }
  shared_->everLoaded = false;
}

bool IniFile::storable(const QString& section, const QString& key, const QString& value) const {
  auto breaks = [](const QString& t) { return t.contains(u'\n') || t.contains(u'\r'); };
  if (!breaks(section) && !breaks(key) && !breaks(value)) return true;
  auto oneLine = [](QString t) { return t.replace(u'\r', u' ').replace(u'\n', u' '); };
  // The line names the key, never its value: it may be a secret.
  const QString what = key.isEmpty() ? QStringLiteral("раздел [%1]").arg(oneLine(section))
                                     : QStringLiteral("ключ %1 раздела [%2]").arg(oneLine(key), oneLine(section));
  LogLine(QStringLiteral("В файл настроек %1 не записан %2: перевод строки файл настроек не хранит, осталось прежнее значение")
              .arg(QDir::toNativeSeparators(fileName_), what));
  return false;
}
