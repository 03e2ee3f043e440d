#pragma once
// The detailed folder listing (LIST) of an FTP server, read line by line. Two formats are
// known: the Windows NT (DOS) one of IIS-like servers,
//   01-15-24  10:30AM       <DIR>          190000001
//   01-15-2024  03:05PM             51200 a1234567890012.600
// and the Unix "ls -l" one of most other servers,
//   -rw-r--r--   1 user     group       51200 Jan 15 10:30 a1234567890012.600
//   drwxr-xr-x   2 user     group        4096 Jan 15  2023 190000001
// A name keeps its inner blanks. Lines of neither format ("total 12") are left out.
#include <QByteArray>
#include <QList>
#include <QString>

struct FtpListEntry {
  enum Kind { File, Directory, Other };
  QString Name;
  // The name in the bytes the server listed it in: the commands on the entry send these, so
  // that a server which keeps its names in windows-1251 finds the file.
  QByteArray RawName;
  Kind Type = Other;
  qint64 Size = -1;  // -1 when the line gives none (a folder)
};

// One line without its line end; false when it is of neither format. RawName is the name in
// UTF-8.
bool ParseFtpListLine(const QString& line, FtpListEntry& entry);
// The whole answer of a LIST command. Its text is UTF-8 when it decodes as such, otherwise
// windows-1251 (older Windows servers send the system's code page); utf8, when given, says
// which it was.
QList<FtpListEntry> ParseFtpListing(const QByteArray& listing, bool* utf8 = nullptr);
// A name the server listed that can stand for a file of a local folder: not empty, not "."
// or "..", and without "/" or "\", which would reach another folder.
bool IsPlainFtpName(const QString& name);
