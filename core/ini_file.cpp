#include "core/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/codec.h"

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

// Read without changing it, since umask() would briefly change it for every thread.
mode_t processUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
  return 022;
}

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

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
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.refresh();
  const QStringList before = s.lines;
  qsizetype h = s.findSection(section);
  if (h < 0) {
    while (!s.lines.isEmpty() && trimBlanks(s.lines.back()).isEmpty()) s.lines.removeLast();
    if (!s.lines.isEmpty()) s.lines.append(QString());
    s.lines.append(u'[' + section + u']');
    s.lines.append(key + u'=' + value);
  } else {
    Parsed p;
    const qsizetype k = s.findKey(h, key, &p);
    if (k >= 0) {
      s.lines[k] = p.name + u'=' + value;
    } else {
      // After the section's last entry, before the blank lines that separate it from the next.
      qsizetype at = s.sectionEnd(h);
      while (at > h + 1 && trimBlanks(s.lines[at - 1]).isEmpty()) --at;
      s.lines.insert(at, key + u'=' + value);
    }
  }
  try {
    s.save();
  } catch (...) {
    s.lines = before;
    throw;
  }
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
  s.refresh();
  const qsizetype h = s.findSection(section);
  if (h < 0) return;
  const qsizetype k = s.findKey(h, key);
  if (k < 0) return;
  const QStringList before = s.lines;
  s.lines.removeAt(k);
  try {
    s.save();
  } catch (...) {
    s.lines = before;
    throw;
  }
}

void IniFile::EraseSection(const QString& section) {
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.refresh();
  const qsizetype h = s.findSection(section);
  if (h < 0) return;
  const QStringList before = s.lines;
  s.lines.remove(h, s.sectionEnd(h) - h);
  try {
    s.save();
  } catch (...) {
    s.lines = before;
    throw;
  }
}

void IniFile::RenameSection(const QString& section, const QString& newName) {
  QMutexLocker lock(&shared_->mutex);
  Shared& s = *shared_;
  s.refresh();
  const qsizetype h = s.findSection(section);
  if (h < 0) return;
  const QStringList before = s.lines;
  s.lines[h] = u'[' + newName + u']';
  try {
    s.save();
  } catch (...) {
    s.lines = before;
    throw;
  }
}

void IniFile::ReplaceContent(const QByteArray& bytes) {
  QMutexLocker lock(&shared_->mutex);
  WriteFileAtomically(fileName_, bytes);
  shared_->everLoaded = false;
}

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
  const QFileInfo target(fileName);
  const QString folder = target.absolutePath();
  const QByteArray nativeTarget = QFile::encodeName(target.absoluteFilePath());
  auto fail = [&](int code) {
    throw IniFileError(QStringLiteral("Невозможно записать файл %1: %2").arg(QDir::toNativeSeparators(target.absoluteFilePath()), errnoText(code)));
  };

  mode_t mode = 0;
  struct stat st {};
  if (::stat(nativeTarget.constData(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode = 0666 & ~processUmask();
  }

  // A hidden name with a trailing marker, so that no folder mask of the program matches it.
  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const QString name = QStringLiteral("%1/.%2.%3~").arg(folder, target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    tempName = QFile::encodeName(name);
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) fail(errno);
  }
  if (fd < 0) fail(EEXIST);

  auto abandon = [&](int code) {
    ::close(fd);
    ::unlink(tempName.constData());
    fail(code);
  };
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    p += n;
    left -= n;
  }
  if (::fchmod(fd, mode) != 0) abandon(errno);
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int code = errno;
    ::unlink(tempName.constData());
    fail(code);
  }
  if (::rename(tempName.constData(), nativeTarget.constData()) != 0) {
    const int code = errno;
    ::unlink(tempName.constData());
    fail(code);
  }
  const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}
