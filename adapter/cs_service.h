#pragma once
// Which generation of the crypto service runs on this computer.
#include <QDate>

// True when a process runs whose program file name is "Tessarin.exe", "Tessarin31.exe" or
// "Tessarin33.exe", compared without regard to case. The name is looked for in the kernel's
// short name, the program file and the first word of the command line (where a Windows
// program run by a loader shows its own path); never in the program's arguments.
bool IsOldServiceRunning();

// The same answer, taken anew from the process list at most every few seconds: reading the
// whole list costs more than an exchange with the service, and the generation that runs
// does not change between two operations of one document.
bool IsOldServiceRunningRecently();

// The older generation may be used only before this day, the newer one from it on.
QDate CSCutOverDate();
