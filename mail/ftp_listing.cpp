#include "mail/ftp_listing.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "common/codec.h"

namespace {

// "MM-DD-YY  HH:MMAM" (or a four-digit year, or a 24-hour time), then "<DIR>" or a size.
const QRegularExpression& dosLine() {
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{1,2})-(\d{1,2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|<dir>|\d+)\s+(.+)$)"));
  return re;
}

// Permissions, links, owner, group, size, month, day, time or year, then one blank and the
// name. Some servers leave out the group; the size is the last number before the month.
const QRegularExpression& unixLine() {
  static const QRegularExpression re(QStringLiteral(
      R"(^([-dlcbps])[-rwxsStTlL+.@]{9,10}\s+\d+\s+(?:\S+\s+){1,2}?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
  return re;
}

}  // namespace

bool ParseFtpListLine(const QString& line, FtpListEntry& entry) {
  QString text = line;
  while (text.endsWith(u'\r') || text.endsWith(u'\n')) text.chop(1);
  if (const auto m = dosLine().match(text); m.hasMatch()) {
    entry = FtpListEntry{};
    const QString what = m.captured(7);
    if (what.compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0) {
      entry.Type = FtpListEntry::Directory;
    } else {
      entry.Type = FtpListEntry::File;
      entry.Size = what.toLongLong();
    }
    entry.Name = m.captured(8);
    return true;
  }
  if (const auto m = unixLine().match(text); m.hasMatch()) {
    entry = FtpListEntry{};
    const QChar kind = m.captured(1).at(0);
    entry.Type = kind == u'-' ? FtpListEntry::File : kind == u'd' ? FtpListEntry::Directory : FtpListEntry::Other;
    if (entry.Type == FtpListEntry::File) entry.Size = m.captured(2).toLongLong();
    entry.Name = m.captured(6);
    // A link names its target after " -> ".
    if (kind == u'l') {
      const qsizetype arrow = entry.Name.indexOf(QLatin1String(" -> "));
      if (arrow > 0) entry.Name.truncate(arrow);
    }
    return true;
  }
  return false;
}

QList<FtpListEntry> ParseFtpListing(const QByteArray& listing) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(listing);
  if (utf8.hasError()) text = win1251::toUnicode(listing);
  QList<FtpListEntry> out;
  for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
    FtpListEntry e;
    if (ParseFtpListLine(line, e)) out.append(e);
  }
  return out;
}

bool IsPlainFtpName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
         !name.contains(u'\\') && !name.contains(QChar(0));
}
