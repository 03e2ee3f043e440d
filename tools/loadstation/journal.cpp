#include "tools/loadstation/journal.h"

#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace loadstation {

QString JournalLine::Value(const QString& key) const {
  const QString head = key + u'=';
  for (const QString& part : detail.split(u' ', Qt::SkipEmptyParts))
    if (part.startsWith(head)) return part.mid(head.size());
  return {};
}

Journal::Journal(const QString& path) {
  fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

void Journal::Write(const QString& step, int doc, const QString& result, qint64 ms, const QString& detail) {
  if (fd_ < 0) return;
  QString clean = detail;
  clean.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
  const QByteArray line = QStringList{QString::number(QDateTime::currentMSecsSinceEpoch()), step, QString::number(doc), result,
                                      QString::number(ms), clean}
                              .join(u'\t')
                              .toUtf8() +
                          '\n';
  const char* p = line.constData();
  qsizetype left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, size_t(left));
    if (n <= 0) return;
    p += n;
    left -= n;
  }
  ::fsync(fd_);
}

QList<JournalLine> ReadJournal(const QString& path, const QString& station) {
  QList<JournalLine> lines;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return lines;
  QList<QByteArray> raws = f.readAll().split('\n');
  raws.removeLast();  // after the last line break: nothing, or a line cut short
  for (const QByteArray& raw : raws) {
    const QStringList parts = QString::fromUtf8(raw).split(u'\t');
    if (parts.size() < 6) continue;
    JournalLine l;
    l.at = parts[0].toLongLong();
    l.step = parts[1];
    l.doc = parts[2].toInt();
    l.result = parts[3];
    l.ms = parts[4].toLongLong();
    l.detail = parts.mid(5).join(u'\t');
    l.station = station;
    lines << l;
  }
  return lines;
}

}  // namespace loadstation
