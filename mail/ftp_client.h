#pragma once
// The FTP client of the transport, on libcurl. One client is one session: its control
// connection is opened by Connect (which logs in) and reused from operation to operation
// until Disconnect or a failure drops it. Passive mode with the control connection's host for
// data, binary transfers, no proxy, no keep-alive.
//
// Server paths are given as the settings hold them, with "\" or "/", relative to the login
// folder; each operation names its whole path, so the server's current folder never changes.
// A path given as text goes to the server in windows-1251, or in UTF-8 once a listing showed
// that the server keeps its names so; a path given as bytes (a listed name's RawName joined to
// its folder) goes byte for byte.
// The user name and the password go to libcurl as options, never inside a URL, and libcurl's
// verbose output stays off, so that the password reaches no log.
//
// A session runs on one thread at a time. Abort may be called from any thread: the operation
// in progress ends at once with an EFtpError whose Aborted() is true, and so does every later
// one until ResetAbort.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "mail/ftp_listing.h"

// A failed FTP operation, in the user's words.
class EFtpError : public std::runtime_error {
 public:
  EFtpError(const QString& message, int curlCode, bool aborted = false)
      : std::runtime_error(message.toStdString()), code_(curlCode), aborted_(aborted) {}
  QString message() const { return QString::fromStdString(what()); }
  int curlCode() const { return code_; }
  bool Aborted() const { return aborted_; }

 private:
  int code_;
  bool aborted_;
};

class TFtpClient {
 public:
  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  QString Host = QStringLiteral("localhost");
  int Port = 21;
  QString UserName;
  QString Password;
  // Time-outs of the connection and of every server response; a transfer that moves no byte
  // for StallSeconds is given up.
  int TimeoutMs = 30000;
  int StallSeconds = 30;
  // Bytes per second at most, 0 without a limit (tests slow transfers down with them).
  qint64 MaxSendSpeed = 0;
  qint64 MaxRecvSpeed = 0;

  // Status texts of the session ("Соединение с ...", "Соединение закрыто.").
  std::function<void(const QString& text)> OnStatus;
  // Called on the session's thread between waits of at most 50 ms while an operation runs, so
  // that a caller on the user-interface thread can keep its windows painted.
  std::function<void()> OnIdle;

  // Opens the control connection and logs in. Raises EFtpError.
  void Connect();
  // Closes the control connection when one is open.
  void Disconnect();
  // Connect succeeded and no failure has dropped the connection since.
  bool Connected() const { return connected_; }

  // The server's names beyond ASCII are UTF-8 (set by a listing that holds such a name).
  bool Utf8Names = false;
  // A text path in the bytes the server's names are in, "/" between its parts.
  QByteArray RawPath(const QString& path) const;
  // A listed name (its RawName) in a folder given as bytes.
  static QByteArray JoinRaw(const QByteArray& rawFolder, const QByteArray& rawName);
  // A path in bytes as the log shows it.
  QString ShownPath(const QByteArray& rawPath) const;

  // The detailed listing of a folder ("" is the login folder).
  QList<FtpListEntry> List(const QString& folder);
  QList<FtpListEntry> ListRaw(const QByteArray& rawFolder);
  // Raises unless the folder exists and may be listed.
  void CheckFolder(const QString& folder);
  // Stores the local file as remoteFile; with renameTo the stored file is then given that
  // name by a rename command of the same request, so it never shows under renameTo before it
  // is complete.
  void Upload(const QString& localFile, const QString& remoteFile, const QString& renameTo = {});
  // Retrieves remoteFile and appends it to the local file, asking the server to start at
  // resumeFrom (the bytes the local file already holds of it). Returns the bytes written.
  qint64 Download(const QString& remoteFile, const QString& localFile, qint64 resumeFrom = 0);
  qint64 DownloadRaw(const QByteArray& rawFile, const QString& localFile, qint64 resumeFrom = 0);
  // The server file's size (SIZE) and modification time (MDTM, in UTC); -1 and an invalid
  // moment for what the server does not tell.
  void Stat(const QByteArray& rawFile, qint64& size, QDateTime& modified);
  void Delete(const QString& remoteFile);
  void DeleteRaw(const QByteArray& rawFile);
  void Rename(const QString& from, const QString& to);

  void Abort();
  void ResetAbort();
  bool Aborted() const { return abort_; }

  // A server path in the form the commands take: "/" between the parts, none in front or at
  // the end ("in\190000001\" gives "in/190000001").
  static QString ServerPath(const QString& path);
  static QString JoinPath(const QString& folder, const QString& name);
  // The server refused the name (the file is not there or may not be read), as opposed to a
  // transfer that broke.
  static bool Refused(const EFtpError& error);

 private:
  struct Handles;
  void prepare(const QByteArray& rawPath, bool directory);
  void perform(const QString& what);
  void dropHandles();
  void status(const QString& text) {
    if (OnStatus) OnStatus(text);
  }
  static int progress(void* client, long long, long long, long long, long long);

  Handles* h_;
  std::mutex wakeMutex_;  // guards the multi handle against Abort's wake-up
  std::atomic<bool> abort_{false};
  bool connected_ = false;
};
