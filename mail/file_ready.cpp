#include "mail/file_ready.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fileutils.h"

namespace {

// False only when the kernel says a writer holds the file open; a lease the kernel does not
// offer here (another owner without the lease right, a file system without leases) tells
// nothing and passes.
bool NoWriterHoldsFile(const QByteArray& path) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool free = true;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
  else
    free = errno != EAGAIN && errno != EBUSY;
  ::close(fd);
  return free;
}

}  // namespace

bool IsMailFileReady(const QString& fileName, const Clock& clock) {
  if (IsTemporaryFileName(fileName)) return false;
  if (!CanOpenExclusive(fileName)) return false;
  const QByteArray path = QFile::encodeName(fileName);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) return false;
  const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  if (clock.now().toMSecsSinceEpoch() - modifiedMs < kMailFileQuietMs) return false;
  return NoWriterHoldsFile(path);
}
