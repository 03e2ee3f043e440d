#pragma once
// Files, folders, processes and rights on the workstation. The file routines raise
// EWinAPIError; paths use "/" and "beside the program" is the program folder.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/winapierror.h"

// Settings of the file routines.
extern int CopyRetryCount;      // attempts of CopyFileRetry
extern int SafeCopyRetryCount;  // attempts of CopyFileSafe after a failed comparison
extern bool VerifyCopy;         // CopyFileSafe compares source and copy
extern int WaitTimeoutMs;       // wait slice of RunCommandWait
extern bool WaitProcessMessages;
extern std::function<void(qint64 pid)> OnWaitProcess;
extern std::function<void(int percent)> OnCopyProgress;
// errno of the last failure of CopyFileSafe, DeleteFileForce or RunCommandWait; 0 after a
// successful CopyFileSafe. Each thread has its own.
extern thread_local int FileLastError;

// The hidden name a copy is written under until it is complete: "." + name + ".~copy" beside
// the target. CopyFileSafe and CopyFileRetry write there and rename into place.
QString CopyTemporaryName(const QString& target);
// True for a name (with or without its folder) under which a file is still being written:
// CopyTemporaryName's and WriteFileAtomically's. Listings of mail folders leave such names
// out whatever their mask, so that no half-written file is ever taken for a packet.
bool IsTemporaryFileName(const QString& fileName);

// Copies in blocks under a hidden temporary name beside the target, gives it the source's
// time and mode, compares it with the source and renames it into place. 0, or 9 when every
// attempt gave a copy that differs from the source; no file is left behind then.
int CopyFileSafe(const QString& source, const QString& target);
// The comparison CopyFileSafe uses; tests may put another in its place.
using CompareFilesFunc = std::function<bool(const QString& source, const QString& copy)>;
CompareFilesFunc SetCompareFilesHook(CompareFilesFunc hook);
bool CompareFiles(const QString& source, const QString& copy);

int CopyFileRetry(const QString& source, const QString& target);

// Writes bytes to a file through a hidden temporary file in its folder and a rename, keeping
// the permissions of the file it replaces, so that a crash leaves the old or the new file.
// A symbolic link stays a link: the file it points to is the one replaced (see
// FileWriteTarget). Raises EWinAPIError; the old file stays then. A working copy that costs
// nothing to lose in a crash may skip the waits for the disk (Unsynced): readers still see the
// old file or the whole new one.
enum class WriteDurability { Synced, Unsynced };
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes,
                         WriteDurability durability = WriteDurability::Synced);
// The file that a write of fileName replaces: the end of its chain of symbolic links, or the
// name itself (absolute) when it is no link.
QString FileWriteTarget(const QString& fileName);
// Removes the temporary files that interrupted WriteFileAtomically calls on this file left
// behind. Only for a file whose every writer locks its WriteLockFileName, and with that lock
// held, so that no live writer's temporary file goes.
void RemoveStaleWriteTemporaries(const QString& fileName);

// An exclusive advisory lock (flock) on a lock file, made when missing, held while the object
// lives. The system lets go of it when the process ends, however it ends, so no lock stays
// behind a dead process; two objects lock in turns even in one process. Raises EWinAPIError
// when the lock file cannot be opened.
class AdvisoryFileLock {
 public:
  enum Mode { Wait, DontWait };
  explicit AdvisoryFileLock(const QString& lockFileName, Mode mode = Wait);
  ~AdvisoryFileLock();
  AdvisoryFileLock(const AdvisoryFileLock&) = delete;
  AdvisoryFileLock& operator=(const AdvisoryFileLock&) = delete;
  // False only with DontWait, when another holder has the lock.
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
// The lock file that the writers of a file lock while they read, change and write it: hidden,
// beside the file's write target. It stays: removing it would let two writers lock different
// files.
QString WriteLockFileName(const QString& fileName);
// Copies every matching file of the folder (hidden ones included, no folders) that the filter
// accepts, each copy with its source's modification time; a failed file does not stop the
// others. 0, or the errno of the last failure.
int CopyFolderFiles(const QString& sourceDir, const QString& targetDir, const QString& mask,
                    const std::function<bool(const QString& path)>& filter = {});
// Makes the file writable and deletes it; 0 or errno (also in FileLastError). Never raises.
int DeleteFileForce(const QString& fileName);
// Splits the command line with the shell's quoting rules (never runs a shell), starts the
// program and waits for its end; the exit code, -1 when it was ended by a signal. The show
// mode has no meaning here.
int RunCommandWait(const QString& commandLine, int showMode);

// A file name taken from received data, made safe to join to a folder: the part after the
// last "/" or "\"; empty (refused) when that is empty, "." or "..".
QString ReceivedFileName(const QString& name);

QString IncludeSlash(const QString& path);
QString AddBackslash(const QString& path);
QString FileNameBeforeDot(const QString& path);
QString FileNameNoExt(const QString& path);
QString GetAppProductName();
quint16 ExeBuildNumber();
// The fourth part of a version text such as "1.2.3.4567"; 0 when it has none.
quint16 BuildNumberOf(const QString& version);
// The file can be opened for reading and no one else holds a lock on it.
bool CanOpenExclusive(const QString& fileName);


// The user runs with the rights of the system's administrator (root).
bool IsUserAdmin();
// Starts the program through pkexec, in its own folder, and does not look at the outcome.
void RunElevated(const QString& fileName, const QString& parameters);

// Shell folder numbers the program uses: 0 and 16 desktop, 5 documents, 26 and 28 application
// data, 35 shared application data, 40 home; others give an empty text.
QString SpecialFolderPath(int csidl);
QString AppDataFolder();
QString AppDataSubFolder(const QString& name);
QString UniqueFileName(const QString& path);

// Searches a folder or a folder tree for the entries that match a mask.
class TFindFile : public QObject {
  Q_OBJECT
 public:
  enum Attribute { ffReadOnly = 1, ffHidden = 2, ffSystem = 4, ffVolumeID = 8, ffDirectory = 16, ffArchive = 32 };

  explicit TFindFile(QObject* parent = nullptr);

  bool Recurse = false;
  int Attributes = ffReadOnly | ffHidden | ffSystem | ffArchive;
  QString Filter = QStringLiteral("*.*");
  std::function<void(TFindFile*)> BeforeExecute;
  std::function<void(TFindFile*)> AfterExecute;
  std::function<void(TFindFile*, const QString& newPath, bool& abort)> OnNewPath;
  std::function<void(TFindFile*, const QString& nameFile, bool& abort)> OnFind;

  QString Directory() const { return directory_; }
  // Kept with a trailing "/"; an empty text leaves the folder unchanged.
  void SetDirectory(const QString& directory);
  const QStringList& Files() const { return files_; }
  const QStringList& SubDirectories() const { return subDirectories_; }
  bool Active() const { return active_; }
  // Writing true runs a search and returns when it is done; false does nothing.
  void SetActive(bool active);
  void Execute();

  qint64 TotalSize = 0;
  int FolderCount = 0;
  int FileCount = 0;
  bool Abort = false;

 private:
  void searchFolder(const QString& path, int excluded);
  void searchTree(const QString& root, int excluded);

  QString directory_;
  QStringList files_;
  QStringList subDirectories_;
  bool active_ = false;
};
