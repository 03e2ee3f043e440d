#pragma once
// The transfers of the FTP transport: the upload of the treasury domain's outgoing folder, the
// download of the server's incoming folder (and of the owners' subfolders) and the connection
// test, over one FTP client session each. Plain logic without windows: the FTP window runs it
// on its own client, and the worker threads on theirs with a copy of the window's settings.
//
// One transfer runs at a time in the whole process, admitted by FtpBusy. Lines go to the FTP
// log writer and to the main log, which both take lines from any thread.
//
// Nothing is lost when a connection breaks: an upload travels under the temporary name and is
// renamed on the server only when complete; a download goes into the incoming folder under the
// mail folders' temporary name (which every mail listing leaves out), is resumed from there by
// the next download when the server's file still has the size and modification time recorded
// beside it when it began (another file of that name is received whole), renamed when
// complete, and only then deleted on the server. A name the server refuses leaves nothing.
// Listed names go back to the server in the bytes the listing gave.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

#include "mail/ftp_client.h"

class TSRxRTFLogThread;

// A log that takes lines from any thread; colours as below.
using FtpLogLine = std::function<void(const QString& text, std::uint32_t color)>;
// The lines into a log writer (nothing when it is null); the writer must outlive the user.
FtpLogLine FtpLogTo(TSRxRTFLogThread* writer);

// Colours of the transport's lines, in the log writers' layout (red in the lowest byte).
namespace ftpcolor {
inline constexpr std::uint32_t Schedule = 0x8B7400;  // red 0x00, green 0x74, blue 0x8B
inline constexpr std::uint32_t Done = 0xED636C;      // red 0x6C, green 0x63, blue 0xED
inline constexpr std::uint32_t Folder = 0x808001;    // red 0x01, green 0x80, blue 0x80
inline constexpr std::uint32_t Purple = 0x980067;    // red 0x67, green 0x00, blue 0x98
inline constexpr std::uint32_t Plain = 0x000000;
inline constexpr std::uint32_t Notice = 0xFF0000;
inline constexpr std::uint32_t Success = 0x008000;
inline constexpr std::uint32_t Error = 0x0000FF;
}  // namespace ftpcolor

// What a transfer needs, copied on the user-interface thread.
struct TFtpOptions {
  QString Host = QStringLiteral("localhost");
  int Port = 21;
  QString UserName;
  QString Password;
  QString FolderInFTP;   // server folders as the settings hold them ("\" between parts)
  QString FolderOutFTP;
  bool SubFolders = false;
  QStringList SubFolderNames;  // the owners' UNN codes
  QString TempName;            // MakeTempFileName of this computer
};

// The temporary name of an upload and of the test file: the computer name (at most 15
// characters) encrypted under "qzfo", ".~tmp" appended, and every character that a file name
// cannot hold on the peers' systems ("\/:*?<>|!") removed.
QString MakeTempFileName(const QString& computerName);
QString MakeTempFileName();

class TFtpTransfer {
 public:
  // The client's status texts go to the FTP log while the transfer lives.
  TFtpTransfer(TFtpClient& client, FtpLogLine ftpLog, FtpLogLine mainLog);
  ~TFtpTransfer();
  TFtpTransfer(const TFtpTransfer&) = delete;
  TFtpTransfer& operator=(const TFtpTransfer&) = delete;

  TFtpOptions Options;
  int ReceivedCount = 0;
  int SentCount = 0;
  // Set by the worker that the watchdog gave up: the transfer then leaves FtpBusy alone,
  // which may already belong to a later transfer.
  const std::atomic<bool>* Abandoned = nullptr;
  // Called between the test's steps (the window keeps painting).
  std::function<void()> OnStep;

  // Connects and logs in, closing a live connection first when asked; logs a failure.
  bool ConnectFtp(bool reconnect);
  // Sends every file of the folder (not the program's own temporary files) to FolderOutFTP
  // and deletes it locally; stops at the first failure. False when busy, closing or failed.
  bool PutFiles(const QString& localFolder);
  // Receives FolderInFTP (and, with SubFolders, the owners' subfolders) into the folder.
  bool GetFiles(const QString& localFolder);
  // The connection test: a test file of 1024 bytes under the temporary name in the local
  // outgoing folder is sent to both server folders, renamed, found and deleted there.
  void TestConnection(const QString& localOutFolder, const QString& pathIn, const QString& pathOut);

  // Server folder in the log's form, with a trailing "\" (empty stays empty).
  static QString WithBackslash(const QString& folder);

 private:
  bool getFolder(const QByteArray& serverFolder, const QString& localFolder);
  bool testFolder(const QString& folder, const QString& testFile);
  void step();
  bool takeBusy();
  void releaseBusy();

  void ftpLine(const QString& text, std::uint32_t color);
  void ftpPlain(const QString& text);
  void ftpSuccess(const QString& text);
  void ftpNotice(const QString& text);
  void ftpError(const QString& text);
  void mainLine(const QString& text, std::uint32_t color);
  void mainNotice(const QString& text);
  void mainError(const QString& text);

  TFtpClient& client_;
  FtpLogLine ftpLog_;
  FtpLogLine mainLog_;
};
