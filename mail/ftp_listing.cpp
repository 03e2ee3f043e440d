#include "mail/ftp_listing.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "common/codec.h"

namespace {

// "MM-DD-YY  HH:MMAM" (or a four-digit year, or a 24-hour time), then "<DIR>" or a size.
const QRegularExpression& dosLine() {
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{1,2})-(\d{1,2})-(\d{2}|\d{4})[ \t]+(\d{1,2}):(\d{2})[ \t]*([AaPp][Mm])?[ \t]+(<DIR>|<dir>|\d+)[ \t]+(.+)$)"));
  return re;
}

// Permissions, links, owner, group, size, month, day, time or year, then one blank and the
// name. Some servers leave out the group; the size is the last number before the month.
const QRegularExpression& unixLine() {
  static const QRegularExpression re(QStringLiteral(
      R"(^([-dlcbps])[-rwxsStTlL+.@]{9,10}[ \t]+\d+[ \t]+(?:[^ \t]+[ \t]+){1,2}?(\d+)[ \t]+([A-Za-z]{3})[ \t]+(\d{1,2})[ \t]+(\d{1,2}:\d{2}|\d{4}) (.+)$)"));
  return re;
}

}  // namespace

namespace {

// The line's fields; the name as the line holds it.
bool parseLine(const QString& line, FtpListEntry& entry) {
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

}  // namespace

bool ParseFtpListLine(const QString& line, FtpListEntry& entry) {
  if (!parseLine(line, entry)) return false;
  entry.RawName = entry.Name.toUtf8();
  return true;
}

QList<FtpListEntry> ParseFtpListing(const QByteArray& listing, bool* utf8) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString probe = decoder.decode(listing);
  (void)probe;
  const bool isUtf8 = !decoder.hasError();
  if (utf8) *utf8 = isUtf8;
  QList<FtpListEntry> out;
  // Each line is read byte for byte (every byte one character), so the name's own bytes stay
  // as the server sent them; only the shown name is decoded.
  for (const QByteArray& line : listing.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    FtpListEntry e;
    if (!parseLine(QString::fromLatin1(line), e)) continue;
    e.RawName = e.Name.toLatin1();
    e.Name = isUtf8 ? QString::fromUtf8(e.RawName) : win1251::toUnicode(e.RawName);
    out.append(e);
  }
  return out;
}

bool IsPlainFtpName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
         !name.contains(u'\\') && !name.contains(QChar(0));
}
