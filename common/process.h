#pragma once
// The one layer through which the program starts and watches other programs. Programs always
// get an argument vector; a command line given as one text is split by SplitCommandLine and
// never handed to a shell. Tests install RecordingProcessLayer (common/process_fake.h).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct ProcessEntry {
  qint64 pid = 0;
  QString name;     // the kernel's short name of the process
  QString exePath;  // empty when it cannot be read
  QStringList arguments;
};

struct ProcessResult {
  bool started = false;
  int error = 0;  // errno of a start that failed
  int exitCode = -1;
  bool crashed = false;  // ended by a signal; exitCode is then -1
};

class ProcessLayer {
 public:
  virtual ~ProcessLayer() = default;
  // Starts the program and waits for its end in slices of sliceMs; onSlice, when set, runs
  // after every slice in which the process is still running.
  virtual ProcessResult runAndWait(const QString& program, const QStringList& arguments, int sliceMs,
                                   const std::function<void(qint64 pid)>& onSlice) = 0;
  // runAndWait with the program as the leader of a process group of its own, so that
  // endProcess can end it together with the programs it starts. Layers that know no groups
  // run it as runAndWait does.
  virtual ProcessResult runInOwnGroupAndWait(const QString& program, const QStringList& arguments, int sliceMs,
                                             const std::function<void(qint64 pid)>& onSlice) {
    return runAndWait(program, arguments, sliceMs, onSlice);
  }
  // Ends the process, or with group every process of the group it leads: SIGTERM, then
  // SIGKILL for whatever still runs after graceMs, whose end it waits for (a second at most).
  // False when nothing was there to end; ids below 2 are never signalled. The default is the
  // system's.
  virtual bool endProcess(qint64 pid, bool group, int graceMs = 2000);
  // Starts the program with input on its standard input and waits for its end, handing each
  // line of its standard output (without the line end) to onLine as it comes; its errors go
  // where ours go. When onLine returns false the program is ended (endProcess) and its end
  // waited for. The default is the system's.
  virtual ProcessResult runAndReadLines(const QString& program, const QStringList& arguments, const QByteArray& input,
                                        const std::function<bool(const QByteArray& line)>& onLine);
  // Starts the program and does not wait; false and errno in error when it cannot start. The
  // new process's id goes to pid when asked for.
  virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                             int* error, qint64* pid = nullptr) = 0;
  virtual QList<ProcessEntry> processList() = 0;
  // Opens a file or folder with the desktop's default program (xdg-open).
  virtual bool openWithDefault(const QString& path) = 0;
  // Shows the folder that holds the file in the file manager.
  virtual bool showInFileManager(const QString& path) = 0;
};

// The layer in use; SetProcessLayer returns the previous one, nullptr restores the system's.
ProcessLayer& Processes();
ProcessLayer* SetProcessLayer(ProcessLayer* layer);

// Splits a command line with the POSIX shell's quoting rules, without any expansion: blanks
// separate words, '…' is literal, "…" keeps blanks and takes \" \\ \$ \` as escapes, a
// backslash outside quotes escapes the next character. An unclosed quote gives ok = false and
// an empty list.
QStringList SplitCommandLine(const QString& commandLine, bool* ok = nullptr);

// Keeps the secrets a process holds in memory out of core files. MakeProcessUndumpable also
// closes its /proc entries to other processes of the same user (the main program, which
// nobody looks for by its executable); DisableCoreFiles only sets the core-file limit to 0
// (the print server and the viewer, whose executables other print servers read). False
// when the system refused.
bool MakeProcessUndumpable();
bool DisableCoreFiles();
