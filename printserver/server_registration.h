#pragma once
// How the print server was started, and its registration with the user's session bus: a D-Bus
// service file, through which the bus starts the program itself for a call to its name.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brinly {

enum class StartMode {
  StandAlone,   // by hand or from the menu: a tray program that does not end with its clients
  Automation,   // "-Embedding" or "-Automation": started for its clients, ends with the last one
  RegServer,    // "-RegServer": registers and ends
  UnregServer,  // "-UnregServer": removes the registration and ends
};

struct CommandLine {
  StartMode mode = StartMode::StandAlone;
  bool install = false;  // "/inst" first: start up, and end before the message loop
};

// The arguments without the program's name. The switches are taken with "/" or "-" and in any
// letter case, anywhere on the line; "/inst" only as the first argument, exactly so.
CommandLine ParseCommandLine(const QStringList& arguments);

// "$XDG_DATA_HOME/dbus-1/services/Brinly.EDocViewer.service" (XDG_DATA_HOME defaults to
// ~/.local/share), where the session bus looks for the services of the user.
QString ServiceFilePath();
// The file's text for the program at that absolute path, started with "-Embedding". Raises
// EWinAPIError for a path that no line of the file can hold (a line break in it).
QByteArray ServiceFileText(const QString& program);
// The path as the first word of the file's Exec line, quoted when it holds a blank or a
// character the bus would read as quoting.
QString ServiceExecWord(const QString& program);

// Writes the service file (by a temporary name and a rename; not at all when it holds that
// text already). Raises EWinAPIError when it cannot.
void RegisterServer(const QString& program);
// Removes the service file; raises EWinAPIError when it is there and cannot be removed.
void UnregisterServer();

}  // namespace brinly
