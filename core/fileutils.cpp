#include "core/fileutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/process.h"
#include "common/strutils.h"
#include "orvane_version.h"

int CopyRetryCount = 3;
int SafeCopyRetryCount = 3;
bool VerifyCopy = true;
int WaitTimeoutMs = 100;
bool WaitProcessMessages = true;
std::function<void(qint64)> OnWaitProcess;
std::function<void(int)> OnCopyProgress;
thread_local int FileLastError = 0;

namespace {

constexpr std::size_t kBlock = 8192;

CompareFilesFunc& compareHook() {
  static CompareFilesFunc hook;
  return hook;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    data += w;
    n -= std::size_t(w);
  }
  return true;
}

ssize_t readBlock(int fd, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += std::size_t(r);
  }
  return ssize_t(got);
}

[[noreturn]] void raiseFor(int code, const QString& file) {
  FileLastError = code;
  throw EWinAPIError::ForFile(code, file);
}

// One attempt of CopyFileSafe into the temporary file; raises on a system failure and then
// leaves no temporary file behind.
void copyOnce(const QString& source, const QString& target, const QString& temp, std::vector<char>& buffer) {
  Fd in, out;
  in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) raiseFor(errno, source);
  DeleteFileForce(target);
  DeleteFileForce(temp);
  out.fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) raiseFor(errno, target);
  auto fail = [&](int code, const QString& file) {
    in.close();
    out.close();
    ::unlink(native(temp).constData());
    raiseFor(code, file);
  };
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) fail(errno, source);
  const qint64 size = st.st_size;
  qint64 copied = 0;
  for (;;) {
    const ssize_t n = readBlock(in.fd, buffer.data(), buffer.size());
    if (n < 0) fail(errno, source);
    if (n > 0 && !writeAll(out.fd, buffer.data(), std::size_t(n))) fail(errno, target);
    copied += n;
    if (OnCopyProgress) OnCopyProgress(size > 0 ? int(copied * 100 / size) : 100);
    if (std::size_t(n) < buffer.size()) break;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(out.fd, times) != 0) fail(errno, target);
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) fail(errno, target);
}

}  // namespace

// Beside the target, so that the rename stays on one file system.
QString CopyTemporaryName(const QString& target) {
  const QFileInfo fi(target);
  return fi.dir().filePath(u'.' + fi.fileName() + QStringLiteral(".~copy"));
}

bool IsTemporaryFileName(const QString& fileName) {
  static const QRegularExpression written(QStringLiteral("^\\..+\\.[0-9a-f]{8}~$"));
  const QString name = QFileInfo(fileName).fileName();
  if (!name.startsWith(u'.')) return false;
  return (name.size() > 7 && name.endsWith(QStringLiteral(".~copy"))) || written.match(name).hasMatch();
}

CompareFilesFunc SetCompareFilesHook(CompareFilesFunc hook) {
  CompareFilesFunc previous = compareHook();
  compareHook() = std::move(hook);
  return previous;
}

bool CompareFiles(const QString& source, const QString& copy) {
  Fd a, b;
  a.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
  b.fd = ::open(native(copy).constData(), O_RDONLY | O_CLOEXEC);
  if (a.fd < 0 || b.fd < 0) return false;
  std::vector<char> ba(kBlock), bb(kBlock);
  for (;;) {
    const ssize_t na = readBlock(a.fd, ba.data(), kBlock);
    const ssize_t nb = readBlock(b.fd, bb.data(), kBlock);
    if (na < 0 || nb < 0 || na != nb) return false;
    if (std::memcmp(ba.data(), bb.data(), std::size_t(na)) != 0) return false;
    if (std::size_t(na) < kBlock) return true;
  }
}

int CopyFileSafe(const QString& source, const QString& target) {
  std::vector<char> buffer(kBlock);
  const QString temp = CopyTemporaryName(target);
  int result = 9;
  for (int attempt = 0; attempt < std::max(1, SafeCopyRetryCount) && result == 9; ++attempt) {
    copyOnce(source, target, temp, buffer);
    result = 0;
    if (VerifyCopy) {
      const bool same = compareHook() ? compareHook()(source, temp) : CompareFiles(source, temp);
      if (!same) result = 9;
    }
  }
  if (result == 9) {
    // An unverified copy must not stay where the mail listeners could take it for a packet.
    ::unlink(native(temp).constData());
    FileLastError = 0;
    return 9;
  }
  struct stat st {};
  if (::stat(native(source).constData(), &st) != 0) {
    const int code = errno;
    ::unlink(native(temp).constData());
    raiseFor(code, source);
  }
  if (::chmod(native(temp).constData(), st.st_mode & 07777) != 0 ||
      ::rename(native(temp).constData(), native(target).constData()) != 0) {
    const int code = errno;
    ::unlink(native(temp).constData());
    raiseFor(code, target);
  }
  FileLastError = 0;
  return 0;
}

namespace {
// A plain copy through a temporary name; 0 or errno.
int copyPlain(const QString& source, const QString& target) {
  Fd in, out;
  in.fd = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return errno;
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return errno;
  const QString temp = CopyTemporaryName(target);
  ::unlink(native(temp).constData());
  out.fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) return errno;
  std::vector<char> buffer(64 * 1024);
  int code = 0;
  for (;;) {
    const ssize_t n = readBlock(in.fd, buffer.data(), buffer.size());
    if (n < 0 || (n > 0 && !writeAll(out.fd, buffer.data(), std::size_t(n)))) {
      code = errno;
      break;
    }
    if (n == 0) break;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!code && ::futimens(out.fd, times) != 0) code = errno;
  if (!code && ::fchmod(out.fd, st.st_mode & 07777) != 0) code = errno;
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (!code && closed != 0) code = errno;
  if (!code && ::rename(native(temp).constData(), native(target).constData()) != 0) code = errno;
  if (code) ::unlink(native(temp).constData());
  return code;
}
}  // namespace

int CopyFileRetry(const QString& source, const QString& target) {
  int code = 0;
  for (int attempt = 0; attempt < std::max(1, CopyRetryCount); ++attempt) {
    code = copyPlain(source, target);
    if (code == 0) return 0;
  }
  throw EWinAPIError::ForFiles(code, source, target);
}

namespace {
[[noreturn]] void raiseWriteError(int code, const QString& file) {
  throw EWinAPIError(code, QStringLiteral("Невозможно записать файл %1: %2").arg(QDir::toNativeSeparators(file), SysErrorMessage(code)));
}

// Read without changing it, since umask() would briefly change it for every thread.
mode_t processUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
  return 022;
}

// The hidden name WriteFileAtomically writes under: a random part and a trailing marker, so
// that no folder mask of the program matches it.
QString writeTemporaryName(const QFileInfo& target, quint32 random) {
  return QStringLiteral("%1/.%2.%3~").arg(target.absolutePath(), target.fileName(), QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0')));
}
}  // namespace

QString FileWriteTarget(const QString& fileName) {
  QString path = QFileInfo(fileName).absoluteFilePath();
  // The system's own limit of links followed in one path.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    QByteArray link(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(native(path).constData(), link.data(), size_t(link.size()));
    if (n < 0) raiseWriteError(errno, fileName);
    link.truncate(n);
    const QString to = QFile::decodeName(link);
    path = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : QFileInfo(path).absolutePath() + u'/' + to);
  }
  raiseWriteError(ELOOP, fileName);
}

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes, WriteDurability durability) {
  const QFileInfo target(FileWriteTarget(fileName));
  const QString targetPath = target.absoluteFilePath();
  const QByteArray nativeTarget = native(targetPath);
  auto fail = [&](int code) { raiseWriteError(code, targetPath); };

  mode_t mode = 0;
  struct stat st {};
  if (::stat(nativeTarget.constData(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode = 0666 & ~processUmask();
  }

  QByteArray tempName;
  Fd out;
  for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
    tempName = native(writeTemporaryName(target, QRandomGenerator::global()->generate()));
    out.fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0 && errno != EEXIST) fail(errno);
  }
  if (out.fd < 0) fail(EEXIST);

  auto abandon = [&](int code) {
    out.close();
    ::unlink(tempName.constData());
    fail(code);
  };
  if (!writeAll(out.fd, bytes.constData(), std::size_t(bytes.size()))) abandon(errno);
  if (::fchmod(out.fd, mode) != 0) abandon(errno);
  if (durability == WriteDurability::Synced && ::fsync(out.fd) != 0) abandon(errno);
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) abandon(errno);
  if (::rename(tempName.constData(), nativeTarget.constData()) != 0) abandon(errno);
  if (durability == WriteDurability::Unsynced) return;
  Fd folder;
  folder.fd = ::open(native(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd >= 0) ::fsync(folder.fd);
}

void RemoveStaleWriteTemporaries(const QString& fileName) {
  const QFileInfo target(FileWriteTarget(fileName));
  const QRegularExpression temporary(QStringLiteral("^\\.%1\\.[0-9a-f]{8}~$").arg(QRegularExpression::escape(target.fileName())));
  const QDir folder(target.absolutePath());
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (temporary.match(name).hasMatch()) ::unlink(native(folder.filePath(name)).constData());
}

QString WriteLockFileName(const QString& fileName) {
  const QFileInfo target(FileWriteTarget(fileName));
  return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".lock");
}

AdvisoryFileLock::AdvisoryFileLock(const QString& lockFileName, Mode mode) {
  const QByteArray path = native(lockFileName);
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // Another user's lock file may be read-only to us; a lock on it works the same.
  if (fd < 0 && errno == EACCES) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raiseFor(errno, lockFileName);
  while (::flock(fd, mode == Wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK && mode == DontWait) return;
    raiseFor(code, lockFileName);
  }
  fd_ = fd;
}

AdvisoryFileLock::~AdvisoryFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

namespace {
QRegularExpression maskExpression(const QString& mask) {
  // "*.*" means every name, as the callers' masks were written for.
  const QString m = (mask.isEmpty() || mask == QStringLiteral("*.*")) ? QStringLiteral("*") : mask;
  return QRegularExpression(QRegularExpression::wildcardToRegularExpression(m),
                            QRegularExpression::CaseInsensitiveOption);
}
bool matchesMask(const QRegularExpression& re, const QString& name) {
  return re.match(name).hasMatch();
}
}  // namespace

int CopyFolderFiles(const QString& sourceDir, const QString& targetDir, const QString& mask,
                    const std::function<bool(const QString&)>& filter) {
  const QRegularExpression re = maskExpression(mask);
  const QFileInfoList entries =
      QDir(sourceDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  int last = 0;
  for (const QFileInfo& fi : entries) {
    if (!matchesMask(re, fi.fileName())) continue;
    if (IsTemporaryFileName(fi.fileName())) continue;  // a file still being written
    if (filter && !filter(fi.filePath())) continue;
    const QString target = QDir(targetDir).filePath(fi.fileName());
    try {
      CopyFileRetry(fi.filePath(), target);
    } catch (const EWinAPIError& e) {
      last = e.ErrorCode();
      continue;
    }
    // The copy keeps the source's modification time: whoever waits for files to settle
    // judges the source's age, not the moment of the copy.
    struct stat st {};
    if (::stat(native(fi.filePath()).constData(), &st) == 0) {
      const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
      ::utimensat(AT_FDCWD, native(target).constData(), times, 0);
    }
  }
  return last;
}

int DeleteFileForce(const QString& fileName) {
  const QByteArray path = native(fileName);
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
    ::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR);
  if (::unlink(path.constData()) != 0) {
    FileLastError = errno;
    return FileLastError;
  }
  return 0;
}

int RunCommandWait(const QString& commandLine, int) {
  bool ok = false;
  const QStringList words = SplitCommandLine(commandLine, &ok);
  if (!ok || words.isEmpty()) raiseFor(EINVAL, commandLine.trimmed().section(u' ', 0, 0));
  const ProcessResult r = Processes().runAndWait(words.first(), words.mid(1), WaitTimeoutMs, [](qint64 pid) {
    if (OnWaitProcess) OnWaitProcess(pid);
    if (WaitProcessMessages) QCoreApplication::processEvents();
  });
  if (!r.started) raiseFor(r.error ? r.error : ENOENT, words.first());
  return r.exitCode;
}

QString ReceivedFileName(const QString& name) {
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  const QString base = name.mid(cut + 1);
  if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) return {};
  return base;
}

QString IncludeSlash(const QString& path) {
  const QString p = path.trimmed();
  return p.isEmpty() ? p : AddTrailingChar(p, u'/');
}

QString AddBackslash(const QString& path) { return AddTrailingChar(path, u'/'); }

QString FileNameBeforeDot(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

QString FileNameNoExt(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {};
  const qsizetype first = name.indexOf(name.mid(dot));
  return name.left(first);
}

QString GetAppProductName() {
  const QString product = QStringLiteral(ORVANE_PRODUCT_NAME).trimmed();
  if (!product.isEmpty()) return product;
  return FileNameBeforeDot(QCoreApplication::applicationFilePath());
}

quint16 BuildNumberOf(const QString& version) {
  const QStringList parts = version.split(u'.');
  return parts.size() >= 4 ? quint16(parts[3].toUInt()) : 0;
}

quint16 ExeBuildNumber() { return BuildNumberOf(QStringLiteral(ORVANE_VERSION_TEXT)); }

bool CanOpenExclusive(const QString& fileName) {
  Fd f;
  f.fd = ::open(native(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) return false;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::flock(f.fd, LOCK_EX | LOCK_NB) == 0;
}

bool IsUserAdmin() { return ::geteuid() == 0; }

void RunElevated(const QString& fileName, const QString& parameters) {
  const QFileInfo fi(fileName);
  QStringList args{fi.absoluteFilePath()};
  args += SplitCommandLine(parameters);
  Processes().startDetached(QStringLiteral("pkexec"), args, fi.absolutePath(), nullptr);
}

QString SpecialFolderPath(int csidl) {
  QString path;
  switch (csidl) {
    case 0:
    case 16: path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case 5: path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case 26:
    case 28: path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); break;
    case 35: path = QStringLiteral("/var/lib"); break;
    case 40: path = QDir::homePath(); break;
    default: break;
  }
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

QString AppDataFolder() { return AddBackslash(SpecialFolderPath(26)); }

QString AppDataSubFolder(const QString& name) { return AddBackslash(AppDataFolder() + name); }

QString UniqueFileName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString folder = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString base = dot < 0 ? name : name.left(dot);
  const QString ext = dot < 0 ? QString() : name.mid(dot);
  for (int n = 1;; ++n) {
    const QString candidate = folder + base + QString::number(n) + ext;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

TFindFile::TFindFile(QObject* parent) : QObject(parent) {}

void TFindFile::SetDirectory(const QString& directory) {
  if (directory.isEmpty()) return;
  directory_ = AddTrailingChar(directory, u'/');
}

void TFindFile::SetActive(bool active) {
  if (!active || active_) return;
  active_ = true;
  try {
    Execute();
  } catch (...) {
    active_ = false;
    throw;
  }
  active_ = false;
}

void TFindFile::Execute() {
  // Entries with one of these kinds are left out unless the search asks for it; read-only
  // and archive entries are always found. The mask belongs to this search alone.
  const int excluded = ~Attributes & (ffHidden | ffSystem | ffVolumeID | ffDirectory);
  files_.clear();
  subDirectories_.clear();
  TotalSize = 0;
  FolderCount = 0;
  FileCount = 0;
  Abort = false;
  if (BeforeExecute) BeforeExecute(this);
  if (!directory_.isEmpty()) {
    if (Recurse) searchTree(directory_, excluded);
    else searchFolder(directory_, excluded);
  }
  if (AfterExecute) AfterExecute(this);
}

void TFindFile::searchFolder(const QString& folder, int excluded) {
  const QString path = AddTrailingChar(folder, u'/');
  subDirectories_.append(path);
  if (OnNewPath) OnNewPath(this, path, Abort);
  if (Abort) return;
  const QRegularExpression re = maskExpression(Filter);
  const QFileInfoList entries = QDir(path).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
  for (const QFileInfo& fi : entries) {
    if (!matchesMask(re, fi.fileName())) continue;
    int attrs = 0;
    if (fi.isDir()) attrs |= ffDirectory;
    else if (!fi.isFile()) attrs |= ffSystem;
    else attrs |= ffArchive;
    if (fi.fileName().startsWith(u'.')) attrs |= ffHidden;
    if (!fi.isWritable()) attrs |= ffReadOnly;
    if (attrs & excluded) continue;
    // Folders count as size 0, so that they are skipped like empty files.
    const qint64 size = fi.isDir() ? 0 : fi.size();
    if (size <= 0) continue;
    files_.append(path + fi.fileName());
    if (attrs == ffDirectory) ++FolderCount;
    else ++FileCount;
    TotalSize += size;
    if (OnFind) OnFind(this, path + fi.fileName(), Abort);
    if (Abort) return;
  }
}

void TFindFile::searchTree(const QString& root, int excluded) {
  QStringList work{AddTrailingChar(root, u'/')};
  while (!work.isEmpty() && !Abort) {
    const QString first = work.first();
    const QStringList subs =
        QDir(first).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& s : subs) work.append(first + s + u'/');
    searchFolder(first, excluded);
    work.removeFirst();
  }
}
